#pragma once
// The installation's share of the fault-code table: which foreseen codes apply to this vehicle
// (PrevistoImpianto) and the characteristic values of the four codes that watch a catalogue
// sensor (P1105 manifold pressure, P1115 water temperature, P1180 gas temperature, P1190 gas
// pressure), taken from the sensor catalogue so that the defaults and limits the diagnostic
// calibration offers match the sensor fitted.
//
// The inputs are the installation records of ecu::parametri() (TipoImpianto 161, SegnaleGiri
// 162, AbilSensori 163, ConfigSensori 164, NumeroCilindri 167, the gas-pressure conditioning
// 113-115 and the manifold-pressure conditioning 119-121), each Valore rounded to a whole
// number before its bits are taken. Only the table in memory changes: no file is written and
// nothing is sent.
namespace diagnostics {

// 1. PrevistoImpianto := Previsto AND the installation's condition for P1105 (sensor fitted),
//    P1120 (throttle sensor fitted), the sixteen cylinder codes (enough cylinders) and P1335
//    (an RPM signal); P1232 and the codes without a condition keep theirs.
// 2. A turbo installation switches P1232's default enable off.
// 3. With the catalogue open, one row per sensor code: the gas-pressure sensor of the fuel,
//    aspiration, injection and conditioning; the manifold-pressure sensor of its conditioning
//    (the standard row when the installer calibrated it, or when no row has that
//    conditioning); the first gas-temperature row; the water-temperature row of the sensor
//    type. The first row in stored order is taken, and used only when its twenty
//    characteristic columns all hold a value; a code without a usable row keeps its values.
// The catalogue is closed in every case, and left closed.
void LeggoSensoriDiagnosi();

} // namespace diagnostics
