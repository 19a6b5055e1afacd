#include "LetturaDaTasto.h"

#include "../EcuSuFilo.h"

#include "Programma.h"
#include "ecu/FileLavoro.h"
#include "ecu/Stato.h"
#include "ecu/reading/LetturaBlocchi.h"
#include "kline/Avvisi.h"
#include "kline/Collegamento.h"
#include "kline/StatoLink.h"
#include "screens/shell/MDISeqF.h"
#include "shell/Avvio.h"
#include "shell/Stato.h"
#include "support/CartellaProgramma.h"

#include <QApplication>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

namespace {

// The program folder as the build lays it out, then the settings naming the simulated line;
// false when the build's folder holds no English language file.
bool PreparoCartella(const QString &destinazione, const QString &porta)
{
    testsupport::CopioCartellaProgramma(QStringLiteral(CARTELLA_PROGRAMMA), destinazione);
    bench::ScrivoImpostazioniLinea(destinazione, porta,
                                   "BAUDRATE=38400\r\nMsgSuccessivi=20\r\nDistanza_TP=3000\r\nTempo_TP=2500\r\n");
    QFile impostazioni(QDir(destinazione).filePath(QStringLiteral("VARODEX93.INI")));
    if (!impostazioni.open(QIODevice::WriteOnly))
        return false;
    impostazioni.write("[IMPOSTAZIONI]\r\nLINGUA=INGLESE\r\n[SERIALE]\r\nPORTA=" + porta.toLatin1() + "\r\n");
    return QFile::exists(QDir(destinazione).filePath(QStringLiteral("INGLESE.L93")));
}

// The key on the control with the keyboard focus, as the installer presses it.
bool Premo(Qt::Key tasto, Qt::KeyboardModifiers modificatori = Qt::NoModifier)
{
    QWidget *fuoco = QApplication::focusWidget();
    if (!fuoco)
        return false;
    QTest::keyClick(fuoco, tasto, modificatori);
    return true;
}

// The last bytes received before a moment of the timeline, -1 when none.
double UltimaRicezionePrima(const std::vector<bench::PortaCronometrata::Evento> &eventi, double primaMs)
{
    double ultima = -1;
    for (const auto &e : eventi)
        if (!e.scritto && e.ms < primaMs)
            ultima = e.ms;
    return ultima;
}

// The first request written after a moment whose payload begins with these bytes; -1 when none.
double PrimaRichiesta(const std::vector<bench::PortaCronometrata::Evento> &eventi, double dalMs, const QByteArray &inizio)
{
    for (const auto &e : eventi)
        if (e.scritto && e.ms >= dalMs && e.byte.mid(3).startsWith(inizio))
            return e.ms;
    return -1;
}

} // namespace

double TempoLineaImmagine(int baud, int pausaMs)
{
    return bench::TempoFilo(ByteImmagine, baud) + RichiesteImmagine * (2.0 + pausaMs);
}

int LetturaDaTasto(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    QTemporaryDir cartella;
    ecusim::EcuSimulata ecu;
    bench::EcuSuFilo simulata(ecu);
    if (simulata.percorsoSlave().isEmpty()) {
        std::fprintf(stderr, "no pseudo-terminal: %s\n", qPrintable(simulata.errore()));
        return 1;
    }
    if (!PreparoCartella(cartella.path(), simulata.percorsoSlave())) {
        std::fprintf(stderr, "the program folder %s holds no language file\n", CARTELLA_PROGRAMMA);
        return 1;
    }

    // The program as main() starts it, on a port that stamps the line's traffic.
    PreparoProgramma();
    const shell::Avvio avvio = shell::Main(cartella.path(), shell::TestoEdizioneCompilato());
    if (avvio.esito != shell::EsitoAvvio::Avviato) {
        std::fprintf(stderr, "the program did not start\n");
        return 1;
    }
    bench::PortaCronometrata porta;
    kline::CollegoPorta(&porta);
    kline::AvvioMotoreTimer();
    auto *finestra = new screens::MDISeqF;
    finestra->Carico();
    finestra->show();
    finestra->activateWindow();
    if (!QTest::qWaitForWindowActive(finestra) || !QTest::qWaitFor([] { return QApplication::focusWidget(); }, 5000)) {
        std::fprintf(stderr, "the main window did not come up\n");
        return 1;
    }

    // F2: the tuning group opens and links. The key waits for a keep-alive's answer and half a
    // second more, so that it meets the line idle, as an installer's key mostly does.
    Premo(Qt::Key_F2);
    if (!QTest::qWaitFor([] { return kline::stato().Collegato; }, 15000)) {
        std::fprintf(stderr, "the link did not come up\n");
        return 1;
    }
    const double collegato = porta.Adesso();
    if (!QTest::qWaitFor([&] { return PrimaRichiesta(porta.eventi, collegato, QByteArray(1, char(0x3E))) >= 0
                                      && UltimaRicezionePrima(porta.eventi, 1e12) > collegato; }, 10000)) {
        std::fprintf(stderr, "no keep-alive answered after the link-up\n");
        return 1;
    }
    QTest::qWait(500);

    // Shift+F1: the installation screen, which needs the image; the measure ends when the read
    // hands over to the chosen screen, the working files whole.
    double fine = -1;
    ecu::ImpostoAperturaScelta([&](int, int) {
        fine = porta.Adesso();
        QTimer::singleShot(0, &app, [] { bench::Fine(0); });
    });
    const double tasto = porta.Adesso();
    Premo(Qt::Key_F1, Qt::ShiftModifier);
    if (fine < 0)
        bench::CorroEntro(app, 30000, "the image read from the key");
    const std::vector<bench::PortaCronometrata::Evento> eventi = porta.eventi;
    ecu::ImpostoAperturaScelta(nullptr);
    finestra->hide();
    delete finestra;
    kline::ChiudoCollegamento();
    kline::CollegoPorta(nullptr);
    if (fine < 0) {
        std::fprintf(stderr, "the image read from the key did not end\n");
        return 1;
    }
    QFile fileMappe(cartella.filePath(QStringLiteral("MAPPA.TMP")));
    const QByteArray mappe = fileMappe.open(QIODevice::ReadOnly) ? fileMappe.readAll() : QByteArray();
    const bool interi = QFileInfo(cartella.filePath(QStringLiteral("ORBMAPPA.TMP"))).size() == 3123 * 8
                        && mappe.size() == ecu::FileMappe::NumeroRighe * 8
                        && mappe.left(6) == ecu::FormaStandard(ecu::stato().ChecksumImmagine);

    const kline::ParametriLink &p = kline::stato().Parametri;
    const double linea = TempoLineaImmagine(p.BAUDRATE, p.MsgSuccessivi);
    const double misura = fine - tasto;
    const double primaF0 = PrimaRichiesta(eventi, tasto, QByteArray("\x21\xF0", 2));
    const double primaB7 = PrimaRichiesta(eventi, tasto, QByteArray("\x21\xB7", 2));
    std::printf("image read from the key (Shift+F1 to the working files whole, the real main window): %9.2f ms\n",
                misura);
    std::printf("line time: %9.2f ms (%d bytes at %d baud %.2f ms, %d pauses of %d ms, %d x 2 ms)\n", linea,
                ByteImmagine, p.BAUDRATE, bench::TempoFilo(ByteImmagine, p.BAUDRATE), RichiesteImmagine, p.MsgSuccessivi,
                RichiesteImmagine);
    std::printf("  key -> first request %.1f ms; parameter area's last answer -> first map request %.1f ms"
                " (the pause %d ms); last answer -> files whole %.1f ms; files %s\n",
                primaF0 - tasto, primaB7 - UltimaRicezionePrima(eventi, primaB7), p.MsgSuccessivi,
                fine - UltimaRicezionePrima(eventi, fine), interi ? "whole" : "NOT WHOLE");
    bench::StampoTempiPerServizio(eventi, tasto, p.MsgSuccessivi, p.BAUDRATE);
    std::printf("key press to files, ratio %.3f\n", misura / linea);
    return interi ? 0 : 1;
}
