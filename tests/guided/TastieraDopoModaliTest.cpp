// The keyboard where the installer works once a window it did not open itself has gone, on
// the whole program without a window manager (as the tests run): the screen the menu opens
// after the reading screen's read, an offline editor after its save dialog is cancelled, and
// the menu after the link parameters are left, take the keys at once: Esc leaves a screen,
// a function key opens a group, without a click first.
#include "BancoGuidato.h"

#include "ecu/FileLavoro.h"
#include "ecu/images/ImmagineS19.h"
#include "files/SceltaOffline.h"
#include "files/StatoFile.h"
#include "screens/archive/SalvaOff.h"
#include "shell/MsgBox1.h"
#include "kline/StatoLink.h"
#include "screens/link/ParametriCollegamento.h"
#include "screens/sensors/PressioneOff.h"
#include "shell/GestioneVideate.h"
#include "shell/Stato.h"
#include "files/Prove.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace tastieradopomodali {

using provaguidata::BancoGuidato;

// Esc pressed on the modal window of that kind once it has the keys, as long as this lives.
template <class Finestra>
class EscSullaModale
{
public:
    explicit EscSullaModale(BancoGuidato &b)
    {
        QObject::connect(&sonda_, &QTimer::timeout, [this, &b] {
            auto *finestra = dynamic_cast<Finestra *>(QApplication::activeModalWidget());
            if (fatto || !finestra || QApplication::activeWindow() != finestra)
                return;
            fatto = true;
            b.Tasto(Qt::Key_Escape);
        });
        sonda_.start(10);
    }
    bool fatto = false;

private:
    QTimer sonda_;
};

bool AlMenu(BancoGuidato &b)
{
    return b.Avanzo(10000, [&b] { return shell::MenuCaricato() && b.NomeFronte().isEmpty(); });
}

// The reading screen's read ends while no window has the keyboard (a window of another
// program shown over the tool and closed meanwhile): the installation screen it opens has
// it, and Esc leaves it for the menu.
TEST(TastieraDopoModali, TheScreenOpenedAfterTheRead_TakesTheKeys_EscLeavesIt)
{
    BancoGuidato b;
    b.Tasto(Qt::Key_F2);
    ASSERT_TRUE(b.Avanzo(20000, [] { return kline::stato().Collegato && kline::stato().PossoInviare; }));
    b.Tasto(Qt::Key_F1, Qt::ShiftModifier);
    ASSERT_TRUE(b.Avanzo(5000, [&b] { return b.NomeFronte() == QStringLiteral("LeggoOrb"); })) << b.NomeFronte().toStdString();
    {
        QWidget altra;
        altra.show();
        altra.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&altra));
    }
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activeWindow() == nullptr; }, 1000));
    ASSERT_TRUE(b.Avanzo(60000, [&b] {
        return b.NomeFronte() == QStringLiteral("T_Impianto") && b.Fronte()->isEnabled() && kline::stato().PossoInviare;
    })) << b.NomeFronte().toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&b] { return QApplication::activeWindow() == b.finestra.get(); }, 1000));
    QWidget *fuoco = QApplication::focusWidget();
    ASSERT_NE(fuoco, nullptr);
    EXPECT_TRUE(b.Fronte()->isAncestorOf(fuoco)) << fuoco->objectName().toStdString();
    b.Tasto(Qt::Key_Escape);
    EXPECT_TRUE(AlMenu(b)) << "in front: " << b.NomeFronte().toStdString();
}

// Offline, the MAP editor on a set, a value changed, Save: its save dialog cancelled from the
// keyboard; the editor has the keys back and Esc asks about the change, then leaves.
TEST(TastieraDopoModali, AnOfflineEditorAfterItsSaveDialogIsCancelled_EscLeavesIt)
{
    BancoGuidato b;
    const QString cartella = b.ambiente.cartella.file(QStringLiteral("USER_MAPS/LPG/FIAT/PUNTO/ECU1"));
    QDir().mkpath(cartella);
    QByteArray parametri;
    for (int i = 1; i <= ecu::FileParametri::NumeroRecord; ++i)
        parametri += ecu::FormaStandard(i == 410 ? 222 : 0) + "\r\n";
    b.ambiente.cartella.write(QStringLiteral("USER_MAPS/LPG/FIAT/PUNTO/ECU1/SET.M93"), parametri);
    ASSERT_EQ(ecu::images::ConvertoImmagineInS19(cartella + QStringLiteral("/SET.M93"), cartella + QStringLiteral("/SET")), 0);
    b.Tasto(Qt::Key_F5, Qt::ControlModifier);
    ASSERT_TRUE(b.Avanzo(5000, [] { return shell::stato().ModoOffline; }));
    // The file dialog the editor opens on: the set chosen, Open.
    files::prove::ImpostoSceltaFile([&](bool salva, const QString &) -> QString {
        if (salva)
            return QString();   // not reached: the save below shows the real dialog
        return cartella + QStringLiteral("/SET.F93");
    });
    b.Tasto(Qt::Key_F2);
    b.Tasto(Qt::Key_F6, Qt::ShiftModifier);
    ASSERT_TRUE(b.Avanzo(5000, [&b] { return b.NomeFronte() == QStringLiteral("MAPOff"); })) << b.NomeFronte().toStdString();
    files::prove::ImpostoSceltaFile({});
    auto *editor = dynamic_cast<screens::PressioneOff *>(b.Fronte());
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(editor->DatoFis(0).Text().trimmed(), QStringLiteral("222"));
    editor->DatoFis(0).setFocus(Qt::OtherFocusReason);
    b.Scrivo(QStringLiteral("333"));
    b.Tasto(Qt::Key_Tab);
    // Save: its dialog, cancelled by Esc once it has the keys.
    {
        EscSullaModale<screens::SalvaOff> annullo(b);
        b.Premo(editor->TastoSalva);
        ASSERT_TRUE(annullo.fatto);
    }
    EXPECT_EQ(b.NomeFronte(), QStringLiteral("MAPOff"));
    ASSERT_TRUE(QTest::qWaitFor([&b] { return QApplication::activeWindow() == b.finestra.get(); }, 1000));
    // Esc: the change asked about, No, and the editor leaves.
    b.domande.clear();
    b.risposta = [](const QString &) { return shell::Risposta::No; };
    b.Tasto(Qt::Key_Escape);
    EXPECT_EQ(b.domande.size(), 1) << b.domande.join(u'|').toStdString();
    EXPECT_TRUE(AlMenu(b)) << "in front: " << b.NomeFronte().toStdString();
}

// The link parameters (F4, Shift+F6) left by Esc: the menu has the keys, F1 opens the
// programming group.
TEST(TastieraDopoModali, TheMenuAfterTheLinkParametersAreLeft_F1OpensAGroup)
{
    BancoGuidato b;
    {
        EscSullaModale<screens::ParametriCollegamento> lascio(b);
        b.Tasto(Qt::Key_F4);
        b.Tasto(Qt::Key_F6, Qt::ShiftModifier);
        ASSERT_TRUE(lascio.fatto);
    }
    ASSERT_TRUE(QTest::qWaitFor([&b] { return QApplication::activeWindow() == b.finestra.get(); }, 1000));
    b.Tasto(Qt::Key_F1);
    EXPECT_EQ(shell::stato().GruppoAttivo, shell::Gruppo::Programmazione);
}

} // namespace tastieradopomodali
