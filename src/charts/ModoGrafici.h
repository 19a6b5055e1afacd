#pragma once
// The two sets of charts of the chart screen, seen the same way by the channel assignment
// and by the display timers: the chart record's charts (catalogue channels of the selection,
// settings in "VARODEX93.INI") and the test message's charts (user channels of CanaliProva,
// settings in "MESSAGGIOPROVA.INI"). Each set says which channels it has, which of them may be
// charted or are shown, where a chart's texts come from, what its scales are and which
// history and re-fit it uses; the four panels are shared by both.
#include "ecu/Stato.h"

#include <QString>
#include <QStringList>

#include <array>

namespace charts {

// What one chart is drawn with: the value scale of its channel and the sample axis, with the
// time axis labels in seconds.
struct ScalaGrafico
{
    double basso = 0;            // value scale
    double alto = 0;
    int tacche = 0;
    int tick = 0;
    QString formato;
    double sinistra = 0;         // sample axis, window offsets
    double destra = 0;
    int taccheX = 0;
    int tickX = 0;
    double secondiInizio = 0;    // time axis: (InizioFinestra + sinistra or destra) x period
    double secondiFine = 0;
};

// The labels of the time axis of a chart drawn with s, left to right, in whole seconds.
QStringList EtichetteAsseTempo(const ScalaGrafico &s);

class ModoGrafici
{
public:
    virtual ~ModoGrafici() = default;

    virtual bool Prova() const = 0;
    // ecu::StoricoCanali or ecu::StoricoProva.
    virtual int Storico() const = 0;
    virtual std::array<ecu::CanaleGrafico, 4> &Grafici() const = 0;
    // Channel numbers 0 to NumeroCanali() - 1.
    virtual int NumeroCanali() const = 0;
    // The on-chart flag; false (and not kept) for a number outside the table.
    virtual bool Segnato(int canale) const = 0;
    virtual void Segno(int canale, bool segnato) const = 0;
    // The channel may go on a chart.
    virtual bool Graficabile(int canale) const = 0;
    // The channel is shown in the value box, so the restore may chart it.
    virtual bool Mostrato(int canale) const = 0;
    // The settings file of the [GRAFICI] keys, in the program folder.
    virtual QString FileImpostazioni() const = 0;
    // The caption of a chart showing the channel.
    virtual QString Didascalia(int canale) const = 0;
    // The Slot of every chart from its channel.
    virtual void MappoSlot() const = 0;

    // The channel's display range, the sample axis and the time axis for the present window.
    virtual ScalaGrafico Scala(int canale) const = 0;
    // The display range differs from the one last drawn.
    virtual bool ScalaCambiata(int canale) const = 0;
    // The last drawn range of every channel := its display range.
    virtual void SegnoScaleDisegnate() const = 0;
    // The sample axis: from, to, divisions.
    virtual double AsseMinimo() const = 0;
    virtual double AsseMassimo() const = 0;
    virtual int AsseTacche() const = 0;
    // Re-fits the display ranges to the window (CalcoloScalaAutomatica or its twin).
    virtual void CalcoloScalaAutomatica() const = 0;
    // Appends the history held in memory to the set's file.
    virtual void SalvoStorico() const = 0;
};

const ModoGrafici &ModoCanali();
const ModoGrafici &ModoProva();
inline const ModoGrafici &ModoDi(bool prova)
{
    return prova ? ModoProva() : ModoCanali();
}

} // namespace charts
