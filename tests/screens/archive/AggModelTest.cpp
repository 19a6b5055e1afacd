// The data update screen offscreen, on a temporary delivery folder and program folder: the
// load and the layout in both languages, the picker over the given volumes, the program
// folder refused whatever its spelling, the outcome of each kind of delivery in the message
// line after a beep, and the screen locked while the update runs.
#include "files/AmbienteUtilita.h"
#include "../DifettiDisposizione.h"

#include "platform/forms/Pointer.h"
#include "screens/GuidaUtente.h"
#include "screens/archive/AggModel.h"
#include "screens/archive/Prove.h"
#include "shell/Prove.h"

#include <QApplication>
#include <QDateTime>
#include <QTest>

using namespace files;
using provafile::AmbienteFile;
using provafile::Voci;

namespace {

// Opens the update screen on its own, with temporary folders standing for the program and for a
// removable volume. Tests fill a delivery, start the update through the click or AggiornoDa, and
// read the outcome from the message line, the beep count and the program folder.
class Aggiornamento : public AmbienteFile
{
protected:
    void SetUp() override
    {
        AmbienteFile::SetUp();
        screens::prove::ImpostoElencoVolumi([this] { return std::vector<platform::Volume>{{supporto.path(), QStringLiteral("STICK"), true}}; });
        // The delivery folder exists from the start, so the picker can be set to it even before it
        // has files.
        QDir().mkpath(supporto.file(QStringLiteral("CONSEGNA")));
        consegna = supporto.file(QStringLiteral("CONSEGNA"));
    }
    void TearDown() override
    {
        screens::prove::ImpostoElencoVolumi({});
        AmbienteFile::TearDown();
    }
    // Gives a new screen at a fixed size, already shown. Each call loads it again, so it picks up
    // the language and files of that moment.
    std::unique_ptr<AggModel> Apro()
    {
        auto d = std::make_unique<AggModel>();
        d->resize(900, 650);
        d->show();
        return d;
    }
    // A path ending in a slash makes an empty folder; any other writes a file. The default text
    // "nuovo" lets tests tell a copied file from the "vecchio" already in the program folder.
    void Fornisco(const QString &relativa, const QByteArray &testo = "nuovo") const
    {
        if (relativa.endsWith(u'/'))
            QDir().mkpath(consegna + u'/' + relativa);
        else
            supporto.write(QStringLiteral("CONSEGNA/") + relativa, testo);
    }
    QString Messaggio(const char *chiave) const { return Testo("AggModel", chiave); }

    testsupport::TempFolder supporto;
    QString consegna;
};

TEST_F(Aggiornamento, LoadLayoutInBothLanguagesAndThePicker)
{
    for (const char *lingua : {"INGLESE", "ITALIANO"}) {
        // The language is set before the screen opens, as its captions are compared with that
        // language's texts.
        provaschermi::Lingua(programma, QLatin1String(lingua));
        auto d = Apro();
        EXPECT_EQ(d->Caption(), Messaggio("CAPTION")) << lingua;
        EXPECT_EQ(d->LabAggio(0).Caption(), Messaggio("LABAGGIO.0")) << lingua;
        EXPECT_EQ(d->Aggiorna.Caption(), Testo("TASTI", "AGGIORNA")) << lingua;
        EXPECT_EQ(d->Esci.Caption(), Testo("TASTI", "ESCI")) << lingua;
        // The caption is compared with a looked-up text, and two empty strings would match; this
        // check rules that out.
        EXPECT_FALSE(d->Caption().isEmpty()) << lingua;
        EXPECT_EQ(provaschermi::DifettiDisposizione(*d), QStringList{}) << lingua;
        // The distances below are in the form's scale units, and the tolerance of 30 absorbs
        // rounding to pixels.
        const int w = d->ScaleWidth(), h = d->ScaleHeight();
        EXPECT_NEAR(d->Esci.Left() + d->Esci.Width() / 2, w / 2, 30) << lingua;
        EXPECT_NEAR(d->Esci.Top(), h - 2 * d->Esci.Height() - 250, 30) << lingua;
        EXPECT_EQ(d->Aggiorna.Top(), d->Esci.Top()) << lingua;
        // Aggiorna starts a fifth of a button's width after Esci ends: with Esci at 4000 and 1000
        // wide, it starts at 5200.
        EXPECT_NEAR(d->Aggiorna.Left(), d->Esci.Left() + 1.2 * d->Esci.Width(), 30) << lingua;
        EXPECT_NEAR(d->Segnalazione.Top() + d->Segnalazione.Height(), d->Esci.Top() - 0.2 * d->Esci.Height(), 30) << lingua;
        // One left margin is before the line and two are after it: with a margin of 300 and a form
        // 13000 wide, the line is 12100 wide.
        EXPECT_NEAR(d->Segnalazione.Width(), w - 3 * d->Segnalazione.Left(), 30) << lingua;
        // The picker in the upper right, 10000 wide, ending above the line by a tenth of its height.
        EXPECT_NEAR(d->Treefolder1.Width(), 10000, 30) << lingua;
        EXPECT_NEAR(d->Treefolder1.Left() + d->Treefolder1.Width(), w - d->LabAggio(0).Left(), 30) << lingua;
        // The gap is a tenth of the tree's height: a tree 5000 high ends 500 above the message
        // line.
        EXPECT_NEAR(d->Treefolder1.Top() + 1.1 * d->Treefolder1.Height(), d->Segnalazione.Top(), 30) << lingua;
        EXPECT_EQ(d->Volumi.Left(), d->Treefolder1.Left()) << lingua;
        EXPECT_TRUE(d->Aggiorna.Enabled() && d->Esci.Enabled() && d->Treefolder1.isEnabled()) << lingua;
    }
    // The volumes given, then the file system's root; the first one open, as the user guide
    // says.
    EXPECT_TRUE(provaguida::TestoGuida().contains(QStringLiteral(
        "its list names the drives, removable media first, then the others and the whole file system (/); the folder tree "
        "below shows "
        "the drive chosen, the first one when the screen opens.")));
    auto d = Apro();
    EXPECT_EQ(Voci(d->Volumi), (QStringList{QStringLiteral("STICK (") + supporto.path() + u')', QStringLiteral("/")}));
    // Opening the screen already shows the first volume; choosing another entry of the list moves
    // the tree's root.
    EXPECT_EQ(d->Treefolder1.Root(), supporto.path());
    d->Volumi.setListIndex(1);
    EXPECT_EQ(d->Treefolder1.Root(), QStringLiteral("/"));
    d->Volumi.setListIndex(0);
    ASSERT_TRUE(d->Treefolder1.setPath(consegna));
    EXPECT_EQ(d->Treefolder1.Path(), consegna);
    // Esc and the close box leave.
    int esc = platform::key::Escape;
    d->KeyDown(esc, 0);
    EXPECT_FALSE(d->isVisible());
}

TEST_F(Aggiornamento, ProgramFolderIsRefusedWhateverItsSpelling)
{
    testsupport::TempFolder altra;
    // The link lies outside the program folder and leads into it, so its path shares no text with
    // the real one.
    const QString link = altra.file(QStringLiteral("PROGRAMMA"));
    ASSERT_TRUE(QFile::link(programma.path(), link));
    // A language file makes the program folder look like a delivery, so the refusal must come from
    // which folder it is and not from a lack of files.
    programma.write(QStringLiteral("INGLESE.D93"), "testi");
    auto d = Apro();
    const QString nome = QFileInfo(programma.path()).fileName();
    // The same folder written plainly, with a final slash, through "." and "..", and by the link.
    // Comparing the paths as text would let most of these through.
    for (const QString &scelta : {programma.path(), programma.path() + u'/', programma.path() + QStringLiteral("/./"),
                                  programma.path() + QStringLiteral("/../") + nome + u'/', link, link + u'/'}) {
        // The beep counter runs on across tests, so only its increase is compared.
        const int beep = platform::beepCount();
        d->AggiornoDa(scelta);
        EXPECT_EQ(d->Segnalazione.Caption(), Messaggio("SEGNALAZIONE.0")) << scelta.toStdString();
        EXPECT_EQ(platform::beepCount(), beep + 1) << scelta.toStdString();
    }
    // Chosen in the picker, through the link.
    d->Treefolder1.setRoot(altra.path());
    ASSERT_TRUE(d->Treefolder1.setPath(link));
    // Cleared so that the message checked next can only come from this click.
    d->Segnalazione.setCaption(QString());
    d->AggiornaClick();
    EXPECT_EQ(d->Segnalazione.Caption(), Messaggio("SEGNALAZIONE.0"));
    EXPECT_FALSE(programma.exists(QStringLiteral("SOFTWARE")));
}

TEST_F(Aggiornamento, EachDeliveryEndsWithItsMessage)
{
    struct Caso
    {
        const char *nome;
        std::initializer_list<const char *> voci;
        // The answers to give to the question about newer files. An empty list also means that no
        // question is expected.
        QList<int> risposte;
        const char *messaggio;
    };
    // Another model's product list refuses the delivery even beside the right one. Pictures alone
    // count as no delivery, the same as an empty folder, but are copied along with a valid one.
    // Cancelling at the first file leaves the pictures behind too.
    const Caso casi[] = {
        {"OtherModel", {"PRODOTTI_93.INI", "INGLESE.L93", "PRODOTTI_TKR.INI"}, {}, "SEGNALAZIONE.7"},
        {"Empty", {}, {}, "SEGNALAZIONE.1"},
        {"BrandPicturesOnly", {"MARK/FIAT.BMP"}, {}, "SEGNALAZIONE.1"},
        {"SameModel", {"PRODOTTI_93.INI", "ITALIANO.D93", "MARK/FIAT.BMP"}, {}, "SEGNALAZIONE.3"},
        {"Cancelled", {"INGLESE.L93", "MARK/FIAT.BMP"}, {shell::Risposta::Annulla}, "SEGNALAZIONE.2"},
    };
    for (const Caso &c : casi) {
        testsupport::TempFolder cartella;
        for (const char *voce : c.voci)
            cartella.write(QLatin1String(voce), "nuovo");
        // A newer language file in the program folder asks.
        programma.write(QStringLiteral("INGLESE.L93"), "vecchio");
        QFile f(programma.file(QStringLiteral("INGLESE.L93")));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // One hour ahead makes the program's copy newer than the delivered one, whatever the file
        // system's time resolution.
        f.setFileTime(QDateTime::currentDateTime().addSecs(3600), QFileDevice::FileModificationTime);
        f.close();
        // The SameModel case copies this picture, and the next case expects it to be absent.
        QFile::remove(programma.file(QStringLiteral("MARK/FIAT.BMP")));
        risposte = c.risposte;
        messaggi.clear();
        auto d = Apro();
        const int beep = platform::beepCount();
        d->AggiornoDa(cartella.path());
        EXPECT_EQ(d->Segnalazione.Caption(), Messaggio(c.messaggio)) << c.nome;
        EXPECT_EQ(platform::beepCount(), beep + 1) << c.nome;
        EXPECT_EQ(messaggi, c.risposte.isEmpty() ? QStringList{} : QStringList{Messaggio("SEGNALAZIONE.6")}) << c.nome;
        // The picture arrives only with the success message; refused, empty and cancelled
        // deliveries leave it out.
        const bool copiato = QLatin1String(c.messaggio) == QLatin1String("SEGNALAZIONE.3");
        EXPECT_EQ(programma.exists(QStringLiteral("MARK/FIAT.BMP")), copiato) << c.nome;
        EXPECT_EQ(programma.read(QStringLiteral("INGLESE.L93")), "vecchio") << c.nome;   // newer, not asked or cancelled
        // Every outcome must give the controls and the pointer back and leave the screen open.
        EXPECT_TRUE(d->Aggiorna.Enabled() && d->Esci.Enabled() && d->Treefolder1.isEnabled() && d->Volumi.isEnabled())
            << c.nome;
        EXPECT_FALSE(platform::hourglassShown()) << c.nome;
        EXPECT_TRUE(d->isVisible()) << c.nome;
    }
}

TEST_F(Aggiornamento, FailureShowsItsMessageAndTheScreenComesBack)
{
    // A file stands where the software folder goes: its copy fails.
    Fornisco(QStringLiteral("SOFTWARE/SW.S19"));
    Fornisco(QStringLiteral("MARK/FIAT.BMP"));
    // A plain file with this name prevents a folder of the same name from being created.
    programma.write(QStringLiteral("SOFTWARE"), "un file");
    auto d = Apro();
    d->AggiornoDa(consegna);
    // Only the beginning is compared, because the message may go on with details of the failure.
    EXPECT_TRUE(d->Segnalazione.Caption().startsWith(Messaggio("SEGNALAZIONE.5"))) << d->Segnalazione.Caption().toStdString();
    EXPECT_EQ(programma.read(QStringLiteral("SOFTWARE")), "un file");
    // The pictures come after the software, so the failure stops the update before it reaches
    // them.
    EXPECT_FALSE(programma.exists(QStringLiteral("MARK/FIAT.BMP")));
    EXPECT_TRUE(d->Aggiorna.Enabled() && d->Esci.Enabled());
    EXPECT_FALSE(platform::hourglassShown());
}

// The update disables the controls, the one with the keyboard among them: once it ends, that
// control has the keyboard again, so Esc leaves at once, with no click first (as the program
// runs without a window manager), whatever the control and the update's outcome.
TEST_F(Aggiornamento, AfterTheUpdate_TheControlThatHadTheKeysHasThemAgain_EscLeaves)
{
    Fornisco(QStringLiteral("SOFTWARE/SW.S19"));
    // Six runs: three controls, each with a delivery that succeeds and with a folder that does not
    // exist, which ends in the "no delivery" message.
    for (const bool consegnaVera : {true, false})
        for (const char *nome : {"tree", "Update", "volumes"}) {
            // Removes what the previous successful run copied, so each run starts with the
            // software file missing.
            QFile::remove(programma.file(QStringLiteral("SOFTWARE/SW.S19")));
            auto d = Apro();
            d->activateWindow();
            // Without an active window focusWidget() is null and the comparisons below would say
            // nothing.
            ASSERT_TRUE(QTest::qWaitForWindowActive(d.get()));
            ASSERT_TRUE(d->Treefolder1.setPath(consegna));
            QWidget *controllo = QLatin1String(nome) == QLatin1String("tree")     ? static_cast<QWidget *>(&d->Treefolder1)
                                 : QLatin1String(nome) == QLatin1String("Update") ? static_cast<QWidget *>(&d->Aggiorna)
                                                                                  : static_cast<QWidget *>(&d->Volumi);
            controllo->setFocus(Qt::OtherFocusReason);
            ASSERT_EQ(QApplication::focusWidget(), controllo) << nome;
            // Called directly instead of clicking the button, as a click could move the focus away
            // from the control being tried.
            d->AggiornoDa(consegnaVera ? consegna : supporto.file(QStringLiteral("NULLA")));
            EXPECT_EQ(d->Segnalazione.Caption(), Messaggio(consegnaVera ? "SEGNALAZIONE.3" : "SEGNALAZIONE.1")) << nome;
            EXPECT_EQ(QApplication::focusWidget(), controllo) << nome << " " << consegnaVera;
            // The key goes where the window system sends it: the control with the focus, or
            // the window itself when none has it.
            QWidget *bersaglio = QApplication::focusWidget() ? QApplication::focusWidget() : d.get();
            QTest::keyClick(bersaglio, Qt::Key_Escape);
            EXPECT_FALSE(d->isVisible()) << nome << " " << consegnaVera;
        }
}

TEST_F(Aggiornamento, WhileUpdating_TheScreenIsLockedAndTheQuestionHasNoFocused)
{
    Fornisco(QStringLiteral("INGLESE.L93"));
    Fornisco(QStringLiteral("SOFTWARE/SW.S19"));
    programma.write(QStringLiteral("INGLESE.L93"), "vecchio");
    QFile f(programma.file(QStringLiteral("INGLESE.L93")));
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // The newer date on the program's file is what makes the update stop and ask, giving the test
    // a point in the middle of the run.
    f.setFileTime(QDateTime::currentDateTime().addSecs(3600), QFileDevice::FileModificationTime);
    f.close();
    auto d = Apro();
    ASSERT_TRUE(d->Treefolder1.setPath(consegna));
    bool chiesto = false;
    // Stands in for the message box and runs while AggiornaClick is still under way, so the checks
    // in it see the screen in its locked state.
    shell::prove::ImpostoVisualizzatore([&](const QString &testo, int tasti, const QString &titolo, int predefinito) {
        chiesto = true;
        EXPECT_EQ(testo, Messaggio("SEGNALAZIONE.6"));
        EXPECT_EQ(tasti, shell::Tasti::SiNoAnnulla | shell::Tasti::IconaDomanda);
        EXPECT_EQ(titolo, Testo("SEGNALAZIONI", "TITOLO_1"));
        EXPECT_EQ(predefinito, 1);
        // The message line names the file being handled while the question is open.
        EXPECT_EQ(d->Segnalazione.Caption(), Messaggio("SEGNALAZIONE.4") + QStringLiteral(" (INGLESE.L93)"));
        EXPECT_TRUE(d->Aggiornando());
        EXPECT_FALSE(d->Treefolder1.isEnabled() || d->Volumi.isEnabled() || d->Aggiorna.Enabled() || d->Esci.Enabled());
        EXPECT_FALSE(platform::hourglassShown());   // the question is asked with the normal pointer
        // Neither the close box nor Esc leaves; a second click starts nothing.
        d->close();
        // KeyDown takes the key by reference, so a variable is needed.
        int esc = platform::key::Escape;
        d->KeyDown(esc, 0);
        EXPECT_TRUE(d->isVisible());
        // The controls are disabled, but the handler is called directly here, so it must itself
        // notice the running update. A second run would ask again from inside this question.
        d->AggiornaClick();
        // Yes overwrites the newer file and lets the update go on to the software.
        return shell::Risposta::Si;
    });
    d->AggiornaClick();
    // Had the question not been asked, the checks inside it would have been skipped without a
    // failure.
    EXPECT_TRUE(chiesto);
    EXPECT_EQ(d->Segnalazione.Caption(), Messaggio("SEGNALAZIONE.3"));
    EXPECT_EQ(programma.read(QStringLiteral("INGLESE.L93")), "nuovo");
    EXPECT_EQ(programma.read(QStringLiteral("SOFTWARE/SW.S19")), "nuovo");
    EXPECT_FALSE(d->Aggiornando());
    // The same close that was refused during the update works once it has ended.
    d->close();
    EXPECT_FALSE(d->isVisible());
}

} // namespace
