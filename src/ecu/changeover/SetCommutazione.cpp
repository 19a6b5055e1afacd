/*
 * Moves the changeover items between the ECU answer, the parameter file, the screen texts and the
 * write payload. Each item is a 16-bit word with its own scale, and the word last read is kept in
 * StatoCommutazione beside the value it gave, so that an untouched item goes back as the same
 * word. ParolaDaScrivere makes that choice for the payload, the file save and ValoriDelleParole,
 * and computes a word when none matches. The item VoceDCRicommutazione is also carried as a plain
 * percentage, in a record and an answer word of its own.
 */
#include "ecu/changeover/SetCommutazione.h"

#include "ecu/Decodifica.h"
#include "ecu/FileLavoro.h"
#include "ecu/live/TestiLive.h"
#include "kline/Servizi.h"
#include "platform/forms/NumberFormat.h"
#include "shell/Conversioni.h"
#include "shell/File.h"
#include "shell/Stato.h"

#include <cmath>

namespace ecu {

namespace {

// Holds the words read and whether the last answer had the long layout; the next payload depends
// on both.
StatoCommutazione statoCommutazione;

// How an item's word reads.
enum class Grandezza { Parola, Temperatura, Passi, Consumo, Frazione };

// Indexed by item number. ValoreDaGrezzo and GrezzoDaValore both pick their scale here, so one
// entry changes the two directions together.
constexpr Grandezza G[NumeroVociCommutazione] = {
    Grandezza::Parola,      Grandezza::Temperatura, Grandezza::Temperatura, Grandezza::Passi,
    Grandezza::Passi,       Grandezza::Parola,      Grandezza::Parola,      Grandezza::Parola,
    Grandezza::Parola,      Grandezza::Parola,      Grandezza::Parola,      Grandezza::Passi,
    Grandezza::Passi,       Grandezza::Passi,       Grandezza::Passi,       Grandezza::Parola,
    Grandezza::Consumo,     Grandezza::Frazione,    Grandezza::Frazione,    Grandezza::Parola,
    Grandezza::Temperatura,
};

constexpr double PassiAlSecondo = 5;
constexpr double ScalaConsumo = 740;
constexpr double Q15Pieno = 32767;

bool InParola(double parola)
{
    return parola >= -32768 && parola <= 32767;
}

// The error carries record 0 because the item is not known here; SalvoParametriCommutazione puts
// the real record in its place.
qint32 Verificata(double parola)
{
    if (!std::isfinite(parola) || !InParola(parola))
        throw ErroreValore(0, parola, -32768, 32767);
    return qint32(parola);
}

double ValoreDiCopia(const ParametroCentralina &r, int copia)
{
    // Copy 1 is the saved value; any other number gives the current one.
    return copia == 1 ? r.ValoreSalvato : r.Valore;
}

// Both copies := the value through the format; the word it came from is remembered.
void MemorizzoLetto(ParametroCentralina &r, StatoCommutazione::Letto &letto, double valore, double grezzo)
{
    const double v = AttraversoFormato(valore, r.Formato);
    r.Valore = v;
    r.ValoreSalvato = v;
    letto = {qint32(grezzo), v};
}

bool Modello93()
{
    return shell::edizione().modello93();
}

QString Formattato(double valore, const QString &formato)
{
    return platform::formatNumber(valore, formato);
}

} // namespace

PaginaCommutazione PaginaVoce(int voce)
{
    return voce <= 4 ? PaginaCommutazione::Principale : PaginaCommutazione::Avanzata;
}

int RecordCommutazione(int voce)
{
    // Record 213 is skipped: item 11 is in 212 and item 12 in 214. Items 2, 3, 15 and 20 fall on
    // 203, 204, 217 and 222, which the light set reads as its changeover words.
    return voce <= 11 ? 201 + voce : 202 + voce;
}

double ConvertoPercInQ15(double percentuale)
{
    const double x = percentuale * 32768.0 / 100.0;
    // 100 percent gives 32768, one more than a signed word holds, so it goes as 32767. A larger
    // result is left as it is, for Verificata to refuse.
    return x == 32768.0 ? Q15Pieno : x;
}

double ValoreDaGrezzo(int voce, double grezzo, bool modello93)
{
    switch (G[voce]) {
    case Grandezza::Temperatura:
        return shell::ConvertoGrezzoInTemperatura(grezzo);
    case Grandezza::Passi:
        // A word of 12 reads as 2.4.
        return grezzo / PassiAlSecondo;
    case Grandezza::Consumo:
        // With modello93 the word is the value itself; otherwise 1480 reads as 2.
        return modello93 ? grezzo : grezzo / ScalaConsumo;
    case Grandezza::Frazione:
        return shell::ConvertoQ15InPerc(grezzo);
    case Grandezza::Parola:
        break;
    }
    return grezzo;
}

double GrezzoDaValore(int voce, double valore, bool modello93, bool dcPienoA32767)
{
    double g = valore;
    switch (G[voce]) {
    case Grandezza::Temperatura:
        g = shell::ConvertoTemperaturaInGrezzo(valore);
        break;
    case Grandezza::Passi:
        g = valore * PassiAlSecondo;
        break;
    case Grandezza::Consumo:
        g = modello93 ? valore : valore * ScalaConsumo;
        break;
    case Grandezza::Frazione:
        // With dcPienoA32767 a value such as 150 is sent as a full 32767, while the separate
        // percentage carries the 150. Without it 150 would give 49152, which does not fit the
        // word.
        g = voce == VoceDCRicommutazione && dcPienoA32767 && valore >= 100 ? Q15Pieno : ConvertoPercInQ15(valore);
        break;
    case Grandezza::Parola:
        break;
    }
    // Rounding comes before the range check in Verificata, whose conversion to qint32 would
    // otherwise just cut the fraction off.
    return shell::Arrotondo(g, 0);
}

StatoCommutazione &commutazione()
{
    return statoCommutazione;
}

qint32 ParolaDaScrivere(int voce, double valore, const StatoCommutazione &stato, bool modello93, bool dcPienoA32767)
{
    const StatoCommutazione::Letto &letto = stato.Letti.at(std::size_t(voce));
    // The remembered value is the one stored at the read, so an untouched item matches exactly.
    // The scale alone would not bring the word back: 1000 / 740 shown with two decimals is 1.35,
    // and 1.35 x 740 gives 999.
    if (letto.grezzo && letto.valore == valore)
        return *letto.grezzo;
    return Verificata(GrezzoDaValore(voce, valore, modello93, dcPienoA32767));
}

std::optional<double> ValoreTenuto(const Parametri &p, const StatoCommutazione &stato, int voce, bool modello93,
                                   bool dcPienoA32767)
{
    const auto &r = p.ParametriCommutazione.at(std::size_t(voce));
    // Returned as it stands, because the word cannot give back a percentage above 100.
    if (voce == VoceDCRicommutazione)
        return r.Valore;
    try {
        const qint32 parola = ParolaDaScrivere(voce, r.Valore, stato, modello93, dcPienoA32767);
        return AttraversoFormato(ValoreDaGrezzo(voce, parola, modello93), r.Formato);
    } catch (const ErroreValore &) {
        // A value that fits no word yields nothing here, whereas ValoriDelleParole lets the
        // exception reach its caller.
        return std::nullopt;
    }
}

// Replaces each value by the one its word gives back and flags the items that moved. With a scale
// of 5 and one decimal, 2.5 gives 12.5, which is sent as 13 and so becomes 2.6.
std::array<bool, NumeroVociCommutazione> ValoriDelleParole(Parametri &p, StatoCommutazione &stato, bool modello93,
                                                           bool dcPienoA32767, bool salvato)
{
    std::array<bool, NumeroVociCommutazione> mosse{};
    for (int i = 0; i < NumeroVociCommutazione; ++i) {
        if (i == VoceDCRicommutazione)
            continue;
        auto &r = p.ParametriCommutazione[std::size_t(i)];
        const qint32 parola = ParolaDaScrivere(i, r.Valore, stato, modello93, dcPienoA32767);
        const double v = AttraversoFormato(ValoreDaGrezzo(i, parola, modello93), r.Formato);
        // The comparison must come before Valore is overwritten, or no item would ever count as
        // moved.
        mosse[std::size_t(i)] = v != r.Valore;
        if (salvato)
            r.ValoreSalvato = v;
        // An item whose value its word gives back keeps the word it was read as, which a
        // saved value sent back at the exit still finds.
        if (!mosse[std::size_t(i)])
            continue;
        r.Valore = v;
        // Word and value are stored as a pair, so the next ParolaDaScrivere for this value returns
        // the same word.
        stato.Letti[std::size_t(i)] = {parola, v};
    }
    return mosse;
}

void ImpostoMassimoDC(Parametri &p, bool esteso)
{
    p.ParametriCommutazione[VoceDCRicommutazione].Massimo = esteso ? MassimoDCEsteso : MassimoDCNormale;
}

void DecodificoCommutazione(const Risposta &risposta, Parametri &p, StatoCommutazione &stato, bool modello93)
{
    // Longer than the 21 words: the long layout, whose percentage word follows them. Every
    // word goes back in the writes, so an answer that cuts one short is refused.
    const int dati = risposta.Lunghezza() - 2;
    const bool estesa = dati > DatiCommutazione;
    if (dati < DatiCommutazione || (estesa && dati < DatiCommutazioneEstesa))
        throw ErroreRisposta("changeover answer too short for its words");
    // Nothing is changed before the length test has passed, so a refused answer leaves the limit,
    // the items and the layout flag as they were.
    ImpostoMassimoDC(p, estesa);
    LettoreRisposta lettore(risposta);
    for (int i = 0; i < NumeroVociCommutazione; ++i) {
        auto &r = p.ParametriCommutazione[std::size_t(i)];
        const double grezzo = lettore.ConSegno(r.NumByte);
        double valore = ValoreDaGrezzo(i, grezzo, modello93);
        // In the long layout the value comes from the percentage word after the items, yet the
        // item's own word is the one remembered, so both go back as they were read.
        if (i == VoceDCRicommutazione && estesa)
            valore = risposta.ConSegno16(3 + DatiCommutazione);
        MemorizzoLetto(r, stato.Letti[std::size_t(i)], valore, grezzo);
    }
    // Decides the length of later writes: PayloadCommutazione adds the percentage word only when
    // this is set.
    stato.CommutazioneEstesa = estesa;
}

QByteArray PayloadCommutazione(const Parametri &p, const StatoCommutazione &stato, int copia, bool modello93)
{
    QByteArray b = kline::RichiestaScrittura(LidCommutazione);
    for (int i = 0; i < NumeroVociCommutazione; ++i) {
        const auto &r = p.ParametriCommutazione[std::size_t(i)];
        // The cap at 32767 is allowed only when the percentage word follows. In the short layout a
        // newly entered 110 gives 36045 and throws, since the real percentage could not be sent.
        const qint32 parola = ParolaDaScrivere(i, ValoreDiCopia(r, copia), stato, modello93, stato.CommutazioneEstesa);
        b += shell::ConvertoNumeroInByte(shell::ConvertoSenzaSegno16(parola), 2, 0);
    }
    if (stato.CommutazioneEstesa) {
        const double percento = Verificata(shell::Arrotondo(ValoreDiCopia(p.ParametriCommutazione[VoceDCRicommutazione], copia), 0));
        b += shell::ConvertoNumeroInByte(shell::ConvertoSenzaSegno16(percento), 2, 0);
    }
    return b;
}

bool LeggoParametriCommutazione(const QString &percorso)
{
    // Read into copies: a file that fails half-way leaves the set as it was.
    auto voci = parametri().ParametriCommutazione;
    StatoCommutazione stato = commutazione();
    const bool modello93 = Modello93();
    const bool letto = LeggoInFile(percorso, [&](FileRecord &file) {
        auto valore = [&file](int n) { return file.ValoreRichiesto(n); };
        const double percento = valore(RecordPercentualeDC);
        for (int i = 0; i < NumeroVociCommutazione; ++i) {
            const double grezzo = valore(RecordCommutazione(i));
            double v = ValoreDaGrezzo(i, grezzo, modello93);
            // A percentage record of 0 or less counts as absent, and the value then comes from the
            // item's word.
            if (i == VoceDCRicommutazione && percento > 0)
                v = percento;
            MemorizzoLetto(voci[std::size_t(i)], stato.Letti[std::size_t(i)], v, grezzo);
        }
        // Offline the extended limit applies even without a percentage on file. CommutazioneEstesa
        // is left alone, so reading a file does not change the layout of the ECU writes.
        voci[VoceDCRicommutazione].Massimo =
            percento > 0 || shell::stato().ModoOffline ? MassimoDCEsteso : MassimoDCNormale;
    });
    if (!letto)
        return false;
    // The values and their remembered words are replaced together; a new value beside an old word
    // would no longer match and its word would be computed afresh.
    parametri().ParametriCommutazione = voci;
    commutazione() = stato;
    return true;
}

bool SalvoParametriCommutazione(const QString &percorso)
{
    auto &voci = parametri().ParametriCommutazione;
    const bool modello93 = Modello93();
    // Every record's text first: a value that does not fit writes nothing, and is named with
    // the record in hand and the range of its word.
    std::array<QByteArray, NumeroVociCommutazione> testi;
    QByteArray percento;
    int record = 0;
    try {
        for (int i = 0; i < NumeroVociCommutazione; ++i) {
            record = RecordCommutazione(i);
            // The file has a percentage record of its own, so the cap at 32767 is allowed here
            // whatever layout the ECU uses.
            testi[std::size_t(i)] = FormaStandard(ParolaDaScrivere(i, voci[std::size_t(i)].Valore, commutazione(), modello93, true));
        }
        record = RecordPercentualeDC;
        percento = FormaStandard(Verificata(shell::Arrotondo(voci[VoceDCRicommutazione].Valore, 0)));
    } catch (const ErroreValore &e) {
        RegistroValore(percorso, ErroreValore(record, e.valore(), e.minimo(), e.massimo()));
        return false;
    }
    const bool salvato = SalvoInCopia(percorso, [&percento, &testi](FileRecord &file) {
        file.Scrivo(RecordPercentualeDC, percento);
        for (int i = 0; i < NumeroVociCommutazione; ++i)
            file.Scrivo(RecordCommutazione(i), testi[std::size_t(i)]);
    });
    if (!salvato)
        return false;
    // Done only after the save has succeeded: ControlloCambiamentiCommutazione compares the two
    // copies, so after a failed save the edits still count as changes.
    for (auto &r : voci)
        r.ValoreSalvato = r.Valore;
    shell::StatoShell &s = shell::stato();
    // Online the flag is set outside the guided installation and cleared during it; offline it
    // keeps its value.
    if (!s.ModoOffline)
        s.ParametriModificati = !s.ProceduraGuidataAttiva;
    return true;
}

bool ControlloCambiamentiCommutazione()
{
    for (const auto &r : parametri().ParametriCommutazione) {
        if (r.Valore != r.ValoreSalvato)
            return true;
    }
    return false;
}

QString TestoVoceCommutazione(int voce)
{
    const auto &r = parametri().ParametriCommutazione.at(std::size_t(voce));
    return Formattato(r.Valore, r.Formato);
}

QString SuggerimentoVoceCommutazione(int voce)
{
    const auto &r = parametri().ParametriCommutazione.at(std::size_t(voce));
    return Formattato(r.Minimo, r.Formato) + QStringLiteral("...") + Formattato(r.Massimo, r.Formato);
}

void VisualizzoParametriCommutazione(VistaCommutazione &vista)
{
    for (int i = 0; i < NumeroVociCommutazione; ++i)
        vista.MostroVoce(i, TestoVoceCommutazione(i), SuggerimentoVoceCommutazione(i));
}

// Tests the items from primo to ultimo, both included, and returns the first that fails; an empty
// result means that none did.
std::optional<VoceDaSegnare> ControlloLimitiCommutazione(const std::array<QString, NumeroVociCommutazione> &testi,
                                                         int primo, int ultimo)
{
    const auto &voci = parametri().ParametriCommutazione;
    for (int i = primo; i <= ultimo; ++i) {
        if (i == VoceNascostaCommutazione)
            continue;
        const QString &t = testi[std::size_t(i)];
        const auto &r = voci[std::size_t(i)];
        const double v = shell::ConvertoTestoInNumero(t);
        // The limits alone are not enough, because the number made from a text that is not numeric
        // could fall between them.
        if (!TestoNumerico(t) || v < r.Minimo || v > r.Massimo)
            return VoceDaSegnare{i, PaginaVoce(i)};
    }
    return std::nullopt;
}

std::optional<VoceDaSegnare> ControlloDatiCommutazione(const std::array<QString, NumeroVociCommutazione> &testi)
{
    // The limits come first, so an item that fails both tests is reported for its limit.
    if (auto fallita = ControlloLimitiCommutazione(testi, 0, NumeroVociCommutazione - 1))
        return fallita;
    auto n = [&testi](int i) { return shell::ConvertoTestoInNumero(testi[std::size_t(i)]); };
    // {the item that must be greater, the item that must be smaller, the item marked}
    struct Confronto
    {
        int maggiore, minore, segnata;
    };
    // In the second row the greater item, 3, is the one marked; in the others it is the smaller.
    static constexpr Confronto confronti[] = {{2, 1, 1}, {3, 4, 3}, {6, 5, 5}, {9, 8, 8}};
    for (const Confronto &c : confronti) {
        // Equal values fail too: item 2 must be strictly above item 1.
        if (!(n(c.maggiore) > n(c.minore)))
            return VoceDaSegnare{c.segnata, PaginaVoce(c.segnata), c.maggiore, c.minore};
    }
    return std::nullopt;
}

} // namespace ecu
