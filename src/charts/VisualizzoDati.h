#pragma once
// The display timers of the chart screen, without the widgets: a tick shows the newest
// sample in the value labels, moves the chart window when the sample reaches its right edge,
// redraws the charts from the history when the window or a scale changed, and draws one line
// (or a point) per chart from the sample shown last. What it draws goes through VistaGrafici,
// so the screen, the tests and the benchmark give it their own panels.
#include "charts/ModoGrafici.h"

#include "platform/forms/Units.h"

#include <QString>

#include <array>

namespace charts {

class VistaGrafici
{
public:
    virtual ~VistaGrafici() = default;
    // Value label i (0 to 24) of the set in use.
    virtual void MostroDato(int i, const QString &testo) = 0;
    virtual void ColoroDato(int i, platform::Colour testo, platform::Colour sfondo) = 0;
    // Chart k's plot area wiped with its scale and its value axis; the time axis too when asked.
    virtual void PreparoGrafico(int k, const ScalaGrafico &scala, bool asseTempo) = 0;
    // The traces of the set's charts in use drawn again from its history file.
    virtual void RicaricoStorico(const ModoGrafici &modo) = 0;
    // In chart k's user scale, in its fore colour.
    virtual void Linea(int k, float x1, float y1, float x2, float y2) = 0;
    virtual void Punto(int k, float x, float y) = 0;
};

// The status texts of the value labels, read once from the language file when the screen
// opens: [STATOTRANS] "STATOT.0", "STATOT.2" to "STATOT.5" and "STATOT.99", [COMMUTATORE]
// "STATO.0" and "STATO.1".
struct TestiStato
{
    std::array<QString, 6> transitorio;   // values 0 to 5 (1 unused)
    QString transitorioAltro;
    QString commutatore[2];

    static TestiStato Leggo();
};

// The hexadecimal display of a test-message value: rounded to the nearest integer (halves to
// even), upper-case digits with one "0" in front for an odd count, then "H"; a negative value
// down to -2^31 as its 32-bit two's complement, a value up to 2^32 - 1 as its unsigned digits,
// "--------" beyond either end. A text that is not a number shows "00H".
QString FormattoEsadecimale(const QString &testo);

// Step 1 of a tick of the chart record: labels 0 to 24 from the texts of record 0 and the
// channels of the selection, with the status texts and colours of the state, gas temperature,
// gas level and feed channels, then the injector saturation (step 2).
void EtichetteCanali(const TestiStato &testi, VistaGrafici &vista);
// Step 1 of the test message: labels 0 to 24, the text or its hexadecimal display; all
// absent ("--------") while the ECU is silent (ecu::SegnoSilenzio).
void EtichetteProva(VistaGrafici &vista);
// Steps 3 to 6 of a tick: window move, scale change, plot, record 1 := record 0.
void PassoGrafici(const ModoGrafici &modo, VistaGrafici &vista);

// The ticks of VisDati and VisDatiProva: nothing but one flag test while no new sample waits.
void TickVisDati(const TestiStato &testi, VistaGrafici &vista);
void TickVisDatiProva(VistaGrafici &vista);

} // namespace charts
