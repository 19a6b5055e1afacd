// The offline self-adaptivity editor on calibration file sets made by the tests: the opening
// by enable word and edition (tabs, tab in front, boxes, axes, colours), a set without its
// parameter file, a map file that cannot be read, SALVA to the same and to a new name, the
// FILE and ESCI questions, the other editions, a save path outside the archive, the
// predefined-maps box with its checks and its load, the layout, and tuning option 11.
#include "screens/sensors/AmbienteEditoriOff.h"
#include "screens/shell/AmbienteMenu.h"

#include "AmbienteArricchim.h"
#include "screens/DifettiDisposizione.h"
#include "screens/GuidaUtente.h"
#include "screens/adaptivity/ArricchimOff.h"
#include "screens/adaptivity/MappePredefinite.h"
#include "screens/shell/OpzioniMenu.h"
#include "screens/shell/Preparazione.h"
#include "shell/Conversioni.h"
#include "shell/File.h"
#include "shell/Videate.h"
#include "support/TestiSenzaChiave.h"
#include "files/Prove.h"

#include <QApplication>
#include <QDir>
#include <QSignalBlocker>
#include <QTest>

using namespace screens;
using namespace provasensori;
using M = MappaArricchim;

namespace {


// The words of the fixture's maps, told apart by map and place.
int ParolaSet(int m, int r, int c)
{
    // Petrol words run from 100 to 355 and rise by one per cell, so along a row each word is above
    // the one to its left; the tests of the petrol raise depend on that order. Enrichment words
    // run from 999 to 1049 in steps of 5 around 1024, and state codes repeat through 0 to 7. Place
    // (3, 8) gives petrol 100 + 48 + 8 = 156.
    switch (m) {
    case 0:
        return 100 + 16 * r + c;                 // ticks
    case 1:
        return 1024 + 5 * ((r + c) % 11 - 5);    // -25 % .. +25 %
    default:
        return (r * 3 + c) % 8;                  // state codes
    }
}

int Riga(int m, int r, int c)
{
    return (m == 0 ? 81 : m == 1 ? 337 : 593) + 16 * r + c;
}

QByteArray Contenuto(const QString &percorso)
{
    // A file that is missing or cannot be opened gives an empty array, so two missing files
    // compare equal. Tests that need a file to be there have to check that on its own.
    QFile f(percorso);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A whole map file: the enable word, breakpoints (engine speed 800 + 375 i, MAP 300 + 100 i,
// throttle raw 700 + 228 i; one engine-speed breakpoint not a number when asked), the maps.
void ScrivoFileMappe(const QString &percorso, int parolaAbilitazione, int (*parola)(int, int, int) = ParolaSet,
                     bool giroNonNumerico = false)
{
    // The file is built in three passes: blank records first, then the values written in place,
    // then the checksum. The records must exist before FileRecord can address them by number; each
    // is six characters plus CR and LF, 8 bytes, so 848 of them make 6784 bytes.
    QByteArray testo;
    for (int i = 0; i < ecu::FileMappe::NumeroRighe; ++i)
        testo += "000000\r\n";
    QFile f(percorso);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(testo);
    f.close();
    ecu::FileRecord file(percorso);
    file.ScrivoValore(2, parolaAbilitazione);
    for (int i = 0; i < 17; ++i) {
        file.ScrivoValore(30 + i, 800 + 375 * i);
        file.ScrivoValore(47 + i, 300 + 100 * i);
        file.ScrivoValore(64 + i, 700 + 228 * i);
    }
    if (giroNonNumerico)
        file.Scrivo(33, "  ab  ");
    for (int m = 0; m < 3; ++m)
        for (int r = 0; r < 16; ++r)
            for (int c = 0; c < 16; ++c)
                file.ScrivoValore(Riga(m, r, c), parola(m, r, c));
    // The checksum comes last because it covers the values written above. A test that changes a
    // record afterwards must call this again, unless a wrong checksum is what it wants to show.
    ecu::AggiornoChecksumMappa(percorso);
}

// Base of the offline editor tests. It writes one calibration set into the temporary folder and
// drives the editor through replies prepared beforehand: apro is the path the open dialog returns,
// salvaCome the path of the save dialog, risposte the answers to questions, while messaggi
// collects the texts shown and dialoghi counts the file dialogs. An empty apro or salvaCome stands
// for a cancelled dialog. Set these before the call that consumes them.
class EditorArricchimOff : public AmbienteEditoriOff
{
protected:
    // The set has to be on disk before apro points at it, since a test may open the editor as its
    // first step. Word 15 switches on both the table and the self-adaptivity.
    void SetUp() override
    {
        AmbienteEditoriOff::SetUp();
        CreoSet(set, 15);
        apro = set.Mappe();
    }
    void TearDown() override
    {
        // The map state is shared by the whole process and outlives an editor, so it is reset
        // here; otherwise the words and flags of one test would still be there for the next.
        statoArricchim().reset();
        AmbienteEditoriOff::TearDown();
    }
    // A set: the parameter file with the engine-speed signal and the throttle sensor, its
    // image, the map file with the enable word given.
    void CreoSet(const files::FileTaratura &s, int parolaAbilitazione, bool giroNonNumerico = false)
    {
        CreoSetDa(s, {{162, 1}, {163, 0x11}, {260, 0}});
        ScrivoFileMappe(s.Mappe(), parolaAbilitazione, ParolaSet, giroNonNumerico);
    }
    ArricchimOff *Apro() { return AmbienteEditoriOff::Apro<ArricchimOff>(); }
    ArricchimOff *Mostro(QSize dimensione = QSize(1100, 850))
    {
        // Unlike Apro, this shows and activates a real window of a given size. Tests of positions,
        // or of isVisible, need it, because Qt reports a widget as not visible while its window is
        // hidden. Pending events are processed so that the layout is settled before anything is
        // measured.
        auto *e = new ArricchimOff;
        aperti.push_back(e);
        e->resize(dimensione);
        e->show();
        QApplication::setActiveWindow(e);
        EXPECT_TRUE(QTest::qWaitForWindowActive(e));
        QCoreApplication::processEvents();
        return e;
    }
    // The installer clicks a box: its value changes, then its handler runs.
    static void Clicco(platform::CheckBox &casella, bool spuntata)
    {
        // The order matters: the handler reads the new value and may put the old one back. A
        // refused click is therefore recognised by the box showing its former value after this
        // call.
        casella.setValue(spuntata ? 1 : 0);
        casella.Click();
    }
    static int LineaMappa(const QString &percorso, int n)
    {
        // The record is trimmed and read as a decimal number; text that is no number, such as
        // "0000-1", comes back as 0. Tests of such records compare the bytes instead.
        return provaimpianto::LeggoRecord(percorso, n).trimmed().toInt();
    }
    // Every map line of the file against the fixture's words.
    static void ControlloCelle(const QString &percorso, const char *quando)
    {
        // The assertion leaves this helper at the first wrong cell but does not stop the test that
        // called it. The text passed in tells which check failed.
        for (int m = 0; m < 3; ++m)
            for (int r = 0; r < 16; ++r)
                for (int c = 0; c < 16; ++c)
                    ASSERT_EQ(LineaMappa(percorso, Riga(m, r, c)), ParolaSet(m, r, c)) << quando << " " << m << " " << r << "," << c;
    }
    QString Cartella(const char *relativa) const { return cartella.file(QString::fromLatin1(relativa)); }
};

// ---- opening ------------------------------------------------------------------------------

TEST_F(EditorArricchimOff, Open_ByEnableWordAndEdition_TabsBoxesAndTabInFront)
{
    // One row per edition and enable word, with the state expected of boxes and tabs. The word's
    // low bits give the flags: 15 is both, 5 the table alone, 10 the self-adaptivity alone. The
    // tab in front follows from them: petrol when both are on in a KPW edition, enrichment when
    // the table is on otherwise, state when the table is off.
    struct Caso
    {
        const char *edizione;
        int parola;
        bool tabella, autoadattativita;
        int davanti;
        bool benzinaAbilitata, arricchimentoAbilitato, abilMBAbilitata;
    };
    const Caso casi[] = {
        {"93 KPW", 15, true, true, SchedaBenzina, true, true, true},
        {"93 KPW", 5, true, false, SchedaArricchimento, false, true, true},
        {"93 KPW", 0, false, false, SchedaStato, false, false, false},
        // Bits 4..7 set besides: read by the enable byte's masks, both off.
        {"93 KPW", 0x1F, false, false, SchedaStato, false, false, false},
        {"93 KPW", 0x15, false, false, SchedaStato, false, false, false},
        {"93", 15, true, true, SchedaArricchimento, false, true, false},
        {"93", 10, false, true, SchedaStato, false, false, false},
    };
    for (const Caso &c : casi) {
        // The edition is set before the editor is created, since it decides which tabs and buttons
        // the editor shows. The map file is rewritten for each row, and messages of the previous
        // row are cleared so that an unexpected one can be tied to its case.
        Edizione(QString::fromLatin1(c.edizione));
        ScrivoFileMappe(set.Mappe(), c.parola);
        messaggi.clear();
        auto *e = Apro();
        const std::string caso = std::string(c.edizione) + " word " + std::to_string(c.parola);
        ASSERT_TRUE(e->FileValido()) << caso;
        EXPECT_TRUE(messaggi.isEmpty()) << caso << messaggi.join(u'|').toStdString();
        EXPECT_EQ(e->NomeFileSelezionato.Caption(), set.Mappe()) << caso;
        EXPECT_EQ(e->AbilTab.Value() != 0, c.tabella) << caso;
        EXPECT_EQ(e->AbilMB.Value() != 0, c.autoadattativita) << caso;
        EXPECT_TRUE(e->AbilTab.Enabled()) << caso;
        EXPECT_EQ(e->AbilMB.Enabled(), c.abilMBAbilitata) << caso;
        EXPECT_EQ(e->SchedaCorrente(), c.davanti) << caso;
        EXPECT_EQ(e->SchedaAbilitata(SchedaBenzina), c.benzinaAbilitata) << caso;
        EXPECT_EQ(e->SchedaAbilitata(SchedaArricchimento), c.arricchimentoAbilitato) << caso;
        EXPECT_TRUE(e->SchedaAbilitata(SchedaStato)) << caso;
        // The remaining expectations depend on the edition alone and not on the word: outside KPW
        // the petrol tab and the AbilMB box are hidden and saving is disabled, even with word 15.
        const bool kpw = shell::edizione().EdizioneKPW;
        EXPECT_EQ(e->SchedaVisibile(SchedaBenzina), kpw) << caso;
        EXPECT_EQ(e->AbilMB.Visible(), kpw) << caso;
        EXPECT_EQ(e->TastoSalva.Enabled(), kpw) << caso;
        EXPECT_TRUE(e->TabMappe.Enabled()) << caso;
        EXPECT_FALSE(e->Cambiamenti()) << caso;
        // The editor is deleted before the next row changes the edition, so no screen built for
        // one edition is alive under another.
        delete e;
    }
}

// The user guide's self-adaptivity editor: the file in the box at its top, no "File:" label
// before it as the other editors have.
TEST_F(EditorArricchimOff, TheUserGuidesFileBox_TheFileAtTheTopWithoutALabel)
{
    // The guide's sentence is checked literally: changing either the guide or the editor's file
    // box without the other makes this test fail.
    EXPECT_TRUE(provaguida::TestoGuida().contains(QStringLiteral(
        "the label \"File:\" names the file (the self-adaptivity editor shows the file in the box at its top, without a label)")));
    auto *e = Apro();
    ASSERT_TRUE(e->FileValido());
    EXPECT_EQ(e->NomeFileSelezionato.Caption(), set.Mappe());
    // The other editors' label, in the language file.
    const QString etichetta = shell::LeggoTesto(QStringLiteral("ImpiantoOff"), QStringLiteral("LABOP.0")).trimmed();
    // The label's text is pinned to a known value first. If the language key went missing, the
    // loop below would compare against some other text and could pass without proving anything.
    ASSERT_EQ(etichetta, QStringLiteral("File:"));
    for (const platform::Label *l : e->findChildren<platform::Label *>())
        EXPECT_NE(l->Caption().trimmed(), etichetta) << l->objectName().toStdString();
    delete e;
}

// Expected texts are made by the same two steps the editor uses, ValoreMostrato for the value and
// TestoCella for its format, so this test proves that each word lands in its own cell. The
// conversion itself is pinned elsewhere by literal numbers, such as word 1536 for 50 %.
TEST_F(EditorArricchimOff, Open_CellsAxesAndColoursOfTheSet)
{
    CreoSet(set, 15);
    auto *e = Apro();
    ASSERT_TRUE(e->FileValido());
    for (int r = 0; r < 16; ++r)
        for (int c = 0; c < 16; ++c) {
            ASSERT_EQ(e->TestoCella(M::Benzina, r, c), TestoCella(M::Benzina, ValoreMostrato(M::Benzina, ParolaSet(0, r, c))));
            ASSERT_EQ(e->TestoCella(M::Arricchimento, r, c),
                      TestoCella(M::Arricchimento, ValoreMostrato(M::Arricchimento, ParolaSet(1, r, c))));
            ASSERT_EQ(e->TestoCella(M::Stato, r, c), QString::number(ParolaSet(2, r, c)));
            // The state code of a cell colours the same cell in the petrol and enrichment grids. A
            // colour of -1 means that the state has none, and the grid's own base colour from the
            // palette is expected instead.
            const qint32 colore = shell::PrendoColoreStato(ParolaSet(2, r, c));
            const std::uint32_t atteso = colore == -1 ? std::uint32_t(platform::fromQColor(e->MappaBenz.palette().color(QPalette::Base)))
                                                      : std::uint32_t(colore);
            ASSERT_EQ(e->MappaBenz.cellBackColor(r, c), atteso) << r << "," << c;
            ASSERT_EQ(e->MappaArr.cellBackColor(r, c), atteso) << r << "," << c;
        }
    EXPECT_EQ(e->VettGiriC.TextMatrix(0, 0), QStringLiteral("988"));   // (800 + 1175) / 2 rounded
    // The three speed axes show the same labels. Row 2 is the mean of breakpoints 1550 and 1925,
    // 1737.5 shown as 1738; row 3 is (1925 + 2300) / 2 = 2112.5, shown as 2113. Halves are rounded
    // up here.
    for (platform::Grid *g : {&e->VettGiriC, &e->VettGiriP, &e->VettGiriS}) {
        EXPECT_EQ(g->TextMatrix(2, 0), QStringLiteral("1738"));
        EXPECT_EQ(g->TextMatrix(3, 0), QStringLiteral("2113"));
        EXPECT_EQ(g->TextMatrix(4, 0), QStringLiteral("2488"));
    }
    EXPECT_EQ(e->VettMAPC.TextMatrix(0, 0), QStringLiteral("350"));
    // For the throttle each raw breakpoint is converted to percent first, then the two percentages
    // are averaged and rounded to a whole number. The load axis averages its own values directly:
    // (300 + 400) / 2 = 350.
    const QString farfalla = platform::formatNumber(
        shell::Arrotondo((shell::ConvertoTPSInPerc(700) + shell::ConvertoTPSInPerc(928)) / 2, 0), u"#0");
    EXPECT_EQ(e->VettMapP.TextMatrix(0, 0), farfalla);
    EXPECT_EQ(e->VettMAPS.TextMatrix(0, 0), farfalla);
    EXPECT_EQ(e->MappaStato.toolTip(), Testo("ArricchimOff", "MAPPASTATO.TOOLTIPTEXT"));

    // A breakpoint that holds no number makes the map file unreadable: refused with its line,
    // the grids as they were.
    CreoSet(set, 15, true);
    messaggi.clear();
    e->TastoFileClick();
    ASSERT_EQ(messaggi.size(), 1);
    EXPECT_TRUE(messaggi[0].startsWith(Testo("ArricchimOff", "SEGNALAZIONE.0"))) << messaggi[0].toStdString();
    EXPECT_TRUE(messaggi[0].contains(QStringLiteral("line 33"))) << messaggi[0].toStdString();
    EXPECT_EQ(e->VettGiriC.TextMatrix(2, 0), QStringLiteral("1738"));
    EXPECT_EQ(e->NomeFileSelezionato.Caption(), set.Mappe());
}

// The map file alone is enough to open the editor, with the parameters left at 0. Changing a flag
// or opening the predefined maps is refused with the same message, because the parameter file is
// absent.
TEST_F(EditorArricchimOff, Open_WithoutParameterFile_MapsShown_BoxAndPredefinedMapsRefused)
{
    QFile::remove(set.Parametri());
    auto *e = Apro();
    ASSERT_TRUE(e->FileValido());
    EXPECT_TRUE(messaggi.isEmpty());
    EXPECT_EQ(ecu::parametri().SegnaleGiri.Valore, 0.0);
    EXPECT_EQ(ecu::parametri().AbilSensori.Valore, 0.0);
    EXPECT_EQ(e->TestoCella(M::Stato, 1, 2), QString::number(ParolaSet(2, 1, 2)));
    Clicco(e->AbilTab, false);
    ASSERT_EQ(messaggi.size(), 1);
    EXPECT_EQ(messaggi[0], Testo("SEGNALAZIONI", "SEGNALAZIONE_71"));
    // The refused click has to leave no trace: the box goes back to 1 and the set does not count
    // as changed. Messages are not cleared between the two refusals, hence the count of 2 further
    // down.
    EXPECT_EQ(e->AbilTab.Value(), 1);
    EXPECT_FALSE(e->Cambiamenti());
    e->MappeDefault.Click();
    // A refusal must come before the box opens. An open box disables MappeDefault and Esci, so
    // both still being enabled shows that the editor was not left half way.
    ASSERT_EQ(messaggi.size(), 2);
    EXPECT_EQ(messaggi[1], Testo("SEGNALAZIONI", "SEGNALAZIONE_71"));
    EXPECT_FALSE(e->BoxDefAperto());
    EXPECT_TRUE(e->MappeDefault.Enabled());
    EXPECT_TRUE(e->Esci.Enabled());
}

TEST_F(EditorArricchimOff, Open_MissingDamagedOrShortMapFile_Told_TabsAndSaveDisabled)
{
    // Each case damages a set that has just been written. The short file is cut to 847 whole
    // records, one fewer than needed, so it fails on its count and not on a broken last line.
    const std::pair<const char *, std::function<void()>> casi[] = {
        {"missing", [this] { QFile::remove(set.Mappe()); }},
        {"short", [this] { QFile::resize(set.Mappe(), 8 * 847); }},
        {"a folder", [this] { QFile::remove(set.Mappe()); QDir().mkpath(set.Mappe()); }},
    };
    for (const auto &[nome, guasto] : casi) {
        CreoSet(set, 15);
        guasto();
        messaggi.clear();
        auto *e = Apro();
        // The dialog refuses a map member that is not a file: no set is open then. A short
        // one is refused with its name and record count, and the editor stays empty.
        if (QFileInfo(set.Mappe()).isFile()) {
            ASSERT_EQ(messaggi.size(), 1) << nome;
            EXPECT_TRUE(messaggi[0].startsWith(Testo("ArricchimOff", "SEGNALAZIONE.0") + u'\n')) << nome;
            EXPECT_TRUE(messaggi[0].contains(QFileInfo(set.Mappe()).fileName() + QStringLiteral(" holds 847 records, fewer than the 848")))
                << messaggi[0].toStdString();
        }
        // After either kind of refusal the editor is in the same empty state: no path, tabs and
        // boxes disabled, and FILE enabled as the way to open another set. ESCI then closes
        // without asking.
        EXPECT_EQ(e->NomeFileSelezionato.Caption(), QString()) << nome;
        EXPECT_TRUE(files::fileOffline().isEmpty()) << nome;
        EXPECT_FALSE(e->FileValido()) << nome;
        EXPECT_FALSE(e->TabMappe.Enabled()) << nome;
        EXPECT_FALSE(e->TastoSalva.Enabled()) << nome;
        EXPECT_FALSE(e->AbilTab.Enabled()) << nome;
        EXPECT_FALSE(e->AbilMB.Enabled()) << nome;
        EXPECT_TRUE(e->TastoFile.Enabled()) << nome;
        messaggi.clear();
        EXPECT_TRUE(e->EsciClick()) << nome;
        EXPECT_TRUE(messaggi.isEmpty()) << nome;
        // The folder case leaves a directory where the map file belongs, and it has to go before a
        // file can be written there again. In the other cases there is no directory at this path
        // and the call does nothing.
        QDir(set.Mappe()).removeRecursively();
    }
}

TEST_F(EditorArricchimOff, OpenCancelled_NothingOpen_EsciAsksNothing)
{
    apro.clear();
    auto *e = Apro();
    EXPECT_TRUE(files::fileOffline().isEmpty());
    EXPECT_FALSE(e->TabMappe.Enabled());
    EXPECT_FALSE(e->TastoSalva.Enabled());
    EXPECT_TRUE(e->TastoFile.Enabled());
    // The change flag is raised by hand to show that it does not count while no set is open:
    // Cambiamenti stays false and ESCI closes without the question about saving.
    shell::stato().ModificheVideata = true;
    EXPECT_FALSE(e->Cambiamenti());
    EXPECT_TRUE(e->EsciClick());
    EXPECT_TRUE(messaggi.isEmpty());
}

// ---- saving --------------------------------------------------------------------------------

TEST_F(EditorArricchimOff, SaveToTheSameName_NothingCopied_MapFileRewrittenWithItsChecksum)
{
    auto *e = Apro();
    // The other two members of the set are read before the save. With an unchanged name they must
    // come out byte for byte as they were, because the map file is the one member the save
    // rewrites.
    const QByteArray immagine = Contenuto(set.Immagine()), parametri = Contenuto(set.Parametri());
    Clicco(e->AbilTab, false);
    ASSERT_TRUE(messaggi.isEmpty()) << messaggi.join(u'|').toStdString();
    EXPECT_TRUE(e->Cambiamenti());
    // The save dialog returns the path already open. A successful save clears the changed state,
    // which is why the ESCI below closes without a question.
    salvaCome = set.Mappe();
    EXPECT_TRUE(e->TastoSalvaClick());
    EXPECT_TRUE(messaggi.isEmpty()) << messaggi.join(u'|').toStdString();
    EXPECT_FALSE(e->Cambiamenti());
    EXPECT_EQ(Contenuto(set.Immagine()), immagine);
    EXPECT_EQ(Contenuto(set.Parametri()), parametri);
    // Switching the table off turns word 15 into 0 and not into 10: the self-adaptivity flag does
    // not survive without the table.
    EXPECT_EQ(LineaMappa(set.Mappe(), 2), 0);   // the table switched off takes the self-adaptivity
    EXPECT_EQ(LineaMappa(set.Mappe(), 1), provaarricchim::ChecksumSemplice(set.Mappe()));
    ControlloCelle(set.Mappe(), "after the save");

    // Reopened: the table off, every cell at its old value.
    EXPECT_TRUE(e->EsciClick());
    auto *di_nuovo = Apro();
    ASSERT_TRUE(di_nuovo->FileValido());
    EXPECT_EQ(di_nuovo->AbilTab.Value(), 0);
    EXPECT_FALSE(di_nuovo->SchedaAbilitata(SchedaArricchimento));
    EXPECT_EQ(di_nuovo->TestoCella(M::Arricchimento, 3, 4),
              TestoCella(M::Arricchimento, ValoreMostrato(M::Arricchimento, ParolaSet(1, 3, 4))));
}

// A set whose enable word is 0x1F is read by the enable byte's masks, both maps off; saved
// without a change of the flags, the word becomes the flags shown alone, 0: a word read off is
// never saved on.
TEST_F(EditorArricchimOff, EnableWord0x1F_ReadByTheMasksBothOff_SavedAsTheFlagsShown)
{
    // The bits above the low four make the word read as off, as in the opening test. The save goes
    // through although nothing was changed, and it builds the word from the two boxes instead of
    // copying the one it read, so 0x1F becomes 0 on disk and the checksum is made again for it.
    Edizione(QStringLiteral("93 KPW"));
    CreoSet(set, 0x1F);
    auto *e = Apro();
    ASSERT_TRUE(e->FileValido());
    EXPECT_EQ(e->AbilTab.Value(), 0);
    EXPECT_EQ(e->AbilMB.Value(), 0);
    EXPECT_FALSE(e->SchedaAbilitata(SchedaArricchimento));
    EXPECT_FALSE(e->SchedaAbilitata(SchedaBenzina));
    EXPECT_FALSE(e->Cambiamenti());
    salvaCome = set.Mappe();
    EXPECT_TRUE(e->TastoSalvaClick());
    EXPECT_TRUE(messaggi.isEmpty()) << messaggi.join(u'|').toStdString();
    EXPECT_EQ(LineaMappa(set.Mappe(), 2), 0);
    EXPECT_EQ(LineaMappa(set.Mappe(), 1), provaarricchim::ChecksumSemplice(set.Mappe()));
}

TEST_F(EditorArricchimOff, SaveToANewName_FolderMadeThreeFilesCopiedMapFileWritten_LaterSavesGoThere)
{
    auto *e = Apro();
    // Taking away the self-adaptivity alone turns 15 into 5, a value that differs from both the
    // old word and 0, so the check below can tell which set was written.
    Clicco(e->AbilMB, false);
    ASSERT_TRUE(messaggi.isEmpty());
    // The folder NUOVA does not exist yet and is made by the save. FileTaratura derives the paths
    // of all members from this one path, so the test names the set once and asks it for the image,
    // parameter and map files.
    const files::FileTaratura nuovo{Cartella("USER_MAPS/LPG/MARCA/MODELLO/NUOVA/ALTRO.F93")};
    salvaCome = nuovo.Mappe();
    EXPECT_TRUE(e->TastoSalvaClick());
    EXPECT_TRUE(messaggi.isEmpty()) << messaggi.join(u'|').toStdString();
    // Image and parameters are copied from the set that was open, whereas the map file is written
    // from the editor's own state. The old set must keep its word 15, since the edit belongs to
    // the new one.
    EXPECT_EQ(Contenuto(nuovo.Immagine()), Contenuto(set.Immagine()));
    EXPECT_EQ(Contenuto(nuovo.Parametri()), Contenuto(set.Parametri()));
    EXPECT_EQ(LineaMappa(nuovo.Mappe(), 2), 5);
    EXPECT_EQ(LineaMappa(set.Mappe(), 2), 15);   // the old set as it was
    ControlloCelle(nuovo.Mappe(), "the new set");
    EXPECT_EQ(files::fileOffline(), nuovo.Mappe());
    EXPECT_EQ(e->NomeFileSelezionato.Caption(), nuovo.Mappe());

    // A second edit shows that the editor has moved to the new set: its word goes from 5 to 0
    // while the first set stays at 15.
    Clicco(e->AbilTab, false);
    salvaCome = nuovo.Mappe();
    EXPECT_TRUE(e->TastoSalvaClick());
    EXPECT_EQ(LineaMappa(nuovo.Mappe(), 2), 0);
    EXPECT_EQ(LineaMappa(set.Mappe(), 2), 15);
}

TEST_F(EditorArricchimOff, SaveToANewName_WithoutParameterOrImage_TheMissingMemberSkipped)
{
    QFile::remove(set.Parametri());
    QFile::remove(set.Immagine());
    auto *e = Apro();
    // The change flag is raised by hand because a click on a box would be refused here: the
    // parameter file has been removed, and without it the editor does not accept changes to the
    // flags.
    shell::stato().ModificheVideata = true;
    const files::FileTaratura nuovo{Cartella("USER_MAPS/LPG/MARCA/MODELLO/NUOVA/ALTRO.F93")};
    salvaCome = nuovo.Mappe();
    EXPECT_TRUE(e->TastoSalvaClick());
    EXPECT_TRUE(QFileInfo(nuovo.Mappe()).isFile());
    // A member that the source set lacks is left out of the copy and no empty file is made in its
    // place. The save still counts as done, since the map file was written.
    EXPECT_FALSE(QFileInfo::exists(nuovo.Parametri()));
    EXPECT_FALSE(QFileInfo::exists(nuovo.Immagine()));
    ControlloCelle(nuovo.Mappe(), "the new set");
}

TEST_F(EditorArricchimOff, FailedSave_ToldWithTheOldPathLabelAndEditsKept_NothingTouched)
{
    // Each destination is a function and not a string, because the first case has to create the
    // blocking file when its turn comes. The other paths are refused for where they lead and need
    // nothing on disk.
    struct Caso
    {
        const char *nome;
        std::function<QString()> destinazione;
    };
    const Caso casi[] = {
        {"a folder that cannot be made",
         [this] {
             // A file where the brand's folder would be.
             QFile f(Cartella("USER_MAPS/LPG/FILE"));
             f.open(QIODevice::WriteOnly);
             return Cartella("USER_MAPS/LPG/FILE/MODELLO/ECU/NUOVO.A93");
         }},
        {"a relative path", [] { return QStringLiteral("../x.A93"); }},
        {"a path leaving the archive", [this] { return Cartella("USER_MAPS/LPG/../../x.A93"); }},
        {"a path beside the archive", [this] { return Cartella("ALTROVE/x.A93"); }},
    };
    for (const Caso &c : casi) {
        auto *e = Apro();
        Clicco(e->AbilTab, false);
        messaggi.clear();
        const QByteArray mappe = Contenuto(set.Mappe());
        salvaCome = c.destinazione();
        // The listing covers the top level of the temporary folder, where x.A93 or ALTROVE would
        // appear if a refused path were followed. USER_MAPS/LPG/../../x.A93 resolves to x.A93 in
        // that same folder.
        const QStringList prima = QDir(cartella.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        // A folder that cannot be made is told with its reason and another name is offered:
        // No gives up.
        const bool cartellaRifiutata = &c == &casi[0];
        risposte = {shell::Risposta::No};
        EXPECT_FALSE(e->TastoSalvaClick()) << c.nome;
        ASSERT_EQ(messaggi.size(), 1) << c.nome;
        if (cartellaRifiutata) {
            const QString testo = Testo("SEGNALAZIONI", "SCRITTURA_RIFIUTATA");
            // The message is compared up to its first placeholder, so the check holds in any
            // wording that puts the fixed text first. The folder that could not be made is looked
            // for separately, in the platform's own notation.
            EXPECT_TRUE(messaggi[0].startsWith(testo.left(testo.indexOf(QStringLiteral("%1"))))) << messaggi[0].toStdString();
            EXPECT_TRUE(messaggi[0].contains(QDir::toNativeSeparators(Cartella("USER_MAPS/LPG/FILE/MODELLO/ECU"))))
                << messaggi[0].toStdString();
        } else {
            EXPECT_TRUE(messaggi[0].startsWith(Testo("ArricchimOff", "SEGNALAZIONE.1"))) << c.nome;
        }
        // After a failed save the editor must still belong to the old set with the edit pending:
        // same path, same label, AbilTab at 0, the file on disk unchanged. The user can then save
        // again under another name without losing work.
        EXPECT_EQ(files::fileOffline(), set.Mappe()) << c.nome;
        EXPECT_EQ(e->NomeFileSelezionato.Caption(), set.Mappe()) << c.nome;
        EXPECT_TRUE(e->Cambiamenti()) << c.nome;
        EXPECT_EQ(e->AbilTab.Value(), 0) << c.nome;
        EXPECT_EQ(Contenuto(set.Mappe()), mappe) << c.nome;
        EXPECT_EQ(QDir(cartella.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), prima) << c.nome;
        EXPECT_FALSE(QFileInfo::exists(Cartella("x.A93"))) << c.nome;
        EXPECT_FALSE(QFileInfo::exists(Cartella("ALTROVE"))) << c.nome;
        // The pending edit is dropped by hand so that the editor can be closed before the next
        // case opens the same set, which is still intact on disk.
        shell::stato().ModificheVideata = false;
        risposte = {shell::Risposta::No};
        EXPECT_TRUE(e->EsciClick()) << c.nome;
    }
}

// ---- the questions -------------------------------------------------------------------------

TEST_F(EditorArricchimOff, Questions_FileAndEsci_YesWithAFailedSaveCancelAndNo)
{
    // This path leads out of the archive, so a save to it fails. It serves the two cases where the
    // user answers Yes and the save then does not succeed.
    const QString guasta = Cartella("USER_MAPS/LPG/../../x.A93");
    // A row gives the way out taken, the answer, whether the save dialog returns the failing path,
    // and whether the set stays open. The rule behind the table: nothing is given up unless the
    // answer is No; a failed save counts the same as Cancel.
    struct Caso
    {
        const char *nome;
        bool esci;
        int risposta;
        bool salvaGuasta;
        bool resta;       // the set and its edits kept
    };
    const Caso casi[] = {
        {"FILE, Yes with a failed save", false, shell::Risposta::Si, true, true},
        {"FILE, Cancel", false, shell::Risposta::Annulla, false, true},
        {"FILE, the question closed", false, shell::Risposta::Chiuso, false, true},
        {"FILE, No", false, shell::Risposta::No, false, false},
        {"ESCI, Yes with a failed save", true, shell::Risposta::Si, true, true},
        {"ESCI by Esc, Cancel", true, shell::Risposta::Annulla, false, true},
        {"ESCI, No", true, shell::Risposta::No, false, false},
    };
    for (const Caso &c : casi) {
        auto *e = Apro();
        Clicco(e->AbilTab, false);
        messaggi.clear();
        dialoghi = 0;
        const QByteArray mappe = Contenuto(set.Mappe());
        risposte = {c.risposta};
        salvaCome = c.salvaGuasta ? guasta : QString();
        apro.clear();   // a new FILE is cancelled: nothing open then
        // Leaving with No destroys the editor, so the raw pointer may dangle after the call. The
        // QPointer becomes null when the object goes, and it is what the checks and the final
        // delete rely on.
        QPointer<ArricchimOff> vivo(e);
        if (c.esci) {
            int tasto = platform::key::Escape;
            e->KeyDown(tasto, 0);
        } else {
            e->TastoFileClick();
        }
        ASSERT_FALSE(messaggi.isEmpty()) << c.nome;
        // The question must be the first message. With a failed save the reason follows it, so the
        // number of messages is deliberately not checked.
        EXPECT_EQ(messaggi[0], Testo("SEGNALAZIONI", "SEGNALAZIONE_57")) << c.nome;
        EXPECT_EQ(Contenuto(set.Mappe()), mappe) << c.nome;
        if (c.resta) {
            ASSERT_TRUE(vivo) << c.nome;
            EXPECT_EQ(files::fileOffline(), set.Mappe()) << c.nome;
            EXPECT_TRUE(e->Cambiamenti()) << c.nome;
            EXPECT_TRUE(e->TabMappe.Enabled()) << c.nome << ": the map tabs usable again";
            // When the set stays open, a dialog was shown just for the attempted save: one after
            // Yes, none after Cancel or a closed question. The dialog for a new file must not come
            // up after a failed save.
            EXPECT_EQ(dialoghi, c.salvaGuasta ? 1 : 0) << c.nome;
        } else if (c.esci) {
            // The closed editor is deleted through Qt's deferred deletion, which waits for the
            // event loop. Sending those events here makes it happen at once, so the pointer can be
            // checked.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_FALSE(vivo) << c.nome;
        } else {
            // No with FILE discards the edits and shows the open dialog, the one counted here.
            // That dialog is cancelled because apro was emptied, which leaves the editor with no
            // set open and its tabs disabled.
            EXPECT_EQ(dialoghi, 1) << c.nome;
            EXPECT_TRUE(files::fileOffline().isEmpty()) << c.nome;
            EXPECT_FALSE(e->Cambiamenti()) << c.nome;
            EXPECT_FALSE(e->TabMappe.Enabled()) << c.nome;
        }
        apro = set.Mappe();
        // In the cases where ESCI destroyed the editor this deletes a null pointer, which does
        // nothing. In the others it removes the editor before the next row opens its own.
        delete vivo.data();
    }
}

// ---- the other editions --------------------------------------------------------------------

TEST_F(EditorArricchimOff, OutsideKpw_NoFileOrSave_NoQuestion_TheExitLeavesTheFolderAsItWas)
{
    // The edition must change before the window is built. The folder listing and the map file are
    // recorded to prove that opening, changing a box and leaving write nothing there.
    Edizione(QStringLiteral("93"));
    const QString ecu = QFileInfo(set.Mappe()).absolutePath();
    const QStringList prima = QDir(ecu).entryList(QDir::Files);
    const QByteArray mappe = Contenuto(set.Mappe());
    auto *e = Mostro();
    ASSERT_TRUE(e->FileValido()) << messaggi.join(u'|').toStdString();
    EXPECT_FALSE(e->TastoFile.isVisible());
    EXPECT_FALSE(e->TastoSalva.isVisible());
    // Calling the save handler directly shows that it refuses by itself and does not rely on its
    // button being hidden.
    EXPECT_FALSE(e->TastoSalvaClick());
    Clicco(e->AbilTab, false);
    EXPECT_TRUE(messaggi.isEmpty()) << messaggi.join(u'|').toStdString();
    // A box was changed just before, yet ESCI asks nothing: there is no way to save in this
    // edition, so the question would have no use.
    EXPECT_TRUE(e->EsciClick());
    EXPECT_TRUE(messaggi.isEmpty());
    EXPECT_EQ(QDir(ecu).entryList(QDir::Files), prima);
    EXPECT_EQ(Contenuto(set.Mappe()), mappe);
    EXPECT_TRUE(QFileInfo(set.Parametri()).isFile());
}

// ---- predefined maps -----------------------------------------------------------------------

class MappePredefiniteOff : public EditorArricchimOff
{
protected:
    // The folder is asked for after the base class has prepared the environment. Its path is
    // joined to file names without a separator, so it has to end with one.
    void SetUp() override
    {
        EditorArricchimOff::SetUp();
        cartellaPredefinite = CartellaMappePredefinite();
    }
    // A predefined file whose words differ from the set's.
    static int ParolaPredefinita(int m, int r, int c)
    {
        // Petrol words are 40 higher and enrichment words 10 higher than the set's, and states
        // follow another pattern. State cell (2, 3) is 0 here and 1 in the set, which is how the
        // load test tells the two apart.
        return m == 2 ? (r + 2 * c) % 8 : ParolaSet(m, r, c) + (m == 0 ? 40 : 10);
    }
    QString Predefinita(const QString &nome, int parola = 5)
    {
        // The folder is made when missing, because a test may have removed it. The file comes out
        // whole, with a valid checksum; tests that want a damaged one change a record afterwards.
        // The default word 5 has the table on and the self-adaptivity off.
        QDir().mkpath(cartellaPredefinite);
        ScrivoFileMappe(cartellaPredefinite + nome, parola, ParolaPredefinita);
        return cartellaPredefinite + nome;
    }
    static void Scelgo(ArricchimOff &e, const QString &nome)
    {
        // Selecting the row and then running the click handler is what makes the editor remember
        // the name. The assertion catches a name that is not in the list, which would otherwise
        // leave an earlier choice in force.
        ASSERT_TRUE(e.ListaARR.setFileName(nome)) << nome.toStdString();
        e.ListaARR.Click();
    }
    // A name clicked in the list and gone from it before the OK, the screen told nothing since.
    static void ScelgoTolto(ArricchimOff &e, const QString &nome)
    {
        // The name is added, clicked so that the editor remembers it, and taken out again. Signals
        // are blocked while the selection is cleared, so the editor keeps the remembered name
        // although the list no longer has it. Removing the last row relies on the added name
        // standing at the end.
        e.ListaARR.AddItem(nome);
        Scelgo(e, nome);
        {
            const QSignalBlocker senzaClick(e.ListaARR);
            e.ListaARR.setCurrentRow(-1);
        }
        e.ListaARR.RemoveItem(e.ListaARR.ListCount() - 1);
    }
    // The predefined file ERASA.A93 with the enrichment word of row 5, column 1 erased, loaded
    // by the box's OK: the file.
    QString CaricoParolaCancellata(ArricchimOff &e)
    {
        const QString file = Predefinita(QStringLiteral("ERASA.A93"), 15);
        ecu::FileRecord(file).Scrivo(Riga(1, 4, 0), "0000-1");
        ecu::AggiornoChecksumMappa(file);
        e.MappeDefault.Click();
        Scelgo(e, QStringLiteral("ERASA.A93"));
        // Messages are cleared just before the OK, so whatever is found afterwards comes from the
        // load itself.
        messaggi.clear();
        e.ClickTastoOKMappe();
        return file;
    }
    QString cartellaPredefinite;
};

TEST_F(MappePredefiniteOff, Box_ListsOnlyA93InAnyCase_ChecksKeepItOpen_CancelClosesIt)
{
    // The set is written again after the edition changes, because the name of its map file depends
    // on the edition, and apro has to follow the new path. The predefined folder is asked for
    // again for the same reason of order.
    Edizione(QStringLiteral("V93M KPW"));   // its map files are ".AW7": the list stays "*.A93"
    cartellaPredefinite = CartellaMappePredefinite();
    CreoSet(set, 15);
    apro = set.Mappe();
    QDir(cartellaPredefinite).removeRecursively();
    auto *e = Apro();
    ASSERT_TRUE(e->FileValido()) << messaggi.join(u'|').toStdString();
    e->MappeDefault.Click();
    EXPECT_TRUE(QFileInfo(cartellaPredefinite).isDir());   // made when missing
    ASSERT_TRUE(e->BoxDefAperto());
    EXPECT_EQ(e->ListaARR.ListCount(), 0);
    e->ClickTastoAnnullaMappe();

    Predefinita(QStringLiteral("BUONA.A93"));
    Predefinita(QStringLiteral("minuscola.a93"));
    Predefinita(QStringLiteral("ALTRA.AW7"));
    Predefinita(QStringLiteral("LUNGA.A93"));
    {
        // One extra byte makes the file 6785 bytes long. The content of the records is still good,
        // so the refusal can come from the length alone.
        QFile f(cartellaPredefinite + QStringLiteral("LUNGA.A93"));
        f.open(QIODevice::Append);
        f.write("0");
    }
    // Files of the right length with a line no word holds, and with one value changed after
    // their checksum was made.
    ecu::FileRecord(Predefinita(QStringLiteral("GUASTA.A93"))).Scrivo(337, "xx12ab");
    ecu::FileRecord(Predefinita(QStringLiteral("CAMBIATA.A93"))).Scrivo(340, "001020");
    e->MappeDefault.Click();
    ASSERT_TRUE(e->BoxDefAperto());
    QStringList elenco;
    for (int i = 0; i < e->ListaARR.ListCount(); ++i)
        elenco << e->ListaARR.List(i);
    // Damaged files are listed like good ones, since the list goes by name and the content is
    // examined at the OK. ALTRA.AW7 is left out even though this edition's own map files use that
    // extension.
    EXPECT_EQ(elenco, (QStringList{QStringLiteral("BUONA.A93"), QStringLiteral("CAMBIATA.A93"), QStringLiteral("GUASTA.A93"),
                                   QStringLiteral("LUNGA.A93"), QStringLiteral("minuscola.a93")}));
    EXPECT_EQ(e->ListaARR.ListIndex(), -1);
    // While the box is open the rest of the editor is locked: the button that opened it, ESCI and
    // the three grids. Closing the box has to release each of them, which is checked at the end of
    // this test.
    EXPECT_FALSE(e->MappeDefault.Enabled());
    EXPECT_FALSE(e->Esci.Enabled());
    for (M m : {M::Benzina, M::Arricchimento, M::Stato})
        EXPECT_FALSE(e->Griglia(m).Enabled());
    // Centred on the screen.
    EXPECT_NEAR(e->BoxDef.Left(), e->ScaleWidth() / 2 - e->BoxDef.Width() / 2, 15);
    EXPECT_NEAR(e->BoxDef.Top(), e->ScaleHeight() / 2 - e->BoxDef.Height() / 2, 15);

    // Each case makes a choice and names the message expected at the OK. A file name is given
    // where the message includes one; a line of 0 means that the damage has no single line, as
    // with a wrong checksum.
    struct Caso
    {
        const char *nome;
        std::function<void()> scelta;
        const char *chiave;
        const char *file = nullptr;     // a damaged file, named with its line
        int riga = 0;
    };
    const Caso casi[] = {
        {"nothing chosen", [] {}, "SEGNALAZIONE2.0"},
        {"6785 bytes", [&] { Scelgo(*e, QStringLiteral("LUNGA.A93")); }, "SEGNALAZIONE2.2"},
        {"a garbled line", [&] { Scelgo(*e, QStringLiteral("GUASTA.A93")); }, "SEGNALAZIONE2.3", "GUASTA.A93", 337},
        {"a value changed", [&] { Scelgo(*e, QStringLiteral("CAMBIATA.A93")); }, "SEGNALAZIONE2.4", "CAMBIATA.A93"},
        {"deleted after listing",
         [&] {
             Scelgo(*e, QStringLiteral("minuscola.a93"));
             QFile::remove(cartellaPredefinite + QStringLiteral("minuscola.a93"));
         },
         "SEGNALAZIONE2.1"},
        {"a name not listed", [&] { ScelgoTolto(*e, QStringLiteral("ALTRA.AW7")); }, "SEGNALAZIONE2.1"},
        {"a path", [&] { ScelgoTolto(*e, QStringLiteral("../BUONA.A93")); }, "SEGNALAZIONE2.1"},
    };
    // This is a copy, so it can be compared after each refusal to show that no word of a refused
    // file got into the editor's state.
    const auto prima = statoArricchim().MappaArricchimentoOff;
    for (const Caso &c : casi) {
        // The choice of the previous case is taken back first. Clearing the row alone is not
        // enough: the click handler has to run for the editor to forget the name it remembers, or
        // "nothing chosen" would test an old choice.
        e->ListaARR.setListIndex(-1);
        e->ListaARR.Click();
        c.scelta();
        e->ClickTastoOKMappe();
        // A damaged file named with its line, or with why it is not whole.
        const QString dove = c.riga ? QString::number(c.riga) : Testo("SEGNALAZIONI", "MOTIVO_INVIO.18");
        const QString atteso = c.file ? Testo("ArricchimOff", c.chiave).arg(QString::fromLatin1(c.file), dove)
                                      : Testo("ArricchimOff", c.chiave);
        EXPECT_EQ(e->Segnalazione2.Caption(), atteso) << c.nome;
        EXPECT_TRUE(e->BoxDefAperto()) << c.nome;
        EXPECT_EQ(statoArricchim().MappaArricchimentoOff, prima) << c.nome;
        EXPECT_FALSE(shell::stato().ModificheVideata) << c.nome;
        // Returning to the list clears the message, so a refusal does not stay on screen while the
        // user picks another file. It also gives the next case an empty caption to start from.
        e->ListaARR.GotFocus();
        EXPECT_EQ(e->Segnalazione2.Caption(), QString()) << c.nome;
    }
    EXPECT_TRUE(messaggi.isEmpty());

    e->ClickTastoAnnullaMappe();
    EXPECT_FALSE(e->BoxDefAperto());
    EXPECT_TRUE(e->MappeDefault.Enabled());
    EXPECT_TRUE(e->Esci.Enabled());
    for (M m : {M::Benzina, M::Arricchimento, M::Stato})
        EXPECT_TRUE(e->Griglia(m).Enabled());
    EXPECT_FALSE(e->Cambiamenti());
}

TEST_F(MappePredefiniteOff, Ok_LoadsTheFileClickedInTheList_WhateverTheLabelShows)
{
    auto *e = Apro();
    Predefinita(QStringLiteral("BUONA.A93"), 5);
    e->MappeDefault.Click();
    Scelgo(*e, QStringLiteral("BUONA.A93"));
    // The label is given a name that is not in the list. The load still succeeds, which shows that
    // the OK uses the name remembered from the click and not the text on the screen.
    e->MappaSel.setCaption(QStringLiteral("ALTRA.AW7"));
    e->ClickTastoOKMappe();
    EXPECT_EQ(e->Segnalazione2.Caption(), QString());
    EXPECT_FALSE(e->BoxDefAperto());
    EXPECT_TRUE(statoArricchim().MappePredefiniteCaricate);
}

TEST_F(MappePredefiniteOff, Load_ShownAsUnsavedChanges_TheSaveHoldsTheLoadedMaps)
{
    auto *e = Apro();
    Predefinita(QStringLiteral("BUONA.A93"), 5);
    e->MappeDefault.Click();
    Scelgo(*e, QStringLiteral("BUONA.A93"));
    EXPECT_EQ(e->MappaSel.Caption(), QStringLiteral("BUONA.A93"));
    e->ClickTastoOKMappe();
    EXPECT_TRUE(messaggi.isEmpty()) << messaggi.join(u'|').toStdString();
    EXPECT_FALSE(e->BoxDefAperto());
    EXPECT_TRUE(statoArricchim().MappePredefiniteCaricate);
    // Loading replaces the maps in memory and nothing on disk, so the set counts as changed until
    // it is saved.
    EXPECT_TRUE(e->Cambiamenti());
    EXPECT_EQ(e->TestoCella(M::Stato, 2, 3), QString::number(ParolaPredefinita(2, 2, 3)));
    EXPECT_EQ(e->TestoCella(M::Benzina, 1, 1), TestoCella(M::Benzina, ValoreMostrato(M::Benzina, ParolaPredefinita(0, 1, 1))));
    // The word's flags: the table on, the self-adaptivity off; the grids follow them.
    EXPECT_EQ(e->AbilTab.Value(), 1);
    EXPECT_EQ(e->AbilMB.Value(), 0);
    EXPECT_EQ(e->SchedaCorrente(), SchedaArricchimento);
    EXPECT_TRUE(e->MappaArr.Enabled());
    EXPECT_FALSE(e->MappaBenz.Enabled());
    EXPECT_TRUE(e->MappaStato.Enabled());

    salvaCome = set.Mappe();
    EXPECT_TRUE(e->TastoSalvaClick());
    EXPECT_FALSE(e->Cambiamenti());
    // The save writes the loaded word and all 768 loaded cells into the set that was open. The
    // predefined file is a source and does not become the editor's current file.
    EXPECT_EQ(LineaMappa(set.Mappe(), 2), 5);
    for (int m = 0; m < 3; ++m)
        for (int r = 0; r < 16; ++r)
            for (int c = 0; c < 16; ++c)
                ASSERT_EQ(LineaMappa(set.Mappe(), Riga(m, r, c)), ParolaPredefinita(m, r, c)) << m << " " << r << "," << c;
}

// A predefined file with an erased enrichment word: loaded, the cell shown as 0 % and named in
// a notice once the box is closed; the save writes the file's own word.
TEST_F(MappePredefiniteOff, Load_AnEnrichmentWordOutsideTheLimits_NamedInANotice_TheSaveKeepsItsWord)
{
    auto *e = Apro();
    const QString file = CaricoParolaCancellata(*e);
    EXPECT_FALSE(e->BoxDefAperto());
    ASSERT_EQ(messaggi.size(), 1);
    EXPECT_EQ(messaggi[0], AvvisoCelleFuoriLimiti(file, CelleFuoriLimiti(file)));
    EXPECT_TRUE(messaggi[0].contains(QStringLiteral("row 5, column 1 (line 401"))) << messaggi[0].toStdString();
    EXPECT_EQ(e->TestoCella(M::Arricchimento, 4, 0), "0");
    salvaCome = set.Mappe();
    ASSERT_TRUE(e->TastoSalvaClick());
    // The erased record "0000-1" stands for the word 65535, and the save writes that word as six
    // digits into a record that held something else. The cell shows 0, but saving the 0 shown
    // would have given 1024.
    EXPECT_EQ(provaimpianto::LeggoRecord(set.Mappe(), Riga(1, 4, 0)), QByteArray("065535"));
    EXPECT_FALSE(files::ControlloMappe(set.Mappe()));
}

// The notice of the cells outside the limits follows the cells the file holds, whatever words
// the language file has for it: with the key of its text or of a cell's gone it is still
// given, and the cell still shown as 0 %.
class MappePredefiniteOffSenzaTesto : public MappePredefiniteOff, public ::testing::WithParamInterface<const char *>
{
};

TEST_P(MappePredefiniteOffSenzaTesto, Load_AnEnrichmentWordOutsideTheLimits_StillNoticedWithItsTextMissing)
{
    // The language file is copied without one key, and the language is selected before the editor
    // is opened. With its text gone the wording of the notice cannot be compared, so the test
    // counts messages and looks at the cell.
    const std::optional<QByteArray> testi =
        testsupport::TestiSenzaChiave(QStringLiteral(CARTELLA_DATI "/INGLESE.L93"), "SEGNALAZIONI", GetParam());
    ASSERT_TRUE(testi);
    cartella.write(QStringLiteral("PROVA.L93"), *testi);
    shell::stato().Lingua = QStringLiteral("PROVA");
    auto *e = Apro();
    CaricoParolaCancellata(*e);
    EXPECT_FALSE(e->BoxDefAperto());
    EXPECT_EQ(messaggi.size(), 1);
    EXPECT_EQ(e->TestoCella(M::Arricchimento, 4, 0), "0");
}

// The two keys are the text of the whole notice and the text for one cell inside it. Each is
// removed in a run of its own.
INSTANTIATE_TEST_SUITE_P(ChiaviTolte, MappePredefiniteOffSenzaTesto,
                         ::testing::Values("ARRICCHIMENTO_FUORI_LIMITI", "CELLA_ARRICCHIMENTO"));

TEST_F(MappePredefiniteOff, RefusedRead_Told_TheMapsAndFlagsAsBefore)
{
    auto *e = Apro();
    // The state is copied whole before the attempt. Calling the load directly skips the box and
    // its checks, so the reading itself has to cope with a missing file and leave maps, flags and
    // parameters as they were.
    const StatoArricchim prima = statoArricchim();
    e->CaricoMappePredefinite(cartellaPredefinite + QStringLiteral("SPARITA.A93"));
    ASSERT_EQ(messaggi.size(), 1);
    EXPECT_EQ(messaggi[0], Testo("ArricchimOff", "SEGNALAZIONE.0"));
    EXPECT_EQ(statoArricchim().MappaBenzina, prima.MappaBenzina);
    EXPECT_EQ(statoArricchim().MappaArricchimentoOff, prima.MappaArricchimentoOff);
    EXPECT_EQ(statoArricchim().MappaStatoOff, prima.MappaStatoOff);
    EXPECT_FALSE(statoArricchim().MappePredefiniteCaricate);
    EXPECT_FALSE(e->Cambiamenti());
    EXPECT_EQ(ecu::parametri().AbilArricchimento[1].Valore, 1.0);
}

TEST(ControlloMappaPredefinita, OneNameForEveryCheck)
{
    testsupport::TempFolder cartella;
    // A file of 848 equal records is enough here, because the check looks at length, readable
    // lines and checksum. It is read back after the checksum has been written, so the variants
    // below start from a file that is otherwise whole.
    QByteArray buona;
    for (int i = 0; i < ecu::FileMappe::NumeroRighe; ++i)
        buona += "001024\r\n";
    cartella.write(QStringLiteral("BUONA.A93"), buona);
    ecu::AggiornoChecksumMappa(cartella.file(QStringLiteral("BUONA.A93")));
    buona = cartella.read(QStringLiteral("BUONA.A93"));
    QByteArray guasta = buona;
    guasta.replace(8 * 400, 6, "  12  ");
    cartella.write(QStringLiteral("GUASTA.A93"), guasta);
    cartella.write(QStringLiteral("CAMBIATA.A93"), QByteArray(buona).replace(8 * 400, 6, "001025"));
    // One byte too many, and one whole record too few: 847 * 8 = 6776. Both are refused with the
    // same message, whatever their content.
    cartella.write(QStringLiteral("LUNGA.A93"), QByteArray(6785, '0'));
    cartella.write(QStringLiteral("CORTA.A93"), QByteArray(6776, '0'));
    const QString c = cartella.path() + u'/';
    const QStringList elencati{QStringLiteral("BUONA.A93"), QStringLiteral("LUNGA.A93"), QStringLiteral("CORTA.A93"),
                               QStringLiteral("SPARITA.A93"), QStringLiteral("../BUONA.A93"), QStringLiteral("GUASTA.A93"),
                               QStringLiteral("CAMBIATA.A93")};
    // Blank names count as no choice. SPARITA.A93 is listed but not on disk, "../BUONA.A93" is
    // refused even though it is listed, and "buona.a93" shows that names are matched with their
    // case. An empty expectation means that the file is accepted.
    const std::pair<const char *, std::optional<const char *>> casi[] = {
        {"", "SEGNALAZIONE2.0"},          {"   ", "SEGNALAZIONE2.0"},     {"BUONA.A93", std::nullopt},
        {"LUNGA.A93", "SEGNALAZIONE2.2"}, {"CORTA.A93", "SEGNALAZIONE2.2"}, {"SPARITA.A93", "SEGNALAZIONE2.1"},
        {"../BUONA.A93", "SEGNALAZIONE2.1"}, {"buona.a93", "SEGNALAZIONE2.1"}, {"GUASTA.A93", "SEGNALAZIONE2.3"},
        {"CAMBIATA.A93", "SEGNALAZIONE2.4"},
    };
    for (const auto &[nome, atteso] : casi) {
        const std::optional<RifiutoMappaPredefinita> esito = ControlloMappaPredefinita(c, QString::fromLatin1(nome), elencati);
        EXPECT_EQ(esito.has_value(), atteso.has_value()) << nome;
        if (esito && atteso) {
            EXPECT_EQ(ChiaveRifiutoMappaPredefinita(*esito), QString::fromLatin1(*atteso)) << nome;
        }
    }
    // The optional last argument receives the place of the damage. The record number counts from
    // 1, so byte offset 3200 is reported as 401, together with the text found there.
    files::DannoSet danno;
    ASSERT_TRUE(ControlloMappaPredefinita(c, QStringLiteral("GUASTA.A93"), elencati, &danno));
    EXPECT_EQ(danno.record, 401);
    EXPECT_EQ(danno.testo, QByteArray("  12  "));
}

// ---- layout and the menu -------------------------------------------------------------------

TEST_F(EditorArricchimOff, LayoutFitsInBothLanguages_AlsoWithThePredefinedMapsBox)
{
    for (const char *lingua : {"INGLESE", "ITALIANO"}) {
        // Both language files have to be in the temporary folder, because the texts are read from
        // there. QFile::copy does not overwrite, so a file already present is kept as it is.
        QFile::copy(QStringLiteral(CARTELLA_DATI "/%1.L93").arg(QString::fromLatin1(lingua)),
                    cartella.file(QStringLiteral("%1.L93").arg(QString::fromLatin1(lingua))));
        shell::stato().Lingua = QString::fromLatin1(lingua);
        auto *e = Mostro(QSize(1000, 700));
        ASSERT_TRUE(e->FileValido()) << lingua;
        // The list of defects is compared as one text, so a failure prints every defect found. The
        // same check is then made for each box on its own, along with a test that the box lies
        // inside the window.
        EXPECT_EQ(provaschermi::DifettiDisposizione(*e).join(u'\n').toStdString(), "") << lingua;
        e->MappeDefault.Click();
        ASSERT_TRUE(e->BoxDefAperto()) << lingua;
        EXPECT_EQ(provaschermi::DifettiDisposizione(e->BoxDef).join(u'\n').toStdString(), "") << lingua;
        EXPECT_TRUE(e->rect().contains(e->BoxDef.geometry())) << lingua;
        e->TastoAnnullaMappe.Click();
        // The operation box of F5, over the petrol cell.
        e->MappaBenz.setRow(4);
        e->MappaBenz.setCol(4);
        // The focus opens the edit box over the current cell, so row and column are set before it.
        // F5 is then sent to that edit box, from which the operation box is opened.
        e->MappaBenz.GotFocus();
        int f5 = platform::key::F1 + 4;
        e->MappaA.KeyDown(f5, 0);
        ASSERT_TRUE(e->OperazioneAperta()) << lingua;
        EXPECT_EQ(provaschermi::DifettiDisposizione(e->BoxOperazione).join(u'\n').toStdString(), "") << lingua;
        EXPECT_TRUE(e->rect().contains(e->BoxOperazione.geometry())) << lingua;
        // The cell's rectangle is relative to the grid's viewport. Adding the viewport's position
        // and then the grid's own gives coordinates in the grid's parent, the ones in which the
        // edit box is placed.
        const QRect cella = e->MappaBenz.visualItemRect(e->MappaBenz.item(4, 4)).translated(e->MappaBenz.viewport()->pos());
        EXPECT_EQ(e->MappaA.geometry(), cella.translated(e->MappaBenz.pos())) << "the box lies over the cell";
        e->TastoAnn.Click();
        delete e;
    }
}

TEST_F(EditorArricchimOff, TuningOption11OfflineIsThisEditor)
{
    // The menu entry ties option 11 of the tuning group to two screen names, one for each mode.
    // The test from the main menu depends on the offline name.
    const VoceMenu *voce = VoceDelMenu(shell::Gruppo::MessaPunto, 11);
    ASSERT_NE(voce, nullptr);
    EXPECT_EQ(voce->offline, QStringLiteral("ArricchimOff"));
    EXPECT_EQ(voce->online, QStringLiteral("Arricchim"));
}

// The editor from the main menu: offline (Ctrl+F5), the tuning group (F2), option 11
// (Shift+F12) opens a set of the archive; the enrichment table switched off and saved; the set
// opened again shows it off and every map cell as before.
class MenuArricchimOff : public AmbienteMenu
{
protected:
    void SetUp() override
    {
        AmbienteMenu::SetUp();
        // The edition comes before the set is written, as it affects the name of the map file. The
        // function given to the file dialog returns the same path for opening and for saving, so a
        // save in this fixture goes back to the same set.
        shell::ImpostoEdizione(QStringLiteral("93 KPW"));
        files::stato().reset();
        RegistroArricchimOff();
        set = SetArchivio({{162, 1}, {163, 0x11}});
        ScrivoFileMappe(set.Mappe(), 15);
        files::prove::ImpostoSceltaFile([this](bool, const QString &) { return set.Mappe(); });
    }
    void TearDown() override
    {
        // The function holds a pointer to this fixture, so it is taken out before the fixture
        // goes; a dialog opened later would otherwise call into a destroyed object.
        files::prove::ImpostoSceltaFile({});
        statoArricchim().reset();
        AmbienteMenu::TearDown();
    }
    ArricchimOff *AproDalMenu()
    {
        // F2 opens the tuning group and Shift+F12 picks option 11 in it, so the order is fixed.
        // The codes are in a variable because KeyDown takes its key by reference. The cast gives
        // null when some other screen is in front, which the callers check.
        int codice = platform::key::F1 + 1;
        shell::MenuCaricato()->KeyDown(codice, 0);
        codice = platform::key::F1 + 11;
        shell::MenuCaricato()->KeyDown(codice, platform::shift::Shift);
        EXPECT_EQ(shell::NomeVideataInFronte(), QStringLiteral("ArricchimOff"));
        QCoreApplication::processEvents();
        return dynamic_cast<ArricchimOff *>(shell::VideataInFronte());
    }
    files::FileTaratura set;
};

TEST_F(MenuArricchimOff, ShiftF12OpensASet_TheTableSwitchedOffAndSaved_ReopensOffWithEveryCellAsBefore)
{
    SeqFasato &menu = AproFinestra();
    int codice = platform::key::F1 + 4;
    // Ctrl+F5 switches to offline mode. It has to come first, since the same menu option leads to
    // a different screen online.
    menu.KeyDown(codice, platform::shift::Ctrl);
    ASSERT_TRUE(shell::stato().ModoOffline);
    messaggi.clear();   // the notice of the switch
    ArricchimOff *editor = AproDalMenu();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(files::fileOffline(), set.Mappe());
    ASSERT_TRUE(editor->FileValido()) << messaggi.join(u'|').toStdString();
    EXPECT_EQ(editor->AbilTab.Value(), 1);
    editor->AbilTab.setValue(0);
    editor->AbilTab.Click();
    EXPECT_TRUE(editor->TastoSalvaClick());
    EXPECT_TRUE(messaggi.isEmpty()) << messaggi.join(u'|').toStdString();
    codice = platform::key::Escape;
    // The save has just cleared the pending changes, so Esc closes the editor without a question
    // and the menu is reached again. The deferred deletion is then carried out, so that the second
    // opening cannot find the first editor still alive.
    editor->KeyDown(codice, 0);
    EXPECT_EQ(shell::VideataInFronte(), nullptr);
    ASSERT_NE(shell::MenuCaricato(), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    editor = AproDalMenu();
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(editor->FileValido());
    // Only the table was switched off, but the saved word is 0, so the reopened editor has both
    // boxes off and the state tab in front.
    EXPECT_EQ(editor->AbilTab.Value(), 0);
    EXPECT_EQ(editor->AbilMB.Value(), 0);
    EXPECT_EQ(editor->SchedaCorrente(), SchedaStato);
    for (int m = 0; m < 3; ++m)
        for (int r = 0; r < 16; ++r)
            for (int c = 0; c < 16; ++c)
                ASSERT_EQ(provaimpianto::LeggoRecord(set.Mappe(), Riga(m, r, c)).trimmed().toInt(), ParolaSet(m, r, c));
    EXPECT_EQ(editor->TestoCella(M::Arricchimento, 5, 6),
              TestoCella(M::Arricchimento, ValoreMostrato(M::Arricchimento, ParolaSet(1, 5, 6))));
    codice = platform::key::Escape;
    editor->KeyDown(codice, 0);
    EXPECT_EQ(shell::VideataInFronte(), nullptr);
    EXPECT_TRUE(messaggi.isEmpty()) << messaggi.join(u'|').toStdString() << " at the end";
}

} // namespace

// ---- cell editors and the block operation ------------------------------------------------------

namespace {

// A set opened with both flags on, the petrol tab in front; the separator ".".
class EditoriArricchimOff : public EditorArricchimOff
{
protected:
    // The decimal separator is fixed before the editor opens, because texts such as "100.00" and
    // the key filters depend on it. The set has word 15, so both flags are on and every map can be
    // edited.
    void SetUp() override
    {
        EditorArricchimOff::SetUp();
        shell::stato().SeparatoreDecimale = u'.';
        e = Apro();
        ASSERT_TRUE(e->FileValido());
    }
    // The installer clicks a cell of a grid (the block to the corner given) and the box opens.
    void Apro(platform::Grid &g, int riga, int colonna, int rigaSel = -1, int colonnaSel = -1)
    {
        // Row and column are set first because the focus opens the edit box on the current cell.
        // The opposite corner of the block is set after that, as when a selection is dragged from
        // a cell already clicked. Leaving out the corner means a single cell; the two corner
        // arguments go together.
        g.setRow(riga);
        g.setCol(colonna);
        g.GotFocus();
        if (rigaSel >= 0) {
            g.setRowSel(rigaSel);
            g.setColSel(colonnaSel);
        }
    }
    static void Invio(platform::TextBox &box)
    {
        int k = platform::key::Return;
        box.KeyPress(k);
    }
    static QString Benzina(int r, int c) { return TestoCella(M::Benzina, ValoreMostrato(M::Benzina, ParolaSet(0, r, c))); }
    QString Domanda() const
    {
        return shell::LeggoTesto(QStringLiteral("SEGNALAZIONI"), QStringLiteral("SEGNALAZIONE_56"));
    }
    using EditorArricchimOff::Apro;
    // The base class's Apro without arguments has to be brought in by name above, since the
    // overload for grids declared in this class would otherwise hide it.
    static StatoArricchim &s() { return statoArricchim(); }

    ArricchimOff *e = nullptr;
};

TEST_F(EditoriArricchimOff, KeyFilters_OneTablePerBox)
{
    // KeyPress takes the key by reference and writes 0 to swallow it. The accepted character is
    // put into the box later by the control itself, so after the filter the text is unchanged even
    // for a key that passes: "1" with 7 typed stays "1". Space is the exception: it empties the
    // box and is swallowed.
    struct Caso
    {
        const char *testo;
        int tasto;
        int passa;          // the key code after the filter (0 swallowed, 9 moves on)
        const char *dopo;   // the box's text after the filter
    };
    auto prova = [](platform::TextBox &box, const char *nome, std::initializer_list<Caso> casi) {
        for (const Caso &c : casi) {
            box.setText(QString::fromLatin1(c.testo));
            int k = c.tasto;
            box.KeyPress(k);
            EXPECT_EQ(k, c.passa) << nome << " '" << c.testo << "' " << c.tasto;
            EXPECT_EQ(box.Text(), QString::fromLatin1(c.dopo)) << nome << " '" << c.testo << "' " << c.tasto;
        }
    };
    Apro(e->MappaBenz, 2, 3);
    ASSERT_TRUE(e->MappaA.Visible());
    EXPECT_EQ(e->MappaA.Text(), Benzina(2, 3));
    // Petrol takes digits and one decimal separator, with a comma turned into a point, and no
    // minus sign.
    prova(e->MappaA, "petrol", {{"1.5", ' ', 0, ""}, {"", '-', 0, ""}, {"1", '-', 0, "1"}, {"1", '.', '.', "1"},
                                {"1", ',', '.', "1"}, {"1.5", '.', 0, "1.5"}, {"1", '7', '7', "1"}, {"1", 8, 8, "1"},
                                {"1", 'a', 0, "1"}});
    Apro(e->MappaArr, 2, 3);
    ASSERT_TRUE(e->MappaP.Visible());
    // Enrichment takes a minus while the box is blank and no decimal separator, so values typed
    // here are whole percentages. Tenths can still arise from a percent operation on the cells.
    prova(e->MappaP, "enrichment", {{"", '-', '-', ""}, {" ", '-', '-', " "}, {"4", '-', 0, "4"}, {"4", '.', 0, "4"},
                                    {"4", '9', '9', "4"}, {"4", ' ', 0, ""}, {"4", 'x', 0, "4"}});
    int f5 = platform::key::F1 + 4;
    e->MappaP.KeyDown(f5, 0);
    ASSERT_TRUE(e->OperazioneAperta());
    EXPECT_EQ(e->Oper.Text(), "%");
    // With the percent operator the operand may be negative, but it takes one minus at most. The
    // other three operators take no minus at all, and so the filter has to look at the operator
    // chosen at the moment of the key.
    prova(e->Opera, "operand with %", {{"", '-', '-', ""}, {"5", '-', '-', "5"}, {"-5", '-', 0, "-5"},
                                       {"5", '.', '.', "5"}, {"5.", '.', 0, "5."}});
    for (int i : {0, 1, 2}) {
        e->Oper.setListIndex(i);
        prova(e->Opera, "operand without %", {{"", '-', 0, ""}, {"5", '3', '3', "5"}});
    }
    // Enter in the operand presses OK: swallowed, the operation applied, the box closed.
    e->Opera.setText(QStringLiteral("5"));
    int invio = 13;
    e->Opera.KeyPress(invio);
    EXPECT_EQ(invio, 0);
    EXPECT_FALSE(e->OperazioneAperta());
}

TEST_F(EditoriArricchimOff, PetrolRaise_AsksYesCarriesItAlongTheRow_NoPutsItBack_TheCopiesFollow)
{
    ASSERT_EQ(e->SchedaCorrente(), SchedaBenzina);
    const QString vecchio = e->TestoCella(M::Benzina, 3, 1);
    // With a tick of 6.510417 us, word 149 at column 1 shows 0.97 and word 156 at column 8 shows
    // 1.02. The new text is 1.02, so columns 1 to 7 lie below it and the question about carrying
    // the value along the row must come.
    const QString nuovo = TestoCella(M::Benzina, ValoreMostrato(M::Benzina, ParolaSet(0, 3, 8)) + 0.001);
    // No: the old value back, nothing stored.
    risposte = {shell::Risposta::No};
    Apro(e->MappaBenz, 3, 1);
    e->MappaA.setText(nuovo);
    Invio(e->MappaA);
    ASSERT_EQ(messaggi, QStringList{Domanda()});
    EXPECT_EQ(e->TestoCella(M::Benzina, 3, 1), vecchio);
    EXPECT_FALSE(e->MappaA.Visible());
    // A row of -1 means that no cell is being edited. After No the edit has to be closed
    // completely, with no cell changed and no change recorded.
    EXPECT_EQ(s().RigaGriglia, -1);
    EXPECT_FALSE(e->Cambiamenti());

    // Yes: the row carried to the right over every lower cell; the copies follow.
    messaggi.clear();
    risposte = {shell::Risposta::Si};
    Apro(e->MappaBenz, 3, 1);
    e->MappaA.setText(nuovo);
    e->MappaA.LostFocus();   // leaving the box commits as Enter does
    ASSERT_EQ(messaggi, QStringList{Domanda()});
    const QString atteso = e->TestoCella(M::Benzina, 3, 1);
    // The value is carried from the edited cell to the right as far as column 8; from column 9 on
    // the cells already show as much or more and keep their own texts. Row 4 shows that the change
    // stays within its row.
    for (int c = 1; c < 16; ++c)
        EXPECT_EQ(e->TestoCella(M::Benzina, 3, c), c <= 8 ? atteso : Benzina(3, c)) << c;
    EXPECT_EQ(e->TestoCella(M::Benzina, 4, 1), Benzina(4, 1));
    // The plane of current values holds the number as shown, rounded to two decimals, and the undo
    // plane holds what the cell had before the edit. The direction goes back to 0 once the edit is
    // finished.
    EXPECT_EQ(s().MappaBenzina[3][5].Valore, atteso.toDouble());
    EXPECT_EQ(s().PianoAnnulla(M::Benzina)[3][5].Valore, ValoreMostrato(M::Benzina, ParolaSet(0, 3, 5)));
    EXPECT_EQ(s().DirezioneModifica, 0);
    EXPECT_TRUE(e->Cambiamenti());

    // Above 100 it is refused with the limits, the box open on it; 100 is 100.00; the value a
    // cell holds changes nothing and asks nothing.
    messaggi.clear();
    // This is the last cell of its row, so nothing to its right can be lower and raising it asks
    // no question. The refusal of 150 leaves the box open, and 100 is then typed into it without
    // opening it again.
    Apro(e->MappaBenz, 15, 15);
    const QString primaUltima = e->TestoCella(M::Benzina, 15, 15);
    e->MappaA.setText(QStringLiteral("150"));
    Invio(e->MappaA);
    EXPECT_EQ(messaggi, QStringList{Testo("SEGNALAZIONI", "FUORILIMITI_CELLA")
                                        .arg(QStringLiteral("150"), QStringLiteral("0.00"), QStringLiteral("100.00"))});
    EXPECT_EQ(e->TestoCella(M::Benzina, 15, 15), primaUltima);
    EXPECT_TRUE(e->MappaA.Enabled());
    messaggi.clear();
    e->MappaA.setText(QStringLiteral("100"));
    Invio(e->MappaA);
    EXPECT_EQ(e->TestoCella(M::Benzina, 15, 15), "100.00");
    EXPECT_EQ(s().MappaBenzina[15][15].Valore, 100.0);
    Apro(e->MappaBenz, 0, 0);
    // The cell's own text is entered again. The value is compared with the one held, so nothing is
    // stored and the direction of change stays 0.
    e->MappaA.setText(e->TestoCella(M::Benzina, 0, 0));
    Invio(e->MappaA);
    EXPECT_EQ(s().DirezioneModifica, 0);
    EXPECT_EQ(s().MappaBenzina[0][0], s().MappaBenzinaSalvata[0][0]);
    // Emptied with Space: the cell keeps its text.
    Apro(e->MappaBenz, 0, 1);
    int spazio = ' ';
    e->MappaA.KeyPress(spazio);
    Invio(e->MappaA);
    EXPECT_EQ(e->TestoCella(M::Benzina, 0, 1), Benzina(0, 1));
    EXPECT_TRUE(messaggi.isEmpty());

    // Saved, then opened again: the edits are the set's.
    salvaCome = set.Mappe();
    EXPECT_TRUE(e->TastoSalvaClick());
    EXPECT_TRUE(e->EsciClick());
    auto *di_nuovo = Apro();
    // The carried cells survive the trip through the file. Cell (3, 0), to the left of the edit,
    // must keep its exact word and not one computed back from the rounded text on the screen.
    for (int c = 1; c <= 8; ++c)
        EXPECT_EQ(di_nuovo->TestoCella(M::Benzina, 3, c), atteso) << c;
    EXPECT_EQ(di_nuovo->TestoCella(M::Benzina, 3, 9), Benzina(3, 9));
    EXPECT_EQ(di_nuovo->TestoCella(M::Benzina, 15, 15), "100.00");
    EXPECT_EQ(LineaMappa(set.Mappe(), Riga(0, 3, 0)), ParolaSet(0, 3, 0)) << "an unchanged cell keeps its word";
}

TEST_F(EditoriArricchimOff, EnrichmentBlock_OneValueForTheBlock_BeyondItsLimitsRefused_LeavingDropsIt_F5AppliesPercent_SavedAndReopened)
{
    e->ImpostoSchedaCorrente(SchedaArricchimento);
    const QString rifiuto = Testo("SEGNALAZIONI", "FUORILIMITI_CELLA");
    // 70 typed into a 3 x 2 block from the anchor (2, 3) to (4, 4) is refused with -50..50;
    // then 50 is 50 everywhere.
    Apro(e->MappaArr, 2, 3, 4, 4);
    // An enrichment value goes to every cell of the block, and the limits are checked before any
    // cell is written, so 70 leaves the whole block as it was. The box stays open for the next
    // attempt.
    e->MappaP.setText(QStringLiteral("70"));
    Invio(e->MappaP);
    EXPECT_EQ(messaggi, QStringList{rifiuto.arg(QStringLiteral("70"), QStringLiteral("-50"), QStringLiteral("50"))});
    EXPECT_EQ(e->TestoCella(M::Arricchimento, 2, 3),
              TestoCella(M::Arricchimento, ValoreMostrato(M::Arricchimento, ParolaSet(1, 2, 3))));
    messaggi.clear();
    e->MappaP.setText(QStringLiteral("50"));
    Invio(e->MappaP);
    // The loop runs one cell beyond the block on each side except below row 5 and right of column
    // 5, which are themselves the margin. A block drawn one row or column too large would be
    // caught here.
    for (int r = 1; r <= 5; ++r)
        for (int c = 2; c <= 5; ++c) {
            const bool dentro = r >= 2 && r <= 4 && c >= 3 && c <= 4;
            const QString prima = TestoCella(M::Arricchimento, ValoreMostrato(M::Arricchimento, ParolaSet(1, r, c)));
            EXPECT_EQ(e->TestoCella(M::Arricchimento, r, c), dentro ? QStringLiteral("50") : prima) << r << "," << c;
            EXPECT_EQ(s().MappaArricchimentoOff[std::size_t(r)][std::size_t(c)].Valore, dentro ? 50.0 : prima.toDouble());
        }
    EXPECT_EQ(s().MappaArricchimentoOffAnnulla[2][3].Valore, ValoreMostrato(M::Arricchimento, ParolaSet(1, 2, 3)));
    EXPECT_TRUE(shell::stato().ModificheVideata);
    EXPECT_FALSE(e->MappaP.Visible());
    EXPECT_EQ(e->MappaArr.RowSel(), e->MappaArr.Row()) << "the block collapsed";

    // -80 is refused, -50 taken; a value left without Enter is dropped.
    Apro(e->MappaArr, 7, 7);
    e->MappaP.setText(QStringLiteral("-80"));
    Invio(e->MappaP);
    EXPECT_EQ(messaggi, QStringList{rifiuto.arg(QStringLiteral("-80"), QStringLiteral("-50"), QStringLiteral("50"))});
    messaggi.clear();
    e->MappaP.setText(QStringLiteral("-50"));
    Invio(e->MappaP);
    EXPECT_EQ(e->TestoCella(M::Arricchimento, 7, 7), "-50");
    Apro(e->MappaArr, 8, 8);
    const QString prima = e->TestoCella(M::Arricchimento, 8, 8);
    e->MappaP.setText(QStringLiteral("12"));
    // Leaving the box without Enter drops an enrichment value, whereas the petrol box commits on
    // losing the focus. The edit is closed in both cases, hence the row of -1.
    e->MappaP.LostFocus();
    EXPECT_EQ(e->TestoCella(M::Arricchimento, 8, 8), prima);
    EXPECT_EQ(s().RigaGriglia, -1);

    // F5: "%" 10 on the block of 21 and 48 gives 23.1 and 50.0 (52.8 held at 50), shown and
    // saved with the tenth; a cell not a number is left out.
    e->ImpostoTestoCella(M::Arricchimento, 10, 0, QStringLiteral("21"));
    e->ImpostoTestoCella(M::Arricchimento, 10, 1, QStringLiteral("48"));
    e->ImpostoTestoCella(M::Arricchimento, 10, 2, QString());
    Apro(e->MappaArr, 10, 2, 10, 0);
    int f5 = platform::key::F1 + 4;
    e->MappaP.KeyDown(f5, 0);
    ASSERT_TRUE(e->OperazioneAperta());
    // While the operation box is open the tabs, the flags and ESCI are disabled, so the block it
    // will act on cannot change underneath it.
    EXPECT_FALSE(e->TabMappe.Enabled());
    EXPECT_FALSE(e->Esci.Enabled());
    EXPECT_FALSE(e->AbilTab.Enabled());
    e->MappaP.LostFocus();   // the box behind waits while the operation box is open
    EXPECT_TRUE(e->MappaP.Enabled());
    // No operand: a beep, the box stays.
    e->Opera.setText(QString());
    e->TastoOK.Click();
    EXPECT_TRUE(e->OperazioneAperta());
    e->Opera.setText(QStringLiteral("10"));
    e->TastoOK.Click();
    EXPECT_FALSE(e->OperazioneAperta());
    // Ten percent is added to each cell: 21 becomes 23.1, and 48 would become 52.8 but is held at
    // 50. A result outside the limits is cut here, while a typed one is refused.
    EXPECT_EQ(e->TestoCella(M::Arricchimento, 10, 0), "23.1");
    EXPECT_EQ(e->TestoCella(M::Arricchimento, 10, 1), "50.0");
    EXPECT_EQ(e->TestoCella(M::Arricchimento, 10, 2), "");
    EXPECT_EQ(s().MappaArricchimentoOff[10][0].Valore, 23.1);
    EXPECT_FALSE(e->MappaP.Visible());
    EXPECT_TRUE(e->TabMappe.Enabled());
    EXPECT_TRUE(e->Esci.Enabled());
    EXPECT_FALSE(e->AnnullaUltima.Enabled()) << "the offline editor has no undo";

    salvaCome = set.Mappe();
    EXPECT_TRUE(e->TastoSalvaClick());
    EXPECT_FALSE(e->Cambiamenti());
    EXPECT_TRUE(e->EsciClick());
    auto *di_nuovo = Apro();
    EXPECT_EQ(di_nuovo->TestoCella(M::Arricchimento, 3, 4), "50");
    EXPECT_EQ(di_nuovo->TestoCella(M::Arricchimento, 7, 7), "-50");
    // After the save the cell shows a whole number again: word 1261 is 23.1 % and reads "23". The
    // tenth is lost from the display and not from the file.
    EXPECT_EQ(di_nuovo->TestoCella(M::Arricchimento, 10, 0), "23");
    EXPECT_EQ(LineaMappa(set.Mappe(), Riga(1, 10, 0)), 1261);   // 23.1 % with its tenth: 1260.54 rounded
    EXPECT_EQ(LineaMappa(set.Mappe(), Riga(1, 3, 4)), 1536);
}

// A set read from an ECU with erased enrichment words (outside -50..+50 %): opened, the cells
// shown as 0 % and named in a notice; saved unedited, the file's own words go back byte for
// byte; a value typed over one, even the 0 it shows, is written as typed.
TEST_F(EditoriArricchimOff, EnrichmentWordsOutsideTheLimits_OpenedWithANotice_SavedBackAsTheirWords_TypedOverWrittenAsTyped)
{
    // The editor opened by SetUp is closed first, so the records can be changed on disk and read
    // afresh by the second opening.
    EXPECT_TRUE(e->EsciClick());
    ecu::FileRecord(set.Mappe()).Scrivo(Riga(1, 1, 1), "0000-1");   // an erased word: 6299.9 %
    ecu::FileRecord(set.Mappe()).Scrivo(Riga(1, 2, 8), "000000");   // factor 0: -100 %
    ecu::AggiornoChecksumMappa(set.Mappe());
    const QByteArray prima = Contenuto(set.Mappe());
    messaggi.clear();
    e = Apro();
    ASSERT_TRUE(e->FileValido()) << messaggi.join(u'|').toStdString();
    auto cella = [](const char *riga, const char *colonna, const char *linea, double percento) {
        return Testo("SEGNALAZIONI", "CELLA_ARRICCHIMENTO")
            .arg(QString::fromLatin1(riga), QString::fromLatin1(colonna), QString::fromLatin1(linea),
                 platform::formatNumber(percento, u"#0.0"));
    };
    const QString avviso = Testo("SEGNALAZIONI", "ARRICCHIMENTO_FUORI_LIMITI")
                               .arg(shell::PercorsoMostrato(set.Mappe()), QStringLiteral("2"),
                                    cella("2", "2", "354", 6299.9) + QStringLiteral(", ") + cella("3", "9", "377", -100.0));
    EXPECT_EQ(messaggi, QStringList{avviso});
    EXPECT_EQ(e->TestoCella(M::Arricchimento, 1, 1), "0");
    EXPECT_EQ(e->TestoCella(M::Arricchimento, 2, 8), "0");
    EXPECT_FALSE(e->Cambiamenti());
    salvaCome = set.Mappe();
    ASSERT_TRUE(e->TastoSalvaClick());
    // The comparison covers the bytes and not just the words: the record "0000-1" has to stay in
    // that form and must not be rewritten as 065535.
    EXPECT_EQ(Contenuto(set.Mappe()), prima) << "every record as it stood";

    // 0 typed over the erased word, 7 over the other: each goes out as typed.
    e->ImpostoSchedaCorrente(SchedaArricchimento);
    Apro(e->MappaArr, 1, 1);
    // The text typed equals the text already shown, so comparing texts cannot reveal the edit.
    // What tells them apart is the word saved: 1024 for a 0 that was typed, the old erased word
    // for a cell left alone.
    QTest::keyClicks(&e->MappaP, QStringLiteral("0"));   // the 0 it shows, typed
    Invio(e->MappaP);
    EXPECT_TRUE(e->Cambiamenti());
    Apro(e->MappaArr, 2, 8);
    e->MappaP.setText(QStringLiteral("7"));
    Invio(e->MappaP);
    ASSERT_TRUE(e->TastoSalvaClick());
    EXPECT_EQ(LineaMappa(set.Mappe(), Riga(1, 1, 1)), 1024);
    EXPECT_EQ(LineaMappa(set.Mappe(), Riga(1, 2, 8)), 1096);   // 1095.68 rounded
    EXPECT_FALSE(files::ControlloMappe(set.Mappe()));
    EXPECT_TRUE(e->EsciClick());
    messaggi.clear();
    e = Apro();
    // Both words are now inside the limits, 1024 for 0 % and 1096 for 7 %, so opening the set
    // again gives no notice.
    EXPECT_TRUE(messaggi.isEmpty()) << messaggi.join(u'|').toStdString();
}

// A petrol cell holding an erased word and a state cell holding 32767, neither of which an
// editor takes: each is shown as it is, every word, and named with its value in the notice the
// enrichment map gives for its cells; saved unedited, the words go back as they were.
TEST_F(EditoriArricchimOff, PetrolAndStateWordsOutsideTheLimits_ShownAsTheyAreWithANotice_SavedBackAsTheirWords)
{
    EXPECT_TRUE(e->EsciClick());
    ecu::FileRecord(set.Mappe()).Scrivo(Riga(0, 3, 2), "0000-1");   // an erased petrol word
    ecu::FileRecord(set.Mappe()).Scrivo(Riga(2, 5, 6), "032767");   // no state
    ecu::AggiornoChecksumMappa(set.Mappe());
    const QByteArray prima = Contenuto(set.Mappe());
    messaggi.clear();
    e = Apro();
    ASSERT_TRUE(e->FileValido()) << messaggi.join(u'|').toStdString();
    const QString file = shell::PercorsoMostrato(set.Mappe());
    const QString benzina = Testo("SEGNALAZIONI", "BENZINA_FUORI_LIMITI")
                                .arg(file, QStringLiteral("1"),
                                     Testo("SEGNALAZIONI", "CELLA_BENZINA")
                                         .arg(QStringLiteral("4"), QStringLiteral("3"), QString::number(Riga(0, 3, 2)),
                                              platform::formatNumber(shell::Arrotondo(shell::ConvertoTickInMs(65535), 2), u"#0.00")));
    const QString stato = Testo("SEGNALAZIONI", "STATO_FUORI_LIMITI")
                              .arg(file, QStringLiteral("1"),
                                   Testo("SEGNALAZIONI", "CELLA_STATO")
                                       .arg(QStringLiteral("6"), QStringLiteral("7"), QString::number(Riga(2, 5, 6)), QStringLiteral("32767")));
    // The maps share one message, with petrol first and state on the next line. Unlike enrichment
    // cells, which show 0, these cells show the value of the word itself.
    EXPECT_EQ(messaggi, QStringList{benzina + u'\n' + stato});
    EXPECT_EQ(e->TestoCella(M::Benzina, 3, 2), TestoCella(M::Benzina, 426.66));   // 65535 ticks of 6.510417 us
    EXPECT_EQ(e->TestoCella(M::Stato, 5, 6), "32767");
    EXPECT_FALSE(e->Cambiamenti());
    salvaCome = set.Mappe();
    ASSERT_TRUE(e->TastoSalvaClick());
    EXPECT_EQ(Contenuto(set.Mappe()), prima) << "every record as it stood";
}

TEST_F(EditoriArricchimOff, F5OnThePetrolCell_TimesTwoIsHeldAt100_CancelKeepsTheBoxOpen)
{
    Apro(e->MappaBenz, 15, 15);
    // 60 is typed but not entered. The operation has to work on the text in the box and not on the
    // value the cell still holds.
    e->MappaA.setText(QStringLiteral("60"));
    int f5 = platform::key::F1 + 4;
    e->MappaA.KeyDown(f5, platform::shift::Shift);
    ASSERT_TRUE(e->OperazioneAperta());
    e->TastoAnn.Click();
    EXPECT_FALSE(e->OperazioneAperta());
    EXPECT_TRUE(e->MappaA.Enabled());
    EXPECT_EQ(e->MappaA.Text(), "60") << "the edit box keeps its text";
    e->MappaA.KeyDown(f5, 0);
    // 60 times 2 is 120, which is held at the upper limit of 100. The cell is the last of its row,
    // so no question about its neighbours can come in between.
    e->Oper.setListIndex(2);   // "*"
    e->Opera.setText(QStringLiteral("2"));
    e->TastoOK.Click();
    EXPECT_EQ(e->TestoCella(M::Benzina, 15, 15), "100.00");
    EXPECT_EQ(s().MappaBenzina[15][15].Valore, 100.0);
    EXPECT_FALSE(e->MappaA.Visible());
    EXPECT_FALSE(e->OperazioneAperta());
}

} // namespace

namespace {

// Twips agree within a pixel.
void CircaUnPixel(int a, int b, const char *cosa)
{
    // Positions are kept in twips but drawn in whole pixels, so a value that went through the
    // screen can come back rounded. An exact comparison would fail for that reason alone.
    EXPECT_LE(std::abs(a - b), platform::TwipsPerPixel) << cosa << ": " << a << " against " << b;
}

TEST_F(EditoriArricchimOff, StateMap_EnterPaintsTheOtherMapsAndMarksTheScreen_SalvaWritesTheStates)
{
    // Keys typed on the state map go straight into the selected cells, without an edit box. The
    // typed state appears at once across the block but becomes a change when Enter is pressed:
    // that colours the other two maps and marks the screen as changed.
    e->ImpostoSchedaCorrente(SchedaStato);
    platform::Grid &g = e->MappaStato;
    g.setRow(2);
    g.setCol(3);
    g.GotFocus();
    g.setRowSel(3);
    g.setColSel(4);
    int k = '7';   // probe 1 fitted (163 = 0x11), its configuration 0
    g.KeyPress(k);
    EXPECT_EQ(e->TestoCella(M::Stato, 3, 4), "7");
    EXPECT_FALSE(shell::stato().ModificheVideata);
    k = platform::key::Return;
    g.KeyPress(k);
    EXPECT_EQ(k, 0);
    const std::uint32_t giallo = std::uint32_t(shell::PrendoColoreStato(7));
    for (int r : {2, 3})
        for (int c : {3, 4}) {
            EXPECT_EQ(e->MappaBenz.cellBackColor(r, c), giallo) << r << "," << c;
            EXPECT_EQ(e->MappaArr.cellBackColor(r, c), giallo) << r << "," << c;
        }
    EXPECT_TRUE(shell::stato().ModificheVideata);
    EXPECT_TRUE(e->Cambiamenti());
    // A tab click forgets the text taken on the focus.
    EXPECT_EQ(e->TestoCellaStato, QString::number(ParolaSet(2, 2, 3))) << "the text when the cell became current";
    e->ImpostoSchedaCorrente(SchedaArricchimento);
    EXPECT_EQ(e->TestoCellaStato, "");
    e->ImpostoSchedaCorrente(SchedaStato);

    salvaCome = set.Mappe();
    ASSERT_TRUE(e->TastoSalvaClick());
    for (int r = 0; r < 16; ++r)
        for (int c = 0; c < 16; ++c) {
            // The four cells of the block are the only ones allowed to change in the file. The
            // loop covers the whole map to show that a neighbour was not written along with them.
            const bool scritta = (r == 2 || r == 3) && (c == 3 || c == 4);
            ASSERT_EQ(LineaMappa(set.Mappe(), Riga(2, r, c)), scritta ? 7 : ParolaSet(2, r, c)) << r << "," << c;
        }
}

TEST_F(EditorArricchimOff, Frame_OutsideKpw_TitlesByPlace_EachTabLaidOutOnce_PanelOpensAndCloses)
{
    Edizione(QStringLiteral("93"));
    auto *e = Mostro(QSize(1000, 700));
    ASSERT_TRUE(e->FileValido());
    ASSERT_EQ(e->SchedaCorrente(), SchedaArricchimento);
    // SchedeImpaginate has one bit per tab: 2 for enrichment, 4 for state. A tab is laid out when
    // it first comes to the front, so the state tab is still missing here and the mask becomes 6
    // once it has been shown.
    EXPECT_EQ(e->SchedeImpaginate, 2) << "the petrol tab is hidden and never laid out";
    const int W = e->TabMappe.Width();
    CircaUnPixel(W, e->ScaleWidth() - 200, "strip");
    CircaUnPixel(e->LabEvi(1).Left(), 120, "enrichment title");
    // The speed axis is 720 twips wide and the map beside it 16 columns of 675, 10800, together
    // 11520. Taking half of that from the middle of the strip centres the pair.
    CircaUnPixel(e->VettGiriP.Left(), W / 2 - 11520 / 2, "speed axis");
    CircaUnPixel(e->MappaArr.Left(), e->VettGiriP.Left() + 720, "map");
    EXPECT_EQ(e->VettMapP.Width(), 16 * 675);
    EXPECT_TRUE(e->DatoArr(16).isVisibleTo(e));
    EXPECT_FALSE(e->DatoArr(0).isVisibleTo(e));
    EXPECT_EQ(provaschermi::DifettiDisposizione(*e).join(u'\n').toStdString(), "");

    const int giri = e->VettGiriP.Left(), esci = e->Esci.Top();
    // A tab already laid out keeps its positions when the window grows, while ESCI and the boxes
    // below the strip move with it. The state tab is laid out after the resize and so uses the new
    // width.
    e->resize(1200, 800);
    QCoreApplication::processEvents();
    EXPECT_EQ(e->VettGiriP.Left(), giri);
    EXPECT_NE(e->Esci.Top(), esci);
    CircaUnPixel(e->AbilTab.Top(), e->TabMappe.Top() + e->TabMappe.Height() + e->AbilTab.Height() / 2, "AbilTab");
    const int W2 = e->TabMappe.Width();
    e->ImpostoSchedaCorrente(SchedaStato);
    EXPECT_EQ(e->SchedeImpaginate, 2 | 4);
    CircaUnPixel(e->LabEvi(2).Left(), W2 / 3 + 120, "state title");
    CircaUnPixel(e->VettGiriS.Left(), W2 / 2 - 11520 / 2, "state speed axis");
    EXPECT_EQ(e->MappaStato.Width(), 16 * 675);
    EXPECT_EQ(provaschermi::DifettiDisposizione(*e).join(u'\n').toStdString(), "");

    // The panel; offline it does not move with the pointer.
    e->Avanzate.Click();
    ASSERT_TRUE(e->AvanzateAperto());
    EXPECT_FALSE(e->TabMappe.isEnabled());
    EXPECT_EQ(provaschermi::DifettiDisposizione(e->BoxAvanzate).join(u'\n').toStdString(), "");
    EXPECT_TRUE(e->rect().contains(e->BoxAvanzate.geometry()));
    const QPoint posto = e->BoxAvanzate.pos();
    // The pointer is pressed on the panel and released 600 and 300 units away. The same position
    // afterwards shows that offline the panel cannot be dragged.
    e->BoxAvanzate.MouseDown(1, 0, 100, 100);
    e->BoxAvanzate.MouseUp(1, 0, 700, 400);
    EXPECT_EQ(e->BoxAvanzate.pos(), posto);
    e->TastoOK1.Click();
    EXPECT_FALSE(e->AvanzateAperto());
    EXPECT_TRUE(e->TabMappe.isEnabled());
}

} // namespace
