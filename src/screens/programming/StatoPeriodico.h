#pragma once
// What the programming and guided-installation screens poll while they wait: the ECU status
// 0x21 0xA7 alone in the periodic list (Distanza_TP, Tempo_TP, from its first entry), both
// request lists stopped, and the engine-state word cleared until the first answer.
namespace screens {

void ImpostoStatoPeriodico();

} // namespace screens
