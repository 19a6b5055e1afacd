#pragma once
// The acquisition engine of the on-road auto-mapping, AcquisiscoMappaLight: one step of the
// run for each 0xA8 answer while MappaLight is in front and AcquisizioneLightAttiva is set
// (the live arm calls it after the screen shows the answer). It reads the live sample's texts
// (fuel state, engine speed, MAP, petrol injection time), moves the run state (statoLight()),
// fits the light line, queues the run's writes and reaches the screen only through its view
// (vistaMappaLight()).
//
// One step, in this order:
// - the petrol sampling and completion states 3, 4, 6, 7, 9, 10 in turn, so that the frame
//   whose 50th sample completes a point also completes it; below 100 the step then ends;
// - the states waiting for a confirmation (101, 103, 104, 111, 113, 114, 121, 123, 124) do
//   nothing; 130 ends the run; 131 resumes it by the state recorded (FaseLightPrecedente);
//   any other state from 100 is a gas frame (GasLight.cpp).
// Petrol point k (0 idle, 1 with loads, 2 accelerated): a sample counts only on petrol (fuel
// state 1) with every text a number, inside the point's engine-speed window (0 < rpm < 1500
// for points 0 and 1, 2500 < rpm < 4000 for point 2; else "SEGNALAZIONE.11") and, for point
// 1, above 1.05 x the idle pressure (else "SEGNALAZIONE.12"); any rejection restarts the
// point. 50 samples complete it: the averages, the flow in the displacement mode, TON min
// after point 0, the displacement line after point 1, the petrol slope and the initial gas
// write (MandoCorrezioneLight(90, 271, DeltaPortataIniziale)) after point 2.
//
// A negative slope or M, or a computation without a finite result (no cylinders in the V93M
// fit, a petrol reference time of 0), stops the run with the slope error ("SEGNALAZIONE.14")
// before anything is queued; M and Q go back to what they were before the step.
#include "ecu/Record.h"
#include "screens/automapping/VisteLight.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace screens {

void AcquisiscoMappaLight();

// Installs the engine as the step of the 0xA8 arm (ImpostoPassoAcquisizioneLight).
void RegistroAcquisizioneLight();

// ---- shared by the petrol and gas halves of the step ----

// The lamp of a point with this many samples: white below 10, yellow from 10 to 29, green at
// 50; from 30 to 49 none (the lamp keeps its colour).
std::optional<std::uint32_t> ColorePallinoLight(double campioni);

// M held at most 2^31 - 1 and Q at least -(2^31 - 1), then shown in DatiG(4) and DatiG(8)
// in their own formats, as the screen shows them at its opening.
void MostroLineaLight(VistaMappaLight &vista);

// A value of the light line as the screen shows it: in the format of its record.
QString TestoLineaLight(const ecu::ParametroCentralina &valore);

// The gas frame of a gas state (GasLight.cpp). Throws ecu::ErroreCalcoloLight for the slope
// error, before anything is queued.
void FrameGasLight(VistaMappaLight &vista);

} // namespace screens
