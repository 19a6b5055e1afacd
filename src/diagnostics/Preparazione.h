#pragma once
// What the diagnostics group plugs into the program at start: the identification of an ECU of
// the edition's model builds the fault-code table (the link does not use the result), and the
// diagnostics screen's arm of the installation set answer joins the parameter interpreter
// (after the ECU group's own arms).
namespace diagnostics {

void PreparoDiagnostica();

} // namespace diagnostics
