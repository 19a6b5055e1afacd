// The offline deformation editor on calibration file sets built by the tests: the block keys,
// the bulk box, the check and the change test, the probe buttons with their save question,
// SALVA under a new name with the records byte-exact, the file cycle's failure table, the
// other editions and the layout. No menu option opens it (MenuSensoriOffTest).
#include "screens/sensors/AmbienteEditoriOff.h"

#include "ecu/images/ImmagineS19.h"
#include "screens/DifettiDisposizione.h"
#include "files/CicloInProva.h"
#include "files/FileTaratura.h"
#include "files/StatoFile.h"
#include "platform/forms/Pointer.h"
#include "screens/lambda/DeformazioneOff.h"

#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QTest>

using namespace screens;
using namespace provasensori;
using ecu::MappaSonda;

namespace {

// Side of the square maps, in cells. Cells lie between axis breakpoints, so an axis has Lato + 1
// of them: 500 * (Lato + 1) = 8500 gives a side of 16.
constexpr int Lato = ecu::LatoMappaDeformazione;

// Gives the record number of one map cell, counted from 1 as Tutti counts them. Both the set and
// the expected results go through it, so a cell is written and looked up at the same place.
int RecordCella(int sonda, MappaSonda m, int a, int b)
{
    return ecu::FileParametri::RecordDeformazione(sonda, int(m), a, b);
}

// The cell values of the set: told apart by probe, map and place.
double ValoreSet(int sonda, MappaSonda m, int a, int b)
{
    if (sonda == 0 && m == MappaSonda::Ant && a == 0 && b == 0)
        return -25536;   // a word above 32767, filed signed
    // One map spans 0 to 255 (16 * 15 + 15), so steps of 300 and 1000 keep maps and probes from
    // sharing a value. Probe 2, Rit, cell (1, 1) is 1000 + 300 + 16 + 1 = 1317, and a cell shown
    // from the wrong probe or map fails its comparison.
    return 1000 * sonda + 300 * int(m) + 16 * a + b;
}

// Fixture that fills a calibration set with known values and drives the editor either by direct
// calls (Apro, Tasti) or as a shown, active window (Mostro). The expected numbers in the tests
// follow from CreoSet and ValoreSet, so a change there moves them all.
class EditorDeformazioneOff : public AmbienteEditoriOff
{
protected:
    void SetUp() override
    {
        AmbienteEditoriOff::SetUp();
        CreoSet(set);
    }
    // Deformation option on, probe 1 with both maps in use, probe 2 with its centre map off
    // (and bit 3 set, which the editor keeps); axes 500..8500 rpm and 100..1700 mbar.
    void CreoSet(const files::FileTaratura &s)
    {
        // The set starts as a copy of the template files, so records not written below keep the
        // template's contents.
        QFile::copy(Parametri(), s.Parametri());
        QFile::copy(cartella.file(QStringLiteral("MAPPA.TMP")), s.Mappe());
        {
            // The record file lives in its own block, so that it is gone before the image is built
            // from the same file.
            ecu::FileRecord r(s.Parametri());
            // Records 260 and 266 are the deformation words of probes 1 and 2. Bit 0 set means the
            // centre map is off: 0x04 leaves it in use, 0x0D (bits 0, 2 and 3) does not.
            for (auto [n, v] : {std::pair{162, 1}, {163, 0x30}, {260, 0x04}, {266, 0x0D}})
                r.ScrivoValore(n, v);
            // The loop runs to Lato inclusive, because the axes hold breakpoints and the editor
            // shows the mid-points between neighbours. The rpm records are 993 to 1009, and the
            // MAP records follow directly from 1010.
            for (int i = 0; i <= Lato; ++i) {
                r.ScrivoValore(993 + i, 500 * (i + 1));
                r.ScrivoValore(1010 + i, 100 * (i + 1));
            }
            for (int sonda = 0; sonda < 2; ++sonda)
                for (MappaSonda m : {MappaSonda::Ant, MappaSonda::Rit})
                    for (int a = 0; a < Lato; ++a)
                        for (int b = 0; b < Lato; ++b)
                            r.ScrivoValore(RecordCella(sonda, m, a, b), ValoreSet(sonda, m, a, b));
        }
        // The image comes last, since it is made from the finished parameter file. A failure here
        // is fatal in SetUp, so the test body does not run.
        ASSERT_EQ(ecu::images::ConvertoImmagineInS19(s.Parametri(), files::Base(s.Immagine())), 0);
    }
    // Snapshot of all the records as raw bytes. Record n sits at index n - 1, which the
    // comparisons after a save rely on.
    static QList<QByteArray> Tutti(const files::FileTaratura &s)
    {
        QList<QByteArray> r;
        for (int n = 1; n <= ecu::FileParametri::NumeroRecord; ++n)
            r << R(s, n);
        return r;
    }
    // An editor with FILE pressed; the test deletes what is left.
    DeformazioneOff *Apro() { return AmbienteEditoriOff::Apro<DeformazioneOff>(); }
    // The editor shown and active, FILE pressed by its showing.
    DeformazioneOff *Mostro()
    {
        auto *e = new DeformazioneOff;
        aperti.push_back(e);
        e->resize(1100, 850);
        e->show();
        // The tests that look at QApplication::focusWidget() or send real key events need an
        // active window. The wait is an EXPECT because an ASSERT cannot be used in a function that
        // returns a value.
        QApplication::setActiveWindow(e);
        EXPECT_TRUE(QTest::qWaitForWindowActive(e));
        QCoreApplication::processEvents();
        return e;
    }
    // Selects a block: (riga, colonna) is the current cell and the other pair the opposite corner,
    // which may lie above and to the left. Blocco(ant, 4, 5, 2, 3) covers rows 2 to 4 and columns
    // 3 to 5. Moving the current cell counts as leaving it, so the call can also accept the block
    // selected before.
    static void Blocco(platform::Grid &g, int riga, int colonna, int rigaSel, int colonnaSel)
    {
        g.setRow(riga);
        g.setCol(colonna);
        g.setRowSel(rigaSel);
        g.setColSel(colonnaSel);
    }
    // Hands the characters to the editor's key handler one at a time, past the widget's key
    // events, so neither focus nor an active window is needed.
    static void Tasti(DeformazioneOff &e, MappaSonda m, const QString &tasti)
    {
        for (QChar c : tasti) {
            int k = c.unicode();
            e.TastoMappa(m, k);
        }
    }
    static void Tasto(DeformazioneOff &e, MappaSonda m, int k) { e.TastoMappa(m, k); }
    static QString Cella(DeformazioneOff &e, MappaSonda m, int a, int b) { return e.Mappa(m).TextMatrix(a, b); }
};

// ---- opening and the display -------------------------------------------------------------

TEST_F(EditorDeformazioneOff, OpenShowsProbeOneOfTheSet_NoChangesYet)
{
    auto *e = Apro();
    ASSERT_TRUE(e->FileValido()) << messaggi.join(u'|').toStdString();
    EXPECT_TRUE(messaggi.isEmpty());
    EXPECT_EQ(e->NomeFileSelezionato.Caption(), set.Immagine());
    EXPECT_EQ(e->SondaSelezionata, 0);
    EXPECT_EQ(e->CheSonda(0).BackColor(), platform::Rgb(255, 0, 0));
    EXPECT_EQ(e->CheSonda(1).BackColor(), platform::Rgb(192, 192, 192));
    // The word 40000 filed signed is 40000 - 65536 = -25536, and the display shows the record's
    // own sign.
    EXPECT_EQ(Cella(*e, MappaSonda::Ant, 0, 0), QStringLiteral("-25536"));
    // 16 * 2 + 3 = 35, and the same place in the other map is 300 higher.
    EXPECT_EQ(Cella(*e, MappaSonda::Ant, 2, 3), QStringLiteral("35"));
    EXPECT_EQ(Cella(*e, MappaSonda::Rit, 2, 3), QStringLiteral("335"));
    EXPECT_EQ(e->VettGiriA.TextMatrix(0, 0), QStringLiteral("750"));   // the band's mid-point
    EXPECT_EQ(e->AbilDef.Value(), 1);
    EXPECT_TRUE(e->AbilDef.Enabled());   // the set's option (162) allows it
    EXPECT_EQ(e->AbilCentro.Value(), 1);
    EXPECT_TRUE(e->AbilCentro.Enabled());
    EXPECT_TRUE(e->Cartelle.Enabled());
    // The live word and the saved word both start as record 260. The change test compares them, so
    // they must be equal after an open.
    EXPECT_EQ(e->ConfigDeformazione, 0x04);
    EXPECT_EQ(e->ConfigDeformazioneSalvata, 0x04);
    EXPECT_EQ(e->TestiAccettati[0][2][3], QStringLiteral("35"));
    EXPECT_TRUE(e->TastoSalva.Enabled());
    EXPECT_TRUE(e->TastoFile.Enabled());
    EXPECT_FALSE(e->ControlloCambiamenti());
    EXPECT_FALSE(e->BoxOperazione.Visible());
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(e->DatoAnt(i).Caption().isEmpty());

    // A set whose option is off: AbilDef shown, not editable.
    ScrivoRecord(set.Parametri(), 162, 0);
    // The parameter member is picked here because record 162 was changed in that file alone; the
    // image was built earlier and still holds the old option.
    apro = set.Parametri();
    auto *senza = Apro();
    ASSERT_TRUE(senza->FileValido());
    // The tick comes from the probe's own word in record 260, which is still 0x04. The option
    // governs whether the box and the tabs can be used, not what the box shows.
    EXPECT_EQ(senza->AbilDef.Value(), 1);
    EXPECT_FALSE(senza->AbilDef.Enabled());
    EXPECT_FALSE(senza->Cartelle.Enabled());
}

// Two ways to end without a set: a failed open is reported and a cancelled one is silent. Both
// leave SALVA disabled and let the editor close without a question.
TEST_F(EditorDeformazioneOff, UnreadableSetIsTold_CancelledOpenLeavesNothingToSave)
{
    QFile::remove(set.Parametri());
    apro = set.Mappe();   // the map member picked: no parameter member is made
    auto *e = Apro();
    EXPECT_FALSE(e->FileValido());
    ASSERT_EQ(messaggi.size(), 1);
    // The notice is the translated text, a line break and then the reason, which names the missing
    // file.
    EXPECT_TRUE(messaggi[0].startsWith(Testo("DeformazioneOff", "SEGNALAZIONE.0") + u'\n')) << messaggi[0].toStdString();
    EXPECT_TRUE(messaggi[0].contains(QFileInfo(set.Parametri()).fileName() + QStringLiteral(" does not exist")))
        << messaggi[0].toStdString();
    EXPECT_FALSE(e->TastoSalva.Enabled());
    EXPECT_TRUE(e->EsciClick());

    // An empty choice stands for a cancelled open dialog. FILE stays enabled afterwards, so the
    // user can try again.
    apro.clear();
    messaggi.clear();
    auto *annullato = Apro();
    EXPECT_FALSE(annullato->TastoSalva.Enabled());
    EXPECT_TRUE(annullato->TastoFile.Enabled());
    EXPECT_TRUE(messaggi.isEmpty());
    EXPECT_TRUE(annullato->EsciClick());
}

// ---- the keys ------------------------------------------------------------------------------

TEST_F(EditorDeformazioneOff, KeysFillTheBlock_EnterAcceptsWholeNumbersOrGivesTheAcceptedTextsBack)
{
    auto *e = Apro();
    platform::Grid &ant = e->MappaAnt;
    // The current cell is the lower right corner here, so the block must be put in order before it
    // is walked.
    Blocco(ant, 4, 5, 2, 3);
    // Keys build on the current cell's text, and the result goes to the whole block. With that
    // cell emptied, "1" and "2" give "12" in cells that held other numbers, not their old text
    // with digits added.
    ant.setTextMatrix(4, 5, QString());
    Tasti(*e, MappaSonda::Ant, QStringLiteral("12"));
    for (int a = 2; a <= 4; ++a)
        for (int b = 3; b <= 5; ++b)
            EXPECT_EQ(Cella(*e, MappaSonda::Ant, a, b), QStringLiteral("12"));
    Tasto(*e, MappaSonda::Ant, platform::key::Back);
    EXPECT_EQ(Cella(*e, MappaSonda::Ant, 2, 3), QStringLiteral("1"));
    Tasto(*e, MappaSonda::Ant, platform::key::Space);
    EXPECT_TRUE(Cella(*e, MappaSonda::Ant, 3, 4).isEmpty());
    EXPECT_EQ(Cella(*e, MappaSonda::Ant, 5, 5), QStringLiteral("85"));   // outside the block
    // Enter on an empty current cell: the accepted texts, here the set's, come back.
    Tasto(*e, MappaSonda::Ant, platform::key::Return);
    // The values come back cell by cell, 16 * 2 + 3 = 35 and 16 * 4 + 5 = 69, although the keys
    // had made the whole block alike.
    EXPECT_EQ(Cella(*e, MappaSonda::Ant, 2, 3), QStringLiteral("35"));
    EXPECT_EQ(Cella(*e, MappaSonda::Ant, 4, 5), QStringLiteral("69"));
    EXPECT_FALSE(e->ControlloCambiamenti());

    struct Caso
    {
        // corrente goes into the current cell (0, 1) and altra into (0, 2), the other cell of the
        // block. The atteso fields are what Enter must leave in them.
        const char *corrente, *altra, *attesoCorrente, *attesoAltra;
    };
    // Numbers above a word are held to 65535 and leading zeros are dropped, in the current cell
    // and in the rest of the block alike.
    const Caso casi[] = {
        {"70000", "5", "65535", "5"},
        {"007", "", "7", "0"},   // with a numeric current cell an empty cell of the block becomes 0
        {"8", "70000", "8", "65535"},
    };
    // Enter takes each cell of the block as its own number.
    Blocco(ant, 0, 1, 0, 2);
    for (const Caso &c : casi) {
        ant.setTextMatrix(0, 1, QString::fromLatin1(c.corrente));
        ant.setTextMatrix(0, 2, QString::fromLatin1(c.altra));
        Tasto(*e, MappaSonda::Ant, platform::key::Return);
        EXPECT_EQ(Cella(*e, MappaSonda::Ant, 0, 1), QString::fromLatin1(c.attesoCorrente)) << c.corrente;
        EXPECT_EQ(Cella(*e, MappaSonda::Ant, 0, 2), QString::fromLatin1(c.attesoAltra)) << c.corrente;
        // Enter also files the resulting text as the accepted one, indexed by map, row and column.
        // A later Enter on a cell without a number gives back this text, not the value read from
        // the file.
        EXPECT_EQ(e->TestiAccettati[0][0][1], QString::fromLatin1(c.attesoCorrente));
    }
    // The lower limit is that of a signed word, so typed cells range from -32768 to 65535 and
    // cover both ways of reading a word.
    ant.setTextMatrix(0, 1, QStringLiteral("-40000"));
    Tasto(*e, MappaSonda::Ant, platform::key::Return);
    EXPECT_EQ(Cella(*e, MappaSonda::Ant, 0, 1), QStringLiteral("-32768"));

    // "-" only at the start of an empty MappaRit cell; a lone "-" gives the accepted text back.
    Blocco(ant, 6, 6, 6, 6);
    ant.setTextMatrix(6, 6, QString());
    Tasto(*e, MappaSonda::Ant, '-');
    EXPECT_TRUE(Cella(*e, MappaSonda::Ant, 6, 6).isEmpty());
    platform::Grid &rit = e->MappaRit;
    Blocco(rit, 6, 6, 6, 6);
    rit.setTextMatrix(6, 6, QString());
    // The first minus opens the empty cell and the second is dropped, because the cell already
    // holds text.
    Tasti(*e, MappaSonda::Rit, QStringLiteral("-5-"));
    EXPECT_EQ(Cella(*e, MappaSonda::Rit, 6, 6), QStringLiteral("-5"));
    Tasto(*e, MappaSonda::Rit, platform::key::Return);
    EXPECT_EQ(Cella(*e, MappaSonda::Rit, 6, 6), QStringLiteral("-5"));
    // The accepted text is now "-5", from the Enter above, so the lone minus goes back to that and
    // not to the set's 300 + 16 * 6 + 6 = 402.
    rit.setTextMatrix(6, 6, QString());
    Tasti(*e, MappaSonda::Rit, QStringLiteral("-"));
    Tasto(*e, MappaSonda::Rit, platform::key::Return);
    EXPECT_EQ(Cella(*e, MappaSonda::Rit, 6, 6), QStringLiteral("-5"));

    // Leaving a cell applies Enter to the block left.
    Blocco(rit, 7, 7, 7, 7);
    rit.setTextMatrix(7, 7, QStringLiteral("0042"));
    // Changing the row from code is enough to leave the cell. The accept step turns "0042" into 42
    // without any Enter.
    rit.setRow(8);
    EXPECT_EQ(Cella(*e, MappaSonda::Rit, 7, 7), QStringLiteral("42"));
}

// ---- the bulk box --------------------------------------------------------------------------

TEST_F(EditorDeformazioneOff, BulkBoxAppliesItsOperationToTheShownTabsBlock)
{
    // This test needs the shown editor: F5 and the typed operand are real key events, and the box
    // moves the focus about.
    auto *e = Mostro();
    ASSERT_TRUE(e->FileValido());
    e->MappaAnt.setFocus();
    QTest::keyClick(&e->MappaAnt, Qt::Key_F5);
    ASSERT_TRUE(e->BoxOperazione.Visible());
    EXPECT_EQ(e->Oper.ListIndex(), 3);   // "%"
    EXPECT_EQ(QApplication::focusWidget(), &e->Oper);
    // While the box is open the ways to leave the block or the file are shut: tabs, exit and FILE.
    // SALVA stays enabled.
    EXPECT_FALSE(e->Cartelle.Enabled());
    EXPECT_FALSE(e->Esci.Enabled());
    EXPECT_FALSE(e->TastoFile.Enabled());
    EXPECT_TRUE(e->TastoSalva.Enabled());
    // Esc does nothing while the box is open.
    QTest::keyClick(&e->Oper, Qt::Key_Escape);
    EXPECT_TRUE(e->isVisible());
    EXPECT_TRUE(e->BoxOperazione.Visible());

    // The operand box takes digits, one separator and Backspace; Space empties it.
    e->Opera.setText(QString());
    e->Opera.setFocus();
    // The letters are dropped, and so is the comma, since the point has already been taken as the
    // separator. What remains is 1.5.
    QTest::keyClicks(&e->Opera, QStringLiteral("1a.5,x"));
    EXPECT_EQ(e->Opera.Text(), QStringLiteral("1.5"));
    QTest::keyClick(&e->Opera, Qt::Key_Space);
    EXPECT_TRUE(e->Opera.Text().isEmpty());

    // No operator, or an operand that is no number: a beep, the box stays.
    const int beep = platform::beepCount();
    // List index -1 means no operator chosen. The focus then goes to the field at fault: the
    // operator first, and the operand once an operator is set.
    e->Oper.setListIndex(-1);
    e->Opera.setText(QStringLiteral("10"));
    EXPECT_FALSE(e->TastoOKClick());
    EXPECT_EQ(QApplication::focusWidget(), &e->Oper);
    e->Oper.setListIndex(0);
    e->Opera.setText(QString());
    EXPECT_FALSE(e->TastoOKClick());
    EXPECT_EQ(QApplication::focusWidget(), &e->Opera);
    EXPECT_EQ(platform::beepCount(), beep + 2);
    EXPECT_TRUE(e->BoxOperazione.Visible());
    e->TastoAnnClick();

    struct Caso
    {
        int operatore;
        const char *operando, *prima, *dopo;
    };
    // Index 3 is the percentage: 100 + 10 % = 110. Index 1 gives 20 - 50 = -30, held to 0. Index 2
    // gives 2 * 40000 = 80000, held to 65535, and 0.4 * 3 = 1.2, rounded to 1. The floor here is
    // 0, unlike the -32768 of typed cells.
    const Caso casi[] = {
        {3, "10", "100", "110"}, {1, "50", "20", "0"}, {2, "2", "40000", "65535"}, {2, "0.4", "3", "1"},
        {0, "7", "", ""},   // an empty cell stays empty
    };
    for (int tab : {0, 1}) {
        e->Cartelle.setTab(tab);
        platform::Grid &mostrata = tab == 0 ? e->MappaAnt : e->MappaRit;
        platform::Grid &altra = tab == 0 ? e->MappaRit : e->MappaAnt;
        for (const Caso &c : casi) {
            // Both maps get the same block and the same contents, so an operation that reached the
            // hidden map would show up in the check on altra.
            for (platform::Grid *g : {&mostrata, &altra}) {
                Blocco(*g, 9, 9, 10, 10);
                for (int a = 9; a <= 10; ++a)
                    for (int b = 9; b <= 10; ++b)
                        g->setTextMatrix(a, b, QString::fromLatin1(c.prima));
            }
            e->AproOperazione();
            e->Oper.setListIndex(c.operatore);
            e->Opera.setText(QString::fromLatin1(c.operando));
            ASSERT_TRUE(e->TastoOKClick());
            EXPECT_EQ(mostrata.TextMatrix(10, 9), QString::fromLatin1(c.dopo)) << tab << " " << c.operando << " on " << c.prima;
            EXPECT_EQ(altra.TextMatrix(10, 9), QString::fromLatin1(c.prima)) << tab;
            // Cell (8, 8) touches the corner of the block from outside and must keep the set's
            // value: 16 * 8 + 8 = 136, plus 300 on the second tab.
            EXPECT_EQ(mostrata.TextMatrix(8, 8), tab == 0 ? QStringLiteral("136") : QStringLiteral("436"));
        }
        EXPECT_FALSE(e->BoxOperazione.Visible());
        EXPECT_TRUE(e->Esci.Enabled());
        EXPECT_TRUE(e->Cartelle.Enabled());
        EXPECT_EQ(QApplication::focusWidget(), &mostrata);
    }
}

// The bare arithmetic behind the bulk box, without an editor. The arguments are operation, operand
// and cell value, in that order, so (Differenza, 50, 20) is 20 - 50, held to 0. Halves go up, and
// 65535 + 1 stays at 65535.
TEST(OperazioneDeformazione, HeldToAWordAndRounded)
{
    EXPECT_EQ(ApplicoOperazione(Operazione::Percentuale, 10, 100), 110);
    EXPECT_EQ(ApplicoOperazione(Operazione::Percentuale, -10, 5), 5);   // 4.5 rounded up
    EXPECT_EQ(ApplicoOperazione(Operazione::Differenza, 50, 20), 0);
    EXPECT_EQ(ApplicoOperazione(Operazione::Somma, 1, 65535), 65535);
    EXPECT_EQ(ApplicoOperazione(Operazione::Prodotto, 0.4, 3), 1);
}

// ---- the check and the change test ---------------------------------------------------------

TEST_F(EditorDeformazioneOff, CheckWantsIncreasingAxesAndWordsInTheMapsInUse)
{
    auto *e = Mostro();
    ASSERT_TRUE(e->FileValido());
    EXPECT_TRUE(e->ControlloDatiDeformazione());   // -25536 from the file passes

    // One way of spoiling the display. guasto makes the edit after the tab has been chosen, valido
    // is the verdict expected, and fuoco names the widget that must receive the focus; it is null
    // where the check passes.
    struct Caso
    {
        const char *nome;
        int tab;
        std::function<void(DeformazioneOff &)> guasto;
        bool valido;
        std::function<QWidget *(DeformazioneOff &)> fuoco;
    };
    // The axes are spoiled in the first tab's grids even when the second tab is shown, and the
    // focus must land on the shown tab's copy. For a bad map cell it is the other way round: the
    // check turns to the tab of that map. Cells range from -32768 to 65535, so 65536 is the first
    // value refused.
    const Caso casi[] = {
        {"two equal rpm mid-points, tab 0", 0, [](DeformazioneOff &d) { d.VettGiriA.setTextMatrix(4, 0, d.VettGiriA.TextMatrix(3, 0)); },
         false, [](DeformazioneOff &d) { return &d.VettGiriA; }},
        {"two equal rpm mid-points, tab 1", 1, [](DeformazioneOff &d) { d.VettGiriA.setTextMatrix(4, 0, d.VettGiriA.TextMatrix(3, 0)); },
         false, [](DeformazioneOff &d) { return &d.VettGiriR; }},
        {"two equal MAP mid-points, tab 1", 1, [](DeformazioneOff &d) { d.VettMAPA.setTextMatrix(0, 9, d.VettMAPA.TextMatrix(0, 8)); },
         false, [](DeformazioneOff &d) { return &d.VettMAPR; }},
        {"MappaAnt cell no number", 1, [](DeformazioneOff &d) { d.MappaAnt.setTextMatrix(3, 3, QStringLiteral("-")); }, false,
         [](DeformazioneOff &d) { return &d.MappaAnt; }},
        {"MappaRit cell above a word", 0, [](DeformazioneOff &d) { d.MappaRit.setTextMatrix(3, 3, QStringLiteral("65536")); },
         false, [](DeformazioneOff &d) { return &d.MappaRit; }},
        {"MappaRit cell -32768", 0, [](DeformazioneOff &d) { d.MappaRit.setTextMatrix(3, 3, QStringLiteral("-32768")); }, true,
         nullptr},
        {"MappaAnt skipped with AbilCentro unticked", 1,
         [](DeformazioneOff &d) {
             d.MappaAnt.setTextMatrix(3, 3, QStringLiteral("x"));
             d.AbilCentro.setValue(0);
         },
         true, nullptr},
        {"all skipped with AbilDef unticked", 0,
         [](DeformazioneOff &d) {
             // Row 3 shows (2000 + 2500) / 2 = 2250, so a 1 in row 4 breaks the increasing order,
             // and the map cell is bad as well. Neither counts once deformation is unticked.
             d.VettGiriA.setTextMatrix(4, 0, QStringLiteral("1"));
             d.MappaRit.setTextMatrix(3, 3, QStringLiteral("x"));
             d.AbilDef.setValue(0);
         },
         true, nullptr},
    };
    for (const Caso &c : casi) {
        auto *d = Apro();   // a fresh display of the set
        d->show();
        QApplication::setActiveWindow(d);
        ASSERT_TRUE(QTest::qWaitForWindowActive(d));
        d->Cartelle.setTab(c.tab);
        // The focus is parked on a button that no case expects, so a check that does not move it
        // cannot pass by chance.
        d->Esci.setFocus();
        c.guasto(*d);
        EXPECT_EQ(d->ControlloDatiDeformazione(), c.valido) << c.nome;
        if (c.fuoco) {
            EXPECT_EQ(QApplication::focusWidget(), c.fuoco(*d)) << c.nome;
        }
        // valido is tested first because fuoco is empty in the passing cases, and calling an empty
        // std::function throws.
        if (!c.valido && c.fuoco(*d) == &d->MappaAnt) {
            EXPECT_EQ(d->Cartelle.Tab(), 0) << c.nome;
        }
        if (!c.valido && c.fuoco(*d) == &d->MappaRit) {
            EXPECT_EQ(d->Cartelle.Tab(), 1) << c.nome;
        }
        delete d;
    }
    // The check gives its verdict and moves the focus. The message is the business of the callers,
    // as the refused save shows with SEGNALAZIONE.2.
    EXPECT_TRUE(messaggi.isEmpty());   // the check itself tells nothing
}

TEST_F(EditorDeformazioneOff, ChangeTest_FalseAfterOpen_TrueAfterOneCell_FalseAfterSave_EnableBitsCount)
{
    auto *e = Apro();
    EXPECT_FALSE(e->ControlloCambiamenti());
    Blocco(e->MappaRit, 1, 1, 1, 1);
    Tasti(*e, MappaSonda::Rit, QStringLiteral("9"));
    // No Enter was pressed: the change test already sees text that is still being typed.
    EXPECT_TRUE(e->ControlloCambiamenti());
    salvaCome = Set(QStringLiteral("NUOVO")).Immagine();
    ASSERT_TRUE(e->TastoSalvaClick()) << messaggi.join(u'|').toStdString();
    // A successful save makes the displayed state the new reference, so the change test starts
    // again from here.
    EXPECT_FALSE(e->ControlloCambiamenti());

    // AbilCentro unticked: bit 0, tab 1 shown and tab 0 disabled; MappaAnt no longer compared.
    e->AbilCentro.setValue(0);
    // Unticking the centre map sets bit 0: 0x04 becomes 0x05. This word now differs from the saved
    // one, which is why the change test turns true with no cell touched. Ticking the box again
    // restores 0x04 and the test is false once more.
    EXPECT_EQ(e->ConfigDeformazione, 0x05);
    EXPECT_EQ(e->Cartelle.Tab(), 1);
    EXPECT_FALSE(e->Cartelle.TabEnabled(0));
    EXPECT_TRUE(e->ControlloCambiamenti());
    e->AbilCentro.setValue(1);
    EXPECT_TRUE(e->Cartelle.TabEnabled(0));
    EXPECT_EQ(e->Cartelle.Tab(), 1);   // the tab shown stays
    EXPECT_FALSE(e->ControlloCambiamenti());
    // With AbilDef unticked only the word counts.
    e->AbilDef.setValue(0);
    EXPECT_FALSE(e->Cartelle.Enabled());
    EXPECT_FALSE(e->AbilCentro.Enabled());
    EXPECT_TRUE(e->ControlloCambiamenti());
    // The cell is edited while deformation is unticked. Ticking it again brings the word back to
    // its saved value, so the edited cell alone makes the last check true.
    e->MappaRit.setTextMatrix(0, 0, QStringLiteral("1"));
    e->AbilDef.setValue(1);
    EXPECT_TRUE(e->ControlloCambiamenti());
}

// ---- saving --------------------------------------------------------------------------------

TEST_F(EditorDeformazioneOff, SaveUnderANewName_TheEditsAtTheirRecordsAndNothingElse_ThenReopened)
{
    // Follows three kinds of edit through a save under a new name: first the records are compared
    // byte by byte, then the set is opened again from its image.
    auto *e = Apro();
    ASSERT_TRUE(e->FileValido());
    const QList<QByteArray> prima = Tutti(set);
    // A block of MappaAnt raised by 10 %, one MappaRit cell typed, the centre map switched off.
    Blocco(e->MappaAnt, 2, 2, 3, 3);
    // The box opens with the percentage chosen and works on the shown tab, here the first, so the
    // operand is all that has to be set.
    e->AproOperazione();
    e->Opera.setText(QStringLiteral("10"));
    ASSERT_TRUE(e->TastoOKClick());
    Blocco(e->MappaRit, 5, 6, 5, 6);
    // The cell is emptied first because a minus is taken only at the start of an empty cell.
    e->MappaRit.setTextMatrix(5, 6, QString());
    Tasti(*e, MappaSonda::Rit, QStringLiteral("-7"));
    Tasto(*e, MappaSonda::Rit, platform::key::Return);
    e->AbilCentro.setValue(0);

    const files::FileTaratura nuovo = Set(QStringLiteral("NUOVO"));
    salvaCome = nuovo.Immagine();
    ASSERT_TRUE(e->TastoSalvaClick()) << messaggi.join(u'|').toStdString();
    EXPECT_TRUE(messaggi.isEmpty());
    EXPECT_EQ(files::fileOffline(), nuovo.Immagine());
    EXPECT_EQ(e->NomeFileSelezionato.Caption(), nuovo.Immagine());
    EXPECT_EQ(Tutti(set), prima);   // the old set unchanged

    // The records expected changed, as a record file writes them.
    QList<QByteArray> atteso = prima;
    // The expected bytes come from the record writer itself: the value is written into a scratch
    // copy and the record is read back. The comparison then does not depend on a second version of
    // the record format kept in the test.
    const QString scritto = cartella.file(QStringLiteral("ATTESO.TMP"));
    QFile::copy(Parametri(), scritto);
    auto cambio = [&](int n, double v) {
        ScrivoRecord(scritto, n, v);
        atteso[n - 1] = LeggoRecord(scritto, n);
    };
    cambio(260, 0x05);
    // The rounding repeats that of the bulk box. 34 * 1.1 + 0.5 = 37.9 gives 37, and 51 * 1.1 +
    // 0.5 = 56.6 gives 56.
    for (int a = 2; a <= 3; ++a)
        for (int b = 2; b <= 3; ++b)
            cambio(RecordCella(0, MappaSonda::Ant, a, b), std::floor(ValoreSet(0, MappaSonda::Ant, a, b) * 1.1 + 0.5));
    cambio(RecordCella(0, MappaSonda::Rit, 5, 6), -7);
    const QList<QByteArray> dopo = Tutti(nuovo);
    // Fatal, because the loop indexes both lists by the same number.
    ASSERT_EQ(dopo.size(), atteso.size());
    for (qsizetype n = 0; n < dopo.size(); ++n)
        EXPECT_EQ(dopo[n], atteso[n]) << "record " << n + 1;
    EXPECT_EQ(R(nuovo, 266), R(set, 266));   // probe 2's word, bit 3 included, as it was
    EXPECT_EQ(R(nuovo, RecordCella(0, MappaSonda::Ant, 0, 0)), R(set, RecordCella(0, MappaSonda::Ant, 0, 0)));
    EXPECT_TRUE(e->EsciClick());

    // Opened again from its image alone, the set shows the edits.
    QFile::remove(nuovo.Parametri());
    // With the parameter file removed, the edits can come only from the image, so this shows that
    // the save rebuilt it too.
    apro = nuovo.Immagine();
    auto *di = Apro();
    ASSERT_TRUE(di->FileValido()) << messaggi.join(u'|').toStdString();
    EXPECT_EQ(Cella(*di, MappaSonda::Ant, 2, 2), QStringLiteral("37"));   // 34 + 10 %
    EXPECT_EQ(Cella(*di, MappaSonda::Ant, 3, 3), QStringLiteral("56"));   // 51 + 10 %
    EXPECT_EQ(Cella(*di, MappaSonda::Rit, 5, 6), QStringLiteral("-7"));
    EXPECT_EQ(Cella(*di, MappaSonda::Ant, 0, 0), QStringLiteral("-25536"));
    EXPECT_EQ(di->AbilCentro.Value(), 0);
    EXPECT_EQ(di->Cartelle.Tab(), 1);
    EXPECT_FALSE(di->ControlloCambiamenti());
}

TEST_F(EditorDeformazioneOff, RefusedCheckBeforeASave_ToldAndNothingWritten)
{
    auto *e = Apro();
    // Setting the text from code skips Enter, which would have held 70000 to 65535. This is how a
    // bad value is still there when the save checks the map.
    e->MappaRit.setTextMatrix(0, 0, QStringLiteral("70000"));
    const QList<QByteArray> prima = Tutti(set);
    salvaCome = Set(QStringLiteral("NUOVO")).Immagine();
    EXPECT_FALSE(e->TastoSalvaClick());
    ASSERT_EQ(messaggi.size(), 1);
    EXPECT_EQ(messaggi[0], Testo("DeformazioneOff", "SEGNALAZIONE.2"));
    EXPECT_FALSE(QFileInfo::exists(Set(QStringLiteral("NUOVO")).Parametri()));
    // The check comes before the save dialog, so a refused save does not ask for a name.
    EXPECT_EQ(dialoghi, 1);   // only the open's

    // FILE with changes and Yes: the refusal is told as the open's notice, no dialog.
    messaggi.clear();
    risposte = {shell::Risposta::Si};
    e->TastoFileClick();
    // The first message is the question about the changes and the second the refusal. The open
    // stops there, so the edit stays on the screen and the set on disk is unchanged.
    ASSERT_EQ(messaggi.size(), 2) << messaggi.join(u'|').toStdString();
    EXPECT_EQ(messaggi[1], Testo("DeformazioneOff", "SEGNALAZIONE.0"));
    EXPECT_EQ(dialoghi, 1);
    EXPECT_EQ(Tutti(set), prima);
    EXPECT_EQ(e->MappaRit.TextMatrix(0, 0), QStringLiteral("70000"));
}

TEST_F(EditorDeformazioneOff, FailedRebuildIsTold_TheSetBeforeStaysOpen)
{
    auto *e = Apro();
    e->MappaRit.setTextMatrix(0, 0, QStringLiteral("5"));
    // No image can hold it, in the parameter file the editor read (the open's working copy).
    ecu::FileRecord(files::FileTaratura::Aperto(set.Immagine()).Parametri()).Scrivo(3000, "099999");
    salvaCome = Set(QStringLiteral("NUOVO")).Immagine();
    EXPECT_FALSE(e->TastoSalvaClick());
    ASSERT_EQ(messaggi.size(), 1);
    EXPECT_TRUE(messaggi[0].startsWith(Testo("DeformazioneOff", "SEGNALAZIONE.3"))) << messaggi[0].toStdString();
    // The new name must not be taken over until the rebuild has succeeded. The old set stays the
    // one in use, and the edit still counts as a change, so it can be saved again.
    EXPECT_EQ(files::fileOffline(), set.Immagine());
    EXPECT_EQ(e->NomeFileSelezionato.Caption(), set.Immagine());
    EXPECT_TRUE(e->ControlloCambiamenti());
}

// ---- the probe buttons ---------------------------------------------------------------------

TEST_F(EditorDeformazioneOff, ProbeButtons_PostcatNothing_CancelStays_NoShowsWithoutWriting_YesSavesInPlace)
{
    auto *e = Apro();
    // Taken before any edit, to show later that a save in place rebuilds the image as well as the
    // records.
    const QByteArray immagine = provaciclo::Contenuto(set.Immagine());
    const QList<QByteArray> prima = Tutti(set);
    Blocco(e->MappaAnt, 1, 1, 1, 1);
    // The first key in a newly chosen cell replaces its text, so 17 becomes 4 and not 174.
    Tasti(*e, MappaSonda::Ant, QStringLiteral("4"));
    Tasto(*e, MappaSonda::Ant, platform::key::Return);
    ASSERT_TRUE(e->ControlloCambiamenti());

    e->CheSondaClick(2);   // POSTCAT
    EXPECT_TRUE(messaggi.isEmpty());
    EXPECT_EQ(e->SondaSelezionata, 0);
    EXPECT_EQ(e->CheSonda(2).BackColor(), platform::Rgb(192, 192, 192));

    risposte = {shell::Risposta::Annulla};
    e->CheSondaClick(1);
    ASSERT_EQ(messaggi.size(), 1);
    EXPECT_EQ(messaggi[0], Testo("SEGNALAZIONI", "SEGNALAZIONE_57"));
    EXPECT_EQ(e->SondaSelezionata, 0);
    EXPECT_EQ(e->CheSonda(0).BackColor(), platform::Rgb(255, 0, 0));
    EXPECT_EQ(Cella(*e, MappaSonda::Ant, 1, 1), QStringLiteral("4"));

    risposte = {shell::Risposta::No};
    e->CheSondaClick(1);
    EXPECT_EQ(e->SondaSelezionata, 1);
    EXPECT_EQ(e->CheSonda(1).BackColor(), platform::Rgb(255, 0, 0));
    EXPECT_EQ(e->CheSonda(0).BackColor(), platform::Rgb(192, 192, 192));
    EXPECT_EQ(Cella(*e, MappaSonda::Rit, 1, 1), QStringLiteral("1317"));
    EXPECT_EQ(e->AbilCentro.Value(), 0);   // probe 2's bit 0
    EXPECT_EQ(e->Cartelle.Tab(), 1);
    EXPECT_FALSE(e->Cartelle.TabEnabled(0));
    EXPECT_EQ(Tutti(set), prima);
    // The change test now compares with the values of the probe shown, so the edit dropped on the
    // other probe no longer counts.
    EXPECT_FALSE(e->ControlloCambiamenti());

    // Back on probe 1 the edit was dropped; Yes now writes the set in place, image rebuilt.
    e->CheSondaClick(0);
    // The value is the set's again, 16 * 1 + 1 = 17: No discarded the edit and did not keep it for
    // the way back.
    EXPECT_EQ(Cella(*e, MappaSonda::Ant, 1, 1), QStringLiteral("17"));
    Blocco(e->MappaAnt, 1, 1, 1, 1);
    // There is no Enter after this key. The save prompted by the probe button must still take the
    // typed text, and record 000004 below shows that it does.
    Tasti(*e, MappaSonda::Ant, QStringLiteral("4"));
    messaggi.clear();
    risposte = {shell::Risposta::Si};
    e->CheSondaClick(1);
    EXPECT_EQ(messaggi.size(), 1) << messaggi.join(u'|').toStdString();
    EXPECT_EQ(e->SondaSelezionata, 1);
    EXPECT_EQ(R(set, RecordCella(0, MappaSonda::Ant, 1, 1)), QByteArray("000004"));
    EXPECT_NE(provaciclo::Contenuto(set.Immagine()), immagine);
    EXPECT_EQ(dialoghi, 1);   // no save dialog: the set keeps its name

    // A refused check keeps the probe shown.
    e->CheSondaClick(0);
    e->MappaAnt.setTextMatrix(0, 0, QStringLiteral("x"));
    e->MappaAnt.setTextMatrix(0, 1, QStringLiteral("2"));
    messaggi.clear();
    risposte = {shell::Risposta::Si};
    e->CheSondaClick(1);
    // The question comes first, then the refusal of the check. The probe does not change, so the
    // bad cell stays in view for correction.
    ASSERT_EQ(messaggi.size(), 2);
    EXPECT_EQ(messaggi[1], Testo("DeformazioneOff", "SEGNALAZIONE.2"));
    EXPECT_EQ(e->SondaSelezionata, 0);
}

// ---- the file cycle ------------------------------------------------------------------------

class EditorDeformazioneInProva final : public provaciclo::EditorInProva
{
public:
    explicit EditorDeformazioneInProva(DeformazioneOff &e) : e_(e) {}
    void File() override { e_.TastoFileClick(); }
    bool Salva() override { return e_.TastoSalvaClick(); }
    bool Esci() override { return e_.EsciClick(); }
    void Modifico(int valore) override { e_.MappaRit.setTextMatrix(4, 4, QString::number(valore)); }
    int Valore() const override { return e_.MappaRit.TextMatrix(4, 4).toInt(); }
    bool Cambiamenti() const override { return e_.Cambiamenti(); }
    QString PercorsoMostrato() const override { return e_.PercorsoMostrato(); }

private:
    DeformazioneOff &e_;
};

// Joins the fixture's set and editor with one case of the shared failure table, so a new case in
// that table is run here without a change to this code.
class CicloDeformazione : public EditorDeformazioneOff, public ::testing::WithParamInterface<provaciclo::CasoCiclo>
{
};

TEST_P(CicloDeformazione, FailuresKeepTheSetAndTheEditPending)
{
    auto *e = Apro();
    ASSERT_TRUE(messaggi.isEmpty());
    EditorDeformazioneInProva prova(*e);
    // The save name and the answers are passed by address, so the shared routine works on the
    // fixture's own variables, the ones the other tests set to answer the dialogs.
    provaciclo::ProvoCasoCiclo(GetParam(), {set, cartella.file(QStringLiteral("USER_MAPS/LPG/MARCA/MODELLO/NUOVA")), &salvaCome, &risposte},
                               prova, 150);
}

INSTANTIATE_TEST_SUITE_P(DeformazioneOff, CicloDeformazione, ::testing::ValuesIn(provaciclo::CasiCiclo()), provaciclo::NomeCaso);

// ---- the other editions --------------------------------------------------------------------

TEST_F(EditorDeformazioneOff, OutsideKPW_NoFileOrSave_EditsKeptInMemoryOnly_TheSetUnchanged)
{
    Edizione(QStringLiteral("93"));
    apro = set.Parametri();   // opened as it stands
    // This edition has no FILE button to choose a set with, so the test names the set in use
    // before the editor is shown.
    files::fileOffline() = set.Immagine();
    // All the members are read before the editor opens, so the comparison at the end also covers
    // anything the opening itself might write.
    const QByteArray immagine = provaciclo::Contenuto(set.Immagine()), parametri = provaciclo::Contenuto(set.Parametri()),
                     mappe = provaciclo::Contenuto(set.Mappe());
    auto *e = Mostro();
    ASSERT_TRUE(e->FileValido()) << messaggi.join(u'|').toStdString();
    EXPECT_FALSE(e->TastoFile.isVisible());
    EXPECT_FALSE(e->TastoSalva.isVisible());
    EXPECT_FALSE(e->TastoFile.Enabled());
    Blocco(e->MappaAnt, 1, 1, 1, 1);
    Tasti(*e, MappaSonda::Ant, QStringLiteral("4"));
    // In the KPW edition leaving an edited probe asks whether to save. Here it asks nothing and
    // the edit stays in memory, so it is back when probe 1 is shown again.
    e->CheSondaClick(1);   // asks nothing
    e->AbilDef.setValue(0);
    e->CheSondaClick(0);
    EXPECT_EQ(Cella(*e, MappaSonda::Ant, 1, 1), QStringLiteral("4"));   // kept while the screen is open
    EXPECT_TRUE(messaggi.isEmpty()) << messaggi.join(u'|').toStdString();
    EXPECT_TRUE(e->EsciClick());
    EXPECT_TRUE(messaggi.isEmpty());
    EXPECT_EQ(provaciclo::Contenuto(set.Immagine()), immagine);
    EXPECT_EQ(provaciclo::Contenuto(set.Parametri()), parametri);
    EXPECT_EQ(provaciclo::Contenuto(set.Mappe()), mappe);
}

// ---- layout --------------------------------------------------------------------------------

TEST_F(EditorDeformazioneOff, LayoutFitsAtTwoSizesInBothLanguages)
{
    for (const char *lingua : {"INGLESE", "ITALIANO"}) {
        QFile::copy(QStringLiteral(CARTELLA_DATI "/%1.L93").arg(QString::fromLatin1(lingua)),
                    cartella.file(QStringLiteral("%1.L93").arg(QString::fromLatin1(lingua))));
        // The language is set before the editor is made, so that its texts are already in that
        // language when the layout is measured.
        shell::stato().Lingua = QString::fromLatin1(lingua);
        for (QSize dimensione : {QSize(800, 600), QSize(1280, 960)}) {
            auto *e = Mostro();
            e->resize(dimensione);
            // Lets the pending resize and layout events run; the geometry read below would
            // otherwise still belong to the earlier size.
            QCoreApplication::processEvents();
            // Compared as one string, so a failure prints the list of defects and not just their
            // number.
            EXPECT_EQ(provaschermi::DifettiDisposizione(*e).join(u'\n').toStdString(), "") << lingua << " " << dimensione.width();
            const QRect blocco = e->MappaAnt.geometry();
            EXPECT_LE(blocco.right(), e->Cartelle.currentWidget()->width()) << lingua;
            EXPECT_LE(e->Cartelle.geometry().bottom(), e->Esci.geometry().top()) << lingua;
            e->MappaAnt.setFocus();
            e->AproOperazione();
            EXPECT_EQ(provaschermi::DifettiDisposizione(e->BoxOperazione), QStringList()) << lingua;
            // The box must lie wholly inside the editor at the small size too, since a widget is
            // clipped at its parent's edge.
            EXPECT_TRUE(e->rect().contains(e->BoxOperazione.geometry())) << lingua;
            delete e;
        }
    }
}

} // namespace
