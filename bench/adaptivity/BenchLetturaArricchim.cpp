// Opens the online self-adaptivity screen on the simulated ECU pacing its bytes at 38400 baud
// and times its 53 start reads (0xB4, 49 x 0xBC, 0xC5, 0xD0, 0xBA) beside the least time the
// same bytes and the pauses need on the wire; then times the live arm 0xAA (decoding, the
// working point moved so that two cells are painted and two put back, one chart segment)
// against the 250 ms poll period. Run it with QT_QPA_PLATFORM=offscreen.
#include "../EcuSuFilo.h"

#include "ImpiantoSimulato.h"
#include "LambdaSimulata.h"
#include "LightSimulata.h"
#include "LiveData.h"

#include "ecu/CollegamentoLink.h"
#include "ecu/Interprete.h"
#include "ecu/Parametri.h"
#include "ecu/installation/Installazione.h"
#include "ecu/lambda/SetLambda.h"
#include "ecu/live/CollegamentoLive.h"
#include "kline/Collegamento.h"
#include "kline/StatoLink.h"
#include "platform/SerialPort.h"
#include "screens/adaptivity/Arricchim.h"
#include "screens/adaptivity/ScrittureArricchim.h"
#include "screens/automapping/BracciLight.h"
#include "shell/Stato.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <memory>

namespace {

// Frame bytes of a payload: three header bytes and the checksum.
int Trama(const QByteArray &payload)
{
    return int(payload.size()) + 4;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTemporaryDir cartella;
    shell::stato().PercorsoApp = cartella.path();
    shell::ImpostoEdizione(QStringLiteral("93 KPW"));
    ecu::ImpostoLimiti(ecu::parametri(), shell::edizione().modello93());

    ecusim::EcuSimulata ecu;
    ecusim::ImpiantoSimulato impianto;
    ecusim::InstalloImpianto(ecu, impianto, [](ecusim::EcuSimulata &e, const QByteArray &r) { return e.live().Rispondo(r); });
    // The bytes of the list both ways, from the simulated sets themselves.
    int byte = 0;
    {
        ecusim::MemoriaEcu memoria;
        ecusim::LambdaSimulata lambda{memoria};
        ecusim::LightSimulata light{memoria};
        ecusim::ImpiantoSimulato set;
        for (const ecu::VoceLista &v : screens::ListaLettureArricchim()) {
            std::optional<QByteArray> r = set.Rispondo(v.messaggio);
            if (!r)
                r = memoria.Servo(v.messaggio);
            if (!r)
                r = lambda.Rispondo(v.messaggio);
            if (!r)
                r = light.Rispondo(v.messaggio);
            byte += Trama(v.messaggio) + (r ? Trama(*r) : 0);
        }
    }

    bench::EcuSuFilo simulata(ecu);
    platform::QtSerialPort porta;
    const std::optional<kline::ParametriLink> linea = bench::AproLinea(simulata, cartella.path(), porta, 38400);
    if (!linea)
        return 1;
    const kline::ParametriLink &p = *linea;
    ecu::CollegoDatiLive();
    ecu::RegistroBracciImpianto(ecu::BracciLettura());
    ecu::RegistroBracciLambda(ecu::BracciLettura());
    screens::RegistroBracciLight();
    screens::RegistroBracciArricchim();
    screens::RegistroArricchim();
    shell::stato().GruppoAttivo = shell::Gruppo::MessaPunto;
    kline::AvvioMotoreTimer();

    std::unique_ptr<screens::Arricchim> schermo;
    QElapsedTimer orologio;
    qint64 fine = -1;
    QObject::connect(&kline::avvisi(), &kline::Avvisi::collegamentoStabilito, [&] {
        if (schermo)
            return;
        orologio.start();
        schermo = std::make_unique<screens::Arricchim>();
        schermo->resize(1000, 700);
    });
    QTimer controllo;
    QObject::connect(&controllo, &QTimer::timeout, [&] {
        if (schermo && schermo->LetturaConclusa() && fine < 0) {
            fine = orologio.nsecsElapsed();
            bench::Fine(0);
        }
    });
    controllo.start(1);
    kline::AvvioCollegamento();
    const int esito = bench::CorroEntro(app, 20000, "the start reads");
    controllo.stop();
    const int posizione = kline::stato().SequenzaMessaggi.PosizioneLista;
    kline::ChiudoCollegamento();
    kline::CollegoPorta(nullptr);
    if (esito != 0 || fine < 0) {
        std::fprintf(stderr, "the start reads did not end (screen %s, list at %d, link up %d)\n",
                     schermo ? "open" : "not open", posizione,
                     int(kline::stato().Collegato));
        return 1;
    }
    const int richieste = screens::VociLetturaArricchim;
    const double filoMs = bench::TempoFilo(byte, p.BAUDRATE) + richieste * 2.0;
    const double attese = 100.0 + (richieste - 1) * p.MsgSuccessivi;
    const double misura = fine / 1e6;
    std::printf("start reads (%d requests, %d bytes at %d baud): %9.2f ms\n", richieste, byte, p.BAUDRATE, misura);
    bench::StampoLimiteFilo(misura, filoMs, attese);

    // The live arm, the working point moving each time.
    ecusim::DatiLive live;
    int k = 0;
    live.copione = [&k](int) {
        ecusim::ValoriLive v = ecusim::ValoriGenerati(k);
        v.rigaLavoro = k % 16;
        v.colonnaBenzina = (k * 3) % 16;
        v.colonnaArricchimento = (k * 5) % 16;
        return v;
    };
    const int Giri = bench::Volte(200, 20);
    QElapsedTimer tempo;
    tempo.start();
    for (k = 0; k < Giri; ++k)
        schermo->DatiArricchimento(ecu::Risposta(*live.Rispondo(QByteArray("\x21\xAA", 2))));
    const double ms = tempo.nsecsElapsed() / 1e6 / Giri;
    std::printf("live arm 0xAA (decoding, two cells painted and two put back, a chart segment): %7.3f ms a "
                "record against the 250 ms poll (%.2f %%)\n", ms, ms * 100 / 250);
    schermo.reset();
    // The short mode asserts no time.
    return bench::Breve() || ms < 250 ? 0 : 1;
}
