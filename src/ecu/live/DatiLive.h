#pragma once
// The live-data model: the catalogue of the channels the tool knows, the chart history, the
// recording buffer, the rings of recent samples and the counters of the charts. The channel
// selection of the screen in front and the live-data record itself (DatiTempoReale, two
// samples) sit in ecu::stato() beside the other run state of the ECU model; everything else
// of the live data is here, in one struct reached through statoLive().
#include "ecu/Stato.h"

#include <QString>

#include <array>
#include <cstdint>

namespace ecu {

constexpr int NumeroCanaliCatalogo = 49;     // channel ids 0..48
constexpr int NumeroSlotLive = 30;           // selection slots and texts 0..29
constexpr int NumeroVociStorico = 241;       // chart history and recording buffer, 0..240
constexpr int NumeroCampioniRecenti = 621;   // ring of the chart screen, 0..620
constexpr int NumeroPuntiVideata = 111;      // ring of the small charts, 0..110

// Channel ids of the catalogue as the decoder and the screens name them.
namespace Canale {
constexpr int P1 = 0;
constexpr int MAP = 1;
constexpr int TEMPGAS = 2;
constexpr int LIVELLOGAS = 3;
constexpr int TPS = 4;
constexpr int Lambda1 = 5;
constexpr int Lambda2 = 6;
constexpr int GIRI = 7;
constexpr int TONINJB = 8;
constexpr int TONINJG = 9;
constexpr int VBATT = 10;
constexpr int IX = 11;
constexpr int IY = 12;
constexpr int TONREF = 13;
constexpr int ALIMSENS = 14;
constexpr int ABILSENS = 15;
constexpr int QD = 16;
constexpr int RPMFH = 17;
constexpr int LAMBDAIN = 25;     // deformation screen: the probe signal entering the ECU
constexpr int EMISONDA = 26;     // and the deformed signal it puts out
constexpr int PRESSBENZSTIMATA = 27;
constexpr int STATOCOM = 30;
constexpr int STATOALIM = 31;
constexpr int TEMPERATURAH2O = 32;
constexpr int STATOAUTOMAPPA = 33;
constexpr int FLAGTRANS = 34;
constexpr int DELTAP = 35;
constexpr int DELTAPTOT = 36;
constexpr int PRESSBENZINA = 37;
constexpr int DCINJB = 38;
constexpr int DCINJG = 39;
constexpr int DELTAPORTATA = 41;
constexpr int TIPO_IMP = 43;
constexpr int ScartoTempoIniezione = 44;     // derived, no catalogue entry
constexpr int Parola32 = 45;                 // 4 bytes unsigned, no catalogue entry
constexpr int Parola32ConSegno = 46;         // 4 bytes signed, no catalogue entry
constexpr int CAMPIONI = 48;                 // time axis of the charts
} // namespace Canale

// One channel of the catalogue.
struct CanaleCatalogo
{
    QString Nome;                    // 20 characters, blank-padded
    bool Checked = false;            // on one of the chart screen's charts
    QString UnitaMisura;
    double Minimo = 0.0;             // default range
    double Massimo = 0.0;
    double MinimoScala = 0.0;        // chart axis as the auto scale computed it
    double MassimoScala = 0.0;
    double MinimoDisegnato = 0.0;    // chart axis as last drawn
    double MassimoDisegnato = 0.0;
    double MinimoDati = 0.0;         // values seen in the chart window
    double MassimoDati = 0.0;
    std::int16_t Tacche = 0;         // divisions of the axis
    std::int16_t Tick = 0;           // subdivisions per division
    std::int16_t Percentuale = 0;    // margin of the auto scale, percent
    QString Formato;
    std::uint8_t NumByte = 0;        // bytes in a channel-list live record
};

// One channel of the user-defined test message, as "MESSAGGIOPROVA.INI" defines it (section
// "CANALE_" + index). The keyed fields start from these presets at every read of the file;
// the display, drawn and data ranges belong to the charts.
struct CanaleProva
{
    QString Nome;                    // the first empty name (trimmed) ends the list
    std::int16_t Byte = 1;           // width on the wire, 1 to 4; 3 has the size code 00
    QString Formato = QStringLiteral("#0");
    std::int16_t Visualizzato = 0;   // 1: shown in the value box (channels 0..24)
    std::int16_t Memorizzato = 0;    // 1: recorded
    std::int16_t Graficabile = 0;    // -1: may be put on a chart
    std::int16_t Checked = 0;        // -1: on a chart
    double MinimoVisualizzato = 0.0; // display range of its chart
    double Minimo = 0.0;             // range a chart reset returns to
    double MinimoPrecedente = 0.0;   // range last drawn
    double MinimoDati = 0.0;         // values seen in the chart window
    double MassimoVisualizzato = 1000.0;
    double Massimo = 1000.0;
    double MassimoPrecedente = 0.0;
    double MassimoDati = 0.0;
    std::int16_t Tacche = 10;        // divisions of its chart scale, at least 1
    std::int16_t Tick = 5;           // subdivisions per division
    std::int16_t Percentuale = 1;    // margin of the auto scale, percent
    QString Unita_Misura;
    std::uint8_t TipoVis = 0;        // 1: shown in hexadecimal with "H"
    std::uint8_t Complemento = 0;    // 1: signed, as 16 bits up to 2 bytes, as 32 bits above
    double Offset = 0.0;             // value = raw x Amplificazione + Offset
    double Amplificazione = 1.0;
    std::int32_t Indirizzo = 0;      // ECU address; its low 14 bits go into the request
};

// The sample axis of the test-message charts, as "MESSAGGIOPROVA.INI" [CAMPIONI] defines it.
struct AsseCampioni
{
    double Minimo = 0.0;             // the window's sample scale; Massimo always above
    double Massimo = 300.0;
    std::int16_t Tacche = 6;         // at least 1
    std::int16_t Tick = 10;
    std::int16_t Percentuale = 1;
    std::int16_t Decimali = 0;
    QString Unita_Misura;            // unit of the sample column in recordings
};

// One point of a small chart of a calibration screen.
struct PuntoGrafico
{
    double Valore = 0.0;
    double Valore2 = 0.0;
    std::int32_t Campione = -1;      // -1: empty
};

// StatoRegistrazione values.
namespace Registrazione {
constexpr int Ferma = 0;
constexpr int InCorso = 1;
constexpr int InPausa = 2;
} // namespace Registrazione

struct StatoLive
{
    std::array<CanaleCatalogo, NumeroCanaliCatalogo> CatalogoCanali{};

    // Chart history (written out every 241 samples) and recording buffer (a ring while not
    // recording); the index is the last entry written, -1 when empty.
    std::array<CampioneLive, NumeroVociStorico> StoricoGrafico{};
    int IndiceStorico = -1;
    // Per history file (0 channel list, 1 test message): a flush failed and was told on the
    // status line (told again only after a flush that succeeds); a reset could neither delete
    // nor empty the file, so the file may hold samples of an earlier run and is not drawn.
    std::array<bool, 2> StoricoNonScritto{};
    std::array<bool, 2> StoricoNonAzzerato{};
    std::array<CampioneLive, NumeroVociStorico> BufferRegistrazione{};
    int IndiceRegistrazione = -1;
    int StatoRegistrazione = Registrazione::Ferma;

    // Chart screen: sample counter and time, the ring of recent samples, the window start.
    // The time of a sample is measured on the clock from the first sample of the count (the
    // clock's ms then kept), so that a silence on the line shows as a gap.
    std::int32_t NumeroCampione = 0;
    double TempoCampione = 0.0;
    qint64 OrigineTempoCampioni = 0;
    std::array<CampioneLive, NumeroCampioniRecenti> CampioniRecenti{};
    std::int16_t IndiceCampioniRecenti = -1;
    std::int32_t InizioFinestra = 0;
    bool GraficoBloccato = false;
    // Since the last sample charted the ECU fell silent or samples went by frozen: the next
    // one is not joined to it.
    bool InterruzioneCampioni = false;
    bool NuoviDatiGrafici = false;
    bool NuoviDatiProva = false;

    // User-defined test message, charted instead of the channel list while MessaggioNuovo.
    std::array<CanaleProva, NumeroSlotLive> CanaliProva{};
    AsseCampioni AsseCampioniProva{};
    bool MessaggioNuovo = false;

    // Small chart of the calibration screen in front.
    std::array<PuntoGrafico, NumeroPuntiVideata> CampioniVideata{};
    std::int32_t CampioneVideata = -1;
    qint64 OrigineTempoVideata = -1;   // the clock's ms at its position 0; -1 none

    // Lambda calibration screen: the probe shown (0 or 1) and the last learnt value.
    int SondaCorrente = 0;
    double UltimoValoreLambda = 0.0;

    // Text slot of each live quantity of the light-mapping and sensor-calibration answers.
    std::array<std::uint8_t, 20> SlotDatiLive{};

    // Tank screen: the level of the last live answer came with all its bytes. One cut short is
    // shown from the bytes it holds, but is no level to take into the calibration.
    bool LivelloSerbatoioIntero = false;

    void reset();
};

StatoLive &statoLive();

// (Re)builds every entry of the catalogue: defaults for all 49 ids, then the defined channels
// with their names and units from the language file ([PAR_CANALI] key + ".NOME" / ".UM").
// The on-chart flag (Checked) and the axis and data ranges are left as they are.
void InizializzoCanali();

// The language-file key of a defined channel; empty for the ids without an entry.
QString ChiaveCanale(int canale);

// The caption of a channel: the name, then " (" + unit + ")" when there is a unit; "" for an
// id outside the catalogue (an empty slot).
QString DidascaliaCanale(int canale);

} // namespace ecu
