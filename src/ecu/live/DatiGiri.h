#pragma once
// The live record of the RPM-signal screen (0x61 0xA4), 23 bytes counted from 1 at the
// service byte: 3-4 engine speed (rpm), 5-6 the pulses of the RPM signal counted over 30
// injections (0xFFFF: none counted, taken as 0), 7 the number of injectors, 8-23 the
// injection times of injectors 1 to 8 in ECU ticks, two bytes each; all unsigned, least
// significant byte first.
//
// The items go into display texts 0 to 10 of the live sample, each right-aligned in 8
// characters: 0 the engine speed in the format of the engine-speed channel, 1 the pulses,
// 2 the injectors, 3..10 the injection times in milliseconds ("#0.00"). An item the answer
// does not carry whole shows "--------".
#include "ecu/Risposta.h"
#include "ecu/Stato.h"

#include <optional>

namespace ecu {

constexpr int TestoGiri = 0;
constexpr int TestoImpulsi = 1;
constexpr int TestoIniettori = 2;
constexpr int PrimoTestoTempi = 3;      // injector k (1..8) in text 2 + k
constexpr int NumeroIniettoriGiri = 8;

// Decodes the record into the sample; returns the number of injectors, nothing when the
// answer does not carry it.
std::optional<int> DecodificoDatiGiri(const Risposta &risposta, CampioneLive &campione);

} // namespace ecu
