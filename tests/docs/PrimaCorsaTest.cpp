// The README's first run, step by step as an installer does it: the simulator started as its
// own program, its pseudo-terminal and security key put in the settings, the tool started as
// main() starts it, F2 to link, the engine put at idle, Shift+F6 to read the image and open
// the MAP sensor calibration, a new idle pressure typed, Esc and Yes, the value asked of the
// simulator on its standard input, the menu back with its groups closed; then F4 and the save
// screen, refusing a running engine and taking the idling one, its tree opened by a double
// click, the set filed and written back. The simulator guide's programming run follows on the
// same ECU: the saved set programmed again from the programming screen and compared with the
// ECU's memory; then its loader run, on the files the first run does not lay, laid as the guide
// says, and the data update the guided installation's recipe starts with, which installs the
// delivery over the products file the update's files were laid into. Each step's
// words are read from the README and the guides where the test relies on them.
#include "Ecusim.h"
#include "Programma.h"
#include "catalog/Funzioni.h"
#include "screens/charts/Grafici.h"
#include "screens/archive/AggModel.h"
#include "screens/archive/SalvaORB.h"
#include "screens/diagnostics/Diagnostica.h"
#include "ecu/CollegamentoLink.h"
#include "kline/Avvisi.h"
#include "kline/Collegamento.h"
#include "kline/StatoLink.h"
#include "platform/SerialPort.h"
#include "screens/programming/TaraturaA.h"
#include "screens/sensors/Pressioni.h"
#include "screens/sensors/VideataPressione.h"
#include "screens/shell/MDISeqF.h"
#include "screens/shell/SeqFasato.h"
#include "screens/GuidaUtente.h"
#include "shell/Avvio.h"
#include "shell/GestioneVideate.h"
#include "shell/MsgBox1.h"
#include "shell/Stato.h"
#include "shell/Testi.h"
#include "support/CartellaProgramma.h"
#include "support/TempFolder.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QTreeWidgetItem>

#include <cstdint>

#include <gtest/gtest.h>

namespace primacorsa {

// The question box in front: its text kept, the caption of its default button (the one Enter
// presses) too when asked for, its Yes button pressed.
void RispondoSi(QStringList &domande, QStringList *predefiniti = nullptr)
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        auto *box = dynamic_cast<shell::MsgBox1 *>(w);
        if (!box || !box->isVisible())
            continue;
        domande << box->Messaggio.Caption();
        if (predefiniti) {
            QString predefinito;
            box->Tasto.forEach([&predefinito](int, platform::CommandButton &tasto) {
                if (tasto.isVisible() && tasto.isDefault())
                    predefinito = tasto.Caption().remove(u'&');
            });
            *predefiniti << predefinito;
        }
        box->Tasto.forEach([](int, platform::CommandButton &tasto) {
            if (tasto.isVisible() && tasto.Caption().remove(u'&') == QStringLiteral("Yes"))
                QMetaObject::invokeMethod(&tasto, [&tasto] { tasto.click(); }, Qt::QueuedConnection);
        });
    }
}

// The key on the control with the keyboard, as the installer presses it.
void Premo(Qt::Key tasto, Qt::KeyboardModifiers modificatori = Qt::NoModifier)
{
    QWidget *fuoco = QApplication::focusWidget();
    ASSERT_NE(fuoco, nullptr);
    QTest::keyClick(fuoco, tasto, modificatori);
}

// The item of a tree shown at the path given by its labels from the root down, joined by
// "\\"; null while a folder on the way is closed.
QTreeWidgetItem *VoceMostrata(QTreeWidget &albero, const QString &percorso)
{
    const QStringList etichette = percorso.split(u'\\');
    QTreeWidgetItem *voce = nullptr;
    for (int i = 0; i < etichette.size(); ++i) {
        if (voce && !voce->isExpanded())
            return nullptr;
        const int figli = voce ? voce->childCount() : albero.topLevelItemCount();
        QTreeWidgetItem *trovata = nullptr;
        for (int k = 0; k < figli && !trovata; ++k) {
            QTreeWidgetItem *f = voce ? voce->child(k) : albero.topLevelItem(k);
            if (f->text(0) == etichette[i] && !f->isHidden())
                trovata = f;
        }
        if (!trovata)
            return nullptr;
        voce = trovata;
    }
    return voce;
}

// The folders of the path opened as the installer opens them, each one double-clicked where
// it is shown (the tree's folders open closed).
void AproCartelle(QTreeWidget &albero, const QString &percorso)
{
    const QStringList etichette = percorso.split(u'\\');
    for (int i = 1; i <= etichette.size(); ++i) {
        QTreeWidgetItem *voce = VoceMostrata(albero, etichette.mid(0, i).join(u'\\'));
        ASSERT_NE(voce, nullptr) << etichette.mid(0, i).join(u'\\').toStdString() << " is not shown";
        if (voce->isExpanded())
            continue;
        albero.scrollToItem(voce);
        const QPoint dove = albero.visualItemRect(voce).center();
        QTest::mouseClick(albero.viewport(), Qt::LeftButton, Qt::NoModifier, dove);
        QTest::mouseDClick(albero.viewport(), Qt::LeftButton, Qt::NoModifier, dove);
        ASSERT_TRUE(voce->isExpanded()) << etichette.mid(0, i).join(u'\\').toStdString() << " did not open";
    }
}

// The node of a tree clicked where it is shown: it must be in sight, its folders open.
void ClicSulNodo(platform::TreeView &albero, const QString &percorso)
{
    QTreeWidgetItem *voce = VoceMostrata(albero, percorso);
    ASSERT_NE(voce, nullptr) << percorso.toStdString() << " is not shown";
    albero.scrollToItem(voce);
    QTest::mouseClick(albero.viewport(), Qt::LeftButton, Qt::NoModifier, albero.visualItemRect(voce).center());
    ASSERT_EQ(albero.fullPath(albero.selectedKey()), percorso);
}

// Step n of the README's first run, its lines joined as a reader reads them.
QString PassoReadme(int n)
{
    QFile file(QStringLiteral(CARTELLA_SORGENTI "/README.md"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    const QString testo = QString::fromUtf8(file.readAll());
    const QRegularExpression passo(QStringLiteral("\\n%1\\. ((?:.|\\n(?!\\d+\\. |\\n))*)").arg(n));
    return passo.match(testo).captured(1).simplified();
}

// The README as a reader reads it, its lines joined.
QString TestoReadme()
{
    QFile file(QStringLiteral(CARTELLA_SORGENTI "/README.md"));
    return file.open(QIODevice::ReadOnly | QIODevice::Text) ? QString::fromUtf8(file.readAll()).simplified() : QString();
}

// docs/simulator.md as a reader reads it, its lines joined.
QString TestoSimulatore()
{
    QFile file(QStringLiteral(CARTELLA_SORGENTI "/docs/simulator.md"));
    return file.open(QIODevice::ReadOnly | QIODevice::Text) ? QString::fromUtf8(file.readAll()).simplified() : QString();
}

// A box clicked and a text typed into it.
void Scrivo(platform::TextBox &casella, const QString &testo)
{
    QTest::mouseClick(&casella, Qt::LeftButton);
    QTest::keyClicks(&casella, testo);
}

TEST(PrimaCorsa, ReadmeFirstRunThenProgrammingRun_TheIdlePressureTypedIsHeldSavedAndProgrammedAgain)
{
    // 1-2: the simulator started, its pseudo-terminal in [SERIALE] PORTA.
    provadocs::Ecusim ecusim;
    ASSERT_TRUE(ecusim.percorso().startsWith(QStringLiteral("/dev/"))) << ecusim.percorso().toStdString();
    ASSERT_EQ(ecusim.Comando(QStringLiteral("record 410")), QStringLiteral("410=350"));
    testsupport::TempFolder cartella;
    testsupport::CopioCartellaProgramma(QStringLiteral(CARTELLA_PROGRAMMA), cartella.path());
    cartella.write(QStringLiteral("VARODEX93.INI"), ("[IMPOSTAZIONI]\r\nLINGUA=INGLESE\r\n[SERIALE]\r\nPORTA="
                                                     + ecusim.percorso() + "\r\nCHIAVEACCESSO=12345678\r\n")
                                                        .toLocal8Bit());

    // 3: the tool started as main() starts it.
    PreparoProgramma();
    const shell::Avvio avvio = shell::Main(cartella.path(), shell::TestoEdizioneCompilato());
    ASSERT_EQ(avvio.esito, shell::EsitoAvvio::Avviato);
    platform::QtSerialPort porta;
    kline::CollegoPorta(&porta);
    kline::AvvioMotoreTimer();
    auto *finestra = new screens::MDISeqF;
    finestra->Carico();
    finestra->show();
    finestra->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(finestra));

    QStringList domande;
    QTimer risposte;
    risposte.callOnTimeout([&domande] { RispondoSi(domande); });
    risposte.start(50);

    // 4: F2 opens the tuning group and links; the status line turns blue.
    QString statoLink;
    QColor coloreStato;
    const auto connessione = QObject::connect(&kline::avvisi(), &kline::Avvisi::segnalazione,
                                              [&](const QString &testo, const QColor &colore) {
                                                  statoLink = testo;
                                                  coloreStato = colore;
                                              });
    ASSERT_TRUE(QTest::qWaitFor([] { return screens::MenuPrincipale() && QApplication::focusWidget(); }, 5000));
    Premo(Qt::Key_F2);
    ASSERT_TRUE(QTest::qWaitFor([&statoLink] { return kline::stato().Collegato && !statoLink.isEmpty(); }, 15000));
    EXPECT_EQ(statoLink, QStringLiteral("Connected to the ECU (38400, 20 )"));
    EXPECT_EQ(coloreStato, QColor(Qt::blue));

    // 5: the engine at idle, where the MAP sensor's points are taken (the MAP screen's own test
    // plays the engine states that grey them out).
    EXPECT_TRUE(PassoReadme(5).contains(QStringLiteral("the MAP sensor's points are taken with the engine at idle or off.")))
        << PassoReadme(5).toStdString();
    ASSERT_EQ(ecusim.Comando(QStringLiteral("engine idle")), QStringLiteral("engine idle"));

    // 6: Shift+F6 reads the image, then the MAP sensor calibration opens with the ECU's values
    // and, once the live data say the engine idles at 800 rpm, takes the points.
    Premo(Qt::Key_F6, Qt::ShiftModifier);
    screens::VideataPressione *schermo = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&schermo] {
        schermo = dynamic_cast<screens::VideataPressione *>(shell::VideataInFronte());
        return schermo && shell::NomeVideataInFronte() == QStringLiteral("T_MAP")
               && schermo->DatiTar(0).Caption().trimmed() == QStringLiteral("800")
               && schermo->DatoFis(screens::Punto::Minimo).isEnabled();
    }, 30000)) << "in front: " << shell::NomeVideataInFronte().toStdString() << ", engine speed "
                << (schermo ? schermo->DatiTar(0).Caption().toStdString() : std::string())
                << (schermo && schermo->DatoFis(screens::Punto::Minimo).isEnabled() ? "" : ", points disabled");
    platform::TextBox &pressione = schermo->DatoFis(screens::Punto::Minimo);
    EXPECT_EQ(pressione.Text().trimmed(), QStringLiteral("350"));
    // The screen opens on that box: a Space pressed before the click empties it and takes no
    // point.
    EXPECT_TRUE(pressione.hasFocus());

    // 7: a click in the idle Pressure box, Space to empty it, 400 typed.
    QTest::mouseClick(&pressione, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&pressione] { return pressione.hasFocus(); }, 2000));
    Premo(Qt::Key_Space);
    QTest::keyClicks(&pressione, QStringLiteral("400"));
    EXPECT_EQ(pressione.Text(), QStringLiteral("400"));

    // 8: Esc, and Yes to the question: the screen closes onto the menu with no group open, so
    // Shift+F6 alone opens nothing; F2 then Shift+F6 opens the screen again, and Esc leaves it
    // unchanged without a question.
    Premo(Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([] { return shell::NomeVideataInFronte() != QStringLiteral("T_MAP"); }, 10000));
    ASSERT_EQ(domande.size(), 1);
    EXPECT_EQ(domande[0], shell::LeggoTesto(QStringLiteral("SEGNALAZIONI"), QStringLiteral("SEGNALAZIONE_55")));
    EXPECT_TRUE(PassoReadme(8).contains(QStringLiteral("The menu comes back with every group closed: another tuning option "
                                                       "needs F2 first (F2, then Shift+F6 opens this screen again).")))
        << PassoReadme(8).toStdString();
    ASSERT_TRUE(QTest::qWaitFor([] { return screens::MenuPrincipale() && QApplication::focusWidget(); }, 5000));
    EXPECT_EQ(screens::MenuPrincipale()->GruppoAperto(), -1);
    Premo(Qt::Key_F6, Qt::ShiftModifier);
    QTest::qWait(500);
    EXPECT_EQ(shell::VideataInFronte(), nullptr) << "in front: " << shell::NomeVideataInFronte().toStdString();
    Premo(Qt::Key_F2);
    Premo(Qt::Key_F6, Qt::ShiftModifier);
    ASSERT_TRUE(QTest::qWaitFor([&schermo] {
        schermo = dynamic_cast<screens::VideataPressione *>(shell::VideataInFronte());
        return schermo && schermo->isEnabled() && schermo->DatoFis(screens::Punto::Minimo).Text().trimmed() == QStringLiteral("400");
    }, 15000)) << "in front: " << shell::NomeVideataInFronte().toStdString();
    Premo(Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([] { return !shell::VideataInFronte() && QApplication::focusWidget(); }, 10000))
        << "in front: " << shell::NomeVideataInFronte().toStdString();
    EXPECT_EQ(domande.size(), 1) << "no question for a screen left unchanged";

    // 9: the simulator holds the new pressure.
    QString risposta;
    EXPECT_TRUE(QTest::qWaitFor([&] { return (risposta = ecusim.Comando(QStringLiteral("record 410"))) == QStringLiteral("410=400"); }, 10000))
        << risposta.toStdString();

    // 10: F4 leaves the tuning group with the change: the save screen.
    risposte.stop();
    Premo(Qt::Key_F4);
    screens::SalvaORB *salva = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&salva] {
        salva = dynamic_cast<screens::SalvaORB *>(shell::VideataInFronte());
        return salva != nullptr;
    }, 10000)) << "in front: " << shell::NomeVideataInFronte().toStdString();
    EXPECT_EQ(salva->Segnalazione.Caption(),
              QStringLiteral("The calibration in the ECU has been changed: choose where to save it in the archive, then "
                             "press SAVE. NO leaves without saving."));

    // 11: the save takes the engine idling as step 5 left it; running, it is refused and Save
    // greyed out, until the engine idles again.
    const QString motore = QStringLiteral("Switch the engine off to save the calibration.");
    EXPECT_TRUE(PassoReadme(11).contains(QStringLiteral("type `engine run`: the screen says \"") + motore
                                         + QStringLiteral("\" and Save is greyed out; `engine idle` gives Save back.")))
        << PassoReadme(11).toStdString();
    EXPECT_TRUE(provaguida::TestoGuida().contains(QStringLiteral("On model 93 the engine must idle or be off: while it runs the screen says \"")
                                                  + motore
                                                  + QStringLiteral("\" and Save waits; the other models save whatever the engine does.")))
        << "the user guide says it too, for the model it holds on";
    ASSERT_TRUE(QTest::qWaitFor([salva] { return salva->SalvaF.isEnabled(); }, 10000)) << salva->Segnalazione1.Caption().toStdString();
    ASSERT_EQ(ecusim.Comando(QStringLiteral("engine run")), QStringLiteral("engine run"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return salva->Segnalazione1.Caption() == motore; }, 10000))
        << salva->Segnalazione1.Caption().toStdString();
    EXPECT_FALSE(salva->SalvaF.isEnabled());
    ASSERT_EQ(ecusim.Comando(QStringLiteral("engine idle")), QStringLiteral("engine idle"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return salva->SalvaF.isEnabled() && salva->Segnalazione1.Caption().isEmpty(); }, 10000))
        << salva->Segnalazione1.Caption().toStdString();

    // 12: the tree closed on USER_MAPS; opened by a double click, LPG clicked, the four names
    // typed, Save: filed and written back with the engine idling.
    EXPECT_TRUE(PassoReadme(12).startsWith(QStringLiteral("The tree opens closed, on USER_MAPS: double-click USER_MAPS to "
                                                           "open it and click LPG;")))
        << PassoReadme(12).toStdString();
    EXPECT_TRUE(provaguida::TestoGuida().contains(
        QStringLiteral("At the first save of a session the tree opens closed, on USER_MAPS: open it (a double click, or its arrow) "
                       "and pick a fuel folder")));
    ASSERT_EQ(salva->LMappe.topLevelItemCount(), 1);
    EXPECT_EQ(salva->LMappe.topLevelItem(0)->text(0), QStringLiteral("USER_MAPS"));
    EXPECT_EQ(VoceMostrata(salva->LMappe, QStringLiteral("USER_MAPS\\LPG")), nullptr) << "the tree opens closed";
    AproCartelle(salva->LMappe, QStringLiteral("USER_MAPS"));
    ClicSulNodo(salva->LMappe, QStringLiteral("USER_MAPS\\LPG"));
    Scrivo(salva->NomeMarca, QStringLiteral("FIAT"));
    Scrivo(salva->NomeModello, QStringLiteral("PUNTO"));
    Scrivo(salva->NomeCentralina, QStringLiteral("V93"));
    Scrivo(salva->NomeOrbMod, QStringLiteral("FIRST"));
    ASSERT_TRUE(QTest::qWaitFor([salva] { return salva->SalvaF.isEnabled(); }, 10000)) << salva->Segnalazione1.Caption().toStdString();
    QTest::mouseClick(&salva->SalvaF, Qt::LeftButton);
    const QString salvato = QStringLiteral("The calibration is saved in the archive and written into the ECU. Press OK.");
    ASSERT_TRUE(QTest::qWaitFor([&] { return salva->Segnalazione.Caption() == salvato; }, 60000))
        << salva->Segnalazione.Caption().toStdString() << " / " << salva->Segnalazione1.Caption().toStdString();
    const QString base = cartella.file(QStringLiteral("USER_MAPS/LPG/FIAT/PUNTO/V93/FIRST"));
    for (const char *estensione : {".F93", ".A93"})
        EXPECT_TRUE(QFileInfo::exists(base + QLatin1String(estensione))) << estensione;
    // The write-back deletes the working files, as the user guide says; the ECU's record 2 is
    // then 0, as the simulator guide says.
    EXPECT_TRUE(provaguida::TestoGuida().contains(QStringLiteral(
        "The write-back deletes the working files (`ORBMAPPA.TMP`, `MAPPA.TMP`): the next tuning screen reads the ECU again.")));
    for (const char *lavoro : {"ORBMAPPA.TMP", "MAPPA.TMP"})
        EXPECT_FALSE(QFileInfo::exists(cartella.file(QLatin1String(lavoro)))) << lavoro;
    const QRegularExpressionMatch record2 =
        QRegularExpression(QStringLiteral("A write-back of the save screen leaves record (\\d+) = (\\d+) \\(([0-9A-F ]+) at 0xE0000\\)"))
            .match(TestoSimulatore());
    ASSERT_TRUE(record2.hasMatch());
    EXPECT_EQ(ecusim.Comando(QStringLiteral("record ") + record2.captured(1)), record2.captured(1) + u'=' + record2.captured(2));
    EXPECT_EQ(record2.captured(3), QStringLiteral("93 10 00 00"));
    EXPECT_EQ(ecusim.Comando(QStringLiteral("record 1")), QStringLiteral("1=") + QString::number(std::int16_t(0x9310)))
        << "93 10 kept";

    // 13: OK, and the utilities group opens.
    ASSERT_TRUE(salva->TastoOK.isVisible());
    QTest::mouseClick(&salva->TastoOK, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([] { return screens::MenuPrincipale() && !shell::VideataInFronte(); }, 10000))
        << "in front: " << shell::NomeVideataInFronte().toStdString();

    // The programming run of the simulator's guide: the engine off, the ECU's idle pressure
    // put back to 350, then the saved set programmed from the programming screen, parameters
    // and maps, its folders opened in the tree.
    ASSERT_EQ(ecusim.Comando(QStringLiteral("engine off")), QStringLiteral("engine off"));
    ASSERT_EQ(ecusim.Comando(QStringLiteral("fill 410 410 350")), QStringLiteral("records 410-410 set"));
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::focusWidget() != nullptr; }, 5000));
    Premo(Qt::Key_F1);
    Premo(Qt::Key_F1, Qt::ShiftModifier);
    screens::TaraturaA *prog = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&prog] {
        prog = dynamic_cast<screens::TaraturaA *>(shell::VideataInFronte());
        return prog != nullptr && prog->isEnabled();
    }, 15000)) << "in front: " << shell::NomeVideataInFronte().toStdString();
    AproCartelle(prog->LMappe, QStringLiteral("USER_MAPS\\LPG\\FIAT\\PUNTO"));
    ClicSulNodo(prog->LMappe, QStringLiteral("USER_MAPS\\LPG\\FIAT\\PUNTO\\V93"));
    const QList<QListWidgetItem *> file = prog->ListaOVQ.findItems(QStringLiteral("FIRST.F93"), Qt::MatchFixedString);
    ASSERT_EQ(file.size(), 1);
    // A double click: a press and release, then the second press.
    const QPoint sulFile = prog->ListaOVQ.visualItemRect(file[0]).center();
    QTest::mouseClick(prog->ListaOVQ.viewport(), Qt::LeftButton, Qt::NoModifier, sulFile);
    QTest::mouseDClick(prog->ListaOVQ.viewport(), Qt::LeftButton, Qt::NoModifier, sulFile);
    EXPECT_EQ(prog->NomeMappature.Text().trimmed(), QStringLiteral("FIRST.A93")) << "the double click names the maps";
    // The ticks the double click leaves, as the guide gives them; then Send the maps ticked.
    const QString guida = TestoSimulatore();
    EXPECT_TRUE(guida.contains(QStringLiteral("the screen opens with nothing ticked and its tree closed;")));
    EXPECT_TRUE(guida.contains(QStringLiteral("a double click on `FIRST.F93` ticks Send the parameters and names its maps, "
                                              "`FIRST.A93`, and leaves Send the maps and Send the software unticked. Tick Send the "
                                              "maps and press Program")));
    EXPECT_EQ(prog->P_Software.Value(), 1);
    EXPECT_EQ(prog->P_Mappatura.Value(), 0);
    EXPECT_EQ(prog->ProgCentralina.Value(), 0);
    // A click on its box: the line right of the caption is no part of the check box's button.
    QTest::mouseClick(&prog->P_Mappatura, Qt::LeftButton, Qt::NoModifier, QPoint(8, prog->P_Mappatura.height() / 2));
    ASSERT_EQ(prog->P_Mappatura.Value(), 1);
    // Working files left by a tuning screen stand for the ECU no more once a programming has
    // changed it: the run deletes them, as the user guide says.
    EXPECT_TRUE(provaguida::TestoGuida().contains(QStringLiteral(
        "a programming, a loader programming, an erase and the software update delete them too, from their first erase or map write.")));
    ASSERT_TRUE(QFile::copy(base + QStringLiteral(".F93"), cartella.file(QStringLiteral("ORBMAPPA.TMP"))));
    ASSERT_TRUE(QFile::copy(base + QStringLiteral(".A93"), cartella.file(QStringLiteral("MAPPA.TMP"))));
    QTest::mouseClick(&prog->Programma, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([prog] { return prog->Segnalazione1.Caption().startsWith(QStringLiteral("Programming complete.")); },
                                60000))
        << prog->Segnalazione1.Caption().toStdString();
    for (const char *lavoro : {"ORBMAPPA.TMP", "MAPPA.TMP"})
        EXPECT_FALSE(cartella.exists(QLatin1String(lavoro))) << lavoro;
    EXPECT_TRUE(QTest::qWaitFor([&] { return (risposta = ecusim.Comando(QStringLiteral("record 410"))) == QStringLiteral("410=400"); }, 10000))
        << risposta.toStdString();
    EXPECT_EQ(ecusim.Comando(QStringLiteral("set ") + base + QStringLiteral(".F93 ") + base + QStringLiteral(".A93")),
              QStringLiteral("set equal"));

    // The first run laid no loader: Loader update has none to offer, as the README says where
    // the first run ends. Laid by the guide's build tool on the program folder, the box offers
    // the level-16 loader.
    EXPECT_TRUE(TestoReadme().contains(QStringLiteral(
        "This first run lays neither the software update's files nor the demonstration delivery of the guided installation: "
        "the programming screen's Loader update, the software update and the data update of the guided installation need them")));
    QTest::mouseClick(&prog->AggCaricatore, Qt::LeftButton);
    QTest::qWait(200);
    EXPECT_TRUE(prog->BoxProg(1).isHidden());
    EXPECT_EQ(prog->CosaProgrammo.ListCount(), 0);
    const QString nessuno = shell::LeggoTesto(QStringLiteral("TaraturaA"), QStringLiteral("SEGNALAZIONECAR.3")).trimmed();
    EXPECT_EQ(prog->Segnalazione1.Caption(), nessuno);
    EXPECT_TRUE(TestoReadme().contains(QStringLiteral("Loader update then says \"") + nessuno + u'"')) << nessuno.toStdString();
    EXPECT_TRUE(guida.contains(QStringLiteral("the software update's files in the program folder, by "
                                              "`build/tests/programming/installo_aggiornamento build/program`")));
    EXPECT_TRUE(guida.contains(QStringLiteral("the two commands above are build tools, run from the repository's folder on the program "
                                              "folder (and on the delivery's folder), not commands typed into ecusim.")));
    QProcess posa;
    posa.start(QStringLiteral(INSTALLO_AGGIORNAMENTO), {cartella.path()});
    ASSERT_TRUE(posa.waitForFinished(30000));
    ASSERT_EQ(posa.exitCode(), 0) << posa.readAllStandardError().toStdString();

    // The guide's loader run: the box's words, the question the short loader raises answered
    // Yes, the run's end, and no reset after it: the ECU reports its old loader until one.
    const QString vecchio = QStringLiteral("The ECU has an older loader: it can be updated to version 16");
    QTest::mouseClick(&prog->AggCaricatore, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([prog] { return prog->BoxProg(1).isVisible(); }, 5000));
    ASSERT_EQ(prog->CosaProgrammo.ListCount(), 1);
    EXPECT_EQ(prog->CosaProgrammo.List(0), QStringLiteral("KERV93_16"));
    EXPECT_EQ(prog->SegnalazioneCar.Caption(), vecchio);
    EXPECT_TRUE(guida.contains(u'"' + vecchio + u'"'));
    const QRegularExpressionMatch domandaGuida =
        QRegularExpression(QStringLiteral("so the screen first asks \"\\.\\.\\.([^\"]+)\", No the default; answer Yes\\. The run ends with "
                                          "\"Programming complete\\.\" and no reset follows: the ECU goes on reporting the loader "
                                          "`CARV93A0014` \\(Loader update still says \"") + QRegularExpression::escape(vecchio))
            .match(guida);
    ASSERT_TRUE(domandaGuida.hasMatch());
    domande.clear();
    QStringList predefiniti;
    QTimer risposteCaricatore;
    risposteCaricatore.callOnTimeout([&domande, &predefiniti] { RispondoSi(domande, &predefiniti); });
    risposteCaricatore.start(50);
    QTest::mouseClick(&prog->ProgrammaC, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([prog] { return prog->SegnalazioneCar.Caption().startsWith(QStringLiteral("Programming complete.")); },
                                60000))
        << prog->SegnalazioneCar.Caption().toStdString() << " / " << prog->Segnalazione1.Caption().toStdString();
    risposteCaricatore.stop();
    ASSERT_EQ(domande.size(), 1);
    EXPECT_TRUE(domande[0].endsWith(domandaGuida.captured(1))) << domande[0].toStdString();
    EXPECT_EQ(predefiniti, QStringList{QStringLiteral("No")}) << "No the default, as the guide says";
    EXPECT_TRUE(domande[0].startsWith(cartella.path())) << domande[0].toStdString();
    testsupport::TempFolder dump;
    const QString caricatore = dump.file(QStringLiteral("caricatore.bin"));
    EXPECT_FALSE(ecusim.Comando(QStringLiteral("flash dump E4000 E4010 ") + caricatore).isEmpty());
    QFile letto(caricatore);
    ASSERT_TRUE(letto.open(QIODevice::ReadOnly));
    EXPECT_TRUE(letto.readAll().startsWith("CARV93A0016")) << "the loader is in the flash";
    QTest::mouseClick(&prog->AnnullaCar, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([prog] { return prog->BoxProg(1).isHidden(); }, 5000));
    QTest::mouseClick(&prog->AggCaricatore, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([prog] { return prog->BoxProg(1).isVisible(); }, 5000));
    EXPECT_EQ(prog->SegnalazioneCar.Caption(), vecchio) << "no reset followed the loader run";
    EXPECT_EQ(kline::stato().IdentificazioneECU.VersioneCaricatore.trimmed(), QStringLiteral("CARV93A0014"));
    QTest::mouseClick(&prog->AnnullaCar, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([prog] { return prog->BoxProg(1).isHidden() && prog->Esci.isEnabled(); }, 5000));
    QTest::mouseClick(&prog->Esci, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([] { return !shell::VideataInFronte() && QApplication::focusWidget(); }, 10000))
        << "in front: " << shell::NomeVideataInFronte().toStdString();

    // The data update that installs the delivery: F4, Shift+F1; no box to type a path in, the
    // whole file system among its drives, its tree from there, played down to the delivery.
    EXPECT_TRUE(guida.contains(QStringLiteral("F4, Shift+F1 (data update). The screen has no box for a path: choose `/` in its list of "
                                              "drives, then in the folder tree below, which shows `/` already open, open by a double "
                                              "click on each the folders under it")));
    EXPECT_TRUE(provaguida::TestoGuida().contains(QStringLiteral("There is no box to type a path in: open the folders of the tree")));
    // The question and the end the recipe quotes are the screen's own.
    EXPECT_TRUE(guida.contains(QStringLiteral("Each time it asks \"") + shell::LeggoTesto(QStringLiteral("AggModel"), QStringLiteral("SEGNALAZIONE.6"))
                               + QStringLiteral("\" (once for each such file, No the default), answer Yes")));
    EXPECT_TRUE(guida.contains(QStringLiteral("The screen ends with \"")
                               + shell::LeggoTesto(QStringLiteral("AggModel"), QStringLiteral("SEGNALAZIONE.3")) + u'"'));
    // The delivery, laid by the guide's build tool.
    testsupport::TempFolder consegne;
    const QString consegna = QDir::cleanPath(consegne.file(QStringLiteral("consegna_dimostrativa")));
    QProcess scrivo;
    scrivo.start(QStringLiteral(CONSEGNA_DIMOSTRATIVA), {consegna});
    ASSERT_TRUE(scrivo.waitForFinished(30000));
    ASSERT_EQ(scrivo.exitCode(), 0) << scrivo.readAllStandardError().toStdString();
    const QString sezioneAggiornamento = QStringLiteral("[QN2310020000AB]");
    ASSERT_TRUE(QString::fromLatin1(cartella.read(shell::edizione().FileProdotti)).contains(sezioneAggiornamento));
    Premo(Qt::Key_F4);
    // The screen is modal: it is played, and left by its Exit, while Shift+F1 holds: `/`
    // chosen, the folders under it opened by a double click on each down to the delivery's,
    // the delivery clicked and Update pressed, each question answered Yes.
    bool aperto = false, senzaCasella = false, radiceAperta = false;
    QStringList unita, domandeDati;
    QString radice, esito;
    QTimer rispondoDati;
    rispondoDati.callOnTimeout([&domandeDati] { RispondoSi(domandeDati); });
    QTimer guarda;
    guarda.callOnTimeout([&] {
        screens::AggModel *aggiornamento = nullptr;
        for (QWidget *w : QApplication::allWidgets())
            if (auto *a = dynamic_cast<screens::AggModel *>(w); a && a->isVisible())
                aggiornamento = a;
        if (!aggiornamento || aperto)
            return;
        aperto = true;
        guarda.stop();
        senzaCasella = aggiornamento->findChildren<QLineEdit *>().isEmpty();
        for (int i = 0; i < aggiornamento->Volumi.count(); ++i)
            unita << aggiornamento->Volumi.itemText(i);
        aggiornamento->Volumi.setListIndex(int(unita.indexOf(QStringLiteral("/"))));
        radice = aggiornamento->Treefolder1.Root();
        if (aggiornamento->Treefolder1.topLevelItemCount() == 1) {
            QTreeWidgetItem *cima = aggiornamento->Treefolder1.topLevelItem(0);
            radiceAperta = cima->text(0) == QStringLiteral("/") && cima->isExpanded() && cima->childCount() > 0;
        }
        const QString voce = QStringLiteral("/\\") + consegna.split(u'/', Qt::SkipEmptyParts).join(u'\\');
        AproCartelle(aggiornamento->Treefolder1, voce.left(voce.lastIndexOf(u'\\')));
        if (QTreeWidgetItem *scelta = VoceMostrata(aggiornamento->Treefolder1, voce)) {
            aggiornamento->Treefolder1.scrollToItem(scelta);
            QTest::mouseClick(aggiornamento->Treefolder1.viewport(), Qt::LeftButton, Qt::NoModifier,
                              aggiornamento->Treefolder1.visualItemRect(scelta).center());
            if (aggiornamento->Treefolder1.Path() == consegna) {
                rispondoDati.start(50);
                QTest::mouseClick(&aggiornamento->Aggiorna, Qt::LeftButton);
                rispondoDati.stop();
                esito = aggiornamento->Segnalazione.Caption();
            }
        }
        QTest::mouseClick(&aggiornamento->Esci, Qt::LeftButton);
    });
    guarda.start(100);
    QTimer::singleShot(20000, &guarda, [&guarda] { guarda.stop(); });
    Premo(Qt::Key_F1, Qt::ShiftModifier);
    ASSERT_TRUE(aperto) << "in front: " << shell::NomeVideataInFronte().toStdString();
    EXPECT_TRUE(senzaCasella);
    EXPECT_TRUE(unita.contains(QStringLiteral("/"))) << unita.join(u',').toStdString();
    EXPECT_EQ(radice, QStringLiteral("/"));
    EXPECT_TRUE(radiceAperta) << "the tree shows / already open";
    ASSERT_TRUE(QTest::qWaitFor([] { return !shell::VideataInFronte(); }, 10000));
    EXPECT_EQ(esito, shell::LeggoTesto(QStringLiteral("AggModel"), QStringLiteral("SEGNALAZIONE.3")));
    for (const QString &domanda : domandeDati)
        EXPECT_EQ(domanda, shell::LeggoTesto(QStringLiteral("AggModel"), QStringLiteral("SEGNALAZIONE.6")));
    // The delivery's products file took the place of the one the update's files were laid
    // into: their section is gone until the build tool lays them again, as the guide says.
    EXPECT_TRUE(guida.contains(QStringLiteral("replaces `PRODOTTI_93.INI` with the delivery's, without the update's section "
                                              "`[QN2310020000AB]`: the update's files must be laid again")));
    EXPECT_TRUE(guida.contains(QStringLiteral("Run both once before you start the tool, and `installo_aggiornamento` again after each "
                                              "data update")));
    QFile prodottiConsegna(QDir(consegna).filePath(shell::edizione().FileProdotti));
    ASSERT_TRUE(prodottiConsegna.open(QIODevice::ReadOnly));
    EXPECT_EQ(cartella.read(shell::edizione().FileProdotti), prodottiConsegna.readAll());
    EXPECT_FALSE(QString::fromLatin1(cartella.read(shell::edizione().FileProdotti)).contains(sezioneAggiornamento));
    QProcess posaAncora;
    posaAncora.start(QStringLiteral(INSTALLO_AGGIORNAMENTO), {cartella.path()});
    ASSERT_TRUE(posaAncora.waitForFinished(30000));
    ASSERT_EQ(posaAncora.exitCode(), 0) << posaAncora.readAllStandardError().toStdString();
    EXPECT_TRUE(QString::fromLatin1(cartella.read(shell::edizione().FileProdotti)).contains(sezioneAggiornamento));

    QObject::disconnect(connessione);
    finestra->hide();
    delete finestra;
    kline::ChiudoCollegamento();
    kline::CollegoPorta(nullptr);
}

} // namespace primacorsa
