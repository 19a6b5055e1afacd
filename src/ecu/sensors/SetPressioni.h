#pragma once
// The two-point calibration sets of the manifold-pressure (MAP) and petrol-pressure sensors
// (ecu/sensors/TaraturePressione.h) in a parameter file: reading a set, the change test, the
// coefficients computed from the two points and their check, and saving it. The online
// screens use "ORBMAPPA.TMP", the offline editors the parameter file of their set; the
// petrol-pressure set differs from the MAP set as its sensor's rules below say.
//
// Parameter-file records: the coefficients 119..121 (MAP) and 149..151 (petrol pressure);
// the points 408..411 and 412..415 (idle electrical, engine-off electrical, idle physical,
// engine-off physical); the engine speeds taken with the petrol-pressure points 406 and 407
// (TKR models, online only); the installation bytes 161, 163 and 164, which the sets copy,
// carry unchanged to the ECU and never save.
#include "ecu/sensors/TaraturePressione.h"

#include <QString>

#include <optional>

namespace ecu {

// Why a set's points cannot be taken: its sensor is not fitted in the installation, or
// (the MAP sensor) it is fitted with the calibration of the sensor catalogue.
enum class MotivoPuntiSpenti { SensoreNonMontato, TaraturaDaCatalogo };

// The points may be taken: MAP sensor fitted and calibrated by the installer (bits 1 and 5
// of the copy of 164); petrol-pressure sensor fitted (bit 3 of the copy of 163).
bool PuntiAbilitati(SensorePressione sensore);
// Why they may not: nothing when they may.
std::optional<MotivoPuntiSpenti> PuntiSpenti(SensorePressione sensore);

// The petrol-pressure points carry the engine speed they were taken at: TKR models online.
bool GiriConPunti(SensorePressione sensore);

// Reads the set from a parameter file into Valore and ValoreSalvato (a physical 0 as its
// default); false, with nothing changed and the cause recorded naming the file (and the line),
// when the file is missing or cannot be read or a record read holds no word
// (FileRecord::ValoreRichiesto).
bool PrendoDatiFile(SensorePressione sensore, const QString &percorso);

// True when a coefficient or a point differs from its saved copy (in the TKR models also an
// engine speed of the petrol-pressure points); the byte copies are not compared.
bool ControlloCambiamenti(SensorePressione sensore);

// The coefficients of the two points: OffsetC 0; gain (dFis / dEl) x 1024 rounded half up,
// 0 for equal electrical points; OffsetF (engine-off physical - gain x engine-off electrical
// / 1024) x 8 rounded half up. The TKR petrol-pressure points are in bar while the
// coefficients work in tenths of a bar.
struct Coefficienti
{
    double OffsetC = 0, Ampl = 0, OffsetF = 0;
};
Coefficienti CoefficientiCalcolati(SensorePressione sensore);

// Two points that cannot make a calibration: with equal electrical values, or equal
// pressures, the gain comes out 0 and the ECU would read one pressure whatever the sensor
// says. The verdict carries both points (Valore), as the screens name them.
enum class DifettoPunti { ElettriciUguali, FisiciUguali };
struct PuntiSenzaGuadagno
{
    DifettoPunti difetto;
    double elMinimo, fisMinimo, elSpento, fisSpento;
};
std::optional<PuntiSenzaGuadagno> ControlloDuePunti(SensorePressione sensore);
// The computed coefficients into Valore (the saved copies stay, so they count as changes).
void CalcoloCoefficienti(SensorePressione sensore);

// Writes the points and the coefficients (and the engine speeds where they go with the
// points) into the parameter file through a copy renamed into place; then every saved copy
// follows its value and ParametriModificati is marked: cleared during the guided
// installation, otherwise set when segnoModificati. False, with nothing written and no copy
// or flag changed, when the file is missing or a write fails.
bool SalvoTarature(SensorePressione sensore, const QString &percorso, bool segnoModificati);
// The petrol-pressure set: online the save marks the image changed; offline the editor keeps
// the flag.
bool SalvoTaraturePressBenz(const QString &percorso);

} // namespace ecu
