// The programming screen offscreen: its load, the archive tree's node clicks, the choice of a
// parameter file, a map file and a software file, the check boxes' click behaviours, the
// leaving through its timer and its resumption after the link was rebuilt.
#include "AmbienteTaratura.h"

#include "ecu/Stato.h"
#include "ecu/programming/StatoProgrammazione.h"
#include "files/StatoFile.h"
#include "kline/Avvisi.h"
#include "kline/Richieste.h"
#include "kline/StatoLink.h"
#include "kline/Trama.h"
#include "programming/RifiutoMaiuscolo.h"
#include "screens/programming/TaraturaA.h"
#include "shell/File.h"
#include "shell/GestioneVideate.h"
#include "shell/Stato.h"
#include "shell/Testi.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPointer>

#include <gtest/gtest.h>

#include <optional>

namespace taraturaatest {

using namespace programming;
using namespace provataratura;

namespace {

// The case types below hold plain pointers and numbers, which GoogleTest would otherwise print as
// raw bytes. With this overload, found through the namespace of the type, a failure shows the
// case's nome.
template <class Caso>
    requires requires(const Caso &c) { c.nome; }
void PrintTo(const Caso &c, std::ostream *os)
{
    *os << c.nome;
}

// The path in the form the tree and the remembered folder use, with backslashes between the
// folders. Sotto turns it into a path on disk.
const QString Utente = QString::fromLatin1(CartellaUtente);

// One opened screen with its program folder and the shared states it reads. It is a local object
// rather than a GoogleTest fixture, so that a test can choose the edition and the loader level.
// The states are global: a second Schermo in the same test resets them under the first, whose
// screen must not be examined after that.
class Schermo
{
public:
    // Prepares without opening: the screen is built by Apro, so a test can still change files and
    // states that the load reads. What a test puts into the file or programming state must come
    // after this constructor, which resets them.
    explicit Schermo(const char *edizione, int livelloCaricatore = 14)
        : ambiente(QString::fromLatin1(edizione))
    {
        provataratura::CopioTesti(ambiente.cartella);
        ScrivoArchivio(ambiente.cartella);
        files::stato().reset();
        ecu::statoProgrammazione().reset();
        ecu::stato().reset();
        IdentificoEcu(livelloCaricatore);
        // Outside the KPW edition the user archive is shown for an ECU whose data may change.
        kline::stato().CentralinaModificabile = true;
        shell::AzzeroRegistroVideate();
        // A bare form stands in for the main menu, so leaving the screen has something to open
        // without the real menu and what it needs.
        shell::RegistroVideata(QString::fromLatin1(shell::NomeMenuPrincipale),
                               [](QWidget *parent) { return std::make_unique<platform::Form>(parent); });
        screens::RegistroTaraturaA();
    }
    ~Schermo()
    {
        // When the screen has already left and been deleted, the QPointer is null and this delete
        // does nothing.
        delete t.data();
        shell::AzzeroRegistroVideate();
        // Runs the deletions asked with deleteLater, such as that of a screen which left. They
        // would otherwise wait for an event loop that these tests do not run.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        kline::agganci().reset();
        files::stato().reset();
        ecu::statoProgrammazione().reset();
    }
    // The load happens here, in the screen's constructor. The screen is sized but not shown: tests
    // that look at focus, closing or layout call show themselves.
    screens::TaraturaA &Apro()
    {
        t = new screens::TaraturaA;
        t->resize(1100, 760);
        return *t;
    }
    // Loaded with the leaf folder of the user archive chosen.
    screens::TaraturaA &AproSuUtente()
    {
        Apro();
        Clicco(Utente);
        return *t;
    }
    // The key of the node of a folder path.
    QString Nodo(const QString &percorso) const
    {
        // The tree's nodes are counted from 1, and the full path is compared exactly, case and
        // backslashes included.
        for (int i = 1; i <= t->LMappe.nodeCount(); ++i)
            if (t->LMappe.fullPath(t->LMappe.keyAt(i)) == percorso)
                return t->LMappe.keyAt(i);
        // ADD_FAILURE is used because a fatal assertion needs a function returning void. The test
        // goes on with an empty key, so a misspelt path appears first as this failure.
        ADD_FAILURE() << "no node " << percorso.toStdString();
        return QString();
    }
    void Clicco(const QString &percorso) { t->LMappe.NodeClick(Nodo(percorso)); }
    // The row is selected first because the double click acts on the selected file. A failed
    // ASSERT leaves just this helper, and the calling test continues.
    void DoppioClick(platform::FileListBox &lista, const char *nome)
    {
        ASSERT_TRUE(lista.setFileName(QLatin1String(nome))) << nome;
        lista.DblClick();
    }
    // The entries in one string, so that a single comparison checks contents, number and order, as
    // in SW006.S19,SW005.S19.
    QString Lista(const platform::ListBox &lista) const
    {
        QStringList voci;
        for (int i = 0; i < lista.ListCount(); ++i)
            voci << lista.List(i);
        return voci.join(u',');
    }
    // The canonical path resolves symbolic links and dots, so a temporary folder reached through a
    // link still compares equal to the one given by Sotto or Programma.
    QString Cartella(const platform::FileListBox &lista) const
    {
        return QDir(lista.Path()).canonicalPath();
    }
    QString Programma() const { return QDir(ambiente.cartella.path()).canonicalPath(); }
    // From an archive path to the folder on disk: USER_MAPS\LPG becomes USER_MAPS/LPG below the
    // program folder. Qt gives an empty canonical path for a folder that does not exist.
    QString Sotto(const QString &percorso) const
    {
        return QDir(ambiente.cartella.file(QString(percorso).replace(u'\\', u'/'))).canonicalPath();
    }

    provalink::Ambiente ambiente;
    QPointer<screens::TaraturaA> t;
};

// ---- load ------------------------------------------------------------------------------------

TEST(TaraturaALoad, SetsUpTheScreenItsFoldersAndThePeriodicStatusRead)
{
    Schermo s("93 KPW");
    Scrivo(s.ambiente.cartella, QStringLiteral("SOFTWARE\\RECORDS.S19"), {supporto::S2(0xE4000, supporto::Sequenza(4))});
    // Leftovers of an earlier screen, planted so that the load's clearing can be seen: the status
    // word must go from 5 to 0, and the two list positions from 3 and 2 to -1.
    ecu::stato().DatiTempoReale[0].Stato[0] = 5;
    kline::stato().SequenzaMessaggi.PosizioneLista = 3;
    kline::stato().CodaMessaggi.PosizioneLista = 2;
    // It must exist before the screen opens, since the notice about RECORDS.S19 comes up during
    // the load and would otherwise wait for a user.
    supporto::Domande avvisi(false);
    screens::TaraturaA &t = s.Apro();

    EXPECT_EQ(shell::stato().VideataAttiva, shell::CodiceVideata::TaraturaA);
    const kline::StatoLink &l = kline::stato();
    // The status read is the sole periodic message: its frame takes the first place and the second
    // stays empty. Its interval and timeout come from the link's parameters.
    EXPECT_EQ(l.MessaggiCiclici[0], kline::CreoTrama(QByteArray("\x21\xA7", 2)));
    EXPECT_TRUE(l.MessaggiCiclici[1].isEmpty());
    EXPECT_EQ(l.PosCiclico, 0);
    EXPECT_EQ(l.IntervalloCiclico, l.Parametri.Distanza_TP);
    EXPECT_EQ(l.TimeOutCiclico, l.Parametri.Tempo_TP);
    for (const kline::ListaRichieste *lista : {&l.SequenzaMessaggi, &l.CodaMessaggi}) {
        EXPECT_EQ(lista->PosizioneLista, -1);
        EXPECT_EQ(lista->CodiceLista[0], -1);
    }
    EXPECT_EQ(ecu::stato().DatiTempoReale[0].Stato[0], 0);
    // The load keeps the identity of the connected ECU. The resumption tests below depend on this
    // copy, against which the ECU found after a reconnection is compared.
    EXPECT_EQ(l.IdentitaPrecedente.CodiceHardware, QLatin1String(CodiceEcu));
    EXPECT_EQ(l.IdentitaPrecedente.Matricola, QLatin1String(MatricolaEcu));
    EXPECT_EQ(l.IdentitaPrecedente.Codice77, QLatin1String(Codice77Ecu));
    EXPECT_TRUE(t.CosaFaccio.isRunning());
    EXPECT_EQ(t.CosaFaccio.Interval(), 150);
    EXPECT_EQ(t.Operazione, screens::OperazioneTaratura::Nessuna);

    // The first layout: the ECU box and Esci; the loader box and the software list hidden.
    EXPECT_TRUE(t.BoxProg(0).Visible());
    EXPECT_TRUE(t.BoxProg(0).Enabled());
    EXPECT_FALSE(t.BoxProg(1).Visible());
    EXPECT_TRUE(t.Esci.Visible());
    EXPECT_TRUE(t.Esci.Enabled());
    EXPECT_FALSE(t.ElencoSw.Visible());
    EXPECT_FALSE(t.BarraPercentuale.Visible());
    EXPECT_EQ(t.Caption(), QStringLiteral("ECU programming"));
    EXPECT_EQ(t.P_Software.Caption(), QStringLiteral("Send the parameters"));
    EXPECT_EQ(t.Programma.Caption(), QStringLiteral("&Program"));
    EXPECT_EQ(t.StatiMacchina(0).Caption(), QStringLiteral("Any"));
    EXPECT_EQ(t.StatiMacchina(2).Caption(), QStringLiteral("On"));
    for (platform::TextBox *n : {&t.NomeOVQ, &t.NomeMappature, &t.NomeOVQSw})
        EXPECT_TRUE(n->Locked());

    // The folders, the software file without a name line kept and named in one notice, the
    // loader list at CARICATORE.
    for (const char *cartella : {"DVN_MAPS/LIQUID", "USER_MAPS/LIQUID", "USER_MAPS/CNG", "DVN_MAPS/CNG", "SOFTWARE/LIQUID",
                                 "CARICATORE"})
        EXPECT_TRUE(QFileInfo(s.ambiente.cartella.file(QLatin1String(cartella))).isDir()) << cartella;
    EXPECT_TRUE(s.ambiente.cartella.exists(QStringLiteral("SOFTWARE/RECORDS.S19")));
    ASSERT_EQ(avvisi.testi.size(), 1);
    EXPECT_TRUE(avvisi.testi[0].endsWith(QStringLiteral("RECORDS.S19: these files begin with a record instead of the "
                                                        "software's name line. They are left in their folder and "
                                                        "not offered for programming.")))
        << avvisi.testi[0].toStdString();
    // The loader list has a folder of its own, independent of the node chosen in the tree, while
    // the parameter and map lists start at the program folder.
    EXPECT_EQ(s.Cartella(t.ElencoCaricatori), s.Sotto(QStringLiteral("CARICATORE")));

    // No folder remembered: nothing chosen, both lists at the program folder.
    EXPECT_EQ(files::stato().LivelloArchivio, 1);
    EXPECT_TRUE(t.LMappe.selectedKey().isEmpty());
    EXPECT_TRUE(t.CartellaScelta.isEmpty());
    EXPECT_EQ(s.Cartella(t.ListaOVQ), s.Programma());
    EXPECT_EQ(s.Cartella(t.ListaMappature), s.Programma());
    EXPECT_EQ(t.ListaOVQ.Pattern(), QStringLiteral("*.F93"));
    EXPECT_EQ(t.ListaMappature.Pattern(), QStringLiteral("*.A93"));
}

TEST(TaraturaALoad, OutsideKpwNoLiquidFolders)
{
    Schermo s("93");
    // Removed beforehand, so that finding it afterwards could only mean that the load had made it.
    // Under the KPW edition the load test expects the same folder to be there.
    QDir(s.ambiente.cartella.file(QStringLiteral("SOFTWARE/LIQUID"))).removeRecursively();
    s.Apro();
    EXPECT_FALSE(s.ambiente.cartella.exists(QStringLiteral("SOFTWARE/LIQUID")));
    EXPECT_FALSE(s.ambiente.cartella.exists(QStringLiteral("DVN_MAPS/LIQUID")));
}

TEST(TaraturaALoad, OpensAtTheLastProgrammingsFolder)
{
    Schermo s("93 KPW");
    // Set between the constructor, which resets this state, and Apro, which reads it. The load
    // then acts as a click on that node would: folder, root and both lists follow without a click.
    files::stato().PercorsoProgArchivio = Utente;
    screens::TaraturaA &t = s.Apro();
    EXPECT_EQ(t.LMappe.fullPath(t.LMappe.selectedKey()), Utente);
    EXPECT_EQ(t.CartellaScelta, Utente);
    EXPECT_EQ(t.RadiceScelta, QStringLiteral("USER_MAPS"));
    EXPECT_EQ(s.Lista(t.ListaOVQ), QStringLiteral("SET1.F93,SET2.F93"));
    EXPECT_EQ(s.Lista(t.ListaMappature), QStringLiteral("ALONE.A93,SET1.A93"));
}

TEST(TaraturaALoad, LoaderBelowLevel14LeavesTheEcuBoxDisabled)
{
    // The two levels on either side of the limit: 13 leaves the box disabled and the tree without
    // focus, 14 enables the box and puts the focus in the tree. The focus is looked at after show.
    Schermo s("93 KPW", 13);
    screens::TaraturaA &t = s.Apro();
    EXPECT_FALSE(t.BoxProg(0).Enabled());
    t.show();
    EXPECT_NE(t.focusWidget(), &t.LMappe);

    // From here the shared states belong to this second screen, so the first is not examined
    // again.
    Schermo pieno("93 KPW", 14);
    screens::TaraturaA &u = pieno.Apro();
    u.show();
    EXPECT_EQ(u.focusWidget(), &u.LMappe);
}

// ---- node clicks -----------------------------------------------------------------------------

struct CasoNodo
{
    const char *nome;
    const char *percorso;
    // Empty when the node is not a leaf. The lists are then expected at the program folder, and
    // double clicks in them choose nothing.
    const char *cartella;        // CartellaScelta
    const char *radice;          // RadiceScelta
    const char *sottocartella;   // SottocartellaSoftware
};

class ClickNodo : public testing::TestWithParam<CasoNodo>
{
};

TEST_P(ClickNodo, EmptiesTheChoiceAndPointsTheLists)
{
    const CasoNodo &c = GetParam();
    Schermo s("93 KPW");
    screens::TaraturaA &t = s.Apro();
    // Names, ticks and paths are filled with values that the click must remove; on a fresh screen
    // they would be empty already and the checks below would prove nothing.
    t.NomeOVQ.setText(QStringLiteral("X.F93"));
    t.NomeMappature.setText(QStringLiteral("X.A93"));
    t.NomeOVQSw.setText(QStringLiteral("SW006.S19"));
    // setQuietly changes the value without running the box's click behaviour, which would alter
    // the names just set.
    for (platform::CheckBox *b : {&t.P_Software, &t.P_Mappatura})
        platform::setQuietly(*b, [b] { b->setValue(1); });
    t.Segnalazione1.setCaption(QStringLiteral("kept"));
    ecu::statoProgrammazione().PercorsoParametri = QStringLiteral("P");
    ecu::statoProgrammazione().PercorsoSoftware = QStringLiteral("S");

    s.Clicco(QString::fromLatin1(c.percorso));
    EXPECT_EQ(t.CartellaScelta, QLatin1String(c.cartella));
    EXPECT_EQ(t.RadiceScelta, QLatin1String(c.radice));
    EXPECT_EQ(t.SottocartellaSoftware, QLatin1String(c.sottocartella));
    // The first character tells an empty path from a real one: for the node USER_MAPS it is the
    // closing zero, so the program folder is expected.
    const QString attesa = *c.cartella ? s.Sotto(QLatin1String(c.cartella)) : s.Programma();
    EXPECT_EQ(s.Cartella(t.ListaOVQ), attesa);
    EXPECT_EQ(s.Cartella(t.ListaMappature), attesa);
    for (platform::TextBox *n : {&t.NomeOVQ, &t.NomeMappature, &t.NomeOVQSw})
        EXPECT_TRUE(n->Text().isEmpty());
    EXPECT_EQ(t.P_Software.Value(), 0);
    EXPECT_EQ(t.P_Mappatura.Value(), 0);
    // Unchecked without their click behaviour.
    EXPECT_EQ(t.Segnalazione1.Caption(), QStringLiteral("kept"));
    EXPECT_TRUE(ecu::statoProgrammazione().PercorsoParametri.isEmpty());
    EXPECT_TRUE(ecu::statoProgrammazione().PercorsoSoftware.isEmpty());
}

// The root gives nothing; a node below it gives its root; a leaf gives its folder too. The LIQUID
// subfolder is set from the branch alone: USER_MAPS\LIQUID\FIAT has children and so no folder, yet
// it already yields LIQUID\.
INSTANTIATE_TEST_SUITE_P(
    Tree, ClickNodo,
    testing::Values(CasoNodo{"Root", "USER_MAPS", "", "", ""},
                    CasoNodo{"FuelWithChildren", "USER_MAPS\\LPG", "", "USER_MAPS", ""},
                    CasoNodo{"UserLeaf", CartellaUtente, CartellaUtente, "USER_MAPS", ""},
                    CasoNodo{"EditionLeaf", CartellaEdizione, CartellaEdizione, "DVN_MAPS", ""},
                    CasoNodo{"LiquidBrandWithChildren", "USER_MAPS\\LIQUID\\FIAT", "", "USER_MAPS", "LIQUID\\"},
                    CasoNodo{"LiquidLeaf", CartellaLiquid, CartellaLiquid, "USER_MAPS", "LIQUID\\"}),
    NomeCaso{});

TEST(TaraturaAChoice, EnterInTheTreeActsOnTheSelectedNode)
{
    Schermo s("93 KPW");
    screens::TaraturaA &t = s.Apro();
    // Selecting the node does not click it, so the folder checked below comes from the Enter key.
    t.LMappe.selectNode(s.Nodo(Utente));
    int tasto = 13;
    t.LMappe.KeyPress(tasto);
    // The key is passed by reference, and the handler sets it to 0 to mark it as used.
    EXPECT_EQ(tasto, 0);
    EXPECT_EQ(t.CartellaScelta, Utente);
}

// ---- parameter and map files ----------------------------------------------------------------

struct CasoParametri
{
    const char *nome;
    const char *edizione;
    const char *file;
    const char *mappePrima;
    int pMappaturaPrima;
    const char *mappeAttese;
    int pMappaturaAttesa;
};

// Empty because the edition differs from case to case: the body builds its Schermo from the
// parameter, which a member of the fixture could not do as simply.
class SceltaParametri : public testing::TestWithParam<CasoParametri>
{
};

TEST_P(SceltaParametri, NamesTheFileItsMapTwinAndTheSoftware)
{
    const CasoParametri &c = GetParam();
    Schermo s(c.edizione);
    screens::TaraturaA &t = s.AproSuUtente();
    // The state before the pick: maps named and ticked as the case says, software ticked. The
    // message is set to show that the pick changes the boxes without their click behaviours, which
    // clear it.
    t.NomeMappature.setText(QLatin1String(c.mappePrima));
    platform::setQuietly(t.P_Mappatura, [&] { t.P_Mappatura.setValue(c.pMappaturaPrima); });
    platform::setQuietly(t.ProgCentralina, [&] { t.ProgCentralina.setValue(1); });
    t.Segnalazione1.setCaption(QStringLiteral("kept"));

    s.DoppioClick(t.ListaOVQ, c.file);
    EXPECT_EQ(t.NomeOVQ.Text(), QLatin1String(c.file));
    EXPECT_EQ(t.P_Software.Value(), 1);
    EXPECT_EQ(t.NomeMappature.Text(), QLatin1String(c.mappeAttese));
    EXPECT_EQ(t.P_Mappatura.Value(), c.pMappaturaAttesa);
    EXPECT_EQ(t.NomeOVQSw.Text(), QStringLiteral("SW006.S19"));
    // Both software files for this ECU are listed, version 006 before 005, and the first is the
    // one proposed.
    EXPECT_EQ(s.Lista(t.ElencoSw), QStringLiteral("SW006.S19,SW005.S19"));
    EXPECT_EQ(t.CodiceCentralina, QLatin1String(CodiceEcu));
    EXPECT_EQ(t.ProgCentralina.Value(), 1);
    // The identifier of the proposed software split over three labels: V93AA, 006 and 001, with
    // the middle one in red. The first two captions end in a blank that separates them from the
    // next.
    EXPECT_EQ(t.Versione(0).Caption(), QStringLiteral("V93AA "));
    EXPECT_EQ(t.Versione(1).Caption(), QStringLiteral("006 "));
    EXPECT_EQ(t.Versione(2).Caption(), QStringLiteral("001"));
    EXPECT_EQ(t.Versione(1).ForeColor(), platform::Rgb(255, 0, 0));
    // The labels follow one another from left to right, starting at the left edge of the software
    // list.
    EXPECT_LT(t.Versione(0).x(), t.Versione(1).x());
    EXPECT_LT(t.Versione(1).x(), t.Versione(2).x());
    EXPECT_EQ(t.Versione(0).x(), t.ElencoSw.x());
    for (platform::TextBox *n : {&t.NomeOVQ, &t.NomeMappature, &t.NomeOVQSw})
        EXPECT_EQ(n->toolTip(), n->Text());
    // The boxes were set without their click behaviours.
    EXPECT_EQ(t.Segnalazione1.Caption(), QStringLiteral("kept"));
}

// Outside KPW the tick follows the twin: SET1 takes it from 0 to 1, SET2 from 1 to 0. In the KPW
// edition a pick can remove the tick but does not set it: with a twin 0 stays 0 and 1 stays 1,
// without a twin it becomes 0.
INSTANTIATE_TEST_SUITE_P(
    Lists, SceltaParametri,
    testing::Values(CasoParametri{"OutsideKpwTwinNamedAndChecked", "93", "SET1.F93", "", 0, "SET1.A93", 1},
                    CasoParametri{"OutsideKpwNoTwinClearedAndUnchecked", "93", "SET2.F93", "OLD.A93", 1, "", 0},
                    CasoParametri{"KpwTwinIntoAnEmptyNameBoxLeftAsItIs", "93 KPW", "SET1.F93", "", 0, "SET1.A93", 0},
                    // The maps named before (another set's) do not stay beside this set's
                    // parameters: the pick names its own twin, or none; the tick stays the
                    // installer's while there are maps to send.
                    CasoParametri{"KpwTheMapsFollowThePick", "93 KPW", "SET1.F93", "ALONE.A93", 1, "SET1.A93", 1},
                    CasoParametri{"KpwNoTwinNoMaps", "93 KPW", "SET2.F93", "", 1, "", 0},
                    CasoParametri{"KpwNoTwinTheMapsBeforeGo", "93 KPW", "SET2.F93", "ALONE.A93", 1, "", 0}),
    NomeCaso{});

TEST(TaraturaAChoice, NoSoftwareForTheEcuUnchecksTheSoftwareBox)
{
    Schermo s("93 KPW");
    screens::TaraturaA &t = s.Apro();
    // Changed once the screen is open, so the empty result shows that the proposal follows the
    // identity present now and not one remembered at the load.
    kline::stato().IdentificazioneECU.CodiceHardware = QStringLiteral("QN999999000000");
    s.Clicco(Utente);
    // Ticked beforehand so that its removal is visible. In SceltaParametri, where a software is
    // found, the same tick survives the pick.
    platform::setQuietly(t.ProgCentralina, [&] { t.ProgCentralina.setValue(1); });
    s.DoppioClick(t.ListaOVQ, "SET1.F93");
    EXPECT_TRUE(t.NomeOVQSw.Text().isEmpty());
    EXPECT_EQ(t.ProgCentralina.Value(), 0);
    EXPECT_EQ(t.ElencoSw.ListCount(), 0);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(t.Versione(i).Caption().isEmpty());
}

TEST(TaraturaAChoice, LiquidLeafTakesTheLiquidSoftware)
{
    Schermo s("93 KPW");
    screens::TaraturaA &t = s.Apro();
    s.Clicco(QString::fromLatin1(CartellaLiquid));
    // The same ECU as in the other tests, so the different software name comes from the branch of
    // the chosen leaf.
    s.DoppioClick(t.ListaOVQ, "LIQ1.F93");
    EXPECT_EQ(t.NomeOVQSw.Text(), QStringLiteral("LQ006.S19"));
    EXPECT_EQ(t.Versione(1).Caption(), QStringLiteral("006 "));
}

// ---- a blank identifier that cannot be replaced ----------------------------------------------

struct CasoNonSuggerito
{
    const char *nome;
    QStringList immagine;       // the lines of the parameter image
    int recordGemello;          // records of the parameter file beside it (0: none)
    const char *motivo;         // [SEGNALAZIONI] key of the reason
    bool nominaGemello;         // the reason names the parameter file beside, not the image
    // As text, in the form the message shows it: the number of records found, or the address of
    // the byte that is lacking.
    const char *valore;         // the reason's second value
};

class NonSuggerito : public testing::TestWithParam<CasoNonSuggerito>
{
};

// A parameter file whose identifier is eleven NULs that cannot be given the default one is
// suggested nothing, and the status line tells why, naming the picked file and the one the
// reason is about as they are on disk, the rest in capitals like the screen's refusals. Both
// files stay as they were; the next pick takes the notice off.
TEST_P(NonSuggerito, TheReasonIsShownNamingTheFileAndTheNextPickTakesItOff)
{
    const CasoNonSuggerito &c = GetParam();
    Schermo s("93 KPW");
    const QString base = Utente + QStringLiteral("\\Vuoto");
    const QString immagine = shell::PercorsoProgramma(base + QStringLiteral(".F93"));
    const QString gemello = shell::PercorsoProgramma(base + shell::edizione().EstParametri);
    Scrivo(s.ambiente.cartella, base + QStringLiteral(".F93"), c.immagine);
    // The parameter file is made of identical lines, since the number of its records is what this
    // case is about. With 0 no file is written.
    if (c.recordGemello > 0)
        Scrivo(s.ambiente.cartella, base + shell::edizione().EstParametri,
               QStringList(c.recordGemello, QStringLiteral("000000")));
    // A file that cannot be opened reads as empty. In the case without a parameter file both
    // readings are therefore empty, and bytes written there by the pick would make them differ.
    auto leggo = [](const QString &percorso) {
        QFile f(percorso);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray primaImmagine = leggo(immagine), primaGemello = leggo(gemello);

    screens::TaraturaA &t = s.AproSuUtente();
    platform::setQuietly(t.ProgCentralina, [&] { t.ProgCentralina.setValue(1); });
    s.DoppioClick(t.ListaOVQ, "Vuoto.F93");
    EXPECT_EQ(t.NomeOVQ.Text(), QStringLiteral("Vuoto.F93"));
    EXPECT_TRUE(t.NomeOVQSw.Text().isEmpty());
    EXPECT_EQ(t.ElencoSw.ListCount(), 0);
    EXPECT_EQ(t.ProgCentralina.Value(), 0);

    // The texts are looked up before they are compared, so that a missing entry is told as such
    // and not as a difference in the long caption.
    ASSERT_TRUE(shell::EsisteTesto(QStringLiteral("TaraturaA"), QStringLiteral("SOFTWARENONSUGGERITO")));
    const QString mostrato = shell::PercorsoMostrato(immagine);
    const QString nominato = shell::PercorsoMostrato(c.nominaGemello ? gemello : immagine);
    const QString motivo = shell::TestoSegnalazioni(c.motivo, {nominato, QLatin1String(c.valore)});
    ASSERT_FALSE(motivo.startsWith(u'['));
    const QString testo = t.Segnalazione1.Caption();
    EXPECT_EQ(testo, RifiutoMaiuscolo(shell::CompongoTesto(QStringLiteral("TaraturaA"),
                                                           QStringLiteral("SOFTWARENONSUGGERITO"), {mostrato, motivo}),
                                      {immagine, gemello}));
    EXPECT_TRUE(testo.contains(mostrato)) << testo.toStdString();
    EXPECT_TRUE(testo.contains(nominato)) << testo.toStdString();
    // The two paths are cut out first, because Vuoto.F93 has small letters and would fail the
    // comparison with capitals. What is left must not be blank, so a caption made of paths alone
    // fails too. When both paths are the same, the first removal takes out every occurrence.
    QString parole = testo;
    parole.remove(mostrato).remove(nominato);
    EXPECT_FALSE(parole.trimmed().isEmpty());
    EXPECT_EQ(parole, parole.toUpper());
    EXPECT_EQ(leggo(immagine), primaImmagine);
    EXPECT_EQ(leggo(gemello), primaGemello);

    s.DoppioClick(t.ListaOVQ, "SET1.F93");
    EXPECT_TRUE(t.Segnalazione1.Caption().isEmpty());
    EXPECT_EQ(t.NomeOVQSw.Text(), QStringLiteral("SW006.S19"));
}

// In the second case the record holds 4 + 11 = 15 bytes from 0xE0000. The eleven zero bytes of the
// identifier fill 0xE0004 to 0xE000E, which is the last byte, so the closing zero would be at
// 0xE000F, the address the reason names. In the first case the five lines of the parameter file
// give the value 5.
INSTANTIATE_TEST_SUITE_P(
    Reasons, NonSuggerito,
    testing::Values(
        // The image takes the identifier, the parameter file beside it ends before record 8.
        CasoNonSuggerito{"ParameterFileBesideTooShort", ImmagineParametri(QByteArray(11, '\0')), 5,
                         "RECORD_IDENTIFICATIVO", true, "5"},
        // The image's record ends before the identifier's closing zero byte.
        CasoNonSuggerito{"ImageWithoutTheZeroByte",
                         {supporto::S2(0xE0000, QByteArray("\x12\x34\x00\x00", 4) + QByteArray(11, '\0'))}, 0,
                         "INDIRIZZO_IDENTIFICATIVO", false, "0xE000F"}),
    NomeCaso{});

TEST(TaraturaAChoice, DoubleClickWithoutAChosenLeafDoesNothing)
{
    Schermo s("93 KPW");
    // The files lie in the program folder itself, where the lists point while no leaf is chosen.
    // There is thus something to double-click, and the refusal is due to the missing folder.
    Scrivo(s.ambiente.cartella, QStringLiteral("LOOSE.F93"), ImmagineParametri("V93AA005001"));
    Scrivo(s.ambiente.cartella, QStringLiteral("LOOSE.A93"), {QStringLiteral("000000")});
    screens::TaraturaA &t = s.Apro();
    s.Clicco(QStringLiteral("USER_MAPS\\LPG"));
    s.DoppioClick(t.ListaOVQ, "LOOSE.F93");
    s.DoppioClick(t.ListaMappature, "LOOSE.A93");
    // With no row selected the double click has no file to act on and must leave the names empty
    // as well.
    t.ListaOVQ.setCurrentRow(-1);
    t.ListaOVQ.DblClick();
    EXPECT_TRUE(t.NomeOVQ.Text().isEmpty());
    EXPECT_TRUE(t.NomeMappature.Text().isEmpty());
    EXPECT_EQ(t.P_Software.Value(), 0);
    EXPECT_EQ(t.P_Mappatura.Value(), 0);
}

TEST(TaraturaAChoice, MapDoubleClickChecksTheMapsWithTheirClickBehaviour)
{
    Schermo s("93 KPW");
    screens::TaraturaA &t = s.AproSuUtente();
    t.Segnalazione1.setCaption(QStringLiteral("old"));
    // Enter in the list chooses as the double click does.
    ASSERT_TRUE(t.ListaMappature.setFileName(QStringLiteral("ALONE.A93")));
    int tasto = 13;
    // The box was unticked, so this choice changes its value and the click behaviour runs with it.
    t.ListaMappature.KeyPress(tasto);
    EXPECT_EQ(t.NomeMappature.Text(), QStringLiteral("ALONE.A93"));
    EXPECT_EQ(t.P_Mappatura.Value(), 1);
    // The click behaviour: the message cleared, the parameter name of the same base.
    EXPECT_TRUE(t.Segnalazione1.Caption().isEmpty());
    // The name is composed from the base of the map file: the user folder holds no ALONE.F93.
    EXPECT_EQ(t.NomeOVQ.Text(), QStringLiteral("ALONE.F93"));
    EXPECT_EQ(t.ListaMappature.toolTip(), QStringLiteral("ALONE.A93"));

    // Maps already checked: no click behaviour, the parameter file of the list with the base.
    Schermo u("93 KPW");
    screens::TaraturaA &v = u.Apro();
    u.Clicco(Utente);
    // Ticked in advance, so the choice leaves the value as it is and no click behaviour follows.
    // The parameter name must then be filled by the choice itself.
    platform::setQuietly(v.P_Mappatura, [&] { v.P_Mappatura.setValue(1); });
    u.DoppioClick(v.ListaMappature, "SET1.A93");
    EXPECT_EQ(v.NomeMappature.Text(), QStringLiteral("SET1.A93"));
    EXPECT_EQ(v.NomeOVQ.Text(), QStringLiteral("SET1.F93"));
}

// ---- check boxes -----------------------------------------------------------------------------

enum class Casella { Parametri, Mappe, Software };

// The defaults are an unticked box and an empty name, so a case writes just what differs. The
// software name serves as a starting value; the test does not compare it afterwards.
struct StatoCaselle
{
    int pSoftware = 0, pMappatura = 0, progCentralina = 0;
    const char *nomeOVQ = "", *nomeMappature = "", *nomeSw = "";
};

// A starting state, the box the user clicks and the state expected after it. The direction of the
// click follows from prima: a box at 0 is being ticked, one at 1 unticked.
struct CasoCasella
{
    const char *nome;
    const char *edizione;
    Casella casella;
    StatoCaselle prima;
    StatoCaselle dopo;
    bool messaggioCancellato;
};

class Caselle : public testing::TestWithParam<CasoCasella>
{
};

TEST_P(Caselle, AUserClickRunsTheBoxsBehaviour)
{
    const CasoCasella &c = GetParam();
    Schermo s(c.edizione);
    screens::TaraturaA &t = s.AproSuUtente();
    t.NomeOVQ.setText(QLatin1String(c.prima.nomeOVQ));
    t.NomeMappature.setText(QLatin1String(c.prima.nomeMappature));
    t.NomeOVQSw.setText(QLatin1String(c.prima.nomeSw));
    // In the order of the Casella values, which are used as indexes into this array. A new value
    // or a change of order must be made in both places.
    platform::CheckBox *caselle[] = {&t.P_Software, &t.P_Mappatura, &t.ProgCentralina};
    const int valori[] = {c.prima.pSoftware, c.prima.pMappatura, c.prima.progCentralina};
    for (int i = 0; i < 3; ++i)
        platform::setQuietly(*caselle[i], [&] { caselle[i]->setValue(valori[i]); });
    t.Segnalazione1.setCaption(QStringLiteral("old"));
    // A file is selected in the list, yet in the cases without a parameter name the name box must
    // stay empty: the selection does not fill it.
    t.ListaOVQ.setFileName(QStringLiteral("SET2.F93"));

    // A real click turns the box over first and runs the behaviour after that. A box ticked
    // without the name it needs therefore ends at 0 again, taken back by the behaviour.
    caselle[int(c.casella)]->click();
    EXPECT_EQ(t.P_Software.Value(), c.dopo.pSoftware);
    EXPECT_EQ(t.P_Mappatura.Value(), c.dopo.pMappatura);
    EXPECT_EQ(t.ProgCentralina.Value(), c.dopo.progCentralina);
    EXPECT_EQ(t.NomeOVQ.Text(), QLatin1String(c.dopo.nomeOVQ));
    EXPECT_EQ(t.NomeMappature.Text(), QLatin1String(c.dopo.nomeMappature));
    // Ticking a box clears the message, even when the tick is then taken back; unticking leaves
    // it.
    EXPECT_EQ(t.Segnalazione1.Caption().isEmpty(), c.messaggioCancellato);
    // A behaviour may change the other boxes, and all three must still accept clicks when it has
    // finished.
    for (platform::CheckBox *b : caselle)
        EXPECT_TRUE(b->Enabled());
}

TEST_P(Caselle, ADisabledBoxChangedFromCodeRunsNothing)
{
    const CasoCasella &c = GetParam();
    Schermo s(c.edizione);
    screens::TaraturaA &t = s.AproSuUtente();
    t.NomeOVQ.setText(QLatin1String(c.prima.nomeOVQ));
    t.NomeMappature.setText(QLatin1String(c.prima.nomeMappature));
    platform::CheckBox *caselle[] = {&t.P_Software, &t.P_Mappatura, &t.ProgCentralina};
    const int valori[] = {c.prima.pSoftware, c.prima.pMappatura, c.prima.progCentralina};
    for (int i = 0; i < 3; ++i)
        platform::setQuietly(*caselle[i], [&] { caselle[i]->setValue(valori[i]); });
    t.Segnalazione1.setCaption(QStringLiteral("old"));
    platform::CheckBox &b = *caselle[int(c.casella)];
    // The value is turned over, 0 to 1 or 1 to 0, as a click would do, but from code. The other
    // boxes, the names and the message must not react.
    platform::setQuietly(b, [&] { b.setValue(1 - valori[int(c.casella)]); });
    for (int i = 0; i < 3; ++i)
        if (i != int(c.casella)) {
            EXPECT_EQ(caselle[i]->Value(), valori[i]);
        }
    EXPECT_EQ(t.NomeOVQ.Text(), QLatin1String(c.prima.nomeOVQ));
    EXPECT_EQ(t.NomeMappature.Text(), QLatin1String(c.prima.nomeMappature));
    EXPECT_EQ(t.Segnalazione1.Caption(), QStringLiteral("old"));
}

// Ticking composes names from the base without looking for the file: SET2.XYZ becomes SET2.F93 and
// brings SET2.A93, though a pick of SET2.F93 finds no twin. Outside KPW the maps go on and off
// with the parameters, while in KPW ticked maps outlive them. A map name of one blank counts as
// none, and the blank stays in its box.
INSTANTIATE_TEST_SUITE_P(
    Boxes, Caselle,
    testing::Values(
        CasoCasella{"ParametersOnOutsideKpwCouplesTheMaps", "93", Casella::Parametri, {0, 0, 0, "SET2.XYZ"},
                    {1, 1, 0, "SET2.F93", "SET2.A93"}, true},
        CasoCasella{"ParametersOnKpwNamesTheMapsOnlyIntoAnEmptyBox", "93 KPW", Casella::Parametri,
                    {0, 0, 0, "SET2.F93", "ALONE.A93"}, {1, 0, 0, "SET2.F93", "ALONE.A93"}, true},
        CasoCasella{"ParametersOnKpwEmptyMapBox", "93 KPW", Casella::Parametri, {0, 0, 0, "SET2.F93"},
                    {1, 0, 0, "SET2.F93", "SET2.A93"}, true},
        CasoCasella{"ParametersOnWithoutNameOutsideKpwUnchecksBoth", "93", Casella::Parametri,
                    {0, 1, 0, "", "ALONE.A93"}, {0, 0, 0, "", "ALONE.A93"}, true},
        CasoCasella{"ParametersOnWithoutNameKpwKeepsTheMaps", "93 KPW", Casella::Parametri, {0, 1, 0, "", "ALONE.A93"},
                    {0, 1, 0, "", "ALONE.A93"}, true},
        CasoCasella{"ParametersOffOutsideKpwClearsTheMaps", "93", Casella::Parametri,
                    {1, 1, 0, "SET1.F93", "SET1.A93"}, {0, 0, 0, "", ""}, false},
        CasoCasella{"ParametersOffKpwKeepsCheckedMaps", "93 KPW", Casella::Parametri,
                    {1, 1, 0, "SET1.F93", "SET1.A93"}, {0, 1, 0, "", "SET1.A93"}, false},
        CasoCasella{"ParametersOffKpwClearsUncheckedMaps", "93 KPW", Casella::Parametri,
                    {1, 0, 0, "SET1.F93", "SET1.A93"}, {0, 0, 0, "", ""}, false},
        CasoCasella{"MapsOnNamesTheParameterImageOfTheirBase", "93 KPW", Casella::Mappe, {0, 0, 0, "", "ALONE.A93"},
                    {0, 1, 0, "ALONE.F93", "ALONE.A93"}, true},
        CasoCasella{"MapsOnWithCheckedParametersKeepsTheirName", "93 KPW", Casella::Mappe,
                    {1, 0, 0, "SET2.F93", "ALONE.A93"}, {1, 1, 0, "SET2.F93", "ALONE.A93"}, true},
        CasoCasella{"MapsOnWithoutNameUnchecks", "93 KPW", Casella::Mappe, {0, 0, 0, "SET2.F93", " "},
                    {0, 0, 0, "SET2.F93", " "}, true},
        CasoCasella{"MapsOffClearsTheParametersWhenUnchecked", "93 KPW", Casella::Mappe,
                    {0, 1, 0, "ALONE.F93", "ALONE.A93"}, {0, 0, 0, "", ""}, false},
        CasoCasella{"MapsOffKeepsCheckedParameters", "93 KPW", Casella::Mappe, {1, 1, 0, "SET1.F93", "SET1.A93"},
                    {1, 0, 0, "SET1.F93", ""}, false},
        CasoCasella{"SoftwareOnWithoutNameUnchecks", "93 KPW", Casella::Software, {0, 0, 0}, {0, 0, 0}, true},
        CasoCasella{"SoftwareOnWithName", "93 KPW", Casella::Software, {0, 0, 0, "", "", "SW006.S19"},
                    {0, 0, 1}, true}),
    NomeCaso{});

TEST(TaraturaAChoice, UncheckingTheParametersPointsBothListsAtTheFolderAgain)
{
    Schermo s("93 KPW");
    screens::TaraturaA &t = s.AproSuUtente();
    s.DoppioClick(t.ListaOVQ, "SET1.F93");
    // The pick has ticked the box, so this click unticks it.
    t.P_Software.click();
    // The selection is dropped while the folder stays, so the user can pick again without going
    // back to the tree.
    EXPECT_EQ(t.ListaOVQ.ListIndex(), -1);
    EXPECT_EQ(s.Cartella(t.ListaOVQ), s.Sotto(Utente));
    EXPECT_EQ(s.Cartella(t.ListaMappature), s.Sotto(Utente));
}

// ---- other software ------------------------------------------------------------------------

TEST(TaraturaAChoice, AnotherSoftwareTakenFromTheList)
{
    Schermo s("93 KPW");
    screens::TaraturaA &t = s.AproSuUtente();
    s.DoppioClick(t.ListaOVQ, "SET1.F93");
    // The button and the list take each other's place: opening the list hides and disables the
    // button, and closing it brings the button back.
    t.Avanzate.Click();
    EXPECT_TRUE(t.ElencoSw.Visible());
    EXPECT_TRUE(t.ElencoSw.Enabled());
    EXPECT_FALSE(t.Avanzate.Visible());
    EXPECT_FALSE(t.Avanzate.Enabled());

    // Entry 1 is SW005.S19, because the list begins with SW006.S19. Moving the selection updates
    // the tool tip; the software changes when Enter takes the entry.
    t.ElencoSw.setListIndex(1);
    EXPECT_EQ(t.ElencoSw.toolTip(), QStringLiteral("SW005.S19"));
    t.Segnalazione1.setCaption(QStringLiteral("old"));
    int tasto = 13;
    t.ElencoSw.KeyPress(tasto);
    EXPECT_EQ(t.NomeOVQSw.Text(), QStringLiteral("SW005.S19"));
    // Taking an entry also ticks the software box, which this test had not touched.
    EXPECT_EQ(t.ProgCentralina.Value(), 1);
    EXPECT_TRUE(t.Segnalazione1.Caption().isEmpty());
    EXPECT_EQ(t.Versione(1).Caption(), QStringLiteral("005 "));
    EXPECT_FALSE(t.ElencoSw.Visible());
    EXPECT_TRUE(t.Avanzate.Visible());
    EXPECT_TRUE(t.Avanzate.Enabled());

    // Leaving the list closes it too, with nothing taken.
    t.Avanzate.Click();
    // SW006.S19 is selected but not taken: losing the focus closes the list, and the name stays at
    // SW005.S19.
    t.ElencoSw.setListIndex(0);
    t.ElencoSw.LostFocus();
    EXPECT_EQ(t.NomeOVQSw.Text(), QStringLiteral("SW005.S19"));
    EXPECT_FALSE(t.ElencoSw.Visible());
    EXPECT_TRUE(t.Avanzate.Visible());
}

// ---- leaving ---------------------------------------------------------------------------------

TEST(TaraturaALeaving, EsciEscAndTheCloseAskTheTimerWhichShowsTheMenu)
{
    // A way of asking to leave and whether it must succeed. The action makes the request; the loop
    // below lets the timer carry it out.
    struct Caso
    {
        const char *nome;
        std::function<void(screens::TaraturaA &)> azione;
        bool esce;
    };
    const Caso casi[] = {
        {"Esci", [](screens::TaraturaA &t) { t.Esci.Click(); }, true},
        {"Esc", [](screens::TaraturaA &t) {
             int tasto = 27;
             t.KeyDown(tasto, 0);
         }, true},
        {"ShiftEsc", [](screens::TaraturaA &t) {
             int tasto = 27;
             // The second argument is the state of the modifier keys: with Shift held, Esc is not
             // a request to leave.
             t.KeyDown(tasto, 1);
         }, false},
        {"EscWithEsciDisabled", [](screens::TaraturaA &t) {
             t.Esci.setEnabled(false);
             int tasto = 27;
             t.KeyDown(tasto, 0);
         }, false},
        {"WindowClose", [](screens::TaraturaA &t) { EXPECT_FALSE(t.close()); }, true},
        {"EsciWhileAnotherOperationIsAsked", [](screens::TaraturaA &t) {
             // A request already waiting is not overwritten by Esci. It is put back to Nessuna
             // before the action ends, or the timer steps below would start a programming.
             t.Operazione = screens::OperazioneTaratura::ProgrammoCentralina;
             t.Esci.Click();
             EXPECT_EQ(t.Operazione, screens::OperazioneTaratura::ProgrammoCentralina);
             t.Operazione = screens::OperazioneTaratura::Nessuna;
         }, false},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        // Built anew for each case, since a case that leaves destroys its screen and opens the
        // menu.
        Schermo s("93 KPW");
        screens::TaraturaA &t = s.Apro();
        t.show();
        c.azione(t);
        EXPECT_EQ(t.Operazione, c.esce ? screens::OperazioneTaratura::Esco : screens::OperazioneTaratura::Nessuna);
        EXPECT_TRUE(t.isVisible());
        // A request outstanding: the timer waits.
        kline::stato().PossoInviare = false;
        t.CosaFaccio.elapse();
        EXPECT_EQ(t.Operazione, c.esce ? screens::OperazioneTaratura::Esco : screens::OperazioneTaratura::Nessuna);
        kline::stato().PossoInviare = true;
        t.CosaFaccio.elapse();
        // The screen that left is deleted later, not within its own timer's handler. This carries
        // the deletion out, so that the QPointer below can be seen null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(s.t.isNull(), c.esce);
        EXPECT_EQ(shell::MenuCaricato() != nullptr, c.esce);
        // The reference t is valid just in the cases that stay; after a departure the object is
        // gone, and s.t is what can be asked.
        if (!c.esce) {
            EXPECT_EQ(t.Operazione, screens::OperazioneTaratura::Nessuna);
        }
    }
}

// ---- the engine running -------------------------------------------------------------------

// A model-93 ECU whose engine runs refuses the run the installer asked for, and the text (in
// capitals, as every refusal of the screen) names that run: the loader's is not told as a software programming.
TEST(TaraturaAMotore, EngineRunning_TheRefusalNamesTheRunAsked)
{
    // A press of the run asked, the engine running, leaves the caption of chiave.
    auto rifiuto = [](int operazione, int progCentralina, const char *chiave) {
        SCOPED_TRACE(chiave);
        Schermo s("93 KPW");
        screens::TaraturaA &t = s.Apro();
        // With the same operation this box decides which text is expected: SEGNALAZIONE1.0 when it
        // is ticked, SEGNALAZIONE1.1 when it is not. The loader's refusal has a key of its own
        // even with the box ticked.
        platform::setQuietly(t.ProgCentralina, [&] { t.ProgCentralina.setValue(progCentralina); });
        auto &parole = ecu::stato().DatiTempoReale[0].Stato;
        // The status words are set after Apro, because the load clears the first of them.
        parole[0] = 2;
        parole[1] = 1;
        kline::stato().TipoProdottoECU = 1;
        kline::stato().PossoInviare = true;
        t.Operazione = operazione;
        // Called directly and not through the timer, so that one call corresponds to one press.
        t.EseguoOperazione();
        // The refused request is dropped; left in place, it would be tried again at the next tick
        // of the timer.
        EXPECT_EQ(t.Operazione, screens::OperazioneTaratura::Nessuna);
        const QString testo = shell::LeggoTesto(QStringLiteral("TaraturaA"), QLatin1String(chiave));
        EXPECT_FALSE(testo.startsWith(u'['));
        EXPECT_EQ(t.Segnalazione1.Caption(), testo.toUpper());
        // Put back by hand, so that the next call of the lambda starts from the same product type.
        kline::stato().TipoProdottoECU = 0;
    };
    rifiuto(screens::OperazioneTaratura::ProgrammoCaricatore, 1, "MOTORECARICATORE");
    rifiuto(screens::OperazioneTaratura::ProgrammoCentralina, 1, "SEGNALAZIONE1.0");
    rifiuto(screens::OperazioneTaratura::ProgrammoCentralina, 0, "SEGNALAZIONE1.1");
}

// The loader button is as wide as its caption needs in either language: the Italian one is
// not cut off.
TEST(TaraturaALayout, TheLoaderButtonFitsItsCaptionInBothLanguages)
{
    for (const char *lingua : {"INGLESE", "ITALIANO"}) {
        SCOPED_TRACE(lingua);
        Schermo s("93 KPW");
        QFile file(QStringLiteral(CARTELLA_DATI "/") + QLatin1String(lingua) + QStringLiteral(".L93"));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // The real language file goes into the program folder, so the widths are measured on the
        // captions users see.
        s.ambiente.cartella.write(QLatin1String(lingua) + QStringLiteral(".L93"), file.readAll());
        // Chosen before Apro, because the screen takes its captions while it loads.
        shell::stato().Lingua = QLatin1String(lingua);
        screens::TaraturaA &t = s.Apro();
        t.show();
        t.resize(1100, 760);
        // Lets the pending resize and layout events run, so that the width read below is the final
        // one.
        QCoreApplication::processEvents();
        EXPECT_EQ(t.ProgrammaC.Caption(), shell::TestoTasto("PROGRAMMAC"));
        // The size hint is the width the button asks for with its present caption and font. A
        // smaller width would cut the text.
        EXPECT_GE(t.ProgrammaC.width(), t.ProgrammaC.sizeHint().width()) << t.ProgrammaC.Caption().toStdString();
        shell::stato().Lingua = QStringLiteral("INGLESE");
    }
}

// ---- resumption ------------------------------------------------------------------------------

struct CasoRipresa
{
    const char *nome;
    // The request code in force when the link comes back; -1 when no run was under way.
    int codice;
    const char *codiceHardware;
    const char *matricola;
    const char *codice77;
    int livello;
    // The choice is emptied for another ECU, while the box depends on the loader level; the two
    // can therefore differ, as with the same ECU at loader 13.
    bool azzerata;
    bool boxAbilitato;
    // A run resumed at its code with another ECU: it ends with the band's failure text.
    bool corsaFinita = false;
};

class Ripresa : public testing::TestWithParam<CasoRipresa>
{
};

TEST_P(Ripresa, AnotherEcuClearsTheChoice)
{
    const CasoRipresa &c = GetParam();
    Schermo s("93 KPW");
    files::stato().PercorsoProgArchivio = Utente;
    screens::TaraturaA &t = s.Apro();
    kline::IdentitaCentralina &id = kline::stato().IdentificazioneECU;
    // The load has already kept the first ECU's identity. Writing the new one afterwards
    // reproduces what a reconnection finds: the old identity remembered, the new one connected.
    id.CodiceHardware = QLatin1String(c.codiceHardware);
    id.Matricola = QLatin1String(c.matricola);
    id.Codice77 = QLatin1String(c.codice77);
    kline::stato().LivelloCaricatore = c.livello;
    kline::stato().CodiceRichiesta = c.codice;
    // A node chosen since: a refill selects the remembered folder again.
    s.Clicco(QStringLiteral("USER_MAPS"));
    s.Clicco(Utente);
    // A full choice is made before resuming, with names, ticks, a software list and a path, so
    // that both clearing and keeping it can be checked.
    s.DoppioClick(t.ListaOVQ, "SET1.F93");
    platform::setQuietly(t.ProgCentralina, [&] { t.ProgCentralina.setValue(1); });
    t.Segnalazione1.setCaption(QStringLiteral("kept"));
    ecu::statoProgrammazione().PercorsoParametri = QStringLiteral("P");

    // The step under test: the link resumes, and the open screen compares the identities and
    // decides what to keep.
    kline::RiprendoOperazione();
    EXPECT_EQ(t.BoxProg(0).Enabled(), c.boxAbilitato);
    EXPECT_EQ(t.NomeOVQ.Text().isEmpty(), c.azzerata);
    EXPECT_EQ(t.NomeOVQSw.Text().isEmpty(), c.azzerata);
    EXPECT_EQ(t.ProgCentralina.Value(), c.azzerata ? 0 : 1);
    EXPECT_EQ(t.P_Software.Value(), c.azzerata ? 0 : 1);
    EXPECT_EQ(ecu::statoProgrammazione().PercorsoParametri.isEmpty(), c.azzerata);
    EXPECT_EQ(t.ElencoSw.ListCount() == 0, c.azzerata);
    if (c.corsaFinita) {
        // Told as every run tells another ECU (no run was started here, so the identity the
        // run kept is blank: the simulated runs check the fields told).
        EXPECT_TRUE(t.Segnalazione1.Caption().startsWith(
            shell::LeggoTesto(QStringLiteral("IDENTIFICAZIONE"), QStringLiteral("ALTRACENTRALINA")).section(u'%', 0, 0)))
            << t.Segnalazione1.Caption().toStdString();
        // The ended run leaves no request code behind, so a later resumption does not take it up
        // again.
        EXPECT_EQ(kline::stato().CodiceRichiesta, -1);
        EXPECT_TRUE(kline::stato().MessaggioDifferito.Messaggio.isEmpty()) << "nothing sent to the other ECU";
    } else {
        EXPECT_EQ(t.Segnalazione1.Caption(), QStringLiteral("kept"));
    }
    // The tree filled again, the remembered folder chosen.
    EXPECT_EQ(t.CartellaScelta, Utente);
    if (c.azzerata) {
        // The new ECU becomes the reference, so a second reconnection with it is seen as the same
        // ECU.
        EXPECT_EQ(kline::stato().IdentitaPrecedente.Matricola, QLatin1String(c.matricola));
    }
}

// Hardware code, serial or third code: a difference in one of them is enough to clear the choice,
// but small letters and outer blanks do not count as one. Codes 100, 160 and 168 with another
// serial also end the run. At 126 the same difference clears nothing: the choice stays, and the
// box goes disabled as in the other cases at loader 13.
INSTANTIATE_TEST_SUITE_P(
    Link, Ripresa,
    testing::Values(CasoRipresa{"SameEcu", -1, CodiceEcu, MatricolaEcu, Codice77Ecu, 14, false, true},
                    CasoRipresa{"SameEcuOtherCaseAndBlanks", -1, " qn2310020000ab ", "sn000000042 ", "c077", 14, false, true},
                    CasoRipresa{"OtherSerial", -1, CodiceEcu, "SN000000099", Codice77Ecu, 14, true, true},
                    CasoRipresa{"OtherCode77", -1, CodiceEcu, MatricolaEcu, "C078", 14, true, true},
                    CasoRipresa{"OtherHardware", -1, "QN2310040000AB", MatricolaEcu, Codice77Ecu, 14, true, true},
                    CasoRipresa{"SameEcuLoader13", -1, CodiceEcu, MatricolaEcu, Codice77Ecu, 13, false, false},
                    CasoRipresa{"OtherEcuAtTheProgrammingsSecurityAccess", 100, CodiceEcu, "SN000000099",
                                Codice77Ecu, 13, true, false, true},
                    CasoRipresa{"OtherEcuAtTheEndOfAProgramming", 126, CodiceEcu, "SN000000099", Codice77Ecu, 13,
                                false, false},
                    CasoRipresa{"OtherEcuAtTheLoaderCode", 160, CodiceEcu, "SN000000099", Codice77Ecu, 13, true, false,
                                true},
                    CasoRipresa{"OtherEcuAtTheLoaderRestart", 168, CodiceEcu, "SN000000099", Codice77Ecu, 13, true,
                                false, true}),
    NomeCaso{});

} // namespace

}  // namespace taraturaatest
