#pragma once
// The arms of the light-mapping live records, registered for MappaLight (18) and ModiLight
// (19) with ecu::BracciDatiTempoReale(); the live-data interpreter gives them the common shape
// (time-out off, status line in blue, PossoInviare afterwards, the failure path on an error).
// - 0x61 0xA8 on MappaLight: decoded, the live values shown; the MAP-sensor box closed by the
//   first answer that reports the sensor (bit 1 of its byte 164) while the screen waits for
//   it; then, while AcquisizioneLightAttiva, one step of the acquisition engine.
// - 0x61 0xA8 on ModiLight: decoded, the live values and the lambda tooltips shown, then one
//   point of the two small charts (lambda 1 only while probe 1 is fitted, each only when its
//   text is a number) through the small-chart step ecu::PassoGraficoVideata.
// - 0x61 0xA9 on both: decoded, the changeover values shown, the switch picture as
//   CellaDopoA9 gives it (at every answer on MappaLight, on a change on ModiLight). The engine
//   is not called.
// On any other screen the interpreter drops these answers.
#include <functional>

namespace screens {

// The acquisition engine's step that each 0xA8 answer runs on MappaLight while
// AcquisizioneLightAttiva, after the screen shows the answer; the engine installs it. Without
// one the answers only show their values.
void ImpostoPassoAcquisizioneLight(std::function<void()> passo);

// Registers the arms above (RegistroBracciLight calls it).
void RegistroBracciLiveLight();

} // namespace screens
