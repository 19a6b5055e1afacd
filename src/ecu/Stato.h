#pragma once
// Run state of the ECU model that is not a parameter record: the calibration in progress,
// the last map checksum, the chart channels, the channel selection of the screen in front and
// the live-data samples. One struct, one accessor, one reset.
#include <QString>

#include <array>
#include <cstdint>

namespace ecu {

// StatoTaratura values.
namespace Taratura {
constexpr int Nessuna = -1;
constexpr int TPS = 4;
constexpr int Lambda1 = 5;
constexpr int Lambda2 = 6;
constexpr int Giri = 7;
} // namespace Taratura

// One chart of the chart screen: the catalogue channel (or user channel) it shows, the one it
// showed before, and the selection slot whose texts it draws; -1 for a free chart.
struct CanaleGrafico
{
    int Canale = -1;
    int CanalePrecedente = -1;
    int Slot = -1;
};

struct CanaleSelezionato
{
    int Canale = -1;
    int Tipo = 0;   // shown
    int Flag = 0;   // stored
};

// One live-data sample: 30 display texts, 11 ECU status words (0..5 from the status answer).
struct CampioneLive
{
    std::array<QString, 30> Dato{};
    std::array<std::int16_t, 11> Stato{};
    double Campione = 0.0;
    double Tempo = 0.0;
    // Samples before this one were not charted (a silence of the ECU, the charts frozen): no
    // chart joins it to the one before.
    bool DopoInterruzione = false;
};

struct StatoEcu
{
    int StatoTaratura = Taratura::Nessuna;
    std::int32_t ChecksumImmagine = 0;          // map checksum last computed (16-bit value)
    std::array<CanaleGrafico, 4> CanaliGrafici{};       // charts of the channel list
    std::array<CanaleGrafico, 4> CanaliGraficiProva{};  // charts of the test message
    std::array<CanaleSelezionato, 30> CanaliSelezionati{};
    std::array<CampioneLive, 2> DatiTempoReale{}; // 0 being filled, 1 an earlier sample
    int NumeroIniettoriTest = 0;                // injector count of the actuator test

    void reset() { *this = StatoEcu(); }
};

StatoEcu &stato();

} // namespace ecu
