#pragma once
// The self-adaptivity maps both screens share: the petrol map (injection times in ms, ECU
// timer ticks), the enrichment map (percent, ECU factors with 1024 = 0 %) and the state map
// (state codes), 16 x 16 cells each over engine speed (rows) and load (columns); their copies
// and the screens' flags in one struct; the map-file readers and writers of the online screen
// Arricchim and of the offline editor ArricchimOff; the petrol propagation.
//
// A cell keeps the ECU word it was filled from (a row answer, a file line, a confirmed write;
// copying a cell copies its word). The screens show petrol to two decimals and enrichment as
// whole percent, so converting a shown value back would change most words: a cell whose
// number still shows as its word goes out, to the ECU or a file, as that very word; only a
// changed cell is converted.
//
// The map file itself is read and written by ecu/adaptivity/SetArricchim.h; these routines
// take its values into the copies and the grids and hand the copies' words to its saves.
#include "ecu/FileLavoro.h"
#include "ecu/adaptivity/MappeArricchim.h"
#include "ecu/adaptivity/SetArricchim.h"

#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace screens {

class VistaArricchim;

// The three maps (ecu/adaptivity/MappeArricchim.h).
using ecu::LatoMappa;
using ecu::MappaArricchim;
using ecu::NumeroMappe;

using ecu::NessunaParola;

// One cell of a copy: its value as the copy holds it and the ECU word it came from.
struct Cella
{
    double Valore = 0.0;
    std::int32_t Parola = NessunaParola;
    bool operator==(const Cella &) const = default;
};
using Mappa16x16 = std::array<std::array<Cella, LatoMappa>, LatoMappa>;
using Parole16x16 = std::array<std::array<std::int32_t, LatoMappa>, LatoMappa>;

// What a word shows on a grid: petrol ms rounded to two decimals, enrichment percent held to
// 0 outside -50..50 and rounded to a whole number (halves upward), a state as it is.
double ValoreMostrato(MappaArricchim mappa, std::int32_t parola);
// What a word is in an online plane: as shown, except enrichment unrounded.
using ecu::ValorePiano;
// The grid text of a value: petrol "#0.00", the others "#0".
QString TestoCella(MappaArricchim mappa, double valore);
// The word a number goes out as: the cell's word while the number still is what that word
// shows (or holds in a plane), else the number converted (petrol ConvertoMsInTick, halves to
// even; enrichment ConvertoPercInFattore rounded half up; a state rounded half up), held
// within the 16-bit word so that a write never wraps.
std::uint16_t ParolaDi(MappaArricchim mappa, double numero, std::int32_t parola = NessunaParola);
inline std::uint16_t ParolaDi(MappaArricchim mappa, const Cella &cella)
{
    return ParolaDi(mappa, cella.Valore, cella.Parola);
}
// A plane's cell filled from a word.
Cella CellaPiano(MappaArricchim mappa, std::uint16_t parola);

// The enable byte the online screen writes (ecu::ByteAbilitazione).
using ecu::ByteAbilitazione;

// Tabs of TabMappe.
constexpr int SchedaBenzina = 0;
constexpr int SchedaArricchimento = 1;
constexpr int SchedaStato = 2;
constexpr int NessunaScheda = 99;

// The copies and flags of both screens (held for the life of the program; the screens' loads
// reset what they own).
struct StatoArricchim
{
    // Online copies, by map: as read at opening, as last written, as before the last change
    // (MappaBenzinaAnnulla, MappaArricchimentoECU, MappaStatoECU).
    std::array<Mappa16x16, NumeroMappe> Iniziale{};
    std::array<Mappa16x16, NumeroMappe> DaInviare{};
    std::array<Mappa16x16, NumeroMappe> Annulla{};
    // The words the ECU holds: as read, then as each confirmed row write left them; and its
    // enable byte (-1 until read).
    std::array<Parole16x16, NumeroMappe> ParoleEcu{};
    int AbilitazioneEcu = -1;
    // The word of each grid cell (the text is the grid's own).
    std::array<Parole16x16, NumeroMappe> ParoleGriglia{};

    // Petrol copies of both screens: as read or last saved, current.
    Mappa16x16 MappaBenzinaSalvata{};
    Mappa16x16 MappaBenzina{};
    // Enrichment copies of the offline editor (percent, whole): saved, current, undo.
    Mappa16x16 MappaArricchimentoOffSalvata{};
    Mappa16x16 MappaArricchimentoOff{};
    Mappa16x16 MappaArricchimentoOffAnnulla{};
    // The offline state map as read (the grid is then the working copy).
    std::array<std::array<int, LatoMappa>, LatoMappa> MappaStatoOff{};
    // Offline axes: mid-points of the breakpoint intervals, -1 for none.
    std::array<double, LatoMappa> AsseGiriArricchim{}, AsseMAPArricchim{}, AsseTPSArricchim{};

    bool ModificaAnnullabile = false;       // the last undoable change was an enable box
    bool MappePredefiniteCaricate = false;  // the last change loaded a predefined map file
    bool AnnullamentoInCorso = false;       // the writes in flight are an undo
    bool ChiusuraDopoInvio = false;         // the 209 confirmation closes the screen
    int TabUltimaModifica = NessunaScheda;
    int DirezioneModifica = 0;              // 0 none, 1 raised, 2 lowered
    int RigaGriglia = -1, ColonnaGriglia = -1;

    // The cell a question about the value typed into it is open over: a read meanwhile (the
    // link lost and rebuilt) keeps its word and its text aside (letto) and leaves the value
    // typed on show until the answer.
    struct CellaInDomanda
    {
        MappaArricchim mappa;
        int riga = -1, colonna = -1;
        QString letto;
    };
    std::optional<CellaInDomanda> Domanda;

    // Every copy empty, every word unknown, the axes without values, the flags clear.
    StatoArricchim();
    void reset() { *this = StatoArricchim(); }

    Mappa16x16 &PianoAnnulla(MappaArricchim m) { return Annulla[std::size_t(m)]; }
    Mappa16x16 &PianoDaInviare(MappaArricchim m) { return DaInviare[std::size_t(m)]; }
};
StatoArricchim &statoArricchim();

// A row read from the ECU (16 words) into every plane of its map with its words: the opening
// copy, the last-written and undo planes, the ECU's words, and for petrol the shared copies.
// riapertura: a re-read after the opening keeps the opening copies (Iniziale and
// MappaBenzinaSalvata).
void MemorizzoRigaLetta(MappaArricchim mappa, int riga, std::span<const std::uint16_t, LatoMappa> parole,
                        bool riapertura = false);

// A grid cell shown from a word or from a plane's cell, its word kept with it.
void MostroCella(VistaArricchim &vista, MappaArricchim mappa, int riga, int colonna, std::uint16_t parola);
void MostroCella(VistaArricchim &vista, MappaArricchim mappa, int riga, int colonna, const Cella &cella);
// A grid cell as a plane's cell: the number of its text with its word.
Cella CellaGriglia(const VistaArricchim &vista, MappaArricchim mappa, int riga, int colonna);
// The 16 words of a grid row as they go to the ECU.
std::array<std::uint16_t, LatoMappa> ParoleRigaGriglia(const VistaArricchim &vista, MappaArricchim mappa, int riga);

// ---- Map files -------------------------------------------------------------------------

// The cells outside the limits (an enrichment cell shown as 0 %, a petrol or state cell as it
// is, each keeping its word), of a map file or of the ECU's words (ecu/adaptivity/SetArricchim.h).
using ecu::CellaFuoriLimiti;
using ecu::CelleFuoriLimiti;
using ecu::FuoriLimitiArricchimento;
using ecu::FuoriLimitiCella;
using ecu::MassimoArricchimentoFile;
using ecu::MassimoBenzinaFile;
using ecu::MassimoStatoFile;
using ecu::MinimoArricchimentoFile;

// The notice that names the cells of the file, map by map (enrichment, petrol, state), the
// first CelleNominate of each by row, column, line and value and how many more
// ([SEGNALAZIONI] "ARRICCHIMENTO_FUORI_LIMITI" and "CELLA_ARRICCHIMENTO", "BENZINA_FUORI_LIMITI"
// and "CELLA_BENZINA", "STATO_FUORI_LIMITI" and "CELLA_STATO", "ALTRE_CELLE"). Shown when
// CelleFuoriLimiti found any.
constexpr std::size_t CelleNominate = 8;
QString AvvisoCelleFuoriLimiti(const QString &percorso, const std::vector<CellaFuoriLimiti> &celle);
// The same notice over the maps read from the ECU ("MAPPE_ECU"), each cell by row and column
// ("CELLA_ARRICCHIMENTO_ECU", "CELLA_BENZINA_ECU", "CELLA_STATO_ECU").
QString AvvisoCelleEcuFuoriLimiti(const std::vector<CellaFuoriLimiti> &celle);

// Online PrendoDatiFile (a predefined map file): the three maps into the grids with their
// words and colours (the grid's own for a state without colour), line 2 into the enable flags, the
// check boxes, grids and tabs following them. False, nothing changed, when the file is
// missing, is not 848 lines long or cannot be read.
bool PrendoDatiFileOnline(VistaArricchim &vista, const QString &percorso);

// Online SalvoTarature: the words the ECU holds for the three maps, line 2 from the ECU's
// flags (both on keep the word's other bits), M and Q into lines 17..20, line 1 brought up to
// date, all in a copy that takes the file's place when complete; then MappeModificate.
// False, the file as it was, when "MAPPA.TMP" is missing (it is never created), is not 848
// lines long or a write fails.
bool SalvoTaratureOnline();

// Offline PrendoDatiFile: the three maps into the offline copies (primoCaricamento: saved,
// current and undo; later: undo := current, then current and saved), line 2 into all four
// copies of both flags (bits 4..7 must be clear). False, nothing changed, as online.
bool PrendoDatiFileOffline(const QString &percorso, bool primoCaricamento);

// PrendoGiriTPS: records 162 (held to 0..2), 163 and 260 of the parameter file into
// SegnaleGiri, AbilSensori and probe 1's configuration; the axes from the map file of the
// same base name (extension EstMappe). A missing parameter file leaves SegnaleGiri and
// AbilSensori at 0, a missing map file the axes at -1.
void PrendoGiriTPS(const QString &fileParametri);

// Offline SalvoTarature: the current offline copies and the state grid, line 2 := 5 x table
// + 10 x self-adaptivity, line 1 brought up to date, all in a copy that takes the file's
// place when complete; then the saved copies and flags equal the current ones and
// ModificheVideata is cleared. False, nothing changed, when the file is missing, is not 848
// lines long or a write fails.
bool SalvoTaratureOffline(const VistaArricchim &vista, const QString &percorso);

// Offline ControlloCambiamenti: the flag passed, the table flag changed, and in the KPW
// edition the self-adaptivity flag or a petrol or enrichment cell changed. M and Q are not
// compared: the offline editor neither reads nor writes them.
bool ControlloCambiamentiOffline(bool modificheVideata);

// ---- The petrol propagation -------------------------------------------------------------

struct CellaTesto
{
    QString Testo;
    std::int32_t Parola = NessunaParola;
};
using GrigliaTesti = std::array<std::array<CellaTesto, LatoMappa>, LatoMappa>;

struct Propagazione
{
    std::vector<int> Righe;                       // rows to write: the edited one, then each changed one as visited
    std::vector<std::pair<int, int>> Celle;       // cells that took a neighbour's text, in order
};

// The petrol map kept in order after the change of cell (riga, colonna), along its rows and
// its columns, as the order question names them: raised (direzione 1) in each row from riga
// down to 15, from colonna rightwards, a cell below its left neighbour or below the cell above
// it takes the higher one's text and word; lowered (2) in each row from riga up to 0, from
// colonna leftwards, a cell above its right neighbour or above the cell below it takes the
// lower one's. Only the cells from the edited one on are walked (rightwards and down after a
// raise, leftwards and up after a lowering). Numbers are the texts read as numbers; next to a
// cell the change has given a value (the edited cell and each that took one) the words it goes
// out as compare as well, so a cell showing the same time one tick lower (higher) takes the
// value carried and the map never turns back in the ECU. Any other direction changes nothing
// and writes no row.
Propagazione PropagoModifica(GrigliaTesti &griglia, int riga, int colonna, int direzione);

// The petrol grid as texts and words, and back into the grid.
GrigliaTesti LeggoGrigliaTesti(const VistaArricchim &vista, MappaArricchim mappa);

} // namespace screens
