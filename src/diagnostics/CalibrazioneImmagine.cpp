/*
 * Fills the installation parameters, the fault codes and the additional parameters from a record
 * file, and converts characteristics between the ECU's raw values and the units shown. The whole
 * diagnosis area is read into memory before a table is touched, so a refused file leaves them all
 * as they were. Values are stored together with a twin that keeps what was read, so both agree
 * right after a load.
 */
#include "diagnostics/CalibrazioneImmagine.h"

#include "diagnostics/CodiciPredefiniti.h"
#include "diagnostics/Conversioni.h"
#include "diagnostics/Numerazione.h"
#include "diagnostics/SensoriDiagnosi.h"
#include "diagnostics/Stato.h"
#include "ecu/Parametri.h"
#include "ecu/live/TestiLive.h"
#include "shell/Conversioni.h"

#include <array>
#include <cmath>
#include <vector>

namespace diagnostics {

namespace {

constexpr int P1115 = IndiceCodice("P1115");
constexpr int P1120 = IndiceCodice("P1120");
constexpr int P1180 = IndiceCodice("P1180");

// The records up to the end of the diagnosis area, read in one go.
class Immagine
{
public:
    explicit Immagine(const QString &percorso)
    {
        // A file that ends before the diagnosis area does is refused at the first line it
        // lacks, as a line that holds no word is: a read of the ECU writes every one.
        ecu::FileRecord file(percorso, ecu::FileRecord::Apertura::Lettura);
        for (int r = 1; r <= UltimoRecordDiagnosi; ++r)
            valori_[std::size_t(r)] = file.ValoreRichiesto(r);
    }
    double operator()(int record) const
    {
        // Index 0 of the array stays unused because records count from 1. A record number outside
        // the area reads as 0.0, and its bits as 0.
        return record >= 1 && record <= UltimoRecordDiagnosi ? valori_[std::size_t(record)] : 0.0;
    }
    // The word is held as a double, so it is rounded to an integer before the shift: a record of 8
    // has bit 3 set and the others clear.
    bool bit(int record, int b) const { return (std::llround((*this)(record)) >> b) & 1; }

private:
    std::array<double, UltimoRecordDiagnosi + 1> valori_{};
};

void CaricoImpianto(const Immagine &img)
{
    ecu::Parametri &p = ecu::parametri();
    const std::pair<ecu::ParametroCentralina *, int> impianto[] = {
        {&p.AbilSensori, 163}, {&p.ConfigSensori, 164}, {&p.TipoImpianto, 161}, {&p.SegnaleGiri, 162},
        {&p.NumeroCilindri, 167}, {&p.OffsetCP1, 113}, {&p.AmplP1, 114}, {&p.OffsetFP1, 115},
        {&p.OffsetCMAP, 119}, {&p.AmplMAP, 120}, {&p.OffsetFMAP, 121}};
    for (auto [parametro, record] : impianto)
        parametro->Valore = parametro->ValoreSalvato = img(record);
}

void CaricoCodici(const Immagine &img)
{
    auto &tabella = stato().TabellaDiagnosi;
    for (int k = 0; k < NumeroCodici; ++k) {
        CodiceDiagnosi &codice = tabella[std::size_t(k)];
        codice.Abilitato = codice.AbilitatoLetto = img.bit(RecordAbilitazione(k), BitCodice(k)) ? 1 : 0;
        using namespace Caratteristica;
        for (int c : {N1, Q1, N2, Q2, MinConvmV, MaxConvmV, MinFis, MaxFis}) {
            CaratteristicaDiagnosi &car = codice.Caratteristiche[std::size_t(c)];
            // The raw word is converted first and then stored as text, because the table keeps
            // characteristics in the form the box shows.
            const double mostrato = CaratteristicaMostrata(k, c, img(car.NumeroParametro));
            car.Testo = car.TestoLetto = TestoMostrato(mostrato);
        }
        for (Opzione o : Opzioni) {
            OpzioneDiagnosi &opzione = codice.opzione(o);
            opzione.Attiva = opzione.AttivaLetta = img.bit(opzione.Parola, opzione.Bit) ? 1 : 0;
        }
    }
}

void CaricoAggiuntivi(const Immagine &img)
{
    auto &aggiuntivi = stato().ParametriAggiuntivi;
    for (int n = 1; n <= NumeroAggiuntivi; ++n) {
        ParametroAggiuntivo &a = aggiuntivi[std::size_t(n)];
        if (a.Usato) {
            // The value goes through its "#0" text and back, so Valore is the whole number a field
            // would show: 12.4 is held as 12.
            const QString testo = TestoMostrato(AggiuntivoDaEcu(n, img(a.NumeroParametro)));
            a.Valore = shell::ConvertoTestoInNumero(testo.trimmed());
        }
        // Also done for an unused parameter, which keeps the value it had and so does not appear
        // changed.
        a.ValoreLetto = a.Valore;
    }
}

} // namespace

// CaratteristicaGrezza undoes this case by case, so a conversion added or changed here needs its
// counterpart there. The physical limits depend on the code: temperature for P1115 and P1180,
// throttle percentage for P1120, unchanged for the rest.
double CaratteristicaMostrata(int k, int c, double grezzo)
{
    switch (c) {
    case Caratteristica::MinConvmV:
    case Caratteristica::MaxConvmV:
        return ConvertoPuntiInMv(grezzo);
    case Caratteristica::MinFis:
    case Caratteristica::MaxFis:
        if (k == P1115 || k == P1180)
            return shell::ConvertoGrezzoInTemperatura(grezzo);
        if (k == P1120)
            return shell::ConvertoTPSInPerc(grezzo);
        // P1608's thresholds of the sensor reference supply are held as the ECU's points, as
        // their unit and their 0..65535 limits say: a conditioned fraction of full scale
        // would be no ECU word.
        return grezzo;
    default:
        return grezzo;
    }
}

double CaratteristicaGrezza(int k, int c, double mostrato)
{
    switch (c) {
    case Caratteristica::MinConvmV:
    case Caratteristica::MaxConvmV:
        return ConvertoMvInPunti(mostrato);
    case Caratteristica::MinFis:
    case Caratteristica::MaxFis:
        if (k == P1115 || k == P1180)
            return shell::ConvertoTemperaturaInGrezzo(mostrato);
        if (k == P1120)
            return shell::ConvertoPercInTPS(mostrato);
        return mostrato;
    default:
        return mostrato;
    }
}

QString TestoMostrato(double valore)
{
    // The padding is part of the stored text: 42 becomes six spaces and "42", so a comparison with
    // a typed text needs both in this form.
    return ecu::TestoADestra(ecu::FormattoNumero(valore, QStringLiteral("#0")));
}

void PrendoDatiFile(const QString &percorso)
{
    // Must stay first: reading the file is the step that can refuse it.
    const Immagine img(percorso);
    CaricoImpianto(img);
    // Works out the foreseen codes from the installation, so it has to follow CaricoImpianto.
    LeggoSensoriDiagnosi();
    CaricoCodici(img);
    CaricoAggiuntivi(img);
}

int PuntatoreDiagnosi(const QString &codice)
{
    // Spaces around the code and letter case do not count on either side, so " p1601 " finds
    // P1601; a code not in the table gives -1, which must not be used as an index.
    const QString cercato = codice.trimmed().toUpper();
    const auto &tabella = stato().TabellaDiagnosi;
    for (int k = 0; k < NumeroCodici; ++k)
        if (tabella[std::size_t(k)].Codice.trimmed().toUpper() == cercato)
            return k;
    return -1;
}

} // namespace diagnostics
