/*
 * Translates the transient values to and from ECU words and controls the reading that fetches
 * them. The decoders take a reply's fields in order, remember the raw words in Grezzi and store
 * the values through Letto, which keeps unsent changes when a reading is resumed. ParoleTranRil
 * goes the other way and gives range-checked words, which PayloadTranRil turns into bytes. When
 * the reading ends, FineLetturaTranRil issues the resets or rewrites through composers that
 * ImpostoScrittureTranRil must have registered before, then closes the reading on the screen.
 */
#include "ecu/transients/SetTransitori.h"

#include "ecu/Decodifica.h"
#include "ecu/Videata.h"
#include "ecu/installation/Installazione.h"
#include "ecu/live/TestiLive.h"
#include "kline/Servizi.h"
#include "kline/StatoLink.h"
#include "shell/Conversioni.h"
#include "shell/Stato.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace ecu {

namespace {

namespace R = RecordTranRil;
namespace V = shell::CodiceVideata;

constexpr int Punti = 16;
const QString FormatoFreddo = QStringLiteral("#0.0");

// Empty until ImpostoScrittureTranRil is called. FineLetturaTranRil throws if it needs a composer
// that is not there.
ScrittureTranRil scrittureTranRil;

// Copy 0 is the current value, any other number the saved one. ParoleTranRil refuses numbers other
// than 0 and 1 before it gets here.
double Scelto(const ParametroEsteso &r, int copia)
{
    return copia == 0 ? r.Valore : r.ValoreSalvato;
}

double SceltoFreddo(const ValoriFreddo &f, int i, int copia)
{
    return copia == 0 ? f.Valore[std::size_t(i)] : f.ValoreSalvato[std::size_t(i)];
}

// The words of one write, each checked against its field before it is kept.
class Parole
{
public:
    // Keeps a reference to the state, which must outlive this object.
    Parole(const StatoTransitori &stato) : stato_(stato) {}

    // A field whose word is the value itself or its conversion; the word it was read as while
    // the value is unchanged.
    void Aggiungo(int record, int numByte, bool senzaSegno, double valore, double convertito)
    {
        Metto(record, numByte, senzaSegno, ParolaDaScrivere(stato_, record, valore, convertito));
    }
    void Aggiungo(int record, int numByte, bool senzaSegno, double valore)
    {
        Aggiungo(record, numByte, senzaSegno, valore, valore);
    }
    // A field built from two elements (a hold plus a fade): always their sum.
    void Somma(int record, bool senzaSegno, double a, double b) { Metto(record, 2, senzaSegno, a + b); }
    // A filler byte of an ECU write. Record 0 says that it belongs to no line of the file, and the
    // file code skips it on that number.
    void Zero() { Metto(0, 1, true, 0); }

    std::vector<ParolaTranRil> parole;

private:
    void Metto(int record, int numByte, bool senzaSegno, double parola)
    {
        // Rounded first, then checked: for a one-byte field 255.4 passes as 255 and 255.6 is
        // refused as 256. A one-byte field runs from 0 to 255 even when it is not marked unsigned.
        // The finite test is needed because NaN would pass both comparisons.
        const double v = shell::Arrotondo(parola, 0);
        const double minimo = senzaSegno ? 0 : (numByte == 1 ? 0 : -32768);
        const double massimo = numByte == 1 ? 255 : (senzaSegno ? 65535 : 32767);
        if (!std::isfinite(v) || v < minimo || v > massimo)
            throw ErroreValore(record, parola, minimo, massimo);
        parole.push_back({record, numByte, senzaSegno, v});
    }
    const StatoTransitori &stato_;
};

// alte selects which limit stands for an extreme word: the upper one for the transient vectors,
// the lower one for the release vectors.
void Soglie(Parole &w, const std::array<ParametroEsteso, 16> &soglie, int primo, int copia, bool alte)
{
    for (int i = 0; i < Punti; ++i) {
        const ParametroEsteso &r = soglie[std::size_t(i)];
        const double v = Scelto(r, copia);
        w.Aggiungo(primo + i, 2, false, v, alte ? ParolaSogliaAlta(r, v) : ParolaSogliaBassa(r, v));
    }
}

void Portate(Parole &w, const std::array<ParametroEsteso, 16> &portate, int primo, int copia)
{
    for (int i = 0; i < Punti; ++i) {
        const double v = Scelto(portate[std::size_t(i)], copia);
        w.Aggiungo(primo + i, 2, false, v, FattoreDaPercentuale(v));
    }
}

// The scalar thresholds of one side: exit threshold, filter time constant, hold, hold + fade.
void Scalari(Parole &w, const Parametri &p, int primo, bool transitori, int copia)
{
    const auto &s = p.SoglieTranRil;
    const ParametroEsteso &uscita = s[std::size_t(primo)];
    const double v0 = Scelto(uscita, copia);
    // The exit threshold takes the opposite extreme to the vector of its own side: low for the
    // transients, high for the releases.
    w.Aggiungo(R::SoglieTranRil[primo], 2, false, v0,
               transitori ? ParolaSogliaBassa(uscita, v0) : ParolaSogliaAlta(uscita, v0));
    w.Aggiungo(R::SoglieTranRil[primo + 1], 2, false, Scelto(s[std::size_t(primo + 1)], copia));
    const double tenuta = Scelto(s[std::size_t(primo + 2)], copia);
    w.Aggiungo(R::SoglieTranRil[primo + 2], 2, false, tenuta);
    // The ECU wants the end of the fade, not its length: a hold of 200 and a fade of 50 go out as
    // 250. Both come from the same copy, so the sum is consistent.
    w.Somma(R::SoglieTranRil[primo + 3], false, Scelto(s[std::size_t(primo + 3)], copia), tenuta);
    // The enable byte is carried by the transient and by the release threshold set, so both writes
    // take it from the same element.
    w.Aggiungo(R::AbilTransitori, 1, true, Scelto(p.AbilTransitori, copia));
}

// Stores a decoded value into the copies the mode names; a value changed and not yet written
// stays while a resumption reads the set again, and its group is marked.
void Letto(ParametroEsteso &r, StatoTransitori &s, unsigned gruppo, double valore)
{
    if (!s.Ripresa) {
        Memorizzo(r, valore, TutteLeCopie);
        return;
    }
    if (r.Valore != r.ValoreFile)
        s.DaRiscrivere |= gruppo;
    else
        r.Valore = valore;
    r.ValoreFile = valore;
}

void Letto(ParametroEsteso &r, StatoTransitori &s, unsigned gruppo, int record, double parola, double valore)
{
    // The word is stored even when an unsent change stays in Valore. It is paired with the value
    // just read, so the differing edited value does not match it and is converted normally.
    s.Grezzi[record] = {parola, valore};
    Letto(r, s, gruppo, valore);
}

double Intero(double v)
{
    return shell::Arrotondo(v, 0);
}

void LeggoSoglie(LettoreRisposta &l, std::array<ParametroEsteso, 16> &soglie, int primo, StatoTransitori &s)
{
    for (int i = 0; i < Punti; ++i) {
        ParametroEsteso &r = soglie[std::size_t(i)];
        // The reader moves on with each call, so the fields must be taken in the order of the
        // reply. Holding the value within its limits turns the extreme words back into the limit
        // they stand for.
        const double grezzo = l.ConSegno(2);
        Letto(r, s, GruppoTransitori, primo + i, grezzo, Tengo(r, grezzo));
    }
}

// The scalar thresholds of one side (exit threshold held within its limits, the fade as the
// end of the fade minus the hold just read) and the enable byte.
void LeggoScalari(LettoreRisposta &l, Parametri &p, int primo, StatoTransitori &s)
{
    auto &soglie = p.SoglieTranRil;
    ParametroEsteso &uscita = soglie[std::size_t(primo)];
    double g = l.ConSegno(2);
    Letto(uscita, s, GruppoTransitori, R::SoglieTranRil[primo], g, Tengo(uscita, Intero(g)));
    g = l.ConSegno(2);
    Letto(soglie[std::size_t(primo + 1)], s, GruppoTransitori, R::SoglieTranRil[primo + 1], g, Intero(g));
    g = l.ConSegno(2);
    const double tenuta = Intero(g);
    Letto(soglie[std::size_t(primo + 2)], s, GruppoTransitori, R::SoglieTranRil[primo + 2], g, tenuta);
    // Uses the overload without a record, since the word is a sum and is always rebuilt. The
    // subtraction takes the hold just read and not the element's Valore, which in a resumption may
    // be a change the ECU does not have yet.
    Letto(soglie[std::size_t(primo + 3)], s, GruppoTransitori, Intero(l.ConSegno(2) - tenuta));
    g = l.SenzaSegno(1);
    // Any byte other than 1 shows as 0, yet the byte itself is remembered: a 2 shows as 0 and goes
    // back as 2 while the value is untouched.
    Letto(p.AbilTransitori, s, GruppoTransitori, R::AbilTransitori, g, g == 1 ? 1 : 0);
}

void LeggoPortate(LettoreRisposta &l, std::array<ParametroEsteso, 16> &portate, int primo, StatoTransitori &s)
{
    for (int i = 0; i < Punti; ++i) {
        const double g = l.ConSegno(2);
        Letto(portate[std::size_t(i)], s, GruppoTransitori, primo + i, g, PercentualeDaFattore(g));
    }
}

// Gives the arms of this group one common shape, so they differ only in the screen and the
// decoder. All name FineLetturaTranRil as the end of the message sequence.
Braccio BraccioTranRil(int videata, std::function<void(const Risposta &)> decodifico)
{
    FormaBraccio forma;
    forma.videata = videata;
    forma.codici = {CodiceTranRil::Lettura};
    forma.lista = Lista::SequenzaMessaggi;
    forma.decodifico = std::move(decodifico);
    forma.fine = &FineLetturaTranRil;
    return CreoBraccio(std::move(forma));
}

int Versione()
{
    return kline::stato().VersioneSoftware;
}

} // namespace

int LunghezzaSoglieTransitori(int versioneSoftware)
{
    // Two leading bytes, sixteen two-byte thresholds, four two-byte scalars and the enable byte
    // make 43. The throttle threshold adds its two bytes for 45.
    return SogliaTPSNelSet(versioneSoftware) ? 45 : 43;
}

StatoTransitori &statoTransitori()
{
    // One state for the whole program, created at the first call. Loading a parameter file
    // replaces its contents as a whole.
    static StatoTransitori s;
    return s;
}

double PercentualeDaFattore(double fattore)
{
    return shell::Arrotondo(shell::ConvertoFattoreInPerc(fattore), 1);
}

double FattoreDaPercentuale(double percentuale)
{
    // 1024 is the neutral factor: 0 % gives 1024, -100 % gives 0 and 12.5 % gives 1152. The result
    // is not rounded here; that happens when the word is checked.
    return (percentuale / 100 + 1) * 1024;
}

double PercentualeOL(double parola)
{
    // Here 1024 stands for 100 %, with no offset, unlike the flow factors where 1024 stands for 0
    // %. The result is a whole percentage.
    return Intero(parola * 100 / 1024);
}

double ParolaOL(double percentuale)
{
    return percentuale * 1024 / 100;
}

double Minore(const ParametroEsteso &r)
{
    // Minimo and Massimo may come in either order. Sorting them matters for Tengo, because
    // std::clamp is undefined when its lower bound is above the upper one.
    return std::min(r.Minimo, r.Massimo);
}

double Maggiore(const ParametroEsteso &r)
{
    return std::max(r.Minimo, r.Massimo);
}

double Tengo(const ParametroEsteso &r, double valore)
{
    return std::clamp(valore, Minore(r), Maggiore(r));
}

// Reaching the upper limit means no threshold at all, sent as the largest signed word. With limits
// 0 and 1000, 1000 goes out as 32767, 999 as itself and -5 as 0.
double ParolaSogliaAlta(const ParametroEsteso &r, double valore)
{
    if (valore < Minore(r))
        return Minore(r);
    return valore >= Maggiore(r) ? 32767 : valore;
}

// The mirror image, with the extreme at the lower limit. With limits -1000 and 0, -1000 goes out
// as -32767, -999 as itself and 5 as 0.
double ParolaSogliaBassa(const ParametroEsteso &r, double valore)
{
    if (valore <= Minore(r))
        return -32767;
    return valore > Maggiore(r) ? Maggiore(r) : valore;
}

// Prevents drift from rounding. An open-loop word of 500 shows as 49 %, and converting 49 back
// gives 501.76, sent as 502; while the value is still 49 the remembered 500 is returned. The
// comparison is with the value stored at reading, so a change that is undone by hand also gets its
// old word back.
double ParolaDaScrivere(const StatoTransitori &stato, int record, double valore, double convertito)
{
    const auto letto = stato.Grezzi.find(record);
    if (record > 0 && letto != stato.Grezzi.end() && letto->second.valore == valore)
        return letto->second.parola;
    return convertito;
}

std::vector<ParolaTranRil> ParoleTranRil(std::uint8_t lid, const Parametri &p, const StatoTransitori &stato,
                                         int copia, int versioneSoftware)
{
    // Checked first because Scelto would treat any number other than 0 as the saved copy.
    if (copia != 0 && copia != 1)
        throw ErroreValore("transient set: no such copy");
    Parole w(stato);
    switch (lid) {
    case LidSoglieTransitori: {
        Soglie(w, p.SoglieTransitori, R::SoglieTransitori, copia, true);
        Scalari(w, p, 0, true, copia);
        // The version decides whether the word exists in the set, and so the length of the write.
        // LunghezzaSoglieTransitori uses the same test for the reply.
        if (SogliaTPSNelSet(versioneSoftware)) {
            const double tps = Scelto(p.SoglieTranRil[10], copia);
            w.Aggiungo(R::SoglieTranRil[10], 2, true, tps, shell::ConvertoPercInTPS(tps));
        }
        break;
    }
    case LidPortataTransitori:
        Portate(w, p.PortateTransitori, R::PortateTransitori, copia);
        break;
    case LidSoglieRilasci:
        Soglie(w, p.SoglieRilasci, R::SoglieRilasci, copia, false);
        Scalari(w, p, 5, false, copia);
        break;
    case LidPortataRilasci:
        Portate(w, p.PortateRilasci, R::PortateRilasci, copia);
        break;
    case LidRitornoBenzina: {
        auto v = [&](int i) { return Scelto(p.DatiRitorno[std::size_t(i)], copia); };
        const auto &rec = R::DatiRitorno;
        w.Aggiungo(rec[0], 2, true, v(0));
        w.Aggiungo(rec[1], 2, true, v(1));
        // The ECU counts this element in fifths of the value shown: 24.6 goes out as 123.
        w.Aggiungo(rec[2], 2, true, v(2), v(2) * 5);
        w.Aggiungo(rec[3], 2, true, v(3));
        w.Aggiungo(rec[4], 1, true, v(4));
        w.Aggiungo(rec[5], 2, true, v(5), shell::ConvertoPercInFattore(v(5)));
        w.Aggiungo(rec[6], 2, true, v(6));
        // The end of the fade, made from elements 7 and 6. Its position after the hold is that of
        // the reply, where the fade is recovered by subtraction.
        w.Somma(rec[7], true, v(7), v(6));
        w.Aggiungo(rec[8], 2, false, v(8));
        w.Aggiungo(rec[9], 2, true, v(9));
        w.Aggiungo(rec[10], 2, true, v(10));
        w.Aggiungo(rec[11], 2, true, v(11), shell::ConvertoPercInTPS(v(11)));
        break;
    }
    case LidAvviamentoFreddo: {
        const double smagrimento = SceltoFreddo(p.DatiFreddo, 0, copia);
        w.Aggiungo(R::DatiFreddo[0], 2, true, smagrimento, shell::ConvertoPercInFattore(smagrimento));
        for (int i = 1; i <= 2; ++i) {
            const double t = SceltoFreddo(p.DatiFreddo, i, copia);
            w.Aggiungo(R::DatiFreddo[i], 2, true, t, shell::ConvertoTemperaturaInGrezzo(t));
        }
        break;
    }
    case LidFilmTransitori: {
        for (int i = 0; i <= 5; ++i)
            w.Aggiungo(R::ParametriTR[i], 2, false, Scelto(p.ParametriTR[std::size_t(i)], copia));
        // Element 7 goes before element 6, as DecodificoFilm reads them. The order of these calls
        // is the order of the bytes.
        w.Aggiungo(R::ParametriTR[7], 1, true, Scelto(p.ParametriTR[7], copia));
        w.Aggiungo(R::ParametriTR[6], 2, false, Scelto(p.ParametriTR[6], copia));
        // Three filler bytes complete the write. They appear in the result with record 0.
        for (int i = 0; i < 3; ++i)
            w.Zero();
        break;
    }
    case LidStrategiaOL: {
        for (int i = 0; i < Punti; ++i) {
            const double v = Scelto(p.ParametriOL[std::size_t(i)], copia);
            w.Aggiungo(R::ParametriOL + i, 2, false, v, ParolaOL(v));
        }
        w.Aggiungo(R::AbilTransitori, 1, true, Scelto(p.AbilStrategiaOL, copia));
        const double delta = Scelto(p.DeltaOL, copia);
        w.Aggiungo(R::DeltaOL, 2, false, delta, ParolaOL(delta));
        break;
    }
    default:
        // Not an ErroreValore, so the handlers that deal with values out of range do not mistake a
        // wrong identifier for one.
        throw std::invalid_argument("no transient set has this LID");
    }
    // A member of a local object is not moved on return by itself; without the move the vector
    // would be copied.
    return std::move(w.parole);
}

QByteArray PayloadTranRil(std::uint8_t lid, const Parametri &p, const StatoTransitori &stato, int copia,
                          int versioneSoftware)
{
    QByteArray b = kline::RichiestaScrittura(lid);
    // Negative words become their 16-bit two's complement: -32767 goes out as 32769, or 0x8001.
    // Negative words are always two bytes wide here, since the check in Parole lets none into a
    // one-byte field.
    for (const ParolaTranRil &w : ParoleTranRil(lid, p, stato, copia, versioneSoftware))
        b += shell::ConvertoNumeroInByte(w.parola < 0 ? w.parola + 65536 : w.parola, w.numByte, 0);
    return b;
}

void DecodificoSoglieTransitori(const Risposta &risposta, Parametri &p, StatoTransitori &stato, int versioneSoftware)
{
    // Every word of the set goes back in the writes; what follows them is not read (the
    // throttle threshold an ECU of software 8 or less may send without taking it back).
    risposta.RichiedoLunghezza(LunghezzaSoglieTransitori(versioneSoftware));
    LettoreRisposta l(risposta);
    // The vector, the scalars and the throttle threshold follow each other in the reply, and the
    // reader is passed along, so these calls cannot be reordered.
    LeggoSoglie(l, p.SoglieTransitori, R::SoglieTransitori, stato);
    LeggoScalari(l, p, 0, stato);
    if (SogliaTPSNelSet(versioneSoftware)) {
        const double g = l.SenzaSegno(2);
        Letto(p.SoglieTranRil[10], stato, GruppoTransitori, R::SoglieTranRil[10], g, shell::ConvertoTPSInPerc(g));
    }
}

void DecodificoPortate(const Risposta &risposta, Parametri &p, StatoTransitori &stato)
{
    RichiedoLunghezze(risposta, {LunghezzaPortate}, "flow");
    LettoreRisposta l(risposta);
    // Both flow sets have the same layout, and the identifier in the reply tells which side it
    // belongs to.
    if (risposta.Lid() == LidPortataTransitori)
        LeggoPortate(l, p.PortateTransitori, R::PortateTransitori, stato);
    else
        LeggoPortate(l, p.PortateRilasci, R::PortateRilasci, stato);
}

void DecodificoSoglieRilasci(const Risposta &risposta, Parametri &p, StatoTransitori &stato)
{
    RichiedoLunghezze(risposta, {LunghezzaSoglieRilasci}, "release threshold");
    LettoreRisposta l(risposta);
    LeggoSoglie(l, p.SoglieRilasci, R::SoglieRilasci, stato);
    LeggoScalari(l, p, 5, stato);
}

void DecodificoRitorno(const Risposta &risposta, Parametri &p, StatoTransitori &stato)
{
    RichiedoLunghezze(risposta, {LunghezzaRitornoLetto}, "changeover-to-petrol");
    LettoreRisposta l(risposta);
    // The reply starts with three bytes that the write does not carry. FineLetturaTranRil takes
    // bit 0 of AbilSensoriTranRil from here to decide on the resets, so this reply has to be part
    // of the reading in either family.
    for (ParametroCentralina *r : {&p.SegnaleGiriTranRil, &p.AbilSensoriTranRil, &p.ConfigSensoriTranRil})
        Memorizzo(*r, l.SenzaSegno(1), Salvato);
    // Each value as the screen shows it: through its display format. Element 7, the end of
    // the fade, is the word less the hold just read and goes back as a sum, not as its word.
    struct Campo
    {
        int numByte;
        bool conSegno;
        double (*conversione)(double);
    };
    // One entry for each element in reply order, with widths matching those in ParoleTranRil. A
    // null conversion means the word is the value.
    static constexpr Campo campi[12] = {
        {2, false, nullptr}, {2, false, nullptr}, {2, false, [](double g) { return g / 5; }}, {2, false, nullptr},
        {1, false, nullptr}, {2, false, &shell::ConvertoFattoreInPerc}, {2, false, nullptr}, {2, false, nullptr},
        {2, true, nullptr}, {2, false, nullptr}, {2, false, nullptr}, {2, false, &shell::ConvertoTPSInPerc}};
    double tenuta = 0;
    for (int i = 0; i < 12; ++i) {
        const Campo &c = campi[i];
        const double g = c.conSegno ? l.ConSegno(c.numByte) : double(l.SenzaSegno(c.numByte));
        ParametroEsteso &r = p.DatiRitorno[std::size_t(i)];
        if (i == 7) {
            Letto(r, stato, GruppoRitorno, AttraversoFormato(g - tenuta, r.Formato));
            continue;
        }
        const double v = AttraversoFormato(c.conversione ? c.conversione(g) : g, r.Formato);
        Letto(r, stato, GruppoRitorno, R::DatiRitorno[i], g, v);
        // Set one turn before element 7 uses it. It holds the value just received, even if an
        // unsent change keeps the element's own Valore different.
        if (i == 6)
            tenuta = v;
    }
}

// Decodes the three cold-start words and returns their texts for the screen. The texts come from
// the reply, also where an unsent change stays in Valore.
std::array<QString, 3> DecodificoFreddo(const Risposta &risposta, Parametri &p, StatoTransitori &stato)
{
    RichiedoLunghezze(risposta, {LunghezzaFreddo}, "cold-start");
    LettoreRisposta l(risposta);
    std::array<double, 3> grezzi{};
    std::array<double, 3> valori{};
    grezzi[0] = l.ConSegno(2);
    valori[0] = shell::ConvertoFattoreInPerc(grezzi[0]);
    for (int i = 1; i <= 2; ++i) {
        grezzi[std::size_t(i)] = l.SenzaSegno(2);
        valori[std::size_t(i)] = shell::ConvertoGrezzoInTemperatura(grezzi[std::size_t(i)]);
    }
    std::array<QString, 3> testi;
    ValoriFreddo &f = p.DatiFreddo;
    for (std::size_t i = 0; i < 3; ++i) {
        testi[i] = FormattoNumero(valori[i], FormatoFreddo);
        // The stored value passes through the same format as the text, so both agree to one
        // decimal.
        const double v = AttraversoFormato(valori[i], FormatoFreddo);
        stato.Grezzi[R::DatiFreddo[i]] = {grezzi[i], v};
        // The same rule as in Letto, written out because the cold start keeps its copies in
        // arrays: the edited value is tested against ValoreFile before that is replaced.
        if (!stato.Ripresa) {
            f.Valore[i] = f.ValoreSalvato[i] = f.ValoreFile[i] = f.ValoreMemorizzato[i] = v;
            continue;
        }
        if (f.Valore[i] != f.ValoreFile[i])
            stato.DaRiscrivere |= GruppoFreddo;
        else
            f.Valore[i] = v;
        f.ValoreFile[i] = v;
    }
    return testi;
}

void DecodificoFilm(const Risposta &risposta, Parametri &p, StatoTransitori &stato)
{
    // Two reply lengths are accepted and the same fields are taken from either. What follows
    // element 6 is not read.
    RichiedoLunghezze(risposta, {LunghezzaFilmCorta, LunghezzaFilm}, "film-model");
    LettoreRisposta l(risposta);
    auto &tr = p.ParametriTR;
    for (int i = 0; i <= 5; ++i) {
        const double g = l.ConSegno(2);
        Letto(tr[std::size_t(i)], stato, GruppoFilm, R::ParametriTR[i], g, Intero(g));
    }
    double g = l.SenzaSegno(1);
    Letto(tr[7], stato, GruppoFilm, R::ParametriTR[7], g, g == 1 ? 1 : 0);
    g = l.ConSegno(2);
    // A word of 0 stands for 8000 on the screen and is remembered as 0, so an untouched 8000 goes
    // back as 0.
    Letto(tr[6], stato, GruppoFilm, R::ParametriTR[6], g, g == 0 ? 8000 : Intero(g));
}

void DecodificoStrategiaOL(const Risposta &risposta, Parametri &p, StatoTransitori &stato)
{
    RichiedoLunghezze(risposta, {LunghezzaStrategiaOL}, "open-loop");
    LettoreRisposta l(risposta);
    for (int i = 0; i < Punti; ++i) {
        const double g = l.ConSegno(2);
        // Stored under the open-loop group and not the film group, so a resumed reading rewrites
        // the two independently.
        Letto(p.ParametriOL[std::size_t(i)], stato, GruppoOL, R::ParametriOL + i, g, PercentualeOL(g));
    }
    double g = l.ConSegno(1);
    Letto(p.AbilStrategiaOL, stato, GruppoOL, R::AbilTransitori, g, Tengo(p.AbilStrategiaOL, Intero(g)));
    g = l.ConSegno(2);
    Letto(p.DeltaOL, stato, GruppoOL, R::DeltaOL, g, PercentualeOL(g));
}

void DecodificoBreakpointGiri(const Risposta &risposta, Parametri &p)
{
    RichiedoLunghezze(risposta, {LunghezzaLimiti(p)}, "breakpoint");
    // Breakpoints have no copies, no remembered words and no part in a resumption, so each reading
    // simply replaces them.
    for (int i = 0; i < int(p.BreakpointGiri.size()); ++i)
        p.BreakpointGiri[std::size_t(i)] = std::int32_t(risposta.SenzaSegno(3 + 2 * i, 2));
}

// Builds the read requests in the order they are to be sent, all with the same code. The
// breakpoints come first in both families.
std::vector<VoceLista> LetturaTranRil(bool filmModel, int versioneSoftware)
{
    std::vector<std::uint8_t> lid = {LidLimiti};
    if (filmModel) {
        lid.insert(lid.end(), {LidFilmTransitori, LidRitornoBenzina, LidAvviamentoFreddo, LidStrategiaOL});
    } else {
        lid.insert(lid.end(), {LidSoglieTransitori, LidPortataTransitori, LidSoglieRilasci, LidPortataRilasci,
                               LidRitornoBenzina});
        // The classic family asks for the cold start only from version 9 on; the film model asks
        // for it at any version.
        if (versioneSoftware >= 9)
            lid.push_back(LidAvviamentoFreddo);
    }
    std::vector<VoceLista> voci;
    for (std::uint8_t l : lid)
        voci.push_back({kline::RichiestaLettura(l), CodiceTranRil::Lettura});
    if (filmModel)
        voci.push_back({kline::RichiestaLettura(LidSondaLambda, 0), CodiceTranRil::Lettura});
    return voci;
}

void ImpostoScrittureTranRil(const ScrittureTranRil &scritture)
{
    scrittureTranRil = scritture;
}

// Closes a reading in a fixed order: decide what must be sent, clear the resumption marks, reset
// where the sensor is absent, issue the writes, then tell the screen.
void FineLetturaTranRil()
{
    Parametri &p = parametri();
    StatoTransitori &s = statoTransitori();
    VideataParametri &videata = videataInFronte();
    const bool azzero = !shell::edizione().EdizioneV93M && !(std::llround(p.AbilSensoriTranRil.Valore) & 1);
    // Taken before the marks are cleared below. NonRiscrivere removes groups that must not be sent
    // again, and after a reading that was not a resumption there is nothing to rewrite.
    unsigned daRiscrivere = s.Ripresa ? s.DaRiscrivere & ~s.NonRiscrivere : 0;
    s.Ripresa = false;
    s.DaRiscrivere = 0;
    if (azzero) {
        videata.AzzeroTransitori();
        videata.AzzeroRilasci();
        // The neutral values go out as the words they stand for (1000 as 32767), whatever the
        // words read: those are no longer what the ECU holds once the resets are written.
        for (int i = 0; i < 4 * Punti; ++i)
            s.Grezzi.erase(R::SoglieTransitori + i);
        for (int i : {0, 2, 3, 5, 7, 8})
            s.Grezzi.erase(R::SoglieTranRil[i]);
    }

    struct Scrittura
    {
        ComposizioneTranRil composizione;
        int codice;
        // The number of sequence entries the write takes up, used to place the next one. The
        // classic group needs four, one for each of its sets.
        int voci;
    };
    std::vector<Scrittura> scritture;
    const ScrittureTranRil &c = scrittureTranRil;
    if (azzero) {
        // The resets are sent first and under the reading's code. The composer already sends the
        // whole transient group, so its rewrite mark is dropped to keep the group from going out
        // twice.
        scritture.push_back({c.MandoTransitoriRilasci, CodiceTranRil::Lettura, 4});
        daRiscrivere &= ~unsigned(GruppoTransitori);
    }
    const struct { unsigned gruppo; ComposizioneTranRil composizione; int voci; } gruppi[] = {
        {GruppoTransitori, c.MandoTransitoriRilasci, 4}, {GruppoFilm, c.MandoParametriTR, 1},
        {GruppoFreddo, c.MandoDatiFreddo, 1}, {GruppoRitorno, c.MandoDatiRitorno, 1},
        {GruppoOL, c.MandoParametriOL, 1}};
    // The table order is the sending order. Rewrites carry the code for changes, unlike the
    // resets.
    for (const auto &g : gruppi) {
        if (daRiscrivere & g.gruppo)
            scritture.push_back({g.composizione, CodiceTranRil::Modifica, g.voci});
    }
    int posizione = 0;
    for (std::size_t k = 0; k < scritture.size(); ++k) {
        if (!scritture[k].composizione)
            throw std::logic_error("the transient writes are not registered");
        // Each write starts after the entries of those before it, and only the last has its final
        // argument set to 1. With resets and a cold-start rewrite, the calls get positions 0 and 4
        // and final arguments 0 and 1.
        scritture[k].composizione(scritture[k].codice, 0, posizione, k + 1 == scritture.size() ? 1 : 0);
        posizione += scritture[k].voci;
    }
    // Called whether or not anything had to be written.
    videata.ChiusuraLetturaTranRil();
}

// Ties each reply identifier to its decoder and to the screen update that goes with it. The
// decoders work on the shared parameters and state, so they see each other's results.
void RegistroBracciTransitori(RegistroBracci &registro)
{
    registro.Registro(LidSoglieTransitori, BraccioTranRil(QualsiasiVideata, [](const Risposta &r) {
        const int versione = Versione();
        DecodificoSoglieTransitori(r, parametri(), statoTransitori(), versione);
        // Decided by the same version as the decoding, so the box is filled only when the
        // threshold was really in the reply.
        if (SogliaTPSNelSet(versione))
            videataInFronte().MostroSogliaTPS(FormattoNumero(parametri().SoglieTranRil[10].Valore, QStringLiteral("#0")));
        else
            videataInFronte().DisabilitoSogliaTPS();
    }));
    // One handler serves both flow sets, since DecodificoPortate tells them apart by the reply's
    // identifier.
    for (std::uint8_t lid : {LidPortataTransitori, LidPortataRilasci})
        registro.Registro(lid, BraccioTranRil(QualsiasiVideata, [](const Risposta &r) {
            DecodificoPortate(r, parametri(), statoTransitori());
        }));
    registro.Registro(LidSoglieRilasci, BraccioTranRil(QualsiasiVideata, [](const Risposta &r) {
        DecodificoSoglieRilasci(r, parametri(), statoTransitori());
    }));
    registro.Registro(LidRitornoBenzina, BraccioTranRil(QualsiasiVideata, [](const Risposta &r) {
        DecodificoRitorno(r, parametri(), statoTransitori());
    }));
    registro.Registro(LidAvviamentoFreddo, BraccioTranRil(V::TranRil, [](const Risposta &r) {
        const auto testi = DecodificoFreddo(r, parametri(), statoTransitori());
        for (int i = 0; i < 3; ++i)
            videataInFronte().MostroDatoFreddo(i, testi[std::size_t(i)]);
    }));
    registro.Registro(LidFilmTransitori, BraccioTranRil(V::TranRil, [](const Risposta &r) {
        DecodificoFilm(r, parametri(), statoTransitori());
    }));
    registro.Registro(LidStrategiaOL, BraccioTranRil(V::TranRil, [](const Risposta &r) {
        DecodificoStrategiaOL(r, parametri(), statoTransitori());
    }));

    Braccio limiti = BraccioTranRil(V::TranRil, [](const Risposta &r) { DecodificoBreakpointGiri(r, parametri()); });
    // The breakpoint reply gets its own tests in front of the common arm. The timeout is stopped
    // first, whatever follows. With another screen active the reply is declined as NonMia, and
    // under a request code other than the reading's it goes to RiarmoDopoRifiuto. The arm is
    // captured by value because the local variable is gone when replies arrive.
    registro.Registro(LidLimiti, [limiti](const Risposta &r) {
        richieste().FermoTimeOut();
        if (shell::stato().VideataAttiva != V::TranRil)
            return Esito::NonMia;
        if (richieste().CodiceRichiesta() != CodiceTranRil::Lettura)
            return RiarmoDopoRifiuto();
        return limiti(r);
    });
}

} // namespace ecu
