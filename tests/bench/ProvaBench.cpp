// A program that behaves as a benchmark of the smoke run may (scripts/bench_smoke), chosen by
// BENCH_PROVA: "pulito" ends with 0 and prints a figure, "senza_cifra" ends with 0 printing
// none, "avviso" writes a Qt warning, "arg" fills a text that has no place for its value,
// "piattaforma" writes the offscreen platform's notice of a window function it lacks, "blocco"
// never ends, "rifiuto" tells why it stopped and ends with 3, "muto" ends with 3 telling
// nothing.
#include <QByteArray>
#include <QString>
#include <QThread>
#include <QtGlobal>

#include <cstdio>

int main()
{
    const QByteArray prova = qgetenv("BENCH_PROVA");
    if (prova != "senza_cifra") {
        std::printf("a figure: 1.000 ms\n");
        std::fflush(stdout);
    } else {
        std::printf("the run went through\n");
    }
    if (prova == "avviso") {
        qWarning("the benchmark's run met something odd");
    } else if (prova == "piattaforma") {
        qWarning("This plugin does not support raise()");
    } else if (prova == "arg") {
        const QString testo = QStringLiteral("no place for a value").arg(7);
        std::printf("%s\n", qPrintable(testo));
    } else if (prova == "blocco") {
        for (;;)
            QThread::sleep(1);
    } else if (prova == "rifiuto") {
        std::fprintf(stderr, "the run stopped: refused\n");
        return 3;
    } else if (prova == "muto") {
        return 3;
    }
    return 0;
}
