#include "screens/transients/Transitori.h"

#include "ecu/Decodifica.h"
#include "ecu/ErroreValore.h"
#include "ecu/FileLavoro.h"
#include "ecu/transients/SetTransitori.h"
#include "link/Identificazione.h"
#include "link/StatoLink.h"
#include "screens/CodaScritture.h"
#include "screens/installation/Impianto.h"
#include "shell/Conversioni.h"
#include "shell/File.h"
#include "shell/Stato.h"
#include "shell/Testi.h"

#include <cmath>
#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <vector>

namespace screens {

namespace {

namespace R = ecu::RecordTranRil;
using ecu::ParametroEsteso;

constexpr int Punti = 16;

bool FilmModel()
{
    return shell::edizione().EdizioneV93M;
}

bool SensoreTPS(const ecu::Parametri &p)
{
    return std::llround(p.AbilSensoriTranRil.Valore) & 1;
}

bool RitornoInUso(const ecu::Parametri &p)
{
    return p.SegnaleGiriTranRil.Valore == 1.0;
}

// The records of a file read into a copy of the values and of the words they were read as.
class LetturaFile
{
public:
    LetturaFile(ecu::FileRecord &file, ecu::Parametri &p, ecu::StatoTransitori &s) : file_(file), p_(p), s_(s) {}

    std::optional<double> Parola(int record) { return file_.Valore(record); }
    double ParolaOZero(int record) { return Parola(record).value_or(0.0); }

    // The value into all four copies; the word remembered, or forgotten when the record held
    // no whole number.
    void Metto(ParametroEsteso &r, int record, std::optional<double> parola, double valore)
    {
        if (parola)
            s_.Grezzi[record] = {*parola, valore};
        else
            s_.Grezzi.erase(record);
        ecu::Memorizzo(r, valore, ecu::TutteLeCopie);
    }
    // A record that holds its value as it stands, or the fallback.
    double Semplice(ParametroEsteso &r, int record, double ripiego)
    {
        const std::optional<double> w = Parola(record);
        const double v = w ? *w : ripiego;
        Metto(r, record, w, v);
        return v;
    }
    template <class Conversione>
    double Convertito(ParametroEsteso &r, int record, double ripiego, Conversione conversione)
    {
        const std::optional<double> w = Parola(record);
        const double v = w ? conversione(*w) : ripiego;
        Metto(r, record, w, v);
        return v;
    }
    // A record holding the sum of an earlier element and this one: the record less the other.
    void Differenza(ParametroEsteso &r, int record, double altro, bool arrotondo)
    {
        s_.Grezzi.erase(record);
        const double v = ParolaOZero(record) - altro;
        ecu::Memorizzo(r, arrotondo ? shell::Arrotondo(v, 0) : v, ecu::TutteLeCopie);
    }
    // A cold-start value into its four copies, the word remembered as for the records.
    void MettoFreddo(std::size_t i, int record, std::optional<double> parola, double valore)
    {
        if (parola)
            s_.Grezzi[record] = {*parola, valore};
        else
            s_.Grezzi.erase(record);
        ecu::ValoriFreddo &f = p_.DatiFreddo;
        f.Valore[i] = f.ValoreSalvato[i] = f.ValoreFile[i] = f.ValoreMemorizzato[i] = valore;
    }
    // A screen copy or probe setting: Valore and ValoreSalvato, a record that is no whole
    // number read as 0.
    void Copia(ecu::ParametroCentralina &r, int record) { r.Valore = r.ValoreSalvato = ParolaOZero(record); }

    ecu::Parametri &p() { return p_; }

private:
    ecu::FileRecord &file_;
    ecu::Parametri &p_;
    ecu::StatoTransitori &s_;
};

double InteroArrotondato(double v)
{
    return shell::Arrotondo(v, 0);
}

void LeggoClassica(LetturaFile &f, int versione)
{
    ecu::Parametri &p = f.p();
    auto &s = p.SoglieTranRil;
    for (int i = 0; i < Punti; ++i) {
        auto &r = p.SoglieTransitori[std::size_t(i)];
        f.Convertito(r, R::SoglieTransitori + i, -1, [&r](double w) { return ecu::Tengo(r, w); });
        f.Convertito(p.PortateTransitori[std::size_t(i)], R::PortateTransitori + i, -100, &ecu::PercentualeDaFattore);
    }
    f.Metto(s[0], R::SoglieTranRil[0], f.Parola(R::SoglieTranRil[0]), ecu::Tengo(s[0], f.ParolaOZero(R::SoglieTranRil[0])));
    f.Semplice(s[1], R::SoglieTranRil[1], -1);
    const double tenuta = f.Semplice(s[2], R::SoglieTranRil[2], -1);
    f.Differenza(s[3], R::SoglieTranRil[3], tenuta, true);
    if (ecu::SogliaTPSNelFile(versione)) {
        f.Convertito(s[10], R::SoglieTranRil[10], 0, [](double w) { return InteroArrotondato(shell::ConvertoTPSInPerc(w)); });
    } else {
        f.Metto(s[10], R::SoglieTranRil[10], std::nullopt, 100);
    }
    for (int i = 0; i < Punti; ++i) {
        auto &r = p.SoglieRilasci[std::size_t(i)];
        f.Convertito(r, R::SoglieRilasci + i, 0, [&r](double w) { return ecu::Tengo(r, w); });
        f.Convertito(p.PortateRilasci[std::size_t(i)], R::PortateRilasci + i, -100, &ecu::PercentualeDaFattore);
    }
    f.Metto(s[5], R::SoglieTranRil[5], f.Parola(R::SoglieTranRil[5]), ecu::Tengo(s[5], f.ParolaOZero(R::SoglieTranRil[5])));
    f.Semplice(s[6], R::SoglieTranRil[6], 0);
    const double tenutaRilascio = f.Semplice(s[7], R::SoglieTranRil[7], 0);
    f.Differenza(s[8], R::SoglieTranRil[8], tenutaRilascio, false);
    f.Convertito(p.AbilTransitori, R::AbilTransitori, 0, [](double w) { return w == 1 ? 1.0 : 0.0; });
}

void LeggoFilm(LetturaFile &f)
{
    ecu::Parametri &p = f.p();
    auto &tr = p.ParametriTR;
    for (int i = 0; i <= 5; ++i)
        f.Convertito(tr[std::size_t(i)], R::ParametriTR[i], 0, &InteroArrotondato);
    f.Convertito(tr[7], R::ParametriTR[7], 0, [](double w) { return w == 1 ? 1.0 : 0.0; });
    f.Convertito(tr[6], R::ParametriTR[6], 8000, [](double w) { return w == 0 ? 8000.0 : InteroArrotondato(w); });
    for (int i = 0; i < Punti; ++i)
        f.Convertito(p.ParametriOL[std::size_t(i)], R::ParametriOL + i, -1, &ecu::PercentualeOL);
    f.Convertito(p.AbilStrategiaOL, R::AbilTransitori, 0, [&p](double w) { return ecu::Tengo(p.AbilStrategiaOL, w); });
    f.Convertito(p.DeltaOL, R::DeltaOL, 0, &ecu::PercentualeOL);
    p.NumeroSonda.Valore = p.NumeroSonda.ValoreSalvato = 0;
    ecu::ParametriSonda &sonda = p.SondaLambda[0];
    int record = R::Sonda;
    for (ecu::ParametroCentralina *r : {&sonda.ConfigSonda, &sonda.LambdaMin, &sonda.LambdaMax, &sonda.SogliaLL,
                                        &sonda.SogliaLH})
        f.Copia(*r, record++);
}

void LeggoEntrambe(LetturaFile &f)
{
    ecu::Parametri &p = f.p();
    int record = R::SegnaleGiri;
    for (ecu::ParametroCentralina *r : {&p.SegnaleGiriTranRil, &p.AbilSensoriTranRil, &p.ConfigSensoriTranRil})
        f.Copia(*r, record++);

    auto &d = p.DatiRitorno;
    const auto &rec = R::DatiRitorno;
    auto percentuale = [](double w) { return InteroArrotondato(shell::ConvertoFattoreInPerc(w)); };
    for (int i : {0, 1, 3, 4, 6, 8, 9, 10})
        f.Semplice(d[std::size_t(i)], rec[i], -1);
    f.Convertito(d[2], rec[2], -1, [](double w) { return shell::Arrotondo(w / 5, 1); });
    f.Convertito(d[5], rec[5], -1, percentuale);
    const double tenuta = d[6].Valore;
    f.Convertito(d[7], rec[7], -1, [tenuta](double w) { return tenuta == -1 ? -1 : w - tenuta; });
    f.Convertito(d[11], rec[11], -1, [](double w) { return InteroArrotondato(shell::ConvertoTPSInPerc(w)); });

    for (std::size_t i = 0; i < 3; ++i) {
        const std::optional<double> w = f.Parola(R::DatiFreddo[i]);
        double v = i == 0 ? 0 : -40;
        if (w)
            v = i == 0 ? percentuale(*w) : InteroArrotondato(shell::ConvertoGrezzoInTemperatura(*w));
        f.MettoFreddo(i, R::DatiFreddo[i], w, v);
    }
}

// The sets the writer saves, in its order, with the words each carries.
std::vector<ecu::ParolaTranRil> ParoleDaSalvare(const ecu::Parametri &p, const ecu::StatoTransitori &s, int versione)
{
    std::vector<ecu::ParolaTranRil> parole;
    auto aggiungo = [&](std::uint8_t lid) {
        for (const ecu::ParolaTranRil &w : ecu::ParoleTranRil(lid, p, s, 0, versione)) {
            if (w.record == 0 || (w.record == R::ParametriTR[7] && lid == ecu::LidFilmTransitori
                                  && !shell::edizione().EdizioneKPW))
                continue;
            parole.push_back(w);
        }
    };
    if (FilmModel()) {
        aggiungo(ecu::LidFilmTransitori);
        aggiungo(ecu::LidStrategiaOL);
    } else {
        for (std::uint8_t lid : {ecu::LidSoglieTransitori, ecu::LidPortataTransitori, ecu::LidSoglieRilasci,
                                 ecu::LidPortataRilasci})
            aggiungo(lid);
    }
    aggiungo(ecu::LidAvviamentoFreddo);
    if (RitornoInUso(p))
        aggiungo(ecu::LidRitornoBenzina);
    return parole;
}

template <class Gruppo>
void Salvato(Gruppo &gruppo, bool anchefile)
{
    for (auto &r : gruppo) {
        r.ValoreSalvato = r.Valore;
        if (anchefile)
            r.ValoreFile = r.Valore;
    }
}

void Salvato(ParametroEsteso &r, bool anchefile)
{
    r.ValoreSalvato = r.Valore;
    if (anchefile)
        r.ValoreFile = r.Valore;
}

// The saved copies after a save: every written element's, the file copies of the groups whose
// file copy follows a save.
void CopieDopoSalvataggio(ecu::Parametri &p)
{
    if (FilmModel()) {
        for (int i = 0; i < 8; ++i) {
            if (i < 7 || shell::edizione().EdizioneKPW)
                Salvato(p.ParametriTR[std::size_t(i)], true);
        }
        Salvato(p.AbilStrategiaOL, true);
        Salvato(p.ParametriOL, true);
        Salvato(p.DeltaOL, true);
    } else {
        for (auto *g : {&p.SoglieTransitori, &p.PortateTransitori, &p.SoglieRilasci, &p.PortateRilasci})
            Salvato(*g, true);
        for (int i : {0, 1, 2, 3, 5, 6, 7, 8})
            Salvato(p.SoglieTranRil[std::size_t(i)], false);
        if (SogliaTPSScrivibile())
            Salvato(p.SoglieTranRil[10], false);
        Salvato(p.AbilTransitori, false);
    }
    p.DatiFreddo.ValoreSalvato = p.DatiFreddo.Valore;
    if (RitornoInUso(p))
        Salvato(p.DatiRitorno, false);
}

template <class Gruppo>
bool Cambiato(const Gruppo &gruppo)
{
    for (const auto &r : gruppo) {
        if (r.Valore != r.ValoreSalvato)
            return true;
    }
    return false;
}

bool Cambiato(const ParametroEsteso &r)
{
    return r.Valore != r.ValoreSalvato;
}

// Builds every request before anything goes into the queue, then queues them from posizione.
void Mando(std::initializer_list<std::uint8_t> lid, int codice, int copia, int posizione, int avvio)
{
    if (!kline::stato().Collegato)
        return;
    const int voci = int(lid.size());
    if (posizione < 0 || posizione + voci >= kline::NumeroVociLista)
        throw std::out_of_range("write queue index out of range");
    std::vector<QByteArray> richieste;
    if (copia == 0 || copia == 1) {
        for (std::uint8_t l : lid)
            richieste.push_back(ecu::PayloadTranRil(l, ecu::parametri(), ecu::statoTransitori(), copia,
                                                    kline::stato().VersioneSoftware));
    }
    for (std::size_t i = 0; i < richieste.size(); ++i)
        AccodoScrittura(richieste[i], posizione + int(i), true, codice);
    if (!avvio)
        return;
    kline::ListaRichieste &coda = codaMessaggi();
    coda.CodiceLista[std::size_t(posizione + voci)] = -1;
    coda.MessaggioLista[std::size_t(posizione + voci)].clear();
    coda.PosizioneLista = 0;
    AvvioCoda();
}

} // namespace

int VersioneTranRil()
{
    return shell::stato().ModoOffline ? ecu::statoTransitori().Versione : kline::stato().VersioneSoftware;
}

bool SogliaTPSScrivibile()
{
    return ecu::SogliaTPSNelSet(VersioneTranRil());
}

bool PrendoDatiFileTranRil(const QString &fileParametri, const QString &fileMappe)
{
    const bool conParametri = shell::EsisteFile(fileParametri), conMappe = shell::EsisteFile(fileMappe);
    // Neither there: the parameter file is named.
    if (!conParametri && !conMappe)
        return !ecu::FilePresente(fileParametri).isEmpty();
    if (conParametri) {
        ecu::Parametri p = ecu::parametri();
        ecu::StatoTransitori s = ecu::statoTransitori();
        s.Versione = shell::stato().ModoOffline ? kline::VersioneSoftwareDa(LeggoSoftwareImmagine(fileParametri))
                                                : kline::stato().VersioneSoftware;
        const bool letto = ecu::LeggoInFile(fileParametri, [&p, &s](ecu::FileRecord &file) {
            LetturaFile f(file, p, s);
            if (FilmModel())
                LeggoFilm(f);
            else
                LeggoClassica(f, s.Versione);
            LeggoEntrambe(f);
        });
        // The map file is not read after a failed parameter file.
        if (!letto)
            return false;
        ecu::parametri() = p;
        ecu::statoTransitori() = s;
    }
    if (conMappe) {
        std::array<std::int32_t, 17> giri{};
        const bool letto = ecu::LeggoInFile(fileMappe, [&giri](ecu::FileRecord &file) {
            for (std::size_t i = 0; i < giri.size(); ++i)
                giri[i] = std::int32_t(file.Valore(ecu::FileMappe::PrimaRigaGiri + int(i)).value_or(0.0));
        });
        if (!letto)
            return false;
        ecu::parametri().BreakpointGiri = giri;
    }
    return true;
}

bool RiportoScritturaTransitori(const QString &fileParametri, const QByteArray &scrittura, bool &cambiato)
{
    cambiato = false;
    const ecu::Parametri &p = ecu::parametri();
    if (FilmModel() || SensoreTPS(p) || scrittura.size() < 2 || std::uint8_t(scrittura[0]) != 0x3B)
        return true;
    const std::uint8_t lid = std::uint8_t(scrittura[1]);
    if (lid != ecu::LidSoglieTransitori && lid != ecu::LidPortataTransitori && lid != ecu::LidSoglieRilasci
        && lid != ecu::LidPortataRilasci)
        return true;
    // The write's layout gives each word's record and width; its bytes give the word.
    std::vector<ecu::ParolaTranRil> parole;
    try {
        parole = ecu::ParoleTranRil(lid, p, ecu::statoTransitori(), 0, VersioneTranRil());
    } catch (const ecu::ErroreValore &) {
        return true;    // no such write could be composed
    }
    struct Scritta
    {
        int record;
        std::uint16_t parola;
        bool senzaSegno;
    };
    std::vector<Scritta> scritte;
    int posizione = 2;
    int attesi = 2;
    for (const ecu::ParolaTranRil &w : parole)
        attesi += w.numByte;
    // A write shorter than its words: the file is told why it did not follow, as a cause, so
    // that a save through a stand-in names the file the installer chose.
    if (attesi > scrittura.size()) {
        shell::RegistroErroreFile(shell::CausaFile::ScritturaCorta(fileParametri, int(scrittura.size()), attesi));
        return false;
    }
    for (const ecu::ParolaTranRil &w : parole) {
        std::uint16_t parola = 0;
        for (int b = 0; b < w.numByte; ++b)
            parola = std::uint16_t(parola | std::uint8_t(scrittura[posizione + b]) << (8 * b));
        posizione += w.numByte;
        if (w.record > 0)
            scritte.push_back({w.record, parola, w.senzaSegno || w.numByte == 1});
    }
    bool diverso = false;
    const bool letto = ecu::LeggoInFile(fileParametri, [&scritte, &diverso](ecu::FileRecord &file) {
        for (const Scritta &w : scritte)
            diverso = diverso || file.Parola(w.record) != w.parola;
    });
    if (!letto)
        return false;
    if (!diverso)
        return true;
    const bool scritto = ecu::SalvoInCopia(fileParametri, [&scritte](ecu::FileRecord &file) {
        for (const Scritta &w : scritte)
            file.ScrivoValore(w.record, w.senzaSegno ? double(w.parola) : double(std::int16_t(w.parola)));
    });
    cambiato = scritto;
    return scritto;
}

bool SalvoTaratureTranRil(const QString &fileParametri)
{
    ecu::Parametri &p = ecu::parametri();
    std::vector<ecu::ParolaTranRil> parole;
    try {
        parole = ParoleDaSalvare(p, ecu::statoTransitori(), VersioneTranRil());
    } catch (const ecu::ErroreValore &e) {
        ecu::RegistroValore(fileParametri, e);
        return false;
    }
    const bool scritto = ecu::SalvoInCopia(fileParametri, [&parole](ecu::FileRecord &file) {
        for (const ecu::ParolaTranRil &w : parole)
            file.ScrivoValore(w.record, w.parola);
    });
    if (!scritto)
        return false;
    CopieDopoSalvataggio(p);
    shell::StatoShell &s = shell::stato();
    if (!s.ModoOffline)
        s.ParametriModificati = !s.ProceduraGuidataAttiva;
    return true;
}

bool ControlloCambiamentiTranRil()
{
    const ecu::Parametri &p = ecu::parametri();
    bool cambiato = false;
    if (FilmModel()) {
        for (int i = 0; i < 8; ++i) {
            if (i < 7 || shell::edizione().EdizioneKPW)
                cambiato |= Cambiato(p.ParametriTR[std::size_t(i)]);
        }
        cambiato |= Cambiato(p.AbilStrategiaOL) || Cambiato(p.ParametriOL) || Cambiato(p.DeltaOL);
    } else if (SensoreTPS(p)) {
        cambiato |= Cambiato(p.SoglieTransitori) || Cambiato(p.PortateTransitori) || Cambiato(p.SoglieRilasci)
                    || Cambiato(p.PortateRilasci) || Cambiato(p.AbilTransitori);
        for (int i : {0, 2, 3, 5, 7, 8})
            cambiato |= Cambiato(p.SoglieTranRil[std::size_t(i)]);
        if (SogliaTPSScrivibile())
            cambiato |= Cambiato(p.SoglieTranRil[10]);
    }
    if (RitornoInUso(p))
        cambiato |= Cambiato(p.DatiRitorno);
    for (std::size_t i = 0; i < 3; ++i)
        cambiato |= p.DatiFreddo.Valore[i] != p.DatiFreddo.ValoreSalvato[i];
    return cambiato;
}

void MandoTransitoriRilasci(int codice, int copia, int posizione, int avvio)
{
    Mando({ecu::LidSoglieTransitori, ecu::LidPortataTransitori, ecu::LidSoglieRilasci, ecu::LidPortataRilasci},
          codice, copia, posizione, avvio);
}

void MandoParametriTR(int codice, int copia, int posizione, int avvio)
{
    Mando({ecu::LidFilmTransitori}, codice, copia, posizione, avvio);
}

void MandoDatiFreddo(int codice, int copia, int posizione, int avvio)
{
    Mando({ecu::LidAvviamentoFreddo}, codice, copia, posizione, avvio);
}

void MandoDatiRitorno(int codice, int copia, int posizione, int avvio)
{
    Mando({ecu::LidRitornoBenzina}, codice, copia, posizione, avvio);
}

void MandoParametriOL(int codice, int copia, int posizione, int avvio)
{
    Mando({ecu::LidStrategiaOL}, codice, copia, posizione, avvio);
}

void RegistroScrittureTranRil()
{
    ecu::ScrittureTranRil s;
    s.MandoTransitoriRilasci = &MandoTransitoriRilasci;
    s.MandoParametriTR = &MandoParametriTR;
    s.MandoDatiFreddo = &MandoDatiFreddo;
    s.MandoDatiRitorno = &MandoDatiRitorno;
    s.MandoParametriOL = &MandoParametriOL;
    ecu::ImpostoScrittureTranRil(s);
}

} // namespace screens
