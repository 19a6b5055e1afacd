#pragma once
// The throttle self-learning of the online throttle screen: on the idling engine it learns the
// sensor's electrical value at idle, then at full throttle over three presses of the
// accelerator, and computes the calibration set from them. One step per throttle live answer
// (0x61 0x38) while StatoTaratura is 4, on the texts of the live record (slot 0 the reading in
// converter counts, slot 1 the engine speed) and the seconds-since-midnight clock; after each
// step the idle and full-throttle lines and one point of the small chart are drawn.
//
// Phases (FaseApprendimento): 1 a steady idle (engine speed strictly between 0 and 1300 rpm)
// for 1 s; 2 the idle value, the extreme reading over 10 s of steady idle (a reading above 700
// makes the sensor inverted: it is then taken as 1023 - x); 10 the presses: one counts when it
// rises above idle + 150 and falls back below idle + 70, after the first only when it goes
// above the first peak - 80, and one above the first peak + 80 starts the count again from
// itself; after the third the calibration is computed from the highest peak; 20 done, the
// learning ends 2 s later. An engine out of the required condition abandons the wait and is
// told after 5 s. A reading more than the release band (70) below the idle value taken ends
// the learning refused, the calibration as it was: the idle was taken with the pedal pressed.
//
// The learned set stays in Valore (the gain unrounded): the screen writes and saves it when it
// is left or the sensor option changes. Cancelling puts the saved set back.
#include "ecu/live/PassoGraficoVideata.h"

#include <QString>

#include <optional>

namespace screens {

// The small chart of the readings: x 0..300 samples, y 0..1024 converter counts.
constexpr double CampioniGraficoTPS = 300;
constexpr double ScalaConteggiTPS = 1024;

// Over the idle value: a press begins above +150 and ends below +70; the peaks after the first
// counted one count within -80..+80 of it.
constexpr double SogliaRilascioTPS = 70;
constexpr double SogliaPressioneTPS = 150;
constexpr double BandaPicchiTPS = 80;

// Those ranges into the channel catalogue: the throttle channel and the sample axis.
void ImpostoScaleGraficoTPS();

// What the learning shows on the throttle screen.
class VistaApprendimentoTPS
{
public:
    virtual ~VistaApprendimentoTPS() = default;
    // The instruction or result text under the chart (Msg_TPS).
    virtual void MostroMessaggio(const QString &testo) = 0;
    // The warning over the chart (Informo): shown with the text, hidden with "".
    virtual void MostroAvviso(const QString &testo) = 0;
    // Learning: the start button swapped for the cancel button, the leave buttons and the
    // sensor options disabled. Not learning: all back (the leave buttons of the mode the
    // screen is in).
    virtual void StatoPulsanti(bool inApprendimento) = 0;
    // The timer that starts a guided learning by itself, stopped.
    virtual void FermoAvvioAutomatico() = 0;
    // The chart blank with its time axis from the window's start, scale and value axis.
    virtual void RidisegnoGrafico() = 0;
    // DatiTarTPS(indice).
    virtual void MostroDatoTaratura(int indice, const QString &testo) = 0;
    // The idle line with its two press thresholds (+70, +150), and the full-throttle line with
    // its band (-80, +80): at the value given, or hidden.
    virtual void LineeMinimo(std::optional<double> minimo) = 0;
    virtual void LineeMassimo(std::optional<double> massimo) = 0;
    // The small chart of the readings.
    virtual ecu::VistaGraficoVideata &GraficoLetture() = 0;
};

// The start button or the guided start: with the engine idling (status word 0 is 1) the timer
// is stopped and the learning starts; otherwise a beep and [T_TPS] "MSG_TPS.0", nothing else.
void AvvioTaraturaTPS(VistaApprendimentoTPS &vista);

// Puts the screen into the learning: phase 1, every mark and value of the learning none, the
// chart blank from sample 0.
void InizioTaraturaTPS(VistaApprendimentoTPS &vista);

// One learning step on the present live record.
void ApprendoTPS(VistaApprendimentoTPS &vista);

// One step, then the lines and the chart point: what the throttle live answer runs while the
// learning is on.
void PassoTaraturaTPS(VistaApprendimentoTPS &vista);

// The same on the throttle screen when it is open; nothing otherwise. Other screens' live
// arms that find the throttle learning on call this.
void PassoTaraturaTPS();

// The cancel button: the learning stopped, the saved offset, gain and constant back in Valore
// with their minimum and maximum shown.
void AnnulloTaraturaTPS(VistaApprendimentoTPS &vista);

} // namespace screens
