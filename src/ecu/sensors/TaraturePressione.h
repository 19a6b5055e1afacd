#pragma once
// The two-point calibration sets of the two pressure sensors as the ECU carries them: the
// manifold-pressure (MAP) set on LID 0xD9 and the petrol-pressure set on LID 0xDA. Each set
// is the sensor's conditioning coefficients (OffsetC, gain, OffsetF), the screens' copies of
// the installation bytes 163, 164 and 161, and the two measured points (engine at idle,
// engine off), each an electrical value in converter units and its physical value.
//
// The read answer (0x61 + LID) and the write request (0x3B + LID) carry the same 19 bytes,
// positions counted from 1 at the service byte:
//   1 service, 2 LID, 3-4 OffsetC, 5-6 gain, 7-8 OffsetF (signed 16-bit, least significant
//   first), 9 copy of 163, 10 copy of 164, 11 copy of 161 (one byte each), 12-13 idle
//   electrical, 14-15 idle physical, 16-17 engine-off electrical, 18-19 engine-off physical.
// A physical value 0 stands for "not calibrated" and reads as the sensor's default.
#include "ecu/ErroreValore.h"
#include "ecu/Interprete.h"
#include "ecu/Parametri.h"
#include "ecu/Risposta.h"

#include <QByteArray>

#include <cstdint>

namespace ecu {

constexpr std::uint8_t LidTaraturaMAP = 0xD9;
constexpr std::uint8_t LidTaraturaPressBenz = 0xDA;

// Request codes: the read at the screen's load and the write on leaving.
constexpr int CodiceLetturaMAP = 550;
constexpr int CodiceScritturaMAP = 551;
constexpr int CodiceLetturaPressBenz = 750;
constexpr int CodiceScritturaPressBenz = 751;

constexpr int LunghezzaTaratura = 19;

enum class SensorePressione { MAP, PressBenz };

// Where one set lives: its LID, screen and codes, its records in ecu::Parametri and their
// numbers in the parameter file.
struct SetTaratura
{
    using Campo = ParametroCentralina Parametri::*;

    SensorePressione sensore;
    std::uint8_t lid;
    int videata;                    // VideataAttiva of its online screen
    int codiceLettura;
    int codiceScrittura;
    Campo OffsetC, Ampl, OffsetF;
    Campo AbilSensori, ConfigSensori, TipoImpianto;
    Campo ElMinimo, FisMinimo, ElSpento, FisSpento;
    Campo GiriMinimo, GiriSpento;   // null for the MAP set
    int recordOffsetC;              // OffsetC, gain, OffsetF in three records from here
    int recordElMinimo;             // idle electrical, then engine-off electrical, idle physical
                                    // and engine-off physical in the next three records
    int recordGiriMinimo;           // idle and engine-off engine speeds; 0 for the MAP set
};

const SetTaratura &SetDi(SensorePressione sensore);

// Records of the installation bytes the sets copy.
constexpr int RecordTipoImpianto = 161;
constexpr int RecordAbilSensori = 163;
constexpr int RecordConfigSensori = 164;

// The petrol-pressure values of the TKR models are in bar, of the others in mbar.
bool PressioneInBar();

// The value a physical point of 0 stands for: MAP idle 350, engine off 1000 mbar; petrol
// pressure 3000 and 4500 mbar, or 30 and 100 bar in the TKR models.
double FisicoPredefinito(SensorePressione sensore, bool minimo);
double FisicoOPredefinito(SensorePressione sensore, bool minimo, double valore);

// True when every 16-bit field of the set's chosen copy fits a signed word.
bool TaraturaInParola(const SetTaratura &set, const Parametri &p, int copia = 0);

// The write request: 0x3B, the LID and the 17 data bytes of the chosen copy (0 Valore,
// 1 ValoreSalvato). Throws ErroreValore, building nothing, when a value does not fit its
// field: a write never wraps.
QByteArray PayloadTaratura(const SetTaratura &set, const Parametri &p, int copia);

// The read answer into Valore and ValoreSalvato of every record of the set, a physical 0
// replaced by its default. An answer of any other length throws ErroreRisposta before
// anything is stored.
void DecodificoTaratura(const Risposta &risposta, const SetTaratura &set, Parametri &p);

// The arms of the two reads: accepted only with the set's screen in front and its read code
// in flight (any other answer is dropped as it stands, the answer time-out running on);
// then the timer stopped, the set stored, the next request of the write queue sent at once,
// and at the queue's end the screen's display routine, the form enabled, sending allowed.
void RegistroBracciTarature(RegistroBracci &registro);

} // namespace ecu
