// The data update opened from the main menu's utilities option 0: the link dropped, a
// delivery of the model chosen in the picker updating the language files, a software file and
// a calibration tree, a delivery of another model refused, and the menu holding the focus
// again once the screen closes.
#include "../shell/AmbienteMenu.h"

#include "files/Preparazione.h"
#include "screens/archive/AggModel.h"
#include "screens/archive/Preparazione.h"
#include "screens/archive/VideataUtilita.h"
#include "shell/Testi.h"
#include "support/TempFolder.h"
#include "screens/archive/Prove.h"

#include <QApplication>
#include <QTest>
#include <QTimer>

namespace {

using screens::AggModel;

// Runs the update screen as a user reaches it, from the main window's menu. The picker is given a
// temporary folder as its only volume, so the deliveries written there are what it can open.
class AggiornamentoDalMenu : public AmbienteMenu
{
protected:
    void SetUp() override
    {
        AmbienteMenu::SetUp();
        files::PreparoFile();
        screens::PreparoVideateArchivio();
        // The function captures the fixture, so it must be taken away in TearDown, before the
        // folder it names is destroyed.
        screens::prove::ImpostoElencoVolumi([this] { return std::vector<platform::Volume>{{supporto.path(), QStringLiteral("STICK"), true}}; });
    }
    void TearDown() override
    {
        screens::prove::ImpostoElencoVolumi({});
        AmbienteMenu::TearDown();
    }
    // Expected messages are looked up when called, in the texts loaded at that moment, which the
    // update itself replaces.
    static QString Testo(const char *chiave) { return shell::LeggoTesto(QStringLiteral("AggModel"), QLatin1String(chiave)); }

    testsupport::TempFolder supporto;
};

TEST_F(AggiornamentoDalMenu, UtilitiesOptionZeroUpdatesFromADeliveryAndRefusesAnotherModel)
{
    // The delivery of the model: the language files with a new text, a software file, a calibration tree.
    const QByteArray lingua = programma.read(QStringLiteral("INGLESE.L93")) + "[PROVA]\r\nMARCA=nuova\r\n";
    // The English file is the program's own with a section added. The texts are read again after
    // the update, so the screen's messages must still be in it.
    supporto.write(QStringLiteral("FORNITURA/INGLESE.L93"), lingua);
    supporto.write(QStringLiteral("FORNITURA/ITALIANO.L93"), "[PROVA]\r\nMARCA=nuova\r\n");
    supporto.write(QStringLiteral("FORNITURA/PRODOTTI_93.INI"), "[PRODOTTI]\r\n");
    supporto.write(QStringLiteral("FORNITURA/SOFTWARE/SW01.S19"), "S00600004844521B\r\n");
    supporto.write(QStringLiteral("FORNITURA/DVN_MAPS/LPG/FIAT/PUNTO/ABC.F93"), "immagine");
    supporto.write(QStringLiteral("FORNITURA/DVN_MAPS/LPG/FIAT/PUNTO/ABC.A93"), "mappe");
    // Another model's delivery.
    supporto.write(QStringLiteral("ALTRO/PRODOTTI_TKR.INI"), "[PRODOTTI]\r\n");
    // PRODOTTI_TKR.INI marks this delivery as another model's. The software file beside it shows
    // whether anything gets copied despite the refusal.
    supporto.write(QStringLiteral("ALTRO/SOFTWARE/TKR.S19"), "S0\r\n");

    screens::SeqFasato &menu = AproFinestra();
    QApplication::setActiveWindow(finestra.get());
    // The focus checks need the window to be really active, so the test waits for it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(finestra.get()));
    // Set to linked so that the drop before the screen opens can be observed.
    kline::stato().Collegato = true;
    // A failed ASSERT in the steps leaves only that lambda. This flag tells the test body whether
    // the steps got through both deliveries.
    bool fatto = false;
    const auto passi = [&](AggModel *d) {
        ASSERT_NE(d, nullptr);
        EXPECT_FALSE(kline::stato().Collegato) << "the link is dropped before the screen opens";
        EXPECT_TRUE(d->Treefolder1.isVisible() && d->Aggiorna.Visible() && d->Esci.Visible());

        ASSERT_TRUE(d->Treefolder1.setPath(supporto.file(QStringLiteral("FORNITURA"))));
        // The update runs inside the click, so message and files can be checked on the next lines
        // without waiting.
        QTest::mouseClick(&d->Aggiorna, Qt::LeftButton);
        EXPECT_EQ(d->Segnalazione.Caption(), Testo("SEGNALAZIONE.3"));
        EXPECT_EQ(programma.read(QStringLiteral("INGLESE.L93")), lingua);
        // The new text is visible at once: the language was reloaded, not just copied to disk.
        EXPECT_EQ(shell::LeggoTesto(QStringLiteral("PROVA"), QStringLiteral("MARCA")), QStringLiteral("nuova"));
        EXPECT_EQ(programma.read(QStringLiteral("ITALIANO.L93")), "[PROVA]\r\nMARCA=nuova\r\n");
        EXPECT_EQ(programma.read(QStringLiteral("SOFTWARE/SW01.S19")), "S00600004844521B\r\n");
        EXPECT_EQ(programma.read(QStringLiteral("DVN_MAPS/LPG/FIAT/PUNTO/ABC.F93")), "immagine");
        EXPECT_EQ(programma.read(QStringLiteral("DVN_MAPS/LPG/FIAT/PUNTO/ABC.A93")), "mappe");

        ASSERT_TRUE(d->Treefolder1.setPath(supporto.file(QStringLiteral("ALTRO"))));
        QTest::mouseClick(&d->Aggiorna, Qt::LeftButton);
        EXPECT_EQ(d->Segnalazione.Caption(), Testo("SEGNALAZIONE.7"));
        // The refusal covers the whole delivery, so neither its product list nor its software
        // arrives.
        EXPECT_FALSE(programma.exists(QStringLiteral("PRODOTTI_TKR.INI")));
        EXPECT_FALSE(programma.exists(QStringLiteral("SOFTWARE/TKR.S19")));
        EXPECT_FALSE(kline::stato().Collegato) << "the screen never links";
        fatto = true;
        QApplication::setActiveWindow(d);
        ASSERT_TRUE(QTest::qWaitForWindowActive(d));
        // Esc is typed in the folder tree, not on the screen itself, to show that the key still
        // reaches the screen from a child control.
        d->Treefolder1.setFocus();
        QTest::keyClick(&d->Treefolder1, Qt::Key_Escape);
        EXPECT_FALSE(d->isVisible()) << "Esc leaves";
    };
    // The menu call further down does not return while the modal screen is open. The timer is
    // queued first and fires inside the screen's own event loop, where the steps can run.
    QTimer::singleShot(0, [&] {
        QWidget *modale = QApplication::activeModalWidget();
        // The cast gives null when another window, or none, is modal, and the first check of the
        // steps then fails.
        passi(dynamic_cast<AggModel *>(modale));
        // Whatever failed, the screen goes.
        if (modale && modale->isVisible())
            modale->close();
    });
    // F1 + 3 is F4, which opens the utilities; Shift+F1 then picks option 0. KeyDown takes the key
    // by reference, hence the variables.
    int f4 = platform::key::F1 + 3;
    menu.KeyDown(f4, 0);
    int opzione = platform::key::F1;
    menu.KeyDown(opzione, platform::shift::Shift);
    EXPECT_TRUE(fatto);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(finestra->focusWidget(), &menu);
    // No message box appeared: success and refusal are both told in the screen's own line.
    EXPECT_EQ(messaggi, QStringList{});
}

} // namespace
