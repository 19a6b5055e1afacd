// The main window and the main menu on screen: caption and status bar, the keys of the
// menu, the options opening their screens, Ctrl+F5, Esc and the status byte.
#include "AmbienteMenu.h"

#include "ecu/programming/BracciProgrammazione.h"
#include "ecu/programming/StatoProgrammazione.h"
#include "kline/Collegamento.h"
#include "kline/Richieste.h"
#include "screens/adaptivity/ScrittureArricchim.h"
#include "screens/shell/Preparazione.h"
#include "shell/Testi.h"
#include "shell/Prove.h"
#include "support/PercorsoMostrato.h"

#include <QApplication>
#include <QFontMetrics>
#include <QTimer>
#include <QtTest/QTest>

namespace {

using namespace screens;

class MenuTest : public AmbienteMenu
{
protected:
    void SetUp() override
    {
        AmbienteMenu::SetUp();
        RegistroFinte({"T_Impianto", "LeggoOrb", "SalvaORB", "VisInf", "TaraturaA"});
    }
};

TEST_F(MenuTest, Load_ShowsTheMenuWithTheEditionsCaptionAndTheGroups)
{
    SeqFasato &menu = AproFinestra();
    EXPECT_EQ(finestra->Caption(), QStringLiteral("Gas injection workshop tool"));
    EXPECT_EQ(menu.TastoGruppo[0].Caption(), QStringLiteral("F1   &Programming"));
    EXPECT_EQ(menu.TastoGruppo[3].Caption(), QStringLiteral("F4   &Utilities"));
    EXPECT_FALSE(menu.BoxOpzioni.Visible());
    EXPECT_EQ(menu.parentWidget(), &finestra->Area);
    EXPECT_TRUE(QFile::exists(programma.file(QStringLiteral("PARAM5B.INI"))));
}

// Values of the link parameters that cannot be taken are told once the window is up, with
// the file and the keys; a file the link takes whole says nothing.
TEST_F(MenuTest, Load_LinkParametersFallenBackToTheirDefault_AreToldWithTheFileAndTheKeys)
{
    struct Caso
    {
        const char *nome;
        QByteArray file;
        QStringList detti;
    };
    const Caso casi[] = {
        {"taken whole", "[5_BAUD]\r\nBAUDRATE=19200\r\n", {}},
        {"two keys fallen back", "[5_BAUD]\r\nBAUDRATE=9600\r\nTempo_TP=abc\r\n",
         {QStringLiteral("PARAM5B.INI holds values the link cannot take (not a number, or outside the range of its "
                         "key): BAUDRATE=9600, Tempo_TP=abc. The link uses the default value of those keys.")}},
        {"a key name damaged", "[5_BAUD]\r\nCo?e_adresse=92\r\nBAUDRATE=19200\r\n",
         {QStringLiteral("PARAM5B.INI holds keys the link does not know (a name damaged or mistyped): Co?e_adresse. "
                         "The link uses the default value of every key the file does not name.")}},
        {"a value refused and a key unknown, in one notice", "[5_BAUD]\r\nTempo_TP=abc\r\nTiniL?=25\r\n",
         {QStringLiteral("(not a number, or outside the range of its key): Tempo_TP=abc. The link uses the default value "
                         "of those keys. ")
          + testsupport::PercorsoMostrato(programma.file(QStringLiteral("PARAM5B.INI")))
          + QStringLiteral(" holds keys the link does not know (a name damaged or mistyped): TiniL?. The link uses the "
                           "default value of every key the file does not name.")}},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        programma.write(QStringLiteral("PARAM5B.INI"), c.file);
        messaggi.clear();
        AproFinestra();
        EXPECT_TRUE(messaggi.isEmpty()) << "not inside the load";
        QCoreApplication::processEvents();
        ASSERT_EQ(messaggi.size(), c.detti.size());
        for (qsizetype i = 0; i < c.detti.size(); ++i)
            EXPECT_TRUE(messaggi[i].endsWith(c.detti[i])) << messaggi[i].toStdString();
        // The next case loads the window afresh, as the fixture's end leaves it.
        finestra.reset();
        shell::ImpostoLettoreParole({});
        shell::AzzeroRegistroVideate();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// An option whose key the language file holds without a text (an untranslated copy) is still
// offered, captioned with its key; one the file does not name is not.
TEST_F(MenuTest, OptionWithoutWords_IsOfferedCaptionedWithItsKey_AnOptionNotNamedIsNot)
{
    SeqFasato &menu = AproFinestra();
    shell::stato().ModoOffline = true;   // no linking in this test
    programma.write(QStringLiteral("PROVA.L93"), "[SeqFasato]\r\nMESSAPUNTO=&Tuning\r\nMESSAPUNTO.0=\r\nMESSAPUNTO.2=RPM signal\r\n");
    shell::stato().Lingua = QStringLiteral("PROVA");
    int codice = platform::key::F1 + 1;
    menu.KeyDown(codice, 0);
    ASSERT_EQ(menu.GruppoAperto(), 1);
    EXPECT_TRUE(menu.TastoOpzione[0].isVisibleTo(&menu));
    EXPECT_EQ(menu.TastoOpzione[0].Caption(), QStringLiteral("Shift+F1   [SeqFasato] MESSAPUNTO.0"));
    EXPECT_FALSE(menu.TastoOpzione[1].isVisibleTo(&menu));
    EXPECT_TRUE(menu.TastoOpzione[2].isVisibleTo(&menu));
    EXPECT_EQ(menu.TastoOpzione[2].Caption(), QStringLiteral("Shift+F3   RPM signal"));
}

TEST_F(MenuTest, FunctionKeys_OpenTheGroupsAndShiftKeysPressTheirOptions)
{
    SeqFasato &menu = AproFinestra();
    shell::stato().ModoOffline = true;   // no linking in this test
    struct Caso
    {
        int tasto;
        int maiuscole;
        int gruppo;
    };
    const Caso casi[] = {{platform::key::F1 + 1, 0, 1}, {platform::key::F1 + 3, 0, 3}, {platform::key::F1, 0, 0},
                         {platform::key::F1 + 4, 0, 0}, {platform::key::F1 + 1, platform::shift::Ctrl, 0}};
    for (const Caso &caso : casi) {
        int codice = caso.tasto;
        menu.KeyDown(codice, caso.maiuscole);
        EXPECT_EQ(menu.GruppoAperto(), caso.gruppo) << caso.tasto;
        EXPECT_TRUE(menu.BoxOpzioni.Visible());
    }
    // A real key on the window reaches the menu too.
    QApplication::setActiveWindow(finestra.get());
    menu.TastoGruppo[0].setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
    EXPECT_EQ(menu.GruppoAperto(), 1);
    EXPECT_EQ(menu.BoxOpzioni.Caption(), QStringLiteral("Tuning"));
    EXPECT_EQ(menu.TastoOpzione[0].Caption(), QStringLiteral("Shift+F1   Installation"));
    EXPECT_TRUE(menu.TastoOpzione[12].Visible());

    int codice = platform::key::F1;
    menu.KeyDown(codice, platform::shift::Shift);
    // Offline the option opens the offline editor, which is not built here: nothing opens.
    EXPECT_FALSE(aperte.contains(QStringLiteral("T_Impianto")));
    EXPECT_EQ(shell::NomeVideataInFronte(), QString());
    RegistroFinte({"ImpiantoOff"});
    codice = platform::key::F1;
    menu.KeyDown(codice, platform::shift::Shift);
    EXPECT_EQ(shell::NomeVideataInFronte(), QStringLiteral("ImpiantoOff"));
}

TEST_F(MenuTest, TuningOptionOnline_OpensTheReadingScreenFirstAndKeepsTheChoice)
{
    SeqFasato &menu = AproFinestra();
    kline::stato().Fase = kline::FaseCollegamento::AttesaAvvio;   // an attempt runs already
    menu.ScelgoGruppo(1);
    menu.ScelgoOpzione(0);
    EXPECT_EQ(shell::NomeVideataInFronte(), QStringLiteral("LeggoOrb"));
    EXPECT_EQ(shell::stato().ModoLettura, 1);
    EXPECT_EQ(shell::stato().OpzioneScelta, 0);
    EXPECT_FALSE(menu.Enabled());
    EXPECT_EQ(shell::MenuCaricato(), &menu);
}

TEST_F(MenuTest, OptionWithItsScreen_OpensItAndUnloadsTheMenu)
{
    SeqFasato &menu = AproFinestra();
    shell::stato().DatiLetti = shell::stato().MappeLette = true;
    kline::stato().Fase = kline::FaseCollegamento::AttesaAvvio;
    menu.ScelgoGruppo(1);
    menu.ScelgoOpzione(0);
    EXPECT_EQ(shell::NomeVideataInFronte(), QStringLiteral("T_Impianto"));
    EXPECT_EQ(shell::MenuCaricato(), nullptr);
}

TEST_F(MenuTest, SaveOpener_WritesTheLabelsAndDisablesTheMenu)
{
    SeqFasato &menu = AproFinestra();
    kline::stato().Fase = kline::FaseCollegamento::AttesaAvvio;
    shell::stato().ParametriModificati = true;
    menu.ScelgoGruppo(1);
    menu.ScelgoGruppo(3);
    platform::Form *salva = shell::VideataInFronte();
    ASSERT_NE(salva, nullptr);
    EXPECT_EQ(shell::NomeVideataInFronte(), QStringLiteral("SalvaORB"));
    EXPECT_EQ(static_cast<QLabel *>(platform::findControl(salva, QStringLiteral("LabMenu")))->text(), QStringLiteral("3"));
    EXPECT_EQ(static_cast<QLabel *>(platform::findControl(salva, QStringLiteral("OpzMenu")))->text(), QString());
    EXPECT_FALSE(menu.Enabled());
}

TEST_F(MenuTest, OpeningAGroupOnlineUnlinked_StartsLinkingOnlyForTheFirstThree)
{
    const std::pair<int, bool> casi[] = {{0, true}, {1, true}, {2, true}, {3, false}};
    for (const auto &[gruppo, collega] : casi) {
        kline::stato().InvioMessaggio.fermo();
        SeqFasato &menu = AproFinestra();
        menu.ScelgoGruppo(gruppo);
        EXPECT_EQ(kline::stato().InvioMessaggio.enabled(), collega) << gruppo;
        EXPECT_EQ(kline::stato().InvioMessaggio.interval(), collega ? 50 : kline::stato().InvioMessaggio.interval());
    }
    shell::stato().ModoOffline = true;
    kline::stato().InvioMessaggio.fermo();
    AproFinestra().ScelgoGruppo(0);
    EXPECT_FALSE(kline::stato().InvioMessaggio.enabled());
}

TEST_F(MenuTest, CtrlF5_SwitchesToOfflineAndBackWithTheCaption)
{
    SeqFasato &menu = AproFinestra();
    int codice = platform::key::F1 + 4;
    menu.KeyDown(codice, platform::shift::Ctrl);
    EXPECT_TRUE(shell::stato().ModoOffline);
    EXPECT_EQ(finestra->Caption(), QStringLiteral("Gas injection workshop tool - offline"));
    EXPECT_EQ(messaggi.last(), QStringLiteral("The tool now works offline, on calibration files."));
    codice = platform::key::F1 + 4;
    menu.KeyDown(codice, platform::shift::Ctrl);
    EXPECT_FALSE(shell::stato().ModoOffline);
    EXPECT_EQ(finestra->Caption(), QStringLiteral("Gas injection workshop tool"));
}

TEST_F(MenuTest, CtrlF5_IsIgnoredInDIAGV1)
{
    shell::ImpostoEdizione(QStringLiteral("93 DIAGV1"));
    SeqFasato &menu = AproFinestra();
    int codice = platform::key::F1 + 4;
    menu.KeyDown(codice, platform::shift::Ctrl);
    EXPECT_FALSE(shell::stato().ModoOffline);
    EXPECT_TRUE(messaggi.isEmpty());
}

TEST_F(MenuTest, Esc_AsksBeforeQuitting)
{
    SeqFasato &menu = AproFinestra();
    for (int r : {shell::Risposta::No, shell::Risposta::Si}) {
        risposta = r;
        int codice = platform::key::Escape;
        menu.KeyDown(codice, 0);
        EXPECT_EQ(messaggi.last(), QStringLiteral("Quit the program?"));
        EXPECT_EQ(fini, r == shell::Risposta::Si ? 1 : 0);
    }
}

TEST_F(MenuTest, ExitOnlineWithChanges_OpensTheSaveInQuitMode)
{
    SeqFasato &menu = AproFinestra();
    shell::stato().GruppoPrecedente = 1;
    shell::stato().MappeModificate = true;
    menu.Uscita();
    EXPECT_EQ(fini, 0);
    EXPECT_TRUE(shell::stato().UscitaRichiesta);
    EXPECT_EQ(shell::NomeVideataInFronte(), QStringLiteral("SalvaORB"));
}

TEST_F(MenuTest, StatusByte_PaintsTheDiagnosticsButton)
{
    SeqFasato &menu = AproFinestra();
    shell::stato().ModoOffline = true;
    menu.ScelgoGruppo(2);
    shell::stato().ModoOffline = false;
    emit kline::avvisi().statoEcu(2);
    EXPECT_EQ(menu.TastoGruppo[2].BackColor(), ColoreAllarme);
    EXPECT_EQ(menu.TastoOpzione[3].BackColor(), ColoreAllarme);
    emit kline::avvisi().statoEcu(0);
    EXPECT_EQ(menu.TastoGruppo[2].BackColor(), ColoreNormale);
    EXPECT_EQ(menu.TastoOpzione[3].BackColor(), ColoreNormale);
}

TEST_F(MenuTest, StatusBar_ShowsTheLinkStateAndClearsTheErrorLineAfterFiveSeconds)
{
    AproFinestra();
    emit kline::avvisi().segnalazione(QStringLiteral("Connected"), kline::ColoreCollegato());
    EXPECT_EQ(finestra->Segnalazione.Caption(), QStringLiteral("Connected"));
    EXPECT_EQ(finestra->Segnalazione.ForeColor(), platform::colour::Blue);
    emit kline::avvisi().segnalazione(QStringLiteral("No answer"), kline::ColoreMancaRisposta());
    EXPECT_EQ(finestra->Segnalazione.ForeColor(), platform::colour::Red);

    emit kline::avvisi().segnalazione1(QStringLiteral("Refused"));
    EXPECT_EQ(finestra->Segnalazione1.Caption(), QStringLiteral("Refused"));
    EXPECT_EQ(finestra->DurataNeg.Interval(), 5000);
    EXPECT_TRUE(finestra->DurataNeg.elapse());
    EXPECT_EQ(finestra->Segnalazione1.Caption(), QString());
    EXPECT_FALSE(finestra->DurataNeg.isRunning());
}

// An error of the link takes the error line for its time whatever its words, also when the
// language file leaves them empty (its key then named): the notice that the ECU holds no whole calibration comes
// back after that time, or at once when the link gives the line back.
TEST_F(MenuTest, StatusBar_AnErrorTakesTheLineForItsTimeEvenWithoutWords_ThenTheEcuNotWholeNotice)
{
    AproFinestra();
    ecu::SegnoCancellazione(ecu::InizioFlashTotale, ecu::InizioFlashTotale + 1, 1);
    ASSERT_TRUE(ecu::statoProgrammazione().EcuNonIntegra);
    ASSERT_EQ(finestra->Segnalazione1.Caption(), ecu::TestoEcuNonIntegra());
    struct Caso
    {
        const char *nome;
        QByteArray riga;   // the error's text in the language file
        QString mostrato;
    };
    const Caso casi[] = {
        {"with its words", "NONSCRITTO=Not written\r\n", QStringLiteral("Not written")},
        {"with an empty text", "NONSCRITTO=\r\n", shell::TestoSostitutivo(QStringLiteral("Arricchim"), QStringLiteral("NONSCRITTO"))},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        programma.write(QStringLiteral("PROVA.L93"), "[Arricchim]\r\n" + c.riga);
        shell::stato().Lingua = QStringLiteral("PROVA");
        const QString nonIntegra = ecu::TestoEcuNonIntegra();
        screens::AvvisoNonScritto();
        EXPECT_EQ(finestra->Segnalazione1.Caption(), c.mostrato);
        EXPECT_TRUE(finestra->DurataNeg.isRunning());
        EXPECT_TRUE(finestra->DurataNeg.elapse());
        EXPECT_EQ(finestra->Segnalazione1.Caption(), nonIntegra);
        EXPECT_FALSE(finestra->DurataNeg.isRunning());
        // The link closed meanwhile gives the line back before the time is out.
        screens::AvvisoNonScritto();
        EXPECT_EQ(finestra->Segnalazione1.Caption(), c.mostrato);
        kline::ChiudoCollegamento();
        EXPECT_EQ(finestra->Segnalazione1.Caption(), nonIntegra);
        EXPECT_FALSE(finestra->DurataNeg.isRunning());
    }
    ecu::SegnoAreaScritta(ecu::InizioFlashTotale, ecu::FineFlashTotale);
    EXPECT_EQ(finestra->Segnalazione1.Caption(), QString());
}

// A long text on the status line is read whole: it goes on two lines in a smaller type
// rather than being cut, and its tool tip holds it.
TEST_F(MenuTest, StatusBar_ALongTextIsShownWhole)
{
    AproFinestra();
    finestra->resize(1024, 720);
    emit kline::avvisi().segnalazione(QStringLiteral("Connected (19200, 20 )"), kline::ColoreCollegato());
    const QString lungo = QStringLiteral("The ECU refused the security key: check CHIAVEACCESSO in VARODEX93.INI "
                                         "(8 hexadecimal digits) and the tester identity IDENTITATESTER, then link again.");
    emit kline::avvisi().segnalazione1(lungo);
    for (platform::Label *l : {&finestra->Segnalazione, &finestra->Segnalazione1}) {
        const QRect ingombro = QFontMetrics(l->font()).boundingRect(QRect(0, 0, l->width(), l->height()), Qt::TextWordWrap,
                                                                    l->Caption());
        EXPECT_LE(ingombro.height(), l->height()) << l->Caption().toStdString();
        EXPECT_LE(ingombro.width(), l->width()) << l->Caption().toStdString();
        EXPECT_EQ(l->toolTip(), l->Caption());
        EXPECT_LE(l->x() + l->width(), finestra->IconaEdizione.x());
    }
    EXPECT_TRUE(finestra->Segnalazione1.wordWrap());
    // The link state takes what its text needs, the rest goes to the second line.
    EXPECT_LT(finestra->Segnalazione.width(), finestra->Segnalazione1.width());
}

TEST_F(MenuTest, LinkNotices_DisableTheWindowAndShowTheBusyPointer)
{
    AproFinestra();
    emit kline::avvisi().finestraAbilitata(false);
    EXPECT_FALSE(finestra->Enabled());
    emit kline::avvisi().finestraAbilitata(true);
    EXPECT_TRUE(finestra->Enabled());
    emit kline::avvisi().puntatoreOccupato(true);
    EXPECT_TRUE(platform::hourglassShown());
    emit kline::avvisi().puntatoreOccupato(false);
    EXPECT_FALSE(platform::hourglassShown());
}

TEST_F(MenuTest, ClosingTheWindow_AsksTheScreenInFront)
{
    SeqFasato &menu = AproFinestra();
    menu.ScelgoGruppo(2);
    menu.ScelgoOpzione(0);
    platform::Form *info = shell::VideataInFronte();
    ASSERT_NE(info, nullptr);
    info->Unload = [](bool &annulla) { annulla = true; };
    EXPECT_FALSE(finestra->close());
    info->Unload = [](bool &) {};
    EXPECT_TRUE(finestra->close());
}

// The screen chosen before the image read takes the menu's place when the read hands it
// over, and holds the keyboard: its first control has the focus, and Esc no longer reaches
// the menu's quit question.
TEST_F(MenuTest, ScreenOpenedAfterTheRead_UnloadsTheMenuAndTakesTheFocus)
{
    shell::RegistroVideata(QStringLiteral("T_Impianto"), [](QWidget *parent) {
        auto videata = std::make_unique<VideataFinta>(parent);
        (new platform::TextBox(videata.get()))->setObjectName(QStringLiteral("Primo"));
        return videata;
    });
    SeqFasato &menu = AproFinestra();
    QApplication::setActiveWindow(finestra.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(finestra.get()));
    Q_UNUSED(menu);
    shell::stato().ModoOffline = false;
    screens::AproVoceScelta(1, 0);
    ASSERT_EQ(shell::NomeVideataInFronte(), QStringLiteral("T_Impianto"));
    EXPECT_EQ(shell::MenuCaricato(), nullptr);
    QWidget *fuoco = QApplication::focusWidget();
    ASSERT_NE(fuoco, nullptr);
    EXPECT_EQ(fuoco->objectName(), QStringLiteral("Primo"));
}

TEST_F(MenuTest, ImageReadForTheDiagnosticsGroup_OpensTheFaultMemoryScreenWhateverOptionWasLast)
{
    RegistroFinte({QStringLiteral("Diagnostica"), QStringLiteral("VisInf")});
    AproFinestra();
    shell::stato().ModoOffline = false;
    screens::AproVoceScelta(shell::Gruppo::Diagnostica, 0);
    EXPECT_EQ(shell::NomeVideataInFronte(), QStringLiteral("Diagnostica"));
}

TEST_F(MenuTest, QuitQuestion_OnlyWithNoScreenInFront)
{
    RegistroFinte({QStringLiteral("VisInf")});
    risposta = shell::Risposta::No;
    SeqFasato &menu = AproFinestra();
    menu.ChiedoUscita();
    EXPECT_EQ(messaggi.size(), 1);
    platform::Form *videata = shell::AproVideata(QStringLiteral("VisInf"));
    ASSERT_NE(videata, nullptr);
    menu.ChiedoUscita();
    EXPECT_EQ(messaggi.size(), 1);
}

} // namespace

namespace {

TEST_F(MenuTest, NoticesOfExchangesGivenUp_WaitForTheEventToEndThenOneBoxHoldsThemAll)
{
    AproFinestra();
    emit kline::avvisi().operazioneInterrotta(QStringLiteral("first"));
    emit kline::avvisi().operazioneInterrotta(QStringLiteral("second"));
    // Not inside the answer or timer event that gave them up.
    EXPECT_TRUE(messaggi.isEmpty());
    QCoreApplication::processEvents();
    EXPECT_EQ(messaggi, QStringList{QStringLiteral("first\n\nsecond")});
    QCoreApplication::processEvents();
    EXPECT_EQ(messaggi.size(), 1);
}

} // namespace

namespace {

// A link-up that finds ECU software needing an update: the screen in front leaves, then the
// notice, once the link's event has ended; current software leaves the screen alone.
TEST_F(MenuTest, SoftwareNeedingAnUpdateAtALinkUp_ClosesTheScreenInFrontThenTellsIt)
{
    AproFinestra();
    kline::stato().LivelloCaricatore = 14;
    kline::stato().VersioneSoftware = 5;
    ASSERT_NE(shell::AproVideata(QStringLiteral("T_Impianto")), nullptr);
    kline::ProseguoDopoCollegamento();
    EXPECT_EQ(shell::NomeVideataInFronte(), QStringLiteral("T_Impianto")) << "not inside the link's event";
    EXPECT_TRUE(messaggi.isEmpty());
    QCoreApplication::processEvents();
    EXPECT_EQ(shell::NomeVideataInFronte(), QString());
    ASSERT_EQ(messaggi.size(), 1);
    EXPECT_EQ(messaggi[0], shell::LeggoTesto(QStringLiteral("SEGNALAZIONI"), QStringLiteral("SEGNALAZIONE_83")));

    kline::stato().VersioneSoftware = 24;
    ASSERT_NE(shell::AproVideata(QStringLiteral("T_Impianto")), nullptr);
    kline::ProseguoDopoCollegamento();
    QCoreApplication::processEvents();
    EXPECT_EQ(shell::NomeVideataInFronte(), QStringLiteral("T_Impianto"));
    EXPECT_EQ(messaggi.size(), 1);
}

} // namespace

namespace {

// A notice given while a question is open (a write refused during the leaving's question) is
// not shown over it: it comes once the question has been answered, one box at a time.
TEST_F(MenuTest, NoticeGivenWhileAQuestionIsOpen_WaitsForItsAnswer)
{
    AproFinestra();
    QStringList ordine;
    int aperte = 0, sovrapposte = 0;
    shell::prove::ImpostoVisualizzatore([&](const QString &testo, int, const QString &, int) {
        sovrapposte += aperte > 0 ? 1 : 0;
        ++aperte;
        ordine << testo;
        if (testo == QLatin1String("question")) {
            // The link runs while the question waits: its notice arrives meanwhile.
            emit kline::avvisi().operazioneInterrotta(QStringLiteral("refused"));
            for (int i = 0; i < 3; ++i)
                QCoreApplication::processEvents();
        }
        --aperte;
        return shell::Risposta::Si;
    });
    EXPECT_EQ(shell::VisualizzoMessaggio(QStringLiteral("question"), shell::Tasti::SiNo, QString()), shell::Risposta::Si);
    EXPECT_EQ(ordine, QStringList{QStringLiteral("question")});
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(ordine, (QStringList{QStringLiteral("question"), QStringLiteral("refused")}));
    EXPECT_EQ(sovrapposte, 0);
}

// A question open over the main window while the link is being rebuilt: the window holds it,
// its buttons give way to the reason, and come back with the link.
TEST_F(MenuTest, QuestionOpenWhileTheLinkIsRebuilt_SaysWhyItCannotBeAnsweredUntilTheLinkIsBack)
{
    AproFinestra();
    finestra->activateWindow();
    QApplication::setActiveWindow(finestra.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(finestra.get()));
    shell::prove::ImpostoVisualizzatore({});
    const QString motivo = shell::LeggoTesto(QStringLiteral("MsgBox1"), QStringLiteral("ATTESA.COLLEGAMENTO"));
    ASSERT_FALSE(motivo.isEmpty());
    bool controllato = false;
    QTimer::singleShot(0, [&] {
        auto *box = dynamic_cast<shell::MsgBox1 *>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->Tasto(0).isVisible());
        EXPECT_FALSE(box->Attesa.isVisible());
        emit kline::avvisi().finestraAbilitata(false);
        EXPECT_FALSE(box->isEnabled());
        EXPECT_TRUE(box->Attesa.isVisible());
        EXPECT_EQ(box->Attesa.Caption(), motivo);
        EXPECT_FALSE(box->Tasto(0).isVisible());
        EXPECT_FALSE(box->Tasto(1).isVisible());
        // A click where Yes stood does nothing.
        QTest::mouseClick(box, Qt::LeftButton, {}, box->Tasto(0).geometry().center());
        EXPECT_EQ(QApplication::activeModalWidget(), box);
        emit kline::avvisi().finestraAbilitata(true);
        EXPECT_TRUE(box->isEnabled());
        EXPECT_FALSE(box->Attesa.isVisible());
        EXPECT_TRUE(box->Tasto(0).isVisible());
        controllato = true;
        QTest::mouseClick(&box->Tasto(0), Qt::LeftButton);
    });
    EXPECT_EQ(shell::VisualizzoMessaggio(QStringLiteral("Save the changes?"), shell::Tasti::SiNo, QString()),
              shell::Risposta::Si);
    EXPECT_TRUE(controllato);
}

// The question held with the window while the link is rebuilt hides its buttons whatever the
// language file gives for the reason: an empty text or none, the reason's key named for both.
TEST_F(MenuTest, QuestionOpenWhileTheLinkIsRebuilt_HidesItsButtonsAlsoWhenTheReasonHasNoWords)
{
    AproFinestra();
    finestra->activateWindow();
    QApplication::setActiveWindow(finestra.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(finestra.get()));
    shell::prove::ImpostoVisualizzatore({});
    struct Caso
    {
        const char *nome;
        QByteArray file;
        QString motivo;
    };
    const Caso casi[] = {
        {"an empty text", "[MsgBox1]\r\nATTESA.COLLEGAMENTO=\r\n",
         shell::TestoSostitutivo(QStringLiteral("MsgBox1"), QStringLiteral("ATTESA.COLLEGAMENTO"))},
        {"no text", "[MsgBox1]\r\n",
         shell::TestoSostitutivo(QStringLiteral("MsgBox1"), QStringLiteral("ATTESA.COLLEGAMENTO"))},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        programma.write(QStringLiteral("PROVA.L93"), c.file);
        shell::stato().Lingua = QStringLiteral("PROVA");
        bool controllato = false;
        QTimer::singleShot(0, [&] {
            auto *box = dynamic_cast<shell::MsgBox1 *>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            emit kline::avvisi().finestraAbilitata(false);
            EXPECT_FALSE(box->isEnabled());
            EXPECT_TRUE(box->Attesa.isVisible());
            EXPECT_EQ(box->Attesa.Caption(), c.motivo);
            EXPECT_FALSE(box->Tasto(0).isVisible());
            EXPECT_FALSE(box->Tasto(1).isVisible());
            emit kline::avvisi().finestraAbilitata(true);
            EXPECT_FALSE(box->Attesa.isVisible());
            EXPECT_TRUE(box->Tasto(0).isVisible());
            controllato = true;
            QTest::mouseClick(&box->Tasto(1), Qt::LeftButton);
        });
        EXPECT_EQ(shell::VisualizzoMessaggio(QStringLiteral("Save the changes?"), shell::Tasti::SiNo, QString()),
                  shell::Risposta::No);
        EXPECT_TRUE(controllato);
    }
}

} // namespace
