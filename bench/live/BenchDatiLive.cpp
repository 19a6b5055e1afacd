// Decodes 10^5 answers of the chart screen's channel list, built by the simulated ECU's live
// records, and prints the time per answer beside the 250 ms polling period: once for the
// channel decoding alone and once for the whole answer (decoding, chart sample, history with
// its file written every 241 samples, recording buffer). Everything runs on the user-interface
// thread, so the time per answer is what the live data take from it.
#include "../Corsa.h"

#include "ecu/Stato.h"
#include "ecu/live/DatiLive.h"
#include "ecu/live/DecodificoCanali.h"
#include "ecu/live/InterpretoDatiTempoReale.h"
#include "shell/Stato.h"
#include "simulator/LiveData.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

namespace {

const int Risposte = bench::Volte(100000, 1000);
constexpr double PeriodoMs = 250.0;
constexpr int Varianti = 997;   // distinct answers, cycled, so that the values keep changing

void Selezione()
{
    const int canali[] = {15, 43, 30, 31, 0, 1, 32, 2, 4, 3, 8, 9, 7, 5, 6, 37, 10, 14, 36, 34, 16, 38, 39, 35};
    auto &selezione = ecu::stato().CanaliSelezionati;
    selezione.fill(ecu::CanaleSelezionato{});
    for (std::size_t s = 0; s < std::size(canali); ++s)
        selezione[s] = ecu::CanaleSelezionato{canali[s], 1, 1};
}

template <class Passo>
double Misuro(const char *nome, const std::vector<QByteArray> &risposte, Passo passo)
{
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < Risposte; ++i)
        passo(risposte[std::size_t(i % Varianti)]);
    const double perRisposta = double(t.nsecsElapsed()) / 1e3 / Risposte;   // microseconds
    std::printf("%-44s %8.2f us per answer  (%.5f %% of the %g ms period)\n", nome, perRisposta,
                perRisposta / (PeriodoMs * 1000.0) * 100.0, PeriodoMs);
    return perRisposta;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir cartella;
    shell::stato().PercorsoApp = cartella.path();
    ecu::InizializzoCanali();
    Selezione();
    shell::stato().VideataAttiva = shell::CodiceVideata::Grafici;

    ecusim::DatiLive ecu;
    std::vector<QByteArray> risposte;
    for (int i = 0; i < Varianti; ++i)
        risposte.push_back(*ecu.Rispondo(QByteArray("\x21\xA1", 2)));

    std::printf("%d answers of the chart selection (24 channels, 38 data bytes)\n", Risposte);
    const double decodifica = Misuro("channel decoding", risposte, [](const QByteArray &r) { ecu::DecodificoCanali(r); });
    const double completa = Misuro("whole answer (sample, history, buffer)", risposte,
                                   [](const QByteArray &r) { ecu::InterpretoDatiTempoReale(r); });
    std::printf("samples closed: %d, last engine speed text: \"%s\"\n", ecu::statoLive().NumeroCampione,
                qPrintable(ecu::stato().DatiTempoReale[0].Dato[12]));
    // Far below the period: under a thousandth of it, in microseconds. The short mode asserts
    // no time.
    const double limite = PeriodoMs;
    return bench::Breve() || (decodifica < limite && completa < limite) ? 0 : 1;
}
