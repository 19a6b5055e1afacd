#pragma once
// The calibration live record (0x61 0xC7) of the pressure-sensor screens: six items from
// position 3, item m carrying the live quantity whose text slot (SlotDatiLive) is m. The
// values go into text slots of the live sample (right-aligned in 8 characters), the status
// bytes into its status words.
//
// A value the answer does not carry whole shows "--------"; a status byte it does not carry
// leaves its word as it was (read as 0 it would say "engine off").
#include "ecu/Risposta.h"
#include "ecu/Stato.h"

#include <array>
#include <cstdint>

namespace ecu {

// The live quantities of the record, by their SlotDatiLive index.
namespace Grandezza {
constexpr int Giri = 1;
constexpr int MAP = 2;                  // MAP sensor, electrical value
constexpr int PressBenzina = 7;         // petrol-pressure sensor, electrical value
constexpr int StatoCommutazione = 11;   // status word 1
constexpr int StatoAlimentazione = 12;  // engine state: status word 0
constexpr int TerzoStato = 19;          // status word 2
} // namespace Grandezza

using SlotLive = std::array<std::uint8_t, 20>;

// The slots the pressure screens give the quantities: 2, 7, 1, 12, 11, 19 to 0..5.
SlotLive SlotTaratura();

// Decodes the record into the sample with that slot assignment.
void DecodificoDatiTaratura(const Risposta &risposta, const SlotLive &slot, CampioneLive &campione);

} // namespace ecu
