#pragma once
// The self-adaptivity maps in the map file ("MAPPA.TMP" online, the set's map file offline)
// and the few parameter-file records their editors start from: reading them, saving them
// back, the cells outside the limits (of a file or of the ECU's words). Every routine returns what it found or whether it
// wrote; the screens word and show it.
//
// Map-file lines: 1 checksum, 2 enable word (bits 0 and 2 the enrichment table, 1 and 3 the
// self-adaptivity), 17..20 M and Q (high, low word), 30..80 the breakpoints, 81 + 16r + c
// petrol, 337 + 16r + c enrichment, 593 + 16r + c state. A save writes into a copy that takes
// the file's place when complete, line 1 brought up to date (SalvataggioMappa); a failure is
// recorded as the last file error, naming the file.
#include "ecu/FileLavoro.h"
#include "ecu/adaptivity/MappeArricchim.h"

#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace ecu {

// A cell of no known word.
constexpr std::int32_t NessunaParola = -1;

// The words of the three maps (MappaArricchim order), by row and column.
using ParoleMappeArricchim = std::array<std::array<std::array<std::int32_t, LatoMappa>, LatoMappa>, NumeroMappe>;

// What a word is in an online plane: petrol ms rounded to two decimals, enrichment percent,
// a state as it is.
double ValorePiano(MappaArricchim mappa, std::int32_t parola);

// An enrichment cell whose word lies outside these limits is shown and held as 0 % (the grid
// shows no other value); it keeps its word, which goes back to the file and the ECU while the
// installer leaves the cell as it is.
constexpr double MinimoArricchimentoFile = -50.0;
constexpr double MassimoArricchimentoFile = 50.0;
bool FuoriLimitiArricchimento(std::int32_t parola);
// A petrol cell whose time lies above MassimoBenzinaFile ms (an erased word among them), the
// most a petrol cell takes when typed, and a state cell holding no state from 0 to
// MassimoStatoFile hold what the screens' editors do not take: they are shown as they are,
// every word, and named in the notice with the enrichment cells outside their limits.
constexpr double MassimoBenzinaFile = 100.0;
constexpr int MassimoStatoFile = 7;
bool FuoriLimitiCella(MappaArricchim mappa, std::int32_t parola);

// The cells outside the limits, map by map (enrichment, petrol, state), each by row and
// column: map, row, column, map-file line and value (ValorePiano).
struct CellaFuoriLimiti
{
    MappaArricchim mappa = MappaArricchim::Arricchimento;
    int riga = 0, colonna = 0, record = 0;
    double valore = 0.0;
};
// Those of a map file; none when the file cannot be read (its reader refuses it).
std::vector<CellaFuoriLimiti> CelleFuoriLimiti(const QString &percorso);
// Those of the words the ECU holds (a cell of no known word, NessunaParola, is none).
std::vector<CellaFuoriLimiti> CelleFuoriLimiti(const ParoleMappeArricchim &parole);

// The three maps of a map file, each line's number as it reads (a line holding no whole
// number is 0), and its enable word.
struct MappeFileArricchim
{
    std::array<std::array<std::array<double, LatoMappa>, LatoMappa>, NumeroMappe> numeri{};
    int parolaAbilitazione = 0;
};
// Nothing when the file is missing, cannot be read, is not 848 lines long or a line read holds
// no word (the last file error then names the file: shell::CausaFile::Tipo::Lunghezza for the
// length, the line for a line that holds no word).
std::optional<MappeFileArricchim> LeggoMappeArricchim(const QString &percorso);

// The enable word the online save writes over the word the file holds: the table's bits 0 and
// 2 set or cleared by the table's flag, the self-adaptivity's bits 1 and 3 by its own, every
// other bit kept while both flags are on.
constexpr int ParolaSalvataOnline(int letta, FileMappe::FlagAbilitazione flag)
{
    const int w = flag.tabella ? (letta | 0x05) : (letta & 0x0A);
    return flag.autoadattativita ? (w | 0x0A) : (w & 0x05);
}

// The online save: the words given into the three maps (a word NessunaParola leaves its line
// as it is), line 2 by ParolaSalvataOnline, M and Q (32-bit two's complement) into lines
// 17..20 as signed high and low words. False, the file as it was, when the file is missing,
// is not 848 lines long or a write fails.
bool SalvoMappeArricchimOnline(const QString &percorso, const ParoleMappeArricchim &parole, FileMappe::FlagAbilitazione flag,
                               double m, double q);

// The offline save: every word given into the three maps (none is NessunaParola), line 2 the
// flags shown alone (FileMappe::ParolaAbilitazione: 15, 5, 10 or 0). M and Q are left as they
// are. False, the file as it was, as online.
bool SalvoMappeArricchimOffline(const QString &percorso, const ParoleMappeArricchim &parole,
                                FileMappe::FlagAbilitazione mostrati);

// Records 162 (the RPM signal, held to 0..2: any other value is 0), 163 (the sensors' enable)
// and 260 (probe 1's configuration) of a parameter file; nothing when it is missing or cannot
// be read or one of them holds no word (the cause recorded).
struct GiriTPSFile
{
    double segnaleGiri = 0.0;
    double abilSensori = 0.0;
    double configSonda = 0.0;
};
std::optional<GiriTPSFile> LeggoGiriTPS(const QString &fileParametri);

// The offline axes from a map file's breakpoints (engine speed from line 30, MAP from 47,
// throttle from 64 in percent): interval i the mean of breakpoints i and i + 1 rounded to a
// whole number, -1 where the file is missing, ends before the interval or a breakpoint holds
// no number.
struct AssiFileArricchim
{
    std::array<double, LatoMappa> giri{}, map{}, tps{};
};
AssiFileArricchim LeggoAssiArricchim(const QString &fileMappe);

} // namespace ecu
