#pragma once
// What the programming benchmarks share beside the simulated line: the test map image they
// send, and the measure's start and end on the link's events.
#include "Corsa.h"

#include "ecu/FileLavoro.h"
#include "ecu/images/MappaImmagine.h"
#include "kline/Avvisi.h"
#include "kline/Collegamento.h"
#include "kline/Richieste.h"
#include "kline/StatoLink.h"
#include "shell/Stato.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <functional>
#include <vector>

namespace bench {

// A map member of varied values with its checksum in record 1.
inline void ScrivoMappaDiProva(const QString &percorso)
{
    std::vector<std::int32_t> record(ecu::images::RecordFileMappa);
    for (int n = 1; n <= ecu::images::RecordFileMappa; ++n)
        record[std::size_t(n - 1)] = n < ecu::FileMappe::PrimaRigaStati ? (n * 37) % 3000 - 500 : n % 8;
    record[0] = ecu::images::ChecksumMappa(record);
    QFile file(percorso);
    file.open(QIODevice::WriteOnly);
    for (std::int32_t v : record)
        file.write(ecu::FormaStandard(v) + "\r\n");
}

// The measure's end: the answer of this service stops the clock (its nanoseconds into fine),
// the answer time-out and the event loop.
inline void FineAllaRisposta(std::uint8_t servizio, const QElapsedTimer &orologio, qint64 &fine)
{
    kline::RegistroGestoreServizio(servizio, [&orologio, &fine](const QByteArray &) {
        fine = orologio.nsecsElapsed();
        kline::stato().TimeOutReq.fermo();
        Fine(0);
    });
}

// avvio once, after the event that tells the link is first up; avviato says it came.
inline void AlPrimoCollegamento(bool &avviato, std::function<void()> avvio)
{
    QObject::connect(&kline::avvisi(), &kline::Avvisi::collegamentoStabilito, [&avviato, avvio] {
        if (avviato)
            return;
        avviato = true;
        QTimer::singleShot(0, avvio);
    });
}

// The program folder of a run of the save screen on model 93.
inline void ProgrammaSalvataggio(const QString &cartella)
{
    shell::stato().PercorsoApp = cartella;
    shell::ImpostoEdizione(QStringLiteral("93"));
    shell::stato().VideataAttiva = shell::CodiceVideata::SalvaORB;
}

// The link started and the events served until the measure ends or the limit passes; the
// link closed and its port given back. The code the event loop ended with.
inline int CorroFinoAllaFine(QCoreApplication &app, int limiteMs, const char *corsa)
{
    kline::AvvioCollegamento();
    const int esito = CorroEntro(app, limiteMs, corsa);
    kline::ChiudoCollegamento();
    kline::CollegoPorta(nullptr);
    return esito;
}

} // namespace bench
