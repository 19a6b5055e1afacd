// The offline data sheet, opened by the main menu offline: every sheet listed, the chosen
// sheet's key, the store with its key-change copy, the refusals and failures, leaving, the
// layout in both languages.
#include "AmbienteSchede.h"
#include "SenzaScrittura.h"

#include "screens/DifettiDisposizione.h"
#include "support/LimiteFile.h"
#include "support/PercorsoMostrato.h"
#include "acquisitions/Prove.h"

#include <cerrno>

#include <unistd.h>

namespace provearchivio {
namespace {

using screens::MemorfOFF;
namespace A = acquisitions;

// Checks the offline data sheet from outside: the tests seed archive rows and recording files,
// open the screen with the main menu's keys, type into its boxes, click Memorizza, and compare
// messages, beeps, rows and files. Seeding comes before opening, so that the list already shows
// the rows. A sheet chosen in the list is kept in SchedaScelta apart from the boxes; it is the
// source of the copy, while the boxes give the key to store under. Messages pile up in messaggi
// until a test clears it, so a count taken after a second store includes the first.
class SchermoMemorfOFF : public AmbienteSchede
{
protected:
    // The main window offline; then F3 and Shift+F3 as the installer types them.
    MemorfOFF *AproOff()
    {
        // A second call in the same test, as the layout loop makes, goes on with the window
        // already open.
        if (!finestra)
            AproFinestra();
        // Set before the menu is asked for and given its keys, so that both key presses are
        // handled offline.
        shell::stato().ModoOffline = true;
        screens::SeqFasato *menu = screens::MenuPrincipale();
        if (!menu)
            return nullptr;
        // F1 + 2 is F3. The code is set again before the second press, so that the shifted key is
        // F3 whatever the first call left in the variable.
        int f3 = platform::key::F1 + 2;
        menu->KeyDown(f3, 0);
        f3 = platform::key::F1 + 2;
        menu->KeyDown(f3, platform::shift::Shift);
        return Schermo();
    }
    // Null when the screen in front is a different one, so the same call proves both that the
    // sheet stays open and that it has closed.
    static MemorfOFF *Schermo() { return dynamic_cast<MemorfOFF *>(shell::VideataInFronte()); }
    // The FIAT PANDA AB12CD sheet with its recording, and a FORD one.
    MemorfOFF *AproConSchede()
    {
        Semino({{"FIAT", "PANDA", "AB12CD"}, {"FORD", "PUMA", "X9"}}, "notes");
        FileDati(QStringLiteral("FIAT/PANDA/AB12CD.ACQ"), "fiat recording");
        FileDati(QStringLiteral("FORD/PUMA/X9.ACQ"), "ford recording");
        return AproOff();
    }
    // Counts the confirmations since messaggi was last cleared: two successful stores in a row
    // give 2, and a refused one adds nothing.
    int Conferme() const { return int(messaggi.count(Testo("SEGNALAZIONI", "SEGNALAZIONE_73"))); }
    // A file that cannot be opened reads as a marker text, so a lost archive does not pass for an
    // empty one.
    static QByteArray Lettura(const QString &file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
};

TEST_F(SchermoMemorfOFF, Open_FromTheMenuOfflineWithEverySheetInItsOwnGreen)
{
    MemorfOFF *s = AproConSchede();
    ASSERT_NE(s, nullptr);
    // The menu is unloaded once the sheet is open; leaving the sheet has to load it again.
    EXPECT_EQ(shell::MenuCaricato(), nullptr);
    EXPECT_EQ(s->BackColor(), platform::Rgb(192, 255, 192));
    EXPECT_EQ(Linee(*s), (QStringList{"FIAT PANDA AB12CD", "FORD PUMA X9"}));
    // Opening chooses nothing: the chosen key stays empty until a line of the list is picked.
    EXPECT_TRUE(s->SchedaScelta.marca.isEmpty());
    EXPECT_EQ(s->Caption(), Testo("MemorfOFF", "CAPTION"));
    Digito(*s, A::MARCA, QStringLiteral("FO"));
    EXPECT_EQ(Linee(*s).size(), 2) << "the list does not narrow";
    s->ElencoEsi.setListIndex(1);
    EXPECT_EQ(s->Inf_Scheda(A::FILE).Text(), QStringLiteral("X9"));
    // The chosen key is kept padded to the column widths, 50 for the brand and 10 for the
    // identifier, so it has to be compared with padded text, while the identifier box shows plain
    // "X9".
    EXPECT_EQ(s->SchedaScelta.marca, A::Riempio(QStringLiteral("FORD"), 50));
    EXPECT_EQ(s->SchedaScelta.file, A::Riempio(QStringLiteral("X9"), 10));
}

TEST_F(SchermoMemorfOFF, NoSheetChosen_OrTheListTookTheFocus_BeepsAndStoresNothing)
{
    MemorfOFF *s = AproConSchede();
    ASSERT_NE(s, nullptr);
    // A complete key typed by hand is still no choice: without a line picked from the list there
    // is no sheet to store from.
    Digito(*s, A::MARCA, QStringLiteral("LANCIA"));
    Digito(*s, A::MODELLO, QStringLiteral("Y"));
    Digito(*s, A::FILE, QStringLiteral("ZZ1"));
    int bip = platform::beepCount();
    s->Memorizza.Click();
    EXPECT_EQ(platform::beepCount(), bip + 1);

    s->ElencoEsi.setListIndex(0);
    // The list taking the focus empties the chosen key even though a line was picked just before,
    // so the next store is refused like the first, with a beep and no message.
    s->ElencoEsi.GotFocus();
    EXPECT_TRUE(s->SchedaScelta.marca.isEmpty());
    bip = platform::beepCount();
    s->Memorizza.Click();
    EXPECT_EQ(platform::beepCount(), bip + 1);
    EXPECT_TRUE(messaggi.isEmpty());
    EXPECT_EQ(Righe().size(), 2);
}

TEST_F(SchermoMemorfOFF, NotesOrCaseOnlyChanges_RewriteTheRowWithoutAQuestionOrACopy)
{
    MemorfOFF *s = AproConSchede();
    ASSERT_NE(s, nullptr);
    s->ElencoEsi.setListIndex(0);
    Digito(*s, A::NOTE, QStringLiteral("new notes"));
    s->Memorizza.Click();
    EXPECT_EQ(messaggi, QStringList{Testo("SEGNALAZIONI", "SEGNALAZIONE_73")}) << "no question";
    EXPECT_EQ(Riga(QStringLiteral("AB12CD"))[7].toString(), A::Riempio(QStringLiteral("new notes"), 300));
    // A refill would reset the index to -1, as it does after a sheet is added; a store under the
    // same key leaves the line chosen.
    EXPECT_EQ(s->ElencoEsi.ListIndex(), 0) << "the list not refilled";
    EXPECT_EQ(Schermo(), s) << "stays open";

    // Keys are compared without regard to case, so "fiat" and "ab12cd" are still the chosen sheet.
    // The row takes the brand as typed but the identifier in capitals, and no second file appears
    // beside the recording.
    Digito(*s, A::MARCA, QStringLiteral("fiat"));
    Digito(*s, A::FILE, QStringLiteral("ab12cd"));
    s->Memorizza.Click();
    EXPECT_EQ(Conferme(), 2);
    EXPECT_EQ(Righe(), (QStringList{"fiat/PANDA/AB12CD", "FORD/PUMA/X9"}));
    EXPECT_EQ(QDir(dati(QStringLiteral("FIAT/PANDA"))).entryList(QDir::Files), QStringList{"AB12CD.ACQ"});
}

// A sheet whose brand holds a dot (an archive edited outside the tool) keeps its key while it
// is stored under it; a new key from it is refused, naming the box and the character, and
// nothing is stored or copied.
TEST_F(SchermoMemorfOFF, KeyWithADotFromTheArchive_KeptAsItIs_ANewKeyFromItRefusedNamingTheCharacter)
{
    Semino({{"Fi.at", "PANDA", "AB1"}}, "notes");
    FileDati(QStringLiteral("Fi.at/PANDA/AB1.ACQ"), "dotted recording");
    MemorfOFF *s = AproOff();
    ASSERT_NE(s, nullptr);
    s->ElencoEsi.setListIndex(0);
    ASSERT_EQ(s->Inf_Scheda(A::MARCA).Text().trimmed(), QStringLiteral("Fi.at"));
    Digito(*s, A::NOTE, QStringLiteral("new notes"));
    s->Memorizza.Click();
    EXPECT_EQ(messaggi, QStringList{Testo("SEGNALAZIONI", "SEGNALAZIONE_73")});
    EXPECT_EQ(Riga(QStringLiteral("AB1"))[7].toString(), A::Riempio(QStringLiteral("new notes"), 300));

    messaggi.clear();
    // Changing the identifier alone makes the key a new one, and then the whole key is checked:
    // the refusal names the brand box, which was not touched.
    Digito(*s, A::FILE, QStringLiteral("AB2"));
    const int bip = platform::beepCount();
    s->Memorizza.Click();
    EXPECT_EQ(messaggi, QStringList{shell::CompongoTesto(QStringLiteral("MemorfOFF"), QStringLiteral("CARATTERENONAMMESSO"),
                                                         {s->LabScheda(A::MARCA).Caption(), QStringLiteral(".")})});
    EXPECT_EQ(platform::beepCount(), bip + 1);
    EXPECT_EQ(Righe(), QStringList{QStringLiteral("Fi.at/PANDA/AB1")});
    EXPECT_FALSE(QFileInfo::exists(dati(QStringLiteral("Fi.at/PANDA/AB2.ACQ"))));
}

TEST_F(SchermoMemorfOFF, NewIdentifier_AddsASheetAndCopiesTheRecordingKeepingTheChosenOnes)
{
    MemorfOFF *s = AproConSchede();
    ASSERT_NE(s, nullptr);
    s->ElencoEsi.setListIndex(0);
    // Mixed case shows the two rules apart: the row stores "CD34EF", while the copied file keeps
    // "Cd34ef" in its name.
    Digito(*s, A::FILE, QStringLiteral("Cd34ef"));
    s->Memorizza.Click();
    EXPECT_EQ(Conferme(), 1);
    EXPECT_EQ(Righe(), (QStringList{"FIAT/PANDA/AB12CD", "FORD/PUMA/X9", "FIAT/PANDA/CD34EF"}));
    EXPECT_EQ(Contenuto(dati(QStringLiteral("FIAT/PANDA/AB12CD.ACQ"))), "fiat recording");
    EXPECT_EQ(Contenuto(dati(QStringLiteral("FIAT/PANDA/Cd34ef.ACQ"))), "fiat recording") << "named as typed";
    EXPECT_EQ(s->ElencoEsi.ListCount(), 3);
    EXPECT_EQ(s->ElencoEsi.ListIndex(), -1) << "refilled";

    // The chosen key is still the old one: storing again asks, and Yes copies again.
    FileDati(QStringLiteral("FIAT/PANDA/AB12CD.ACQ"), "fiat recording 2");
    // The source was rewritten with other bytes, so finding "fiat recording 2" in the destination
    // proves a second copy. The typed key now belongs to a row, hence the single question; the
    // first store, under a free key, asked nothing.
    s->Memorizza.Click();
    EXPECT_EQ(messaggi.count(Testo("MemorfOFF", "SOSTITUZIONE")), 1);
    EXPECT_EQ(Conferme(), 2);
    EXPECT_EQ(Contenuto(dati(QStringLiteral("FIAT/PANDA/Cd34ef.ACQ"))), "fiat recording 2");
    EXPECT_EQ(Righe().size(), 3);
}

TEST_F(SchermoMemorfOFF, AnotherSheetsKey_AsksAndYesReplacesItsRowAndItsFile)
{
    MemorfOFF *s = AproConSchede();
    ASSERT_NE(s, nullptr);
    s->ElencoEsi.setListIndex(0);
    Digito(*s, A::MARCA, QStringLiteral("ford"));
    Digito(*s, A::MODELLO, QStringLiteral("puma"));
    Digito(*s, A::FILE, QStringLiteral("x9"));
    // No first, then Yes on the same boxes: a refused replacement must leave the typed key, the
    // chosen sheet and the destination file as they were, or the second click would have nothing
    // to work with.
    risposta = shell::Risposta::No;
    s->Memorizza.Click();
    EXPECT_EQ(messaggi, QStringList{Testo("MemorfOFF", "SOSTITUZIONE")});
    EXPECT_EQ(predefiniti.value(0), 1) << "No is the default";
    EXPECT_EQ(Contenuto(dati(QStringLiteral("FORD/PUMA/X9.ACQ"))), "ford recording");
    risposta = shell::Risposta::Si;
    s->Memorizza.Click();
    EXPECT_EQ(Conferme(), 1);
    // The replaced row keeps its place and takes the typed case, except for the identifier in
    // capitals. The file is still reached through the folders already on disk, so "ford/puma" does
    // not create a second pair.
    EXPECT_EQ(Righe(), (QStringList{"FIAT/PANDA/AB12CD", "ford/puma/X9"}));
    EXPECT_EQ(Contenuto(dati(QStringLiteral("FORD/PUMA/X9.ACQ"))), "fiat recording") << "the existing folders and file taken";
    // A successful copy leaves just the new recording here, without the .OLD file that remains
    // when there is nothing to copy.
    EXPECT_EQ(QDir(dati(QStringLiteral("FORD/PUMA"))).entryList(QDir::Files), QStringList{"X9.ACQ"});
    EXPECT_EQ(Contenuto(dati(QStringLiteral("FIAT/PANDA/AB12CD.ACQ"))), "fiat recording");
}

TEST_F(SchermoMemorfOFF, ChosenSheetWithoutRecording_StoresTheRowKeepsTheReplacedFileAsideAndCopiesNothing)
{
    MemorfOFF *s = AproConSchede();
    ASSERT_NE(s, nullptr);
    // Removed before the sheet is chosen, so the store finds a row to write but no recording to
    // copy.
    QFile::remove(dati(QStringLiteral("FIAT/PANDA/AB12CD.ACQ")));
    s->ElencoEsi.setListIndex(0);
    Digito(*s, A::MARCA, QStringLiteral("FORD"));
    Digito(*s, A::MODELLO, QStringLiteral("PUMA"));
    Digito(*s, A::FILE, QStringLiteral("X9"));
    s->Memorizza.Click();
    EXPECT_EQ(Conferme(), 1);
    EXPECT_FALSE(QFileInfo::exists(dati(QStringLiteral("FORD/PUMA/X9.ACQ"))));
    EXPECT_EQ(Contenuto(dati(QStringLiteral("FORD/PUMA/X9.ACQ.OLD"))), "ford recording") << "no recording deleted";
    EXPECT_EQ(Righe(), (QStringList{"FIAT/PANDA/AB12CD", "FORD/PUMA/X9"}));
    // A file of the new key that no sheet names is set aside, not deleted.
    FileDati(QStringLiteral("FIAT/PANDA/NEW1.ACQ"), "orphan");
    // No line is picked again: the sheet chosen before the first store still serves, and its
    // recording is still missing, so this store too has nothing to copy.
    Digito(*s, A::MARCA, QStringLiteral("FIAT"));
    Digito(*s, A::MODELLO, QStringLiteral("PANDA"));
    Digito(*s, A::FILE, QStringLiteral("NEW1"));
    s->Memorizza.Click();
    EXPECT_EQ(Conferme(), 2);
    EXPECT_EQ(Contenuto(dati(QStringLiteral("FIAT/PANDA/NEW1.ACQ.OLD"))), "orphan");
    EXPECT_FALSE(QFileInfo::exists(dati(QStringLiteral("FIAT/PANDA/NEW1.ACQ"))));
}

TEST_F(SchermoMemorfOFF, CopyIntoAReadOnlyFolder_IsToldWithoutConfirmationAndLeavesTheDestination)
{
    MemorfOFF *s = AproConSchede();
    ASSERT_NE(s, nullptr);
    // 200000 bytes are twice the limit of 100000 set below for the superuser, so that copy breaks
    // off partway instead of fitting.
    FileDati(QStringLiteral("FIAT/PANDA/AB12CD.ACQ"), QByteArray(200000, 'F'));
    s->ElencoEsi.setListIndex(0);
    Digito(*s, A::MARCA, QStringLiteral("FORD"));
    Digito(*s, A::MODELLO, QStringLiteral("PUMA"));
    Digito(*s, A::FILE, QStringLiteral("X9"));
    // Without the write permission no file can be created or renamed in the folder, while the
    // recording in it can still be read for the checks.
    QFile::setPermissions(dati(QStringLiteral("FORD/PUMA")), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    {
        // Permissions do not stop the superuser: the copy then meets a file-size limit.
        std::optional<testsupport::LimiteFile> limite;
        // Held in an optional so that the limit exists only for the superuser, and only until this
        // block ends, before the checks run.
        if (geteuid() == 0)
            limite.emplace(100000);
        s->Memorizza.Click();
    }
    QFile::setPermissions(dati(QStringLiteral("FORD/PUMA")), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(Conferme(), 0);
    // The first message is the question about replacing X9, the second the failure. The failure
    // may open in two ways, because a refused permission and an exceeded size reach the screen as
    // different errors.
    ASSERT_EQ(messaggi.size(), 2);
    EXPECT_TRUE(messaggi[1].startsWith(Testo("ERRORI_GENERICI", "ERRORE.75")) || messaggi[1].startsWith(Testo("MemorfOFF", "ERRORE")))
        << qPrintable(messaggi[1]);
    // The file that could not be written is named, with the system's reason.
    EXPECT_TRUE(messaggi[1].contains(testsupport::PercorsoMostrato(dati(QStringLiteral("FORD/PUMA/X9.ACQ"))) + QStringLiteral(": ")))
        << qPrintable(messaggi[1]);
    // An ending of ": ." would mean that the system's reason came out empty.
    EXPECT_FALSE(messaggi[1].endsWith(QStringLiteral(": ."))) << qPrintable(messaggi[1]);
    EXPECT_EQ(Contenuto(dati(QStringLiteral("FORD/PUMA/X9.ACQ"))), "ford recording");
    // Neither a half-written copy nor a file set aside may remain beside the old recording.
    EXPECT_EQ(QDir(dati(QStringLiteral("FORD/PUMA"))).entryList(QDir::Files), QStringList{"X9.ACQ"});
    EXPECT_EQ(Righe(), (QStringList{"FIAT/PANDA/AB12CD", "FORD/PUMA/X9"})) << "the replaced row as it was";
    EXPECT_EQ(Riga(QStringLiteral("X9"))[0].toString(), A::Riempio(QStringLiteral("FORD"), 50));
}

TEST_F(SchermoMemorfOFF, NewKeyWhoseCopyFails_StoresNoRow)
{
    MemorfOFF *s = AproConSchede();
    ASSERT_NE(s, nullptr);
    s->ElencoEsi.setListIndex(0);
    Digito(*s, A::FILE, QStringLiteral("NEW2"));
    // Makes the writing of the copy fail as on a full disk. The hook is set outside the fixture,
    // so it is cleared right after the click, before it can disturb other tests.
    A::prove::ImpostoGuastoScrittura([] { return ENOSPC; });
    s->Memorizza.Click();
    A::prove::ImpostoGuastoScrittura({});
    EXPECT_EQ(Conferme(), 0);
    // A single message, since a free key asks no question before the failure.
    ASSERT_EQ(messaggi.size(), 1);
    EXPECT_TRUE(messaggi[0].startsWith(Testo("ERRORI_GENERICI", "ERRORE.61"))) << qPrintable(messaggi[0]);
    EXPECT_EQ(Righe(), (QStringList{"FIAT/PANDA/AB12CD", "FORD/PUMA/X9"})) << "the new row taken back";
    EXPECT_FALSE(QFileInfo::exists(dati(QStringLiteral("FIAT/PANDA/NEW2.ACQ"))));
}

// A read-only archive the program cannot make writable: the sheets are listed and chosen,
// Store is refused naming the file and that it is read-only, and the archive stays byte for
// byte.
TEST_F(SchermoMemorfOFF, ReadOnlyArchive_StoreRefusedNamingTheFile_TheArchiveUnchanged)
{
    Semino({{"FIAT", "PANDA", "AB12CD"}, {"FORD", "PUMA", "X9"}}, "notes");
    FileDati(QStringLiteral("FIAT/PANDA/AB12CD.ACQ"), "fiat recording");
    const QByteArray prima = Lettura(archivio());
    {
        // Lends the archive to another user for the length of this block; where that cannot be
        // done the test is skipped, as the archive would stay writable.
        const SenzaScrittura altrui(programma.path(), archivio(), {});
        if (!altrui.Attivo())
            GTEST_SKIP() << "only root can lend itself another user's files";
        MemorfOFF *s = AproOff();
        ASSERT_NE(s, nullptr);
        EXPECT_TRUE(messaggi.isEmpty()) << messaggi.join(u'\n').toStdString();
        ASSERT_EQ(Linee(*s), (QStringList{"FIAT PANDA AB12CD", "FORD PUMA X9"}));
        s->ElencoEsi.setListIndex(0);
        // Only the notes change, so neither the key check nor a replacement question can come in
        // before the read-only refusal.
        Digito(*s, A::NOTE, QStringLiteral("changed"));
        const int bip = platform::beepCount();
        s->Memorizza.Click();
        ASSERT_EQ(messaggi.size(), 1);
        EXPECT_EQ(messaggi[0], Testo("ArchivioDati", "SOLALETTURA").arg(testsupport::PercorsoMostrato(archivio())));
        EXPECT_EQ(platform::beepCount(), bip + 1);
        EXPECT_EQ(Schermo(), s) << "the sheet stays on the screen";
        // Closed by hand while the block still stands, so that the bytes compared after it are
        // those of a closed archive.
        A::ChiudoArchivioAcquisizioni();
    }
    EXPECT_EQ(Lettura(archivio()), prima);
}

TEST_F(SchermoMemorfOFF, KeyFilter_AndLeavingBackToTheMenu)
{
    MemorfOFF *s = AproConSchede();
    ASSERT_NE(s, nullptr);
    for (int i = 0; i < A::NumeroColonne; ++i) {
        platform::TextBox &b = s->Inf_Scheda(i);
        b.GotFocus();
        QTest::keyClicks(&b, QStringLiteral("a./,(b)"));
        // The expected text is also cut to the column's width: the year box holds 4 characters, so
        // "a./,(b)" ends there as "a./,", while a key box keeps "a(b)" whole.
        const bool chiave = i == A::MARCA || i == A::MODELLO || i == A::FILE;
        // A key box takes letters, digits, spaces and ( ) [ ] - _ only: no dot, no separator.
        EXPECT_EQ(b.Text(), (chiave ? QStringLiteral("a(b)") : QStringLiteral("a./,(b)")).left(A::LarghezzaColonna[std::size_t(i)]))
            << i;
    }
    s->Esci.Click();
    // The closed screen is destroyed through a deferred delete, which has to be delivered by hand
    // here because no event loop is running.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(Schermo(), nullptr);
    EXPECT_NE(shell::MenuCaricato(), nullptr);
    EXPECT_FALSE(A::ArchivioAperto());
    EXPECT_EQ(Righe().size(), 2) << "nothing stored";
}

TEST_F(SchermoMemorfOFF, Layout_InBothLanguages)
{
    for (const char *lingua : {"INGLESE", "ITALIANO"}) {
        SCOPED_TRACE(lingua);
        // Set before the screen opens, so that its captions are laid out in the language under
        // test.
        provaschermi::Lingua(programma, QString::fromLatin1(lingua));
        MemorfOFF *s = AproOff();
        ASSERT_NE(s, nullptr);
        const QStringList difetti = provaschermi::DifettiDisposizione(*s);
        EXPECT_TRUE(difetti.isEmpty()) << difetti.join(u'\n').toStdString();
        // The list has to end 50 units above the sheet's frame, give or take 15 for rounding.
        EXPECT_NEAR(s->ElencoEsi.Top() + s->ElencoEsi.Height(), s->Scheda.Top() - 50, 15);
        s->Esci.Click();
        // The first language's screen has to be gone before the next pass opens the sheet from the
        // menu again.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace
} // namespace provearchivio
