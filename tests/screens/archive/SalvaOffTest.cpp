// The open/save dialog offscreen: the modes, the tree and the boxes, the open of each member
// kind (a folder named like a member included), the save question, bad names, the folder and
// name remembered for the next showing, and cancel.
#include "files/AmbienteFile.h"
#include "../DifettiDisposizione.h"

#include "files/FileTaratura.h"
#include "files/SceltaOffline.h"
#include "platform/Paths.h"
#include "screens/archive/SalvaOff.h"
#include "shell/File.h"
#include "support/PercorsoMostrato.h"
#include "support/RispostaBox.h"

#include <QApplication>
#include <QDirIterator>
#include <QTest>
#include <QTimer>

#include <map>

using namespace files;
using provafile::AmbienteFile;

namespace {

const QString CartellaEcu = QStringLiteral("USER_MAPS/LPG/FIAT/PUNTO/ECU1");

class Dialogo : public AmbienteFile
{
protected:
    void SetUp() override
    {
        AmbienteFile::SetUp();
        CreoSet(CartellaEcu + QStringLiteral("/SET"), Record(20), false, true);
        CreoSet(CartellaEcu + QStringLiteral("/ALTRO"), Record(ecu::FileParametri::NumeroRecord), true, true);
        Cartella(QStringLiteral("USER_MAPS/CNG"));
        screens::RegistroSalvaOff();
    }
    void TearDown() override
    {
        ImpostoDialogoFile({});
        AmbienteFile::TearDown();
    }
    std::unique_ptr<screens::SalvaOff> Apro(qint16 modo, const QString &estensione = QStringLiteral(".F93"))
    {
        files::stato().ModoApriSalva = modo;
        auto d = std::make_unique<screens::SalvaOff>();
        d->LabEste.setCaption(estensione);
        d->Attivo();
        return d;
    }
    QString Chiave(screens::SalvaOff &d, const QString &percorso) const
    {
        for (int i = 1; i <= d.LMappeS.nodeCount(); ++i)
            if (d.LMappeS.fullPath(d.LMappeS.keyAt(i)) == percorso)
                return d.LMappeS.keyAt(i);
        return QString();
    }
    void Clicco(screens::SalvaOff &d, const char *percorso) { d.Scelta().ClickNodo(Chiave(d, QString::fromLatin1(percorso))); }
    static QStringList Voci(const platform::ListBox &l)
    {
        QStringList v;
        for (int i = 0; i < l.ListCount(); ++i)
            v << l.List(i);
        return v;
    }
    void Campi(screens::SalvaOff &d, const char *marca, const char *modello, const char *centralina, const char *nome)
    {
        d.NomeMarcaS.setText(QString::fromLatin1(marca));
        d.NomeModelloS.setText(QString::fromLatin1(modello));
        d.NomeCentralinaS.setText(QString::fromLatin1(centralina));
        d.NomeOrbModS.setText(QString::fromLatin1(nome));
    }
    QString Membro(const char *nome) const { return programma.file(CartellaEcu + u'/' + QLatin1String(nome)); }
};

TEST_F(Dialogo, ModeEnablesItsButtonOnly)
{
    for (qint16 modo : {ModoDialogo::Apri, ModoDialogo::Salva}) {
        auto d = Apro(modo);
        EXPECT_EQ(d->ApriFile.Enabled(), modo == ModoDialogo::Apri);
        EXPECT_EQ(d->TastoSalvaS.Enabled(), modo == ModoDialogo::Salva);
        EXPECT_FALSE(d->NomeOrbModS.Locked());
        EXPECT_EQ(d->Caption(), Testo("SalvaOff", "CAPTION"));
        EXPECT_EQ(d->ApriFile.Caption(), Testo("TASTI", "APRI"));
        EXPECT_EQ(d->LabSF(3).Caption(), Testo("SalvaOff", "LABSF.3"));
    }
    // The first showing selects nothing; the tree holds the user archive alone outside KPW.
    auto d = Apro(ModoDialogo::Apri);
    EXPECT_TRUE(d->LMappeS.selectedKey().isEmpty());
    EXPECT_EQ(d->NodoIniziale(), -1);
    EXPECT_EQ(d->LMappeS.rootKeys(), QStringList{"C1"});
    EXPECT_TRUE(d->NomeMarcaS.Text().isEmpty());
    EXPECT_TRUE(QFileInfo(programma.file(QStringLiteral("DVN_MAPS/CNG"))).isDir());
    shell::ImpostoEdizione(QStringLiteral("93 KPW"));
    EXPECT_EQ(Apro(ModoDialogo::Apri)->LMappeS.rootKeys(), (QStringList{"C1", "C2"}));
}

// Laid out in both languages and both modes: every text fits, nothing overlaps and each
// enabled button has its own Alt letter (the Italian Apri and Annulla shared A).
TEST_F(Dialogo, Layout_TextsFitNothingOverlapsEachButtonItsOwnAltLetter)
{
    for (const char *lingua : {"INGLESE", "ITALIANO"}) {
        provaschermi::Lingua(programma, QLatin1String(lingua));
        for (qint16 modo : {ModoDialogo::Apri, ModoDialogo::Salva}) {
            SCOPED_TRACE(std::string(lingua) + (modo == ModoDialogo::Apri ? " open" : " save"));
            auto d = Apro(modo);
            d->show();
            const QStringList difetti = provaschermi::DifettiDisposizione(*d);
            EXPECT_TRUE(difetti.isEmpty()) << difetti.join(QLatin1Char('\n')).toStdString();
        }
    }
}

TEST_F(Dialogo, NodeClicksFillTheBoxesLevelByLevel)
{
    auto d = Apro(ModoDialogo::Apri);
    Clicco(*d, "USER_MAPS\\LPG\\FIAT\\PUNTO\\ECU1");
    EXPECT_EQ(d->Scelta().PercorsoBase(), QStringLiteral("USER_MAPS\\LPG"));
    EXPECT_EQ(d->NomeMarcaS.Text(), QStringLiteral("FIAT"));
    EXPECT_EQ(d->NomeCentralinaS.Text(), QStringLiteral("ECU1"));
    EXPECT_EQ(Voci(d->ListaOVQ), (QStringList{"ALTRO.F93", "SET.F93"}));   // the dialog's extension only
    Clicco(*d, "USER_MAPS\\LPG\\FIAT");
    EXPECT_EQ(d->NomeMarcaS.Text(), QStringLiteral("FIAT"));
    EXPECT_TRUE(d->NomeModelloS.Text().isEmpty());
    EXPECT_EQ(d->ListaOVQ.ListCount(), 0);
    Clicco(*d, "USER_MAPS");
    EXPECT_EQ(d->Scelta().PercorsoBase(), QStringLiteral("USER_MAPS"));
    EXPECT_TRUE(d->NomeMarcaS.Text().isEmpty());

    // Enter in the tree clicks the selected node.
    d->LMappeS.selectNode(Chiave(*d, QStringLiteral("USER_MAPS\\LPG\\FIAT\\PUNTO")));
    int invio = 13;
    d->LMappeS.KeyPress(invio);
    EXPECT_EQ(invio, 0);
    EXPECT_EQ(d->NomeModelloS.Text(), QStringLiteral("PUNTO"));
}

TEST_F(Dialogo, BoxesRefuseSeparatorsAndDotsAndLeavingEmptiesWhatIsBelow)
{
    auto d = Apro(ModoDialogo::Apri);
    for (platform::TextBox *t : {&d->NomeMarcaS, &d->NomeOrbModS}) {
        for (int tasto : {'.', ',', '\\', '/'}) {
            int k = tasto;
            t->KeyPress(k);
            EXPECT_EQ(k, 0) << char(tasto);
        }
        int invio = 13;
        t->KeyPress(invio);
        EXPECT_EQ(invio, 9);
    }
    // Entering a box before a fuel folder is chosen shows the hint.
    d->NomeMarcaS.GotFocus();
    EXPECT_EQ(d->SegnalazioneS.Caption(), Testo("SalvaOff", "SEGNALAZIONE.0"));
    Clicco(*d, "USER_MAPS\\LPG\\FIAT\\PUNTO\\ECU1");
    d->NomeMarcaS.GotFocus();
    EXPECT_TRUE(d->SegnalazioneS.Caption().isEmpty());

    d->NomeMarcaS.setText(QStringLiteral(" FIAT "));
    d->NomeMarcaS.LostFocus();
    EXPECT_EQ(d->NomeMarcaS.Text(), QStringLiteral("FIAT"));
    EXPECT_TRUE(d->NomeModelloS.Text().isEmpty());
    EXPECT_EQ(d->ListaOVQ.ListCount(), 0);

    // Leaving the ECU box lists the parameter files of an existing folder, whatever the
    // dialog's extension; a pasted name leading out of the archive lists nothing.
    Campi(*d, "FIAT", "PUNTO", "ECU1", "");
    d->NomeCentralinaS.LostFocus();
    EXPECT_EQ(Voci(d->ListaOVQ), QStringList{"ALTRO.M93"});
    Campi(*d, "FIAT", "PUNTO", "../../../USER_MAPS/LPG/FIAT/PUNTO/ECU1", "");
    d->NomeCentralinaS.LostFocus();
    EXPECT_EQ(d->ListaOVQ.ListCount(), 0);
    Campi(*d, "", "PUNTO", "ECU1", "");
    d->NomeCentralinaS.LostFocus();
    EXPECT_TRUE(d->NomeModelloS.Text().isEmpty());
    EXPECT_TRUE(d->NomeCentralinaS.Text().isEmpty());

    // A double-clicked entry is the name less its extension.
    Clicco(*d, "USER_MAPS\\LPG\\FIAT\\PUNTO\\ECU1");
    d->ListaOVQ.setListIndex(1);
    d->ListaOVQ.DblClick();
    EXPECT_EQ(d->NomeOrbModS.Text(), QStringLiteral("SET"));
}

// The dialog by the mouse and the keys as the installer meets it: the entry clicked, chosen
// with the arrow keys or double-clicked is the name, and Open opens the entry highlighted,
// never a name left from an earlier choice; a name typed over it takes the highlight away.
// Saving onto another existing set asks naming the file, and Enter keeps it (No the default).
TEST_F(Dialogo, TheEntryChosenIsTheSetOpenedOrReplaced)
{
    for (const char *nome : {"BAD", "PROVA2"})
        CreoSet(CartellaEcu + u'/' + QLatin1String(nome), Record(20), false, false);
    const auto voce = [](screens::SalvaOff &d, int n) {
        return d.ListaOVQ.visualItemRect(d.ListaOVQ.item(n)).center();
    };
    const auto mostro = [](screens::SalvaOff &d) {
        d.show();
        QApplication::setActiveWindow(&d);
        return QTest::qWaitForWindowActive(&d);
    };
    {
        auto d = Apro(ModoDialogo::Apri);
        ASSERT_TRUE(mostro(*d));
        Clicco(*d, "USER_MAPS\\LPG\\FIAT\\PUNTO\\ECU1");
        ASSERT_EQ(Voci(d->ListaOVQ), (QStringList{"ALTRO.F93", "BAD.F93", "PROVA2.F93", "SET.F93"}));
        // A double click: its first press, then the double click itself.
        QTest::mouseClick(d->ListaOVQ.viewport(), Qt::LeftButton, {}, voce(*d, 1));
        QTest::mouseDClick(d->ListaOVQ.viewport(), Qt::LeftButton, {}, voce(*d, 1));
        EXPECT_EQ(d->NomeOrbModS.Text(), QStringLiteral("BAD"));
        QTest::mouseClick(d->ListaOVQ.viewport(), Qt::LeftButton, {}, voce(*d, 2));
        EXPECT_EQ(d->NomeOrbModS.Text(), QStringLiteral("PROVA2")) << "a single click chooses";
        QTest::mouseClick(&d->ApriFile, Qt::LeftButton);
        EXPECT_EQ(files::stato().FileOffline, Membro("PROVA2.F93")) << "Open opens the entry highlighted";
    }
    {
        auto d = Apro(ModoDialogo::Apri);
        ASSERT_TRUE(mostro(*d));
        EXPECT_EQ(d->NomeOrbModS.Text(), QStringLiteral("PROVA2")) << "the name last opened proposed";
        QTest::mouseClick(d->ListaOVQ.viewport(), Qt::LeftButton, {}, voce(*d, 0));
        QTest::keyClick(&d->ListaOVQ, Qt::Key_Down);
        QTest::keyClick(&d->ListaOVQ, Qt::Key_Down);
        EXPECT_EQ(d->ListaOVQ.ListIndex(), 2);
        EXPECT_EQ(d->NomeOrbModS.Text(), QStringLiteral("PROVA2")) << "the arrow keys choose";
        // A name typed over the choice: the highlight goes, and Open opens what was typed.
        QTest::mouseClick(&d->NomeOrbModS, Qt::LeftButton);
        d->NomeOrbModS.selectAll();
        QTest::keyClicks(&d->NomeOrbModS, QStringLiteral("SET"));
        EXPECT_EQ(d->ListaOVQ.ListIndex(), -1);
        EXPECT_TRUE(d->ListaOVQ.selectedItems().isEmpty());
        QTest::mouseClick(&d->ApriFile, Qt::LeftButton);
        EXPECT_EQ(files::stato().FileOffline, Membro("SET.F93"));
    }
    files::stato().FileOffline = Membro("SET.F93");
    auto d = Apro(ModoDialogo::Salva);
    ASSERT_TRUE(mostro(*d));
    QTest::mouseClick(d->ListaOVQ.viewport(), Qt::LeftButton, {}, voce(*d, 0));
    ASSERT_EQ(d->NomeOrbModS.Text(), QStringLiteral("ALTRO"));
    const QString domanda = Testo("SEGNALAZIONI", "SOSTITUISCOSET")
                                .arg(shell::PercorsoMostrato(QStringLiteral("USER_MAPS/LPG/FIAT/PUNTO/ECU1/ALTRO")),
                                     QStringLiteral("ALTRO.F93, ALTRO.M93, ALTRO.A93"));
    {
        provabox::RispostaBox box({provabox::Invio});
        QTest::mouseClick(&d->TastoSalvaS, Qt::LeftButton);
        EXPECT_EQ(box.domande, QStringList{domanda});
        EXPECT_EQ(box.predefiniti, QStringList{Testo("TASTI", "NO")});
    }
    EXPECT_TRUE(files::stato().FileOffline.isEmpty()) << "Enter replaces nothing";
    ASSERT_TRUE(QTest::qWaitForWindowActive(d.get()));
    {
        provabox::RispostaBox box({provabox::AltroInvio});
        QTest::mouseClick(&d->TastoSalvaS, Qt::LeftButton);
        EXPECT_EQ(box.domande, QStringList{domanda});
    }
    EXPECT_EQ(files::stato().FileOffline, Membro("ALTRO.F93"));
}

TEST_F(Dialogo, OpenTreatsTheMemberByItsLastFourCharacters)
{
    programma.write(CartellaEcu + QStringLiteral("/COMMENTI.M93"), "* made by hand\r\n000001\r\n*\r\n-00002\r\n");
    programma.write(CartellaEcu + QStringLiteral("/ROTTO.M93"), "000001\r\n0 0001\r\n");
    programma.write(CartellaEcu + QStringLiteral("/COMMENTATO.M93"), "* made by hand\r\n000001\r\n00x001\r\n");
    programma.write(CartellaEcu + QStringLiteral("/DANNO.F93"), "S2080E00000001FFFFEB\r\n");
    // Images beside parameter members of their own: one whole, one short.
    CreoSet(CartellaEcu + QStringLiteral("/INTERO"), Record(ecu::FileParametri::NumeroRecord), false, false);
    programma.write(CartellaEcu + QStringLiteral("/INTERO.M93"), Record(5));
    CreoSet(CartellaEcu + QStringLiteral("/CORTO"), Record(2000), false, false);
    programma.write(CartellaEcu + QStringLiteral("/CORTO.M93"), Record(ecu::FileParametri::NumeroRecord, {{7, 1234}}));
    // A folder named like a parameter member holding an image.
    const QString strana = QStringLiteral("USER_MAPS/LPG/FIAT/X.M93/ECU");
    CreoSet(strana + QStringLiteral("/IMG"), Record(10), false, false);
    // What the open makes goes to the set's working copy: the files of the archive stay as
    // they are, byte for byte, whatever the open does.
    auto copia = [this](const QString &membro) { return CopiaParametri(FileTaratura::DaPercorso(programma.file(membro))); };
    struct Caso
    {
        const char *nome;
        const char *centralina, *membro, *estensione;
        bool aperto;
        QString controllo;      // a file to look at afterwards
        QByteArray contenuto;   // what it must hold ("" : not exist)
        const char *motivo = nullptr;   // a refusal: after the file's name
    };
    const QString strano = strana + QStringLiteral("/IMG.F93");
    const Caso casi[] = {
        {"image: its parameter file made into the working copy", "ECU1", "SET", ".F93", true, copia(CartellaEcu + QStringLiteral("/SET.F93")), Record(20)},
        {"parameter member with comment lines: read through a copy without them", "ECU1", "COMMENTI", ".M93", true,
         copia(CartellaEcu + QStringLiteral("/COMMENTI.M93")), "000001\r\n-00002\r\n"},
        {"parameter member with a bad line: opened as it is, for the editor's check to name the line", "ECU1", "ROTTO",
         ".M93", true, copia(CartellaEcu + QStringLiteral("/ROTTO.M93")), QByteArray()},
        {"damaged image: refused, no parameter file made", "ECU1", "DANNO", ".F93", false, copia(CartellaEcu + QStringLiteral("/DANNO.F93")),
         QByteArray(), "DANNO.F93 is not a sound parameter image: line 1 is not a sound S-record"},
        {"whole image beside a parameter member: the working copy made from the image", "ECU1", "INTERO", ".F93", true,
         copia(CartellaEcu + QStringLiteral("/INTERO.F93")), Record(ecu::FileParametri::NumeroRecord)},
        {"short image beside a parameter member: opened, for the editor's check to refuse it", "ECU1", "CORTO", ".F93",
         true, copia(CartellaEcu + QStringLiteral("/CORTO.F93")), Record(2000)},
        {"map member", "ECU1", "SET", ".A93", true, copia(CartellaEcu + QStringLiteral("/SET.A93")), QByteArray()},
        {"missing member", "ECU1", "NONE", ".F93", false, QString(), QByteArray(), "NONE.F93 does not exist"},
        {"missing map member", "ECU1", "NONE", ".A93", false, QString(), QByteArray(), "NONE.A93 does not exist"},
        {"missing parameter member", "ECU1", "NONE", ".M93", false, QString(), QByteArray(), "NONE.M93 does not exist"},
        {"parameter member with comment lines and a bad line", "ECU1", "COMMENTATO", ".M93", false,
         copia(CartellaEcu + QStringLiteral("/COMMENTATO.M93")), QByteArray(), "COMMENTATO.M93, line 3: \"00x001\" is not a whole number"},
        {"image under a folder named like a member", "ECU", "IMG", ".F93", true, copia(strano), Record(10)},
    };
    auto archivio = [this] {
        std::map<QString, QByteArray> file;
        QDirIterator it(programma.file(QStringLiteral("USER_MAPS")), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString f = it.next();
            file[f] = programma.read(QDir(programma.path()).relativeFilePath(f));
        }
        return file;
    };
    const auto prima = archivio();
    for (const Caso &c : casi) {
        messaggi.clear();
        auto d = Apro(ModoDialogo::Apri, QString::fromLatin1(c.estensione));
        Clicco(*d, QString::fromLatin1(c.centralina) == u"ECU1" ? "USER_MAPS\\LPG\\FIAT\\PUNTO\\ECU1" : "USER_MAPS\\LPG\\FIAT\\X.M93\\ECU");
        d->NomeOrbModS.setText(QString::fromLatin1(c.membro));
        d->ApriFileClick();
        EXPECT_EQ(!files::stato().FileOffline.isEmpty(), c.aperto) << c.nome;
        if (c.aperto) {
            EXPECT_TRUE(messaggi.isEmpty()) << c.nome;
        } else {
            // The file named, with the reason.
            ASSERT_EQ(messaggi.size(), 1) << c.nome;
            EXPECT_TRUE(messaggi[0].startsWith(Testo("SalvaOff", "SEGNALAZIONE.3").arg(QString()))) << messaggi[0].toStdString();
            EXPECT_TRUE(messaggi[0].contains(QString::fromLatin1(c.motivo))) << messaggi[0].toStdString();
            EXPECT_TRUE(messaggi[0].contains(QDir::toNativeSeparators(programma.file(CartellaEcu)))) << messaggi[0].toStdString();
        }
        if (c.aperto) {
            EXPECT_TRUE(files::stato().FileOffline.endsWith(QLatin1String(c.membro) + QLatin1String(c.estensione))) << c.nome;
        }
        if (!c.controllo.isEmpty()) {
            QFile f(c.controllo);
            if (c.contenuto.isEmpty()) {
                EXPECT_FALSE(f.exists()) << c.nome;
            } else {
                ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << c.nome;
                EXPECT_EQ(f.readAll(), c.contenuto) << c.nome;
            }
        }
        EXPECT_EQ(archivio(), prima) << c.nome;
    }
}

TEST_F(Dialogo, OpenRemembersTheFolderAndNameForTheNextShowing)
{
    auto d = Apro(ModoDialogo::Apri);
    Clicco(*d, "USER_MAPS\\LPG\\FIAT\\PUNTO\\ECU1");
    d->NomeOrbModS.setText(QStringLiteral("NONE"));
    d->ApriFileClick();
    EXPECT_TRUE(files::stato().FileOffline.isEmpty());
    // A second try with another name works without clicking the tree again.
    d->NomeOrbModS.setText(QStringLiteral("ALTRO"));
    d->ApriFileClick();
    EXPECT_EQ(files::stato().FileOffline, Membro("ALTRO.F93"));
    EXPECT_EQ(files::stato().PercorsoSalvaOffline, QStringLiteral("USER_MAPS\\LPG\\FIAT\\PUNTO\\ECU1"));
    EXPECT_EQ(files::stato().FileSalvaOffline, QStringLiteral("ALTRO.F93"));
    const platform::ProfileFile impostazioni = shell::FileImpostazioni();
    EXPECT_EQ(impostazioni.readString(QStringLiteral("ULTIMI_PERCORSI"), QStringLiteral("SALVAOFFLINE")),
              QStringLiteral("USER_MAPS\\LPG\\FIAT\\PUNTO\\ECU1"));
    EXPECT_EQ(impostazioni.readString(QStringLiteral("ULTIMI_PERCORSI"), QStringLiteral("SALVAFILEOFFLINE")), QStringLiteral("ALTRO.F93"));

    auto di = Apro(ModoDialogo::Salva);
    EXPECT_EQ(di->LMappeS.fullPath(di->LMappeS.selectedKey()), QStringLiteral("USER_MAPS\\LPG\\FIAT\\PUNTO\\ECU1"));
    EXPECT_EQ(di->NomeCentralinaS.Text(), QStringLiteral("ECU1"));
    EXPECT_EQ(di->NomeOrbModS.Text(), QStringLiteral("ALTRO"));
    EXPECT_EQ(Voci(di->ListaOVQ), (QStringList{"ALTRO.F93", "SET.F93"}));
    EXPECT_TRUE(files::stato().FileOffline.isEmpty()) << "the dialog empties it at its load";
}

// By the mouse, in both modes: a name typed, or an entry chosen in the list, stays through a
// click on any folder of the tree, and Save or Open then takes it; the name the dialog
// proposed at the folder last used goes when another folder is clicked, as before.
TEST_F(Dialogo, ANameTypedOrChosenStaysThroughFolderClicks)
{
    // The node shown at the path, its parents opened, clicked in the middle of its label.
    const auto clic = [this](screens::SalvaOff &d, const char *percorso) {
        const QString chiave = Chiave(d, QString::fromLatin1(percorso));
        ASSERT_FALSE(chiave.isEmpty()) << percorso;
        for (QString su = d.LMappeS.parentKey(chiave); !su.isEmpty(); su = d.LMappeS.parentKey(su))
            d.LMappeS.setExpanded(su, true);
        QTreeWidgetItem *voce = nullptr;
        for (QTreeWidgetItem *v : d.LMappeS.findItems(d.LMappeS.nodeText(chiave), Qt::MatchExactly | Qt::MatchRecursive)) {
            QStringList etichette;
            for (QTreeWidgetItem *su = v; su; su = su->parent())
                etichette.prepend(su->text(0));
            if (etichette.join(u'\\') == QLatin1String(percorso))
                voce = v;
        }
        ASSERT_NE(voce, nullptr) << percorso;
        d.LMappeS.scrollToItem(voce);
        QTest::mouseClick(d.LMappeS.viewport(), Qt::LeftButton, Qt::NoModifier, d.LMappeS.visualItemRect(voce).center());
        ASSERT_EQ(d.LMappeS.selectedKey(), chiave) << percorso;
    };
    const char *cartelle[] = {"USER_MAPS\\LPG", "USER_MAPS\\LPG\\FIAT", "USER_MAPS\\LPG\\FIAT\\PUNTO",
                              "USER_MAPS\\CNG", "USER_MAPS", "USER_MAPS\\LPG\\FIAT\\PUNTO\\ECU1"};
    for (qint16 modo : {ModoDialogo::Salva, ModoDialogo::Apri}) {
        SCOPED_TRACE(modo == ModoDialogo::Salva ? "save" : "open");
        files::stato().PercorsoSalvaOffline = QStringLiteral("USER_MAPS\\LPG\\FIAT\\PUNTO\\ECU1");
        files::stato().FileSalvaOffline = QStringLiteral("ALTRO.F93");
        // The set open in the editor: Save asks nothing before it.
        files::stato().FileOffline = Membro("ALTRO.F93");
        auto d = Apro(modo);
        ASSERT_TRUE(files::stato().FileOffline.isEmpty());
        d->show();
        d->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(d.get()));
        ASSERT_EQ(d->NomeOrbModS.Text(), QStringLiteral("ALTRO")) << "proposed at the folder last used";
        clic(*d, "USER_MAPS\\LPG\\FIAT");
        EXPECT_TRUE(d->NomeOrbModS.Text().isEmpty()) << "a proposed name goes";
        clic(*d, "USER_MAPS\\LPG\\FIAT\\PUNTO\\ECU1");
        ASSERT_EQ(d->NomeOrbModS.Text(), QStringLiteral("ALTRO"));

        // Typed over the proposed name.
        QTest::mouseClick(&d->NomeOrbModS, Qt::LeftButton);
        QTest::keyClick(&d->NomeOrbModS, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(&d->NomeOrbModS, QStringLiteral("MIO"));
        for (const char *cartella : cartelle) {
            clic(*d, cartella);
            EXPECT_EQ(d->NomeOrbModS.Text(), QStringLiteral("MIO")) << cartella;
        }
        EXPECT_EQ(d->NomeCentralinaS.Text(), QStringLiteral("ECU1"));

        // An entry chosen in the list stays the same way.
        const QList<QListWidgetItem *> voci = d->ListaOVQ.findItems(QStringLiteral("ALTRO.F93"), Qt::MatchExactly);
        ASSERT_EQ(voci.size(), 1);
        QTest::mouseClick(d->ListaOVQ.viewport(), Qt::LeftButton, Qt::NoModifier, d->ListaOVQ.visualItemRect(voci[0]).center());
        ASSERT_EQ(d->NomeOrbModS.Text(), QStringLiteral("ALTRO"));
        for (const char *cartella : cartelle) {
            clic(*d, cartella);
            EXPECT_EQ(d->NomeOrbModS.Text(), QStringLiteral("ALTRO")) << cartella;
        }
        // The button takes the name kept.
        QTest::mouseClick(modo == ModoDialogo::Salva ? &d->TastoSalvaS : &d->ApriFile, Qt::LeftButton);
        EXPECT_EQ(files::stato().FileOffline, Membro("ALTRO.F93"));
    }
}

// A save under the name of another set asks once, whatever member of it stands there and
// whatever the dialog's extension: the question names the set and each of its files, No the
// default. The set open in the editor, or a name in another letter case, asks nothing.
TEST_F(Dialogo, SaveAsksOnceBeforeAnyMemberOfAnotherSet_NamingEachOfItsFiles)
{
    CreoSet(CartellaEcu + QStringLiteral("/NEWSET"), Record(20), true, false);
    CreoSet(CartellaEcu + QStringLiteral("/MAPPE"), Record(20), false, true);
    QFile::remove(Membro("MAPPE.F93"));
    struct Caso
    {
        const char *nome;
        const char *estensione, *marca, *membro;
        QList<int> risposte;
        bool scelto;
        const char *presenti;   // the files the question names, "" for no question
    };
    const Caso casi[] = {
        {"the set open in the editor", ".F93", "FIAT", "SET", {}, true, ""},
        {"the set open, saved by its map member", ".A93", "FIAT", "SET", {}, true, ""},
        {"another existing set, Yes", ".F93", "FIAT", "ALTRO", {shell::Risposta::Si}, true, "ALTRO.F93, ALTRO.M93, ALTRO.A93"},
        {"another existing set, No", ".F93", "FIAT", "ALTRO", {shell::Risposta::No}, false, "ALTRO.F93, ALTRO.M93, ALTRO.A93"},
        {"a map save where only the image and parameters stand", ".A93", "FIAT", "NEWSET", {shell::Risposta::No}, false,
         "NEWSET.F93, NEWSET.M93"},
        {"an image save where only the map member stands", ".F93", "FIAT", "MAPPE", {shell::Risposta::Si}, true, "MAPPE.A93"},
        {"a name differing in case only is another set", ".F93", "FIAT", "set", {}, true, ""},
        {"folders that do not exist", ".F93", "NUOVA", "NUOVO", {}, true, ""},
    };
    for (const Caso &c : casi) {
        messaggi.clear();
        risposte = c.risposte;
        files::stato().FileOffline = Membro("SET.F93");
        auto d = Apro(ModoDialogo::Salva, QLatin1String(c.estensione));
        Clicco(*d, "USER_MAPS\\LPG");
        Campi(*d, c.marca, "PUNTO", "ECU1", c.membro);
        const int beep = platform::beepCount();
        d->TastoSalvaSClick();
        const QString cartella = QStringLiteral("USER_MAPS/LPG/%1/PUNTO/ECU1/").arg(QLatin1String(c.marca));
        const QString atteso = programma.file(cartella + QLatin1String(c.membro) + QLatin1String(c.estensione));
        EXPECT_EQ(files::stato().FileOffline, c.scelto ? atteso : QString()) << c.nome;
        const QString domanda = Testo("SEGNALAZIONI", "SOSTITUISCOSET")
                                    .arg(shell::PercorsoMostrato(cartella + QLatin1String(c.membro)), QLatin1String(c.presenti));
        EXPECT_EQ(messaggi, *c.presenti ? QStringList{domanda} : QStringList()) << c.nome;
        EXPECT_EQ(platform::beepCount() > beep, !c.scelto) << c.nome;
    }
    EXPECT_FALSE(QFileInfo::exists(programma.file(QStringLiteral("USER_MAPS/LPG/NUOVA")))) << "the dialog makes no folder";
}

TEST_F(Dialogo, BadNamesAreRefusedWithAMessageAndNothingMade)
{
    testsupport::TempFolder fuori;
    ASSERT_TRUE(QFile::link(fuori.path(), programma.file(QStringLiteral("USER_MAPS/LPG/LINK"))));
    // The message names the box by its label, with the name typed in it (rifiutato) or, for
    // a folder out of the archive, the folder it gives.
    struct Caso { const char *nome, *marca, *set, *chiave; int campo; const char *rifiutato; };
    const Caso casi[] = {
        {"a pasted parent path", "../x", "NUOVO", "SEGNALAZIONE.4", 0, "../x"},
        {"a separator in the name", "FIAT", "a/b", "SEGNALAZIONE.4", 3, "a/b"},
        {"a dot in the set name", "FIAT", "A.B", "SEGNALAZIONE.4", 3, "A.B"},
        {"a character FAT refuses", "FI:AT", "NUOVO", "SEGNALAZIONE.4", 0, "FI:AT"},
        {"a link out of the archive", "LINK", "NUOVO", "SEGNALAZIONE.2", 0, nullptr},
    };
    for (qint16 modo : {ModoDialogo::Apri, ModoDialogo::Salva}) {
        for (const Caso &c : casi) {
            messaggi.clear();
            files::stato().PercorsoSalvaOffline.clear();
            auto d = Apro(modo);
            Clicco(*d, "USER_MAPS\\LPG");
            Campi(*d, c.marca, "PUNTO", "ECU1", c.set);
            modo == ModoDialogo::Apri ? d->ApriFileClick() : d->TastoSalvaSClick();
            const QString argomento = c.rifiutato ? QString::fromLatin1(c.rifiutato)
                                                  : testsupport::PercorsoMostrato(programma.file(QStringLiteral("USER_MAPS/LPG/LINK/PUNTO/ECU1")));
            const QString etichetta = Testo("SalvaOff", QStringLiteral("LABSF.%1").arg(c.campo).toLatin1().constData());
            EXPECT_EQ(messaggi, QStringList{Testo("SalvaOff", c.chiave).arg(etichetta, argomento)}) << c.nome;
            EXPECT_TRUE(files::stato().FileOffline.isEmpty()) << c.nome;
            EXPECT_TRUE(files::stato().PercorsoSalvaOffline.isEmpty()) << c.nome;
        }
    }
    EXPECT_TRUE(QDir(fuori.path()).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(programma.file(QStringLiteral("USER_MAPS/x"))));
    // An incomplete choice only shows the hint.
    auto d = Apro(ModoDialogo::Apri);
    Campi(*d, "FIAT", "PUNTO", "ECU1", "SET");
    messaggi.clear();
    d->ApriFileClick();
    EXPECT_EQ(d->SegnalazioneS.Caption(), Testo("SalvaOff", "SEGNALAZIONE.0"));
    EXPECT_TRUE(messaggi.isEmpty());
}

TEST_F(Dialogo, CancelAndEscGiveNothing)
{
    files::stato().FileOffline = Membro("SET.F93");
    // Shown modally: Esc cancels.
    QTimer::singleShot(0, [] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *d = dynamic_cast<screens::SalvaOff *>(w); d && d->isVisible()) {
                int esc = 27;
                d->KeyDown(esc, 0);
            }
    });
    EXPECT_EQ(ChiedoFileApri(QStringLiteral(".F93")), QString());
    EXPECT_TRUE(files::stato().FileOffline.isEmpty());
    EXPECT_EQ(files::stato().ModoApriSalva, ModoDialogo::Apri);

    QTimer::singleShot(0, [] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *d = dynamic_cast<screens::SalvaOff *>(w); d && d->isVisible())
                d->TastoAnnullaS.Click();
    });
    EXPECT_EQ(ChiedoFileSalva(QStringLiteral(".F93")), QString());
    EXPECT_EQ(files::stato().ModoApriSalva, ModoDialogo::Salva);
}

} // namespace
