// The image upload's refusals where the installer reads them: the screen shown and active, as
// the program runs, so that the focus the screen moves after a refusal really arrives (and a
// box's entry runs) - the reason given stays on the screen through it, and through the
// installer entering the boxes; the hint of a choice without fuel folder goes as before.
#include "AmbienteArchivio.h"

#include "screens/archive/UpLoad.h"

#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QTest>

using namespace files;

namespace motiviupload {

const QString CartellaEcu = QStringLiteral("USER_MAPS/LPG/FIAT/PUNTO/ECU1");

class MotiviUpLoad : public provaarchivio::AmbienteArchivio
{
protected:
    void SetUp() override
    {
        AmbienteArchivio::SetUp();
        screens::RegistroUpLoad();
        QDir().mkpath(cartella.file(CartellaEcu));
    }
    void TearDown() override
    {
        delete schermo.data();
        AmbienteArchivio::TearDown();
    }
    void Apro()
    {
        schermo = new screens::UpLoad;
        schermo->resize(1000, 700);
        schermo->show();
        schermo->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(schermo.data()));
    }
    void Clicco(const QString &percorso)
    {
        const QString chiave = provaarchivio::ChiaveNodo(schermo->LMappe, percorso);
        ASSERT_FALSE(chiave.isEmpty()) << percorso.toStdString();
        schermo->LMappe.selectNode(chiave);
        schermo->Scelta().ClickNodo(chiave);
    }
    QString Up(const char *chiave) const { return Testo("UpLoad", chiave); }

    QPointer<screens::UpLoad> schermo;
};

TEST_F(MotiviUpLoad, AReasonStaysThroughTheFocusTheScreenMovesAndTheBoxesEntered)
{
    struct Caso
    {
        const char *nome;
        const char *marca, *modello;   // typed over the ECU folder's
        const char *nomeSet;
        const char *chiave;
        int campo = -1;   // a name refused: the box named (its label), with what it holds
        const char *rifiutato = nullptr;
    };
    // A brand whose folder is a file: the ECU folder cannot be made.
    cartella.write(QStringLiteral("USER_MAPS/LPG/OPEL"), "a file");
    const Caso casi[] = {
        {"NameWithADot", "FIAT", "PUNTO", "a.b", "SEGNALAZIONE1.7", 3, "a.b"},
        {"ModelUpTheTree", "FIAT", "..", "SET1", "SEGNALAZIONE1.7", 1, ".."},
        {"FolderThatCannotBeMade", "OPEL", "ASTRA", "SET1", "SEGNALAZIONE1.1"},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        delete schermo.data();
        ASSERT_NO_FATAL_FAILURE(Apro());
        Clicco(QStringLiteral("USER_MAPS\\LPG\\FIAT\\PUNTO\\ECU1"));
        schermo->NomeMarca.setText(QLatin1String(c.marca));
        schermo->NomeModello.setText(QLatin1String(c.modello));
        schermo->NomeOrbMod.setText(QLatin1String(c.nomeSet));
        schermo->Salva.setFocus(Qt::MouseFocusReason);
        schermo->SalvaClick();
        EXPECT_FALSE(schermo->LetturaInCorso());
        QCoreApplication::processEvents();
        EXPECT_NE(QApplication::focusWidget(), &schermo->Salva) << "the screen moved the focus to a box";
        QString atteso = Up(c.chiave);
        if (c.campo >= 0)
            atteso = atteso.arg(Up(QStringLiteral("LABSF.%1").arg(c.campo).toLatin1().constData()), QLatin1String(c.rifiutato));
        EXPECT_EQ(schermo->Segnalazione1.Caption(), atteso);
        // The installer entering a box changes nothing it names.
        schermo->NomeCentralina.setFocus(Qt::TabFocusReason);
        schermo->NomeOrbMod.setFocus(Qt::TabFocusReason);
        EXPECT_EQ(schermo->Segnalazione1.Caption(), atteso);
    }
    EXPECT_FALSE(QFileInfo::exists(cartella.file(QStringLiteral("USER_MAPS/LPG/OPEL/ASTRA"))));
}

// The hint of a choice without fuel folder comes on entering a box, and goes on entering one
// once a fuel folder is chosen.
TEST_F(MotiviUpLoad, TheHintOfNoFuelFolder_ComesAndGoesWithTheBoxesEntered)
{
    ASSERT_NO_FATAL_FAILURE(Apro());
    Clicco(QStringLiteral("USER_MAPS"));
    schermo->NomeMarca.setFocus(Qt::TabFocusReason);
    EXPECT_EQ(schermo->Segnalazione1.Caption(), Up("SEGNALAZIONE1.0"));
    Clicco(QStringLiteral("USER_MAPS\\LPG"));
    schermo->NomeModello.setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(schermo->Segnalazione1.Caption().isEmpty());
}

} // namespace motiviupload
