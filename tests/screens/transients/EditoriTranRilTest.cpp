// The editors of the online transient screen offscreen, the link stood in for by the write
// queue's stand-in: the cell editors of the four grids (placing, keys, limits, blocks, the
// change test), ControlloDatiGriglie, the scalar threshold boxes, the enable pair, the film-model
// boxes and sliders, the transient type and ControlloDatiTransitori.
#include "screens/transients/AmbienteTranRil.h"

#include "platform/forms/Pointer.h"
#include "screens/transients/TranRil.h"
#include "screens/transients/VisualizzoTranRil.h"
#include "shell/Conversioni.h"
#include "shell/GestioneVideate.h"

#include <QApplication>
#include <QTest>

#include <memory>

using namespace screens;
using namespace provasensori;
using namespace provatranril;

namespace {

constexpr platform::Colour Blu = platform::Rgb(0, 0, 255);

class EditoriTranRilTest : public AmbienteTranRil
{
protected:
    // The screen shown and active, the link up, a consistent classic set on it (or the
    // film-model set in V93M): thresholds 100, flows 10 and 5, releases -100, exit thresholds
    // -1 and 1, hold 10, fade 20, the throttle maximum 50 %, enabled.
    TranRil &Apro(const char *edizione = "93", double segnaleGiri = 1)
    {
        TranRil &t = Creo(QString::fromLatin1(edizione));
        p.AbilSensoriTranRil.Valore = 1;
        p.SegnaleGiriTranRil.Valore = segnaleGiri;
        ImpostoInsieme();
        VisualizzoDatiTranRil(t);
        Mostro();
        t.Cartelle.setTab(shell::edizione().EdizioneV93M ? TelaioTranRil::SchedaFilm : TelaioTranRil::SchedaTransitori);
        return t;
    }
    // A click on a value cell, as the installer opens it.
    void Clicco(platform::Grid &g, int riga, int colonna)
    {
        QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, g.visualItemRect(g.item(riga, colonna)).center());
    }
    static void Batto(QWidget &w, const QString &testo) { QTest::keyClicks(&w, testo); }
    static void Invio(QWidget &w) { QTest::keyClick(&w, Qt::Key_Return); }
    static void Esco(QWidget &w) { QTest::keyClick(&w, Qt::Key_Tab); }
};

} // namespace

// ---- grids ------------------------------------------------------------------------------------

TEST_F(EditoriTranRilTest, CellEditor_OpensExactlyOverTheClickedCell_WhiteOnBlueWithTheLimits)
{
    TranRil &t = Apro();
    const auto &s = shell::stato();
    EXPECT_FALSE(t.Transitori.Visible());
    EXPECT_FALSE(t.Transitori.Enabled());
    EXPECT_EQ(s.RigaGriglia, -1);
    t.Soglia(2).setFocus();
    Clicco(t.Transit, 1, 6);
    ASSERT_TRUE(t.Transitori.hasFocus());
    EXPECT_EQ(s.RigaGriglia, 1);
    EXPECT_EQ(s.ColonnaGriglia, 6);
    const QRect cella = t.Transit.visualItemRect(t.Transit.item(1, 6))
                            .translated(t.Transit.viewport()->pos() + t.Transit.pos());
    EXPECT_EQ(t.Transitori.geometry(), cella);
    EXPECT_EQ(t.Transitori.Text(), QStringLiteral("100"));
    EXPECT_EQ(t.Transitori.toolTip(), QStringLiteral("2...1000"));
    EXPECT_EQ(t.Transitori.BackColor(), Blu);
    EXPECT_EQ(t.Transitori.ForeColor(), Bianco);
    EXPECT_EQ(t.Transitori.MaxLength(), 6);
    // The flow grid's limits, and the editor of the other grid closed meanwhile.
    Clicco(t.PortataT, 0, 2);
    EXPECT_FALSE(t.Transitori.Visible());
    EXPECT_TRUE(t.PortataTrans.Visible());
    EXPECT_EQ(t.PortataTrans.toolTip(), QStringLiteral("-50...100"));
    EXPECT_EQ(s.ColonnaGriglia, 2);
}

TEST_F(EditoriTranRilTest, CellsOpenedThenShownAgain_TheColumnsKeepTheirWidth)
{
    // The editor laid over a cell takes the cell's inner size; the display shown again after
    // it (RIPRISTINA, the end of a re-read) keeps the columns as designed, however often.
    TranRil &t = Apro();
    const int larghezza = t.Transit.ColWidth(4);
    EXPECT_EQ(larghezza, TelaioTranRil::LarghezzaCella);
    for (int volta = 0; volta < 3; ++volta) {
        t.Soglia(2).setFocus();
        Clicco(t.Transit, 1, 4);
        ASSERT_TRUE(t.Transitori.Visible());
        Esco(t.Transitori);
        VisualizzoDatiTranRil(t);
    }
    for (int c = 0; c < t.Transit.Cols(); ++c)
        EXPECT_EQ(t.Transit.ColWidth(c), larghezza) << c;
    EXPECT_EQ(t.PortataT.ColWidth(0), larghezza);
}

TEST_F(EditoriTranRilTest, CellEntries_TypedOverTheSelectedText_BeyondTheLimitsRefusedWithThem_EachChangeOneGroupWrite)
{
    TranRil &t = Apro();
    const QString rifiuto = Testo("SEGNALAZIONI", "FUORILIMITI_CELLA");
    const struct { const char *testo; bool preso; } casi[] = {{"1500", false}, {"1", false}, {"250", true}, {"1000", true}, {"2", true}};
    int scritture = 0;
    double valore = p.SoglieTransitori[4].Valore;
    for (const auto &c : casi) {
        SCOPED_TRACE(c.testo);
        domande.clear();
        t.Soglia(2).setFocus();
        Clicco(t.Transit, 1, 4);
        // The cell's text selected: the keys typed replace it.
        EXPECT_EQ(t.Transitori.SelText(), t.Transit.TextMatrix(1, 4));
        Batto(t.Transitori, QString::fromLatin1(c.testo));
        Invio(t.Transitori);
        if (!c.preso) {
            // Refused, not held at the limit: the limits told, the cell and the record as they
            // were, the box open on the value typed.
            ASSERT_EQ(domande.size(), 1u);
            EXPECT_EQ(domande[0].testo, rifiuto.arg(QString::fromLatin1(c.testo), QStringLiteral("2"), QStringLiteral("1000")));
            EXPECT_EQ(p.SoglieTransitori[4].Valore, valore);
            EXPECT_TRUE(t.Transitori.Visible());
            EXPECT_EQ(t.Transitori.SelText(), QString::fromLatin1(c.testo));
            EXPECT_EQ(Scritture().size(), scritture);
            Esco(t.Transitori);
            EXPECT_FALSE(t.Transitori.Visible());
            continue;
        }
        valore = QString::fromLatin1(c.testo).toDouble();
        EXPECT_TRUE(domande.empty());
        EXPECT_EQ(t.Transit.TextMatrix(1, 4), QString::fromLatin1(c.testo));
        EXPECT_EQ(p.SoglieTransitori[4].Valore, valore);
        EXPECT_FALSE(t.Transitori.Visible());
        EXPECT_FALSE(t.Transitori.hasFocus());
        EXPECT_FALSE(t.Transit.hasFocus());
        EXPECT_EQ(shell::stato().ColonnaGriglia, -1);
        EXPECT_EQ(Scritture().size(), ++scritture);
        // The group's four writes under the stay code.
        EXPECT_EQ(coda.avvii.back().codice, ecu::CodiceTranRil::Modifica);
        const auto &q = codaMessaggi();
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(quint8(q.MessaggioLista[std::size_t(i)][1]), 0xB0 + i);
        EXPECT_EQ(q.CodiceLista[4], -1);
    }
    // The value the ECU confirmed typed again sends nothing; Enter on the text as it opened
    // neither, even on a value the ECU did not confirm.
    p.SoglieTransitori[4].ValoreFile = 2;
    for (const char *testo : {"2", ""}) {
        t.Soglia(2).setFocus();
        Clicco(t.Transit, 1, 4);
        Batto(t.Transitori, QString::fromLatin1(testo));
        Invio(t.Transitori);
        EXPECT_EQ(Scritture().size(), scritture) << testo;
    }
    p.SoglieTransitori[4].Valore = 2.4;
    t.Soglia(2).setFocus();
    Clicco(t.Transit, 1, 4);
    Invio(t.Transitori);
    EXPECT_EQ(p.SoglieTransitori[4].Valore, 2.4) << "the value shown rounded is not written back";
    EXPECT_EQ(Scritture().size(), scritture);
}

TEST_F(EditoriTranRilTest, CellKeys_MinusOnlyInAnEmptyReleaseBox_EmptyOrMinusAloneChangesNothing)
{
    TranRil &t = Apro();
    t.Cartelle.setTab(TelaioTranRil::SchedaRilasci);
    Clicco(t.Rilas, 1, 0);
    ASSERT_TRUE(t.Rilasci.hasFocus());
    // The cell's text selected: a minus typed replaces it.
    Batto(t.Rilasci, QStringLiteral("-"));
    EXPECT_EQ(t.Rilasci.Text(), QStringLiteral("-"));
    Batto(t.Rilasci, QStringLiteral("-"));
    EXPECT_EQ(t.Rilasci.Text(), QStringLiteral("-"));
    Batto(t.Rilasci, QStringLiteral(" -5.x"));
    EXPECT_EQ(t.Rilasci.Text(), QStringLiteral("-5"));
    Batto(t.Rilasci, QStringLiteral(" -"));
    Invio(t.Rilasci);
    EXPECT_EQ(t.Rilas.TextMatrix(1, 0), QStringLiteral("-100"));
    EXPECT_FALSE(t.Rilasci.Visible());
    EXPECT_TRUE(Scritture().isEmpty());
    // Empty and Enter: the same.
    Clicco(t.PortataR, 0, 1);
    Batto(t.PortataRil, QStringLiteral(" "));
    Invio(t.PortataRil);
    EXPECT_EQ(t.PortataR.TextMatrix(0, 1), QStringLiteral("5"));
    EXPECT_TRUE(Scritture().isEmpty());

    // The transient thresholds never take "-".
    t.Cartelle.setTab(TelaioTranRil::SchedaTransitori);
    Clicco(t.Transit, 1, 0);
    Batto(t.Transitori, QStringLiteral(" -7"));
    EXPECT_EQ(t.Transitori.Text(), QStringLiteral("7"));
    // Typed without Enter and left for another control: dropped.
    t.Soglia(2).setFocus();
    EXPECT_FALSE(t.Transitori.Visible());
    EXPECT_EQ(t.Transit.TextMatrix(1, 0), QStringLiteral("100"));
    EXPECT_EQ(p.SoglieTransitori[0].Valore, 100);
    EXPECT_TRUE(Scritture().isEmpty());
}

TEST_F(EditoriTranRilTest, ABlockOfColumns_GetsTheValue_OneGroupWrite)
{
    TranRil &t = Apro();
    t.Soglia(2).setFocus();
    t.Transit.setRow(1);
    t.Transit.setCol(3);
    t.Transit.setColSel(7);
    t.Transit.setFocus();
    ASSERT_TRUE(t.Transitori.hasFocus());
    Batto(t.Transitori, QStringLiteral(" 321"));
    Invio(t.Transitori);
    for (int c = 0; c < 16; ++c) {
        const bool blocco = c >= 3 && c <= 7;
        EXPECT_EQ(t.Transit.TextMatrix(1, c), blocco ? QStringLiteral("321") : QStringLiteral("100")) << c;
        EXPECT_EQ(p.SoglieTransitori[std::size_t(c)].Valore, blocco ? 321 : 100) << c;
    }
    EXPECT_EQ(Scritture(), QList<int>({0xB0}));
    EXPECT_EQ(t.Transit.ColSel(), t.Transit.Col());
}

TEST_F(EditoriTranRilTest, LinkDown_TheEditStaysAndGoesWithTheNextWriteOfItsGroup)
{
    TranRil &t = Apro();
    kline::stato().Collegato = false;
    t.Soglia(2).setFocus();
    Clicco(t.Transit, 1, 0);
    Batto(t.Transitori, QStringLiteral(" 555"));
    Invio(t.Transitori);
    EXPECT_EQ(p.SoglieTransitori[0].Valore, 555);
    EXPECT_TRUE(Scritture().isEmpty());
    kline::stato().Collegato = true;
    t.Soglia(2).setFocus();
    Clicco(t.Transit, 1, 1);
    Batto(t.Transitori, QStringLiteral(" 556"));
    Invio(t.Transitori);
    ASSERT_EQ(Scritture(), QList<int>({0xB0}));
    EXPECT_EQ(coda.avvii.back().payload.mid(2, 4), QByteArray("+,", 4));
}

TEST_F(EditoriTranRilTest, OneColumnGrids_EditAndCheckColumnZero)
{
    TranRil &t = Apro("93", 2);
    ASSERT_EQ(t.PortataT.Cols(), 1);
    t.Soglia(2).setFocus();
    Clicco(t.PortataT, 0, 0);
    // 150 is beyond the column's 100: refused, nothing sent; 100 is taken.
    const double prima = p.PortateTransitori[0].Valore;
    Batto(t.PortataTrans, QStringLiteral(" 150"));
    Invio(t.PortataTrans);
    EXPECT_EQ(domande.size(), 1u);
    EXPECT_EQ(p.PortateTransitori[0].Valore, prima);
    EXPECT_TRUE(Scritture().isEmpty());
    Batto(t.PortataTrans, QStringLiteral(" 100"));
    Invio(t.PortataTrans);
    EXPECT_EQ(t.PortataT.TextMatrix(0, 0), QStringLiteral("100"));
    EXPECT_EQ(p.PortateTransitori[0].Valore, 100);
    EXPECT_EQ(Scritture(), QList<int>({0xB0}));
    EXPECT_TRUE(t.Editori().ControlloDatiGriglie());
}

// ---- the check ---------------------------------------------------------------------------------

TEST_F(EditoriTranRilTest, ControlloDatiGriglie_CrossRulesTabsRedBoxAndFocus)
{
    TranRil &t = Apro();
    EditoriTranRil &e = t.Editori();
    // Soglia(0) -1 against releases of -1000 everywhere.
    for (int c = 0; c < 16; ++c)
        t.Rilas.setTextMatrix(1, c, QStringLiteral("-1000"));
    EXPECT_TRUE(e.ControlloDatiGriglie());
    // The throttle maximum takes 1..100 % on the online screen, told with its tab and range.
    const QString tps = t.Soglia(10).Text();
    const struct { const char *testo; bool buono; } massimi[] = {
        {"       1", true}, {"     100", true}, {"     101", false}, {"       0", false}, {"     150", false}};
    for (const auto &m : massimi) {
        SCOPED_TRACE(m.testo);
        t.Soglia(10).setText(QString::fromLatin1(m.testo));
        domande.clear();
        EXPECT_EQ(e.ControlloDatiGriglie(), m.buono);
        if (m.buono) {
            EXPECT_TRUE(domande.empty());
            continue;
        }
        ASSERT_EQ(domande.size(), 1u);
        EXPECT_EQ(domande[0].testo,
                  Testo("SEGNALAZIONI", "FUORILIMITI_CAMPO")
                      .arg(QStringLiteral("Transients tab, Throttle maximum for transients"),
                           QString::fromLatin1(m.testo).trimmed(), QStringLiteral("1"), QStringLiteral("100 %")));
        EXPECT_TRUE(t.Soglia(10).hasFocus());
    }
    t.Soglia(10).setText(tps);

    struct Caso
    {
        const char *nome;
        std::function<void()> prepara;
        int cartella;
        int soglia;
    };
    const Caso casi[] = {
        {"release raised above the transient exit", [&] {
             t.Soglia(0).setText(QStringLiteral("      -5"));
             t.Rilas.setTextMatrix(1, 9, QStringLiteral("-2"));
         }, 0, 0},
        {"release exit above a transient threshold", [&] { t.Transit.setTextMatrix(1, 4, QStringLiteral("50"));
                                                          t.Soglia(5).setText(QStringLiteral("      60")); }, 1, 5},
        {"empty transient exit", [&] { t.Soglia(0).setText(QString()); }, 0, 0},
        {"throttle maximum not a number", [&] { t.Soglia(10).setText(QString()); }, 0, 10},
        {"fade 0", [&] { t.Soglia(8).setText(QStringLiteral("       0")); }, 1, 8},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        t.setFocus();
        VisualizzoDatiTranRil(t);
        for (int i : t.Soglia.indexes())
            t.Soglia(i).setBackColor(Bianco);
        t.Cartelle.setTab(c.cartella == 0 ? 1 : 0);
        c.prepara();
        const int beep = platform::beepCount();
        EXPECT_FALSE(e.ControlloDatiGriglie());
        EXPECT_EQ(platform::beepCount(), beep + 1);
        EXPECT_EQ(t.Cartelle.Tab(), c.cartella);
        EXPECT_EQ(t.Soglia(c.soglia).BackColor(), Rosso);
        EXPECT_TRUE(t.Soglia(c.soglia).hasFocus());
    }
}

TEST_F(EditoriTranRilTest, ControlloDatiGriglie_ABadCellOpensItsEditor_ThrottleBitClearPasses)
{
    TranRil &t = Apro();
    EditoriTranRil &e = t.Editori();
    // Each told by its grid's caption, the engine speed over its column and its tab.
    const QString campo = Testo("SEGNALAZIONI", "FUORILIMITI_CAMPO"), vuoto = Testo("SEGNALAZIONI", "FUORILIMITI_VUOTO");
    const struct { platform::Grid *griglia; platform::TextBox *editor; int riga, colonna; const char *testo;
                   int cartella; QString detto; } casi[] = {
        {&t.Transit, &t.Transitori, 1, 5, "", 0,
         vuoto.arg(QStringLiteral("Transients tab, Transient thresholds by engine speed (rpm) at 1900 rpm"),
                   QStringLiteral("2"), QStringLiteral("1000"))},
        {&t.PortataT, &t.PortataTrans, 0, 0, "200", 0,
         campo.arg(QStringLiteral("Transients tab, Transient flow correction (%) at 900 rpm"), QStringLiteral("200"),
                   QStringLiteral("-50"), QStringLiteral("100"))},
        {&t.Rilas, &t.Rilasci, 1, 15, "-1", 1,
         campo.arg(QStringLiteral("Releases tab, Release thresholds by engine speed (rpm) at 3900 rpm"),
                   QStringLiteral("-1"), QStringLiteral("-1000"), QStringLiteral("-2"))},
        {&t.PortataR, &t.PortataRil, 0, 3, "x", 1,
         vuoto.arg(QStringLiteral("Releases tab, Release flow correction (%) at 1500 rpm"), QStringLiteral("-50"),
                   QStringLiteral("100"))},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.colonna);
        VisualizzoDatiTranRil(t);
        t.Soglia(2).setFocus();
        c.griglia->setTextMatrix(c.riga, c.colonna, QString::fromLatin1(c.testo));
        domande.clear();
        EXPECT_FALSE(e.ControlloDatiGriglie());
        ASSERT_EQ(domande.size(), 1u);
        EXPECT_EQ(domande[0].testo, c.detto);
        EXPECT_EQ(t.Cartelle.Tab(), c.cartella);
        EXPECT_TRUE(c.editor->hasFocus());
        EXPECT_EQ(shell::stato().RigaGriglia, c.riga);
        EXPECT_EQ(shell::stato().ColonnaGriglia, c.colonna);
        t.Soglia(c.cartella == 0 ? 2 : 7).setFocus();
    }
    // A flow out of range in another column counts only with the RPM signal 1.
    VisualizzoDatiTranRil(t);
    t.PortataT.setTextMatrix(0, 6, QStringLiteral("200"));
    EXPECT_FALSE(e.ControlloDatiGriglie());
    p.SegnaleGiriTranRil.Valore = 3;
    t.Soglia(2).setFocus();
    EXPECT_TRUE(e.ControlloDatiGriglie());

    p.AbilSensoriTranRil.Valore = 0x10;
    t.Soglia(0).setText(QString());
    const int beep = platform::beepCount();
    EXPECT_TRUE(e.ControlloDatiGriglie());
    EXPECT_EQ(platform::beepCount(), beep);
}

// ---- scalar thresholds and enable ---------------------------------------------------------------

TEST_F(EditoriTranRilTest, Soglia_KeysTextBackAndTheValueSentAgainstTheConfirmedOne)
{
    TranRil &t = Apro();
    // "-" only as the first character of box 0.
    t.Soglia(0).setFocus();
    Batto(t.Soglia(0), QStringLiteral(" -3-"));
    EXPECT_EQ(t.Soglia(0).Text(), QStringLiteral("-3"));
    t.Soglia(2).setFocus();
    EXPECT_EQ(t.Soglia(0).Text(), QStringLiteral("      -3"));
    EXPECT_EQ(p.SoglieTranRil[0].Valore, -3);
    EXPECT_EQ(Scritture(), QList<int>({0xB0}));
    Batto(t.Soglia(2), QStringLiteral(" -4.5"));
    EXPECT_EQ(t.Soglia(2).Text(), QStringLiteral("45"));

    // Emptied: the text at focus comes back and the focus moves on (Enter as Tab).
    Batto(t.Soglia(2), QStringLiteral(" "));
    Invio(t.Soglia(2));
    EXPECT_FALSE(t.Soglia(2).hasFocus());
    EXPECT_EQ(t.Soglia(2).Text().trimmed(), QStringLiteral("10"));
    EXPECT_EQ(Scritture().size(), 1);

    // An empty box with nothing to come back to keeps the focus.
    p.SoglieTranRil[0].Valore = p.SoglieTranRil[0].ValoreFile = 0;
    VisualizzoDatiTranRil(t);
    t.Cartelle.setTab(0);
    t.Soglia(0).setFocus();
    Esco(t.Soglia(0));
    EXPECT_TRUE(t.Soglia(0).hasFocus());
    Batto(t.Soglia(0), QStringLiteral("-1"));
    Esco(t.Soglia(0));
    EXPECT_FALSE(t.Soglia(0).hasFocus());
    EXPECT_EQ(Scritture().size(), 2);

    // The loaded value typed back after another value was confirmed goes out again.
    t.Soglia(3).setFocus();
    Batto(t.Soglia(3), QStringLiteral(" 30"));
    Esco(t.Soglia(3));
    EXPECT_EQ(Scritture().size(), 3);
    p.SoglieTranRil[3].ValoreFile = 30;     // confirmed
    t.Soglia(3).setFocus();
    Batto(t.Soglia(3), QStringLiteral(" 20"));
    Esco(t.Soglia(3));
    EXPECT_EQ(Scritture().size(), 4);
    EXPECT_EQ(p.SoglieTranRil[3].Valore, 20);
    // Left unchanged: nothing.
    t.Soglia(3).setFocus();
    p.SoglieTranRil[3].ValoreFile = 20;
    Esco(t.Soglia(3));
    EXPECT_EQ(Scritture().size(), 4);
}

TEST_F(EditoriTranRilTest, Soglia_ARefusedValueStaysUnsent_TheBoxWhiteAgainOnItsNextEdit)
{
    TranRil &t = Apro();
    t.Soglia(7).setFocus();
    Batto(t.Soglia(7), QStringLiteral(" 0"));
    const int beep = platform::beepCount();
    Esco(t.Soglia(7));
    EXPECT_EQ(platform::beepCount(), beep + 1);
    EXPECT_EQ(p.SoglieTranRil[7].Valore, 0);
    EXPECT_EQ(t.Soglia(7).BackColor(), Rosso);
    EXPECT_TRUE(t.Soglia(7).hasFocus());
    EXPECT_TRUE(Scritture().isEmpty());
    Batto(t.Soglia(7), QStringLiteral(" 7"));
    Esco(t.Soglia(7));
    EXPECT_EQ(t.Soglia(7).BackColor(), Bianco);
    EXPECT_EQ(Scritture(), QList<int>({0xB0}));
}

TEST_F(EditoriTranRilTest, AbilTR_OneClickSetsTheOtherBoxAndSendsOnce)
{
    TranRil &t = Apro();
    t.Cartelle.setTab(TelaioTranRil::SchedaRilasci);
    QTest::mouseClick(&t.AbilTR(1), Qt::LeftButton, {}, QPoint(4, t.AbilTR(1).height() / 2));
    EXPECT_EQ(t.AbilTR(1).Value(), 0);
    EXPECT_EQ(t.AbilTR(0).Value(), 0);
    EXPECT_TRUE(t.AbilTR(0).Enabled());
    EXPECT_EQ(p.AbilTransitori.Valore, 0);
    EXPECT_EQ(Scritture(), QList<int>({0xB0}));
    // Set by the program (the display): nothing.
    p.AbilTransitori.Valore = 1;
    VisualizzoDatiTranRil(t);
    EXPECT_EQ(t.AbilTR(1).Value(), 1);
    EXPECT_EQ(Scritture().size(), 1);
}

// ---- film model ---------------------------------------------------------------------------------

TEST_F(EditoriTranRilTest, FilmBoxes_HeldFormattedAndTheSliderMovedByItsRounding)
{
    TranRil &t = Apro("V93M");
    t.MostroAvanzate();
    // box, typed, shown after, slider, element, its value, writes after
    const struct { int box; const char *testo; const char *mostrato; platform::Slider *slider; int posizione;
                   int elemento; double valore; int scritture; } casi[] = {
        {0, "95", "90", &t.X_Film_MAP_Tra, -900, 0, -900, 1},
        {4, "95", "90", &t.X_Film_MAP_Ril, 900, 2, 900, 2},
        {1, "0", "1", &t.Tau_Film_MAP_Tra, 1, 1, 2, 3},
        {3, "2.54", "2.5", &t.DelayGasInj, 312, 5, 312, 4},
        {2, "52", "52", &t.PercWinDP, 8, 4, 8, 4},     // the slider stays at 8: nothing sent
        {2, "70", "69", &t.PercWinDP, 11, 4, 11, 5},
        {5, "25", "25", &t.Tau_Film_MAP_Ril, 25, 3, 50, 6},
        {6, "20000", "9000", nullptr, 0, 6, 9000, 7},
        {6, "9000", "9000", nullptr, 0, 6, 9000, 7},   // left unchanged
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(std::to_string(c.box) + " " + c.testo);
        platform::TextBox &box = t.DatoTR(c.box);
        box.setFocus();
        ASSERT_TRUE(box.hasFocus());
        Batto(box, QStringLiteral(" ") + QString::fromLatin1(c.testo));
        Esco(box);
        EXPECT_EQ(box.Text().trimmed(), QString::fromLatin1(c.mostrato));
        if (c.slider) {
            EXPECT_EQ(c.slider->Value(), c.posizione);
        }
        EXPECT_EQ(p.ParametriTR[std::size_t(c.elemento)].Valore, c.valore);
        EXPECT_EQ(Scritture().size(), c.scritture);
        ASSERT_FALSE(coda.avvii.empty());
        // The last write: 0x3B 0xD8, elements 0..5, the type byte, the end speed, three zeros;
        // the element edited in its place, least significant byte first.
        const QByteArray &w = coda.avvii.back().payload;
        ASSERT_EQ(w.size(), 20);
        EXPECT_EQ(w.left(2), QByteArray("\x3B\xD8", 2));
        const int posto = c.elemento < 6 ? 2 + 2 * c.elemento : 15;
        EXPECT_EQ(w.mid(posto, 2), shell::ConvertoNumeroInByte(c.valore, 2, 0));
    }
    // The first write carried element 0 as -900.
    EXPECT_EQ(coda.avvii.front().payload.mid(0, 4), QByteArray("\x3B\xD8\x7C\xFC", 4));
}

TEST_F(EditoriTranRilTest, FilmSlidersAndType_SendOnlyWithTheLink)
{
    TranRil &t = Apro("V93M KPW");
    t.MostroAvanzate();
    t.DelayGasInj.setValue(250);
    EXPECT_EQ(p.ParametriTR[5].Valore, 250);
    EXPECT_EQ(t.DatoTR(3).Text().trimmed(), QStringLiteral("2.0"));
    EXPECT_EQ(Scritture(), QList<int>({0xD8}));
    QTest::mouseClick(&t.TipoTrans(0), Qt::LeftButton, {}, QPoint(4, t.TipoTrans(0).height() / 2));
    EXPECT_EQ(p.ParametriTR[7].Valore, 0);
    EXPECT_EQ(Scritture().size(), 2);

    kline::stato().Collegato = false;
    t.DelayGasInj.setValue(500);
    EXPECT_EQ(p.ParametriTR[5].Valore, 250);
    EXPECT_EQ(t.DatoTR(3).Text().trimmed(), QStringLiteral("2.0"));
    QTest::mouseClick(&t.TipoTrans(1), Qt::LeftButton, {}, QPoint(4, t.TipoTrans(1).height() / 2));
    EXPECT_EQ(p.ParametriTR[7].Valore, 0);
    EXPECT_EQ(Scritture().size(), 2);
    // The end speed is stored all the same, sent with the next write of its group.
    t.DatoTR(6).setFocus();
    Batto(t.DatoTR(6), QStringLiteral(" 5000"));
    Esco(t.DatoTR(6));
    EXPECT_EQ(p.ParametriTR[6].Valore, 5000);
    EXPECT_EQ(Scritture().size(), 2);
}

TEST_F(EditoriTranRilTest, ControlloDatiTransitori_OrderFrameAndFocus_TheTypeOnlyInKpw)
{
    for (const char *edizione : {"V93M", "V93M KPW"}) {
        SCOPED_TRACE(edizione);
        TranRil &t = Apro(edizione);
        EditoriTranRil &e = t.Editori();
        EXPECT_TRUE(e.ControlloDatiTransitori());
        p.ParametriTR[7].Valore = 2;
        const bool kpw = shell::edizione().EdizioneKPW;
        t.Cartelle.setTab(TelaioTranRil::SchedaFreddo);
        const int beep = platform::beepCount();
        EXPECT_EQ(e.ControlloDatiTransitori(), !kpw);
        EXPECT_EQ(platform::beepCount(), beep);
        if (kpw) {
            EXPECT_EQ(t.Cartelle.Tab(), TelaioTranRil::SchedaFilm);
            EXPECT_TRUE(t.TransAltro.Visible());
            EXPECT_TRUE(t.TipoTrans(0).hasFocus());
        }
        // Element 6 comes after 7; element 0 first of all, with the frame closed.
        p.ParametriTR[7].Valore = 1;
        p.ParametriTR[6].Valore = 50;
        domande.clear();
        EXPECT_FALSE(e.ControlloDatiTransitori());
        EXPECT_TRUE(t.DatoTR(6).hasFocus());
        // Told by the box's caption and tab, in the box's own figures.
        const QString campo = Testo("SEGNALAZIONI", "FUORILIMITI_CAMPO");
        ASSERT_EQ(domande.size(), 1u);
        EXPECT_EQ(domande[0].testo, campo.arg(QStringLiteral("Film model tab, Engine speed ending the strategy (rpm)"),
                                              QStringLiteral("50"), QStringLiteral("100"), QStringLiteral("9000")));
        p.ParametriTR[0].Valore = 901;
        EXPECT_FALSE(e.ControlloDatiTransitori());
        EXPECT_FALSE(t.TransAltro.Visible());
        EXPECT_TRUE(t.X_Film_MAP_Tra.hasFocus());
        ASSERT_EQ(domande.size(), 2u);
        // 901 is -90.1 %: told with the decimal that shows it outside.
        EXPECT_EQ(domande[1].testo, campo.arg(QStringLiteral("Film model tab, Transient film"), QStringLiteral("-90.1"),
                                              QStringLiteral("-90"), QStringLiteral("90")));
        p.ParametriTR[1].Valore = 60;
        p.ParametriTR[0].Valore = -300;
        EXPECT_FALSE(e.ControlloDatiTransitori());
        EXPECT_EQ(domande.back().testo, campo.arg(QStringLiteral("Film model tab, Transient duration"), QStringLiteral("30"),
                                                  QStringLiteral("1"), QStringLiteral("25")));
        p.ParametriTR[1].Valore = 12;
        p.ParametriTR[0].Valore = -900;     // within the one interval of its reversed limits
        p.ParametriTR[6].Valore = 100;
        EXPECT_TRUE(e.ControlloDatiTransitori());
        schermo.reset();
    }
}

// The RPMFH live row of the changeover tab is the KPW edition's alone.
TEST_F(EditoriTranRilTest, RpmfhLiveRow_ShownInKpwOnly)
{
    for (const char *edizione : {"93 KPW", "93", "TKR"}) {
        SCOPED_TRACE(edizione);
        TranRil &t = Apro(edizione);
        t.Cartelle.setTab(TelaioTranRil::SchedaRitorno);
        const bool kpw = shell::edizione().EdizioneKPW;
        for (QWidget *w : {static_cast<QWidget *>(&t.Labtr(17)), static_cast<QWidget *>(&t.DuePunti(29)),
                           static_cast<QWidget *>(&t.DatoA5(5))})
            EXPECT_EQ(w->isVisibleTo(&t), kpw) << w->objectName().toStdString();
        // The engine-speed row above it stays in every edition.
        EXPECT_TRUE(t.DatoA5(12).isVisibleTo(&t));
    }
}
