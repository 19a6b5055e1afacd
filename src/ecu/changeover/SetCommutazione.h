#pragma once
// The 21 changeover parameters (items 0..20 of ParametriCommutazione) as the ECU, the
// parameter file and the two changeover screens hold them.
//
// Every item is one signed 16-bit ECU word, shown in display units:
//   - temperature code (items 1, 2, 20): degrees C = raw^2 / 1024 - 273;
//   - steps of 0.2 s (items 3, 4, 11..14): seconds = raw / 5;
//   - consumption threshold (item 16): raw / 740 on the V93M, TKR and TKR+HVP models, the word
//     itself on model 93;
//   - fraction of 32768 (items 17, 18): percent, 32767 counting as 32768;
//   - every other item: the word itself.
// Item 17 has a second word in whole percent: record 223 of the parameter file and, in the
// long layout of LID 0xC3, the word after the 21 items. Item 19 is carried but never shown.
//
// Parameter-file records: 201..212 for items 0..11, 214..222 for items 12..20 (213 belongs to
// none of them), 223 item 17 in whole percent, written at every save.
//
// LID 0xC3, the read answer 0x61 0xC3 and the write 0x3B 0xC3: the 21 words in item order,
// least significant byte first, 42 data bytes; the long layout adds item 17 in whole percent
// (44). The ECU speaks one of the two: the last read answer says which (CommutazioneEstesa),
// and the writes follow it.
//
// After every read, from the ECU or from a file, each value is rounded to its display format
// and both copies equal it. The word each value was read from is kept beside it: a value
// nobody changed goes back to the ECU and into the file as that very word (a delay of 1.4 s,
// shown as 1 s, stays 7), a changed one is converted from its value.
#include "ecu/Parametri.h"
#include "ecu/Risposta.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>

namespace ecu {

constexpr std::uint8_t LidCommutazione = 0xC3;

// Request codes of the changeover screen: the start read, the exit write of the saved values
// (the screen closes at its confirmation) and the write after an edit.
constexpr int CodiceLetturaCommutazione = 400;
constexpr int CodiceUscitaCommutazione = 401;
constexpr int CodiceScritturaCommutazione = 402;

constexpr int NumeroVociCommutazione = 21;
constexpr int VoceNascostaCommutazione = 19;
constexpr int VoceDCRicommutazione = 17;
constexpr int RecordPercentualeDC = 223;
constexpr int DatiCommutazione = 42;            // data bytes of the normal layout
constexpr int DatiCommutazioneEstesa = 44;      // of the long layout
constexpr double MassimoDCNormale = 100;
constexpr double MassimoDCEsteso = 199;

// The screens' two pages: items 0..4 on the main page, 5..20 on the advanced page.
enum class PaginaCommutazione { Principale, Avanzata };
PaginaCommutazione PaginaVoce(int voce);

// Parameter-file record of an item.
int RecordCommutazione(int voce);

// Percent to the ECU's fraction of 32768, not rounded: 100 % gives 32767, above 100 % more
// than 32768.
double ConvertoPercInQ15(double percentuale);

// An item's word to its value in display units (not yet rounded to the format); item 17 as a
// fraction of 32768.
double ValoreDaGrezzo(int voce, double grezzo, bool modello93);
// A value in display units to the item's word, rounded half up. Item 17 as a fraction; with
// dcPienoA32767 a value of 100 % or more is 32767.
double GrezzoDaValore(int voce, double valore, bool modello93, bool dcPienoA32767);

// State of the set besides the records.
struct StatoCommutazione
{
    // The last 0xC3 read answer had the long layout.
    bool CommutazioneEstesa = false;
    // Per item: the word it was last read from (ECU or file) and the value that word gave.
    struct Letto
    {
        std::optional<qint32> grezzo;
        double valore = 0.0;
    };
    std::array<Letto, NumeroVociCommutazione> Letti{};

    void reset() { *this = StatoCommutazione(); }
};

StatoCommutazione &commutazione();

// The word that goes out for a value of an item: the word the item was read from while the
// value is the one it gave, otherwise GrezzoDaValore. Throws ErroreValore when the word does
// not fit a signed 16-bit word.
qint32 ParolaDaScrivere(int voce, double valore, const StatoCommutazione &stato, bool modello93, bool dcPienoA32767);

// The value an item's current value will hold once it goes out as its word, rounded to its
// format (35.0 C goes out as word 562, which stands for 35.4): the value itself when its word
// gives it back; nothing when no word holds it (its limits tell that). Item 17 holds its value.
std::optional<double> ValoreTenuto(const Parametri &p, const StatoCommutazione &stato, int voce, bool modello93,
                                   bool dcPienoA32767);

// After the current values went out as words (a write the ECU confirmed, dcPienoA32767 as
// the write's layout; or a save into a file, dcPienoA32767 true): each item takes the value
// its word stands for, rounded to its format, and an item whose value moved is kept with that
// word, so that a box shows what the ECU or the file holds (35.0 C goes out as word 562, which
// stands for 35.4); the others keep the word they were read as. Item 17
// keeps its value (its whole percent travels beside the word). salvato: the saved copies
// follow. True for each item whose value moved.
std::array<bool, NumeroVociCommutazione> ValoriDelleParole(Parametri &p, StatoCommutazione &stato, bool modello93,
                                                           bool dcPienoA32767, bool salvato);

// The maximum of item 17: 199 with the long layout (and offline), else 100.
void ImpostoMassimoDC(Parametri &p, bool esteso);

// The read answer into Valore and ValoreSalvato of the 21 items (rounded to their formats),
// the words they came from, CommutazioneEstesa and the maximum of item 17. An answer of any
// length but 42 or 44 data bytes throws ErroreRisposta before anything is stored.
void DecodificoCommutazione(const Risposta &risposta, Parametri &p, StatoCommutazione &stato, bool modello93);

// The write request of the chosen copy (0 Valore, 1 ValoreSalvato) in the layout of the last
// read: 0x3B 0xC3 and 42 or 44 data bytes. Item 17 at 100 % or more goes as 32767 only with
// the long layout. Throws ErroreValore, building nothing, when a word does not fit.
QByteArray PayloadCommutazione(const Parametri &p, const StatoCommutazione &stato, int copia, bool modello93);

// The 21 items from a parameter file into Valore and ValoreSalvato, rounded to their formats;
// item 17 from record 223 when that holds more than 0 (its maximum then 199), otherwise from
// record 219 (maximum 199 offline, 100 online). False, with nothing changed and the cause
// naming the file (and the line) recorded, when the file is missing or cannot be read or a
// record read holds no word (FileRecord::ValoreRichiesto).
bool LeggoParametriCommutazione(const QString &percorso);

// The 21 items (Valore) and record 223 into a parameter file, all records or none (through a
// copy renamed into place); then every ValoreSalvato follows its Valore and, online, the image
// is marked changed (cleared during the guided installation). False, with nothing written or
// marked, when the file is missing, a word does not fit or a write fails.
bool SalvoParametriCommutazione(const QString &percorso);

// True when an item's Valore differs from its ValoreSalvato.
bool ControlloCambiamentiCommutazione();

// What the display routine does to either changeover screen.
class VistaCommutazione
{
public:
    virtual ~VistaCommutazione() = default;
    // DatoComm(voce): its text and its tool tip.
    virtual void MostroVoce(int voce, const QString &testo, const QString &suggerimento) = 0;
};

// An item's value in its format, and its tool tip "minimum...maximum" in the same format
// ("-5.0...90.0"); the decimal separator is the locale's.
QString TestoVoceCommutazione(int voce);
QString SuggerimentoVoceCommutazione(int voce);

// Every item's text and tool tip into the view.
void VisualizzoParametriCommutazione(VistaCommutazione &vista);

// The field a failed check marks (red, focus) and the page to show first; for a failure of
// the order of two items, the item that must be greater and the one that must be smaller
// (-1 when the marked item failed its own limits).
struct VoceDaSegnare
{
    int voce = 0;
    PaginaCommutazione pagina = PaginaCommutazione::Principale;
    int maggiore = -1, minore = -1;
    bool operator==(const VoceDaSegnare &) const = default;
};

// The check of the texts of the 21 fields before a write or a save: every item but 19 a
// number within its limits (both ends allowed), then item 2 above item 1 (else item 1),
// item 4 below item 3 (else item 3), item 6 above item 5 (else item 5) and item 9 above item 8
// (else item 8). The first failure, or nothing when the texts pass.
std::optional<VoceDaSegnare> ControlloDatiCommutazione(const std::array<QString, NumeroVociCommutazione> &testi);

// The limits alone for items primo..ultimo (19 left out), as the advanced page's OK checks
// them.
std::optional<VoceDaSegnare> ControlloLimitiCommutazione(const std::array<QString, NumeroVociCommutazione> &testi,
                                                         int primo, int ultimo);

} // namespace ecu
