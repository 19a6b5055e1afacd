#pragma once
// The live record of the throttle screen (0x61 0x38): the channels of the selection its load
// sets (the throttle reading, channel 4, then the engine speed, channel 7), one after the
// other from position 3, each in its catalogue width, least significant byte first. Each goes
// into its slot's text of the live sample in its channel's format, right-aligned in 8
// characters; any other channel of the selection is passed over by its width. A channel the
// answer does not carry whole shows "--------".
#include "ecu/Risposta.h"
#include "ecu/Stato.h"

#include <array>
#include <cstdint>
#include <optional>

namespace ecu {

struct LetturaTPS
{
    std::optional<std::uint32_t> conteggi;  // the throttle reading, converter counts
    int slotGiri = -1;                      // the slot of the engine speed, -1 when not selected
};

// The throttle screen's selection: channel 4, then channel 7 (shown and stored), the rest
// empty.
std::array<CanaleSelezionato, 30> SelezioneTPS();

// Decodes the record into the sample's texts by the selection.
LetturaTPS DecodificoDatiTPS(const Risposta &risposta, const std::array<CanaleSelezionato, 30> &selezione,
                             CampioneLive &campione);

// The opening in percent of a throttle reading with the calibration in force, "#0".
QString AperturaTPS(std::uint32_t conteggi);

} // namespace ecu
