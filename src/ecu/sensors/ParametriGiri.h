#pragma once
// The RPM-signal parameter set as the ECU carries it (LID 0xC8): where the engine-speed
// signal comes from and how far the ECU may trust it. Parametri::ParametriGiri holds its
// fifteen fields in wire order (CampoGiri below), each with the parameter-file record that
// holds it: the copies of the installation bytes 161..164, then 370..380.
//
// The read answer (0x61 0xC8) and the write request (0x3B 0xC8) carry the same 27 bytes,
// positions counted from 1 at the service byte: 1 service, 2 LID, 3..7 fields 0..4 (one
// byte each), then fields 5..14 in two bytes each from 8, least significant first, two's
// complement.
//
// User values and ECU values (what the file records and the wire carry):
//   6 PercWinDP             percent = step x 12.5; a step outside 0..8 reads as 7
//   7 TOnMinCutOff          milliseconds = ECU ticks (TickCentralina), three decimals
//   8 PercWinTON            percent = value / 1.28, three decimals
//   9 GiriMaxAttendibilita  rpm = period in ticks (ConvertoPeriodoInGiri; bit 3 of the
//                           installation byte, the Varodex option, halves the period)
//  10 PercSafetyTOn         percent = 100 / 2^n: in the file n outside 1..4 reads as 3, on
//                           the wire n is the item of the safety list PercSafTON
// and every other field as it stands. Every ECU value is rounded half up to a whole number.
//
// A value the installer did not change goes back as the word it was read from: through whole
// rpm a period can move by a tick, so the period each read gave is kept with the rpm it
// showed (StatoGiri) and written again while the rpm and the Varodex option are unchanged.
#include "ecu/Interprete.h"
#include "ecu/Parametri.h"
#include "ecu/Risposta.h"

#include <QByteArray>

#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace ecu {

constexpr std::uint8_t LidGiri = 0xC8;
constexpr int LunghezzaGiri = 27;

// Request codes of the RPM-signal screen: its start read, then its writes: 522 a choice
// confirmed on the screen, 523 leaving it, 524 a choice that starts the automatic
// calibration, 525 the calibration result confirmed.
constexpr int CodiceLetturaGiri = 520;
constexpr int CodiceScritturaGiri = 522;
constexpr int CodiceUscitaGiri = 523;
constexpr int CodiceAvvioTaraturaGiri = 524;
constexpr int CodicePannelloAvanzatoGiri = 525;

namespace CampoGiri {
enum : int {
    TipoImpianto,           // installation byte (copy of 161); bit 3 the Varodex option
    SegnaleGiri,            // signal source: 0 none, 1 RPM signal, 2 ignition coil
    AbilSensori,            // copy of 163
    ConfigSensori,          // copy of 164
    ImpulsiRPM,             // pulses per engine cycle
    TOut_Safety,            // safety time-out, ECU units
    PercWinDP,
    TOnMinCutOff,
    PercWinTON,
    GiriMaxAttendibilita,
    PercSafetyTOn,
    Riservato1,
    Riservato2,
    Riservato3,
    Riservato4,
};
} // namespace CampoGiri
constexpr int NumeroCampiGiri = 15;
// Fields 0..4 travel in one byte.
constexpr int NumByteGiri(int campo) { return campo <= CampoGiri::ImpulsiRPM ? 1 : 2; }

// Parameter-file record of each field. Fields 11..14 are read and sent, never saved.
constexpr std::array<int, NumeroCampiGiri> RecordGiri = {161, 162, 163, 164, 370, 371, 372, 373,
                                                         374, 375, 376, 377, 378, 379, 380};
constexpr int UltimoCampoSalvato = CampoGiri::PercSafetyTOn;

// The fixed items of the RPM-signal screen's three lists, as texts and the percentages they
// stand for, in their order.
struct VoceFissa
{
    const char *testo;
    double valore;
};
constexpr std::array<VoceFissa, 6> VociPercSafTON{{
    {"100", 100}, {"50", 50}, {"25", 25}, {"12.5", 12.5}, {"6.25", 6.25}, {"3.125", 3.125},
}};
constexpr std::array<VoceFissa, 9> VociPercWinDP{{
    {"0", 0}, {"12.5", 12.5}, {"25", 25}, {"37.5", 37.5}, {"50", 50},
    {"62.5", 62.5}, {"75", 75}, {"87.5", 87.5}, {"100", 100},
}};
constexpr std::array<VoceFissa, 6> VociPercWinTON{{
    {"3.125", 3.125}, {"6.25", 6.25}, {"12.5", 12.5}, {"25", 25}, {"50", 50}, {"100", 100},
}};

// The last item whose number equals the value exactly; -1 when none does.
int VoceUguale(std::span<const VoceFissa> voci, double valore);

// Items of the three lists to select; -1 leaves a list as it is.
struct VociGiri
{
    int PercWinDP = -1;
    int PercWinTON = -1;
    int PercSafTON = -1;
};

// State of the set that is not a record value.
struct StatoGiri
{
    // The period GiriMaxAttendibilita was last read from or saved as, the rpm it gave and
    // the Varodex option (bit 3 of the installation byte) it was converted with.
    struct Periodo
    {
        std::optional<std::int32_t> periodo;
        double giri = 0.0;
        int varodexSemi = 0;
    };
    Periodo PeriodoLetto;

    // What the automatic calibration measured: the position (1 or more) of the signal type
    // whose pulse window holds the measured count, 0 when none does, and that window.
    double TipoSegnaleGiriMisurato = 0.0;
    double ImpulsiMinMisurati = 0.0;
    double ImpulsiMaxMisurati = 0.0;

    void reset() { *this = StatoGiri(); }
};

StatoGiri &statoGiri();

// Bit 3 of an installation byte, 0 or 1.
int VarodexSemi(double tipoImpianto);

// The ignition period in ticks of an engine speed: 120 / rpm x 10^6 / TickCentralina, halved
// with the Varodex option, rounded half up; 3692 where it cannot be computed (0 rpm) or does
// not fit 32 bits. Without tipoImpianto: the installation byte of ParametriGiri.
std::int32_t ConvertoGiriInPeriodo(double giri, int tipoImpianto);
std::int32_t ConvertoGiriInPeriodo(double giri);

// x / 1000: the catalogue holds TOnMinCutOff in microseconds.
double DividoPerMille(double x);

// The exponent n of a safety percentage, 100 / 2^n, rounded half up and held within 0..5
// (0 % and below give 5, the smallest item).
int EsponenteSicurezza(double percentuale);

// The user value of an ECU value read from the parameter file (fields 6..10 converted).
// tipoImpianto is the installation byte the period is converted with.
double GiriDaFile(int campo, double valoreEcu, int tipoImpianto);

// The period to write for an rpm: the one it was read from while the rpm and the Varodex
// option are those it gave, otherwise ConvertoGiriInPeriodo.
std::int32_t PeriodoDaScrivere(const StatoGiri &stato, double giri, int tipoImpianto);

// The ECU values of the chosen copy (0 Valore, 1 ValoreSalvato) of every field, each rounded
// half up, the period as PeriodoDaScrivere gives it.
std::array<double, NumeroCampiGiri> ValoriEcuGiri(const Parametri &p, const StatoGiri &stato, int copia);

// True when every ECU value of the copy fits its field (a byte 0..255, 16 bits signed).
bool GiriInCampo(const Parametri &p, const StatoGiri &stato, int copia);

// The write request: 0x3B 0xC8 and the 25 data bytes of the chosen copy; any other copy
// number gives 0x3B 0xC8 alone. Throws ErroreValore, building nothing, when a value does
// not fit its field: a write never wraps.
QByteArray PayloadGiri(const Parametri &p, const StatoGiri &stato, int copia);

// The read answer into Valore, ValoreSalvato and ValoreFile of every field, the period
// kept in the state; during the guided installation the signal source keeps its Valore,
// which all three copies then take. A safety exponent outside the list's items keeps the
// field as it was. Returns the items the values select: PercWinDP and PercWinTON item 0
// unless an item equals the value (the last one that does), PercSafTON the exponent's item.
// An answer of any other length than 27 throws ErroreRisposta before anything is stored.
VociGiri DecodificoGiri(const Risposta &risposta, Parametri &p, StatoGiri &stato, bool guidata);

// The arm of the RPM-signal screen's start read: the answer timer stopped and the set
// stored whatever the screen and the code, the screen in front told the list items; unless
// the RPM-signal screen is in front with code 520 the answer time-out restarts at 200 ms.
// Then the screen fills its signal-type lists and sets its controls, and the start list goes
// on; at its end, inside the guided installation with the source 1 or 2, the automatic
// calibration starts.
void RegistroBracciGiri(RegistroBracci &registro);

// The two choices the guided RPM step needs before it can go on, in the screen's order.
enum class SceltaGiri { Sorgente, Iniezione };

// The first choice still missing, or nullopt when both are made.
std::optional<SceltaGiri> SceltaMancanteGiri(bool sorgenteScelta, bool iniezioneScelta);

} // namespace ecu
