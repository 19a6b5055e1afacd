#pragma once
// What every benchmark shares about its run: the short mode of the CI's smoke run, the end of
// the event loop and the run's time limit.
#include <QCoreApplication>
#include <QTimer>

#include <cstdio>

namespace bench {

// BENCH_BREVE=1 in the environment: the smoke run's short mode. Each benchmark runs its loops a
// few times only, so its figures mean nothing; the run shows that it goes through and ends.
inline bool Breve()
{
    return qEnvironmentVariableIntValue("BENCH_BREVE") != 0;
}

// So many times, or the short mode's few.
inline int Volte(int volte, int breve)
{
    return Breve() ? breve : volte;
}

// Ends the event loop at once with the code. QCoreApplication::quit() first asks every window
// to close and is ignored when one refuses, as a run's screen does whose close is its own exit
// key (a run that stopped on a refusal keeps its screen open): exit() asks nothing.
inline void Fine(int codice = 0)
{
    QCoreApplication::exit(codice);
}

// Runs the event loop until the measure ends it or limiteMs pass; at the limit the reason is
// printed and the code is 1. The code the loop ended with. The limit lasts for this run only.
inline int CorroEntro(QCoreApplication &app, int limiteMs, const char *corsa)
{
    QTimer limite;
    limite.setSingleShot(true);
    QObject::connect(&limite, &QTimer::timeout, [limiteMs, corsa] {
        std::fprintf(stderr, "%s did not end within %d ms\n", corsa, limiteMs);
        Fine(1);
    });
    limite.start(limiteMs);
    return app.exec();
}

} // namespace bench
