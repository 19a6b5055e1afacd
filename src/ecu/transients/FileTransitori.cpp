/*
 * Carries the transient and release values between the shared Parametri and the files of a set.
 * Loading decodes records into working copies of the parameters and of the group's state, and puts
 * these in place only after a complete read. Saving asks ParoleTranRil, which also lays out the
 * ECU writes, for the words, so file and ECU get the same conversions and range checks. The words
 * read are kept in Grezzi beside their values, which lets an untouched value go back exactly as it
 * came. The edition picks the family, and the save, the copy update and the change test repeat
 * that choice and must agree on it.
 */
#include "ecu/transients/FileTransitori.h"

#include "ecu/Decodifica.h"
#include "ecu/ErroreValore.h"
#include "ecu/FileLavoro.h"
#include "kline/Identificazione.h"
#include "kline/StatoLink.h"
#include "shell/Conversioni.h"
#include "shell/File.h"
#include "shell/Stato.h"
#include "shell/Testi.h"

#include <cmath>
#include <optional>
#include <vector>

namespace ecu {

namespace {

namespace R = RecordTranRil;

constexpr int PuntiVettore = 16;

bool FilmModel()
{
    return shell::edizione().EdizioneV93M;
}

bool SensoreTPS(const Parametri &p)
{
    // Only bit 0 counts: 3 reads as fitted, 2 as not fitted. The value is a double, so it is
    // rounded to an integer before the bit is taken.
    return std::llround(p.AbilSensoriTranRil.Valore) & 1;
}

bool RitornoInUso(const Parametri &p)
{
    return p.SegnaleGiriTranRil.Valore == 1.0;
}

// The records of a file read into a copy of the values and of the words they were read as.
class LetturaFile
{
public:
    // The three references are kept, not copied, so the reader must not outlive the open file or
    // the working copies it fills.
    LetturaFile(FileRecord &file, Parametri &p, StatoTransitori &s) : file_(file), p_(p), s_(s) {}

    // A record that holds no word refuses the whole read at its line: no fallback stands in.
    std::optional<double> Parola(int record) { return file_.ValoreRichiesto(record); }
    double Valore(int record) { return file_.ValoreRichiesto(record); }

    // The value into all four copies; the word remembered, or forgotten when the record held
    // no whole number.
    void Metto(ParametroEsteso &r, int record, std::optional<double> parola, double valore)
    {
        // The pair is what ParolaDaScrivere looks up later: word and value together tell an
        // untouched value from an edited one. Without the erase, an entry from an earlier set
        // could match by chance and send that set's word.
        if (parola)
            s_.Grezzi[record] = {*parola, valore};
        else
            s_.Grezzi.erase(record);
        Memorizzo(r, valore, TutteLeCopie);
    }
    // A record that holds its value as it stands, or the fallback.
    double Semplice(ParametroEsteso &r, int record, double ripiego)
    {
        const std::optional<double> w = Parola(record);
        const double v = w ? *w : ripiego;
        Metto(r, record, w, v);
        return v;
    }
    // The value remembered beside the word is the converted one, because that is what
    // ParolaDaScrivere compares with Valore. The conversion may lose digits, and the kept word
    // makes up for it as long as the value is not edited.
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
        // The record holds a sum, so its word says nothing about this element alone and is
        // forgotten. A record of 700 with a hold of 300 gives 400 here, and the writer adds the
        // two again through Somma, which also stays right when only the hold is edited.
        s_.Grezzi.erase(record);
        const double v = Valore(record) - altro;
        Memorizzo(r, arrotondo ? shell::Arrotondo(v, 0) : v, TutteLeCopie);
    }
    // A cold-start value into its four copies, the word remembered as for the records.
    void MettoFreddo(std::size_t i, int record, std::optional<double> parola, double valore)
    {
        if (parola)
            s_.Grezzi[record] = {*parola, valore};
        else
            s_.Grezzi.erase(record);
        ValoriFreddo &f = p_.DatiFreddo;
        // The cold start keeps one array for each copy instead of one record for each element, so
        // the four copies are assigned here without Memorizzo.
        f.Valore[i] = f.ValoreSalvato[i] = f.ValoreFile[i] = f.ValoreMemorizzato[i] = valore;
    }
    // A screen copy or probe setting: Valore and ValoreSalvato.
    void Copia(ParametroCentralina &r, int record) { r.Valore = r.ValoreSalvato = Valore(record); }

    Parametri &p() { return p_; }

private:
    FileRecord &file_;
    Parametri &p_;
    StatoTransitori &s_;
};

double InteroArrotondato(double v)
{
    return shell::Arrotondo(v, 0);
}

// Fills the classic family. The version decides only whether the throttle maximum has a record.
// Elements 4 and 9 of SoglieTranRil are not read and keep what they held.
void LeggoClassica(LetturaFile &f, int versione)
{
    Parametri &p = f.p();
    auto &s = p.SoglieTranRil;
    for (int i = 0; i < PuntiVettore; ++i) {
        auto &r = p.SoglieTransitori[std::size_t(i)];
        // A word outside the element's limits is shown at the nearest limit. With limits 0 and
        // 1000 a word of 32767 becomes 1000, and while the value stays 1000 the kept 32767 is what
        // goes back.
        f.Convertito(r, R::SoglieTransitori + i, -1, [&r](double w) { return Tengo(r, w); });
        f.Convertito(p.PortateTransitori[std::size_t(i)], R::PortateTransitori + i, -100, &PercentualeDaFattore);
    }
    // The exit threshold is held within its limits like the vectors, while the time constant and
    // the hold after it are taken as they stand.
    f.Metto(s[0], R::SoglieTranRil[0], f.Parola(R::SoglieTranRil[0]), Tengo(s[0], f.Valore(R::SoglieTranRil[0])));
    f.Semplice(s[1], R::SoglieTranRil[1], -1);
    const double tenuta = f.Semplice(s[2], R::SoglieTranRil[2], -1);
    // The fade needs the hold of the line before, so the two reads cannot change places.
    f.Differenza(s[3], R::SoglieTranRil[3], tenuta, true);
    if (SogliaTPSNelFile(versione)) {
        f.Convertito(s[10], R::SoglieTranRil[10], 0, [](double w) { return InteroArrotondato(shell::ConvertoTPSInPerc(w)); });
    } else {
        // The version has no such record, so nothing is read: 100 goes into the copies, and the
        // absent word clears what an earlier set may have left in Grezzi for this record.
        f.Metto(s[10], R::SoglieTranRil[10], std::nullopt, 100);
    }
    for (int i = 0; i < PuntiVettore; ++i) {
        auto &r = p.SoglieRilasci[std::size_t(i)];
        f.Convertito(r, R::SoglieRilasci + i, 0, [&r](double w) { return Tengo(r, w); });
        f.Convertito(p.PortateRilasci[std::size_t(i)], R::PortateRilasci + i, -100, &PercentualeDaFattore);
    }
    // The release side repeats the transient scalars five elements further on: 5 exit, 6 time
    // constant, 7 hold, 8 fade.
    f.Metto(s[5], R::SoglieTranRil[5], f.Parola(R::SoglieTranRil[5]), Tengo(s[5], f.Valore(R::SoglieTranRil[5])));
    f.Semplice(s[6], R::SoglieTranRil[6], 0);
    const double tenutaRilascio = f.Semplice(s[7], R::SoglieTranRil[7], 0);
    f.Differenza(s[8], R::SoglieTranRil[8], tenutaRilascio, false);
    f.Convertito(p.AbilTransitori, R::AbilTransitori, 0, [](double w) { return w == 1 ? 1.0 : 0.0; });
}

void LeggoFilm(LetturaFile &f)
{
    Parametri &p = f.p();
    auto &tr = p.ParametriTR;
    for (int i = 0; i <= 5; ++i)
        f.Convertito(tr[std::size_t(i)], R::ParametriTR[i], 0, &InteroArrotondato);
    f.Convertito(tr[7], R::ParametriTR[7], 0, [](double w) { return w == 1 ? 1.0 : 0.0; });
    // A stored 0 is shown as 8000, but the word kept is 0, so an untouched 8000 is saved as 0
    // again. An edited value is saved as itself.
    f.Convertito(tr[6], R::ParametriTR[6], 8000, [](double w) { return w == 0 ? 8000.0 : InteroArrotondato(w); });
    for (int i = 0; i < PuntiVettore; ++i)
        f.Convertito(p.ParametriOL[std::size_t(i)], R::ParametriOL + i, -1, &PercentualeOL);
    // The enable of the open-loop strategy uses the record that holds AbilTransitori in the
    // classic family, so the Grezzi entry for it belongs to whichever family was read last.
    f.Convertito(p.AbilStrategiaOL, R::AbilTransitori, 0, [&p](double w) { return Tengo(p.AbilStrategiaOL, w); });
    f.Convertito(p.DeltaOL, R::DeltaOL, 0, &PercentualeOL);
    // The probe settings below go into element 0 of SondaLambda, and the selected probe number is
    // set to match.
    p.NumeroSonda.Valore = p.NumeroSonda.ValoreSalvato = 0;
    ParametriSonda &sonda = p.SondaLambda[0];
    int record = R::Sonda;
    // The record number advances with the list, so the order of the pointers is the layout of the
    // file. Moving one would load a setting from its neighbour's record.
    for (ParametroCentralina *r : {&sonda.ConfigSonda, &sonda.LambdaMin, &sonda.LambdaMax, &sonda.SogliaLL,
                                        &sonda.SogliaLH})
        f.Copia(*r, record++);
}

void LeggoEntrambe(LetturaFile &f)
{
    Parametri &p = f.p();
    int record = R::SegnaleGiri;
    // These copies later steer the save and the change test: SegnaleGiriTranRil through
    // RitornoInUso, and bit 0 of AbilSensoriTranRil through SensoreTPS.
    for (ParametroCentralina *r : {&p.SegnaleGiriTranRil, &p.AbilSensoriTranRil, &p.ConfigSensoriTranRil})
        f.Copia(*r, record++);

    auto &d = p.DatiRitorno;
    const auto &rec = R::DatiRitorno;
    auto percentuale = [](double w) { return InteroArrotondato(shell::ConvertoFattoreInPerc(w)); };
    // These elements are stored as they stand. Element 6, the hold, has to be among them, because
    // the fade in element 7 is worked out from it below.
    for (int i : {0, 1, 3, 4, 6, 8, 9, 10})
        f.Semplice(d[std::size_t(i)], rec[i], -1);
    // The record counts in fifths: 123 becomes 24.6, and the writer multiplies by 5 to get 123
    // back.
    f.Convertito(d[2], rec[2], -1, [](double w) { return shell::Arrotondo(w / 5, 1); });
    f.Convertito(d[5], rec[5], -1, percentuale);
    const double tenuta = d[6].Valore;
    // With a hold of 300, a record of 900 gives a fade of 600. A hold of -1 gives a fade of -1 as
    // well, where the subtraction would have made it the record plus 1.
    f.Convertito(d[7], rec[7], -1, [tenuta](double w) { return tenuta == -1 ? -1 : w - tenuta; });
    f.Convertito(d[11], rec[11], -1, [](double w) { return InteroArrotondato(shell::ConvertoTPSInPerc(w)); });

    for (std::size_t i = 0; i < 3; ++i) {
        const std::optional<double> w = f.Parola(R::DatiFreddo[i]);
        double v = i == 0 ? 0 : -40;
        // Element 0 is a factor shown as a percentage, elements 1 and 2 are raw temperatures, so
        // the index selects the conversion.
        if (w)
            v = i == 0 ? percentuale(*w) : InteroArrotondato(shell::ConvertoGrezzoInTemperatura(*w));
        f.MettoFreddo(i, R::DatiFreddo[i], w, v);
    }
}

// The sets the writer saves, in its order, with the words each carries.
std::vector<ParolaTranRil> ParoleDaSalvare(const Parametri &p, const StatoTransitori &s, int versione)
{
    std::vector<ParolaTranRil> parole;
    auto aggiungo = [&](std::uint8_t lid) {
        // Copy 0 takes the current values. Each word is range-checked while it is composed, and
        // one that does not fit throws ErroreValore out of this function.
        for (const ParolaTranRil &w : ParoleTranRil(lid, p, s, 0, versione)) {
            // Record 0 marks the filler bytes of an ECU write, which have no place in the file.
            // ParametriTR 7 is always part of the ECU write but goes to the file in one edition
            // only.
            if (w.record == 0 || (w.record == R::ParametriTR[7] && lid == LidFilmTransitori
                                  && !shell::edizione().EdizioneKPW))
                continue;
            parole.push_back(w);
        }
    };
    if (FilmModel()) {
        aggiungo(LidFilmTransitori);
        aggiungo(LidStrategiaOL);
    } else {
        for (std::uint8_t lid : {LidSoglieTransitori, LidPortataTransitori, LidSoglieRilasci,
                                 LidPortataRilasci})
            aggiungo(lid);
    }
    aggiungo(LidAvviamentoFreddo);
    if (RitornoInUso(p))
        aggiungo(LidRitornoBenzina);
    return parole;
}

// Walks an array of elements. For a single ParametroEsteso the plain overload below wins over this
// template, so callers use one name for both.
template <class Gruppo>
void SeguoSalvataggio(Gruppo &gruppo, bool anchefile)
{
    for (auto &r : gruppo) {
        r.ValoreSalvato = r.Valore;
        if (anchefile)
            r.ValoreFile = r.Valore;
    }
}

void SeguoSalvataggio(ParametroEsteso &r, bool anchefile)
{
    r.ValoreSalvato = r.Valore;
    if (anchefile)
        r.ValoreFile = r.Valore;
}

// The saved copies after a save: every written element's, the file copies of the groups whose
// file copy follows a save.
void CopieDopoSalvataggio(Parametri &p)
{
    if (FilmModel()) {
        for (int i = 0; i < 8; ++i) {
            // Element 7 keeps its old saved copy where ParoleDaSalvare left it out, so the copies
            // describe what the file really holds.
            if (i < 7 || shell::edizione().EdizioneKPW)
                SeguoSalvataggio(p.ParametriTR[std::size_t(i)], true);
        }
        SeguoSalvataggio(p.AbilStrategiaOL, true);
        SeguoSalvataggio(p.ParametriOL, true);
        SeguoSalvataggio(p.DeltaOL, true);
    } else {
        for (auto *g : {&p.SoglieTransitori, &p.PortateTransitori, &p.SoglieRilasci, &p.PortateRilasci})
            SeguoSalvataggio(*g, true);
        // These are the scalars that Scalari composes for the two sides. Elements 4 and 9 are not
        // written, so their saved copies stay as they were.
        for (int i : {0, 1, 2, 3, 5, 6, 7, 8})
            SeguoSalvataggio(p.SoglieTranRil[std::size_t(i)], false);
        if (SogliaTPSScrivibile())
            SeguoSalvataggio(p.SoglieTranRil[10], false);
        SeguoSalvataggio(p.AbilTransitori, false);
    }
    p.DatiFreddo.ValoreSalvato = p.DatiFreddo.Valore;
    if (RitornoInUso(p))
        SeguoSalvataggio(p.DatiRitorno, false);
}

// Stops at the first element that differs. The comparison is exact, which works because the saved
// copy is assigned from the same double and not computed again.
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

} // namespace

int VersioneTranRil()
{
    return shell::stato().ModoOffline ? statoTransitori().Versione : kline::stato().VersioneSoftware;
}

bool SogliaTPSScrivibile()
{
    return SogliaTPSNelSet(VersioneTranRil());
}

bool PrendoDatiFileTranRil(const QString &fileParametri, const QString &fileMappe, const SoftwareDelSet &softwareSet)
{
    const bool conParametri = shell::EsisteFile(fileParametri), conMappe = shell::EsisteFile(fileMappe);
    // Neither there: the parameter file is named.
    if (!conParametri && !conMappe)
        return !FilePresente(fileParametri).isEmpty();
    if (conParametri) {
        // Values and remembered words are changed on copies and installed together. A word kept
        // beside a value from another set could otherwise be written back for it.
        Parametri p = parametri();
        StatoTransitori s = statoTransitori();
        // Set before the records are read, because LeggoClassica needs it to decide on the
        // throttle maximum. It sits in the copy, so a failed load also keeps the previous version.
        s.Versione = shell::stato().ModoOffline ? kline::VersioneSoftwareDa(softwareSet(fileParametri))
                                                : kline::stato().VersioneSoftware;
        const bool letto = LeggoInFile(fileParametri, [&p, &s](FileRecord &file) {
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
        // From here the new parameter values stand, even when the map file read next fails and the
        // function returns false.
        parametri() = p;
        statoTransitori() = s;
    }
    if (conMappe) {
        // Collected in a local array so that a record failing halfway does not leave
        // BreakpointGiri half old and half new.
        std::array<std::int32_t, 17> giri{};
        const bool letto = LeggoInFile(fileMappe, [&giri](FileRecord &file) {
            for (std::size_t i = 0; i < giri.size(); ++i)
                giri[i] = std::int32_t(file.ValoreRichiesto(FileMappe::PrimaRigaGiri + int(i)));
        });
        if (!letto)
            return false;
        parametri().BreakpointGiri = giri;
    }
    return true;
}

bool RiportoScritturaTransitori(const QString &fileParametri, const QByteArray &scrittura, bool &cambiato)
{
    cambiato = false;
    const Parametri &p = parametri();
    // 0x3B is the KWP2000 service that writes data by local identifier, and the identifier is the
    // byte after it. Anything else is no concern of the file and counts as success.
    if (FilmModel() || SensoreTPS(p) || scrittura.size() < 2 || std::uint8_t(scrittura[0]) != 0x3B)
        return true;
    const std::uint8_t lid = std::uint8_t(scrittura[1]);
    if (lid != LidSoglieTransitori && lid != LidPortataTransitori && lid != LidSoglieRilasci
        && lid != LidPortataRilasci)
        return true;
    // The write's layout gives each word's record and width; its bytes give the word.
    std::vector<ParolaTranRil> parole;
    try {
        // Only record, width and sign are used from this result; the composed words are ignored.
        // Composing still checks the current values, which is why it can throw here.
        parole = ParoleTranRil(lid, p, statoTransitori(), 0, VersioneTranRil());
    } catch (const ErroreValore &) {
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
    // Starts at 2 for the service and identifier bytes. A flow write is then 2 + 16 x 2 = 34 bytes
    // long.
    int attesi = 2;
    for (const ParolaTranRil &w : parole)
        attesi += w.numByte;
    // A write shorter than its words: the file is told why it did not follow, as a cause, so
    // that a save through a working copy names the file the installer chose.
    if (attesi > scrittura.size()) {
        shell::RegistroErroreFile(shell::CausaFile::ScritturaCorta(fileParametri, int(scrittura.size()), attesi));
        return false;
    }
    for (const ParolaTranRil &w : parole) {
        std::uint16_t parola = 0;
        // Low byte first: 0x34 0x12 gives 0x1234. The cast to an unsigned byte matters because a
        // signed char of 0x80 or more would extend its sign over the high byte.
        for (int b = 0; b < w.numByte; ++b)
            parola = std::uint16_t(parola | std::uint8_t(scrittura[posizione + b]) << (8 * b));
        posizione += w.numByte;
        if (w.record > 0)
            scritte.push_back({w.record, parola, w.senzaSegno || w.numByte == 1});
    }
    bool diverso = false;
    const bool letto = LeggoInFile(fileParametri, [&scritte, &diverso](FileRecord &file) {
        // Once one word differs the remaining records are not read. The file is rewritten only
        // after such a difference.
        for (const Scritta &w : scritte)
            diverso = diverso || file.Parola(w.record) != w.parola;
    });
    if (!letto)
        return false;
    if (!diverso)
        return true;
    const bool scritto = SalvoInCopia(fileParametri, [&scritte](FileRecord &file) {
        // A signed word gets its sign back before it is stored: 0x8001 becomes -32767. One-byte
        // fields count as unsigned, so 200 stays 200.
        for (const Scritta &w : scritte)
            file.ScrivoValore(w.record, w.senzaSegno ? double(w.parola) : double(std::int16_t(w.parola)));
    });
    cambiato = scritto;
    return scritto;
}

bool SalvoTaratureTranRil(const QString &fileParametri)
{
    Parametri &p = parametri();
    std::vector<ParolaTranRil> parole;
    try {
        // All words are composed before the file is touched, so a value that does not fit ends the
        // save here.
        parole = ParoleDaSalvare(p, statoTransitori(), VersioneTranRil());
    } catch (const ErroreValore &e) {
        RegistroValore(fileParametri, e);
        return false;
    }
    const bool scritto = SalvoInCopia(fileParametri, [&parole](FileRecord &file) {
        for (const ParolaTranRil &w : parole)
            file.ScrivoValore(w.record, w.parola);
    });
    if (!scritto)
        return false;
    // Only after the file has been replaced. Done earlier, a failed save would leave the change
    // test reporting nothing to save.
    CopieDopoSalvataggio(p);
    shell::StatoShell &s = shell::stato();
    if (!s.ModoOffline)
        s.ParametriModificati = !s.ProceduraGuidataAttiva;
    return true;
}

bool ControlloCambiamentiTranRil()
{
    const Parametri &p = parametri();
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
    // Compared whatever the family or the sensor, in line with ParoleDaSalvare, which always
    // includes the cold start.
    for (std::size_t i = 0; i < 3; ++i)
        cambiato |= p.DatiFreddo.Valore[i] != p.DatiFreddo.ValoreSalvato[i];
    return cambiato;
}

} // namespace ecu
