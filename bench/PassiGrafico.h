#pragma once
// What the benchmarks of a screen's live step share: each answer timed through its
// interpreter, the answers that move the chart window (and redraw it) counted apart, and the
// line that sets a time beside the polling period.
#include "ecu/live/DatiLive.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>

namespace bench {

struct MisuraPassi
{
    double totale = 0, scorrimenti = 0, peggiore = 0;
    int nScorrimenti = 0;

    // One answer handed to the interpreter, timed.
    template <class Interprete>
    void Passo(Interprete interpreto)
    {
        const int finestra = ecu::statoLive().InizioFinestra;
        QElapsedTimer cronometro;
        cronometro.start();
        interpreto();
        const double ms = double(cronometro.nsecsElapsed()) / 1e6;
        totale += ms;
        peggiore = std::max(peggiore, ms);
        if (ecu::statoLive().InizioFinestra != finestra) {
            scorrimenti += ms;
            ++nScorrimenti;
        }
    }
    double MediaScorrimenti() const { return scorrimenti / std::max(1, nScorrimenti); }
};

inline void StampoPasso(const char *nome, double ms, int volte, double periodoMs)
{
    std::printf("%-40s %9.4f ms  over %6d answers  (%.3f %% of the %g ms period)\n", nome, ms, volte,
                ms / periodoMs * 100.0, periodoMs);
}

} // namespace bench
