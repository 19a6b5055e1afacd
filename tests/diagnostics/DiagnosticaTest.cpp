// The diagnostics screen end to end: the real link on a fake line to the simulated ECU (its
// frames, its installation set and its fault memory), the delivered texts and diagnostics
// database, the fake clock. Offscreen.
#include "SchermoDiagnostica.h"
#include "support/CatalogoGuasto.h"
#include "support/RispostaBox.h"
#include "support/TestiSenzaChiave.h"

#include "catalog/Catalogo.h"
#include "catalog/Database.h"
#include "catalog/Funzioni.h"
#include "diagnostics/DatabaseDiagnostica.h"
#include "shell/File.h"
#include "shell/Testi.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <cerrno>
#include <cstring>

using namespace diagnostics;
using ecusim::TipoGuasto;

using provadiagnostica::SchermoDiagnostica;

TEST_F(SchermoDiagnostica, Load_InstallationSetThenListThenFirstContext_ThenTheKeepAliveEvery300ms)
{
    Apro();
    const QList<QByteArray> attese = {B({0x21, 0xC5}), B({0x18, 0x00, 0xFF, 0x00}), B({0x17, 0x11, 0x05})};
    EXPECT_EQ(Lette(), attese) << Traccia();
    EXPECT_TRUE(diagnostics::stato().TabellaDiagnosiPronta);
    EXPECT_EQ(ecu::parametri().NumeroCilindri.Valore, 4) << "the installation set stored";
    EXPECT_EQ(schermo->NErrori.Caption(), QStringLiteral("3"));
    ASSERT_EQ(schermo->MappaErrori.Rows(), 4);
    const struct { const char *codice; platform::Colour cella; } righe[] = {
        {"P1105", platform::colour::Red}, {"P1120", platform::colour::Yellow}, {"P1335", platform::colour::White}};
    for (int r = 1; r <= 3; ++r) {
        EXPECT_EQ(schermo->MappaErrori.TextMatrix(r, 0), QLatin1String(righe[r - 1].codice));
        EXPECT_EQ(schermo->MappaErrori.cellBackColor(r, 3), righe[r - 1].cella) << r;
    }
    EXPECT_EQ(schermo->MappaErrori.TextMatrix(1, 1), QStringLiteral("Manifold pressure sensor"));
    EXPECT_EQ(schermo->MappaErrori.TextMatrix(1, 3), QStringLiteral("Present"));
    EXPECT_EQ(schermo->MappaErrori.TextMatrix(0, 2), D93("MAPPAERRORI.2"));
    EXPECT_EQ(schermo->MappaErrori.Row(), 1);
    EXPECT_TRUE(schermo->ContestoAss.Text().startsWith(QStringLiteral("- P1105 -\nGas pressure 100.0 mbar\n")))
        << schermo->ContestoAss.Text().toStdString();
    EXPECT_TRUE(schermo->ContestoAss.Text().endsWith(QStringLiteral("Fuel back to petrol\nOccurrences 3")));
    EXPECT_EQ(schermo->GuidaDiagnosi.Text(),
              QStringLiteral("- P1105 -\nCheck the wiring and the connector of: manifold pressure sensor.\n"
                             "The signal is above its highest value: look for a short circuit to the supply.\n"));
    EXPECT_TRUE(schermo->Cancella.Enabled());
    EXPECT_TRUE(schermo->Calibrazione.Visible());
    EXPECT_EQ(schermo->Calibrazione.Enabled(), kline::stato().CentralinaModificabile);

    const qsizetype prima = ecu.richieste.size();
    ponte->avanzo(1500);
    EXPECT_EQ(Lette(), attese) << "nothing but the keep-alive";
    const qsizetype mantenimenti = ecu.richieste.size() - prima;
    EXPECT_GE(mantenimenti, 4);
    EXPECT_LE(mantenimenti, 6);
}

// A diagnostics database rebuilt by an earlier build of the table (the link-up's) is told at
// the screen's opening, naming the file and the copy of the damaged one.
TEST_F(SchermoDiagnostica, Opening_TellsTheDatabaseRebuiltSinceItWasLastTold)
{
    const QString file = PercorsoDBDiagnostica();
    diagnostics::stato().DatabaseRiparato = RiparazioneDatabase{file, catalog::CopiaDanneggiata(file), 0};
    provacatalogo::AvvisiRaccolti avvisi;
    Apro();
    const QStringList detti = avvisi.testi.filter(QStringLiteral("was damaged"));
    ASSERT_EQ(detti.size(), 1) << avvisi.testi.join(u'\n').toStdString();
    EXPECT_TRUE(detti[0].contains(shell::PercorsoMostrato(catalog::CopiaDanneggiata(file)))) << detti[0].toStdString();
    EXPECT_FALSE(diagnostics::stato().DatabaseRiparato) << "told once";
}

TEST_F(SchermoDiagnostica, RowChange_AsksForThatRowsContext_TheBoxesShowIt)
{
    Apro();
    schermo->MappaErrori.setRow(2);
    ASSERT_TRUE(Avanzo([this] { return Inattivo() && Richieste(0x17) == 2; })) << Traccia();
    EXPECT_EQ(Lette().last(), B({0x17, 0x11, 0x20}));
    EXPECT_TRUE(schermo->ContestoAss.Text().startsWith(QStringLiteral("- P1120 -\nGas pressure 40.0 mbar\n")));
    EXPECT_TRUE(schermo->GuidaDiagnosi.Text().contains(QStringLiteral("below its lowest value")));
    EXPECT_EQ(schermo->MappaErrori.RowSel(), 2);
}

TEST_F(SchermoDiagnostica, Clear_AnsweredNoSendsNothing_YesEmptiesTheMemoryAndTheGrid)
{
    Apro();
    risposta = shell::Risposta::No;
    schermo->Cancella.Click();
    ponte->avanzo(500);
    EXPECT_EQ(Richieste(0x14), 0);
    ASSERT_EQ(domande.size(), 1);
    EXPECT_EQ(domande[0], QStringLiteral("Clear every fault stored in the ECU memory?"));

    risposta = shell::Risposta::Si;
    schermo->Cancella.Click();
    ASSERT_TRUE(Avanzo([this] { return Inattivo() && Richieste(0x14) == 1; })) << Traccia();
    EXPECT_EQ(Lette().last(), B({0x14, 0xFF, 0x00}));
    EXPECT_TRUE(ecu.guasti().guasti.empty());
    EXPECT_EQ(schermo->MappaErrori.Rows(), 1);
    EXPECT_EQ(schermo->NErrori.Caption(), QStringLiteral("0")) << "the memory is empty: no stored faults";
    EXPECT_EQ(schermo->ContestoAss.Text(), QString());
    EXPECT_FALSE(schermo->Cancella.Enabled());
    EXPECT_EQ(Richieste(0x18), 1) << "the list is not read again";

    // Read again: the empty memory, no context asked.
    schermo->Rileggi.Click();
    ASSERT_TRUE(Avanzo([this] { return Inattivo() && Richieste(0x18) == 2; }));
    EXPECT_EQ(schermo->NErrori.Caption(), QStringLiteral("0"));
    EXPECT_EQ(Richieste(0x17), 1);
}

TEST_F(SchermoDiagnostica, Report_MakesTheFolderAndWritesEveryCodeWithItsContext)
{
    Apro();
    ASSERT_FALSE(QDir(CartellaReport()).exists());
    schermo->MemErrori.Click();
    ASSERT_TRUE(Avanzo([this] { return Inattivo() && Richieste(0x17) >= 4; })) << Traccia();
    const QList<QByteArray> lette = Lette();
    EXPECT_EQ(lette.mid(3, 4), (QList<QByteArray>{B({0x18, 0x00, 0xFF, 0x00}), B({0x17, 0x11, 0x05}),
                                                   B({0x17, 0x11, 0x20}), B({0x17, 0x13, 0x35})}));
    const QByteArray report = Report();
    EXPECT_TRUE(report.startsWith("14/12/2026\r\n\r\nHardware code: ")) << report.left(40).toStdString();
    EXPECT_TRUE(report.contains("\r\nStored faults = 3\r\n\r\n" + QByteArray(80, '-') + "\r\nP1105 - MANIFOLD PRESSURE SENSOR\r\n"));
    EXPECT_TRUE(report.contains("\r\nP1120 - THROTTLE POSITION SENSOR\r\nType = Signal too low\r\nState = Stored, not present now\r\n"));
    // P1335 recorded no reading: those are absent, while its water temperature and supply
    // (byte 10) are written as the screen shows them.
    const QByteArray contestoP1335 = (D93("CONTESTO.0") + QStringLiteral(" \r\n") + D93("CONTESTO.1") + QStringLiteral(" \r\n")
                                      + D93("CONTESTO.7") + QStringLiteral(" 1 ") + D93("MISURA.3") + QStringLiteral("\r\n")
                                      + D93("CONTESTO.4") + QStringLiteral(" \r\n") + D93("CONTESTO.5") + QStringLiteral(" \r\n")
                                      + D93("CONTESTO.6") + QStringLiteral(" \r\n") + D93("CONTESTO.8") + u' '
                                      + D93("ALIMENTAZIONE.1") + QStringLiteral("\r\n") + D93("CONTESTO.9") + QStringLiteral(" \r\n"))
                                         .toUtf8();
    EXPECT_TRUE(report.endsWith(contestoP1335)) << report.right(200).toStdString();
    EXPECT_EQ(report.count(QByteArray(80, '-')), 3);
    EXPECT_EQ(schermo->Segnalazione1.Caption(), D93("SEGNALAZIONE1.6") + u' ' + PercorsoReport());
    EXPECT_TRUE(schermo->ContestoAss.Text().startsWith(QStringLiteral("- P1105 -"))) << "the first code's context";
}

TEST_F(SchermoDiagnostica, ReportWhoseContextAnswerIsLost_IsWrittenAgainWholeAfterTheLinkIsRebuilt)
{
    Apro();
    // The second context answer of the report does not come.
    ecu.aggiungoRegola({0x17, -1, TipoGuasto::Silenzio, 0, 1, 1});
    schermo->MemErrori.Click();
    // The load's context, two of the report, then the list again after the rebuild and the
    // report's three contexts.
    ASSERT_TRUE(Avanzo([this] { return Inattivo() && Richieste(0x18) == 3 && Richieste(0x17) == 6; })) << Traccia();
    EXPECT_EQ(Richieste(0x21), 2) << "the start list sent again";
    EXPECT_EQ(schermo->Segnalazione1.Caption(), D93("SEGNALAZIONE1.6") + u' ' + PercorsoReport());
    const QByteArray report = Report();
    EXPECT_EQ(report.count("Stored faults = 3"), 1);
    EXPECT_EQ(report.count(QByteArray(80, '-')), 3);
    EXPECT_TRUE(report.endsWith("Occurrences \r\n"));
}

TEST_F(SchermoDiagnostica, NoStoredFault_HeaderRowAlone_NoContextAsked_TheReportHoldsItsHeader)
{
    ecu.guasti().guasti.clear();
    Apro();
    EXPECT_EQ(schermo->MappaErrori.Rows(), 1);
    EXPECT_EQ(schermo->NErrori.Caption(), QStringLiteral("0"));
    EXPECT_EQ(Richieste(0x17), 0);
    schermo->MemErrori.Click();
    ASSERT_TRUE(Avanzo([this] { return Inattivo() && Richieste(0x18) == 2; }));
    const QByteArray report = Report();
    EXPECT_EQ(report.count("\r\n"), 14);
    EXPECT_TRUE(report.endsWith("Stored faults = 0\r\n"));
    EXPECT_EQ(schermo->Segnalazione1.Caption(), QString()) << "no end message";
}

TEST_F(SchermoDiagnostica, SixtyStoredFaults_TheRowsOfTheCodesCarried_TheCountAsReceived)
{
    // One frame carries 41 codes of the 60.
    ecu.guasti().Molti(60);
    Apro();
    EXPECT_EQ(schermo->MappaErrori.Rows(), 42);
    // The count says that only the codes listed could be read.
    EXPECT_EQ(schermo->NErrori.Caption(), D93("NERRORI.PARZIALE").arg(60).arg(41));
    EXPECT_EQ(schermo->MappaErrori.TextMatrix(41, 0), QStringLiteral("P2028"));
}

TEST_F(SchermoDiagnostica, ClearRefused_Told_TheListAndTheCountStay_AClearThatWorksThenTakesTheMessageAway)
{
    Apro();
    ecu.aggiungoRegola({0x14, -1, TipoGuasto::Negativa, 0x22, 0, 1});
    risposta = shell::Risposta::Si;
    schermo->Cancella.Click();
    ASSERT_TRUE(Avanzo([this] { return Inattivo() && Richieste(0x14) == 1; })) << Traccia();
    EXPECT_EQ(schermo->Segnalazione1.Caption(), D93("SEGNALAZIONE1.11"));
    EXPECT_EQ(schermo->NErrori.Caption(), QStringLiteral("3"));
    EXPECT_EQ(schermo->MappaErrori.Rows(), 4);
    EXPECT_TRUE(schermo->isEnabled());
    ASSERT_TRUE(schermo->Cancella.Enabled());

    // The ECU takes the second one: the empty list and the line agree.
    schermo->Cancella.Click();
    ASSERT_TRUE(Avanzo([this] { return Inattivo() && Richieste(0x14) == 2; })) << Traccia();
    EXPECT_TRUE(ecu.guasti().guasti.empty());
    EXPECT_EQ(schermo->NErrori.Caption(), QStringLiteral("0"));
    EXPECT_EQ(schermo->MappaErrori.Rows(), 1);
    EXPECT_EQ(schermo->Segnalazione1.Caption(), QString());
    EXPECT_TRUE(schermo->isEnabled());
}

TEST_F(SchermoDiagnostica, ClearUnanswered_Told_TheListReadAgainAfterTheRebuildShowsWhatTheEcuStores)
{
    Apro();
    // The ECU clears its memory and its answer is lost.
    ecu.aggiungoRegola({0x14, -1, TipoGuasto::Silenzio, 0, 0, 1});
    risposta = shell::Risposta::Si;
    const int letture = Richieste(0x18);
    schermo->Cancella.Click();
    ASSERT_TRUE(Avanzo([this] { return Richieste(0x14) == 1 && !kline::stato().Collegato; })) << Traccia();
    EXPECT_EQ(schermo->Segnalazione1.Caption(), D93("SEGNALAZIONE1.14"));
    EXPECT_TRUE(schermo->Esci.Enabled());
    ASSERT_TRUE(Avanzo([&] { return Inattivo() && Richieste(0x18) == letture + 1; })) << Traccia();
    EXPECT_EQ(Richieste(0x14), 1) << "not sent again by itself";
    EXPECT_EQ(schermo->NErrori.Caption(), QStringLiteral("0"));
    EXPECT_EQ(schermo->MappaErrori.Rows(), 1);
    EXPECT_EQ(schermo->Segnalazione1.Caption(), D93("SEGNALAZIONE1.14"));
    EXPECT_TRUE(schermo->isEnabled());
    EXPECT_TRUE(schermo->Esci.Enabled());
}

TEST_F(SchermoDiagnostica, ReportOverSixtyListedCodes_Fills51RowsAndStopsAfterEntry50)
{
    ecu.guasti().Molti(60);
    Apro();
    // The list answer of 60 codes handed over as the dispatcher would, were it one frame: the
    // ECU's own answer (41 codes) does not come.
    ecu.aggiungoRegola({0x18, -1, TipoGuasto::Silenzio, 0, 0, 1});
    schermo->MemErrori.Click();
    ASSERT_TRUE(Avanzo([this] { return kline::stato().CodiceRichiesta == CodiceLetturaGuasti && Richieste(0x18) == 2; }));
    QByteArray lista = B({0x58, 60});
    for (int i = 0; i < 60; ++i)
        lista += B({0x20, i, 0x60});
    kline::AnalizzoRisposta(lista);
    EXPECT_EQ(schermo->MappaErrori.Rows(), 52);
    EXPECT_EQ(schermo->NErrori.Caption(), D93("NERRORI.PARZIALE").arg(60).arg(51));
    ASSERT_TRUE(Avanzo([this] { return Inattivo() && Richieste(0x17) >= 52; })) << Traccia();
    const QByteArray report = Report();
    EXPECT_TRUE(report.contains("Stored faults = 60\r\n"));
    EXPECT_EQ(report.count(QByteArray(80, '-')), 51);
    EXPECT_TRUE(report.contains("P2032 - "));
    EXPECT_FALSE(report.contains("P2033 - "));
}

TEST_F(SchermoDiagnostica, ListAnnouncingMoreThanItCarries_ListsOnlyWholeEntries)
{
    ecu.guasti().conteggio = 5;
    Apro();
    EXPECT_EQ(schermo->MappaErrori.Rows(), 4);
    EXPECT_EQ(schermo->NErrori.Caption(), D93("NERRORI.PARZIALE").arg(5).arg(3));
    EXPECT_FALSE(Lette().contains(B({0x17, 0x00, 0x00})));
}

TEST_F(SchermoDiagnostica, ShortContextAnswer_EndsTheStepWithEmptyValues_NoRebuild)
{
    ecu.guasti().lunghezzaContesto = 2;
    const int persi = ambiente->registro.persi;
    Apro();
    EXPECT_TRUE(schermo->ContestoAss.Text().startsWith(QStringLiteral("- P1105 -\nGas pressure \n")))
        << schermo->ContestoAss.Text().toStdString();
    ponte->avanzo(2000);
    EXPECT_EQ(ambiente->registro.persi, persi);
    EXPECT_EQ(Richieste(0x17), 1);
}

TEST_F(SchermoDiagnostica, NegativeAnswerToTheList_EnablesTheScreenAndRetriesNothing)
{
    ecu.aggiungoRegola({0x18, -1, TipoGuasto::Negativa, 0x22, 0, 1});
    da = ecu.richieste.size();
    schermo = new screens::Diagnostica;
    ASSERT_TRUE(Avanzo([this] { return Inattivo() && Richieste(0x18) == 1; })) << Traccia();
    ponte->avanzo(2000);
    EXPECT_EQ(Richieste(0x18), 1);
    EXPECT_TRUE(schermo->isEnabled());
    EXPECT_EQ(schermo->MappaErrori.Rows(), 1);
}

TEST_F(SchermoDiagnostica, ListAnswerLost_DisablesClearingAndReadsTheListAgainAfterTheRebuild)
{
    ecu.aggiungoRegola({0x18, -1, TipoGuasto::Silenzio, 0, 0, 1});
    da = ecu.richieste.size();
    schermo = new screens::Diagnostica;
    ASSERT_TRUE(Avanzo([this] { return Richieste(0x18) == 1 && !kline::stato().Collegato; })) << Traccia();
    EXPECT_FALSE(schermo->Cancella.Enabled());
    EXPECT_TRUE(schermo->Esci.Enabled());
    EXPECT_TRUE(schermo->isEnabled());
    ASSERT_TRUE(Avanzo([this] { return Inattivo() && Richieste(0x17) == 1; })) << Traccia();
    EXPECT_EQ(Richieste(0x21), 2);
    EXPECT_EQ(schermo->MappaErrori.Rows(), 4);
}

// The clearing's question in the program's own box: No has the focus, so a click of Cancella
// followed by a stray Enter clears nothing; Yes chosen on purpose clears.
TEST_F(SchermoDiagnostica, Clear_ByTheMouseAndTheKeys_AStrayEnterClearsNothing)
{
    Apro();
    schermo->show();
    QApplication::setActiveWindow(schermo);
    ASSERT_TRUE(QTest::qWaitForWindowActive(schermo.data()));
    const std::size_t guasti = ecu.guasti().guasti.size();
    ASSERT_GT(guasti, 0u);
    {
        provabox::RispostaBox box({provabox::Invio});
        QTest::mouseClick(&schermo->Cancella, Qt::LeftButton);
        EXPECT_EQ(box.domande, QStringList{shell::TestoSegnalazioni("SEGNALAZIONE_60")});
        EXPECT_EQ(box.predefiniti, QStringList{shell::TestoTasto("NO")});
    }
    ponte->avanzo(1000);
    EXPECT_EQ(Richieste(0x14), 0);
    EXPECT_EQ(ecu.guasti().guasti.size(), guasti);
    ASSERT_TRUE(QTest::qWaitForWindowActive(schermo.data()));
    {
        provabox::RispostaBox box({provabox::AltroInvio});
        QTest::mouseClick(&schermo->Cancella, Qt::LeftButton);
        EXPECT_EQ(box.domande.size(), 1);
    }
    ASSERT_TRUE(Avanzo([this] { return Inattivo() && Richieste(0x14) == 1; })) << Traccia();
    EXPECT_TRUE(ecu.guasti().guasti.empty());
}

TEST_F(SchermoDiagnostica, EscWithShiftDoesNothing_EscLeavesToTheMenu_AlsoAfterAClearing)
{
    Apro();
    schermo->show();
    QApplication::setActiveWindow(schermo);
    ASSERT_TRUE(QTest::qWaitForWindowActive(schermo.data()));
    // The clearing disables its button: the keyboard stays with the screen.
    schermo->Cancella.setFocus();
    schermo->Cancella.Click();
    ASSERT_TRUE(Avanzo([this] { return Inattivo() && Richieste(0x14) == 1; }));
    QWidget *fuoco = QApplication::focusWidget();
    ASSERT_TRUE(fuoco && (fuoco == schermo || schermo->isAncestorOf(fuoco)));

    QTest::keyClick(fuoco, Qt::Key_Escape, Qt::ShiftModifier);
    EXPECT_EQ(shell::stato().VideataAttiva, screens::CodiceDiagnostica);
    schermo->Esci.setEnabled(false);
    QTest::keyClick(fuoco, Qt::Key_Escape);
    EXPECT_EQ(shell::stato().VideataAttiva, screens::CodiceDiagnostica) << "Esci disabled";
    schermo->Esci.setEnabled(true);
    QTest::keyClick(fuoco, Qt::Key_Escape);
    EXPECT_EQ(shell::stato().VideataAttiva, 0);
    EXPECT_EQ(kline::stato().SequenzaMessaggi.PosizioneLista, -1);
}

TEST_F(SchermoDiagnostica, LeavingWithTheCalibrationChanged_OpensTheSaveScreenWithMenuCode2)
{
    RegistroMenuESalvataggio();
    for (bool cambiata : {false, true}) {
        Apro();
        schermo->CalibrazioneCambiata = cambiata;
        schermo->Esci.Click();
        EXPECT_EQ(shell::stato().VideataAttiva, 0);
        ASSERT_TRUE(shell::MenuCaricato());
        const QString fronte = shell::NomeVideataInFronte();
        if (!cambiata) {
            EXPECT_EQ(fronte, QString());
            continue;
        }
        ASSERT_EQ(fronte, QStringLiteral("SalvaORB"));
        platform::Form *salva = shell::VideataInFronte();
        EXPECT_EQ(static_cast<QLabel *>(platform::findControl(salva, QStringLiteral("LabMenu")))->text(), QStringLiteral("2"));
        EXPECT_EQ(static_cast<QLabel *>(platform::findControl(salva, QStringLiteral("OpzMenu")))->text(), QString());
        EXPECT_FALSE(shell::MenuCaricato()->isEnabled());
    }
}

TEST_F(SchermoDiagnostica, Diagv1Edition_HidesTheCalibrationButton)
{
    shell::ImpostoEdizione(QStringLiteral("93 DIAGV1"));
    Apro();
    EXPECT_FALSE(schermo->Calibrazione.Visible());
    EXPECT_FALSE(schermo->Calibrazione.Enabled());
}

TEST(GuastiSimulati, CommandsSetTheMemory_TheAnswersFollowIt)
{
    ecusim::GuastiSimulati g;
    EXPECT_EQ(g.Comando({}), QStringLiteral("no stored faults"));
    EXPECT_EQ(g.Comando({"add", "1120", "22", "2", "96", "0", "0", "23", "14", "1e", "1f", "1"}), QStringLiteral("fault added"));
    EXPECT_EQ(g.Comando({"add", "1335", "18"}), QStringLiteral("fault added"));
    EXPECT_EQ(g.Comando({"add", "10000", "18"}), QStringLiteral("bad fault"));
    EXPECT_EQ(g.Comando({}), QStringLiteral("1120 22 02 96 00 00 23 14 1e 1f 01\n1335 18 00 00 00 00 00 00 00 00 00"));
    const QByteArray lista("\x58\x02\x11\x20\x22\x13\x35\x18", 8);
    EXPECT_EQ(g.Rispondo(QByteArray("\x18\x00\xFF\x00", 4)), std::optional(lista));
    EXPECT_EQ(g.Comando({"count", "9"}), QStringLiteral("count 9"));
    EXPECT_EQ(g.Rispondo(QByteArray("\x18\x00\xFF\x00", 4))->at(1), char(9));
    EXPECT_EQ(g.Comando({"short", "5"}), QStringLiteral("context answers of 5 bytes"));
    EXPECT_EQ(g.Rispondo(QByteArray("\x17\x13\x35", 3)), std::optional(QByteArray("\x57\x01\x13\x35\x18", 5)));
    EXPECT_EQ(g.Rispondo(QByteArray("\x17\x00\x01", 3)), std::optional(QByteArray("\x7F\x17\x31", 3)));
    EXPECT_EQ(g.Rispondo(QByteArray("\x14\xFF\x01", 3)), std::optional(QByteArray("\x7F\x14\x12", 3)));
    EXPECT_EQ(g.Rispondo(QByteArray("\x14\xFF\x00", 3)), std::optional(QByteArray("\x54\xFF\x00", 3)));
    EXPECT_TRUE(g.guasti.empty());
    EXPECT_EQ(g.Comando({"many", "60"}), QStringLiteral("60 stored faults"));
    EXPECT_EQ(g.Rispondo(QByteArray("\x18\x00\xFF\x00", 4))->size(), 2 + 41 * 3);
    EXPECT_EQ(g.Comando({"example"}), QStringLiteral("three stored faults"));
    EXPECT_EQ(g.guasti.size(), 3u);
    EXPECT_FALSE(g.Rispondo(QByteArray("\x21\xC5", 2)));
}

TEST_F(SchermoDiagnostica, AnswersAtOtherSteps_AreIgnored_TheInstallationSetOnlyAllowsSendingAgain)
{
    Apro();
    auto &s = kline::stato();
    const qsizetype prima = ecu.richieste.size();
    struct Caso { const char *nome; int codice; QByteArray risposta; };
    const Caso casi[] = {
        {"list at 701", CodiceContesto, B({0x58, 1, 0x11, 0x90, 0x60})},
        {"context at 700", CodiceLetturaGuasti, B({0x57, 1, 0x11, 0x90, 0x60, 1, 1, 0, 0, 1, 1, 1, 1, 1})},
        {"context at 702", CodiceCancellazione, B({0x57, 1, 0x11, 0x90, 0x60, 1, 1, 0, 0, 1, 1, 1, 1, 1})},
        {"clear with other bytes", CodiceCancellazione, B({0x54, 0xFF, 0x01})},
        {"clear at 700", CodiceLetturaGuasti, B({0x54, 0xFF, 0x00})},
    };
    for (const Caso &c : casi) {
        s.CodiceRichiesta = c.codice;
        kline::AnalizzoRisposta(c.risposta);
        EXPECT_EQ(s.CodiceRichiesta, c.codice) << c.nome;
        EXPECT_EQ(schermo->MappaErrori.Rows(), 4) << c.nome;
        EXPECT_TRUE(schermo->ContestoAss.Text().startsWith(QStringLiteral("- P1105 -"))) << c.nome;
    }
    // The installation set at another step: sending allowed again, nothing else.
    s.CodiceRichiesta = CodiceContesto;
    s.PossoInviare = false;
    kline::AnalizzoRisposta(B({0x61, 0xC5}) + impianto.Impianto());
    EXPECT_TRUE(s.PossoInviare);
    EXPECT_EQ(s.CodiceRichiesta, CodiceContesto);
    EXPECT_EQ(ecu.richieste.size(), prima);
    s.CodiceRichiesta = -1;
}

TEST_F(SchermoDiagnostica, ReportThatCannotBeCreated_SaysSoAndShowsTheListAsUsual)
{
    Apro();
    // A folder where the report file would go.
    ASSERT_TRUE(QDir().mkpath(PercorsoReport()));
    schermo->MemErrori.Click();
    ASSERT_TRUE(Avanzo([this] { return Inattivo() && Richieste(0x18) == 2 && Richieste(0x17) == 2; })) << Traccia();
    // The writer's verdict: the file and a folder in its place; the screen names the file, with
    // the system's words for that error number.
    const std::optional<ReportNonScritto> nonScritto = CreoReport(PercorsoReport(), {});
    ASSERT_EQ(nonScritto, (ReportNonScritto{PercorsoReport(), EISDIR}));
    EXPECT_EQ(schermo->Segnalazione1.Caption(),
              D93("SEGNALAZIONE1.16")
                  .arg(QDir::toNativeSeparators(PercorsoReport()), QString::fromLocal8Bit(std::strerror(nonScritto->errore))));
    EXPECT_FALSE(diagnostics::stato().ModoReport);
    EXPECT_EQ(schermo->MappaErrori.Rows(), 4);
    EXPECT_TRUE(schermo->ContestoAss.Text().startsWith(QStringLiteral("- P1105 -")));
    ponte->avanzo(1000);
    EXPECT_EQ(Richieste(0x17), 2) << "one context, the screen's";
}

TEST_F(SchermoDiagnostica, ReportContextAnsweredForAnotherCode_TheSectionIsWhollyThatCodes)
{
    Apro();
    // The second context of the report comes back for P1190 instead of P1120.
    ecu.aggiungoRegola({0x17, -1, TipoGuasto::ByteCambiato, 3, 1, 1, 0x90});
    schermo->MemErrori.Click();
    ASSERT_TRUE(Avanzo([this] { return Inattivo() && Richieste(0x17) >= 4; })) << Traccia();
    const QByteArray report = Report();
    EXPECT_TRUE(report.contains(QByteArray(80, '-') + "\r\nP1190 - GAS PRESSURE SENSOR\r\nType = Signal too low\r\n"))
        << report.toStdString();
    EXPECT_FALSE(report.contains("P1120 - "));
    EXPECT_EQ(report.count(QByteArray(80, '-')), 3);
}

namespace {

// The panel's rows that name one of the codes.
QStringList RigheDi(const screens::Diagnostica &s, std::initializer_list<const char *> codici)
{
    QStringList r;
    for (int i = 0; i < s.CalibraErrori.ListCount(); ++i)
        for (const char *c : codici)
            if (s.CalibraErrori.List(i).startsWith(QLatin1String(c)))
                r << QLatin1String(c);
    return r;
}

} // namespace

TEST_F(SchermoDiagnostica, LateAnswer_TheRebuildReadsTheInstallationAndTheListFirst_TheKeyboardGivenBackAsksNothing)
{
    // The catalogue finds this ECU editable, at the first link-up and after the rebuild.
    kline::stato().CentralinaModificabile = true;
    kline::agganci().AbilitoFunzioni = [] { kline::stato().CentralinaModificabile = true; };
    Apro();
    // The installer tabs to the grid: the row's context is asked for, and its answer is lost.
    ecu.aggiungoRegola({0x17, -1, TipoGuasto::Silenzio, 0, 0, 1});
    const qsizetype persa = ecu.richieste.size();
    QFocusEvent tab(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(&schermo->MappaErrori, &tab);
    // When the link is up again, the window system gives the keyboard back to the grid.
    int restituzioni = 0;
    const auto c = QObject::connect(&kline::avvisi(), &kline::Avvisi::collegamentoStabilito, [&] {
        ++restituzioni;
        QFocusEvent via(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
        QApplication::sendEvent(&schermo->MappaErrori, &via);
        QFocusEvent indietro(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
        QApplication::sendEvent(&schermo->MappaErrori, &indietro);
    });
    ASSERT_TRUE(Avanzo([&] { return restituzioni > 0 && Inattivo() && Richieste(0x18) == 2; })) << Traccia();
    ponte->avanzo(2000);
    QObject::disconnect(c);
    QList<QByteArray> dopo;
    for (qsizetype i = persa; i < ecu.richieste.size(); ++i)
        if (ecu.richieste[i].startsWith(char(0x21)) || ecu.richieste[i].startsWith(char(0x18)) || ecu.richieste[i].startsWith(char(0x17)))
            dopo << ecu.richieste[i];
    // The lost context, then the start list whole and its own first context; the keyboard
    // given back asked for nothing.
    EXPECT_EQ(dopo, (QList<QByteArray>{B({0x17, 0x11, 0x05}), B({0x21, 0xC5}), B({0x18, 0x00, 0xFF, 0x00}),
                                       B({0x17, 0x11, 0x05})}))
        << QByteArrayList(dopo).join(" | ").toHex(' ').toStdString();
    EXPECT_TRUE(schermo->ContestoAss.Text().startsWith(QStringLiteral("- P1105 -")));
    EXPECT_TRUE(schermo->isEnabled());
    // The identification rebuilt the fault-code table; the installation set read again
    // narrowed it to this 4-cylinder car.
    ASSERT_TRUE(schermo->Calibrazione.Enabled());
    schermo->Calibrazione.Click();
    ASSERT_TRUE(schermo->BoxCal.Visible());
    EXPECT_GT(schermo->CalibraErrori.ListCount(), 0);
    EXPECT_EQ(RigheDi(*schermo, {"P1205", "P1206", "P1207", "P1208"}), QStringList());
}

TEST_F(SchermoDiagnostica, AContextTheEcuNeverAnswers_IsAskedForOnceMore_NoRebuildLoop)
{
    ecu.aggiungoRegola({0x17, -1, TipoGuasto::Silenzio, 0, 0, 1000});
    const int persi = ambiente->registro.persi;
    da = ecu.richieste.size();
    schermo = new screens::Diagnostica;
    ponte->avanzo(20000);
    // The load's context is lost, and once more after the rebuild; after the second rebuild
    // the list is read and the screen says so instead of asking again.
    EXPECT_EQ(Richieste(0x17), 2) << Traccia();
    EXPECT_EQ(Richieste(0x18), 3);
    EXPECT_EQ(ambiente->registro.persi, persi + 2);
    EXPECT_TRUE(kline::stato().Collegato);
    EXPECT_EQ(schermo->Segnalazione1.Caption(), D93("SEGNALAZIONE1.12"));
    EXPECT_TRUE(schermo->isEnabled());
    EXPECT_TRUE(schermo->Rileggi.Enabled());

    // The report, the installer's new request: tried once more after a rebuild, then given
    // up with its message.
    schermo->MemErrori.Click();
    ponte->avanzo(20000);
    EXPECT_EQ(Richieste(0x17), 4) << Traccia();
    EXPECT_EQ(ambiente->registro.persi, persi + 4);
    EXPECT_EQ(schermo->Segnalazione1.Caption(), D93("SEGNALAZIONE1.13"));
    EXPECT_FALSE(diagnostics::stato().ModoReport);
    EXPECT_TRUE(schermo->isEnabled());
}

// A refused clearing is told until what it reports is over: the list read again (the
// installer's reading, or the reading after a rebuild) shows what the ECU stores.
TEST_F(SchermoDiagnostica, ClearRefused_TheMessageGoesWithTheNextReadingOfTheList)
{
    for (const bool ricollego : {false, true}) {
        SCOPED_TRACE(ricollego ? "after a rebuild" : "read again");
        Apro();
        ecu.aggiungoRegola({0x14, -1, TipoGuasto::Negativa, 0x22, 0, 1});
        schermo->Cancella.Click();
        ASSERT_TRUE(Avanzo([this] { return Inattivo() && Richieste(0x14) == 1; })) << Traccia();
        ASSERT_EQ(schermo->Segnalazione1.Caption(), D93("SEGNALAZIONE1.11"));
        if (ricollego)
            ecu.aggiungoRegola({0x3E, -1, TipoGuasto::Silenzio, 0, 0, 1});
        else
            schermo->Rileggi.Click();
        ASSERT_TRUE(Avanzo([this] { return Inattivo() && kline::stato().Collegato && Richieste(0x18) == 2; }))
            << Traccia();
        EXPECT_EQ(schermo->Segnalazione1.Caption(), QString());
        EXPECT_EQ(schermo->NErrori.Caption(), QStringLiteral("3"));
        delete schermo.data();
        ecu.guasti().Esempio();
    }
}

// The count of a list only partly carried shows whole beside its label, in both languages.
TEST_F(SchermoDiagnostica, SixtyStoredFaults_ThePartialCountShowsWholeInBothLanguages)
{
    ecu.guasti().Molti(60);
    for (const char *lingua : {"INGLESE", "ITALIANO"}) {
        SCOPED_TRACE(lingua);
        testsupport::TempFolder &c = ambiente->cartella;
        for (const char *estensione : {".L93", ".D93"}) {
            const QString file = QLatin1String(lingua) + QLatin1String(estensione);
            QFile::remove(c.file(file));
            ASSERT_TRUE(QFile::copy(QStringLiteral(CARTELLA_DATI "/") + file, c.file(file)));
        }
        shell::stato().Lingua = QLatin1String(lingua);
        Apro();
        schermo->show();
        ASSERT_EQ(schermo->NErrori.Caption(), D93("NERRORI.PARZIALE").arg(60).arg(41));
        EXPECT_GE(schermo->NErrori.width(), schermo->NErrori.sizeHint().width());
        EXPECT_GE(schermo->NErrori.x(), schermo->DuePunti(20).x() + schermo->DuePunti(20).width());
        EXPECT_LE(schermo->NErrori.x() + schermo->NErrori.width(), schermo->width());
        delete schermo.data();
    }
}

// A fault whose context records no reading (its readings all 0, as the example's P1335) shows
// those readings absent, and the water temperature and supply its byte 10 holds: 1 degree C
// and supply 1.
TEST_F(SchermoDiagnostica, ContextOfNoReading_ShowsTheReadingsAbsentAndByteTensWaterAndSupply)
{
    Apro();
    schermo->MappaErrori.setRow(3);
    ASSERT_TRUE(Avanzo([this] { return Inattivo() && Richieste(0x17) == 2; })) << Traccia();
    const QString atteso = QStringLiteral("- P1335 -\n") + D93("CONTESTO.0") + QStringLiteral(" \n") + D93("CONTESTO.1")
                           + QStringLiteral(" \n") + D93("CONTESTO.7") + QStringLiteral(" 1 ") + D93("MISURA.3")
                           + QStringLiteral("\n") + D93("CONTESTO.4") + QStringLiteral(" \n") + D93("CONTESTO.5")
                           + QStringLiteral(" \n") + D93("CONTESTO.6") + QStringLiteral(" \n") + D93("CONTESTO.8") + u' '
                           + D93("ALIMENTAZIONE.1") + QStringLiteral("\n") + D93("CONTESTO.9") + u' ';
    EXPECT_EQ(schermo->ContestoAss.Text(), atteso);
}

// The sensor codes' values (manifold pressure, water and gas temperature, gas pressure) come
// from the sensor catalogue: one that does not open is told once the screen has loaded,
// naming its file and the reason, and the screen works on with the built-in values.
TEST_F(SchermoDiagnostica, SensorCatalogueThatDoesNotOpen_ToldOnceWithTheFileAndTheReason)
{
    const QString file = catalog::PercorsoCatalogo(ambiente->cartella.path(), shell::edizione().DatabaseSensori);
    ASSERT_TRUE(provacatalogo::GuastoCatalogo(file));
    provacatalogo::AvvisiRaccolti raccolti;
    const QStringList &avvisi = raccolti.testi;
    kline::stato().CentralinaModificabile = true;
    Apro();
    const auto testo = [](const char *chiave) {
        return shell::LeggoTesto(QStringLiteral("SEGNALAZIONI"), QLatin1String(chiave));
    };
    EXPECT_EQ(avvisi, QStringList{testo("CATALOGO_ILLEGGIBILE_DIAGNOSI")
                                      .arg(QDir::toNativeSeparators(file), testo("MOTIVO_DATABASE.NONDATABASE"))});
    EXPECT_TRUE(diagnostics::stato().TabellaDiagnosiPronta);
    EXPECT_TRUE(schermo->Calibrazione.Enabled());
    EXPECT_EQ(schermo->NErrori.Caption(), QStringLiteral("3"));
}

// The settings guide: the diagnostics database's password is read at each opening of the
// fault memory, so a wrong one put right in the settings is taken at the next opening.
TEST_F(SchermoDiagnostica, ThePasswordIsReadAtEachOpening_PutRightItIsTakenAtTheNextOpening)
{
    QFile guida(QStringLiteral(CARTELLA_DATI "/../docs/settings.md"));
    ASSERT_TRUE(guida.open(QIODevice::ReadOnly | QIODevice::Text));
    EXPECT_TRUE(QString::fromUtf8(guida.readAll())
                    .contains(QStringLiteral("Read again each time the fault-code table is built, at every link-up with an ECU of "
                                             "the edition's model and at every opening of the fault memory: a change takes "
                                             "effect at the next link-up or opening.")));
    kline::stato().CentralinaModificabile = true;
    const QString chiave = QStringLiteral("PASSWORDDIAGNOSTICA");
    ASSERT_TRUE(shell::FileImpostazioni().writeString(QStringLiteral("IMPOSTAZIONI"), chiave, QStringLiteral("ZZZZZZ")));
    Apro();
    EXPECT_FALSE(diagnostics::stato().TabellaDiagnosiPronta);
    EXPECT_TRUE(schermo->Segnalazione1.Caption().contains(chiave)) << schermo->Segnalazione1.Caption().toStdString();
    delete schermo.data();
    ASSERT_TRUE(shell::FileImpostazioni().writeString(QStringLiteral("IMPOSTAZIONI"), chiave, QString()));
    Apro();
    EXPECT_TRUE(diagnostics::stato().TabellaDiagnosiPronta);
    EXPECT_TRUE(schermo->Calibrazione.Enabled());
    EXPECT_FALSE(schermo->Segnalazione1.Caption().contains(chiave));
}

namespace {

// The diagnostics database that does not open, by the way it fails.
struct CasoDatabase
{
    const char *nome;
    void (*prepara)(const QString &file, QSqlDatabase *altro);
    const char *motivo;     // [SEGNALAZIONI] key of the reason
    const char *colonna = nullptr;   // a damaged row: the column left empty in P1190's row
};

// The delivered database with one column of P1190's row emptied.
void SvuotoColonna(const QString &file, const char *colonna)
{
    {
        QSqlDatabase db = catalog::AproConnessione(QStringLiteral("modifica"), file, false,
                                                   catalog::PasswordImpostazioni(QStringLiteral("PASSWORDDIAGNOSTICA")));
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(QStringLiteral("UPDATE CODICI_DIAGNOSTICA SET %1 = NULL WHERE PCode = 'P1190'")
                               .arg(QLatin1String(colonna))))
            << q.lastError().text().toStdString();
    }
    catalog::ChiudoDatabase(QStringLiteral("modifica"));
}

class DatabaseDiagnostica : public SchermoDiagnostica, public ::testing::WithParamInterface<CasoDatabase>
{
};

} // namespace

// It is told on the message line with its file and the reason, not blamed on the ECU; the
// fault memory is still read and the calibration stays closed, and the screen opens within a
// second whatever holds the file.
TEST_P(DatabaseDiagnostica, ToldWithTheFileAndTheReason_TheFaultMemoryStillRead)
{
    const CasoDatabase &c = GetParam();
    const QString file = ambiente->cartella.file(QStringLiteral("SENSORI/DIAGNOSTICA_93.MDB"));
    QSqlDatabase altro;
    c.prepara(file, &altro);
    // The screen's load, where the database is read, holds the thread well under a second.
    da = ecu.richieste.size();
    QElapsedTimer tempo;
    tempo.start();
    schermo = new screens::Diagnostica;
    EXPECT_LT(tempo.elapsed(), 1000);
    schermo->resize(900, 650);
    ASSERT_TRUE(Avanzo([this] { return Inattivo() && Richieste(0x18) >= 1 && Richieste(0x17) >= 1; })) << Traccia();
    QString motivo = shell::LeggoTesto(QStringLiteral("SEGNALAZIONI"), QLatin1String(c.motivo));
    if (c.colonna)
        motivo = motivo.arg(QStringLiteral("P1190"), QStringLiteral("CODICI_DIAGNOSTICA"), QLatin1String(c.colonna));
    else if (motivo.contains(QStringLiteral("%1")))
        motivo = motivo.arg(QStringLiteral("PASSWORDDIAGNOSTICA"));
    EXPECT_EQ(schermo->Segnalazione1.Caption(), D93("SEGNALAZIONE1.15").arg(QDir::toNativeSeparators(file), motivo));
    EXPECT_FALSE(diagnostics::stato().TabellaDiagnosiPronta);
    EXPECT_FALSE(schermo->Calibrazione.Enabled());
    EXPECT_EQ(schermo->NErrori.Caption(), QStringLiteral("3"));
    EXPECT_EQ(schermo->MappaErrori.Rows(), 4);
    altro = QSqlDatabase();
    catalog::ChiudoDatabase(QStringLiteral("altro_programma"));
}

INSTANTIATE_TEST_SUITE_P(
    Aperture, DatabaseDiagnostica,
    ::testing::Values(
        CasoDatabase{"WrongPassword",
                     [](const QString &, QSqlDatabase *) {
                         shell::FileImpostazioni().writeString(QStringLiteral("IMPOSTAZIONI"),
                                                               QStringLiteral("PASSWORDDIAGNOSTICA"), QStringLiteral("ZZZZZZ"));
                     },
                     "MOTIVO_DATABASE.PASSWORD"},
        CasoDatabase{"HeldByAnotherProgram",
                     [](const QString &file, QSqlDatabase *altro) {
                         *altro = catalog::AproConnessione(QStringLiteral("altro_programma"), file, false,
                                                           catalog::PasswordImpostazioni(QStringLiteral("PASSWORDDIAGNOSTICA")));
                         QSqlQuery q(*altro);
                         ASSERT_TRUE(q.exec(QStringLiteral("PRAGMA locking_mode=EXCLUSIVE")));
                         ASSERT_TRUE(q.exec(QStringLiteral("BEGIN EXCLUSIVE")));
                     },
                     "MOTIVO_DATABASE.OCCUPATO"},
        CasoDatabase{"Missing", [](const QString &file, QSqlDatabase *) { ASSERT_TRUE(QFile::remove(file)); },
                     "MOTIVO_DATABASE.MANCANTE"},
        // A code's row with no N1 or no VerSWDInj_Min: the row is damaged, and told, rather
        // than its code dropping out of the calibration list.
        CasoDatabase{"RowWithoutN1", [](const QString &file, QSqlDatabase *) { SvuotoColonna(file, "N1"); },
                     "MOTIVO_DATABASE.VUOTO", "N1"},
        CasoDatabase{"RowWithoutVerSWDInjMin",
                     [](const QString &file, QSqlDatabase *) { SvuotoColonna(file, "VerSWDInj_Min"); },
                     "MOTIVO_DATABASE.VUOTO", "VerSWDInj_Min"}),
    [](const ::testing::TestParamInfo<CasoDatabase> &i) { return std::string(i.param.nome); });

// While the list is read the message line says so, from the opening, Read again and the
// report alike, until the list is in; with the ECU slow to answer it is there all along.
TEST_F(SchermoDiagnostica, WhileTheListIsRead_TheLineSaysSo_UntilTheListIsIn)
{
    const QString lettura = D93("SEGNALAZIONE1.17");
    ASSERT_FALSE(lettura.isEmpty());
    da = ecu.richieste.size();
    schermo = new screens::Diagnostica;
    schermo->resize(900, 650);
    EXPECT_EQ(schermo->Segnalazione1.Caption(), lettura);
    ASSERT_TRUE(Avanzo([this] { return Richieste(0x21) >= 1; })) << Traccia();
    EXPECT_EQ(schermo->Segnalazione1.Caption(), lettura) << "the installation set read first";
    ASSERT_TRUE(Avanzo([this] { return Inattivo() && Richieste(0x17) >= 1; })) << Traccia();
    EXPECT_EQ(schermo->Segnalazione1.Caption(), QString());
    EXPECT_EQ(schermo->NErrori.Caption(), QStringLiteral("3"));

    const struct
    {
        const char *tasto;
        platform::CommandButton screens::Diagnostica::*bottone;
    } casi[] = {{"Rileggi", &screens::Diagnostica::Rileggi}, {"MemErrori", &screens::Diagnostica::MemErrori}};
    for (const auto &c : casi) {
        SCOPED_TRACE(c.tasto);
        const int letture = Richieste(0x18);
        (schermo->*c.bottone).Click();
        EXPECT_EQ(schermo->Segnalazione1.Caption(), lettura);
        ASSERT_TRUE(Avanzo([&] { return Richieste(0x18) == letture + 1 && schermo->MappaErrori.Rows() == 4 && Inattivo(); }))
            << Traccia();
        EXPECT_NE(schermo->Segnalazione1.Caption(), lettura);
    }
}

// The list answer refused: the reading is over, and the line no longer says it reads.
TEST_F(SchermoDiagnostica, ListRefused_TheReadingNoticeGoes)
{
    ecu.aggiungoRegola({0x18, -1, TipoGuasto::Negativa, 0x22, 0, 1});
    da = ecu.richieste.size();
    schermo = new screens::Diagnostica;
    ASSERT_TRUE(Avanzo([this] { return Inattivo() && Richieste(0x18) == 1; })) << Traccia();
    EXPECT_NE(schermo->Segnalazione1.Caption(), D93("SEGNALAZIONE1.17"));
}

// Delete follows the memory read: greyed with the count 0 (nothing to clear), enabled once a
// read lists faults again.
TEST_F(SchermoDiagnostica, DeleteIsGreyedWhileTheMemoryReadHoldsNoFault)
{
    const struct
    {
        const char *nome;
        bool guasti;
    } casi[] = {{"Empty", false}, {"Faults", true}};
    for (const auto &c : casi) {
        SCOPED_TRACE(c.nome);
        ecu.guasti().guasti.clear();
        if (c.guasti)
            ecu.guasti().Esempio();
        delete schermo.data();
        Apro();
        EXPECT_EQ(schermo->NErrori.Caption(), c.guasti ? QStringLiteral("3") : QStringLiteral("0"));
        EXPECT_EQ(schermo->Cancella.Enabled(), c.guasti);
        EXPECT_TRUE(schermo->Rileggi.Enabled());
        EXPECT_TRUE(schermo->MemErrori.Enabled());
    }
    // Faults stored meanwhile: the next read enables it.
    ecu.guasti().guasti.clear();
    delete schermo.data();
    Apro();
    ASSERT_FALSE(schermo->Cancella.Enabled());
    ecu.guasti().Esempio();
    schermo->Rileggi.Click();
    ASSERT_TRUE(Avanzo([this] { return Inattivo() && Richieste(0x18) == 2 && Richieste(0x17) == 1; })) << Traccia();
    EXPECT_TRUE(schermo->Cancella.Enabled());
}

// A sensor catalogue that does not open at the identification leaves the ECU's calibration
// closed (the catalogue row says whether it may be changed): the fault memory greys its
// Calibration and says why on its message line, naming the catalogue and the reason; the
// list is read as usual. A catalogue that opens says nothing of the sort.
TEST_F(SchermoDiagnostica, SensorCatalogueThatDoesNotOpen_TheClosedCalibrationSaysWhyWithTheFile)
{
    const QString file = catalog::PercorsoCatalogo(ambiente->cartella.path(), shell::edizione().DatabaseSensori);
    const QString chiusa = D93("SEGNALAZIONE1.18");
    ASSERT_FALSE(chiusa.isEmpty());
    for (bool guasto : {true, false}) {
        SCOPED_TRACE(guasto);
        catalog::ChiudoDBCilindri();
        QFile::remove(file);
        if (guasto) {
            ASSERT_TRUE(provacatalogo::GuastoCatalogo(file));
        }
        catalog::AbilitoFunzioni();
        ASSERT_FALSE(kline::stato().CentralinaModificabile);
        delete schermo.data();
        Apro();
        EXPECT_FALSE(schermo->Calibrazione.Enabled());
        EXPECT_EQ(schermo->NErrori.Caption(), QStringLiteral("3"));
        const QString atteso = chiusa.arg(QDir::toNativeSeparators(file), shell::LeggoTesto(QStringLiteral("SEGNALAZIONI"),
                                                                                          QStringLiteral("MOTIVO_DATABASE.NONDATABASE")));
        EXPECT_EQ(schermo->Segnalazione1.Caption() == atteso, guasto) << schermo->Segnalazione1.Caption().toStdString();
    }
}

// The line is known to tell the reading by what it was set to show, not by its words: with
// the reading notice's key gone from the language file, the notice still goes when the list
// is refused or in, and the fixed message takes its place.
TEST_F(SchermoDiagnostica, TheReadingNoticeGoesWithItsTextMissingFromTheLanguageFile)
{
    const struct
    {
        const char *nome;
        bool rifiutata;
    } casi[] = {{"ListIn", false}, {"ListRefused", true}};
    const std::optional<QByteArray> senza = testsupport::TestiSenzaChiave(
        QStringLiteral(CARTELLA_DATI "/INGLESE.D93"), "Diagnostica", "SEGNALAZIONE1.17");
    ASSERT_TRUE(senza);
    ambiente->cartella.write(QStringLiteral("INGLESE.D93"), *senza);
    const QString lettura = D93("SEGNALAZIONE1.17");
    ASSERT_FALSE(shell::EsisteTesto(QStringLiteral("Diagnostica"), QStringLiteral("SEGNALAZIONE1.17"),
                                    QString::fromLatin1(shell::EstensioneDiagnostica)));
    for (const auto &c : casi) {
        SCOPED_TRACE(c.nome);
        if (c.rifiutata)
            ecu.aggiungoRegola({0x18, -1, TipoGuasto::Negativa, 0x22, 0, 1});
        da = ecu.richieste.size();
        schermo = new screens::Diagnostica;
        schermo->resize(900, 650);
        EXPECT_EQ(schermo->Segnalazione1.Caption(), lettura);
        ASSERT_TRUE(Avanzo([this] { return Inattivo() && Richieste(0x18) >= 1; })) << Traccia();
        EXPECT_NE(schermo->Segnalazione1.Caption(), lettura);
        delete schermo.data();
    }
}
