#pragma once
// The built-in arms of the live-data interpreter: the channel list 0xA1 on the chart screens
// (one chart sample, history entry and recording-buffer entry per answer) and on the lambda
// calibration screen, the tank level 0x37 and the user-defined test message 0xEF.
#include "ecu/Risposta.h"

#include <QString>

namespace ecu {

class RegistroBracciLive;

void RegistroBracciGrafici(RegistroBracciLive &registro);

// The lambda calibration screen, as its live data drive it. The screen registers itself
// while it is in front; without one only the live record is filled.
class VistaTaraturaLambda
{
public:
    virtual ~VistaTaraturaLambda() = default;
    // Label DatiTarLambda(indice) (0 engine speed, 1 lambda signal of the probe shown).
    virtual void MostroDatoTaratura(int indice, const QString &testo) = 0;
    // One step of the threshold self-learning of the probe (5 or 6); sets UltimoValoreLambda.
    virtual void ApprendoSoglieLambda(int sonda) = 0;
    // The throttle calibration step, run here while the throttle is being calibrated.
    virtual void PassoTaraturaTPS() = 0;
    // The small chart: its scale width in samples, the scroll by half its width, the time
    // axis redrawn in seconds, the pen moved, a line from the pen and a single point.
    virtual double LarghezzaGrafico() const = 0;
    virtual void ScorroGrafico() = 0;
    virtual void DisegnoAsseTempo(double basso, double alto, int tacche, int tick) = 0;
    virtual void PortoPennaX(double x) = 0;
    virtual void TraccioLinea(double x, double y) = 0;
    virtual void DisegnoPunto(double x, double y) = 0;
};

void ImpostoVistaLambda(VistaTaraturaLambda *vista);

// The arm bodies, also for the screens that run them as part of their own.
void CorpoGrafici(const Risposta &risposta);
void CorpoTaraturaLambda(const Risposta &risposta);
void CorpoSerbatoio(const Risposta &risposta);
void CorpoMessaggioProva(const Risposta &risposta);

} // namespace ecu
