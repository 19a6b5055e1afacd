// The archive of the recordings: the list walk, showing a sheet, deleting checked sheets with
// their recordings and empty folders, exporting checked recordings, the export folder dialog,
// the keys and the layout.
#include "AltroProcesso.h"
#include "AmbienteSchede.h"
#include "SenzaScrittura.h"

#include "screens/DifettiDisposizione.h"
#include "screens/acquisitions/ArchAcq.h"
#include "screens/acquisitions/EsportaFile.h"
#include "screens/archive/VideataUtilita.h"
#include "support/CartellaSolaLettura.h"
#include "support/LimiteFile.h"
#include "support/PercorsoMostrato.h"
#include "support/RispostaBox.h"
#include "acquisitions/Prove.h"
#include "screens/archive/Prove.h"

#include <QApplication>
#include <QFile>
#include <QFocusEvent>
#include <QScrollBar>

#include <cstring>
#include <functional>
#include <optional>

#include <sys/stat.h>
#include <unistd.h>

namespace provearchivio {
namespace {

using screens::ArchAcq;
namespace A = acquisitions;

class SchermoArchAcq : public AmbienteSchede
{
protected:
    void SetUp() override
    {
        AmbienteSchede::SetUp();
        screens::CartellaEsportazione().clear();
        ArchAcq::SceltaCartella() = [this] {
            aperture << screens::CartellaEsportazione();
            screens::CartellaEsportazione() = scelta;
        };
    }
    void TearDown() override
    {
        schermo.reset();
        A::prove::ImpostoGuastoScrittura({});
        ArchAcq::SceltaCartella() = {};
        AmbienteSchede::TearDown();
    }
    ArchAcq *Apro()
    {
        if (!finestra)
            AproFinestra();
        schermo = std::make_unique<ArchAcq>();
        schermo->show();
        return schermo.get();
    }
    // FIAT PANDA twice (two identifiers) and FORD PUMA, each with its recording.
    ArchAcq *AproConSchede()
    {
        Semino({{"FIAT", "PANDA", "AB12CD"}, {"FIAT", "PANDA", "CD34"}, {"FORD", "PUMA", "X9"}}, "notes");
        FileDati(QStringLiteral("FIAT/PANDA/AB12CD.ACQ"), "fiat recording");
        FileDati(QStringLiteral("FIAT/PANDA/CD34.ACQ"), "second fiat recording");
        FileDati(QStringLiteral("FORD/PUMA/X9.ACQ"), "ford recording");
        return Apro();
    }
    static void Spunto(ArchAcq &s, std::initializer_list<int> linee)
    {
        for (int n : linee)
            s.ElencoEsi.setChecked(n, true);
    }
    static QByteArray Letto(const QString &file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    // The delete question naming the sheets that go.
    QString Domanda(const QStringList &schede) const
    {
        return (QStringList{Testo("ArchAcq", "SEGNALAZIONE.2")} + schede).join(u'\n');
    }
    QString Esportazione(const char *relativo) const { return programma.file(QString::fromLatin1(relativo)); }
    // A file error as the status line tells it: what failed, the file or folder, the reason.
    QString ErroreFile(const QString &testo, const QString &percorso, int errore) const
    {
        return Testo("ERRORI_GENERICI", "CON_FILE")
            .arg(testo, testsupport::PercorsoMostrato(percorso), QString::fromLocal8Bit(std::strerror(errore)));
    }
    // The end text of an export that went through.
    QString Fine(int copiate, int sostituite, int senzaFile, int stessoFile) const
    {
        QString t = Testo("EsportaFile", "SEGNALAZIONE.6").arg(copiate).arg(sostituite).arg(senzaFile + stessoFile);
        if (senzaFile > 0)
            t += u' ' + Testo("EsportaFile", "SEGNALAZIONE.7").arg(senzaFile);
        if (stessoFile > 0)
            t += u' ' + Testo("EsportaFile", "SEGNALAZIONE.8").arg(stessoFile);
        return t;
    }

    std::unique_ptr<ArchAcq> schermo;
    QStringList aperture;
    QString scelta;
};

TEST_F(SchermoArchAcq, ListWalk_NarrowsByBrandAndModelAndStopsAtTheFirstSheetThatFails)
{
    Semino({{"KAPPA", "LIMA", "A1"}, {"KAPPA", "LUNA", "A2"}, {"KAPPA", "ROSA", "A3"}, {"KOLA", "LUPO", "A4"}, {"kappa", "lira", "A5"}});
    ASSERT_TRUE(A::AproArchivioAcquisizioni(shell::stato().PercorsoApp, QStringLiteral("ARCHDATI.MDB")));
    A::SchedaArchivio senzaMarca;
    senzaMarca.testi[A::MODELLO] = QStringLiteral("LIMA");
    senzaMarca.testi[A::FILE] = QStringLiteral("N1");
    ASSERT_TRUE(A::ScrivoScheda(senzaMarca).ok);
    A::ChiudoArchivioAcquisizioni();
    testcatalog::Interrogo(archivio(), QStringLiteral("UPDATE DATI SET MARCA = NULL WHERE FILE = 'N1'"));
    ArchAcq *s = Apro();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(Linee(*s).size(), 5) << "every sheet with a brand, the Null brand never listed";
    struct Caso
    {
        const char *marca, *modello;
        QStringList linee;
    };
    const std::vector<Caso> casi{
        {"ka", "", {"KAPPA LIMA A1", "KAPPA lira A5", "KAPPA LUNA A2", "KAPPA ROSA A3"}},
        {"KA", "", {"KAPPA LIMA A1", "KAPPA lira A5", "KAPPA LUNA A2", "KAPPA ROSA A3"}},
        {"KAPPA", "L", {"KAPPA LIMA A1", "KAPPA lira A5", "KAPPA LUNA A2"}},
        {"K", "L", {"KAPPA LIMA A1", "KAPPA lira A5", "KAPPA LUNA A2"}},
        {"K", "R", {}},
        {"KO", "", {"KOLA LUPO A4"}},
        {"Z", "", {}},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(std::string(c.marca) + "+" + c.modello);
        Digito(*s, A::MODELLO, QString());
        Digito(*s, A::MARCA, QString::fromLatin1(c.marca));
        Digito(*s, A::MODELLO, QString::fromLatin1(c.modello));
        EXPECT_EQ(Linee(*s), c.linee);
    }
}

TEST_F(SchermoArchAcq, ListWalk_TheArchiveFailing_IsToldOnTheStatusLineWithItsFileAndReason)
{
    ArchAcq *s = AproConSchede();
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(Linee(*s).size(), 3);
    EXPECT_TRUE(s->Segnalazione.Caption().isEmpty());
    Interrogo(QStringLiteral("ALTER TABLE DATI RENAME TO ALTRO"));
    Digito(*s, A::MARCA, QStringLiteral("F"));
    Interrogo(QStringLiteral("ALTER TABLE ALTRO RENAME TO DATI"));
    const QString testo = Testo("ArchAcq", "ELENCOFALLITO");
    EXPECT_TRUE(s->Segnalazione.Caption().startsWith(testo.section(u'%', 0, 0) + testsupport::PercorsoMostrato(archivio())))
        << qPrintable(s->Segnalazione.Caption());
    EXPECT_TRUE(s->Segnalazione.Caption().contains(QLatin1String("DATI"))) << "the database's reason";
    EXPECT_TRUE(Linee(*s).isEmpty());
}

// Two sheets of one brand and model, and two whose brand and model fill their 50 characters:
// every line shows the identifier that tells it apart, and the list needs no scrolling to
// show it. The line clicked shows its own sheet; the line checked by the keyboard is the one
// the delete question names and the one deleted, after Yes chosen on purpose (Enter takes No).
TEST_F(SchermoArchAcq, EveryLineShowsItsIdentifierWithoutScrolling_TheLineChosenIsTheSheetActedOn)
{
    const QByteArray marca(50, 'M'), modello = QByteArray(49, 'n') + 'X';
    Semino({{"FIAT", "PANDA", "AB12CD"}, {"FIAT", "PANDA", "CD34"}, {marca.constData(), modello.constData(), "LUNGO1"},
            {marca.constData(), modello.constData(), "LUNGO2"}});
    const QString lunghi = QString::fromLatin1(marca) + u'/' + QString::fromLatin1(modello) + u'/';
    FileDati(lunghi + QStringLiteral("LUNGO1.ACQ"), "first long recording");
    FileDati(lunghi + QStringLiteral("LUNGO2.ACQ"), "second long recording");
    ArchAcq *s = Apro();
    ASSERT_NE(s, nullptr);
    QApplication::setActiveWindow(s);
    ASSERT_TRUE(QTest::qWaitForWindowActive(s));
    platform::ListBox &elenco = s->ElencoEsi;
    ASSERT_EQ(elenco.ListCount(), 4);
    QCoreApplication::processEvents();
    EXPECT_EQ(elenco.horizontalScrollBar()->maximum(), 0) << "every line fits the list";
    const QStringList linee = Linee(*s);
    EXPECT_EQ(QSet<QString>(linee.begin(), linee.end()).size(), 4) << "no two lines alike";
    for (int n = 0; n < elenco.ListCount(); ++n)
        EXPECT_TRUE(elenco.List(n).endsWith(s->NomeEsi.List(n))) << elenco.List(n).toStdString();
    EXPECT_EQ(elenco.List(2).section(u' ', 0, 0), QString(19, u'M') + QChar(0x2026)) << "a long brand cut, marked";

    // The second FIAT PANDA line clicked: its own sheet is shown.
    QTest::mouseClick(elenco.viewport(), Qt::LeftButton, {}, elenco.visualItemRect(elenco.item(1)).center());
    EXPECT_EQ(s->Inf_Scheda(A::FILE).Text().trimmed(), QStringLiteral("CD34"));

    // The second long line checked with the keys; Delete asks naming it, and Enter keeps it.
    elenco.setFocus();
    QTest::keyClick(&elenco, Qt::Key_Down);
    QTest::keyClick(&elenco, Qt::Key_Down);
    ASSERT_EQ(elenco.ListIndex(), 3);
    QTest::keyClick(&elenco, Qt::Key_Space);
    ASSERT_TRUE(elenco.Checked(3));
    ASSERT_FALSE(elenco.Checked(2));
    const QString nome = QString::fromLatin1(marca) + u' ' + QString::fromLatin1(modello) + QStringLiteral(" LUNGO2");
    {
        provabox::RispostaBox box({provabox::Invio});
        QTest::keyClick(&elenco, Qt::Key_Delete);
        EXPECT_EQ(box.domande, QStringList{Domanda({nome})});
        EXPECT_EQ(box.predefiniti, QStringList{Testo("TASTI", "NO")});
    }
    EXPECT_EQ(Righe().size(), 4) << "Enter deletes nothing";
    EXPECT_EQ(Letto(dati(lunghi + QStringLiteral("LUNGO2.ACQ"))), QByteArray("second long recording"));
    ASSERT_TRUE(QTest::qWaitForWindowActive(s));
    ASSERT_TRUE(elenco.hasFocus());
    ASSERT_TRUE(elenco.Checked(3));
    {
        provabox::RispostaBox box({provabox::AltroInvio, provabox::Invio});
        QTest::keyClick(&elenco, Qt::Key_Delete);
        EXPECT_EQ(box.domande, (QStringList{Domanda({nome}), Testo("ArchAcq", "SEGNALAZIONE.1")}));
    }
    EXPECT_EQ(Righe().size(), 3);
    EXPECT_TRUE(Riga(QStringLiteral("LUNGO2")).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(dati(lunghi + QStringLiteral("LUNGO2.ACQ"))));
    EXPECT_EQ(Letto(dati(lunghi + QStringLiteral("LUNGO1.ACQ"))), QByteArray("first long recording"));
}

TEST_F(SchermoArchAcq, ShowSheet_FillsTheBoxesWithoutRebuildingTheList)
{
    ArchAcq *s = AproConSchede();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->Caption(), Testo("ArchAcq", "CAPTION"));
    EXPECT_EQ(Linee(*s), (QStringList{"FIAT PANDA AB12CD", "FIAT PANDA CD34", "FORD PUMA X9"}));
    EXPECT_TRUE(s->ElencoEsi.CheckStyle());
    // Shown and given the keyboard, the list chooses no sheet by itself.
    // The focus event is sent by hand, whether or not the platform activates the window.
    static_cast<void>(QTest::qWaitForWindowActive(s));
    QFocusEvent entrata(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(&s->ElencoEsi, &entrata);
    EXPECT_EQ(s->ElencoEsi.ListIndex(), -1);
    EXPECT_TRUE(s->Inf_Scheda(A::FILE).Text().trimmed().isEmpty()) << "the screen opens with no sheet shown";
    s->ElencoEsi.setListIndex(1);
    s->ElencoEsi.Click();
    EXPECT_EQ(s->Inf_Scheda(A::FILE).Text().trimmed(), QStringLiteral("CD34"));
    EXPECT_EQ(s->Inf_Scheda(A::NOTE).Text().trimmed(), QStringLiteral("notes"));
    EXPECT_EQ(Linee(*s).size(), 3);
    EXPECT_EQ(s->Scheda.Caption(), u' ' + Testo("ArchAcq", "SCHEDA") + QStringLiteral(" - FIAT PANDA "));
    EXPECT_TRUE(s->Inf_Scheda(A::NOTE).isReadOnly());
    EXPECT_FALSE(s->Inf_Scheda(A::MARCA).isReadOnly());
}

// The frame names the sheet chosen from the list: a brand typed as the list's filter names no
// sheet, also once the box is left, until a sheet is chosen again.
TEST_F(SchermoArchAcq, SheetCaption_NamesTheChosenSheet_NeverTheTypedFilter)
{
    ArchAcq *s = AproConSchede();
    ASSERT_NE(s, nullptr);
    const QString nessuna = u' ' + Testo("ArchAcq", "SCHEDA") + u' ';
    EXPECT_EQ(s->Scheda.Caption(), nessuna);
    s->ElencoEsi.setListIndex(0);
    s->ElencoEsi.Click();
    ASSERT_EQ(s->Scheda.Caption(), u' ' + Testo("ArchAcq", "SCHEDA") + QStringLiteral(" - FIAT PANDA "));
    platform::TextBox &marca = s->Inf_Scheda(A::MARCA);
    marca.GotFocus();
    marca.selectAllText();
    QTest::keyClick(&marca, Qt::Key_Backspace);
    QTest::keyClicks(&marca, QStringLiteral("FO"));
    EXPECT_EQ(s->Scheda.Caption(), nessuna) << "the filter is no sheet";
    marca.LostFocus();
    EXPECT_EQ(s->Scheda.Caption(), nessuna) << "nor once its box is left";
    Digito(*s, A::MODELLO, QString());
    EXPECT_EQ(Linee(*s), QStringList{"FORD PUMA X9"});
    EXPECT_EQ(s->Scheda.Caption(), nessuna);
    s->ElencoEsi.setListIndex(0);
    s->ElencoEsi.Click();
    EXPECT_EQ(s->Scheda.Caption(), u' ' + Testo("ArchAcq", "SCHEDA") + QStringLiteral(" - FORD PUMA "));
}

// Ticks go with their sheets while the typed filter rebuilds the list: a sheet hidden by the
// filter is ticked again when the list shows it again, and Export takes the ticked lines shown.
TEST_F(SchermoArchAcq, Ticks_StayWithTheirSheetsThroughTheFilter)
{
    ArchAcq *s = AproConSchede();
    ASSERT_NE(s, nullptr);
    Spunto(*s, {1, 2});
    const auto spuntate = [s] {
        QStringList l;
        for (int n = 0; n < s->ElencoEsi.ListCount(); ++n)
            if (s->ElencoEsi.Checked(n))
                l << s->NomeEsi.List(n).trimmed();
        return l;
    };
    Digito(*s, A::MARCA, QStringLiteral("FO"));
    ASSERT_EQ(Linee(*s), QStringList{"FORD PUMA X9"});
    EXPECT_EQ(spuntate(), QStringList{"X9"});
    Digito(*s, A::MARCA, QStringLiteral("FI"));
    EXPECT_EQ(spuntate(), QStringList{"CD34"});
    Digito(*s, A::MARCA, QString());
    EXPECT_EQ(spuntate(), (QStringList{"CD34", "X9"}));
    scelta = Esportazione("export/ticks");
    s->Esporta.Click();
    EXPECT_EQ(s->Segnalazione.Caption(), Fine(2, 0, 0, 0));
    EXPECT_FALSE(QFileInfo::exists(Esportazione("export/ticks/AB12CD.ACQ")));
}

// The status line takes the room between the sheet and the buttons at every size the screen
// takes, as wide as the sheet: a message of three lines is read whole.
TEST_F(SchermoArchAcq, StatusLine_AsTallAsItsTextBetweenTheSheetAndTheButtons_AtEverySize)
{
    ArchAcq *s = AproConSchede();
    ASSERT_NE(s, nullptr);
    const QString lungo = ErroreFile(Testo("ArchAcq", "ERRORE"), dati(QStringLiteral("FIAT/PANDA/AB12CD.ACQ")), EACCES);
    s->Segnalazione.setCaption(lungo + u' ' + lungo);
    for (const QSize dimensione : {QSize(800, 600), QSize(1024, 768), QSize(1280, 900)}) {
        s->resize(dimensione);
        QApplication::processEvents();
        const QRect stato = s->Segnalazione.geometry();
        const int righe = QFontMetrics(s->Segnalazione.font())
                              .boundingRect(QRect(0, 0, stato.width(), 10000), Qt::TextWordWrap, s->Segnalazione.Caption())
                              .height();
        ASSERT_GE(righe, 2 * QFontMetrics(s->Segnalazione.font()).height()) << "a message of several lines";
        EXPECT_GE(stato.height(), righe) << dimensione.width() << "x" << dimensione.height();
        EXPECT_GE(stato.top(), s->Scheda.geometry().bottom()) << dimensione.width();
        EXPECT_LE(stato.bottom(), s->Esci.geometry().top()) << dimensione.width();
        EXPECT_EQ(stato.width(), s->Scheda.geometry().width()) << dimensione.width();
        EXPECT_TRUE(s->rect().contains(stato)) << dimensione.width();
    }
}

TEST_F(SchermoArchAcq, Delete_RowsFilesAndEmptyFoldersGo_EachSheetOnItsOwnFile)
{
    ArchAcq *s = AproConSchede();
    ASSERT_NE(s, nullptr);
    s->Cancella.Click();
    EXPECT_EQ(messaggi.value(0), Testo("ArchAcq", "SEGNALAZIONE.0"));

    // The FORD recording is read-only; the first FIAT sheet shares its folder with the second.
    ASSERT_EQ(::chmod(qPrintable(dati(QStringLiteral("FORD/PUMA/X9.ACQ"))), 0444), 0);
    s->ElencoEsi.setListIndex(2);
    s->ElencoEsi.Click();
    Spunto(*s, {0, 2});
    messaggi.clear();
    risposta = shell::Risposta::No;
    s->Cancella.Click();
    // The question names the sheets that go, No the default.
    const QString domanda = Domanda({"FIAT PANDA AB12CD", "FORD PUMA X9"});
    EXPECT_EQ(messaggi, (QStringList{domanda}));
    EXPECT_EQ(predefiniti, (QList<int>{0, 1}));
    EXPECT_EQ(Righe().size(), 3) << "No deletes nothing";

    risposta = shell::Risposta::Si;
    messaggi.clear();
    const int bip = platform::beepCount();
    s->Cancella.Click();
    EXPECT_EQ(messaggi, (QStringList{domanda, Testo("ArchAcq", "SEGNALAZIONE.1")}));
    EXPECT_EQ(platform::beepCount(), bip + 1);
    EXPECT_EQ(Righe(), (QStringList{"FIAT/PANDA/CD34"}));
    EXPECT_FALSE(QFileInfo::exists(dati(QStringLiteral("FIAT/PANDA/AB12CD.ACQ"))));
    EXPECT_EQ(Letto(dati(QStringLiteral("FIAT/PANDA/CD34.ACQ"))), QByteArray("second fiat recording"));
    EXPECT_FALSE(QFileInfo::exists(dati(QStringLiteral("FORD"))));
    EXPECT_TRUE(QFileInfo::exists(dati(QStringLiteral("FIAT/PANDA"))));
    EXPECT_EQ(Linee(*s), (QStringList{"FIAT PANDA CD34"}));
    EXPECT_FALSE(s->ElencoEsi.Checked(0));
    for (int i = 0; i < A::NumeroColonne; ++i)
        EXPECT_TRUE(s->Inf_Scheda(i).Text().isEmpty()) << i;
    EXPECT_EQ(s->Scheda.Caption(), u' ' + Testo("ArchAcq", "SCHEDA") + u' ') << "the frame names no deleted sheet";

    // A sheet whose recording is missing: the row goes and so do the folders left empty.
    ASSERT_TRUE(QFile::remove(dati(QStringLiteral("FIAT/PANDA/CD34.ACQ"))));
    Spunto(*s, {0});
    s->Cancella.Click();
    EXPECT_TRUE(Righe().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(dati(QStringLiteral("FIAT"))));
    EXPECT_TRUE(QFileInfo::exists(dati(QString())));
}

// A recording the disk will not delete keeps its sheet, row and all: the two go together or
// stay together, and the next checked line still goes.
TEST_F(SchermoArchAcq, Delete_AFileThatCannotGo_KeepsItsSheet_IsToldByItsSheet_TheNextLineStillGoes)
{
    ArchAcq *s = AproConSchede();
    ASSERT_NE(s, nullptr);
    const QVariantList riga = Riga(QStringLiteral("AB12CD"));
    ASSERT_FALSE(riga.isEmpty());
    Spunto(*s, {0, 2});
    int cancellazioni = 0;
    A::prove::ImpostoGuastoScrittura([&] { return ++cancellazioni == 1 ? EACCES : 0; });
    s->Cancella.Click();
    A::prove::ImpostoGuastoScrittura({});
    ASSERT_EQ(messaggi.size(), 2);
    EXPECT_EQ(messaggi[0], Domanda({"FIAT PANDA AB12CD", "FORD PUMA X9"}));
    EXPECT_EQ(messaggi[1], Testo("ArchAcq", "REGISTRAZIONERESTA")
                               .arg(QStringLiteral("FIAT PANDA AB12CD"),
                                    testsupport::PercorsoMostrato(dati(QStringLiteral("FIAT/PANDA/AB12CD.ACQ"))),
                                    QString::fromLocal8Bit(std::strerror(EACCES))));
    EXPECT_EQ(Righe(), (QStringList{"FIAT/PANDA/AB12CD", "FIAT/PANDA/CD34"})) << "the sheet back in its place";
    EXPECT_EQ(Riga(QStringLiteral("AB12CD")), riga) << "with every column as it was";
    EXPECT_EQ(Letto(dati(QStringLiteral("FIAT/PANDA/AB12CD.ACQ"))), QByteArray("fiat recording"));
    EXPECT_EQ(QDir(dati(QStringLiteral("FIAT/PANDA"))).entryList(QDir::Files | QDir::Hidden),
              (QStringList{"AB12CD.ACQ", "CD34.ACQ"}))
        << "nothing left aside";
    EXPECT_FALSE(QFileInfo::exists(dati(QStringLiteral("FORD"))));
    EXPECT_EQ(Linee(*s), (QStringList{"FIAT PANDA AB12CD", "FIAT PANDA CD34"}));
}

// The archive refuses the row's delete (read-only, a full disk): the sheet stays, and so do
// its recording and folders; each refusal names the sheet and the reason, and the list shows
// what the archive holds.
TEST_F(SchermoArchAcq, Delete_ARowTheArchiveRefuses_KeepsItsRecordingAndFolders_TheListShowsTheArchive)
{
    struct Caso
    {
        const char *nome;
        std::function<void()> guasto, ripristino;
    };
    std::optional<testsupport::LimiteFile> pieno;
    const Caso casi[] = {
        {"read-only archive", [this] { Interrogo(QStringLiteral("PRAGMA query_only = ON")); },
         [this] { Interrogo(QStringLiteral("PRAGMA query_only = OFF")); }},
        {"full disk", [&pieno] { pieno.emplace(0); }, [&pieno] { pieno.reset(); }},
    };
    ArchAcq *s = AproConSchede();
    ASSERT_NE(s, nullptr);
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        Spunto(*s, {0, 2});
        messaggi.clear();
        risposta = shell::Risposta::Si;
        c.guasto();
        s->Cancella.Click();
        c.ripristino();
        ASSERT_EQ(messaggi.size(), 3);
        EXPECT_EQ(messaggi[0], Domanda({"FIAT PANDA AB12CD", "FORD PUMA X9"}));
        for (int i : {1, 2}) {
            const QString scheda = i == 1 ? QStringLiteral("FIAT PANDA AB12CD") : QStringLiteral("FORD PUMA X9");
            EXPECT_TRUE(messaggi[i].startsWith(Testo("ArchAcq", "RIGARESTA").section(u'%', 0, 0) + scheda)) << qPrintable(messaggi[i]);
            EXPECT_GT(messaggi[i].size(), Testo("ArchAcq", "RIGARESTA").size() + scheda.size()) << "the reason";
        }
        EXPECT_EQ(Righe(), (QStringList{"FIAT/PANDA/AB12CD", "FIAT/PANDA/CD34", "FORD/PUMA/X9"}));
        EXPECT_EQ(Letto(dati(QStringLiteral("FIAT/PANDA/AB12CD.ACQ"))), QByteArray("fiat recording"));
        EXPECT_EQ(Letto(dati(QStringLiteral("FORD/PUMA/X9.ACQ"))), QByteArray("ford recording"));
        EXPECT_EQ(Linee(*s), (QStringList{"FIAT PANDA AB12CD", "FIAT PANDA CD34", "FORD PUMA X9"}));
    }
    // The archive writable again: the same delete goes through.
    Spunto(*s, {0});
    messaggi.clear();
    s->Cancella.Click();
    EXPECT_EQ(messaggi, (QStringList{Domanda({"FIAT PANDA AB12CD"}), Testo("ArchAcq", "SEGNALAZIONE.1")}));
    EXPECT_EQ(Righe(), (QStringList{"FIAT/PANDA/CD34", "FORD/PUMA/X9"}));
    EXPECT_FALSE(QFileInfo::exists(dati(QStringLiteral("FIAT/PANDA/AB12CD.ACQ"))));
}

TEST_F(SchermoArchAcq, Delete_ARowEditedToLeaveTheArchive_TouchesNothingOutsideIt)
{
    Semino({{"FIAT", "PANDA", "AB12CD"}});
    testcatalog::Interrogo(archivio(), QStringLiteral("UPDATE DATI SET MARCA = '..', MODELLO = '..'"));
    programma.write(QStringLiteral("AB12CD.ACQ"), "outside");
    ArchAcq *s = Apro();
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(Linee(*s).size(), 1);
    Spunto(*s, {0});
    s->Cancella.Click();
    EXPECT_TRUE(Righe().isEmpty());
    EXPECT_EQ(Letto(programma.file(QStringLiteral("AB12CD.ACQ"))), QByteArray("outside"));
    EXPECT_TRUE(QFileInfo::exists(programma.file(QStringLiteral("ARCHIVI/ARCHDATI.MDB"))));
}

TEST_F(SchermoArchAcq, Export_CopiesByteForByte_RemembersTheFolder_CancelStartsAtTheProgramFolder)
{
    ArchAcq *s = AproConSchede();
    ASSERT_NE(s, nullptr);
    s->Esporta.Click();
    EXPECT_TRUE(aperture.isEmpty()) << "nothing checked, no dialog";
    EXPECT_EQ(s->Segnalazione.Caption(), Testo("EsportaFile", "NESSUNASPUNTA"));

    Spunto(*s, {0, 2});
    scelta = Esportazione("export/new");
    s->Esporta.Click();
    EXPECT_EQ(aperture, (QStringList{shell::stato().PercorsoApp}));
    EXPECT_EQ(Letto(Esportazione("export/new/AB12CD.ACQ")), QByteArray("fiat recording"));
    EXPECT_EQ(Letto(Esportazione("export/new/X9.ACQ")), QByteArray("ford recording"));
    EXPECT_FALSE(QFileInfo::exists(Esportazione("export/new/CD34.ACQ")));
    EXPECT_EQ(s->Segnalazione.Caption(), Fine(2, 0, 0, 0));
    EXPECT_EQ(s->Segnalazione.ForeColor(), platform::colour::Black) << "not the colour of a failure";
    EXPECT_TRUE(s->ElencoEsi.Checked(0)) << "check marks stay";
    EXPECT_TRUE(s->isEnabled());
    EXPECT_FALSE(platform::hourglassShown());

    scelta.clear();
    s->Esporta.Click();
    EXPECT_EQ(aperture.value(1), Esportazione("export/new"));
    EXPECT_TRUE(screens::CartellaEsportazione().isEmpty());
    s->Esporta.Click();
    EXPECT_EQ(aperture.value(2), shell::stato().PercorsoApp);

    // A missing source is passed over and counted with its reason; the export still ends well.
    ASSERT_TRUE(QFile::remove(dati(QStringLiteral("FORD/PUMA/X9.ACQ"))));
    scelta = Esportazione("export/other");
    s->Esporta.Click();
    EXPECT_EQ(Letto(Esportazione("export/other/AB12CD.ACQ")), QByteArray("fiat recording"));
    EXPECT_FALSE(QFileInfo::exists(Esportazione("export/other/X9.ACQ")));
    EXPECT_EQ(s->Segnalazione.Caption(), Fine(1, 0, 1, 0));
    // Again into the same folder: the copy there is replaced, and counted so.
    s->Esporta.Click();
    EXPECT_EQ(s->Segnalazione.Caption(), Fine(0, 1, 1, 0));

    // The remembered folder is gone (a stick pulled out): told, and the dialog opens at the
    // program folder; cancelled, the message stays.
    ASSERT_TRUE(QDir(Esportazione("export/other")).removeRecursively());
    const qsizetype prima = aperture.size();
    scelta.clear();
    s->Esporta.Click();
    ASSERT_EQ(aperture.size(), prima + 1);
    EXPECT_EQ(aperture.back(), shell::stato().PercorsoApp);
    EXPECT_EQ(s->Segnalazione.Caption(), ErroreFile(Testo("ERRORI_GENERICI", "ERRORE.76"), Esportazione("export/other"), ENOTDIR));
    // Chosen there, the export goes.
    scelta = Esportazione("export/third");
    s->Esporta.Click();
    EXPECT_EQ(aperture.back(), shell::stato().PercorsoApp);
    EXPECT_EQ(Letto(Esportazione("export/third/AB12CD.ACQ")), QByteArray("fiat recording"));
}

// The export folder typed into the dialog's path box with the keys: a folder whose name holds
// a dot (a stick mounted as usb.stick) is exported into, and no folder of another name is made.
// Export with the ticks taken off after an export: nothing copied, no dialog, and the status
// line says a sheet must be ticked instead of keeping the last export's end.
TEST_F(SchermoArchAcq, Export_NothingTicked_SaysASheetMustBeTicked_InPlaceOfTheLastExportsEnd)
{
    ArchAcq *s = AproConSchede();
    ASSERT_NE(s, nullptr);
    Spunto(*s, {2});
    scelta = Esportazione("export/new");
    s->Esporta.Click();
    ASSERT_EQ(s->Segnalazione.Caption(), Fine(1, 0, 0, 0));
    ASSERT_TRUE(QFile::remove(Esportazione("export/new/X9.ACQ")));
    s->ElencoEsi.setChecked(2, false);
    aperture.clear();
    s->Esporta.Click();
    EXPECT_TRUE(aperture.isEmpty());
    EXPECT_EQ(s->Segnalazione.Caption(), Testo("EsportaFile", "NESSUNASPUNTA"));
    EXPECT_FALSE(QFileInfo::exists(Esportazione("export/new/X9.ACQ")));
}

TEST_F(SchermoArchAcq, Export_AFolderNameWithADotTypedInTheDialog_IsTheFolderExportedInto)
{
    ArchAcq *s = AproConSchede();
    ASSERT_NE(s, nullptr);
    QDir().mkpath(Esportazione("media/usb.stick"));
    QString digitato = Esportazione("media/usb.stick");
    ArchAcq::SceltaCartella() = [&digitato] {
        screens::EsportaFile d;
        d.show();
        d.DirEsporta.setFocus();
        d.DirEsporta.selectAll();
        QTest::keyClicks(&d.DirEsporta, digitato);
        EXPECT_EQ(d.DirEsporta.Text(), digitato);
        QTest::mouseClick(&d.Esporta, Qt::LeftButton);
    };
    Spunto(*s, {0});
    s->Esporta.Click();
    EXPECT_EQ(screens::CartellaEsportazione(), digitato);
    EXPECT_EQ(Letto(Esportazione("media/usb.stick/AB12CD.ACQ")), QByteArray("fiat recording"));
    EXPECT_FALSE(QFileInfo::exists(Esportazione("media/usbstick")));
    EXPECT_EQ(QDir(Esportazione("media")).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList{"usb.stick"});
    EXPECT_EQ(s->Segnalazione.Caption(), Fine(1, 0, 0, 0));

    // A new folder of such a name is made as typed.
    digitato = Esportazione("media/usb.stick/run 1.2");
    s->Esporta.Click();
    EXPECT_EQ(Letto(Esportazione("media/usb.stick/run 1.2/AB12CD.ACQ")), QByteArray("fiat recording"));
    EXPECT_FALSE(QFileInfo::exists(Esportazione("media/usb.stick/run 12")));
}

// Enter in the export dialog's path box moves on to the next control, the path kept as typed
// and the dialog still open.
// Enter in the path box exports to the path typed, as Esporta does; with no path typed it
// names the box, as Esporta does, and the dialog stays.
TEST_F(SchermoArchAcq, ExportDialog_EnterInThePathBox_ExportsToThePathTyped)
{
    screens::EsportaFile d;
    d.show();
    QApplication::setActiveWindow(&d);
    d.DirEsporta.setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&d] { return d.DirEsporta.hasFocus(); }, 2000));
    d.DirEsporta.selectAll();
    QTest::keyClick(&d.DirEsporta, Qt::Key_Backspace);
    QTest::keyClick(&d.DirEsporta, Qt::Key_Return);
    EXPECT_TRUE(d.isVisible());
    EXPECT_FALSE(d.Segnalazione.Caption().isEmpty()) << "no path: the box is named";
    const QString digitato = Esportazione("media/stick");
    QTest::keyClicks(&d.DirEsporta, digitato);
    QTest::keyClick(&d.DirEsporta, Qt::Key_Return);
    EXPECT_EQ(screens::CartellaEsportazione(), digitato);
    EXPECT_FALSE(d.isVisible()) << "closed as by Esporta";
}

// The export dialog opens centred over the window it opens over, not at the screen's corner.
TEST_F(SchermoArchAcq, ExportDialog_OpensCentredOverItsWindow)
{
    AproFinestra();
    finestra->setGeometry(200, 150, 1000, 700);
    screens::EsportaFile d(finestra.get());
    d.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    d.CentroSopra(*finestra);
    d.show();
    const QPoint scarto = d.frameGeometry().center() - finestra->frameGeometry().center();
    EXPECT_LE(scarto.manhattanLength(), 4) << "centred within the rounding: " << scarto.x() << "," << scarto.y();
}

// Esporta (its button or F1) with no folder in the path box keeps the dialog open and says
// what is missing, naming the box; the keys go to the box.
TEST_F(SchermoArchAcq, ExportDialog_NoPath_NamesThePathBoxAndPutsTheFocusInIt)
{
    const struct
    {
        const char *nome;
        QString percorso;
        bool daTastiera;
    } casi[] = {
        {"EmptyByTheButton", QString(), false},
        {"SpacesByF1", QStringLiteral("   "), true},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.nome);
        screens::CartellaEsportazione().clear();
        screens::EsportaFile d;
        d.show();
        QApplication::setActiveWindow(&d);
        d.DirEsporta.setText(c.percorso);
        d.AnnullaNF.setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&d] { return d.AnnullaNF.hasFocus(); }, 2000));
        if (c.daTastiera)
            QTest::keyClick(&d.AnnullaNF, Qt::Key_F1);
        else
            QTest::mouseClick(&d.Esporta, Qt::LeftButton);
        EXPECT_TRUE(d.isVisible());
        EXPECT_FALSE(d.isModalShown());
        EXPECT_TRUE(screens::CartellaEsportazione().isEmpty());
        const QString atteso = shell::CompongoTesto(QStringLiteral("EsportaFile"), QStringLiteral("PERCORSOMANCANTE"),
                                                    {d.LabSF(0).Caption()});
        EXPECT_EQ(d.Segnalazione.Caption(), atteso);
        EXPECT_FALSE(atteso.startsWith(u'[')) << atteso.toStdString();
        EXPECT_TRUE(atteso.contains(d.LabSF(0).Caption()));
        EXPECT_TRUE(d.Segnalazione.isVisibleTo(&d));
        EXPECT_TRUE(d.DirEsporta.hasFocus());
    }
}

TEST_F(SchermoArchAcq, Export_SheetsSharingAnIdentifier_AreBothCopiedUnderTheirBrandAndModel)
{
    Semino({{"FIAT", "PANDA", "AB12CD"}, {"FORD", "KA", "AB12CD"}, {"FORD", "PUMA", "X9"}});
    FileDati(QStringLiteral("FIAT/PANDA/AB12CD.ACQ"), "fiat recording");
    FileDati(QStringLiteral("FORD/KA/AB12CD.ACQ"), "ford ka recording");
    FileDati(QStringLiteral("FORD/PUMA/X9.ACQ"), "ford recording");
    ArchAcq *s = Apro();
    ASSERT_NE(s, nullptr);
    Spunto(*s, {0, 1, 2});
    scelta = Esportazione("export");
    s->Esporta.Click();
    EXPECT_EQ(Letto(Esportazione("export/FIAT_PANDA_AB12CD.ACQ")), QByteArray("fiat recording"));
    EXPECT_EQ(Letto(Esportazione("export/FORD_KA_AB12CD.ACQ")), QByteArray("ford ka recording"));
    EXPECT_EQ(Letto(Esportazione("export/X9.ACQ")), QByteArray("ford recording"));
    EXPECT_EQ(QDir(Esportazione("export")).entryList(QDir::Files).size(), 3);
    EXPECT_EQ(s->Segnalazione.Caption(), Fine(3, 0, 0, 0));
    EXPECT_EQ(s->Segnalazione.ForeColor(), platform::colour::Black);
}

TEST_F(SchermoArchAcq, Export_IntoTheArchive_OrItsFolders_IsRefused_TheSameFileIsSkipped_TheSourceKept)
{
    ArchAcq *s = AproConSchede();
    ASSERT_NE(s, nullptr);
    Spunto(*s, {0});
    for (const QString &cartella : {QDir::cleanPath(dati(QString())), dati(QStringLiteral("FORD")), dati(QStringLiteral("FIAT/PANDA"))}) {
        SCOPED_TRACE(cartella.toStdString());
        scelta = cartella;
        s->Esporta.Click();
        EXPECT_EQ(s->Segnalazione.Caption(), Testo("EsportaFile", "SEGNALAZIONE.4"));
        EXPECT_EQ(Letto(dati(QStringLiteral("FIAT/PANDA/AB12CD.ACQ"))), QByteArray("fiat recording"));
        screens::CartellaEsportazione().clear();
    }
    // Through a link from outside to the recording's own folder: the same file is skipped.
    ASSERT_TRUE(QFile::link(dati(QStringLiteral("FIAT/PANDA")), Esportazione("collegamento")));
    scelta = Esportazione("collegamento");
    s->Esporta.Click();
    EXPECT_EQ(Letto(dati(QStringLiteral("FIAT/PANDA/AB12CD.ACQ"))), QByteArray("fiat recording"));
    EXPECT_EQ(s->Segnalazione.Caption(), Testo("EsportaFile", "SEGNALAZIONE.4"));

    // A second name of the recording outside the archive: skipped, told, never touched.
    QDir().mkpath(Esportazione("fisso"));
    ASSERT_EQ(::link(qPrintable(dati(QStringLiteral("FIAT/PANDA/AB12CD.ACQ"))), qPrintable(Esportazione("fisso/AB12CD.ACQ"))), 0);
    scelta = Esportazione("fisso");
    s->Esporta.Click();
    EXPECT_EQ(s->Segnalazione.Caption(), Fine(0, 0, 0, 1));
    EXPECT_EQ(Letto(dati(QStringLiteral("FIAT/PANDA/AB12CD.ACQ"))), QByteArray("fiat recording"));
    EXPECT_EQ(QFileInfo(dati(QStringLiteral("FIAT/PANDA/AB12CD.ACQ"))).size(), 14);
}

TEST_F(SchermoArchAcq, Export_FileErrors_ReadOnlyDestinationAndFullDiskKeepWhatWasThere)
{
    ArchAcq *s = AproConSchede();
    ASSERT_NE(s, nullptr);
    Spunto(*s, {0, 1, 2});
    programma.write(QStringLiteral("export/CD34.ACQ"), "old copy");
    programma.write(QStringLiteral("export/X9.ACQ"), "read-only copy");
    ASSERT_EQ(::chmod(qPrintable(Esportazione("export/X9.ACQ")), 0444), 0);
    scelta = Esportazione("export");
    int copie = 0;
    A::prove::ImpostoGuastoScrittura([&] { return ++copie == 2 ? ENOSPC : 0; });
    s->Esporta.Click();
    EXPECT_EQ(s->Segnalazione.Caption(), ErroreFile(Testo("ERRORI_GENERICI", "ERRORE.61"), Esportazione("export/CD34.ACQ"), ENOSPC));
    EXPECT_EQ(s->Segnalazione.ForeColor(), platform::colour::Red);
    EXPECT_EQ(Letto(Esportazione("export/AB12CD.ACQ")), QByteArray("fiat recording")) << "earlier copies stay";
    EXPECT_EQ(Letto(Esportazione("export/CD34.ACQ")), QByteArray("old copy"));
    EXPECT_EQ(QDir(Esportazione("export")).entryList(QDir::Files).size(), 3) << "no half file";
    EXPECT_TRUE(s->isEnabled());

    A::prove::ImpostoGuastoScrittura({});
    s->Esporta.Click();
    EXPECT_EQ(s->Segnalazione.Caption(), ErroreFile(Testo("ERRORI_GENERICI", "ERRORE.75"), Esportazione("export/X9.ACQ"), EACCES));
    EXPECT_EQ(Letto(Esportazione("export/CD34.ACQ")), QByteArray("second fiat recording"));
    EXPECT_EQ(Letto(Esportazione("export/X9.ACQ")), QByteArray("read-only copy"));

    // A destination folder that cannot be made (a file stands where it goes): named with the
    // reason, nothing copied.
    programma.write(QStringLiteral("stick"), "a file");
    scelta = Esportazione("stick/export");
    s->Esporta.Click();
    EXPECT_EQ(s->Segnalazione.Caption(), ErroreFile(Testo("EsportaFile", "SEGNALAZIONE.1"), Esportazione("stick/export"), ENOTDIR));
    EXPECT_EQ(programma.read(QStringLiteral("stick")), "a file");
}

// A destination folder that takes no new file, the recording's copy already there or not yet:
// the copy is refused with the system's own reason for it (access refused), never a reason
// left by a later look at the file ("File not found"); what the folder held stays as it was.
TEST_F(SchermoArchAcq, Export_AFolderThatRefusesTheWrite_IsToldWithTheSystemsReason)
{
    ArchAcq *s = AproConSchede();
    ASSERT_NE(s, nullptr);
    Spunto(*s, {0});
    programma.write(QStringLiteral("export/AB12CD.ACQ"), "old copy");
    scelta = Esportazione("export");
    {
        const testsupport::CartellaSolaLettura bloccata(Esportazione("export"));
        if (!bloccata.Attiva())
            GTEST_SKIP() << "the superuser cannot lend itself another user here";
        s->Esporta.Click();
    }
    EXPECT_EQ(s->Segnalazione.Caption(), ErroreFile(Testo("ERRORI_GENERICI", "ERRORE.75"), Esportazione("export/AB12CD.ACQ"), EACCES));
    EXPECT_EQ(Letto(Esportazione("export/AB12CD.ACQ")), QByteArray("old copy"));
    EXPECT_EQ(QDir(Esportazione("export")).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("AB12CD.ACQ")});

    ASSERT_TRUE(QDir().mkpath(Esportazione("vuota")));
    scelta = Esportazione("vuota");
    {
        const testsupport::CartellaSolaLettura bloccata(Esportazione("vuota"));
        s->Esporta.Click();
    }
    EXPECT_EQ(s->Segnalazione.Caption(), ErroreFile(Testo("ERRORI_GENERICI", "ERRORE.75"), Esportazione("vuota/AB12CD.ACQ"), EACCES));
    EXPECT_EQ(QDir(Esportazione("vuota")).entryList(QDir::Files | QDir::Hidden), QStringList());
}

TEST_F(SchermoArchAcq, Keys_ActWithoutModifiersAndTheFocusedBoxGetsThemToo)
{
    ArchAcq *s = AproConSchede();
    ASSERT_NE(s, nullptr);
    platform::TextBox &marca = s->Inf_Scheda(A::MARCA);
    QApplication::setActiveWindow(s);
    ASSERT_TRUE(QTest::qWaitForWindowActive(s));
    Digito(*s, A::MODELLO, QString());
    marca.setFocus();
    marca.selectAll();
    QTest::keyClicks(&marca, QStringLiteral("fo"));
    marca.setCursorPosition(0);
    ASSERT_EQ(Linee(*s), (QStringList{"FORD PUMA X9"}));
    Spunto(*s, {0});
    risposta = shell::Risposta::No;
    QTest::keyClick(&marca, Qt::Key_Delete, Qt::ShiftModifier);
    EXPECT_TRUE(messaggi.isEmpty());
    QTest::keyClick(&marca, Qt::Key_Delete);
    EXPECT_EQ(messaggi, (QStringList{Domanda({"FORD PUMA X9"})}));
    EXPECT_EQ(marca.Text(), QStringLiteral("o"));
    // The box's Delete narrowed the list again: FORD checked once more.
    marca.selectAll();
    QTest::keyClicks(&marca, QStringLiteral("fo"));
    Spunto(*s, {0});
    scelta = Esportazione("tasti");
    QTest::keyClick(&marca, Qt::Key_F1, Qt::ControlModifier);
    EXPECT_TRUE(aperture.isEmpty());
    QTest::keyClick(&marca, Qt::Key_F1);
    EXPECT_EQ(aperture.size(), 1);
    EXPECT_TRUE(QFileInfo::exists(Esportazione("tasti/X9.ACQ")));
    QTest::keyClick(&marca, Qt::Key_Escape);
    EXPECT_FALSE(s->isVisible());
    EXPECT_FALSE(A::ArchivioAperto());
}

// Without the archive neither Export nor Delete can work: both disabled (their keys too), the
// status line saying why once the message has gone; Exit still leaves.
TEST_F(SchermoArchAcq, ArchiveNotOpened_ListSheetExportAndDeleteDisabled_TheStatusLineSaysWhy)
{
    programma.write(QStringLiteral("ARCHIVI/ARCHDATI.MDB"), "not a database at all, not even after repair");
    ASSERT_EQ(::chmod(qPrintable(archivio()), 0444), 0);
    risposta = shell::Risposta::No;   // no new archive
    ArchAcq *s = Apro();
    ASSERT_NE(s, nullptr);
    if (A::ArchivioAperto())
        GTEST_SKIP() << "the file was repaired";
    EXPECT_FALSE(s->ElencoEsi.isEnabled());
    EXPECT_FALSE(s->Scheda.isEnabled());
    ASSERT_EQ(messaggi.size(), 1) << "the archive that cannot be read is told";
    EXPECT_FALSE(s->Cancella.isEnabled());
    EXPECT_FALSE(s->Esporta.isEnabled());
    EXPECT_TRUE(s->Esci.isEnabled());
    EXPECT_TRUE(messaggi[0].startsWith(s->Segnalazione.Caption())) << s->Segnalazione.Caption().toStdString();
    EXPECT_TRUE(s->Segnalazione.Caption().contains(QDir::toNativeSeparators(archivio())));
    // A resize lays the buttons out again and leaves them as they are.
    s->resize(s->width() + 10, s->height());
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(s->Cancella.isEnabled());
    EXPECT_FALSE(s->Esporta.isEnabled());
    for (int tasto : {int(platform::key::Delete), int(platform::key::F1)}) {
        s->KeyDown(tasto, 0);
        EXPECT_EQ(messaggi.size(), 1) << "nothing asked";
    }
}

// An archive the program cannot make writable (another owner's, read-only) is opened for
// reading: no question of a new archive, its sheets listed and shown, the checked recordings
// exported; Delete is refused naming the file and that it is read-only, and neither a sheet
// nor a recording goes.
TEST_F(SchermoArchAcq, ReadOnlyArchive_ListedShownAndExported_DeleteRefusedNamingTheFile)
{
    Semino({{"FIAT", "PANDA", "AB12CD"}, {"FORD", "PUMA", "X9"}}, "notes");
    FileDati(QStringLiteral("FIAT/PANDA/AB12CD.ACQ"), "fiat recording");
    FileDati(QStringLiteral("FORD/PUMA/X9.ACQ"), "ford recording");
    const QByteArray prima = Letto(archivio());
    const QString esportazione = Esportazione("export");
    {
        const SenzaScrittura altrui(programma.path(), archivio(), {esportazione});
        if (!altrui.Attivo())
            GTEST_SKIP() << "only root can lend itself another user's files";
        ArchAcq *s = Apro();
        ASSERT_NE(s, nullptr);
        EXPECT_TRUE(messaggi.isEmpty()) << messaggi.join(u'\n').toStdString();
        EXPECT_TRUE(A::ArchivioAperto());
        EXPECT_TRUE(A::ArchivioSolaLettura());
        ASSERT_EQ(s->ElencoEsi.ListCount(), 2);
        EXPECT_TRUE(s->Cancella.isEnabled());

        Spunto(*s, {0, 1});
        scelta = esportazione;
        s->Esporta.Click();
        EXPECT_EQ(Letto(Esportazione("export/AB12CD.ACQ")), QByteArray("fiat recording"));
        EXPECT_EQ(Letto(Esportazione("export/X9.ACQ")), QByteArray("ford recording"));

        risposta = shell::Risposta::Si;
        const int bip = platform::beepCount();
        s->Cancella.Click();
        ASSERT_EQ(messaggi.size(), 1);
        EXPECT_EQ(messaggi[0], Testo("ArchivioDati", "SOLALETTURA").arg(testsupport::PercorsoMostrato(archivio())));
        EXPECT_EQ(platform::beepCount(), bip + 1);
        EXPECT_EQ(s->ElencoEsi.ListCount(), 2);
        schermo.reset();
    }
    EXPECT_EQ(Letto(archivio()), prima) << "the archive byte for byte";
    EXPECT_EQ(Letto(dati(QStringLiteral("FIAT/PANDA/AB12CD.ACQ"))), QByteArray("fiat recording"));
    EXPECT_EQ(Letto(dati(QStringLiteral("FORD/PUMA/X9.ACQ"))), QByteArray("ford recording"));
}

TEST_F(SchermoArchAcq, ArchiveHeldByAnotherProcess_ExportAndDeleteDisabled_TheStatusLineSaysItIsHeld)
{
    if (AltroProcesso::Programma().isEmpty())
        GTEST_SKIP() << "the sqlite3 program is needed as the other process";
    Semino({{"FIAT", "PANDA", "A1"}});
    FileDati(QStringLiteral("FIAT/PANDA/A1.ACQ"), "recording");
    AltroProcesso altro;
    ASSERT_TRUE(altro.Tengo(archivio()));
    ArchAcq *s = Apro();
    ASSERT_NE(s, nullptr);
    const QString occupato = Testo("ArchivioDati", "OCCUPATO").arg(QDir::toNativeSeparators(archivio()));
    EXPECT_EQ(messaggi, QStringList{occupato});
    // As the settings guide says it: the message first, then the status line.
    QFile guida(QStringLiteral(CARTELLA_DATI "/../docs/settings.md"));
    ASSERT_TRUE(guida.open(QIODevice::ReadOnly | QIODevice::Text));
    const QString citazione = u'"' + Testo("ArchivioDati", "OCCUPATO").arg(QStringLiteral("...")) + u'"';
    EXPECT_TRUE(QString::fromUtf8(guida.readAll()).simplified().contains(
        QStringLiteral("with the archive held by another program, first says so in a message (") + citazione
        + QStringLiteral("), then opens with Export and Delete disabled and the same words on its status line.")));
    EXPECT_EQ(s->Segnalazione.Caption(), occupato);
    EXPECT_FALSE(s->Cancella.isEnabled());
    EXPECT_FALSE(s->Esporta.isEnabled());
    EXPECT_TRUE(s->Esci.isEnabled());
    EXPECT_EQ(s->ElencoEsi.ListCount(), 0);
    ASSERT_TRUE(altro.Lascio());
    EXPECT_TRUE(QFile::exists(dati(QStringLiteral("FIAT/PANDA/A1.ACQ"))));
}

TEST_F(SchermoArchAcq, Registered_AndLaidOutInBothLanguages)
{
    EXPECT_TRUE(shell::VideataRegistrata(QStringLiteral("ArchAcq")));
    for (const char *lingua : {"INGLESE", "ITALIANO"}) {
        SCOPED_TRACE(lingua);
        provaschermi::Lingua(programma, QString::fromLatin1(lingua));
        ArchAcq *s = AproConSchede();
        ASSERT_NE(s, nullptr);
        s->Segnalazione.setCaption(Testo("EsportaFile", "SEGNALAZIONE.4"));
        const double W = s->ScaleWidth(), H = s->ScaleHeight();
        EXPECT_NEAR(s->Esci.Left(), W / 2 - s->Esci.Width() / 2.0, 15);
        EXPECT_NEAR(s->Esci.Top(), H - 2 * s->Esci.Height() - 250, 15);
        EXPECT_NEAR(s->Cancella.Left(), s->Esci.Left() + 1.2 * s->Esci.Width(), 15);
        EXPECT_NEAR(s->Esporta.Left(), s->Esci.Left() - 1.2 * s->Esci.Width(), 15);
        EXPECT_EQ(s->Esporta.toolTip(), QStringLiteral("F1"));
        EXPECT_FALSE(s->Memorizza.isVisible());
        const QStringList difetti = provaschermi::DifettiDisposizione(*s);
        EXPECT_TRUE(difetti.isEmpty()) << difetti.join(u'\n').toStdString();
        schermo.reset();
        A::ChiudoArchivioAcquisizioni();
        QFile::remove(archivio());
    }
}

class DialogoEsportaFile : public AmbienteSchede
{
protected:
    void TearDown() override
    {
        screens::prove::ImpostoElencoVolumi({});
        AmbienteSchede::TearDown();
    }
};

TEST_F(DialogoEsportaFile, OpensAtTheFolder_PathBoxRules_EsportaAndAnnulla)
{
    programma.write(QStringLiteral("uno/due/file.txt"), "x");
    const QString radice = QDir::cleanPath(programma.file(QString()));
    screens::prove::ImpostoElencoVolumi([radice] { return std::vector<platform::Volume>{{radice, radice, false}, {QStringLiteral("/nonexistent-volume"), QString(), false}}; });
    screens::CartellaEsportazione() = programma.file(QStringLiteral("uno"));
    screens::EsportaFile d;
    d.show();
    EXPECT_EQ(d.BackColor(), platform::Rgb(192, 255, 192));
    EXPECT_EQ(d.Caption(), Testo("EsportaFile", "CAPTION"));
    EXPECT_EQ(d.DirEsporta.Text(), programma.file(QStringLiteral("uno")));
    EXPECT_EQ(d.DirectoryOrigine.Root(), radice);
    const QString prima = d.DirEsporta.Text();
    int assente = -1;
    for (int i = 0; i < d.DiscoOrigine.ListCount(); ++i)
        if (d.DiscoOrigine.List(i).contains(QLatin1String("nonexistent")))
            assente = i;
    ASSERT_GE(assente, 0);
    d.DiscoOrigine.setListIndex(assente);
    EXPECT_EQ(d.DirEsporta.Text(), prima) << "an unreadable drive is ignored";
    EXPECT_EQ(d.DirectoryOrigine.Root(), radice);

    d.DirEsporta.setFocus();
    d.DirEsporta.selectAll();
    QTest::keyClicks(&d.DirEsporta, QStringLiteral("  /tmp/a,b.c  "));
    EXPECT_EQ(d.DirEsporta.Text(), QStringLiteral("  /tmp/a,b.c  "));
    d.DirEsporta.LostFocus();
    EXPECT_EQ(d.DirEsporta.Text(), QStringLiteral("/tmp/a,b.c"));
    d.Esporta.Click();
    EXPECT_EQ(screens::CartellaEsportazione(), QStringLiteral("/tmp/a,b.c"));
    d.DirEsporta.setText(QStringLiteral("   "));
    screens::CartellaEsportazione() = QStringLiteral("kept");
    d.Esporta.Click();
    EXPECT_EQ(screens::CartellaEsportazione(), QStringLiteral("kept")) << "an empty path does nothing";
    d.AnnullaNF.Click();
    EXPECT_TRUE(screens::CartellaEsportazione().isEmpty());

    d.DirectoryOrigine.setPath(programma.file(QStringLiteral("uno/due")));
    emit d.DirectoryOrigine.itemActivated(d.DirectoryOrigine.currentItem(), 0);
    EXPECT_EQ(d.DirEsporta.Text(), programma.file(QStringLiteral("uno/due")));
    const QStringList difetti = provaschermi::DifettiDisposizione(d);
    EXPECT_TRUE(difetti.isEmpty()) << difetti.join(u'\n').toStdString();
}

} // namespace
} // namespace provearchivio
