// The map archive manager opened from the main menu's utilities option 2 with its keys: the
// link dropped, an image file (with its parameter-record file) and an ECU folder copied to
// other places, renamed and deleted, the map file of the set left where it is,
// the archive on disk matching the tree and the file list after each step, and the menu
// holding the focus again once the screen closes.
#include "../shell/AmbienteMenu.h"
#include "files/AmbienteUtilita.h"

#include "files/Preparazione.h"
#include "screens/archive/ArchMappe.h"
#include "screens/archive/Preparazione.h"
#include "shell/File.h"
#include "shell/Testi.h"
#include "support/PercorsoMostrato.h"

#include <QApplication>
#include <QDirIterator>
#include <QLineEdit>
#include <QSet>
#include <QTest>
#include <QTimer>

namespace {

using screens::ArchMappe;

class ArchivioDalMenu : public AmbienteMenu
{
protected:
    void SetUp() override
    {
        AmbienteMenu::SetUp();
        files::PreparoFile();
        screens::PreparoVideateArchivio();
        for (const char *file : {"USER_MAPS/LPG/FIAT/PUNTO/ECU1/ABC.F93", "USER_MAPS/LPG/FIAT/PUNTO/ECU1/ABC.A93",
                                 "USER_MAPS/LPG/FIAT/PUNTO/ECU1/ABC.M93"})
            programma.write(QLatin1String(file), QByteArray("contenuto di ") + file);
        QDir().mkpath(programma.file(QStringLiteral("USER_MAPS/LPG/FIAT/PUNTO/ECU2")));
        QDir().mkpath(programma.file(QStringLiteral("USER_MAPS/LPG/FIAT/PANDA")));
    }

    // The folders of the archive on disk, as tree paths.
    QSet<QString> CartelleSuDisco() const
    {
        QSet<QString> cartelle{QStringLiteral("USER_MAPS")};
        const QString radice = programma.file(QStringLiteral("USER_MAPS"));
        QDirIterator it(radice, QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDirIterator::Subdirectories);
        while (it.hasNext())
            cartelle << QStringLiteral("USER_MAPS/") + QDir(radice).relativeFilePath(it.next());
        QSet<QString> percorsi;
        for (const QString &c : cartelle)
            percorsi << QString(c).replace(u'/', u'\\');
        return percorsi;
    }
    static QSet<QString> CartelleNellAlbero(const ArchMappe &d)
    {
        QSet<QString> percorsi;
        for (int i = 1; i <= d.LMappe.nodeCount(); ++i)
            percorsi << d.LMappe.fullPath(d.LMappe.keyAt(i));
        return percorsi;
    }
    // The image and map files of the chosen folder on disk, and in the list (a parameter-record
    // file goes with its image and is not listed).
    QStringList FileSuDisco(const ArchMappe &d) const
    {
        const QString cartella = shell::PercorsoNativo(d.CartellaCorrente());
        QStringList nomi;
        for (const char *tipo : {"*.F93", "*.A93"})
            nomi += QDir(cartella).entryList({QLatin1String(tipo)}, QDir::Files, QDir::Name);
        return nomi;
    }
    static QStringList FileNellElenco(const ArchMappe &d)
    {
        QStringList nomi;
        for (const QString &k : d.ListaFile.rootKeys())
            nomi << d.ListaFile.nodeText(k) + u'.' + k.left(3);
        return nomi;
    }
    void Corrisponde(const ArchMappe &d, const char *passo) const
    {
        EXPECT_EQ(CartelleNellAlbero(d), CartelleSuDisco()) << passo;
        if (!d.CartellaCorrente().isEmpty()) {
            EXPECT_EQ(FileNellElenco(d), FileSuDisco(d)) << passo;
        }
    }

    static void Clicco(ArchMappe &d, const char *percorso)
    {
        for (int i = 1; i <= d.LMappe.nodeCount(); ++i)
            if (d.LMappe.fullPath(d.LMappe.keyAt(i)) == QLatin1String(percorso)) {
                d.LMappe.setFocus();
                d.LMappe.selectNode(d.LMappe.keyAt(i));
                d.ClickCartella(d.LMappe.keyAt(i));
                return;
            }
        ADD_FAILURE() << "no node " << percorso;
    }
    static void ScelgoFile(ArchMappe &d, int posizione)
    {
        d.ListaFile.setFocus();
        const QString chiave = d.ListaFile.keyAt(posizione);
        d.ListaFile.selectNode(chiave);
        d.ClickFile(chiave);
    }
    static void Tasto(QWidget *dove, Qt::Key tasto, Qt::KeyboardModifiers maiuscole = Qt::NoModifier)
    {
        QTest::keyClick(dove, tasto, maiuscole);
    }
};

TEST_F(ArchivioDalMenu, CopyRenameAndDeleteFromTheUtilitiesOption)
{
    screens::SeqFasato &menu = AproFinestra();
    QApplication::setActiveWindow(finestra.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(finestra.get()));
    kline::stato().Collegato = true;
    bool fatto = false;
    QTimer::singleShot(0, [&] {
        auto *d = dynamic_cast<ArchMappe *>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        QApplication::setActiveWindow(d);
        ASSERT_TRUE(QTest::qWaitForWindowActive(d));
        EXPECT_FALSE(kline::stato().Collegato) << "the link is dropped before the screen opens";
        Corrisponde(*d, "load");

        // The image file, copied with Ctrl+C into the other ECU folder with Ctrl+V: its
        // parameter-record file goes with it, the map file of its set stays.
        Clicco(*d, "USER_MAPS\\LPG\\FIAT\\PUNTO\\ECU1");
        ScelgoFile(*d, 1);
        EXPECT_EQ(d->ListaFile.nodeText(d->ListaFile.keyAt(1)) + u'.' + d->ListaFile.keyAt(1).left(3), QStringLiteral("ABC.F93"));
        Tasto(&d->ListaFile, Qt::Key_C, Qt::ControlModifier);
        Clicco(*d, "USER_MAPS\\LPG\\FIAT\\PUNTO\\ECU2");
        Tasto(&d->LMappe, Qt::Key_V, Qt::ControlModifier);
        for (const char *membro : {"ABC.F93", "ABC.M93"})
            EXPECT_EQ(programma.read(QStringLiteral("USER_MAPS/LPG/FIAT/PUNTO/ECU2/") + QLatin1String(membro)),
                      "contenuto di USER_MAPS/LPG/FIAT/PUNTO/ECU1/" + QByteArray(membro));
        EXPECT_FALSE(programma.exists(QStringLiteral("USER_MAPS/LPG/FIAT/PUNTO/ECU2/ABC.A93")));
        Corrisponde(*d, "set pasted");

        // The ECU folder copied into the other model.
        Clicco(*d, "USER_MAPS\\LPG\\FIAT\\PUNTO\\ECU1");
        Tasto(&d->LMappe, Qt::Key_C, Qt::ControlModifier);
        Clicco(*d, "USER_MAPS\\LPG\\FIAT\\PANDA");
        Tasto(&d->LMappe, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(programma.read(QStringLiteral("USER_MAPS/LPG/FIAT/PANDA/ECU1/ABC.M93")),
                  "contenuto di USER_MAPS/LPG/FIAT/PUNTO/ECU1/ABC.M93");
        Corrisponde(*d, "folder pasted");

        // Both renamed by their buttons.
        Clicco(*d, "USER_MAPS\\LPG\\FIAT\\PUNTO\\ECU2");
        ScelgoFile(*d, 1);
        d->Rinomina(1).click();
        provafile::ScrivoEtichetta(d->ListaFile, QStringLiteral("XYZ"));
        EXPECT_EQ(QDir(programma.file(QStringLiteral("USER_MAPS/LPG/FIAT/PUNTO/ECU2"))).entryList(QDir::Files, QDir::Name),
                  (QStringList{"XYZ.F93", "XYZ.M93"}));
        Corrisponde(*d, "set renamed");
        Clicco(*d, "USER_MAPS\\LPG\\FIAT\\PANDA\\ECU1");
        d->Rinomina(0).click();
        provafile::ScrivoEtichetta(d->LMappe, QStringLiteral("ECU9"));
        EXPECT_TRUE(programma.exists(QStringLiteral("USER_MAPS/LPG/FIAT/PANDA/ECU9/ABC.F93")));
        Corrisponde(*d, "folder renamed");

        // Both deleted with the Delete key (the question answered Yes).
        Clicco(*d, "USER_MAPS\\LPG\\FIAT\\PUNTO\\ECU2");
        ScelgoFile(*d, 1);
        Tasto(&d->ListaFile, Qt::Key_Delete);
        EXPECT_TRUE(QDir(programma.file(QStringLiteral("USER_MAPS/LPG/FIAT/PUNTO/ECU2"))).isEmpty());
        Corrisponde(*d, "set deleted");
        Clicco(*d, "USER_MAPS\\LPG\\FIAT\\PANDA\\ECU9");
        Tasto(&d->LMappe, Qt::Key_Delete);
        EXPECT_FALSE(programma.exists(QStringLiteral("USER_MAPS/LPG/FIAT/PANDA/ECU9")));
        Corrisponde(*d, "folder deleted");
        EXPECT_EQ(programma.read(QStringLiteral("USER_MAPS/LPG/FIAT/PUNTO/ECU1/ABC.F93")),
                  "contenuto di USER_MAPS/LPG/FIAT/PUNTO/ECU1/ABC.F93");

        fatto = true;
        Tasto(&d->LMappe, Qt::Key_Escape);
    });
    int f4 = platform::key::F1 + 3;
    menu.KeyDown(f4, 0);
    int opzione = platform::key::F1 + 2;
    menu.KeyDown(opzione, platform::shift::Shift);
    EXPECT_TRUE(fatto);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(finestra->focusWidget(), &menu);
    // Each question names what it deletes.
    const QString domanda = shell::LeggoTesto(QStringLiteral("ArchMappe"), QStringLiteral("SEGNALAZIONE1.0"));
    const QString domandaSet = shell::LeggoTesto(QStringLiteral("ArchMappe"), QStringLiteral("SEGNALAZIONE1.13"));
    const QString cancellato = shell::LeggoTesto(QStringLiteral("ArchMappe"), QStringLiteral("SEGNALAZIONE1.2"));
    EXPECT_EQ(messaggi, (QStringList{domandaSet.arg(testsupport::PercorsoMostrato(QStringLiteral("USER_MAPS\\LPG\\FIAT\\PUNTO\\ECU2")), QStringLiteral("XYZ.F93, XYZ.M93")),
                                     cancellato, domanda.arg(testsupport::PercorsoMostrato(QStringLiteral("USER_MAPS\\LPG\\FIAT\\PANDA\\ECU9"))), cancellato}));
}

} // namespace
