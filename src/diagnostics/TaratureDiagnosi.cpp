/*
 * Edits, compares, checks and saves the diagnostic calibration held in memory. Ticks, defaults and
 * bulk actions change the current fields (Abilitato, Testo, Attiva, Valore), while the copies read
 * from the image stay beside them as the reference for ControlloCambiamenti and RipristinoLetti.
 * SalvoTarature compares the current fields with the image itself, gathers the differences in a
 * Scritture, and writes them to a working copy that then replaces the image. The save tests just
 * that a value fits its word; the ranges are tested by ControlloDati, which has to be called
 * separately and before it.
 */
#include "diagnostics/TaratureDiagnosi.h"

#include "diagnostics/CalibrazioneImmagine.h"
#include "diagnostics/CodiciPredefiniti.h"
#include "diagnostics/Numerazione.h"
#include "diagnostics/ParametriAggiuntivi.h"
#include "diagnostics/Stato.h"
#include "diagnostics/TabellaDiagnosi.h"
#include "ecu/Parametri.h"
#include "ecu/live/TestiLive.h"
#include "shell/Conversioni.h"
#include "shell/File.h"
#include "shell/Stato.h"

#include <cmath>
#include <map>
#include <stdexcept>
#include <utility>
#include <vector>

namespace diagnostics {

namespace {

// Position of the code in the table, worked out at compile time, so ControlloCodice can compare it
// directly with its index k.
constexpr int P1601 = IndiceCodice("P1601");

// The image order of the eight values.
constexpr int OrdineImmagine[NumeroCaratteristiche] = {
    Caratteristica::N1,        Caratteristica::Q1,        Caratteristica::N2,     Caratteristica::Q2,
    Caratteristica::MinConvmV, Caratteristica::MaxConvmV, Caratteristica::MinFis, Caratteristica::MaxFis};
// The options in the order the change test compares them.
constexpr Opzione OrdineConfronto[] = {Opzione::Buzzer, Opzione::Switch_Gasoline, Opzione::Spia_Check};

StatoDiagnostica &d()
{
    return stato();
}

// at() checks the index: a negative k becomes a huge size_t and throws as well, rather than
// reading outside the table.
CodiceDiagnosi &codice(int k)
{
    return d().TabellaDiagnosi.at(std::size_t(k));
}

int ColonnaCarburante()
{
    return PrendoIndiceCarburante(ecu::parametri().TipoImpianto.Valore);
}

double Numero(const QString &testo)
{
    return shell::ConvertoTestoInNumero(testo);
}

// ---- the check ------------------------------------------------------------------------------

bool Limitato(const CaratteristicaDiagnosi &c)
{
    // Equal limits mean that no range was given, so 0 and 0 leave the value free instead of
    // forcing it to 0.
    return c.Usato && c.Minimo != c.Massimo;
}

// A value without limits passes before its text is looked at, so even a text that is no number is
// accepted there. Both limits belong to the range: with 10 and 20, the values 10 and 20 pass and
// 20.5 fails.
bool NelCampo(const CaratteristicaDiagnosi &c)
{
    if (!Limitato(c))
        return true;
    if (!ecu::TestoNumerico(c.Testo))
        return false;
    const double v = Numero(c.Testo);
    return v >= c.Minimo && v <= c.Massimo;
}

// False when the upper value of the pair lies below the lower one; a pair of which one is
// unused, without limits or not a number is not compared.
bool InOrdine(const CaratteristicaDiagnosi &basso, const CaratteristicaDiagnosi &alto)
{
    if (!Limitato(basso) || !Limitato(alto) || !ecu::TestoNumerico(basso.Testo) || !ecu::TestoNumerico(alto.Testo))
        return true;
    // Equal values are in order: 5 and 5 pass, a lower value of 5 with an upper one of 3 does not.
    return Numero(alto.Testo) >= Numero(basso.Testo);
}

// Writes messaggio only when the code fails. A limit broken by an additional parameter ends the
// check at once with the longer message; a failure among the characteristics is reported after the
// parameters have been looked at.
bool ControlloCodice(int k, int carburante, QString &messaggio)
{
    const CodiceDiagnosi &cod = codice(k);
    const auto car = [&cod](int c) -> const CaratteristicaDiagnosi & { return cod.Caratteristiche[std::size_t(c)]; };
    using namespace Caratteristica;
    bool valido = true;
    // The test stands to the left of && so that it runs for each value, and a later success cannot
    // turn an earlier failure back into true.
    for (int c : {N1, Q1, N2, Q2})
        valido = NelCampo(car(c)) && valido;
    // The counters: the threshold reached no later than the count (P1601 counts the other way).
    if (k != P1601) {
        // The threshold is passed as the lower value and the count as the upper one: Q1 = 3 with
        // N1 = 5 passes, Q1 = 6 with N1 = 5 fails.
        valido = InOrdine(car(Q1), car(N1)) && valido;
        valido = InOrdine(car(Q2), car(N2)) && valido;
    }
    for (auto [min, max] : {std::pair{MinConvmV, MaxConvmV}, std::pair{MinFis, MaxFis}}) {
        valido = NelCampo(car(min)) && valido;
        valido = NelCampo(car(max)) && valido;
        valido = InOrdine(car(min), car(max)) && valido;
    }
    // Entries that name no valid parameter are skipped before they are used as an index. A
    // parameter out of limits returns from here even when a characteristic has already failed, so
    // its name wins in the message.
    for (const std::int16_t n : cod.P_Agg) {
        if (!AggiuntivoValido(n))
            continue;
        const ParametroAggiuntivo &a = d().ParametriAggiuntivi[std::size_t(n)];
        // The limits depend on the fuel, so the same Valore may pass in one column and fail in
        // another.
        const double min = a.Minimo[std::size_t(carburante)], max = a.Massimo[std::size_t(carburante)];
        if (!a.Usato || min == max)
            continue;
        if (a.Valore < min || a.Valore > max) {
            messaggio = u'(' + cod.Codice.trimmed() + QStringLiteral(": ") + a.Nome.trimmed() + u')';
            return false;
        }
    }
    if (!valido)
        messaggio = u'(' + cod.Codice.trimmed() + u')';
    return valido;
}

// ---- the save -------------------------------------------------------------------------------

// A record's value as a whole number; a record that holds no word refuses the save at its line.
qint64 Intero(ecu::FileRecord &file, int record)
{
    return qint64(std::llround(file.ValoreRichiesto(record)));
}

// A value nobody would read as an ECU word of 16 bits, signed or unsigned.
class FuoriParola : public std::runtime_error
{
public:
    explicit FuoriParola(QString chi) : std::runtime_error("value out of its ECU word"), chi_(std::move(chi)) {}
    const QString &chi() const { return chi_; }

private:
    QString chi_;
};

// The records to rewrite, worked out before anything is written.
class Scritture
{
public:
    explicit Scritture(ecu::FileRecord &file) : file_(file) {}

    void valore(int record, double grezzo, const QString &chi)
    {
        // Rounding comes before the range test: 65535.4 becomes 65535 and is accepted, 65535.5
        // becomes 65536 and is refused. The test is written as a negated "inside" so that a NaN,
        // for which both comparisons are false, is refused too.
        const double v = std::round(grezzo);
        if (!(v >= -32768.0 && v <= 65535.0))
            throw FuoriParola(chi);
        aggiungo(record, shell::FormattoSeiCifre(v).toLatin1());
    }
    // The bit of a word set or cleared; a word whose bit already holds it stays as read. The
    // changed word is the 16-bit word read with its bit changed: a signed 16-bit number when
    // segno16 says so (the enable words), otherwise of the sign it was read with (the option
    // words: read as 65535 it stays positive, read as a negative number it stays negative
    // while its bit 15 is set).
    void bit(int record, int b, bool acceso, bool segno16)
    {
        // Starts from the word as already changed in this save, so several bits of one record add
        // up. The mask brings a negative number to its 16-bit pattern: -32768 becomes 0x8000.
        // Setting bit 15 of a word read as 1 gives 32769, kept as -32767 with segno16 and as 32769
        // without it.
        const qint64 letto = parola(record);
        const qint64 parola16 = letto & 0xFFFF;
        const qint64 nuova = acceso ? parola16 | (qint64(1) << b) : parola16 & ~(qint64(1) << b);
        if (nuova == parola16)
            return;
        const bool negativa = (nuova & 0x8000) && (segno16 || letto < 0);
        parole_[record] = negativa ? nuova - 65536 : nuova;
    }
    // Touches destinazione alone and reads nothing more from file_, so whatever could refuse the
    // save has to be found while the changes are collected.
    void scrivo(ecu::FileRecord &destinazione) const
    {
        for (const auto &[record, testo] : valori_)
            destinazione.Scrivo(record, testo);
        for (const auto &[record, valore] : parole_)
            destinazione.Scrivo(record, shell::FormattoSeiCifre(double(valore)).toLatin1());
    }
    bool vuote() const { return valori_.empty() && parole_.empty(); }

private:
    // A word as changed so far in this save: the sixteen codes of an enable word share it.
    qint64 parola(int record)
    {
        // The file is read only while the record has no pending change; reading it again later
        // would lose the bits other codes have set in the same word.
        const auto it = parole_.find(record);
        return it != parole_.end() ? it->second : Intero(file_, record);
    }
    void aggiungo(int record, const QByteArray &testo) { valori_.emplace_back(record, testo); }

    ecu::FileRecord &file_;
    std::vector<std::pair<int, QByteArray>> valori_;
    std::map<int, qint64> parole_;
};

// Collects the changes of one code without writing. It runs for codes that are off or not foreseen
// as well, so their values in memory must be valid numbers for the save too.
void ScrittureCodice(Scritture &scritture, ecu::FileRecord &file, int k)
{
    const CodiceDiagnosi &cod = codice(k);
    scritture.bit(RecordAbilitazione(k), BitCodice(k), cod.Abilitato == 1, true);
    for (int c : OrdineImmagine) {
        const CaratteristicaDiagnosi &car = cod.Caratteristiche[std::size_t(c)];
        const double voluto = Numero(car.Testo);
        const double grezzoFile = file.ValoreRichiesto(car.NumeroParametro);
        // The word in the file is turned into the text the panel would show and read back as a
        // number, so both sides have gone through the same rounding. A word shown as 12 is left
        // alone when the text says 12, even if converting 12 back would give a neighbouring word.
        if (Numero(TestoMostrato(CaratteristicaMostrata(k, c, grezzoFile))) == voluto)
            continue;
        scritture.valore(car.NumeroParametro, CaratteristicaGrezza(k, c, voluto), cod.Codice.trimmed());
    }
    for (Opzione o : Opzioni) {
        const OpzioneDiagnosi &op = cod.opzione(o);
        scritture.bit(op.Parola, op.Bit, op.Attiva == 1, false);
    }
}

void ScrittureAggiuntivi(Scritture &scritture, ecu::FileRecord &file)
{
    // Parameters are numbered from 1; element 0 of the array is no parameter and is passed over.
    for (int n = 1; n <= NumeroAggiuntivi; ++n) {
        const ParametroAggiuntivo &a = d().ParametriAggiuntivi[std::size_t(n)];
        if (!a.Usato)
            continue;
        const double grezzoFile = file.ValoreRichiesto(a.NumeroParametro);
        if (Numero(TestoMostrato(AggiuntivoDaEcu(n, grezzoFile))) == a.Valore)
            continue;
        double grezzo = 0.0;
        // A conversion that has no result becomes the same exception as a value too large for its
        // word, so SalvoTarature reports both with the parameter's name.
        try {
            grezzo = AggiuntivoInEcu(n, a.Valore);
        } catch (const std::domain_error &) {
            throw FuoriParola(a.Nome.trimmed());
        }
        scritture.valore(a.NumeroParametro, grezzo, a.Nome.trimmed());
    }
}

} // namespace

Spunta ApplicoSpunta(int k, bool spuntato, int versioneSoftware)
{
    CodiceDiagnosi &cod = codice(k);
    // Comes before the other rules, so a row below the minimum version cannot be unchecked either:
    // nothing in memory changes and the row returns to the state read.
    if (!CodiceSupportato(cod, versioneSoftware, shell::edizione()))
        return {EsitoSpunta::VersioneBassa, cod.AbilitatoLetto != 0};
    if (!spuntato) {
        cod.Abilitato = 0;
        return {EsitoSpunta::Accettata, false};
    }
    if (!cod.Modificabile) {
        cod.Abilitato = cod.AbilitatoLetto;
        return {EsitoSpunta::Rimessa, cod.Abilitato != 0};
    }
    cod.Abilitato = 1;
    // Depends on the state in the image, not on the last tick. A code off in the image that is
    // ticked, edited, unticked and ticked again therefore starts from its defaults once more.
    if (cod.AbilitatoLetto == 0)
        CaricoPredefinitiCodice(k);
    return {EsitoSpunta::Accettata, true};
}

void CaricoPredefinitiCodice(int k)
{
    // Changes the texts and options only; Abilitato is set by the caller, so the defaults can be
    // loaded for a code that stays off.
    CodiceDiagnosi &cod = codice(k);
    for (CaratteristicaDiagnosi &car : cod.Caratteristiche)
        car.Testo = TestoMostrato(car.Valore);
    for (Opzione o : Opzioni)
        cod.opzione(o).Attiva = cod.opzione(o).Predefinita ? 1 : 0;
}

void RipristinoPredefiniti(int versioneSoftware)
{
    for (int k = 0; k < NumeroCodici; ++k) {
        CodiceDiagnosi &cod = codice(k);
        // Codes not foreseen or not supported by the software version are just switched off; their
        // texts and options keep what they held.
        if (!cod.PrevistoImpianto) {
            cod.Abilitato = 0;
            continue;
        }
        if (!CodiceSupportato(cod, versioneSoftware, shell::edizione())) {
            cod.Abilitato = 0;
            continue;
        }
        cod.Abilitato = cod.AbilitatoDefault ? 1 : 0;
        CaricoPredefinitiCodice(k);
    }
    const int carburante = ColonnaCarburante();
    for (int n = 1; n <= NumeroAggiuntivi; ++n) {
        ParametroAggiuntivo &a = d().ParametriAggiuntivi[std::size_t(n)];
        // The default is taken for the current fuel, the same column ControlloDati uses for the
        // limits.
        if (a.Usato)
            a.Valore = a.Predefinito[std::size_t(carburante)];
    }
}

void DisabilitoTutti()
{
    for (CodiceDiagnosi &cod : d().TabellaDiagnosi)
        cod.Abilitato = 0;
}

// Undoes the edits in memory without reading the image again, so it goes back to the copies held
// in memory, whatever has been written to the file since.
void RipristinoLetti()
{
    for (CodiceDiagnosi &cod : d().TabellaDiagnosi) {
        if (!cod.PrevistoImpianto)
            continue;
        cod.Abilitato = cod.AbilitatoLetto;
        for (CaratteristicaDiagnosi &car : cod.Caratteristiche)
            car.Testo = car.TestoLetto;
        for (Opzione o : Opzioni)
            cod.opzione(o).Attiva = cod.opzione(o).AttivaLetta;
    }
    for (ParametroAggiuntivo &a : d().ParametriAggiuntivi)
        if (a.Usato)
            a.Valore = a.ValoreLetto;
}

// Copies by position: texts by characteristic index, options by their place in Opzioni.
// RimettoCalibrazione walks the same positions, so the two loops must change together.
CalibrazioneInMemoria FotoCalibrazione()
{
    CalibrazioneInMemoria foto;
    for (int k = 0; k < NumeroCodici; ++k) {
        const CodiceDiagnosi &cod = codice(k);
        CalibrazioneInMemoria::Codice &c = foto.codici[std::size_t(k)];
        c.abilitato = cod.Abilitato;
        for (int i = 0; i < NumeroCaratteristiche; ++i)
            c.testi[std::size_t(i)] = cod.Caratteristiche[std::size_t(i)].Testo;
        for (std::size_t o = 0; o < Opzioni.size(); ++o)
            c.opzioni[o] = cod.opzione(Opzioni[o]).Attiva;
    }
    // Element 0 is copied too, so that two snapshots compare equal over the whole array.
    for (int n = 0; n <= NumeroAggiuntivi; ++n)
        foto.aggiuntivi[std::size_t(n)] = d().ParametriAggiuntivi[std::size_t(n)].Valore;
    return foto;
}

void RimettoCalibrazione(const CalibrazioneInMemoria &calibrazione)
{
    for (int k = 0; k < NumeroCodici; ++k) {
        CodiceDiagnosi &cod = d().TabellaDiagnosi[std::size_t(k)];
        const CalibrazioneInMemoria::Codice &c = calibrazione.codici[std::size_t(k)];
        cod.Abilitato = c.abilitato;
        for (int i = 0; i < NumeroCaratteristiche; ++i)
            cod.Caratteristiche[std::size_t(i)].Testo = c.testi[std::size_t(i)];
        for (std::size_t o = 0; o < Opzioni.size(); ++o)
            cod.opzione(Opzioni[o]).Attiva = c.opzioni[o];
    }
    for (int n = 0; n <= NumeroAggiuntivi; ++n)
        d().ParametriAggiuntivi[std::size_t(n)].Valore = calibrazione.aggiuntivi[std::size_t(n)];
}

bool ControlloCambiamenti()
{
    for (const CodiceDiagnosi &cod : d().TabellaDiagnosi) {
        if (!cod.PrevistoImpianto)
            continue;
        if (cod.Abilitato != cod.AbilitatoLetto)
            return true;
        // The values of a code that is off, and was off when read, do not count as a change.
        if (cod.Abilitato != 1)
            continue;
        for (int c : OrdineImmagine) {
            const CaratteristicaDiagnosi &car = cod.Caratteristiche[std::size_t(c)];
            // Numbers are compared rather than texts, so two ways of writing one number are not a
            // change.
            if (Numero(car.Testo) != Numero(car.TestoLetto))
                return true;
        }
        for (Opzione o : OrdineConfronto)
            if (cod.opzione(o).Attiva != cod.opzione(o).AttivaLetta)
                return true;
    }
    for (int n = 1; n <= NumeroAggiuntivi; ++n) {
        const ParametroAggiuntivo &a = d().ParametriAggiuntivi[std::size_t(n)];
        if (a.Usato && a.Valore != a.ValoreLetto)
            return true;
    }
    return false;
}

bool ControlloDati(QString &messaggio)
{
    // Cleared first, so a message from an earlier check does not survive a successful one.
    messaggio.clear();
    const int carburante = ColonnaCarburante();
    for (int k = 0; k < NumeroCodici; ++k) {
        const CodiceDiagnosi &cod = codice(k);
        if (!cod.PrevistoImpianto || cod.Abilitato != 1)
            continue;
        if (!ControlloCodice(k, carburante, messaggio))
            return false;
    }
    return true;
}

EsitoSalvataggio SalvoTarature(const QString &percorso)
{
    using Tipo = EsitoSalvataggio::Tipo;
    const QString nativo = shell::PercorsoNativo(percorso);
    try {
        {
            // Opened for reading only: the changes are worked out against the image as it is on
            // disk, not against the read copies in memory.
            ecu::FileRecord file(nativo, ecu::FileRecord::Apertura::Lettura);
            if (file.NumeroRecord() < UltimoRecordDiagnosi)
                return {Tipo::SenzaDiagnosi, {}};
            Scritture scritture(file);
            // Every code and parameter is worked out before the copy is made, so a FuoriParola
            // thrown here leaves the image untouched.
            for (int k = 0; k < NumeroCodici; ++k)
                ScrittureCodice(scritture, file, k);
            ScrittureAggiuntivi(scritture, file);
            // With nothing to change no copy is made and the image keeps its bytes; the save still
            // counts as successful.
            if (!scritture.vuote()) {
                ecu::CopiaDiLavoro copia(nativo);
                {
                    // The inner block ends the life of destinazione before sostituisco() puts the
                    // copy in the image's place.
                    ecu::FileRecord destinazione(copia.percorso());
                    scritture.scrivo(destinazione);
                }
                if (!copia.sostituisco())
                    return {Tipo::ErroreFile, shell::UltimoErroreFile()};
            }
        }
    } catch (const FuoriParola &e) {
        return {Tipo::FuoriParola, e.chi()};
    } catch (const ecu::ErroreFile &e) {
        return {Tipo::ErroreFile, ecu::MotivoNonScritto(nativo, ecu::CausaNonScritto(nativo, e))};
    }
    shell::stato().DiagnosiModificata = true;
    return {};
}

std::optional<AreaDiagnosi> LeggoAreaDiagnosi(const QString &percorso)
{
    try {
        // An image that cannot be opened and one that is too short both give an empty result; the
        // caller cannot tell them apart.
        ecu::FileRecord file(shell::PercorsoNativo(percorso), ecu::FileRecord::Apertura::Lettura);
        if (file.NumeroRecord() < UltimoRecordDiagnosi)
            return std::nullopt;
        AreaDiagnosi area;
        for (int n = PrimoRecordDiagnosi; n <= UltimoRecordDiagnosi; ++n)
            area.record.push_back(file.Testo(n));
        return area;
    } catch (const ecu::ErroreFile &) {
        return std::nullopt;
    }
}

EsitoSalvataggio RimettoAreaDiagnosi(const AreaDiagnosi &area, const QString &percorso)
{
    using Tipo = EsitoSalvataggio::Tipo;
    const QString nativo = shell::PercorsoNativo(percorso);
    try {
        std::vector<std::pair<int, QByteArray>> diverse;
        {
            // The block closes the image before the copy is made and put in its place; what is
            // needed later is kept in diverse.
            ecu::FileRecord file(nativo, ecu::FileRecord::Apertura::Lettura);
            // The area must hold one entry for each record, both ends included: records 10 to 12
            // would need 12 - 10 + 1 = 3 entries. Without this test the index n -
            // PrimoRecordDiagnosi could run past the end.
            if (file.NumeroRecord() < UltimoRecordDiagnosi
                || area.record.size() != std::size_t(UltimoRecordDiagnosi - PrimoRecordDiagnosi + 1))
                return {Tipo::SenzaDiagnosi, {}};
            for (int n = PrimoRecordDiagnosi; n <= UltimoRecordDiagnosi; ++n) {
                const QByteArray &letto = area.record[std::size_t(n - PrimoRecordDiagnosi)];
                if (file.Testo(n) != letto)
                    diverse.emplace_back(n, letto);
            }
        }
        // An area already equal to the image counts as saved, without a copy or a write.
        if (diverse.empty())
            return {};
        ecu::CopiaDiLavoro copia(nativo);
        {
            ecu::FileRecord destinazione(copia.percorso());
            for (const auto &[record, testo] : diverse)
                destinazione.Scrivo(record, testo);
        }
        if (!copia.sostituisco())
            return {Tipo::ErroreFile, shell::UltimoErroreFile()};
    } catch (const ecu::ErroreFile &e) {
        return {Tipo::ErroreFile, ecu::MotivoNonScritto(nativo, ecu::CausaNonScritto(nativo, e))};
    }
    return {};
}

// A text without "XX" comes back unchanged, and a second "XX" stays as it is.
QString TestoVersioneMinima(const QString &testo, int versione)
{
    QString risultato = testo;
    const qsizetype i = risultato.indexOf(QStringLiteral("XX"), 0, Qt::CaseInsensitive);
    if (i >= 0)
        risultato.replace(i, 2, ecu::FormattoNumero(versione, QStringLiteral("#000")));
    return risultato;
}

} // namespace diagnostics
