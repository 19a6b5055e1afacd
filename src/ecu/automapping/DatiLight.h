#pragma once
// The two live records of the light screens (MappaLight and ModiLight), decoded into the texts
// of the live sample (DatiTempoReale record 0, quantity q at text SlotDatiLive(q), right-aligned
// in 8 characters) and into the light copies of ParametriLight (Valore only).
//
// 0x61 0xA8, positions from 1 at the service byte, least significant byte first:
//   3 copy of installation byte 161 -> slot 8; 4 copy of byte 163 -> slot 6; 5 copy of byte 164
//   -> slot 7; 6 fuel state (q0); 7 engine speed (q1); 9 MAP (q2); 11 petrol and 13 gas
//   injection time in ticks (q3, q4); 15 lambda 1 (q5), then lambda 2 (q6) and the petrol
//   pressure (q7), signed, each as wide as its catalogue channel (Lambda1, Lambda2,
//   PRESSBENZINA); then a word (q8). Derived: the petrol and gas duty cycles (q9, q10).
//   With the catalogue as built: 20 data bytes.
// 0x61 0xA9:
//   3 fuel state (q0); 4 switch position (q11, bit 0); 5 switch state (q12); 6 coolant
//   temperature (q13, degrees); 8 changeover temperature -> slot 9 in degrees, then q14 the
//   coolant's progress towards it; 10 time since the engine started (q15); 12 changeover delay
//   -> slot 10, then q16 the time's progress towards it; 14 pressure difference P1 - MAP,
//   signed (q17); 16 its threshold -> slot 11; 18 gas temperature (q18, degrees); 20 the gas
//   temperature threshold -> slot 12 in degrees. Each threshold is read as 2 bytes and the
//   position moves on by its slot's NumByte. 19 data bytes.
//
// A lambda or petrol-pressure sensor that byte 163 of the same answer says is not fitted (bit
// 4 lambda 1, bit 5 lambda 2, bit 3 petrol pressure) shows "--------"; its bytes are passed
// over all the same. A field the answer does not carry whole shows "--------" too, and a copy
// or threshold it does not carry keeps the value it had: read as 0, a missing threshold would
// become -273 degrees and a missing byte 164 would say the MAP sensor is gone. A quantity
// derived from a text that is not a number shows "--------".
#include "ecu/Risposta.h"

#include <QString>

#include <optional>

namespace ecu {

// The live quantities of the two records.
namespace GrandezzaLight {
constexpr int StatoCarburante = 0;      // 1 petrol, 3 gas; in both records
constexpr int Giri = 1;
constexpr int MAP = 2;
constexpr int TempoBenzina = 3;         // ticks
constexpr int TempoGas = 4;             // ticks
constexpr int Lambda1 = 5;
constexpr int Lambda2 = 6;
constexpr int PressioneBenzina = 7;
constexpr int UltimaParola = 8;         // the record's last word, shown by no control
constexpr int DutyBenzina = 9;          // percent
constexpr int DutyGas = 10;
constexpr int PosizioneCommutatore = 11;    // bit 0
constexpr int StatoCommutatore = 12;
constexpr int TemperaturaAcqua = 13;        // degrees
constexpr int ProgressoTemperatura = 14;    // percent, 0..100
constexpr int TempoAvviamento = 15;
constexpr int ProgressoTempo = 16;          // percent, 0..100
constexpr int DeltaP = 17;                  // mbar
constexpr int TemperaturaGas = 18;          // degrees
constexpr int Numero = 19;
} // namespace GrandezzaLight

// Where byte 164's copy lies in the 0xA8 answer; its bit 1 says the MAP sensor is present.
constexpr int PosizioneConfigSensoriA8 = 5;
constexpr int BitSensoreMAP = 0x02;
// Bit of byte 163 (slot 6) that says lambda probe 1 is fitted.
constexpr int BitLambda1 = 0x10;

// What both light screens' loads prepare for these records: SlotDatiLive(q) = q for the 19
// quantities, and record 1's text of the switch state "-1", so that the first 0xA9 answer
// counts as a change of it.
void PreparoDatiLight();

// The text of quantity q in record campione (0 the newest) of DatiTempoReale, through
// SlotDatiLive. Throws std::out_of_range when the slot lies beyond the 30 texts.
QString &TestoLight(int q, int campione = 0);
// The number that text shows; none when it shows no number ("--------", blanks).
std::optional<double> NumeroLight(int q, int campione = 0);

// Decode one answer as above.
void DecodificoDatiLightA8(const Risposta &risposta);
void DecodificoDatiLightA9(const Risposta &risposta);

} // namespace ecu
