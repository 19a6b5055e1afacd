// The wiring diagrams offscreen: the load, the click table (root, node with folders, leaf,
// fuel folder without folders), the double click, and opening a diagram with the desktop
// replaced by a recorder: the desktop's viewer with the exact path, the reader of the
// settings started with the path as its one argument, a missing diagram, nothing able to
// open it, and leaving.
#include "files/AmbienteUtilita.h"

#include "files/Preparazione.h"
#include "screens/archive/Preparazione.h"
#include "screens/archive/SchemiEl.h"
#include "shell/File.h"
#include "shell/GestioneVideate.h"

#include <QApplication>
#include <QFileInfo>
#include <QtTest/QTest>

using namespace files;
using provafile::AmbienteFile;
using provafile::DesktopRegistrato;
using provafile::Nodo;
using provafile::Voci;

namespace {

// Written with backslashes because the tree's paths use them; SetUp makes the same folder on disk
// with forward slashes.
const QString Punto = QStringLiteral("DVN_MAPS\\LPG\\FIAT\\PUNTO");

// The recorder is a member, so it is in place before SetUp runs and each test starts with its
// lists fresh. A test picks a folder and a diagram through the helpers, calls View, then reads
// what the recorder took.
class Schemi : public AmbienteFile
{
protected:
    void SetUp() override
    {
        AmbienteFile::SetUp();
        // The two PDFs differ in the letter case of both name and extension, and a text file
        // stands beside them. A leaf's list must therefore match .PDF as well as .pdf, and leave
        // note.txt out.
        programma.write(QStringLiteral("DVN_MAPS/LPG/FIAT/PUNTO/Schema.PDF"), "%PDF-1.4");
        programma.write(QStringLiteral("DVN_MAPS/LPG/FIAT/PUNTO/altro.pdf"), "%PDF-1.4");
        programma.write(QStringLiteral("DVN_MAPS/LPG/FIAT/PUNTO/note.txt"), "x");
        // Stands in the program folder itself, so it is what the list holds while no leaf is
        // chosen.
        programma.write(QStringLiteral("GENERALE.pdf"), "%PDF-1.4");
        Cartella(QStringLiteral("DVN_MAPS/CNG"));
    }
    // With mostrata false the screen is built and sized but not laid out, which lets a test look
    // at the state before the first show. The fixed size comes before show, so the first layout
    // already works from it.
    std::unique_ptr<screens::SchemiEl> Apro(bool mostrata = true)
    {
        auto d = std::make_unique<screens::SchemiEl>();
        d->resize(900, 700);
        if (mostrata)
            d->show();
        return d;
    }
    // Calls the screen's click handler directly with the key found for the path; no mouse event is
    // sent.
    void Clicco(screens::SchemiEl &d, const QString &percorso) { d.ClickNodo(Nodo(d.LMappe, percorso)); }
    // The leaf clicked and the diagram double-clicked in its list.
    void Scelgo(screens::SchemiEl &d, const char *schema)
    {
        Clicco(d, Punto);
        // A failed ASSERT here leaves this helper only; the test that called it goes on.
        ASSERT_TRUE(d.ListaSchemi.setFileName(QString::fromLatin1(schema)));
        d.ListaSchemi.DblClick();
    }
    // Reads the settings file anew at each call, so a test sees what the screen wrote there and
    // not a kept value.
    QString Lettore() const
    {
        return shell::LeggoProfilo(shell::FileImpostazioni(), QStringLiteral("ACROBAT"), QStringLiteral("Directory"));
    }
    void ImpostoLettore(const QString &cartella) const
    {
        shell::ScrivoProfilo(shell::FileImpostazioni().path(), QStringLiteral("ACROBAT"), QStringLiteral("Directory"), cartella);
    }

    DesktopRegistrato desktop;
};

TEST_F(Schemi, LoadShowsTheMapsTreeAndTheProgramFolderDiagrams)
{
    auto d = Apro(false);
    EXPECT_EQ(d->Caption(), Testo("SchemiEl", "CAPTION"));
    EXPECT_EQ(d->LabSchemi.Caption(), Testo("SchemiEl", "LABSCHEMI.0"));
    EXPECT_EQ(d->Visualizza.Caption(), Testo("TASTI", "VISUALIZZA"));
    EXPECT_EQ(d->Esci.Caption(), Testo("TASTI", "ESCI"));
    EXPECT_EQ(d->LMappe.rootKeys(), QStringList{"C1"});
    EXPECT_EQ(d->LMappe.nodeText("C1"), QStringLiteral("DVN_MAPS"));
    EXPECT_TRUE(d->LMappe.selectedKey().isEmpty());
    EXPECT_TRUE(d->CartellaSchemi().isEmpty());
    EXPECT_TRUE(d->NomeSchema.Caption().isEmpty());
    EXPECT_EQ(Voci(d->ListaSchemi), QStringList{"GENERALE.pdf"});
    for (const char *cartella : {"DVN_MAPS/LPG", "DVN_MAPS/CNG", "SOFTWARE"})
        EXPECT_TRUE(QFileInfo(programma.file(QLatin1String(cartella))).isDir()) << cartella;
    // The baseline for the KPW check at the end, where the same folder must appear.
    EXPECT_FALSE(QFileInfo::exists(programma.file(QStringLiteral("SOFTWARE/LIQUID"))));
    // The buttons wait for the first layout.
    EXPECT_FALSE(d->Visualizza.Visible());
    EXPECT_FALSE(d->Esci.Enabled());
    d->show();
    EXPECT_TRUE(d->Visualizza.Visible() && d->Visualizza.Enabled());
    EXPECT_TRUE(d->Esci.Visible() && d->Esci.Enabled());
    // Proportions with a tolerance of 30 units. For a scale height of 700 the tree should be about
    // 196 high, with 166 to 226 accepted; the name would sit at about 245.
    EXPECT_NEAR(d->LMappe.Height(), 0.28 * d->ScaleHeight(), 30);
    EXPECT_NEAR(d->NomeSchema.Top(), 0.35 * d->ScaleHeight(), 30);
    // The right edges of the name, the list and the tree must coincide exactly, without tolerance.
    EXPECT_EQ(d->NomeSchema.Left() + d->NomeSchema.Width(), d->LMappe.Left() + d->LMappe.Width());
    EXPECT_EQ(d->ListaSchemi.Left() + d->ListaSchemi.Width(), d->LMappe.Left() + d->LMappe.Width());
    EXPECT_LT(d->ListaSchemi.Top() + d->ListaSchemi.Height(), d->Segnalazione1.Top());

    // The KPW edition of model 93 has the LIQUID folders too.
    shell::ImpostoEdizione(QStringLiteral("93 KPW"));
    // The screen is dropped at once: building it is enough to make the folders, with no show
    // needed.
    Apro(false);
    EXPECT_TRUE(QFileInfo(programma.file(QStringLiteral("DVN_MAPS/LIQUID"))).isDir());
    EXPECT_TRUE(QFileInfo(programma.file(QStringLiteral("SOFTWARE/LIQUID"))).isDir());
}

TEST_F(Schemi, ClickListsTheDiagramsOfALeafOnly)
{
    auto d = Apro();
    struct Caso
    {
        const char *nodo;
        bool foglia;
        QStringList schemi;
    };
    // The expected order ignores letter case: altro.pdf comes before Schema.PDF, while a plain
    // comparison of character codes would put the capital S first.
    const Caso casi[] = {
        {"DVN_MAPS", false, {"GENERALE.pdf"}},
        {"DVN_MAPS\\LPG\\FIAT", false, {"GENERALE.pdf"}},
        {"DVN_MAPS\\LPG\\FIAT\\PUNTO", true, {"altro.pdf", "Schema.PDF"}},
        {"DVN_MAPS\\CNG", true, {}},   // a fuel folder without folders is a leaf
    };
    for (const Caso &c : casi) {
        // A stale name is put in before each click, so the check for an empty caption proves that
        // the click cleared it.
        d->NomeSchema.setCaption(QStringLiteral("x.pdf"));
        const QString nodo = QString::fromLatin1(c.nodo);
        Clicco(*d, nodo);
        EXPECT_EQ(d->CartellaSchemi(), c.foglia ? nodo : QString()) << c.nodo;
        EXPECT_EQ(Voci(d->ListaSchemi), c.schemi) << c.nodo;
        EXPECT_TRUE(d->NomeSchema.Caption().isEmpty()) << c.nodo;
    }
    // Enter in the tree clicks its selected node; a double click names the diagram.
    d->LMappe.selectNode(Nodo(d->LMappe, Punto));
    int invio = platform::key::Return;
    d->LMappe.KeyPress(invio);
    EXPECT_EQ(d->CartellaSchemi(), Punto);
    // Asked for in lower case, the file is still found, and the caption below shows the name as it
    // stands on disk.
    ASSERT_TRUE(d->ListaSchemi.setFileName(QStringLiteral("schema.pdf")));
    d->ListaSchemi.DblClick();
    EXPECT_EQ(d->NomeSchema.Caption(), QStringLiteral("Schema.PDF"));
}

TEST_F(Schemi, ViewOpensTheDiagramInTheDesktopViewer)
{
    auto d = Apro();
    // Nothing without a leaf or a name.
    Clicco(*d, QStringLiteral("DVN_MAPS"));
    // A name but no leaf folder. The second View, after the click on Punto, is the reverse: a
    // folder, but the name cleared by the click. Neither may reach the desktop.
    d->ListaSchemi.setFileName(QStringLiteral("GENERALE.pdf"));
    d->ListaSchemi.DblClick();
    d->VisualizzaClick();
    Clicco(*d, Punto);
    d->VisualizzaClick();
    EXPECT_TRUE(desktop.documenti.isEmpty());

    Scelgo(*d, "Schema.PDF");
    // An old message left on the label, to show that a successful open clears it.
    d->Segnalazione1.setCaption(QStringLiteral("vecchio"));
    d->VisualizzaClick();
    EXPECT_EQ(desktop.documenti, QStringList{QFileInfo(programma.file(QStringLiteral("DVN_MAPS/LPG/FIAT/PUNTO/Schema.PDF"))).absoluteFilePath()});
    EXPECT_TRUE(desktop.programmi.empty());
    EXPECT_TRUE(d->Segnalazione1.Caption().isEmpty());
    EXPECT_TRUE(Lettore().isEmpty());

    // A single click of the installer on a diagram chooses it for View.
    desktop.documenti.clear();
    Clicco(*d, Punto);
    EXPECT_TRUE(d->NomeSchema.Caption().isEmpty());
    d->show();
    QListWidgetItem *voce = d->ListaSchemi.findItems(QStringLiteral("altro.pdf"), Qt::MatchExactly).value(0);
    ASSERT_NE(voce, nullptr);
    // The click goes to the viewport because the item's rectangle is given in viewport
    // coordinates.
    QTest::mouseClick(d->ListaSchemi.viewport(), Qt::LeftButton, {}, d->ListaSchemi.visualItemRect(voce).center());
    EXPECT_EQ(d->NomeSchema.Caption(), QStringLiteral("altro.pdf"));
    d->VisualizzaClick();
    EXPECT_EQ(desktop.documenti, QStringList{QFileInfo(programma.file(QStringLiteral("DVN_MAPS/LPG/FIAT/PUNTO/altro.pdf"))).absoluteFilePath()});
}

TEST_F(Schemi, ReaderOfTheSettingsStartsWithThePathAsItsOneArgument)
{
    testsupport::TempFolder cartella;
    // Written as a plain file without the execute permission, which the first half of the test
    // depends on.
    cartella.write(QStringLiteral("AcroRd32.exe"), "#!/bin/sh\n");
    const QString programmaLettore = cartella.file(QStringLiteral("AcroRd32.exe"));
    const QString schema = QFileInfo(programma.file(QStringLiteral("DVN_MAPS/LPG/FIAT/PUNTO/altro.pdf"))).absoluteFilePath();
    auto d = Apro();
    Scelgo(*d, "altro.pdf");

    // Not executable: the desktop's viewer, and the setting is left as it was.
    ImpostoLettore(QStringLiteral("  ") + cartella.path() + QStringLiteral("  "));
    d->VisualizzaClick();
    EXPECT_EQ(desktop.documenti, QStringList{schema});
    EXPECT_TRUE(desktop.programmi.empty());

    // The permission is the one thing changed between the two views; folder, setting and chosen
    // diagram stay the same. The switch from viewer to reader can therefore come only from it.
    QFile::setPermissions(programmaLettore, QFile::permissions(programmaLettore) | QFile::ExeOwner);
    desktop.documenti.clear();
    d->VisualizzaClick();
    EXPECT_TRUE(desktop.documenti.isEmpty());
    ASSERT_EQ(desktop.programmi.size(), 1u);
    EXPECT_EQ(desktop.programmi[0].first, QFileInfo(programmaLettore).absoluteFilePath());
    EXPECT_EQ(desktop.programmi[0].second, QStringList{schema});
    // The folder that held the reader is written back trimmed.
    EXPECT_EQ(Lettore(), cartella.path());
}

TEST_F(Schemi, MissingOrUnopenableDiagramIsToldAndTheScreenStays)
{
    auto d = Apro();
    Scelgo(*d, "Schema.PDF");
    // Removed after it was chosen, so the screen still holds the name and must notice the loss
    // when View is pressed.
    QFile::remove(programma.file(QStringLiteral("DVN_MAPS/LPG/FIAT/PUNTO/Schema.PDF")));
    const int beep = platform::beepCount();
    d->VisualizzaClick();
    EXPECT_EQ(platform::beepCount(), beep + 1);
    EXPECT_EQ(d->Segnalazione1.Caption(), Testo("SchemiEl", "SEGNALAZIONE1.1"));
    EXPECT_TRUE(desktop.documenti.isEmpty());

    // Nothing opens it: its own message, and the screen stays.
    Scelgo(*d, "altro.pdf");
    // Makes the recorder report failure. It still notes the document, hence the size of 1 below.
    desktop.esito = false;
    d->VisualizzaClick();
    EXPECT_EQ(desktop.documenti.size(), 1);
    EXPECT_EQ(d->Segnalazione1.Caption(), Testo("SchemiEl", "SEGNALAZIONE1.2"));
    // Without this, a text missing from the language file could make the comparison above pass
    // with both sides empty.
    EXPECT_FALSE(d->Segnalazione1.Caption().isEmpty());
    EXPECT_TRUE(d->isVisible());
}

TEST_F(Schemi, LeavingByExitEscOrCloseOnlyWhileExitIsEnabled)
{
    auto d = Apro();
    d->Esci.setEnabled(false);
    d->close();
    int esc = platform::key::Escape;
    d->KeyDown(esc, 0);
    // The key code is passed by reference and set to 0 when the screen uses it. Left unchanged, it
    // shows that Esc was not taken while Exit was disabled.
    EXPECT_EQ(esc, platform::key::Escape);
    EXPECT_TRUE(d->isVisible());
    d->Esci.setEnabled(true);
    // Esc with Shift, Ctrl or Alt does not leave.
    for (int maiuscole : {platform::shift::Shift, platform::shift::Ctrl, platform::shift::Alt}) {
        int tasto = platform::key::Escape;
        d->KeyDown(tasto, maiuscole);
        EXPECT_TRUE(d->isVisible()) << maiuscole;
    }
    d->KeyDown(esc, 0);
    EXPECT_EQ(esc, 0);
    EXPECT_FALSE(d->isVisible());
    // Leaving only hides the screen. The test still owns the object, so it can be shown again for
    // the next way out.
    d->show();
    d->close();
    EXPECT_FALSE(d->isVisible());
    d->show();
    d->Esci.Click();
    EXPECT_FALSE(d->isVisible());
}

TEST_F(Schemi, RegisteredForTheUtilitiesOption)
{
    // Emptied first so that a registration left by another test cannot satisfy the check, and
    // again at the end so that this one leaves nothing behind.
    shell::AzzeroRegistroVideate();
    PreparoFile();
    screens::PreparoVideateArchivio();
    EXPECT_TRUE(shell::VideataRegistrata(QStringLiteral("SchemiEl")));
    shell::AzzeroRegistroVideate();
}

} // namespace
