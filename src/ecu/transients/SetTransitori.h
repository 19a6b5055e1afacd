#pragma once
// The transient and release sets as the ECU carries them, and the arms of the parameter-set
// interpreter that store them on the transient screen (VideataAttiva 2).
//
// Sets (read 0x21 + LID; the answer 0x61 + LID and the write 0x3B + LID carry the same fields
// in the same order and widths from position 3, least significant byte first):
//   0xB0  transient thresholds 0..15, SoglieTranRil 0, 1, 2, 3 + 2 (end of the fade), the
//         enable byte, and above software 8 the throttle maximum (ECU throttle value):
//         43 bytes, 45 above software 8;
//   0xB1  transient flows 0..15 (factor, 1024 = 0 %): 34 bytes;
//   0xB2  release thresholds 0..15, SoglieTranRil 5, 6, 7, 8 + 7, the enable byte: 43 bytes;
//   0xB3  release flows 0..15: 34 bytes;
//   0xC9  (answer only: installation words 162, 163, 164, one byte each) then the twelve
//         changeover-to-petrol values, 4 a byte and 7 as 7 + 6: 28 bytes read, 25 written;
//   0xD7  cold start: enleanment (factor) and the two water temperatures (ECU temperature
//         values): 8 bytes;
//   0xD8  film model: ParametriTR 0..5, the transient type byte, the end speed, and three
//         zero bytes on the write: 17 or 20 bytes read, 20 written;
//   0xDB  open loop: the 16-point table and the delta (1024 = 100 %), the enable byte: 37 bytes.
// Each value is also an image word: the parameter-file record named beside it below (the
// same number the wire carries), so the file reader and writer of the screens share the
// conversions and the words of this file.
//
// A value the installer did not change goes back, to the ECU and to the files, as the very
// word it was read from: every decoder and file reader remembers, per record, the word and
// the value it gave (a threshold read as 1500 shows 1000; a throttle maximum of 2601 shows 50 %
// and would otherwise go back as 2600).
//
// Every answer is checked whole before anything is stored: a length not of its set throws
// ErroreRisposta, which the interpreter turns into its failure path (the link rebuilds and the
// list is read again).
#include "ecu/Interprete.h"
#include "ecu/Parametri.h"
#include "ecu/Risposta.h"
#include "ecu/lambda/SetLambda.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <map>
#include <vector>

namespace ecu {

constexpr std::uint8_t LidSoglieTransitori = 0xB0;
constexpr std::uint8_t LidPortataTransitori = 0xB1;
constexpr std::uint8_t LidSoglieRilasci = 0xB2;
constexpr std::uint8_t LidPortataRilasci = 0xB3;
constexpr std::uint8_t LidRitornoBenzina = 0xC9;
constexpr std::uint8_t LidAvviamentoFreddo = 0xD7;
constexpr std::uint8_t LidFilmTransitori = 0xD8;
constexpr std::uint8_t LidStrategiaOL = 0xDB;

// Request codes of the transient screen.
namespace CodiceTranRil {
constexpr int Lettura = 300;    // start reads, and the reset writes that end them
constexpr int Modifica = 301;   // writes that keep the screen open
constexpr int Uscita = 302;     // writes on leaving the screen
} // namespace CodiceTranRil

// Answer lengths, service and LID included.
int LunghezzaSoglieTransitori(int versioneSoftware);   // 43, 45 above version 8
constexpr int LunghezzaPortate = 34;
constexpr int LunghezzaSoglieRilasci = 43;
constexpr int LunghezzaRitornoLetto = 28;
constexpr int LunghezzaRitornoScritto = 25;
constexpr int LunghezzaFreddo = 8;
constexpr int LunghezzaFilmCorta = 17;
constexpr int LunghezzaFilm = 20;
constexpr int LunghezzaStrategiaOL = 37;

// The throttle maximum for transients (SoglieTranRil 10) is carried from version 9 on, read
// from the image from version 8 on.
constexpr bool SogliaTPSNelSet(int versioneSoftware) { return versioneSoftware > 8; }
constexpr bool SogliaTPSNelFile(int versioneSoftware) { return versioneSoftware >= 8; }

// Parameter-file records of the group.
namespace RecordTranRil {
constexpr int SegnaleGiri = 162, AbilSensori = 163, ConfigSensori = 164;
constexpr int SoglieTransitori = 417, PortateTransitori = 433, SoglieRilasci = 449, PortateRilasci = 465;
constexpr int ParametriOL = 417;                // film-model family
constexpr int AbilTransitori = 190;             // AbilStrategiaOL in the film-model family
constexpr int DeltaOL = 191;                    // SoglieTranRil 2 in the classic family
// SoglieTranRil 0..10 (0 none: elements 4 and 9 live on the screen only).
constexpr int SoglieTranRil[11] = {195, 197, 191, 193, 0, 196, 198, 192, 194, 0, 199};
constexpr int ParametriTR[8] = {188, 189, 185, 186, 372, 250, 184, 187};
constexpr int DatiRitorno[12] = {225, 226, 227, 330, 331, 340, 343, 344, 341, 342, 345, 346};
constexpr int DatiFreddo[3] = {320, 321, 322};
constexpr int Sonda = 260;                      // probe 1: 260..264
} // namespace RecordTranRil

// The groups a screen writes with one composer, as bits.
enum GruppoTranRil : unsigned {
    GruppoTransitori = 1,   // 0xB0..0xB3
    GruppoRitorno = 2,      // 0xC9
    GruppoFreddo = 4,       // 0xD7
    GruppoFilm = 8,         // 0xD8
    GruppoOL = 16,          // 0xDB
};

// State of the group beside its records.
struct StatoTransitori
{
    // Per image record: the word last read (from the ECU or the file) and the value it gave.
    struct Grezzo
    {
        double parola = 0.0;
        double valore = 0.0;
    };
    std::map<int, Grezzo> Grezzi;
    // The start reads run again after a link rebuild with the screen open: they refresh Valore
    // and ValoreFile only, keep a value changed and not yet written (Valore != ValoreFile)
    // and mark its group, which the closing of the list writes again (301).
    bool Ripresa = false;
    unsigned DaRiscrivere = 0;
    // Groups whose last write the ECU refused or never answered: the installer was told, and a
    // re-read does not send them again by itself.
    unsigned NonRiscrivere = 0;
    // The software version of the set on the screen: the ECU's online, the image's offline.
    int Versione = 0;

    void reset() { *this = StatoTransitori(); }
};

StatoTransitori &statoTransitori();

// Conversions between image words and user units, shared by the wire and the files.
double PercentualeDaFattore(double fattore);        // rounded to 1 decimal
double FattoreDaPercentuale(double percentuale);    // (v / 100 + 1) x 1024
double PercentualeOL(double parola);                // x 100 / 1024 rounded
double ParolaOL(double percentuale);                // v x 1024 / 100
// Within the record's two limits whichever way round they are stored (ParametriTR 0 holds
// 900..-900).
double Tengo(const ParametroEsteso &r, double valore);
double Minore(const ParametroEsteso &r);
double Maggiore(const ParametroEsteso &r);

// The word a threshold goes out as: an entry threshold (clamped from below, 32767 from its
// upper limit on) or an exit-like one (-32767 from its lower limit down, clamped from above).
double ParolaSogliaAlta(const ParametroEsteso &r, double valore);
double ParolaSogliaBassa(const ParametroEsteso &r, double valore);

// The word to send or save for a value: the word the record was last read as while the value
// is still the one that word gave, otherwise the converted value.
double ParolaDaScrivere(const StatoTransitori &stato, int record, double valore, double convertito);

// One field of a write: its image record (0 none), width, signedness and the word it carries.
struct ParolaTranRil
{
    int record;
    int numByte;
    bool senzaSegno;
    double parola;
};

// The words of a set's write from copy 0 (Valore) or 1 (ValoreSalvato), in payload order.
// Throws ErroreValore when a word does not fit its field (a write never wraps), or another
// copy is asked for. The versione decides the throttle maximum of 0xB0.
std::vector<ParolaTranRil> ParoleTranRil(std::uint8_t lid, const Parametri &p, const StatoTransitori &stato,
                                         int copia, int versioneSoftware);
// The write request 0x3B + LID + those words.
QByteArray PayloadTranRil(std::uint8_t lid, const Parametri &p, const StatoTransitori &stato, int copia,
                          int versioneSoftware);

// Decoders of the read answers (0x61 + LID) into every copy the state's mode names, the
// words remembered; each throws ErroreRisposta before it stores anything on a length not of
// its set. DecodificoFreddo returns the three values as the boxes DatoFreddo show them.
void DecodificoSoglieTransitori(const Risposta &risposta, Parametri &p, StatoTransitori &stato, int versioneSoftware);
void DecodificoPortate(const Risposta &risposta, Parametri &p, StatoTransitori &stato);
void DecodificoSoglieRilasci(const Risposta &risposta, Parametri &p, StatoTransitori &stato);
void DecodificoRitorno(const Risposta &risposta, Parametri &p, StatoTransitori &stato);
std::array<QString, 3> DecodificoFreddo(const Risposta &risposta, Parametri &p, StatoTransitori &stato);
void DecodificoFilm(const Risposta &risposta, Parametri &p, StatoTransitori &stato);
void DecodificoStrategiaOL(const Risposta &risposta, Parametri &p, StatoTransitori &stato);
// The 0xB4 answer on the transient screen: the first 17 words, unsigned, into BreakpointGiri;
// the answer must have the installation screen's length.
void DecodificoBreakpointGiri(const Risposta &risposta, Parametri &p);

// The transient screen's start reads, code 300: 0xB4, then the classic family's 0xB0..0xB3,
// 0xC9 and from software 9 0xD7, or the film-model family's 0xD8, 0xC9, 0xD7, 0xDB, 0xBA 0.
std::vector<VoceLista> LetturaTranRil(bool filmModel, int versioneSoftware);

// The composers of the screens, called by the closing of the read list.
using ComposizioneTranRil = void (*)(int codice, int copia, int posizione, int avvio);
struct ScrittureTranRil
{
    ComposizioneTranRil MandoTransitoriRilasci = nullptr;
    ComposizioneTranRil MandoParametriTR = nullptr;
    ComposizioneTranRil MandoDatiFreddo = nullptr;
    ComposizioneTranRil MandoDatiRitorno = nullptr;
    ComposizioneTranRil MandoParametriOL = nullptr;
};
void ImpostoScrittureTranRil(const ScrittureTranRil &scritture);

// The end of the transient screen's read list, after ConcludoLista (display, request code -1,
// list closed, form enabled, pointer, sending allowed): in the classic family without
// throttle sensor (bit 0 of AbilSensoriTranRil clear) the screen's two resets (the words of
// the records they set forgotten) and the four threshold and flow writes (300) from entry 0,
// started; after a resumption the groups
// holding unwritten changes are written again (301) behind them; then the screen's own step.
void FineLetturaTranRil();

// The eight arms and the transient branch of 0xB4:
//  0xB0, 0xB1, 0xB2, 0xB3, 0xC9 with code 300, 0xD7, 0xD8, 0xDB with screen 2 and code 300:
//    answer timer stopped, the set stored, 0xB0 also Soglia(10) shown (above version 8) or
//    disabled, 0xD7 the three boxes' texts; the list goes on, at its end ConcludoLista and
//    FineLetturaTranRil. Anything else is not theirs: nothing stored, the timer running.
//  0xB4 on screen 2: with 300 BreakpointGiri stored and the list goes on as above; another
//    code restarts the answer timer at 200 ms; on another screen the arm is not this one's.
void RegistroBracciTransitori(RegistroBracci &registro);

} // namespace ecu
