#pragma once
// The chart history on disk, from the chart screen's side: the reset that starts a mode's
// charts afresh (file, counters, window, live texts, ranges, ring) and the reader that draws
// the traces of the charts in use again from the file, walking it backwards from the newest
// record to the first one left of the window. The writers live with the live data
// (ecu::SalvoStoricoGrafici and its twin); the reader always runs after one of them.
#include "ecu/live/CampioneGrafico.h"
#include "ecu/live/DatiLive.h"
#include "ecu/live/TestiLive.h"
#include "shell/Conversioni.h"
#include "shell/File.h"

#include <QFile>
#include <QString>

#include <cmath>
#include <exception>
#include <optional>
#include <span>

namespace charts {

// The data half of a mode's reset (ecu::StoricoCanali or ecu::StoricoProva), in this order:
// the mode's history file deleted (emptied when it cannot be deleted; when neither works the
// mode's redraws draw nothing until a reset succeeds); window and sample counters at 0, the
// last plotted sample none (-1); the 30 texts of both live records blank; the samples in
// memory dropped; the display ranges back to the defaults and the drawn and data ranges 0
// (the catalogue for the channel list, the user channels for the test message); the ring of
// recent samples emptied. The screen then prepares the scale and axes of its charts in use.
// Without contatori the sample number and time go on (the charts cleared while a recording
// runs into its file): the window then starts where the next sample lies.
void AzzeroStorico(int modo, bool contatori = true);

// A field of a history record read as a number: blanks around an optional sign, digits and at
// most one "," or "."; nothing otherwise ("--------", blanks, stray bytes).
std::optional<double> NumeroStorico(const char *campo);

// One chart in use for the reader: the slot whose texts it draws and its plot area.
template <class Area>
struct GraficoStorico
{
    int slot;
    Area *area;
};

// Draws the traces of the charts from the mode's history file, newest record first: the
// newest record of a trace is a single point, each older one a line to its newer neighbour
// (x = the position of the record's time, ecu::PosizioneCampione, - InizioFinestra); a field
// that is not a number is not drawn and breaks the line. Reading stops after the first record
// left of the window (position below InizioFinestra + sinistra, the window's left offset),
// whose line enters the window. Whole records only: a trailing partial record is ignored; a
// record whose number is not a number or is 0 or less, or whose time is not a number, is not
// drawn and stops nothing. Any failure ends the reading; what was
// drawn stays. Any area with PSet(x, y) and Line(x1, y1, x2, y2) will do.
template <class Area>
void RicaricoStorico(int modo, std::span<const GraficoStorico<Area>> grafici, double sinistra)
{
    if (ecu::statoLive().StoricoNonAzzerato.at(std::size_t(modo)))
        return;
    QFile file(shell::PercorsoProgramma(QString::fromLatin1(ecu::NomeFileStoricoDi(modo))));
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return;
    constexpr int L = ecu::LunghezzaRecordStorico;
    constexpr int C = ecu::LunghezzaCampoStorico;
    const qint64 numero = file.size() / L;
    const double inizio = ecu::statoLive().InizioFinestra;
    // Records are read in blocks from the end, so a redraw reads about one window whatever
    // the file's length.
    constexpr qint64 Blocco = 64;
    QByteArray blocco;
    qint64 primoDelBlocco = numero;
    QByteArray nuovo(L, ' ');
    QByteArray vecchio;
    try {
        for (qint64 r = numero; r >= 1; --r) {
            if (r <= primoDelBlocco) {
                primoDelBlocco = std::max<qint64>(1, r - Blocco + 1);
                if (!file.seek((primoDelBlocco - 1) * L))
                    return;
                blocco = file.read((r - primoDelBlocco + 1) * L);
                if (blocco.size() != (r - primoDelBlocco + 1) * L)
                    return;
            }
            vecchio = blocco.mid((r - primoDelBlocco) * L, L);
            // The record's place on the sample axis; -1 for a record not drawn.
            const auto posizioneDi = [](const QByteArray &record) {
                const std::optional<double> n = NumeroStorico(record.constData());
                const std::optional<double> t = NumeroStorico(record.constData() + C);
                return n && std::nearbyint(*n) > 0 && t ? ecu::PosizioneCampione(*t) : -1.0;
            };
            const double s = posizioneDi(vecchio);
            const double sn = posizioneDi(nuovo);
            if (s > 0) {
                for (const GraficoStorico<Area> &g : grafici) {
                    if (g.slot < 0 || g.slot >= ecu::NumeroSlotLive)
                        continue;
                    const int campo = 2 * C + C * g.slot;
                    const std::optional<double> v = NumeroStorico(vecchio.constData() + campo);
                    if (!v)
                        continue;
                    const std::optional<double> vn = NumeroStorico(nuovo.constData() + campo);
                    if (vn && sn > 0)
                        g.area->Line(sn - inizio, *vn, s - inizio, *v);
                    else
                        g.area->PSet(s - inizio, *v);
                }
            }
            if (inizio + sinistra > s && s >= 0)
                return;
            nuovo = vecchio;
        }
    } catch (const std::exception &) {
        // The charts keep what was drawn.
    }
}

} // namespace charts
