#pragma once
// The live records of the transient screen (screen 2), decoded apart from its controls:
//   0x61 0xA3  the channels of the screen's selection one after the other from position 3:
//              engine speed, MAP, throttle, RPMFH, TPSFHPOS, TPSFHNEG, CORREZTPSFH, the two
//              transient thresholds, FLAGTRANS, the two transient values, both lambda probes,
//              petrol pressure (two bytes each but FLAGTRANS), then one byte each: the state of
//              the rpm-descent strategy (47), the cylinder count (80), the cylinder mask (81)
//              and the supply state STATOALIM (31);
//   0x61 0xAB  four words from position 3: the cold-start enleanment being applied (factor),
//              the water temperature (raw), the petrol and the gas injection times (ticks).
// An item the answer does not carry whole is read as missing: the screen shows "--------"
// and leaves what that item drives (arrows, lamps, charts) as it was.
//
// Also the engine-speed sections of the maps: the x of a speed on a chart whose columns are
// the 16 sections between the 17 breakpoints, and the section that holds a speed.
#include "ecu/Risposta.h"
#include "ecu/Stato.h"
#include "ecu/live/DatiLive.h"

#include <array>
#include <cstdint>
#include <optional>

namespace ecu {

// Ids of the selection that are no catalogue channels, or have no width in it: one byte each.
constexpr int CanaleStatoDiscesa = 47;
constexpr int CodiceNumeroCilindri = 80;
constexpr int CodiceMascheraCilindri = 81;

// The transient screen's selection (the layout of 0xA3), -1 after its 19 entries.
std::array<CanaleSelezionato, NumeroSlotLive> SelezioneTransitori();

// An item of a live answer: seen when the walk met its channel; its value when the answer
// carried its bytes.
template <class T>
struct Letto
{
    bool visto = false;
    std::optional<T> valore;

    void Metto(std::optional<T> v)
    {
        visto = true;
        valore = v;
    }
};

struct Cilindri
{
    int numero = 0;     // 0 when the ECU's count lies outside 1..8
    int maschera = 0;   // bit i: cylinder i + 1 injecting
};

struct DatiTransitori
{
    Letto<double> tps;              // percent
    Letto<double> giri;             // rpm
    Letto<double> lambda1;          // mV; only while lambda probe 1 is fitted
    Letto<double> rpmfh;            // signed
    // V93M: the estimated-flow correction in percent (signed word x 100 / 1024); other
    // models the signed word held within -1000..1000.
    Letto<double> tpsfhpos;
    Letto<double> tpsfhneg;         // signed, held within -1000..1000
    Letto<double> correzione;       // percent
    Letto<int> statoTransitorio;    // FLAGTRANS
    Letto<int> statoDiscesa;        // 47
    Letto<int> statoAlimentazione;  // STATOALIM
    Letto<Cilindri> cilindri;       // count and the byte after it
    // The texts stored in the live record for the throttle, the engine speed and lambda 1.
    QString testoTPS, testoGiri, testoLambda1;
};

// Walks the selection of ecu::stato() from slot 0 to its first empty slot; an id that is
// neither a catalogue channel nor one of the one-byte ids ends the walk (its width is unknown).
// The engine speed, throttle and lambda 1 texts go into DatiTempoReale[0].Dato at their slots
// as the other screens read them: right-aligned, lambda left-aligned, "--------" when missing.
// abilSensori: bit 4 set, lambda probe 1 fitted (else its bytes are stepped over).
DatiTransitori DecodificoDatiTransitori(const Risposta &risposta, int abilSensori, bool filmModel);

struct DatiTransitori2
{
    std::optional<double> smagrimento;      // percent
    std::optional<double> acqua;            // degrees Celsius
    std::optional<double> tempoBenzina;     // ms
    std::optional<double> tempoGas;         // ms
};

DatiTransitori2 DecodificoDatiTransitori2(const Risposta &risposta);

// The language keys of the state texts: [STATOTRANS] "STATOT." + n for 0, 2, 3, 4, 5, else
// "STATOT.99"; [STRATEGIA] "STATO." + n for 0, 4, 5, else "STATO.99" (rpm descent); the
// changeover at idle "STATO.4" for 16, 17, 70, 71 and in cut-off for 18, 73, else "STATO.0".
QString ChiaveStatoTransitorio(int stato);
QString ChiaveStatoDiscesa(int stato);
QString ChiaveRitornoMinimo(int statoAlimentazione);
QString ChiaveRitornoRilascio(int statoAlimentazione);

// The section of a speed: the first j (0..15) with B(j) < B(j + 1) and B(j) <= giri <=
// B(j + 1), and where in it (0 at B(j), 1 at B(j + 1)). Nothing outside B(0)..B(16), or when
// no section of non-zero width holds the speed.
struct SezioneGiri
{
    int indice = 0;
    double frazione = 0.0;
};
std::optional<SezioneGiri> CercoSezioneGiri(const std::array<std::int32_t, 17> &breakpoint, double giri);

// The x of a speed in section indice (0..15) on a chart of that width split into `sezioni`
// equal columns: indice x step plus step x (giri - B(indice)) / (B(indice + 1) - B(indice)).
// A section of zero width gives its start, without dividing. Throws std::out_of_range for a
// section outside 0..15 and std::invalid_argument for no sections.
double CalcoloPosizioneGiri(const std::array<std::int32_t, 17> &breakpoint, double larghezza, int sezioni,
                            int indice, double giri);

} // namespace ecu
