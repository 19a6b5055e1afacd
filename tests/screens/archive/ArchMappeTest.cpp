// The map archive manager offscreen, on a temporary archive: the load and the level rules,
// the file list, the button sets by focus, the set and folder pastes with their names,
// questions and refusals, delete, rename by label edit and the new folder, the keys, the
// layout in both languages and the close box; and the mended faults: folders named like the
// root, failed pastes, refused renames and new folders, refused names, links left alone, a
// file's commands acting on it and its parameter-record file alone, matched by exact name.
#include "files/AmbienteUtilita.h"
#include "../DifettiDisposizione.h"
#include "support/LimiteFile.h"

#include "files/AlberoCartelle.h"
#include "files/OperazioniArchivio.h"
#include "files/SetArchivio.h"
#include "screens/archive/ArchMappe.h"
#include "shell/File.h"
#include "support/PercorsoMostrato.h"
#include "screens/GuidaUtente.h"
#include "files/Prove.h"
#include "shell/Prove.h"

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTest>
#include <QTreeWidgetItemIterator>
#include <optional>

using namespace files;
using provafile::AmbienteFile;
using provafile::Nodo;
using testsupport::LimiteFile;

namespace {

const QString Ecu1 = QStringLiteral("USER_MAPS/LPG/FIAT/PUNTO/ECU1");

class Archivio : public AmbienteFile
{
protected:
    void SetUp() override
    {
        AmbienteFile::SetUp();
        programma.write(Ecu1 + QStringLiteral("/ABC.F93"), "immagine abc");
        programma.write(Ecu1 + QStringLiteral("/ABC.A93"), "mappe abc");
        programma.write(Ecu1 + QStringLiteral("/ABC.M93"), "parametri abc");
        programma.write(Ecu1 + QStringLiteral("/ABC_1.F93"), "immagine abc_1");
        programma.write(QStringLiteral("USER_MAPS/LPG/FIAT/PUNTO/ECU2/ABC.F93"), "altra immagine");
        Cartella(QStringLiteral("USER_MAPS/LPG/FIAT/PANDA"));
        Cartella(QStringLiteral("USER_MAPS/LPG/LANCIA"));
        Cartella(QStringLiteral("USER_MAPS/CNG"));
    }
    std::unique_ptr<ArchMappe> Apro()
    {
        auto d = std::make_unique<ArchMappe>();
        d->resize(900, 700);
        d->show();
        QApplication::setActiveWindow(d.get());
        EXPECT_TRUE(QTest::qWaitForWindowActive(d.get()));
        return d;
    }
    static void Clicco(ArchMappe &d, const QString &percorso)
    {
        const QString chiave = Nodo(d.LMappe, percorso);
        ASSERT_FALSE(chiave.isEmpty()) << percorso.toStdString();
        d.LMappe.setFocus();
        d.LMappe.selectNode(chiave);
        d.ClickCartella(chiave);
    }
    // The key of the first file of the label (and of the key's extension when given).
    static QString ChiaveFile(const ArchMappe &d, const QString &etichetta, const QString &tipo = QString())
    {
        for (const QString &k : d.ListaFile.rootKeys())
            if (d.ListaFile.nodeText(k) == etichetta && k.startsWith(tipo))
                return k;
        return QString();
    }
    static void ScelgoFile(ArchMappe &d, const QString &etichetta, const QString &tipo = QString())
    {
        const QString chiave = ChiaveFile(d, etichetta, tipo);
        ASSERT_FALSE(chiave.isEmpty()) << etichetta.toStdString();
        d.ListaFile.setFocus();
        d.ListaFile.selectNode(chiave);
        d.ClickFile(chiave);
    }
    // The file list as "key label", in its order.
    static QStringList Elenco(const ArchMappe &d)
    {
        QStringList voci;
        for (const QString &k : d.ListaFile.rootKeys())
            voci << k + u' ' + d.ListaFile.nodeText(k);
        return voci;
    }
    bool Esiste(const QString &relativa) const { return EsisteVoce(programma.file(relativa)); }
    QStringList Contenuto(const QString &relativa) const
    {
        return QDir(programma.file(relativa)).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }
    static bool LatoMostrato(ArchMappe &d, int lato)
    {
        return d.Rinomina(lato).Visible() && d.Cancella(lato).Visible()
               && (d.Copia(lato).Visible() != d.Incolla(lato).Visible());
    }
    static void Premo(ArchMappe &d, int tasto, int maiuscole = 0)
    {
        d.KeyDown(tasto, maiuscole);
    }
};

TEST_F(Archivio, LoadShowsTheUserArchiveAndTheFolderSide)
{
    auto d = Apro();
    EXPECT_EQ(d->Caption(), Testo("ArchMappe", "CAPTION"));
    EXPECT_EQ(d->LMappe.rootKeys(), QStringList{"C1"});
    EXPECT_EQ(d->LMappe.nodeText("C1"), QStringLiteral("USER_MAPS"));
    EXPECT_EQ(d->LMappe.childKeys("C1").size(), 2);
    EXPECT_FALSE(Esiste(QStringLiteral("USER_MAPS/LIQUID")));
    struct Didascalia
    {
        platform::CommandButton *tasto;
        const char *chiave;
        const char *suggerimento;
    };
    const Didascalia didascalie[] = {
        {&d->Copia(0), "COPIA", "Ctrl+C"},       {&d->Copia(1), "COPIA", "Ctrl+C"},
        {&d->Incolla(0), "INCOLLA", "Ctrl+V"},   {&d->Incolla(1), "INCOLLA", "Ctrl+V"},
        {&d->Cancella(0), "CANCELLA", "Del/Canc"}, {&d->Cancella(1), "CANCELLA", "Del/Canc"},
        {&d->Rinomina(0), "RINOMINA", ""},       {&d->Rinomina(1), "RINOMINA", ""},
        {&d->Crea, "CREA", ""},                  {&d->Esci, "ESCI", "ESC"},
    };
    for (const Didascalia &c : didascalie) {
        EXPECT_EQ(c.tasto->Caption(), Testo("TASTI", c.chiave)) << c.chiave;
        EXPECT_EQ(c.tasto->toolTip(), QLatin1String(c.suggerimento)) << c.chiave;
    }
    EXPECT_TRUE(LatoMostrato(*d, 0) && d->Copia(0).Visible() && d->Crea.Visible());
    for (platform::CommandButton *t : {&d->Copia(0), &d->Cancella(0), &d->Rinomina(0), &d->Crea, &d->Esci})
        EXPECT_TRUE(t->Enabled());
    for (platform::CommandButton *t : {&d->Incolla(0), &d->Copia(1), &d->Incolla(1), &d->Cancella(1), &d->Rinomina(1)})
        EXPECT_FALSE(t->Visible() || t->Enabled());
    EXPECT_TRUE(d->CartellaCorrente().isEmpty() && d->CartellaCopiata().isEmpty() && d->FileCorrente().isEmpty()
                && d->FileCopiato().isEmpty());
    EXPECT_EQ(d->NodoCorrente(), -1);
    EXPECT_EQ(d->NodoCartella(), -1);
    EXPECT_EQ(d->NodoFile(), -1);
    EXPECT_TRUE(d->LMappe.labelEditManual() && d->ListaFile.labelEditManual());

    // In the KPW edition the LIQUID folder is made and shown.
    shell::ImpostoEdizione(QStringLiteral("93 KPW"));
    auto kpw = Apro();
    EXPECT_TRUE(QFileInfo(programma.file(QStringLiteral("USER_MAPS/LIQUID"))).isDir());
    EXPECT_EQ(kpw->LMappe.childKeys("C1").size(), 3);
}

TEST_F(Archivio, FolderSelectionByLevelAndTheFileList)
{
    programma.write(QStringLiteral("USER_MAPS/LPG/FIAT/ZED.F93"), "file di marca");
    auto d = Apro();
    struct Caso
    {
        const char *nodo;
        bool corrente, cartella;
        QStringList file;
    };
    const Caso casi[] = {
        {"USER_MAPS", false, false, {}},
        {"USER_MAPS\\LPG", true, false, {}},
        {"USER_MAPS\\LPG\\FIAT", true, true, {}},   // folders of its own: no files shown
        {"USER_MAPS\\LPG\\FIAT\\PUNTO\\ECU1", true, true, {"F931 ABC", "F932 ABC_1", "A933 ABC"}},
        {"USER_MAPS\\LPG\\FIAT\\PUNTO\\ECU2", true, true, {"F931 ABC"}},
        {"USER_MAPS\\LPG\\FIAT\\PANDA", true, true, {}},
    };
    for (const Caso &c : casi) {
        const QString nodo = QString::fromLatin1(c.nodo);
        Clicco(*d, nodo);
        EXPECT_EQ(d->CartellaCorrente(), programma.path() + u'\\' + nodo) << c.nodo;
        EXPECT_EQ(d->NodoCorrente() > 0, c.corrente) << c.nodo;
        EXPECT_EQ(d->NodoCartella() > 0, c.cartella) << c.nodo;
        EXPECT_EQ(Elenco(*d), c.file) << c.nodo;
        EXPECT_TRUE(d->FileCorrente().isEmpty()) << c.nodo;
    }
    // A file chosen: its name rebuilt from the label and the key; Enter in either tree
    // chooses its selected node.
    Clicco(*d, QStringLiteral("USER_MAPS\\LPG\\FIAT\\PUNTO\\ECU1"));
    ScelgoFile(*d, QStringLiteral("ABC_1"));
    EXPECT_EQ(d->FileCorrente(), QStringLiteral("ABC_1.F93"));
    EXPECT_EQ(d->NodoFile(), 2);
    d->ListaFile.selectNode(ChiaveFile(*d, QStringLiteral("ABC")));
    int invio = platform::key::Return;
    d->ListaFile.KeyPress(invio);
    EXPECT_EQ(invio, 0);
    EXPECT_EQ(d->FileCorrente(), QStringLiteral("ABC.F93"));
    d->LMappe.selectNode(Nodo(d->LMappe, QStringLiteral("USER_MAPS\\LPG")));
    invio = platform::key::Return;
    d->LMappe.KeyPress(invio);
    EXPECT_EQ(invio, 0);
    EXPECT_EQ(d->CartellaCorrente(), programma.path() + QStringLiteral("\\USER_MAPS\\LPG"));
    EXPECT_TRUE(Elenco(*d).isEmpty());
    EXPECT_EQ(d->NodoFile(), 1) << "the file node is kept across folders";
}

TEST_F(Archivio, FilePicturesTellTheEditionAndTheKind)
{
    // Each edition lists its own image and map files, each kind of each edition with a
    // picture of its own; the parameter-record file follows its image unlisted.
    QList<QImage> immagini;
    for (const char *edizione : {"93", "V93M", "TKR"}) {
        shell::ImpostoEdizione(QLatin1String(edizione));
        const shell::Edizione &e = shell::edizione();
        const QString cartella = QStringLiteral("USER_MAPS/LPG/OPEL/") + QLatin1String(edizione);
        for (const QString &estensione : {e.EstImmagine, e.EstMappe, e.EstParametri})
            programma.write(cartella + QStringLiteral("/SET") + estensione, "x");
        auto d = Apro();
        Clicco(*d, QString(cartella).replace(u'/', u'\\'));
        EXPECT_EQ(Elenco(*d), (QStringList{e.EstImmagine.mid(1) + QStringLiteral("1 SET"), e.EstMappe.mid(1) + QStringLiteral("2 SET")}))
            << edizione;
        for (int i = 0; i < d->ListaFile.topLevelItemCount(); ++i)
            immagini << d->ListaFile.topLevelItem(i)->icon(0).pixmap(DimensioneImmagini()).toImage();
    }
    ASSERT_EQ(immagini.size(), 6);
    for (int i = 0; i < immagini.size(); ++i)
        for (int j = i + 1; j < immagini.size(); ++j)
            EXPECT_NE(immagini[i], immagini[j]) << i << " " << j;
}

TEST_F(Archivio, ButtonSetsFollowTheFocusAndAFileCopyWalksTheTree)
{
    auto d = Apro();
    Clicco(*d, QStringLiteral("USER_MAPS\\LPG\\FIAT\\PUNTO\\ECU1"));
    d->ListaFile.setFocus();
    EXPECT_TRUE(LatoMostrato(*d, 1) && !LatoMostrato(*d, 0) && !d->Crea.Visible());
    EXPECT_TRUE(d->Copia(1).Enabled() && d->Cancella(1).Enabled() && d->Rinomina(1).Enabled());
    d->LMappe.setFocus();
    EXPECT_TRUE(LatoMostrato(*d, 0) && !LatoMostrato(*d, 1) && d->Crea.Visible());

    // A file copied: the file side stays while the tree is walked to the destination.
    d->ListaFile.setFocus();
    ScelgoFile(*d, QStringLiteral("ABC"));
    d->CopiaClick(1);
    EXPECT_EQ(d->CartellaCopiata(), programma.path() + QStringLiteral("\\USER_MAPS\\LPG\\FIAT\\PUNTO\\ECU1"));
    EXPECT_EQ(d->FileCopiato(), QStringLiteral("ABC.F93"));
    EXPECT_TRUE(d->Incolla(1).Visible() && d->Incolla(1).Enabled() && !d->Copia(1).Visible());
    EXPECT_FALSE(d->Rinomina(1).Enabled() || d->Cancella(1).Enabled());
    d->LMappe.setFocus();
    Clicco(*d, QStringLiteral("USER_MAPS\\LPG\\FIAT\\PANDA"));
    EXPECT_TRUE(d->Incolla(1).Visible() && !LatoMostrato(*d, 0));
    // A folder copy's paste button goes when the file list takes the focus.
    d->EscoIncolla(1);
    d->LMappe.setFocus();
    EXPECT_TRUE(LatoMostrato(*d, 0));
    d->CopiaClick(0);
    EXPECT_TRUE(d->Incolla(0).Visible() && d->Crea.Enabled() && !d->Rinomina(0).Enabled());
    d->ListaFile.setFocus();
    EXPECT_FALSE(d->Incolla(0).Visible());
    d->LMappe.setFocus();
    EXPECT_TRUE(d->Copia(0).Visible() && !d->Incolla(0).Visible());
}

// A file copied stands for itself and what is one with it: an image takes its parameter-record
// file along, a map file goes alone, and the other files of its set stay. Beside itself under
// the first name_k free for its kind; elsewhere under its own name, in place of the file of
// that name and kind there after one question naming it and the file copied (No the default),
// nothing else of the set there touched.
TEST_F(Archivio, FilePasteTakesTheFileAndItsParameters_NamesAsksAndLandsWhereverTheFolderIs)
{
    auto d = Apro();
    // The image into its own folder beside ABC_1.F93: ABC_2 with its parameters, no map file.
    Clicco(*d, QStringLiteral("USER_MAPS\\LPG\\FIAT\\PUNTO\\ECU1"));
    ScelgoFile(*d, QStringLiteral("ABC"), QStringLiteral("F93"));
    d->CopiaClick(1);
    d->IncollaClick(1);
    EXPECT_EQ(d->FileCorrente(), QStringLiteral("ABC_2.F93"));
    EXPECT_EQ(programma.read(Ecu1 + QStringLiteral("/ABC_2.F93")), "immagine abc");
    EXPECT_EQ(programma.read(Ecu1 + QStringLiteral("/ABC_2.M93")), "parametri abc");
    EXPECT_FALSE(Esiste(Ecu1 + QStringLiteral("/ABC_2.A93")));
    EXPECT_TRUE(d->Copia(1).Visible() && !d->Incolla(1).Visible());
    // The map file beside itself: ABC_1 is free for a map file (ABC_1.F93 is an image).
    ScelgoFile(*d, QStringLiteral("ABC"), QStringLiteral("A93"));
    d->CopiaClick(1);
    d->IncollaClick(1);
    EXPECT_EQ(d->FileCorrente(), QStringLiteral("ABC_1.A93"));
    EXPECT_EQ(programma.read(Ecu1 + QStringLiteral("/ABC_1.A93")), "mappe abc");
    EXPECT_EQ(Elenco(*d), (QStringList{"F931 ABC", "F932 ABC_1", "A933 ABC", "F933 ABC_2", "A931 ABC_1"}));
    EXPECT_TRUE(messaggi.isEmpty());
    EXPECT_EQ(Contenuto(Ecu1), (QStringList{"ABC.A93", "ABC.F93", "ABC.M93", "ABC_1.A93", "ABC_1.F93", "ABC_2.F93", "ABC_2.M93"}))
        << "no temporary left";

    // Onto a file of that name and kind (ECU2 holds ABC.F93 alone): one question names it and
    // what is copied, No the default; No copies nothing, Yes puts the image and its parameters
    // there; both end the paste mode.
    int predefinito = -1;
    shell::prove::ImpostoVisualizzatore([&](const QString &testo, int, const QString &, int bottone) {
        messaggi << testo;
        predefinito = bottone;
        return risposte.isEmpty() ? shell::Risposta::OK : risposte.takeFirst();
    });
    const QString ecu2 = QStringLiteral("USER_MAPS/LPG/FIAT/PUNTO/ECU2");
    for (int risposta : {shell::Risposta::No, shell::Risposta::Si}) {
        SCOPED_TRACE(risposta);
        Clicco(*d, QStringLiteral("USER_MAPS\\LPG\\FIAT\\PUNTO\\ECU1"));
        ScelgoFile(*d, QStringLiteral("ABC"), QStringLiteral("F93"));
        d->CopiaClick(1);
        Clicco(*d, QStringLiteral("USER_MAPS\\LPG\\FIAT\\PUNTO\\ECU2"));
        messaggi.clear();
        risposte = {risposta};
        d->IncollaClick(1);
        EXPECT_EQ(messaggi, QStringList{Testo("ArchMappe", "SEGNALAZIONE1.15")
                                            .arg(testsupport::PercorsoMostrato(QStringLiteral("USER_MAPS\\LPG\\FIAT\\PUNTO\\ECU2")),
                                                 QStringLiteral("ABC.F93"), QStringLiteral("ABC.F93, ABC.M93"))});
        EXPECT_EQ(predefinito, 1);
        EXPECT_TRUE(d->Copia(1).Visible() && !d->Incolla(1).Visible());
        if (risposta == shell::Risposta::No) {
            EXPECT_EQ(Contenuto(ecu2), QStringList{"ABC.F93"});
            EXPECT_EQ(programma.read(ecu2 + QStringLiteral("/ABC.F93")), "altra immagine");
        } else {
            EXPECT_EQ(Contenuto(ecu2), (QStringList{"ABC.F93", "ABC.M93"}));
            EXPECT_EQ(programma.read(ecu2 + QStringLiteral("/ABC.F93")), "immagine abc");
        }
        EXPECT_EQ(Elenco(*d), QStringList{"F931 ABC"});
    }
    // A map file onto a set of three: only its map file is replaced, the image and its
    // parameters there stay.
    programma.write(ecu2 + QStringLiteral("/ABC.A93"), "mappe di un altro");
    programma.write(ecu2 + QStringLiteral("/ABC.M93"), "parametri di un altro");
    Clicco(*d, QStringLiteral("USER_MAPS\\LPG\\FIAT\\PUNTO\\ECU1"));
    ScelgoFile(*d, QStringLiteral("ABC"), QStringLiteral("A93"));
    d->CopiaClick(1);
    Clicco(*d, QStringLiteral("USER_MAPS\\LPG\\FIAT\\PUNTO\\ECU2"));
    messaggi.clear();
    risposte = {shell::Risposta::Si};
    d->IncollaClick(1);
    EXPECT_EQ(messaggi, QStringList{Testo("ArchMappe", "SEGNALAZIONE1.15")
                                        .arg(testsupport::PercorsoMostrato(QStringLiteral("USER_MAPS\\LPG\\FIAT\\PUNTO\\ECU2")),
                                             QStringLiteral("ABC.A93"), QStringLiteral("ABC.A93"))});
    EXPECT_EQ(Contenuto(ecu2), (QStringList{"ABC.A93", "ABC.F93", "ABC.M93"}));
    EXPECT_EQ(programma.read(ecu2 + QStringLiteral("/ABC.A93")), "mappe abc");
    EXPECT_EQ(programma.read(ecu2 + QStringLiteral("/ABC.F93")), "immagine abc");
    EXPECT_EQ(programma.read(ecu2 + QStringLiteral("/ABC.M93")), "parametri di un altro");
    EXPECT_EQ(Elenco(*d), (QStringList{"F931 ABC", "A932 ABC"}));

    // Chosen by its map file, into the root, a fuel folder and a brand with folders: the map
    // file alone lands there, chosen in the list.
    for (const char *cartella : {"USER_MAPS", "USER_MAPS\\CNG", "USER_MAPS\\LPG\\FIAT"}) {
        SCOPED_TRACE(cartella);
        Clicco(*d, QStringLiteral("USER_MAPS\\LPG\\FIAT\\PUNTO\\ECU1"));
        ScelgoFile(*d, QStringLiteral("ABC"), QStringLiteral("A93"));
        ASSERT_EQ(d->FileCorrente(), QStringLiteral("ABC.A93"));
        d->CopiaClick(1);
        Clicco(*d, QLatin1String(cartella));
        messaggi.clear();
        d->IncollaClick(1);
        const QString relativa = QString::fromLatin1(cartella).replace(u'\\', u'/');
        EXPECT_EQ(programma.read(relativa + QStringLiteral("/ABC.A93")), "mappe abc");
        EXPECT_FALSE(Esiste(relativa + QStringLiteral("/ABC.F93")));
        EXPECT_FALSE(Esiste(relativa + QStringLiteral("/ABC.M93")));
        EXPECT_EQ(Elenco(*d), (QStringList{"A931 ABC"}));
        EXPECT_EQ(d->FileCorrente(), QStringLiteral("ABC.A93"));
        EXPECT_TRUE(messaggi.isEmpty());
    }

    // A copied file gone from the disk: nothing happens and the paste mode stays.
    Clicco(*d, QStringLiteral("USER_MAPS\\LPG\\FIAT\\PUNTO\\ECU1"));
    ScelgoFile(*d, QStringLiteral("ABC_1"), QStringLiteral("F93"));
    d->CopiaClick(1);
    QFile::remove(programma.file(Ecu1 + QStringLiteral("/ABC_1.F93")));
    Clicco(*d, QStringLiteral("USER_MAPS\\LPG\\FIAT\\PANDA"));
    messaggi.clear();
    d->IncollaClick(1);
    EXPECT_TRUE(Elenco(*d).isEmpty() && messaggi.isEmpty());
    EXPECT_TRUE(d->Incolla(1).Visible());
    EXPECT_TRUE(Contenuto(QStringLiteral("USER_MAPS/LPG/FIAT/PANDA")).isEmpty());
}

// The members of a set are the files of its exact name: "set" and "SET" are two sets, and no
// command on one touches the other.
TEST_F(Archivio, ASetIsItsExactName_DeleteRenameAndCopyLeaveTheSetOfAnotherCase)
{
    const QString lancia = QStringLiteral("USER_MAPS/LPG/LANCIA");
    for (const char *nome : {"SET.F93", "SET.M93", "SET.A93"})
        programma.write(lancia + u'/' + QLatin1String(nome), "il set maiuscolo");
    programma.write(lancia + QStringLiteral("/set.F93"), "il set minuscolo");
    const QStringList maiuscolo{"SET.A93", "SET.F93", "SET.M93"};
    auto d = Apro();
    Clicco(*d, QStringLiteral("USER_MAPS\\LPG\\LANCIA"));
    // Copied beside itself: set_1.F93 alone.
    ScelgoFile(*d, QStringLiteral("set"));
    d->CopiaClick(1);
    d->IncollaClick(1);
    EXPECT_EQ(Contenuto(lancia), (maiuscolo + QStringList{"set.F93", "set_1.F93"}));
    // Renamed: the lower-case set alone.
    ScelgoFile(*d, QStringLiteral("set"));
    d->RinominaClick(1);
    provafile::ScrivoEtichetta(d->ListaFile, QStringLiteral("altro"));
    EXPECT_EQ(Contenuto(lancia), (maiuscolo + QStringList{"altro.F93", "set_1.F93"}));
    EXPECT_EQ(d->ListaFile.nodeText(ChiaveFile(*d, QStringLiteral("SET"), QStringLiteral("A93"))), QStringLiteral("SET"));
    // Deleted: the question names its one file, and that one goes.
    ScelgoFile(*d, QStringLiteral("set_1"));
    messaggi.clear();
    risposte = {shell::Risposta::Si};
    d->CancellaClick(1);
    EXPECT_EQ(messaggi.value(0), Testo("ArchMappe", "SEGNALAZIONE1.13")
                                     .arg(testsupport::PercorsoMostrato(QStringLiteral("USER_MAPS\\LPG\\LANCIA")), QStringLiteral("set_1.F93")));
    EXPECT_EQ(Contenuto(lancia), (maiuscolo + QStringList{"altro.F93"}));
    for (const QString &nome : maiuscolo)
        EXPECT_EQ(programma.read(lancia + u'/' + nome), "il set maiuscolo");
}

// The user guide quotes the screen's texts of the file commands as the screen gives them:
// Delete's question and its refusal, Rename onto a name taken, Paste's question over a file
// there.
TEST_F(Archivio, TheUserGuidesQuotesOfTheFileCommands_AreTheScreensTexts)
{
    const QString guida = provaguida::TestoGuida();
    ASSERT_FALSE(guida.isEmpty());
    const auto testo = [](const char *chiave) { return shell::LeggoTesto(QStringLiteral("ArchMappe"), QLatin1String(chiave)); };
    const QString citazioni[] = {
        u'"' + testo("SEGNALAZIONE1.8").arg(QStringLiteral("XYZ.A93"), QStringLiteral("ABC.A93")) + u'"',
        QStringLiteral("\"... ") + testo("SEGNALAZIONE1.13").section(QStringLiteral("? "), 1) + u'"',
        QStringLiteral("\"... ") + testo("SEGNALAZIONE1.14").section(QStringLiteral(": "), 1).arg(QStringLiteral("SET.M93")) + u'"',
        QStringLiteral("\"... ") + testo("SEGNALAZIONE1.15").section(QStringLiteral(" holds "), 1).arg(QStringLiteral("SET.A93"), QStringLiteral("SET.A93"))
            + u'"',
    };
    for (const QString &c : citazioni)
        EXPECT_TRUE(guida.contains(c)) << c.toStdString();
}

TEST_F(Archivio, FolderPasteOnlyIntoTheParentsLevelToAFreeName)
{
    auto d = Apro();
    struct Caso
    {
        const char *copiata, *destinazione;
        const char *messaggio;   // "" for none
        bool incollaResta;       // the paste mode stays for another destination
        const char *copia;       // what exists afterwards ("" for nothing new)
    };
    const Caso casi[] = {
        // A model: back into its own brand, into another model, into a fuel folder.
        {"USER_MAPS\\LPG\\FIAT\\PUNTO", "USER_MAPS\\LPG\\FIAT", "SEGNALAZIONE1.7", false, ""},
        {"USER_MAPS\\LPG\\FIAT\\PUNTO", "USER_MAPS\\LPG\\FIAT\\PANDA", "SEGNALAZIONE1.5", true, ""},
        {"USER_MAPS\\LPG\\FIAT\\PUNTO", "USER_MAPS\\LPG", "SEGNALAZIONE1.5", true, ""},
        // A brand into another brand, and back into its fuel.
        {"USER_MAPS\\LPG\\LANCIA", "USER_MAPS\\LPG\\FIAT", "SEGNALAZIONE1.4", true, ""},
        {"USER_MAPS\\LPG\\LANCIA", "USER_MAPS\\LPG", "SEGNALAZIONE1.6", false, ""},
        // An ECU folder gets no message of either pair.
        {"USER_MAPS\\LPG\\FIAT\\PUNTO\\ECU1", "USER_MAPS\\LPG\\FIAT", "", true, ""},
        {"USER_MAPS\\LPG\\FIAT\\PUNTO\\ECU1", "USER_MAPS\\LPG\\FIAT\\PUNTO", "", false, ""},
        // Copies: a model into another brand, a brand into another fuel, an ECU folder into
        // another model.
        {"USER_MAPS\\LPG\\FIAT\\PUNTO", "USER_MAPS\\LPG\\LANCIA", "", false, "USER_MAPS/LPG/LANCIA/PUNTO/ECU1/ABC.A93"},
        {"USER_MAPS\\LPG\\FIAT", "USER_MAPS\\CNG", "", false, "USER_MAPS/CNG/FIAT/PUNTO/ECU2/ABC.F93"},
        {"USER_MAPS\\LPG\\FIAT\\PUNTO\\ECU1", "USER_MAPS\\LPG\\FIAT\\PANDA", "", false, "USER_MAPS/LPG/FIAT/PANDA/ECU1/ABC.M93"},
    };
    for (const Caso &c : casi) {
        const int nodi = d->LMappe.nodeCount();
        Clicco(*d, QLatin1String(c.copiata));
        d->CopiaClick(0);
        Clicco(*d, QLatin1String(c.destinazione));
        messaggi.clear();
        d->IncollaClick(0);
        EXPECT_EQ(messaggi, *c.messaggio ? QStringList{Testo("ArchMappe", c.messaggio)} : QStringList{}) << c.copiata << " > " << c.destinazione;
        EXPECT_EQ(d->Incolla(0).Visible(), c.incollaResta) << c.copiata << " > " << c.destinazione;
        if (*c.copia) {
            // The copy is whole, the tree is read again and nothing stays chosen.
            EXPECT_TRUE(Esiste(QLatin1String(c.copia))) << c.copia;
            EXPECT_GT(d->LMappe.nodeCount(), nodi);
            EXPECT_TRUE(d->CartellaCorrente().isEmpty() && d->CartellaCopiata().isEmpty());
            EXPECT_EQ(d->NodoCorrente(), -1);
            EXPECT_EQ(d->NodoCartella(), -1);
            EXPECT_TRUE(d->LMappe.selectedKey().isEmpty());
            EXPECT_TRUE(d->Copia(0).Visible());
        } else {
            EXPECT_EQ(d->LMappe.nodeCount(), nodi);
        }
        if (d->Incolla(0).Visible())
            d->EscoIncolla(0);
    }
    EXPECT_EQ(programma.read(QStringLiteral("USER_MAPS/LPG/LANCIA/PUNTO/ECU1/ABC.F93")), "immagine abc");
    EXPECT_FALSE(Esiste(QStringLiteral("USER_MAPS/LPG/FIAT/PANDA/PUNTO")));
    // No temporary is left beside the copies.
    EXPECT_EQ(Contenuto(QStringLiteral("USER_MAPS/LPG/LANCIA")), QStringList{"PUNTO"});
    EXPECT_EQ(Contenuto(QStringLiteral("USER_MAPS/CNG")), QStringList{"FIAT"});
}

TEST_F(Archivio, DeleteAsksThenRemovesTheFolderOrTheWholeSet)
{
    auto d = Apro();
    // A fuel folder and the root are never deleted.
    for (const char *nodo : {"USER_MAPS", "USER_MAPS\\LPG"}) {
        Clicco(*d, QLatin1String(nodo));
        d->CancellaClick(0);
        d->CopiaClick(0);
        d->RinominaClick(0);
        EXPECT_TRUE(messaggi.isEmpty()) << nodo;
        EXPECT_TRUE(d->CartellaCopiata().isEmpty() && d->LMappe.labelEditManual()) << nodo;
    }
    // No keeps the folder and forgets it as the folder of the folder commands.
    Clicco(*d, QStringLiteral("USER_MAPS\\LPG\\FIAT\\PANDA"));
    risposte = {shell::Risposta::No};
    d->CancellaClick(0);
    EXPECT_EQ(messaggi, QStringList{Testo("ArchMappe", "SEGNALAZIONE1.0").arg(testsupport::PercorsoMostrato(QStringLiteral("USER_MAPS\\LPG\\FIAT\\PANDA")))});
    EXPECT_TRUE(Esiste(QStringLiteral("USER_MAPS/LPG/FIAT/PANDA")));
    EXPECT_EQ(d->NodoCartella(), -1);
    EXPECT_GT(d->NodoCorrente(), 0);
    // Yes removes it with everything in it.
    Clicco(*d, QStringLiteral("USER_MAPS\\LPG\\FIAT\\PUNTO"));
    messaggi.clear();
    risposte = {shell::Risposta::Si};
    const int nodi = d->LMappe.nodeCount();
    d->CancellaClick(0);
    EXPECT_EQ(messaggi, (QStringList{Testo("ArchMappe", "SEGNALAZIONE1.0").arg(testsupport::PercorsoMostrato(QStringLiteral("USER_MAPS\\LPG\\FIAT\\PUNTO"))),
                                     Testo("ArchMappe", "SEGNALAZIONE1.2")}));
    EXPECT_FALSE(Esiste(QStringLiteral("USER_MAPS/LPG/FIAT/PUNTO")));
    EXPECT_EQ(d->LMappe.nodeCount(), nodi - 3);
    EXPECT_TRUE(Nodo(d->LMappe, QStringLiteral("USER_MAPS\\LPG\\FIAT\\PUNTO")).isEmpty());
    EXPECT_EQ(d->NodoCartella(), -1);
    EXPECT_EQ(d->NodoCorrente(), -1);

    // A file: the image goes with its parameter-record file, which the list does not show, a
    // map file alone, each after a question that names what goes and defaults to No; the other
    // files of the set and another set of the folder stay.
    programma.write(QStringLiteral("USER_MAPS/LPG/LANCIA/SET.F93"), "i");
    programma.write(QStringLiteral("USER_MAPS/LPG/LANCIA/SET.M93"), "p");
    programma.write(QStringLiteral("USER_MAPS/LPG/LANCIA/SET.A93"), "m");
    programma.write(QStringLiteral("USER_MAPS/LPG/LANCIA/ALTRO.F93"), "a");
    Clicco(*d, QStringLiteral("USER_MAPS\\LPG\\LANCIA"));
    int predefinito = -1;
    shell::prove::ImpostoVisualizzatore([&](const QString &testo, int, const QString &, int bottone) {
        messaggi << testo;
        predefinito = bottone;
        return risposte.isEmpty() ? shell::Risposta::OK : risposte.takeFirst();
    });
    const auto domanda = [](const char *file) {
        return Testo("ArchMappe", "SEGNALAZIONE1.13")
            .arg(testsupport::PercorsoMostrato(QStringLiteral("USER_MAPS\\LPG\\LANCIA")), QLatin1String(file));
    };
    struct Cancellato
    {
        const char *tipo, *nomina;
        QStringList restano, elenco;
    };
    const Cancellato casi[] = {
        {"F93", "SET.F93, SET.M93", {"ALTRO.F93", "SET.A93"}, {"F931 ALTRO", "A933 SET"}},
        {"A93", "SET.A93", {"ALTRO.F93"}, {"F931 ALTRO"}},
    };
    for (const Cancellato &c : casi) {
        SCOPED_TRACE(c.tipo);
        const QStringList prima = Contenuto(QStringLiteral("USER_MAPS/LPG/LANCIA"));
        ScelgoFile(*d, QStringLiteral("SET"), QLatin1String(c.tipo));
        messaggi.clear();
        risposte = {shell::Risposta::No};
        d->CancellaClick(1);
        EXPECT_EQ(messaggi, QStringList{domanda(c.nomina)});
        EXPECT_EQ(predefinito, 1) << "No is the default";
        EXPECT_EQ(Contenuto(QStringLiteral("USER_MAPS/LPG/LANCIA")), prima);
        messaggi.clear();
        risposte = {shell::Risposta::Si};
        d->CancellaClick(1);
        EXPECT_EQ(messaggi, (QStringList{domanda(c.nomina), Testo("ArchMappe", "SEGNALAZIONE1.2")}));
        EXPECT_EQ(Contenuto(QStringLiteral("USER_MAPS/LPG/LANCIA")), c.restano);
        EXPECT_EQ(Elenco(*d), c.elenco);
        EXPECT_EQ(d->NodoFile(), -1);
        EXPECT_TRUE(d->FileCorrente().isEmpty());
    }
    // A file gone from outside goes off the list all the same.
    ScelgoFile(*d, QStringLiteral("ALTRO"));
    QFile::remove(programma.file(QStringLiteral("USER_MAPS/LPG/LANCIA/ALTRO.F93")));
    messaggi.clear();
    risposte = {shell::Risposta::Si};
    d->CancellaClick(1);
    EXPECT_EQ(messaggi, (QStringList{domanda("ALTRO.F93"),
                                     Testo("ArchMappe", "SEGNALAZIONE1.2")}));
    EXPECT_TRUE(Elenco(*d).isEmpty());
    EXPECT_TRUE(Contenuto(QStringLiteral("USER_MAPS/LPG/LANCIA")).isEmpty());
}

// Delete with the disk refusing one of its steps (the move aside of the image and of its
// parameter-record file in turn): nothing goes, both stay on the disk and the image on the
// list, and the screen names the file refused with the disk's reason. Without the refusal both
// go, and the map file of the set stays.
TEST_F(Archivio, DeleteRefusedAtAnyFile_NothingGoesAndTheFileIsNamed)
{
    const auto senzaGuasto = qScopeGuard([] { files::prove::ImpostoGuastoSet({}); });
    auto d = Apro();
    Clicco(*d, QStringLiteral("USER_MAPS\\LPG\\FIAT\\PUNTO\\ECU1"));
    const QStringList prima = Contenuto(Ecu1), elenco = Elenco(*d);
    const QString domanda = Testo("ArchMappe", "SEGNALAZIONE1.13")
                                .arg(testsupport::PercorsoMostrato(QStringLiteral("USER_MAPS\\LPG\\FIAT\\PUNTO\\ECU1")),
                                     QStringLiteral("ABC.F93, ABC.M93"));
    const QString membri[] = {QStringLiteral("ABC.F93"), QStringLiteral("ABC.M93")};
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        int passo = 0;
        files::prove::ImpostoGuastoSet([&passo, k](const QString &, const QString &) -> std::optional<QString> {
            return passo++ == k ? std::optional<QString>(QStringLiteral("Permission denied")) : std::nullopt;
        });
        ScelgoFile(*d, QStringLiteral("ABC"), QStringLiteral("F93"));
        messaggi.clear();
        risposte = {shell::Risposta::Si};
        d->CancellaClick(1);
        EXPECT_EQ(messaggi, (QStringList{domanda, Testo("ArchMappe", "SEGNALAZIONE1.14").arg(membri[k])
                                                      + QStringLiteral(" (Permission denied)")}));
        EXPECT_EQ(Contenuto(Ecu1), prima);
        EXPECT_EQ(programma.read(Ecu1 + QStringLiteral("/ABC.F93")), "immagine abc");
        EXPECT_EQ(programma.read(Ecu1 + QStringLiteral("/ABC.M93")), "parametri abc");
        EXPECT_EQ(Elenco(*d), elenco) << "the file stays on the list";
    }
    files::prove::ImpostoGuastoSet({});
    ScelgoFile(*d, QStringLiteral("ABC"), QStringLiteral("F93"));
    messaggi.clear();
    risposte = {shell::Risposta::Si};
    d->CancellaClick(1);
    EXPECT_EQ(messaggi, (QStringList{domanda, Testo("ArchMappe", "SEGNALAZIONE1.2")}));
    EXPECT_EQ(Contenuto(Ecu1), (QStringList{"ABC.A93", "ABC_1.F93"}));
    EXPECT_EQ(programma.read(Ecu1 + QStringLiteral("/ABC.A93")), "mappe abc");
}

TEST_F(Archivio, RenameByLabelEditKeepsTheExtensionAndAsksBeforeATakenName)
{
    Cartella(QStringLiteral("MARK"));
    QImage rosso(16, 16, QImage::Format_RGB32);
    rosso.fill(Qt::red);
    ASSERT_TRUE(rosso.save(programma.file(QStringLiteral("MARK/ALFA.BMP")), "BMP"));
    auto d = Apro();
    auto colore = [&d](const QString &etichetta) {
        const auto trovati = d->LMappe.findItems(etichetta, Qt::MatchExactly | Qt::MatchRecursive);
        return trovati.isEmpty() ? QColor() : trovati.first()->icon(0).pixmap(DimensioneImmagini()).toImage().pixelColor(8, 8);
    };
    // A brand renamed to a name with a brand picture takes it.
    Clicco(*d, QStringLiteral("USER_MAPS\\LPG\\LANCIA"));
    d->RinominaClick(0);
    EXPECT_FALSE(d->LMappe.labelEditManual());
    provafile::ScrivoEtichetta(d->LMappe, QStringLiteral(" Alfa "));
    EXPECT_TRUE(d->LMappe.labelEditManual());
    EXPECT_TRUE(QFileInfo(programma.file(QStringLiteral("USER_MAPS/LPG/Alfa"))).isDir());
    EXPECT_FALSE(Esiste(QStringLiteral("USER_MAPS/LPG/LANCIA")));
    EXPECT_EQ(d->CartellaCorrente(), programma.path() + QStringLiteral("\\USER_MAPS\\LPG\\Alfa"));
    EXPECT_EQ(colore(QStringLiteral("Alfa")), QColor(Qt::red));
    // To a sibling's name: refused, the old label back.
    d->RinominaClick(0);
    provafile::ScrivoEtichetta(d->LMappe, QStringLiteral("FIAT"));
    EXPECT_EQ(messaggi, QStringList{Testo("ArchMappe", "SEGNALAZIONE1.1")});
    EXPECT_FALSE(Nodo(d->LMappe, QStringLiteral("USER_MAPS\\LPG\\Alfa")).isEmpty());
    EXPECT_TRUE(Esiste(QStringLiteral("USER_MAPS/LPG/FIAT/PUNTO/ECU1/ABC.F93")));
    // A model folder renamed: its folders go with it and are reached by the new path.
    Clicco(*d, QStringLiteral("USER_MAPS\\LPG\\FIAT\\PUNTO"));
    d->RinominaClick(0);
    provafile::ScrivoEtichetta(d->LMappe, QStringLiteral("GRANDE PUNTO"));
    Clicco(*d, QStringLiteral("USER_MAPS\\LPG\\FIAT\\GRANDE PUNTO\\ECU1"));
    EXPECT_EQ(Elenco(*d).size(), 3);

    // The map file renamed: it alone takes the name and keeps its extension.
    messaggi.clear();
    ScelgoFile(*d, QStringLiteral("ABC"), QStringLiteral("A93"));
    d->RinominaClick(1);
    EXPECT_FALSE(d->ListaFile.labelEditManual());
    provafile::ScrivoEtichetta(d->ListaFile, QStringLiteral("XYZ"));
    const QString ecu = QStringLiteral("USER_MAPS/LPG/FIAT/GRANDE PUNTO/ECU1");
    EXPECT_EQ(Contenuto(ecu), (QStringList{"ABC.F93", "ABC.M93", "ABC_1.F93", "XYZ.A93"}));
    EXPECT_EQ(d->FileCorrente(), QStringLiteral("XYZ.A93"));
    EXPECT_EQ(Elenco(*d), (QStringList{"F931 ABC", "F932 ABC_1", "A933 XYZ"}));
    EXPECT_TRUE(d->ListaFile.labelEditManual());
    EXPECT_TRUE(messaggi.isEmpty());
    // The image onto ABC_1, an image there: asked first naming what is replaced and what takes
    // its place, No the default. No renames nothing; Yes replaces it, the parameters going
    // along with their image.
    int predefinito = -1;
    shell::prove::ImpostoVisualizzatore([&](const QString &testo, int, const QString &, int bottone) {
        messaggi << testo;
        predefinito = bottone;
        return risposte.isEmpty() ? shell::Risposta::OK : risposte.takeFirst();
    });
    const QString domanda = Testo("ArchMappe", "SEGNALAZIONE1.8").arg(QStringLiteral("ABC_1.F93"), QStringLiteral("ABC.F93, ABC.M93"));
    messaggi.clear();
    risposte = {shell::Risposta::No};
    ScelgoFile(*d, QStringLiteral("ABC"), QStringLiteral("F93"));
    d->RinominaClick(1);
    provafile::ScrivoEtichetta(d->ListaFile, QStringLiteral("ABC_1"));
    EXPECT_EQ(messaggi, QStringList{domanda});
    EXPECT_EQ(predefinito, 1);
    EXPECT_EQ(d->FileCorrente(), QStringLiteral("ABC.F93"));
    EXPECT_EQ(Contenuto(ecu), (QStringList{"ABC.F93", "ABC.M93", "ABC_1.F93", "XYZ.A93"}));
    EXPECT_EQ(Elenco(*d), (QStringList{"F931 ABC", "F932 ABC_1", "A933 XYZ"}));
    // The disk refusing a step of the replacement (the one replaced set aside, the image, its
    // parameters): nothing changes, the refusal told.
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        int passo = 0;
        files::prove::ImpostoGuastoSet([&passo, k](const QString &, const QString &) -> std::optional<QString> {
            return passo++ == k ? std::optional<QString>(QStringLiteral("Permission denied")) : std::nullopt;
        });
        messaggi.clear();
        risposte = {shell::Risposta::Si};
        ScelgoFile(*d, QStringLiteral("ABC"), QStringLiteral("F93"));
        d->RinominaClick(1);
        provafile::ScrivoEtichetta(d->ListaFile, QStringLiteral("ABC_1"));
        files::prove::ImpostoGuastoSet({});
        ASSERT_EQ(messaggi.size(), 2);
        EXPECT_TRUE(messaggi[1].startsWith(Testo("ArchMappe", "SEGNALAZIONE1.10"))) << messaggi[1].toStdString();
        EXPECT_EQ(Contenuto(ecu), (QStringList{"ABC.F93", "ABC.M93", "ABC_1.F93", "XYZ.A93"}));
        EXPECT_EQ(programma.read(ecu + QStringLiteral("/ABC_1.F93")), "immagine abc_1");
        EXPECT_EQ(programma.read(ecu + QStringLiteral("/ABC.M93")), "parametri abc");
        EXPECT_EQ(Elenco(*d), (QStringList{"F931 ABC", "F932 ABC_1", "A933 XYZ"}));
    }
    messaggi.clear();
    risposte = {shell::Risposta::Si};
    ScelgoFile(*d, QStringLiteral("ABC"), QStringLiteral("F93"));
    d->RinominaClick(1);
    provafile::ScrivoEtichetta(d->ListaFile, QStringLiteral("ABC_1"));
    EXPECT_EQ(messaggi, QStringList{domanda});
    EXPECT_EQ(Contenuto(ecu), (QStringList{"ABC_1.F93", "ABC_1.M93", "XYZ.A93"}));
    EXPECT_EQ(programma.read(ecu + QStringLiteral("/ABC_1.F93")), "immagine abc");
    EXPECT_EQ(programma.read(ecu + QStringLiteral("/ABC_1.M93")), "parametri abc");
    EXPECT_EQ(d->FileCorrente(), QStringLiteral("ABC_1.F93"));
    EXPECT_EQ(Elenco(*d), (QStringList{"F931 ABC_1", "A933 XYZ"})) << "the file replaced leaves the list";
    // The map file to the image's name: no map file of that name, so no question; the set now
    // pairs that image with these maps.
    messaggi.clear();
    ScelgoFile(*d, QStringLiteral("XYZ"), QStringLiteral("A93"));
    d->RinominaClick(1);
    provafile::ScrivoEtichetta(d->ListaFile, QStringLiteral("ABC_1"));
    EXPECT_TRUE(messaggi.isEmpty());
    EXPECT_EQ(Contenuto(ecu), (QStringList{"ABC_1.A93", "ABC_1.F93", "ABC_1.M93"}));
    // A lone parameter-record file of the new name is one the image would be read with: it is
    // named in the question too.
    programma.write(ecu + QStringLiteral("/SOLO.M93"), "parametri soli");
    messaggi.clear();
    risposte = {shell::Risposta::No};
    ScelgoFile(*d, QStringLiteral("ABC_1"), QStringLiteral("F93"));
    d->RinominaClick(1);
    provafile::ScrivoEtichetta(d->ListaFile, QStringLiteral("SOLO"));
    EXPECT_EQ(messaggi, QStringList{Testo("ArchMappe", "SEGNALAZIONE1.8")
                                        .arg(QStringLiteral("SOLO.M93"), QStringLiteral("ABC_1.F93, ABC_1.M93"))});
    EXPECT_EQ(Contenuto(ecu), (QStringList{"ABC_1.A93", "ABC_1.F93", "ABC_1.M93", "SOLO.M93"}));
    EXPECT_EQ(d->FileCorrente(), QStringLiteral("ABC_1.F93"));
}

TEST_F(Archivio, RefusedNamesAndRenamesChangeNothingOnScreenOrDisk)
{
    auto d = Apro();
    const QString lungo(300, u'x');   // a name the file system cannot hold
    struct Caso
    {
        int lato;
        QString nome;
        const char *messaggio;
    };
    const Caso casi[] = {
        {0, QStringLiteral("../x"), "SEGNALAZIONE1.9"}, {0, QStringLiteral("a/b"), "SEGNALAZIONE1.9"},
        {0, QStringLiteral("a\\b"), "SEGNALAZIONE1.9"}, {0, lungo, "SEGNALAZIONE1.10"},
        {1, QStringLiteral("../x"), "SEGNALAZIONE1.9"}, {1, QStringLiteral("a/b"), "SEGNALAZIONE1.9"},
        {1, QStringLiteral("a.b"), "SEGNALAZIONE1.9"},  {1, lungo, "SEGNALAZIONE1.10"},
    };
    const QStringList prima = Contenuto(QStringLiteral("USER_MAPS/LPG/FIAT/PUNTO"));
    for (const Caso &c : casi) {
        Clicco(*d, QStringLiteral("USER_MAPS\\LPG\\FIAT\\PUNTO\\ECU1"));
        if (c.lato == 1)
            ScelgoFile(*d, QStringLiteral("ABC_1"));
        messaggi.clear();
        d->RinominaClick(c.lato);
        provafile::ScrivoEtichetta(c.lato == 0 ? d->LMappe : d->ListaFile, c.nome);
        const std::string caso = std::to_string(c.lato) + ' ' + c.nome.left(10).toStdString();
        ASSERT_EQ(messaggi.size(), 1) << caso;
        EXPECT_TRUE(messaggi[0].startsWith(Testo("ArchMappe", c.messaggio))) << caso;
        EXPECT_EQ(Contenuto(QStringLiteral("USER_MAPS/LPG/FIAT/PUNTO")), prima) << caso;
        EXPECT_EQ(Contenuto(Ecu1), (QStringList{"ABC.A93", "ABC.F93", "ABC.M93", "ABC_1.F93"})) << caso;
        EXPECT_FALSE(Nodo(d->LMappe, QStringLiteral("USER_MAPS\\LPG\\FIAT\\PUNTO\\ECU1")).isEmpty()) << caso;
        EXPECT_EQ(d->CartellaCorrente(), programma.path() + QStringLiteral("\\USER_MAPS\\LPG\\FIAT\\PUNTO\\ECU1")) << caso;
        if (c.lato == 1) {
            EXPECT_EQ(d->FileCorrente(), QStringLiteral("ABC_1.F93")) << caso;
            EXPECT_FALSE(ChiaveFile(*d, QStringLiteral("ABC_1")).isEmpty()) << caso;
        }
    }
    EXPECT_FALSE(Esiste(QStringLiteral("USER_MAPS/LPG/FIAT/x")));
    EXPECT_FALSE(Esiste(QStringLiteral("USER_MAPS/LPG/FIAT/PUNTO/x.F93")));
}

TEST_F(Archivio, NewFolderTakesTheLevelsNameAndItsEditStartsAtOnce)
{
    auto d = Apro();
    const QString marca = Testo("ArchMappe", "LIVELLI_1"), centralina = Testo("ArchMappe", "LIVELLI_3");
    ASSERT_FALSE(marca.isEmpty() || centralina.isEmpty());
    // A fuel folder: a brand.
    Clicco(*d, QStringLiteral("USER_MAPS\\CNG"));
    d->CreaClick();
    EXPECT_TRUE(QFileInfo(programma.file(QStringLiteral("USER_MAPS/CNG/") + marca)).isDir());
    const QString nuova = Nodo(d->LMappe, QStringLiteral("USER_MAPS\\CNG\\") + marca);
    ASSERT_FALSE(nuova.isEmpty());
    EXPECT_EQ(d->LMappe.selectedKey(), nuova);
    EXPECT_EQ(d->LMappe.keyAt(d->LMappe.nodeCount()), nuova);
    EXPECT_EQ(d->NodoCartella(), d->LMappe.nodeCount());
    EXPECT_FALSE(d->LMappe.labelEditManual());
    // The installer types the name at once.
    provafile::ScrivoEtichetta(d->LMappe, QStringLiteral("OPEL"));
    EXPECT_TRUE(QFileInfo(programma.file(QStringLiteral("USER_MAPS/CNG/OPEL"))).isDir());
    EXPECT_FALSE(Esiste(QStringLiteral("USER_MAPS/CNG/") + marca));
    // The new folder is the one the folder commands act on, without choosing it again.
    d->RinominaClick(0);
    provafile::ScrivoEtichetta(d->LMappe, QStringLiteral("SEAT"));
    EXPECT_TRUE(QFileInfo(programma.file(QStringLiteral("USER_MAPS/CNG/SEAT"))).isDir());
    messaggi.clear();
    risposte = {shell::Risposta::No};
    d->CancellaClick(0);
    EXPECT_EQ(messaggi, QStringList{Testo("ArchMappe", "SEGNALAZIONE1.0").arg(testsupport::PercorsoMostrato(QStringLiteral("USER_MAPS\\CNG\\SEAT")))});
    // Two on one model: the second gets "_1".
    for (int volta = 0; volta < 2; ++volta) {
        Clicco(*d, QStringLiteral("USER_MAPS\\LPG\\FIAT\\PANDA"));
        d->CreaClick();
        provafile::ScrivoEtichetta(d->LMappe, d->LMappe.nodeText(d->LMappe.selectedKey()));
    }
    EXPECT_EQ(Contenuto(QStringLiteral("USER_MAPS/LPG/FIAT/PANDA")), (QStringList{centralina, centralina + QStringLiteral("_1")}));
    const QString panda = Nodo(d->LMappe, QStringLiteral("USER_MAPS\\LPG\\FIAT\\PANDA"));
    EXPECT_EQ(d->LMappe.childKeys(panda), (QStringList{panda + QStringLiteral("_1"), panda + QStringLiteral("_2")}));
    // An ECU folder and the root take none.
    for (const char *nodo : {"USER_MAPS\\LPG\\FIAT\\PUNTO\\ECU1", "USER_MAPS"}) {
        const int nodi = d->LMappe.nodeCount();
        Clicco(*d, QLatin1String(nodo));
        d->CreaClick();
        EXPECT_EQ(d->LMappe.nodeCount(), nodi) << nodo;
        EXPECT_TRUE(d->LMappe.labelEditManual()) << nodo;
    }
    EXPECT_EQ(Contenuto(Ecu1).size(), 4);

    // A folder that cannot be made (its parent gone from outside): no node, told.
    Clicco(*d, QStringLiteral("USER_MAPS\\LPG\\LANCIA"));
    QDir(programma.file(QStringLiteral("USER_MAPS/LPG/LANCIA"))).removeRecursively();
    const int nodi = d->LMappe.nodeCount();
    messaggi.clear();
    d->CreaClick();
    ASSERT_EQ(messaggi.size(), 1);
    EXPECT_TRUE(messaggi[0].startsWith(Testo("ArchMappe", "SEGNALAZIONE1.12")));
    EXPECT_EQ(d->LMappe.nodeCount(), nodi);
    EXPECT_TRUE(d->LMappe.labelEditManual());

    // A default name from the language file that is no plain name is refused.
    shell::ScrivoProfilo(programma.file(QStringLiteral("INGLESE.L93")), QStringLiteral("ArchMappe"), QStringLiteral("LIVELLI_1"),
                         QStringLiteral("../FUORI"));
    Clicco(*d, QStringLiteral("USER_MAPS\\LPG"));
    messaggi.clear();
    d->CreaClick();
    EXPECT_EQ(messaggi, QStringList{Testo("ArchMappe", "SEGNALAZIONE1.9")});
    EXPECT_EQ(d->LMappe.nodeCount(), nodi);
    EXPECT_FALSE(Esiste(QStringLiteral("USER_MAPS/FUORI")));
}

TEST_F(Archivio, FoldersNamedLikeTheRootAreTheOnesActedOn)
{
    programma.write(QStringLiteral("USER_MAPS/LPG/USER_MAPS/USER_MAPS/ECU/SET.F93"), "x");
    auto d = Apro();
    // The model named like the root is a model: its folder is its own path.
    Clicco(*d, QStringLiteral("USER_MAPS\\LPG\\USER_MAPS\\USER_MAPS\\ECU"));
    EXPECT_EQ(d->CartellaCorrente(), programma.path() + QStringLiteral("\\USER_MAPS\\LPG\\USER_MAPS\\USER_MAPS\\ECU"));
    EXPECT_EQ(Elenco(*d), QStringList{"F931 SET"});
    // The brand named like the root: renamed and deleted as itself.
    Clicco(*d, QStringLiteral("USER_MAPS\\LPG\\USER_MAPS"));
    EXPECT_GT(d->NodoCartella(), 0);
    d->RinominaClick(0);
    provafile::ScrivoEtichetta(d->LMappe, QStringLiteral("OPEL"));
    EXPECT_TRUE(Esiste(QStringLiteral("USER_MAPS/LPG/OPEL/USER_MAPS/ECU/SET.F93")));
    EXPECT_TRUE(Esiste(QStringLiteral("USER_MAPS/LPG/FIAT/PUNTO/ECU1/ABC.F93")));
    d->RinominaClick(0);
    provafile::ScrivoEtichetta(d->LMappe, QStringLiteral("USER_MAPS"));
    risposte = {shell::Risposta::Si};
    d->CancellaClick(0);
    EXPECT_FALSE(Esiste(QStringLiteral("USER_MAPS/LPG/USER_MAPS")));
    EXPECT_EQ(Contenuto(QStringLiteral("USER_MAPS/LPG")), (QStringList{"FIAT", "LANCIA"}));
    EXPECT_EQ(Contenuto(QStringLiteral("USER_MAPS")), (QStringList{"CNG", "LPG"}));
}

TEST_F(Archivio, PasteThatFailsEndsWithItsMessageAndChangesNothing)
{
    auto d = Apro();
    const QString panda = programma.file(QStringLiteral("USER_MAPS/LPG/FIAT/PANDA"));
    // A file into a folder without write permission.
    Clicco(*d, QStringLiteral("USER_MAPS\\LPG\\FIAT\\PUNTO\\ECU1"));
    ScelgoFile(*d, QStringLiteral("ABC"));
    d->CopiaClick(1);
    Clicco(*d, QStringLiteral("USER_MAPS\\LPG\\FIAT\\PANDA"));
    QFile::setPermissions(panda, QFile::ReadOwner | QFile::ExeOwner);
    {
        const LimiteFile pieno(0);   // the superuser passes the permissions: the medium refuses
        d->IncollaClick(1);
    }
    ASSERT_EQ(messaggi.size(), 1);
    EXPECT_TRUE(messaggi[0].startsWith(Testo("ArchMappe", "SEGNALAZIONE1.11"))) << messaggi[0].toStdString();
    EXPECT_GT(messaggi[0].size(), Testo("ArchMappe", "SEGNALAZIONE1.11").size()) << "the system's reason";
    EXPECT_TRUE(Elenco(*d).isEmpty());
    EXPECT_TRUE(d->Incolla(1).Visible());
    // A folder into the same folder.
    d->EscoIncolla(1);
    d->LMappe.setFocus();
    Clicco(*d, QStringLiteral("USER_MAPS\\LPG\\FIAT\\PUNTO\\ECU1"));
    d->CopiaClick(0);
    Clicco(*d, QStringLiteral("USER_MAPS\\LPG\\FIAT\\PANDA"));
    messaggi.clear();
    const int nodi = d->LMappe.nodeCount();
    {
        const LimiteFile pieno(0);
        d->IncollaClick(0);
    }
    QFile::setPermissions(panda, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ASSERT_EQ(messaggi.size(), 1);
    EXPECT_TRUE(messaggi[0].startsWith(Testo("ArchMappe", "SEGNALAZIONE1.11")));
    EXPECT_TRUE(Contenuto(QStringLiteral("USER_MAPS/LPG/FIAT/PANDA")).isEmpty());
    EXPECT_EQ(d->LMappe.nodeCount(), nodi);
    EXPECT_TRUE(d->Incolla(0).Visible());
    EXPECT_TRUE(d->isEnabled());
    // The copied folder gone from outside: the same.
    QDir(programma.file(Ecu1)).removeRecursively();
    messaggi.clear();
    d->IncollaClick(0);
    ASSERT_EQ(messaggi.size(), 1);
    EXPECT_TRUE(messaggi[0].startsWith(Testo("ArchMappe", "SEGNALAZIONE1.11")));
    EXPECT_TRUE(Contenuto(QStringLiteral("USER_MAPS/LPG/FIAT/PANDA")).isEmpty());
}

TEST_F(Archivio, DeletingAFolderWithALinkLeavesTheLinksTargetAlone)
{
    testsupport::TempFolder fuori;
    fuori.write(QStringLiteral("DATI/prezioso.F93"), "da tenere");
    ASSERT_TRUE(QFile::link(fuori.file(QStringLiteral("DATI")), programma.file(Ecu1 + QStringLiteral("/LINK"))));
    ASSERT_TRUE(QFile::link(fuori.file(QStringLiteral("DATI/prezioso.F93")), programma.file(Ecu1 + QStringLiteral("/LINK.F93"))));
    auto d = Apro();
    Clicco(*d, QStringLiteral("USER_MAPS\\LPG\\FIAT\\PUNTO\\ECU1"));
    // A link is no file of the list, nor a folder of the tree.
    EXPECT_EQ(Elenco(*d), (QStringList{"F931 ABC", "F932 ABC_1", "A933 ABC"}));
    EXPECT_TRUE(d->LMappe.childKeys(Nodo(d->LMappe, QStringLiteral("USER_MAPS\\LPG\\FIAT\\PUNTO\\ECU1"))).isEmpty());
    Clicco(*d, QStringLiteral("USER_MAPS\\LPG\\FIAT"));
    risposte = {shell::Risposta::Si};
    d->CancellaClick(0);
    EXPECT_FALSE(Esiste(QStringLiteral("USER_MAPS/LPG/FIAT")));
    EXPECT_EQ(fuori.read(QStringLiteral("DATI/prezioso.F93")), "da tenere");
}

TEST_F(Archivio, KeysActWhereverTheFocusIsButNotInALabelEdit)
{
    auto d = Apro();
    Clicco(*d, QStringLiteral("USER_MAPS\\LPG\\FIAT\\PUNTO\\ECU2"));
    // Ctrl+C and Ctrl+V on the folder side, Esc leaves the paste mode only.
    Premo(*d, 'C', platform::shift::Ctrl);
    EXPECT_TRUE(d->Incolla(0).Enabled());
    int esc = platform::key::Escape;
    d->KeyDown(esc, 0);
    EXPECT_EQ(esc, 0);
    EXPECT_FALSE(d->Incolla(0).Visible());
    EXPECT_TRUE(d->isVisible());
    Premo(*d, 'C', platform::shift::Ctrl);
    Clicco(*d, QStringLiteral("USER_MAPS\\LPG\\FIAT\\PANDA"));
    Premo(*d, 'V', platform::shift::Ctrl);
    EXPECT_TRUE(Esiste(QStringLiteral("USER_MAPS/LPG/FIAT/PANDA/ECU2/ABC.F93")));
    // Other combinations do nothing.
    Clicco(*d, QStringLiteral("USER_MAPS\\LPG\\FIAT\\PUNTO\\ECU1"));
    for (auto [tasto, maiuscole] : {std::pair{int('C'), platform::shift::Ctrl | platform::shift::Shift},
                                    std::pair{int('C'), 0}, std::pair{platform::key::Delete, platform::shift::Shift}}) {
        int t = tasto;
        d->KeyDown(t, maiuscole);
        EXPECT_EQ(t, tasto);
    }
    EXPECT_TRUE(d->CartellaCopiata().isEmpty());
    // Delete on the file side, through the real key on the file list.
    d->ListaFile.setFocus();
    ScelgoFile(*d, QStringLiteral("ABC_1"));
    risposte = {shell::Risposta::Si};
    QTest::keyClick(&d->ListaFile, Qt::Key_Delete);
    EXPECT_FALSE(Esiste(Ecu1 + QStringLiteral("/ABC_1.F93")));
    // In a label edit the keys are the editor's: Delete and Esc edit, nothing else happens.
    messaggi.clear();
    ScelgoFile(*d, QStringLiteral("ABC"));
    d->RinominaClick(1);
    auto *editor = d->ListaFile.findChild<QLineEdit *>();
    ASSERT_NE(editor, nullptr);
    editor->setFocus();
    editor->setCursorPosition(0);
    QTest::keyClick(editor, Qt::Key_Delete);
    EXPECT_EQ(editor->text(), QStringLiteral("BC"));
    QTest::keyClick(editor, Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_TRUE(messaggi.isEmpty());
    EXPECT_TRUE(d->isVisible());
    EXPECT_TRUE(Esiste(Ecu1 + QStringLiteral("/ABC.F93")));
    // Esc without a paste mode closes the screen.
    d->ListaFile.setFocus();
    QTest::keyClick(&d->ListaFile, Qt::Key_Escape);
    EXPECT_FALSE(d->isVisible());
}

TEST_F(Archivio, LayoutInBothLanguagesAndTheCloseBoxOnlyWithExitEnabled)
{
    for (const char *lingua : {"INGLESE", "ITALIANO"}) {
        provaschermi::Lingua(programma, QLatin1String(lingua));
        auto d = Apro();
        EXPECT_EQ(provaschermi::DifettiDisposizione(*d), QStringList{}) << lingua << " folder side";
        Clicco(*d, QStringLiteral("USER_MAPS\\LPG\\FIAT\\PUNTO\\ECU1"));
        d->ListaFile.setFocus();
        EXPECT_EQ(provaschermi::DifettiDisposizione(*d), QStringList{}) << lingua << " file side";
        const int w = d->ScaleWidth(), h = d->ScaleHeight();
        EXPECT_NEAR(d->Esci.Left() + d->Esci.Width() / 2, w / 2, 30) << lingua;
        EXPECT_NEAR(d->Esci.Top(), h - 2 * d->Esci.Height() - 250, 30) << lingua;
        EXPECT_NEAR(d->Rinomina(0).Top(), d->Esci.Top() - 1.2 * d->Rinomina(0).Height(), 30) << lingua;
        EXPECT_EQ(d->Copia(0).Left(), d->Incolla(1).Left()) << lingua;
        EXPECT_NEAR(d->Copia(0).Left() + d->Copia(0).Width(), w - d->Rinomina(0).Left(), 30) << lingua;
        const double distanza = d->Copia(0).Left() - d->Rinomina(0).Left();
        EXPECT_NEAR(d->Cancella(1).Left(), d->Rinomina(0).Left() + distanza / 3, 30) << lingua;
        EXPECT_NEAR(d->Crea.Left(), d->Rinomina(0).Left() + 2 * distanza / 3, 30) << lingua;
        EXPECT_NEAR(d->LMappe.Width(), 0.61 * w, 30) << lingua;
        EXPECT_NEAR(d->LMappe.Top() + d->LMappe.Height(), d->Rinomina(0).Top() - 0.2 * d->Rinomina(0).Height(), 30) << lingua;
        EXPECT_NEAR(d->ListaFile.Left(), 0.65 * w, 30) << lingua;
        EXPECT_NEAR(d->ListaFile.Width(), 0.33 * w, 30) << lingua;
        EXPECT_EQ(d->ListaFile.Height(), d->LMappe.Height()) << lingua;

        d->Esci.setEnabled(false);
        d->close();
        EXPECT_TRUE(d->isVisible()) << lingua;
        d->Esci.setEnabled(true);
        d->close();
        EXPECT_FALSE(d->isVisible()) << lingua;
    }
}

} // namespace
