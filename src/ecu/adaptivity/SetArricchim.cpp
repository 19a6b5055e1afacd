/*
 * Moves the three maps and the enable word between a map file's lines and memory, finds the cells
 * beyond their limits, and reads the axes and a few sensor settings. The map read is all or
 * nothing, while the axis read keeps -1 wherever a value is missing. Both saves work through
 * SalvoInCopia and share helpers that rewrite a cell or the enable word only when its number
 * changes; the online save also stores M and Q.
 */
#include "ecu/adaptivity/SetArricchim.h"

#include "ecu/SalvataggioMappa.h"
#include "shell/Conversioni.h"
#include "shell/File.h"

#include <QFileInfo>

#include <cmath>
#include <cstddef>
#include <utility>

namespace ecu {

namespace {

namespace FM = FileMappe;
using M = MappaArricchim;

constexpr int RigaM = 17;   // M high, low; Q high, low
constexpr int RigaQ = 19;
constexpr int RecordSegnaleGiri = 162;
constexpr int RecordAbilSensori = 163;
constexpr int RecordConfigSonda = 260;

// The line of a cell: the map-file layout numbers the maps from 1 (petrol, enrichment, state).
int RigaCellaArricchim(M m, int r, int c)
{
    return FM::RigaCella(int(m) + 1, r, c);
}

// A line's number as it reads: a line that holds no word refuses the whole read at its line.
double NumeroRigaArricchim(FileRecord &file, int n)
{
    return file.ValoreRichiesto(n);
}

// Writes the word into line n unless the line already holds it, in whichever form: a record
// the save leaves unchanged stays as it stood, byte for byte.
void ScrivoParolaArricchim(FileRecord &file, int n, std::uint16_t parola)
{
    // A line that holds no word gives an empty optional, which differs from every number, so such
    // a line is written too.
    if (file.Parola(n) != parola)
        file.ScrivoValore(n, parola);
}

// The words given into the three maps' lines, a word never known leaving its line.
void ScrivoMappeArricchim(FileRecord &file, const ParoleMappeArricchim &parole)
{
    for (int m = 0; m < NumeroMappe; ++m)
        for (int r = 0; r < LatoMappa; ++r)
            for (int c = 0; c < LatoMappa; ++c) {
                const std::int32_t parola = parole[std::size_t(m)][std::size_t(r)][std::size_t(c)];
                // The test must come before the cast to 16 bits, which would turn the marker into
                // an ordinary word.
                if (parola != NessunaParola)
                    ScrivoParolaArricchim(file, RigaCellaArricchim(M(m), r, c), std::uint16_t(parola));
            }
}

// Line 2 rewritten only when the word changes.
template <class Regola>
void ScrivoAbilitazioneArricchim(FileRecord &file, Regola &&regola)
{
    // The rule gets the word now in the file, so it can keep or drop its other bits; a line
    // without a number stops the save here instead of being taken as 0.
    const int letta = int(std::lround(file.ValoreRichiesto(FM::RigaAbilitazione)));
    const int parola = regola(letta);
    if (parola != letta)
        file.ScrivoValore(FM::RigaAbilitazione, parola);
}

// The signed 16-bit high and low words of a 32-bit two's-complement value.
std::pair<int, int> ParoleConSegno(double valore)
{
    // Goes through a signed 64-bit integer because converting a negative double straight to an
    // unsigned type is undefined. The mask then keeps the low 32 bits: -2 becomes 0xFFFFFFFE,
    // giving the words -1 and -2.
    const auto v = std::uint32_t(std::int64_t(std::llround(valore)) & 0xFFFFFFFF);
    // Words above 0x7FFF are stored as negatives: 40000 has high word 0 and low word 40000 - 65536
    // = -25536.
    auto conSegno = [](std::uint32_t w) { return w > 0x7FFF ? int(w) - 65536 : int(w); };
    return {conSegno(v >> 16), conSegno(v & 0xFFFF)};
}

} // namespace

double ValorePiano(MappaArricchim mappa, std::int32_t parola)
{
    // Petrol words become milliseconds with two decimals and enrichment factors a percentage; a
    // state word leaves the switch and is returned unchanged.
    switch (mappa) {
    case M::Benzina:
        return shell::Arrotondo(shell::ConvertoTickInMs(parola), 2);
    case M::Arricchimento:
        return shell::ConvertoFattoreInPerc(parola);
    case M::Stato:
        break;
    }
    return parola;
}

bool FuoriLimitiArricchimento(std::int32_t parola)
{
    const double percento = shell::ConvertoFattoreInPerc(parola);
    // Both limits are themselves allowed, and the percentage is compared without rounding.
    return percento < MinimoArricchimentoFile || percento > MassimoArricchimentoFile;
}

bool FuoriLimitiCella(MappaArricchim mappa, std::int32_t parola)
{
    switch (mappa) {
    case M::Benzina:
        // Compares the time rounded to two decimals, the same figure ValorePiano reports, so a
        // cell is judged by the value listed for it. There is no lower limit for petrol.
        return shell::Arrotondo(shell::ConvertoTickInMs(parola), 2) > MassimoBenzinaFile;
    case M::Arricchimento:
        return FuoriLimitiArricchimento(parola);
    case M::Stato:
        break;
    }
    return parola < 0 || parola > MassimoStatoFile;
}

std::vector<CellaFuoriLimiti> CelleFuoriLimiti(const QString &percorso)
{
    // Declared outside the try so that cells found before a read error are still returned. An
    // empty list therefore does not prove that the file could be read.
    std::vector<CellaFuoriLimiti> celle;
    try {
        FileRecord file(shell::PercorsoNativo(percorso), FileRecord::Apertura::Lettura);
        // The list comes out enrichment first, then petrol, then state, which differs from the
        // enum's order; within a map it goes row by row.
        for (const M m : {M::Arricchimento, M::Benzina, M::Stato})
            for (int r = 0; r < LatoMappa; ++r)
                for (int c = 0; c < LatoMappa; ++c) {
                    const int riga = RigaCellaArricchim(m, r, c);
                    const std::optional<std::uint16_t> parola = file.Parola(riga);
                    // A line without a word is skipped here, whereas LeggoMappeArricchim refuses
                    // the whole file for it.
                    if (parola && FuoriLimitiCella(m, *parola))
                        celle.push_back({m, r, c, riga, ValorePiano(m, *parola)});
                }
    } catch (const ErroreFile &) {
        // A file that cannot be read is refused by its reader, which tells it.
    }
    return celle;
}

std::vector<CellaFuoriLimiti> CelleFuoriLimiti(const ParoleMappeArricchim &parole)
{
    std::vector<CellaFuoriLimiti> celle;
    for (const M m : {M::Arricchimento, M::Benzina, M::Stato})
        for (int r = 0; r < LatoMappa; ++r)
            for (int c = 0; c < LatoMappa; ++c) {
                const std::int32_t parola = parole[std::size_t(m)][std::size_t(r)][std::size_t(c)];
                // Anything outside 16 bits is no word that a cell can hold, so it is passed over
                // and not reported as beyond the limits.
                if (parola >= 0 && parola <= 0xFFFF && FuoriLimitiCella(m, parola))
                    celle.push_back({m, r, c, RigaCellaArricchim(m, r, c), ValorePiano(m, parola)});
            }
    return celle;
}

std::optional<MappeFileArricchim> LeggoMappeArricchim(const QString &percorso)
{
    MappeFileArricchim letto;
    const bool riuscito = LeggoInFile(percorso, [&letto, &percorso](FileRecord &file) {
        // The record count is checked before any cell is read, because the line numbers only have
        // a meaning in a file of exactly this layout.
        if (file.NumeroRecord() != FM::NumeroRighe) {
            const shell::CausaFile causa = shell::CausaFile::FileLunghezza(percorso, file.NumeroRecord(), FM::NumeroRighe);
            throw ErroreFile("map file of another length", shell::TestoCausaFile(causa), causa);
        }
        for (int m = 0; m < NumeroMappe; ++m)
            for (int r = 0; r < LatoMappa; ++r)
                for (int c = 0; c < LatoMappa; ++c)
                    letto.numeri[std::size_t(m)][std::size_t(r)][std::size_t(c)] =
                        NumeroRigaArricchim(file, RigaCellaArricchim(M(m), r, c));
        // The cells stay as the doubles read from their lines; only the enable word is rounded to
        // an integer, since it is used as bits.
        letto.parolaAbilitazione = int(std::lround(NumeroRigaArricchim(file, FM::RigaAbilitazione)));
    });
    // A failure part way leaves some cells filled, so the partial result is dropped.
    if (!riuscito)
        return std::nullopt;
    return letto;
}

bool SalvoMappeArricchimOnline(const QString &percorso, const ParoleMappeArricchim &parole, FileMappe::FlagAbilitazione flag,
                               double m, double q)
{
    return SalvoInCopia<SalvataggioMappa>(percorso, [&](FileRecord &file) {
        ScrivoMappeArricchim(file, parole);
        // Unlike the offline save, the new enable word depends on the one already in the file.
        ScrivoAbilitazioneArricchim(file, [flag](int letta) { return ParolaSalvataOnline(letta, flag); });
        for (const auto &[riga, valore] : {std::pair{RigaM, m}, std::pair{RigaQ, q}}) {
            const auto [alta, bassa] = ParoleConSegno(valore);
            file.ScrivoValore(riga, alta);
            file.ScrivoValore(riga + 1, bassa);
        }
    });
}

bool SalvoMappeArricchimOffline(const QString &percorso, const ParoleMappeArricchim &parole,
                                FileMappe::FlagAbilitazione mostrati)
{
    return SalvoInCopia<SalvataggioMappa>(percorso, [&](FileRecord &file) {
        ScrivoMappeArricchim(file, parole);
        // The flags alone, every other bit of the word cleared.
        ScrivoAbilitazioneArricchim(file, [mostrati](int) { return FM::ParolaAbilitazione(mostrati); });
    });
}

std::optional<GiriTPSFile> LeggoGiriTPS(const QString &fileParametri)
{
    const QString parametri = shell::PercorsoNativo(fileParametri);
    // A missing file gives no result and no log entry; one that exists but fails to read is logged
    // below.
    if (!QFileInfo(parametri).isFile())
        return std::nullopt;
    try {
        FileRecord file(parametri, FileRecord::Apertura::Lettura);
        GiriTPSFile letto;
        const double segnale = NumeroRigaArricchim(file, RecordSegnaleGiri);
        letto.abilSensori = NumeroRigaArricchim(file, RecordAbilSensori);
        letto.configSonda = NumeroRigaArricchim(file, RecordConfigSonda);
        // A signal outside 0..2 is replaced by 0, so 3 reads as 0 while 2 is kept. The other two
        // settings are passed on as read.
        letto.segnaleGiri = segnale < 0.0 || segnale > 2.0 ? 0.0 : segnale;
        return letto;
    } catch (const ErroreFile &e) {
        RegistroNonLetto(parametri, e);
        return std::nullopt;
    }
}

AssiFileArricchim LeggoAssiArricchim(const QString &fileMappe)
{
    AssiFileArricchim assi;
    // -1 marks an interval without a value, and it is set before any return so that a missing file
    // gives three fully marked axes.
    assi.giri.fill(-1.0);
    assi.map.fill(-1.0);
    assi.tps.fill(-1.0);
    const QString mappe = shell::PercorsoNativo(fileMappe);
    if (!QFileInfo(mappe).isFile())
        return assi;
    try {
        FileRecord file(mappe, FileRecord::Apertura::Lettura);
        struct Asse
        {
            // A reference, so the results land directly in the axes returned and those already
            // computed survive a later read error.
            std::array<double, LatoMappa> &valori;
            int primaRiga;
            bool farfalla;
        };
        const Asse elenco[] = {{assi.giri, FM::PrimaRigaGiri, false},
                               {assi.map, FM::PrimaRigaMAP, false},
                               {assi.tps, FM::PrimaRigaTPS, true}};
        for (const Asse &asse : elenco)
            for (int i = 0; i < LatoMappa; ++i) {
                // Sixteen intervals need seventeen consecutive breakpoints: interval i lies
                // between lines i and i + 1 of its axis, so the last one reads the line at offset
                // 16.
                std::optional<double> a = file.Valore(asse.primaRiga + i);
                std::optional<double> b = file.Valore(asse.primaRiga + i + 1);
                // One unreadable breakpoint costs the two intervals it borders, or one at either
                // end of the axis.
                if (!a || !b)
                    continue;
                // Both throttle ends are converted first, so the mean and its rounding are done in
                // percent and not in raw units.
                if (asse.farfalla) {
                    a = shell::ConvertoTPSInPerc(*a);
                    b = shell::ConvertoTPSInPerc(*b);
                }
                // The mid-point as a whole number: breakpoints 1000 and 1500 give 1250.
                asse.valori[std::size_t(i)] = shell::Arrotondo((*a + *b) / 2.0, 0);
            }
    } catch (const ErroreFile &) {
        // A short map file: the intervals not reached stay without a value.
    }
    return assi;
}

} // namespace ecu
