// The link-lost dialog on the main window, with the link on a fake line to the simulated ECU:
// it opens once after five failed connection attempts, after round(15000 / Distanza_TP) lost
// keep-alive answers, or after about 15 s without an answer, with its text from the language
// file and OK alone; while it is shown the window is disabled, no attempt goes out and a
// further count opens no second one; its OK starts the attempts again at once, the counts
// from zero. While the link is retried the window is not held.
#include "AmbienteMenu.h"
#include "ecu/LineaLink.h"

#include "simulator/ProfiliEcu.h"

#include "kline/Collegamento.h"
#include "kline/ListeSeguite.h"
#include "support/RispostaBox.h"
#include "platform/Clock.h"
#include "shell/Testi.h"
#include "shell/Prove.h"

#include <QApplication>
#include <QFile>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

namespace {

constexpr int Passo = 20;   // ms of the fake clock per step

class OutAgganciLinea : public AmbienteMenu
{
protected:
    void SetUp() override
    {
        AmbienteMenu::SetUp();
        platform::setClock(&orologio);
        kline::CancelloGestori();
        kline::agganci().reset();
        shell::prove::ImpostoVisualizzatore([this](const QString &testo, int codice, const QString &, int) {
            return Dialogo(testo, codice);
        });
    }
    void TearDown() override
    {
        linea.reset();
        kline::CancelloGestori();
        kline::agganci().reset();
        AmbienteMenu::TearDown();
        platform::setClock(nullptr);
    }

    // The window loaded with the link down, then the link started as a function group does.
    void Avvio(int distanza, int tempo)
    {
        AproFinestra();
        auto &p = kline::stato().Parametri;
        p.Distanza_TP = distanza;
        p.Tempo_TP = tempo;
        linea = std::make_unique<ecutest::LineaLink>(orologio, QByteArray("\x3E", 1), distanza);
        auto &s = kline::stato();
        s.Collegato = false;
        s.Fase = kline::FaseCollegamento::Inattivo;
        s.InvioMessaggio.fermo();
        kline::AvvioCollegamento();
    }
    // One step of the line: the ECU answers the link's session as the simulator's profile
    // does unless it is silent, and the keep-alive unless keep-alives are lost.
    void Passo1()
    {
        linea->Avanzo(Passo, [this](const QByteArray &r) -> std::optional<QByteArray> {
            lette << r;
            if (muta)
                return std::nullopt;
            if (r == QByteArray("\x3E", 1))
                return perdoMantenimento ? std::nullopt : std::optional<QByteArray>(QByteArray("\x7E\x00", 2));
            return ecusim::RispostaSessione(profilo, r);
        });
        QCoreApplication::processEvents();
    }
    bool Avanzo(const std::function<bool()> &fine, int ms)
    {
        for (int t = 0; t < ms && !fine(); t += Passo)
            Passo1();
        return fine();
    }
    int Inizializzazioni() const { return int(lette.count(QByteArray("\x81", 1))); }
    // Once the link is up, the ECU silent from then on, through the dialog too: the time the
    // first request it leaves unanswered goes (-1 when the link did not come up).
    double Ammutolisco()
    {
        if (!Avanzo([] { return kline::stato().Collegato && kline::stato().PossoInviare; }, 10000))
            return -1;
        muta = true;
        ecuMutaDopo = true;
        const qsizetype prima = lette.size();
        return Avanzo([&] { return lette.size() > prima; }, 5000) ? orologio.secondsSinceMidnight() : -1;
    }
    // When the dialog was shown, read for LetturaDialogo seconds.
    double Mostrato() const { return chiusoAlle - LetturaDialogo; }
    static constexpr double LetturaDialogo = 30.0;
    QString Testo() const { return shell::LeggoTesto(QStringLiteral("OutAgganci"), QStringLiteral("SEGNALAZIONE.0")); }

    // The message box: the link-lost dialog is looked at while it is shown, then answered OK.
    int Dialogo(const QString &testo, int codice)
    {
        messaggi << testo;
        if (testo != Testo())
            return risposta;
        ++dialoghi;
        codici << codice;
        finestraAbilitata = finestra->isEnabled();
        // A further count while it is shown opens no second one.
        emit kline::avvisi().richiestaOutAgganci();
        QCoreApplication::processEvents();
        // No attempt while the installer reads it, however long.
        const int prima = Inizializzazioni();
        for (int t = 0; t < int(LetturaDialogo * 1000); t += Passo)
            Passo1();
        tentativiMentreAperto = Inizializzazioni() - prima;
        muta = ecuMutaDopo;
        perdoMantenimento = false;
        chiusoAlle = orologio.secondsSinceMidnight();
        return shell::Risposta::OK;
    }

    platform::FakeClock orologio;
    std::unique_ptr<ecutest::LineaLink> linea;
    ecusim::ProfiloEcu profilo;
    QList<QByteArray> lette;
    bool muta = false;
    bool perdoMantenimento = false;
    bool ecuMutaDopo = false;   // the ECU still silent once the dialog is closed
    int dialoghi = 0;
    QList<int> codici;
    std::optional<bool> finestraAbilitata;
    int tentativiMentreAperto = -1;
    double chiusoAlle = 0;
};

TEST_F(OutAgganciLinea, FiveFailedAttempts_TheDialogOnce_NoAttemptWhileShown_OkTriesAgainAtOnce)
{
    muta = true;
    Avvio(500, 400);
    ASSERT_TRUE(Avanzo([this] { return kline::stato().InizializzazioniFallite == 4; }, 60000));
    EXPECT_EQ(dialoghi, 0);
    ASSERT_TRUE(Avanzo([this] { return dialoghi == 1; }, 10000));
    EXPECT_EQ(Inizializzazioni(), 5);
    EXPECT_EQ(messaggi.count(Testo()), 1);
    EXPECT_FALSE(Testo().isEmpty());
    EXPECT_EQ(codici, QList<int>{shell::Tasti::OK});
    ASSERT_TRUE(finestraAbilitata.has_value());
    EXPECT_FALSE(*finestraAbilitata);
    EXPECT_EQ(tentativiMentreAperto, 0);

    // OK: the window back, the next attempt at once (50 ms and the bus idle time, not the
    // Distanza_TP of a retry), and this ECU answers it.
    EXPECT_TRUE(finestra->isEnabled());
    EXPECT_EQ(kline::stato().InizializzazioniFallite, 0);
    ASSERT_TRUE(Avanzo([this] { return Inizializzazioni() == 6; }, 1000));
    EXPECT_LT(orologio.secondsSinceMidnight() - chiusoAlle, 0.5);
    ASSERT_TRUE(Avanzo([] { return kline::stato().Collegato; }, 5000));
    EXPECT_EQ(dialoghi, 1);
    EXPECT_EQ(messaggi.count(Testo()), 1);
}

TEST_F(OutAgganciLinea, AfterOkTheCountStartsAgain_FiveMoreFailuresShowItAgain)
{
    muta = true;
    ecuMutaDopo = true;
    Avvio(500, 400);
    ASSERT_TRUE(Avanzo([this] { return dialoghi == 1; }, 60000));
    ASSERT_TRUE(Avanzo([this] { return kline::stato().InizializzazioniFallite == 4; }, 60000));
    EXPECT_EQ(dialoghi, 1);
    ASSERT_TRUE(Avanzo([this] { return dialoghi == 2; }, 10000));
    EXPECT_EQ(Inizializzazioni(), 10);
}

TEST_F(OutAgganciLinea, LostKeepAlives_TheDialogAtRound15000OverDistanzaTP_OkLinksAgain)
{
    perdoMantenimento = true;
    Avvio(500, 400);
    ASSERT_TRUE(Avanzo([] { return kline::stato().TentativiFalliti == 29; }, 120000));
    EXPECT_EQ(dialoghi, 0);
    ASSERT_TRUE(Avanzo([this] { return dialoghi == 1; }, 5000));
    EXPECT_EQ(kline::stato().TentativiFalliti, 0);
    EXPECT_EQ(tentativiMentreAperto, 0);
    EXPECT_FALSE(*finestraAbilitata);
    // OK: linked again, the keep-alives answered now.
    ASSERT_TRUE(Avanzo([] { return kline::stato().Collegato && kline::stato().PossoInviare; }, 5000));
    Avanzo([] { return false; }, 5000);
    EXPECT_TRUE(kline::stato().Collegato);
    EXPECT_EQ(dialoghi, 1);
}

// The ECU falling silent under the menu with the model-93 defaults: the dialog after about
// 15 s without an answer (before five attempts, which take twice as long), and meanwhile the
// window takes the keyboard through every attempt; after OK the silence counts anew.
TEST_F(OutAgganciLinea, SilentEcu_TheDialogAfterAbout15s_TheWindowUsableWhileTheLinkIsRetried)
{
    Avvio(3000, 2500);
    const double silenzio = Ammutolisco();
    ASSERT_GE(silenzio, 0);
    bool semprAbilitata = true;
    ASSERT_TRUE(Avanzo([&] {
        semprAbilitata = semprAbilitata && (dialoghi > 0 || finestra->isEnabled());
        return dialoghi == 1;
    }, 40000));
    const double attesa = Mostrato() - silenzio;
    EXPECT_GE(attesa, 15.0);
    EXPECT_LE(attesa, 15.0 + (300 + 50 + 2500) / 1000.0 + 0.1);
    EXPECT_TRUE(semprAbilitata) << "the window held during a retry";
    EXPECT_FALSE(*finestraAbilitata) << "held while the dialog is shown";
    EXPECT_EQ(codici, QList<int>{shell::Tasti::OK});
    // After OK: about 15 s more before it comes again.
    ASSERT_TRUE(Avanzo([this] { return dialoghi == 2; }, 40000));
    EXPECT_GE(Mostrato() - (silenzio + attesa + LetturaDialogo), 15.0);
}

// The linking section of the user's guide, played: the time it gives before the message
// comes, what its OK does, and how to stop trying, which the message itself says too.
TEST_F(OutAgganciLinea, TheUserGuidesLinkingSection_IsWhatTheToolDoes)
{
    QFile guida(QStringLiteral(CARTELLA_DATI "/../docs/user-guide.md"));
    ASSERT_TRUE(guida.open(QIODevice::ReadOnly));
    const QString testo = QString::fromUtf8(guida.readAll());
    const qsizetype inizio = testo.indexOf(QStringLiteral("## Linking and the status line"));
    ASSERT_GE(inizio, 0);
    const QString sezione = testo.mid(inizio, testo.indexOf(QStringLiteral("\n## "), inizio + 1) - inizio).simplified();
    const QRegularExpressionMatch tempo = QRegularExpression(QStringLiteral(R"(answered nothing for about (\d+) s)")).match(sezione);
    ASSERT_TRUE(tempo.hasMatch()) << sezione.toStdString();
    const int secondi = tempo.captured(1).toInt();
    for (const char *frase : {"its Exit button or Esc leaves it", "its OK tries again at once",
                              "To stop trying, leave the screen and press Ctrl+F5 in the main menu to work offline"})
        EXPECT_TRUE(sezione.contains(QLatin1String(frase))) << frase;

    // The ECU falling silent with the link up, the model-93 defaults.
    Avvio(3000, 2500);
    EXPECT_TRUE(Testo().contains(QStringLiteral("Ctrl+F5"))) << Testo().toStdString();
    EXPECT_TRUE(Testo().contains(QStringLiteral("Esc")));
    finestra->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(finestra.get()));
    const double silenzio = Ammutolisco();
    ASSERT_GE(silenzio, 0);
    ASSERT_TRUE(Avanzo([this] { return dialoghi == 1; }, 40000));
    const double mostrato = Mostrato();
    EXPECT_GE(mostrato - silenzio, secondi);
    EXPECT_LE(mostrato - silenzio, secondi + (300 + 50 + 2500) / 1000.0 + 0.1);
    // OK: the next attempt at once.
    const int tentativi = Inizializzazioni();
    ASSERT_TRUE(Avanzo([&] { return Inizializzazioni() > tentativi; }, 1000));
    EXPECT_LT(orologio.secondsSinceMidnight() - chiusoAlle, 0.5);
    // Ctrl+F5 in the main menu while the link is retried: offline, and no attempt after it.
    ASSERT_TRUE(finestra->isEnabled());
    QWidget *fuoco = QApplication::focusWidget();
    ASSERT_NE(fuoco, nullptr);
    QTest::keyClick(fuoco, Qt::Key_F5, Qt::ControlModifier);
    EXPECT_TRUE(shell::stato().ModoOffline);
    const int fermi = Inizializzazioni();
    Avanzo([] { return false; }, 30000);
    EXPECT_EQ(Inizializzazioni(), fermi) << "no attempt offline";
    EXPECT_EQ(dialoghi, 1);
}

// The link lost while the image read's interruption box is open: the link-lost box comes
// over it; once that one is answered and the link is back through an attempt that held the
// window (the box drawn waiting meanwhile), the keys are the interruption box's again, its OK
// focused, so that Enter answers it; nothing is left for the mouse.
TEST_F(OutAgganciLinea, TheBoxUnderTheLinkLostBox_TakesTheKeysBackOnceTheLinkIsBack)
{
    AproFinestra();
    finestra->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(finestra.get()));
    shell::prove::ImpostoVisualizzatore({});   // the program's own boxes, answered by keys
    const QString interruzione = QStringLiteral("The reading of the ECU data was interrupted.");
    // The interruption box in front of the modal windows, and taking the keys.
    const auto interruzioneInFronte = [&] {
        auto *box = dynamic_cast<shell::MsgBox1 *>(QApplication::activeModalWidget());
        return box && box->Messaggio.Caption() == interruzione;
    };
    const auto interruzioneAttiva = [&] { return interruzioneInFronte() && QApplication::activeWindow() == QApplication::activeModalWidget(); };
    std::unique_ptr<provabox::RispostaBox> persa, rimasta;
    enum { Aperta, Persa, Ricollegata } fase = Aperta;
    QTimer sonda;
    QObject::connect(&sonda, &QTimer::timeout, [&] {
        if (fase == Aperta && interruzioneAttiva()) {
            // The link is lost now: the link-lost box, answered by Enter.
            fase = Persa;
            persa = std::make_unique<provabox::RispostaBox>(QList<QList<provabox::Tasto>>{provabox::Invio});
            emit kline::avvisi().richiestaOutAgganci();
        } else if (fase == Persa && persa->domande.size() == 1 && interruzioneInFronte()) {
            // The attempt that links again holds the window, then gives it back.
            fase = Ricollegata;
            persa.reset();
            emit kline::avvisi().finestraAbilitata(false);
            emit kline::avvisi().finestraAbilitata(true);
            rimasta = std::make_unique<provabox::RispostaBox>(QList<QList<provabox::Tasto>>{provabox::Invio});
        }
    });
    sonda.start(10);
    kline::AvvisoInterruzione(interruzione);
    // Real time, with the window system in between: as long as a loaded machine takes, the
    // condition ends the wait.
    ASSERT_TRUE(QTest::qWaitFor([&] { return fase == Ricollegata && !QApplication::activeModalWidget(); }, 60000));
    ASSERT_TRUE(rimasta);
    EXPECT_EQ(rimasta->domande, QStringList{interruzione});
    EXPECT_EQ(rimasta->predefiniti, QStringList{shell::TestoTasto("OK")});
    EXPECT_EQ(rimasta->attivi, QList<bool>{true});
}

// The dialog names the true cause: a port that does not open by its device and the system's
// reason; a silent ECU with the advice to leave the screen only where the screen in front can
// be left (the main window greyed behind the dialog does not count).
using TestoPerdita = AmbienteMenu;

TEST_F(TestoPerdita, TheCauseAndTheWayOut)
{
    RegistroFinte({QStringLiteral("Prova")});
    AproFinestra();
    platform::Form *prova = shell::AproVideata(QStringLiteral("Prova"));
    ASSERT_NE(prova, nullptr);
    auto *esci = new platform::CommandButton(prova);
    esci->setObjectName(QStringLiteral("Esci"));
    esci->show();
    prova->addExitControls({esci});
    const auto testo = [](const char *chiave) { return shell::LeggoTesto(QStringLiteral("OutAgganci"), QLatin1String(chiave)); };
    const struct
    {
        const char *nome;
        bool portaFallita, esciAbilitato, videataAbilitata;
        QString atteso;
    } casi[] = {
        {"SilentEcu", false, true, true, testo("SEGNALAZIONE.0")},
        {"SilentEcuExitGreyed", false, false, true, testo("SEGNALAZIONE.1")},
        {"SilentEcuScreenGreyed", false, true, false, testo("SEGNALAZIONE.1")},
        {"PortNotOpened", true, true, true,
         shell::CompongoTesto(QStringLiteral("OutAgganci"), QStringLiteral("PORTANONAPERTA"),
                              {QStringLiteral("/dev/ttyUSB7"), QStringLiteral("No such file or directory")})},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.nome);
        kline::stato().PortaFallita.reset();
        if (c.portaFallita)
            kline::stato().PortaFallita = kline::StatoLink::PortaNonAperta{QStringLiteral("/dev/ttyUSB7"),
                                                                          QStringLiteral("No such file or directory")};
        esci->setEnabled(c.esciAbilitato);
        prova->setEnabled(c.videataAbilitata);
        // As while the dialog is shown.
        finestra->setEnabled(false);
        EXPECT_EQ(screens::TestoOutAgganci(), c.atteso);
        EXPECT_FALSE(c.atteso.startsWith(u'[')) << c.atteso.toStdString();
        finestra->setEnabled(true);
    }
    EXPECT_NE(testo("SEGNALAZIONE.0"), testo("SEGNALAZIONE.1"));
}

TEST_F(OutAgganciLinea, ItsTextInBothLanguages)
{
    programma.copyDelivered(QStringLiteral("ITALIANO.L93"));
    for (const char *lingua : {"INGLESE", "ITALIANO"}) {
        shell::stato().Lingua = QString::fromLatin1(lingua);
        EXPECT_FALSE(Testo().isEmpty()) << lingua;
    }
    shell::stato().Lingua = QStringLiteral("ITALIANO");
    EXPECT_TRUE(Testo().contains(QStringLiteral("è"))) << Testo().toStdString();
}

} // namespace
