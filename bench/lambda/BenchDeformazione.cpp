// The deformation screen, offscreen, against the simulated ECU pacing its bytes at 38400 baud
// with a pause of 20 ms between messages: the time of its 68 start reads and of the 66 writes
// of its exit (No), each beside the least time the same bytes and the pauses need on the wire;
// then, with no link, the time of the live step 0x61 0xA5 (labels, header grids, tooltips and
// one point of both small charts), of the steps that scroll and redraw both charts whole, and
// the slowest, beside the 250 ms polling period: everything runs on the user-interface thread.
#include "../EcuSuFilo.h"
#include "../PassiGrafico.h"

#include "ecu/CollegamentoLink.h"
#include "ecu/Interprete.h"
#include "ecu/InizializzoParametri.h"
#include "ecu/lambda/SetLambda.h"
#include "ecu/live/DatiLive.h"
#include "kline/Collegamento.h"
#include "kline/StatoLink.h"
#include "platform/SerialPort.h"
#include "screens/lambda/Deformazione.h"
#include "screens/lambda/Lambda.h"
#include "shell/MsgBox1.h"
#include "shell/Stato.h"
#include "shell/Prove.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <memory>

namespace {

constexpr double PeriodoMs = 250.0;
const int Passi = bench::Volte(20000, 200);

// Frames on the line, both directions: 3 header bytes and a checksum around each payload.
constexpr int Trama(int payload)
{
    return payload + 4;
}

struct Limite
{
    int richieste;
    int byte;
};

// The start reads: 2 axes (2 bytes, answered by 34), 2 probe settings (3, answered by 15),
// 64 rows (3, answered by 35).
constexpr Limite Letture{68, 2 * (Trama(2) + Trama(34)) + 2 * (Trama(3) + Trama(15)) + 64 * (Trama(3) + Trama(35))};
// The exit: 2 probe settings (15, confirmed by 2) and 64 rows (35, confirmed by 2).
constexpr Limite Scritture{66, 2 * (Trama(15) + Trama(2)) + 64 * (Trama(35) + Trama(2))};

void StampoFilo(const char *nome, const Limite &l, double misuraMs, const kline::ParametriLink &p)
{
    // The first request 100 ms after the start, a pause after each answer but the last, and
    // the simulator's 2 ms before each answer.
    const double filo = bench::TempoFilo(l.byte, p.BAUDRATE) + l.richieste * 2.0;
    const double attese = 100.0 + (l.richieste - 1) * p.MsgSuccessivi;
    std::printf("%-22s (%d requests, %d bytes at %d baud): %9.2f ms\n", nome, l.richieste, l.byte, p.BAUDRATE,
                misuraMs);
    std::printf("%-22s wire limit: %9.2f ms (bytes %.2f ms + pauses %.0f ms)   ratio %.3f\n", "", filo + attese,
                filo, attese, misuraMs / (filo + attese));
}

// Runs the event loop until the condition holds (checked every millisecond) or 60 s pass;
// the milliseconds it took, or -1.
double Attendo(QApplication &app, const std::function<bool()> &fine)
{
    QElapsedTimer orologio;
    orologio.start();
    double ms = -1;
    QTimer controllo;
    QObject::connect(&controllo, &QTimer::timeout, [&] {
        if (fine()) {
            ms = double(orologio.nsecsElapsed()) / 1e6;
            bench::Fine(0);
        }
    });
    controllo.start(1);
    bench::CorroEntro(app, 60000, "the wait");
    return ms;
}

QByteArray RispostaLive(int k)
{
    const ecusim::CampioneDeformazione c = ecusim::CampioneDeformazioneGenerato(k, 0);
    QByteArray b("\x61\xA5\x00\x00\x00\x00\x04", 7);
    for (int w : {c.giri, c.map, c.ix, c.iy, c.ingresso, c.uscita})
        b.append(char(w & 0xFF)).append(char((w >> 8) & 0xFF));
    return b;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir cartella;
    shell::stato().PercorsoApp = cartella.path();
    shell::ImpostoEdizione(QStringLiteral("93"));
    ecu::InizializzoParametri();
    screens::RegistroDeformazione();
    // Leaving answers No: the read values go back.
    shell::prove::ImpostoVisualizzatore([](const QString &, int, const QString &, int) { return shell::Risposta::No; });

    ecusim::EcuSimulata ecu;
    double letture = -1, scritture = -1;
    kline::ParametriLink p;
    {
        bench::EcuSuFilo simulata(ecu);
        if (simulata.percorsoSlave().isEmpty()) {
            std::fprintf(stderr, "no pseudo-terminal: %s\n", qPrintable(simulata.errore()));
            return 1;
        }
        p = bench::PreparoLinea(cartella.path(), simulata.percorsoSlave(), 38400);
        platform::QtSerialPort porta;
        kline::CollegoPorta(&porta);
        ecu::CollegoAlLink();
        ecu::RegistroBracciLambda(ecu::BracciLettura());
        kline::AvvioMotoreTimer();
        shell::stato().GruppoAttivo = shell::Gruppo::MessaPunto;
        kline::AvvioCollegamento();
        if (Attendo(app, [] { return kline::stato().Collegato && kline::stato().PossoInviare; }) < 0) {
            std::fprintf(stderr, "the link did not come up\n");
            return 1;
        }
        auto schermo = std::make_unique<screens::Deformazione>();
        letture = Attendo(app, [] {
            const auto &s = kline::stato();
            return s.SequenzaMessaggi.PosizioneLista == -1 && s.CodiceRichiesta == -1 && s.PossoInviare;
        });
        auto &cella = ecu::parametri().DeformazioneSonda[0].MappaAnt[0][0];
        cella.Valore = cella.ValoreSalvato + 1;
        QPointer<screens::Deformazione> aperto(schermo.release());
        aperto->Uscita();
        scritture = Attendo(app, [] { return shell::stato().VideataAttiva == 0; });
        delete aperto.data();
        kline::ChiudoCollegamento();
        kline::CollegoPorta(nullptr);
    }
    if (letture < 0 || scritture < 0) {
        const auto &s = kline::stato();
        std::fprintf(stderr, "list at %d, code %d, linked %d\n", s.SequenzaMessaggi.PosizioneLista, s.CodiceRichiesta,
                     int(s.Collegato));
        std::fprintf(stderr, "the start reads (%s) or the exit writes (%s) did not end\n", letture < 0 ? "no" : "yes",
                     scritture < 0 ? "no" : "yes");
        return 1;
    }
    StampoFilo("start reads", Letture, letture, p);
    StampoFilo("exit writes", Scritture, scritture, p);
    std::printf("(on the pseudo-terminal only the simulated ECU paces its bytes, so a measure may fall below\n"
                " the limit by the requests' wire time)\n\n");

    // The live step on a screen in front with probe 1 chosen, no link.
    screens::Deformazione schermo;
    schermo.resize(1000, 720);
    schermo.show();
    schermo.SondaInMem(0).setValue(true);
    bench::MisuraPassi misura;
    for (int k = 0; k < Passi; ++k) {
        const QByteArray risposta = RispostaLive(k);
        misura.Passo([&] { ecu::InterpretoLetturaParametri(risposta); });
    }
    bench::StampoPasso("0xA5 step (mean)", misura.totale / Passi, Passi, PeriodoMs);
    bench::StampoPasso("0xA5 step that redraws both charts", misura.MediaScorrimenti(), misura.nScorrimenti, PeriodoMs);
    bench::StampoPasso("0xA5 slowest step", misura.peggiore, Passi, PeriodoMs);
    return 0;
}
