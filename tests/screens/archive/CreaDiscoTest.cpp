// The copy to removable media offscreen, on a temporary archive and a temporary folder
// standing for the medium: the load, which nodes enable Save, the copy of the sets of the
// files selected in list order keeping the archive layout, the one question before a set is
// replaced, Save's answers without a copy, the failures (a destination that cannot be made or
// written, a medium full half-way through a set) and the destination picker over a given
// mount list.
#include "files/AmbienteUtilita.h"
#include "support/LimiteFile.h"
#include "support/RispostaBox.h"

#include "files/Preparazione.h"
#include "screens/archive/CreaDisco.h"
#include "screens/archive/Preparazione.h"
#include "shell/GestioneVideate.h"
#include "shell/MsgBox1.h"
#include "screens/archive/Prove.h"
#include "shell/Prove.h"

#include <QApplication>
#include <QTimer>

#include <functional>

using namespace files;
using provafile::AmbienteFile;
using provafile::Nodo;
using provafile::Voci;

namespace {

const QString Ecu = QStringLiteral("USER_MAPS/LPG/FIAT/PUNTO/ECU1");
const QString NodoEcu = QStringLiteral("USER_MAPS\\LPG\\FIAT\\PUNTO\\ECU1");

class Copia : public AmbienteFile
{
protected:
    void SetUp() override
    {
        AmbienteFile::SetUp();
        programma.write(QStringLiteral("USER_MAPS/LPG/FIAT/PUNTO/ECU1/SET.A93"), "mappe");
        programma.write(QStringLiteral("USER_MAPS/LPG/FIAT/PUNTO/ECU1/SET.F93"), "immagine del set");
        programma.write(QStringLiteral("USER_MAPS/LPG/FIAT/PUNTO/ECU1/altro.m93"), "parametri di un altro set, piu lunghi");
        programma.write(QStringLiteral("USER_MAPS/LPG/FIAT/PUNTO/ECU1/NOTE.TXT"), "non e un file di taratura");
        Cartella(QStringLiteral("USER_MAPS/LPG/FIAT/PUNTO/ECU2"));
        screens::prove::ImpostoElencoVolumi([this] { return volumi; });
    }
    void TearDown() override
    {
        screens::prove::ImpostoElencoVolumi({});
        AmbienteFile::TearDown();
    }
    std::unique_ptr<screens::CreaDisco> Apro()
    {
        auto d = std::make_unique<screens::CreaDisco>();
        d->resize(900, 700);
        d->show();
        return d;
    }
    void Clicco(screens::CreaDisco &d, const QString &percorso) { d.ClickNodo(Nodo(d.LMappe, percorso)); }
    // The ECU folder clicked, the files of the positions selected and the destination typed.
    void Scelgo(screens::CreaDisco &d, std::initializer_list<int> posizioni, const QString &destinazione)
    {
        Clicco(d, NodoEcu);
        for (int i : posizioni)
            d.ListaFile.setSelected(i, true);
        d.Destinazione.setText(destinazione);
    }
    QString Copiato(const char *nome) const { return supporto.file(Ecu + u'/' + QLatin1String(nome)); }
    QByteArray LettoCopiato(const char *nome) const { return supporto.read(Ecu + u'/' + QLatin1String(nome)); }

    testsupport::TempFolder supporto;
    std::vector<platform::Volume> volumi;
};

TEST_F(Copia, LoadShowsTheUserArchiveWithoutChoiceAndSaveDisabled)
{
    auto d = Apro();
    EXPECT_EQ(d->Caption(), Testo("CreaDisco", "CAPTION"));
    EXPECT_EQ(d->LabDisco(0).Caption(), Testo("CreaDisco", "LABDISCO.0"));
    EXPECT_EQ(d->Salva.Caption(), Testo("TASTI", "SALVA"));
    EXPECT_EQ(d->Esci.Caption(), Testo("TASTI", "ESCI"));
    EXPECT_EQ(d->LMappe.rootKeys(), QStringList{"C1"});
    EXPECT_EQ(d->LMappe.nodeText("C1"), QStringLiteral("USER_MAPS"));
    EXPECT_TRUE(d->LMappe.selectedKey().isEmpty());
    EXPECT_TRUE(d->CartellaScelta().isEmpty());
    EXPECT_TRUE(QFileInfo(programma.file(QStringLiteral("USER_MAPS/CNG"))).isDir());
    EXPECT_FALSE(QFileInfo(programma.file(QStringLiteral("USER_MAPS/LIQUID"))).exists());
    EXPECT_EQ(d->ListaFile.selectionMode(), QAbstractItemView::ExtendedSelection);
    EXPECT_TRUE(d->Salva.Visible());
    EXPECT_FALSE(d->Salva.Enabled());
    EXPECT_TRUE(d->Esci.Visible());
    EXPECT_EQ(d->Esci.toolTip(), QStringLiteral("ESC"));
    // The layout's proportions.
    EXPECT_NEAR(d->LMappe.Width(), 0.61 * d->ScaleWidth(), 30);
    EXPECT_NEAR(d->ListaFile.Left(), 0.65 * d->ScaleWidth(), 30);
    EXPECT_EQ(d->ListaFile.Height(), d->LMappe.Height());
    EXPECT_EQ(d->Treefolder1.Left(), d->LMappe.Left());
    EXPECT_EQ(d->Destinazione.Left() + d->Destinazione.Width(), d->ListaFile.Left() + d->ListaFile.Width());
    EXPECT_NEAR(d->Salva.Left() - d->Esci.Left(), 1.2 * d->Esci.Width(), 30);

    // In the KPW edition the LIQUID folder is made and shown too.
    shell::ImpostoEdizione(QStringLiteral("93 KPW"));
    Apro();
    EXPECT_TRUE(QFileInfo(programma.file(QStringLiteral("USER_MAPS/LIQUID"))).isDir());
}

TEST_F(Copia, OnlyAnEcuFolderEnablesSave)
{
    auto d = Apro();
    struct Caso
    {
        const char *nodo;
        bool ecu;
        QStringList file;
    };
    const Caso casi[] = {
        {"USER_MAPS", false, {}},
        {"USER_MAPS\\LPG", false, {}},
        {"USER_MAPS\\LPG\\FIAT", false, {}},
        {"USER_MAPS\\LPG\\FIAT\\PUNTO", false, {}},
        // The map, image and parameter files in any letter case, nothing else.
        {"USER_MAPS\\LPG\\FIAT\\PUNTO\\ECU1", true, {"altro.m93", "SET.A93", "SET.F93"}},
        {"USER_MAPS\\LPG\\FIAT\\PUNTO\\ECU2", true, {}},
    };
    for (const Caso &c : casi) {
        const QString nodo = QString::fromLatin1(c.nodo);
        Clicco(*d, NodoEcu);
        Clicco(*d, nodo);
        EXPECT_EQ(d->Salva.Enabled(), c.ecu) << c.nodo;
        EXPECT_EQ(d->CartellaScelta(), c.ecu ? nodo : QString()) << c.nodo;
        EXPECT_EQ(Voci(d->ListaFile), c.file) << c.nodo;
    }
    // Enter in the tree clicks its selected node; a new layout keeps the choice.
    d->LMappe.selectNode(Nodo(d->LMappe, NodoEcu));
    int invio = platform::key::Return;
    d->LMappe.KeyPress(invio);
    EXPECT_EQ(invio, 0);
    EXPECT_EQ(d->CartellaScelta(), NodoEcu);
    d->resize(1000, 760);
    QApplication::processEvents();
    EXPECT_TRUE(d->Salva.Enabled());
}

TEST_F(Copia, DestinationIsTrimmedAndEnterMovesOn)
{
    auto d = Apro();
    d->Destinazione.setText(QStringLiteral("  /media/stick  "));
    d->Destinazione.LostFocus();
    EXPECT_EQ(d->Destinazione.Text(), QStringLiteral("/media/stick"));
    d->Destinazione.setText(QStringLiteral(" x "));
    d->Destinazione.GotFocus();
    EXPECT_EQ(d->Destinazione.Text(), QStringLiteral("x"));
    for (platform::ControlEvents *c : {static_cast<platform::ControlEvents *>(&d->Destinazione),
                                       static_cast<platform::ControlEvents *>(&d->ListaFile)}) {
        int invio = platform::key::Return;
        c->KeyPress(invio);
        EXPECT_EQ(invio, platform::key::Tab);
    }
}

TEST_F(Copia, TheSetsOfTheSelectedFilesGoWholeBelowTheDestinationInTheArchiveLayout)
{
    auto d = Apro();
    // All three calibration files, two sets; the destination with a trailing separator.
    Scelgo(*d, {0, 1, 2}, supporto.path() + QStringLiteral("/ "));
    d->SalvaClick();
    EXPECT_EQ(messaggi, QStringList{Testo("CreaDisco", "SEGNALAZIONE.2").arg(2).arg(0)});
    EXPECT_EQ(LettoCopiato("SET.A93"), "mappe");
    EXPECT_EQ(LettoCopiato("SET.F93"), "immagine del set");
    EXPECT_EQ(LettoCopiato("altro.m93"), "parametri di un altro set, piu lunghi");
    EXPECT_FALSE(QFileInfo::exists(Copiato("NOTE.TXT")));
    // No temporary is left beside the copies; the screen is back as it was.
    EXPECT_EQ(QDir(supporto.file(Ecu)).entryList(QDir::Files | QDir::Hidden).size(), 3);
    EXPECT_TRUE(d->isEnabled());
    EXPECT_FALSE(platform::hourglassShown());
    EXPECT_TRUE(d->Segnalazione.Caption().isEmpty());

    // One file selected: its set goes whole, the other set stays; the archive's own files
    // untouched.
    for (int posizione : {1, 2}) {
        SCOPED_TRACE(posizione);
        messaggi.clear();
        testsupport::TempFolder altro;
        Scelgo(*d, {posizione}, altro.path());
        for (int i = 0; i < 3; ++i)
            d->ListaFile.setSelected(i, i == posizione);
        d->SalvaClick();
        EXPECT_EQ(messaggi, QStringList{Testo("CreaDisco", "SEGNALAZIONE.2").arg(1).arg(0)});
        EXPECT_EQ(QDir(altro.file(Ecu)).entryList(QDir::Files, QDir::Name), (QStringList{"SET.A93", "SET.F93"}));
    }
    EXPECT_EQ(programma.read(Ecu + QStringLiteral("/SET.A93")), "mappe");
}

TEST_F(Copia, ASetAtTheDestinationIsReplacedWholeOnlyOnYes_OneQuestionForTheSet_TheProgressShown)
{
    auto d = Apro();
    supporto.write(Ecu + QStringLiteral("/altro.m93"), "vecchio");
    supporto.write(Ecu + QStringLiteral("/SET.F93"), "vecchio");
    supporto.write(Ecu + QStringLiteral("/SET.M93"), "vecchi parametri");
    QStringList avanzamento;
    bool disabilitata = true;
    risposte = {shell::Risposta::Si, shell::Risposta::No};
    QList<int> predefiniti;
    shell::prove::ImpostoVisualizzatore([&](const QString &testo, int tasti, const QString &titolo, int predefinito) {
        messaggi << testo;
        if ((tasti & 0xF) == shell::Tasti::SiNo) {
            predefiniti << predefinito;
            avanzamento << d->Segnalazione.Caption();
            disabilitata = disabilitata && !d->isEnabled() && platform::hourglassShown();
            // The window's close is refused while the copy runs.
            d->close();
        }
        EXPECT_EQ(titolo, Testo("SEGNALAZIONI", "TITOLO_1"));
        return risposte.isEmpty() ? shell::Risposta::OK : risposte.takeFirst();
    });
    Scelgo(*d, {0, 1, 2}, supporto.path());
    d->SalvaClick();
    // One question for each set, naming it and every file of it there, No the default; the
    // end counts the sets copied and those left.
    const auto domanda = [&](const char *base, const char *presenti) {
        return Testo("CreaDisco", "SEGNALAZIONE.6").arg(QDir::toNativeSeparators(Copiato(base)), QLatin1String(presenti));
    };
    EXPECT_EQ(messaggi, (QStringList{domanda("altro", "altro.m93"), domanda("SET", "SET.F93, SET.M93"),
                                     Testo("CreaDisco", "SEGNALAZIONE.2").arg(1).arg(1)}));
    EXPECT_EQ(predefiniti, (QList<int>{1, 1}));
    EXPECT_EQ(d->Copiati(), 1);
    EXPECT_EQ(d->Saltati(), 1);
    EXPECT_TRUE(disabilitata);
    EXPECT_TRUE(d->isVisible());
    // The progress names each set in the list's order, the archive path in capitals.
    const QString testo = Testo("CreaDisco", "SEGNALAZIONE.5");
    ASSERT_TRUE(testo.contains(QLatin1String("xx")));
    QStringList attesi;
    for (const char *nome : {"ALTRO", "SET"})
        attesi << QString(testo).replace(QLatin1String("xx"), QStringLiteral("USER_MAPS/LPG/FIAT/PUNTO/ECU1/") + QLatin1String(nome));
    EXPECT_EQ(avanzamento, attesi);
    EXPECT_EQ(LettoCopiato("altro.m93"), "parametri di un altro set, piu lunghi");   // Yes
    EXPECT_EQ(LettoCopiato("SET.F93"), "vecchio");                                   // No: the set there
    EXPECT_EQ(LettoCopiato("SET.M93"), "vecchi parametri");                          // as it was
    EXPECT_FALSE(QFileInfo::exists(Copiato("SET.A93")));
    EXPECT_TRUE(d->Segnalazione.Caption().isEmpty());

    // Yes to the set: the archive's set in its place, the member it lacks gone.
    messaggi.clear();
    risposte = {shell::Risposta::Si};
    Scelgo(*d, {1}, supporto.path());
    d->ListaFile.setSelected(0, false);
    d->ListaFile.setSelected(2, false);
    d->SalvaClick();
    EXPECT_EQ(messaggi, (QStringList{domanda("SET", "SET.F93, SET.M93"), Testo("CreaDisco", "SEGNALAZIONE.2").arg(1).arg(0)}));
    EXPECT_EQ(QDir(supporto.file(Ecu)).entryList(QDir::Files | QDir::Hidden, QDir::Name), (QStringList{"SET.A93", "SET.F93", "altro.m93"}));
    EXPECT_EQ(LettoCopiato("SET.F93"), "immagine del set");
}

// The replace question as the installer meets it: the program's own box, answered from the
// keyboard. The keys go from a watcher on the modal box in front, as the box runs its own
// loop: Alt+Y replaces, Enter takes the default (No), Shift+Tab then Space presses Yes; the
// end text is confirmed with Enter.
TEST_F(Copia, TheReplaceQuestionIsAnsweredFromTheKeyboard)
{
    programma.write(Ecu + QStringLiteral("/TERZO.F93"), "terzo set");
    auto d = Apro();
    for (const char *nome : {"altro.m93", "SET.A93", "SET.F93", "TERZO.F93"})
        supporto.write(Ecu + u'/' + QLatin1String(nome), "vecchio");
    provabox::RispostaBox box({
        {{Qt::Key_Y, Qt::AltModifier}},
        {{Qt::Key_Return}},
        {{Qt::Key_Backtab, Qt::ShiftModifier}, {Qt::Key_Space}},
    });
    Scelgo(*d, {0, 1, 2, 3}, supporto.path());
    d->SalvaClick();
    const auto domanda = [&](const char *base, const char *presenti) {
        return Testo("CreaDisco", "SEGNALAZIONE.6").arg(QDir::toNativeSeparators(Copiato(base)), QLatin1String(presenti));
    };
    EXPECT_EQ(box.domande, (QStringList{domanda("altro", "altro.m93"), domanda("SET", "SET.F93, SET.A93"), domanda("TERZO", "TERZO.F93"),
                                        Testo("CreaDisco", "SEGNALAZIONE.2").arg(2).arg(1)}));
    EXPECT_EQ(box.attivi, (QList<bool>{true, true, true, true})) << "the box and its buttons take the keys";
    EXPECT_EQ(d->Copiati(), 2);
    EXPECT_EQ(d->Saltati(), 1);
    EXPECT_EQ(LettoCopiato("altro.m93"), "parametri di un altro set, piu lunghi");   // Alt+Y
    EXPECT_EQ(LettoCopiato("SET.A93"), "vecchio");                                   // Enter: No
    EXPECT_EQ(LettoCopiato("SET.F93"), "vecchio");
    EXPECT_EQ(LettoCopiato("TERZO.F93"), "terzo set");                               // Shift+Tab, Space
}

TEST_F(Copia, SaveAnswersBeforeAnyCopy)
{
    struct Caso
    {
        const char *nome;
        const char *nodo;
        bool seleziono;
        const char *destinazione;
        const char *messaggio; // "" for none
    };
    const Caso casi[] = {
        {"NoFilesInTheFolder", "USER_MAPS\\LPG\\FIAT\\PUNTO\\ECU2", false, "x", "SEGNALAZIONE.0"},
        {"EmptyDestination", "USER_MAPS\\LPG\\FIAT\\PUNTO\\ECU1", true, "   ", ""},
        {"NoFileSelected", "USER_MAPS\\LPG\\FIAT\\PUNTO\\ECU1", false, "x", "SEGNALAZIONE.1"},
    };
    for (const Caso &c : casi) {
        auto d = Apro();
        messaggi.clear();
        Clicco(*d, QString::fromLatin1(c.nodo));
        if (c.seleziono)
            d->ListaFile.setSelected(0, true);
        d->Destinazione.setText(supporto.path() + u'/' + QLatin1String(c.destinazione));
        if (QLatin1String(c.destinazione).trimmed().isEmpty())
            d->Destinazione.setText(QLatin1String(c.destinazione));
        d->SalvaClick();
        EXPECT_EQ(messaggi, *c.messaggio ? QStringList{Testo("CreaDisco", c.messaggio)} : QStringList{}) << c.nome;
        EXPECT_FALSE(QFileInfo::exists(supporto.file(QStringLiteral("x")))) << c.nome;
        EXPECT_FALSE(QFileInfo::exists(supporto.file(QStringLiteral("USER_MAPS")))) << c.nome;
    }
}

using testsupport::LimiteFile;

TEST_F(Copia, DestinationThatCannotBeMadeOrWrittenCopiesNothing)
{
    const QString failure = Testo("CreaDisco", "SEGNALAZIONE.3");
    {
        // A file stands where the destination's folders should be made.
        auto d = Apro();
        supporto.write(QStringLiteral("FILE"), "x");
        Scelgo(*d, {0, 1}, supporto.file(QStringLiteral("FILE")));
        d->SalvaClick();
        ASSERT_EQ(messaggi.size(), 1);
        EXPECT_TRUE(messaggi[0].startsWith(failure)) << messaggi[0].toStdString();
        EXPECT_TRUE(d->isEnabled());
    }
    {
        // A read-only medium.
        messaggi.clear();
        auto d = Apro();
        Scelgo(*d, {0, 1}, supporto.path());
        QFile::setPermissions(supporto.path(), QFile::ReadOwner | QFile::ExeOwner);
        {
            const LimiteFile pieno(0);
            d->SalvaClick();
        }
        QFile::setPermissions(supporto.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        ASSERT_EQ(messaggi.size(), 1);
        EXPECT_TRUE(messaggi[0].startsWith(failure)) << messaggi[0].toStdString();
        EXPECT_FALSE(QFileInfo::exists(Copiato("altro.m93")));
        EXPECT_FALSE(QFileInfo::exists(Copiato("SET.A93")));
        EXPECT_FALSE(QFileInfo::exists(Copiato("SET.F93")));
        EXPECT_FALSE(platform::hourglassShown());
    }
}

TEST_F(Copia, MediumFullHalfWayThroughASet_KeepsTheSetsCopiedBeforeAndTheOldSetWhole)
{
    // The medium takes "AAA.F93" (1 byte) and "SET.A93" (5 bytes) but not "SET.F93" (16 bytes):
    // the set there stays as it was, its map file not added, and the set copied before stays.
    QFile::remove(programma.file(Ecu + QStringLiteral("/altro.m93")));
    programma.write(Ecu + QStringLiteral("/AAA.F93"), "a");
    supporto.write(Ecu + QStringLiteral("/SET.F93"), "vecchia");
    risposte = {shell::Risposta::Si};
    auto d = Apro();
    Scelgo(*d, {0, 1, 2}, supporto.path());
    ASSERT_EQ(Voci(d->ListaFile), (QStringList{"AAA.F93", "SET.A93", "SET.F93"}));
    {
        const LimiteFile pieno(8);
        d->SalvaClick();
    }
    ASSERT_EQ(messaggi.size(), 2);
    EXPECT_TRUE(messaggi[1].startsWith(Testo("CreaDisco", "SEGNALAZIONE.3"))) << messaggi[1].toStdString();
    EXPECT_EQ(LettoCopiato("AAA.F93"), "a");
    EXPECT_EQ(LettoCopiato("SET.F93"), "vecchia");
    EXPECT_EQ(QDir(supporto.file(Ecu)).entryList(QDir::Files | QDir::Hidden), (QStringList{"AAA.F93", "SET.F93"}));
    EXPECT_TRUE(d->isEnabled());
    EXPECT_TRUE(d->Segnalazione.Caption().isEmpty());
}

TEST_F(Copia, PickerShowsTheMountedVolumesRemovableFirstAndFillsTheDestination)
{
    testsupport::TempFolder disco, chiavetta;
    QDir(chiavetta.path()).mkpath(QStringLiteral("LAVORI/CLIENTE"));
    volumi = {{disco.path(), disco.path(), false}, {chiavetta.path(), QStringLiteral("STICK"), true}};
    auto d = Apro();
    EXPECT_EQ(Voci(d->Volumi), (QStringList{QStringLiteral("STICK (") + chiavetta.path() + u')', disco.path()}));
    // The first removable volume is open at once.
    EXPECT_EQ(d->Volumi.ListIndex(), 0);
    EXPECT_EQ(d->Treefolder1.Root(), chiavetta.path());
    const QString scelta = chiavetta.file(QStringLiteral("LAVORI/CLIENTE"));
    ASSERT_TRUE(d->Treefolder1.setPath(scelta));
    EXPECT_EQ(d->Destinazione.Text(), scelta);
    d->Volumi.setListIndex(1);
    EXPECT_EQ(d->Treefolder1.Root(), disco.path());
    EXPECT_EQ(d->Destinazione.Text(), scelta);
    EXPECT_FALSE(d->Treefolder1.setPath(scelta));
    d->Volumi.setListIndex(0);
    ASSERT_TRUE(d->Treefolder1.setPath(scelta));

    // The folder picked is where the copy goes.
    Scelgo(*d, {1}, d->Destinazione.Text());
    d->SalvaClick();
    EXPECT_EQ(chiavetta.read(QStringLiteral("LAVORI/CLIENTE/") + Ecu + QStringLiteral("/SET.A93")), "mappe");
}

TEST_F(Copia, UtilityOptionOpensItModallyAndExitCloses)
{
    shell::AzzeroRegistroVideate();
    PreparoFile();
    screens::PreparoVideateArchivio();
    ASSERT_TRUE(shell::VideataRegistrata(QStringLiteral("CreaDisco")));
    bool mostrata = false;
    QTimer::singleShot(0, [&] {
        auto *d = dynamic_cast<screens::CreaDisco *>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        mostrata = d->isVisible() && d->Esci.Visible();
        int esc = platform::key::Escape;
        d->KeyDown(esc, 0);
    });
    shell::AproVideataModale(QStringLiteral("CreaDisco"));
    EXPECT_TRUE(mostrata);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    shell::AzzeroRegistroVideate();
}

} // namespace
