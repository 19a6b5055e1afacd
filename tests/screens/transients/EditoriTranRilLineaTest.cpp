// The editors of the online transient screen end to end against the simulated ECU: a block of
// transient thresholds written as the four writes of the group byte for byte, the screen
// disabled until the last confirmation, the confirmed values typed again sending nothing; a
// scalar threshold typed back to its loaded value after another was confirmed, the enable pair;
// a film-model box and slider each sending one 0x3B 0xD8.
#include "screens/transients/LineaTranRil.h"

#include <QTest>

using namespace screens;
using namespace provatranril;

namespace {

class EditoriLinea : public LineaTranRil
{
protected:
    // The classic set of the simulator: transient exit -20, release exit 30.
    void AproClassica()
    {
        Preparo("93", Famiglia::Classica, 9);
        AproAttivo();
    }
    void Cella(platform::Grid &g, int colonna, int ultima, const QString &testo, platform::TextBox &editor)
    {
        schermo->Soglia(2).setFocus();
        g.setRow(g.Rows() - 1);
        g.setCol(colonna);
        g.setColSel(ultima);
        g.setFocus();
        ASSERT_TRUE(editor.hasFocus());
        QTest::keyClicks(&editor, QStringLiteral(" ") + testo);
        QTest::keyClick(&editor, Qt::Key_Return);
    }
};

} // namespace

TEST_F(EditoriLinea, ABlockOfTransientThresholds_TheFourWritesByteForByte_ConfirmedValuesSendNothingAgain)
{
    AproClassica();
    schermo->Cartelle.setTab(TelaioTranRil::SchedaTransitori);
    Cella(schermo->Transit, 2, 5, QStringLiteral("333"), schermo->Transitori);
    EXPECT_TRUE(Attendo(4));

    QByteArray b0("\x3B\xB0", 2), b1("\x3B\xB1", 2), b2("\x3B\xB2", 2), b3("\x3B\xB3", 2);
    for (int c = 0; c < 16; ++c) {
        // 1500 was read and shown as 1000: it goes back as it was read.
        b0 += Parole({c >= 2 && c <= 5 ? 333 : c == 15 ? 1500 : 40 + 25 * c});
        b1 += Parole({c == 3 ? 1126 : 1024 + 31 * c});
        b2 += Parole({-(30 + 20 * c)});
        b3 += Parole({1100 - 13 * c});
    }
    b0 += Parole({-20, 8, 5, 12}) + Parole({1}, 1) + Parole({2601});
    b2 += Parole({30, 6, 3, 10}) + Parole({1}, 1);
    ASSERT_EQ(transitori.scritture.size(), 4);
    EXPECT_EQ(transitori.scritture[0].toHex(' '), b0.toHex(' '));
    EXPECT_EQ(transitori.scritture[1].toHex(' '), b1.toHex(' '));
    EXPECT_EQ(transitori.scritture[2].toHex(' '), b2.toHex(' '));
    EXPECT_EQ(transitori.scritture[3].toHex(' '), b3.toHex(' '));
    EXPECT_EQ(codiciScritture, QList<int>({301, 301, 301, 301}));
    EXPECT_EQ(transitori.Record(417 + 4), 333);
    EXPECT_EQ(p.SoglieTransitori[4].ValoreFile, 333);

    // The confirmed value typed again, and a new value twice: one group write in all.
    Cella(schermo->Transit, 3, 3, QStringLiteral("333"), schermo->Transitori);
    Cella(schermo->Transit, 8, 8, QStringLiteral("444"), schermo->Transitori);
    Attendo(8);
    Cella(schermo->Transit, 8, 8, QStringLiteral("444"), schermo->Transitori);
    Polls();
    EXPECT_EQ(transitori.scritture.size(), 8);
    EXPECT_EQ(transitori.Record(417 + 8), 444);
    EXPECT_TRUE(schermo->isEnabled());
}

TEST_F(EditoriLinea, ScalarThresholdAndEnable_TheLoadedValueTypedBackAfterAConfirmedOneIsSent)
{
    AproClassica();
    schermo->Cartelle.setTab(TelaioTranRil::SchedaTransitori);
    Casella(schermo->Soglia(2), QStringLiteral("9"));
    Attendo(4);
    EXPECT_EQ(transitori.Record(191), 9);
    EXPECT_EQ(transitori.Record(193), 9 + 7);   // hold + fade
    Casella(schermo->Soglia(2), QStringLiteral("5"));
    Attendo(8);
    EXPECT_EQ(transitori.Record(191), 5);

    // The release exit raised above the lowest transient threshold: refused, nothing sent.
    schermo->Cartelle.setTab(TelaioTranRil::SchedaRilasci);
    Casella(schermo->Soglia(5), QStringLiteral("45"));
    Polls();
    EXPECT_EQ(transitori.scritture.size(), 8);
    EXPECT_EQ(schermo->Soglia(5).BackColor(), platform::Rgb(255, 0, 0));
    Casella(schermo->Soglia(5), QStringLiteral("35"));
    Attendo(12);
    EXPECT_EQ(transitori.Record(196), 35);

    QTest::mouseClick(&schermo->AbilTR(1), Qt::LeftButton, {}, QPoint(4, schermo->AbilTR(1).height() / 2));
    Attendo(16);
    Polls();
    EXPECT_EQ(transitori.scritture.size(), 16);
    EXPECT_EQ(transitori.Basso(190), 0);
    EXPECT_EQ(schermo->AbilTR(0).Value(), 0);
}

TEST_F(EditoriLinea, FilmModel_ABoxAndASliderEachSendOneFilmWrite)
{
    Preparo("V93M", Famiglia::FilmModel, 24);
    AproAttivo();
    schermo->Cartelle.setTab(TelaioTranRil::SchedaFilm);
    Casella(schermo->DatoTR(0), QStringLiteral("95"));
    EXPECT_TRUE(Attendo(1));
    ASSERT_EQ(transitori.scritture.size(), 1);
    // Elements 0..5, the type byte, the end speed as it was read (0, shown 8000), three zeros.
    const QByteArray d8 = QByteArray("\x3B\xD8", 2) + Parole({-900, 12, 420, 20, 7, 35}) + Parole({1}, 1)
                          + Parole({0}) + QByteArray(3, '\0');
    EXPECT_EQ(transitori.scritture[0].toHex(' '), d8.toHex(' '));
    EXPECT_EQ(schermo->DatoTR(0).Text().trimmed(), QStringLiteral("90"));
    EXPECT_EQ(schermo->X_Film_MAP_Tra.Value(), -900);
    EXPECT_EQ(p.ParametriTR[0].ValoreFile, -900);

    schermo->X_Film_MAP_Ril.setValue(450);
    Attendo(2);
    Polls();
    ASSERT_EQ(transitori.scritture.size(), 2);
    EXPECT_EQ(transitori.scritture[1].mid(6, 2).toHex(' '), Parole({450}).toHex(' '));
    EXPECT_EQ(transitori.Record(185), 450);
    EXPECT_EQ(schermo->DatoTR(4).Text().trimmed(), QStringLiteral("45"));
    EXPECT_EQ(codiciScritture, QList<int>({301, 301}));
}

// Esc in the open cell editor drops the entry and closes the box alone: the screen stays, and
// nothing reaches the ECU. A value typed with a decimal the cell does not hold is refused with
// the cell's form and range, nothing sent.
TEST_F(EditoriLinea, CellEditor_EscDropsTheEntryTheScreenStays_ADecimalTheCellDoesNotHoldRefused)
{
    AproClassica();
    schermo->Cartelle.setTab(TelaioTranRil::SchedaTransitori);
    platform::Grid &g = schermo->Transit;
    const QString vecchio = g.TextMatrix(g.Rows() - 1, 4);
    QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, g.visualItemRect(g.item(g.Rows() - 1, 4)).center());
    ASSERT_TRUE(schermo->Transitori.hasFocus());
    QTest::keyClicks(&schermo->Transitori, QStringLiteral("444"));
    QTest::keyClick(&schermo->Transitori, Qt::Key_Escape);
    EXPECT_FALSE(schermo->Transitori.Enabled());
    EXPECT_EQ(g.TextMatrix(g.Rows() - 1, 4), vecchio);
    EXPECT_EQ(shell::stato().VideataAttiva, CodiceTranRil);
    EXPECT_TRUE(domande.empty());
    Polls();
    EXPECT_TRUE(transitori.scritture.isEmpty());

    QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, g.visualItemRect(g.item(g.Rows() - 1, 4)).center());
    ASSERT_TRUE(schermo->Transitori.hasFocus());
    // The cell takes no decimals: the box leaves the "." out and shows 445, which is not what
    // was typed.
    QTest::keyClicks(&schermo->Transitori, QStringLiteral("44.5"));
    EXPECT_EQ(schermo->Transitori.Text(), QStringLiteral("445"));
    QTest::keyClick(&schermo->Transitori, Qt::Key_Return);
    ASSERT_EQ(domande.size(), 1u);
    const auto &r = p.SoglieTransitori[4];
    EXPECT_EQ(domande[0].testo, Testo("SEGNALAZIONI", "FORMA_CELLA")
                                    .arg(QStringLiteral("445"), Testo("SEGNALAZIONI", "FORMA_INTERO"),
                                         platform::formatNumber(std::min(r.Minimo, r.Massimo), u"#0"),
                                         platform::formatNumber(std::max(r.Minimo, r.Massimo), u"#0")));
    EXPECT_TRUE(schermo->Transitori.Enabled());
    QTest::keyClick(&schermo->Transitori, Qt::Key_Escape);
    Polls();
    EXPECT_TRUE(transitori.scritture.isEmpty());
    EXPECT_EQ(shell::stato().VideataAttiva, CodiceTranRil);
}

// A threshold cell under the one rule of a typed value, at Enter: a whole number within the
// cell's limits; a minus sign is told as one the cell does not take (never as a form the value
// typed after it would have); too many decimals and a comma for the point are told with the
// cell's form; a value outside is told with the range. Nothing refused reaches the ECU.
TEST_F(EditoriLinea, ThresholdCell_EachTypedValueTakenOrRefusedWithItsReason_NothingSentForARefusedOne)
{
    AproClassica();
    schermo->Cartelle.setTab(TelaioTranRil::SchedaTransitori);
    platform::Grid &g = schermo->Transit;
    const auto &r = p.SoglieTransitori[4];
    const double minimo = std::min(r.Minimo, r.Massimo), massimo = std::max(r.Minimo, r.Massimo);
    const QString basso = platform::formatNumber(minimo, u"#0"), alto = platform::formatNumber(massimo, u"#0");
    const QString sotto = platform::formatNumber(minimo - 1, u"#0"), sopra = platform::formatNumber(massimo + 1, u"#0");
    const QString dentro = platform::formatNumber(std::floor((minimo + massimo) / 2), u"#0");
    const QString fuori = Testo("SEGNALAZIONI", "FUORILIMITI_CELLA");
    const QString forma = Testo("SEGNALAZIONI", "FORMA_CELLA");
    const QString intero = Testo("SEGNALAZIONI", "FORMA_INTERO");
    struct Caso
    {
        QString tasti;
        QString rifiuto;   // empty: taken
    };
    // (The lowest threshold is not among the values taken: the release exit threshold read
    // lies above it, and that pair's own check would refuse it.)
    const Caso casi[] = {
        {dentro, {}},
        {alto, {}},
        {sotto, fuori.arg(sotto, basso, alto)},
        {sopra, fuori.arg(sopra, basso, alto)},
        {QStringLiteral("-5"), Testo("SEGNALAZIONI", "SENZAMENO_CELLA").arg(QStringLiteral("-5"), basso, alto)},
        {QStringLiteral("4.5"), forma.arg(QStringLiteral("45"), intero, basso, alto)},
        {QStringLiteral("4,5"), forma.arg(QStringLiteral("45"), intero, basso, alto)},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.tasti.toStdString());
        QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, g.visualItemRect(g.item(g.Rows() - 1, 4)).center());
        ASSERT_TRUE(schermo->Transitori.hasFocus());
        const qsizetype scritte = transitori.scritture.size();
        domande.clear();
        QTest::keyClicks(&schermo->Transitori, c.tasti);
        QTest::keyClick(&schermo->Transitori, Qt::Key_Return);
        if (c.rifiuto.isEmpty()) {
            EXPECT_TRUE(domande.empty());
            EXPECT_EQ(g.TextMatrix(g.Rows() - 1, 4).trimmed(), c.tasti);
            Polls();
            continue;
        }
        ASSERT_EQ(domande.size(), 1u);
        EXPECT_EQ(domande[0].testo.toStdString(), c.rifiuto.toStdString());
        EXPECT_TRUE(schermo->Transitori.Enabled()) << "the box stays open on the value refused";
        QTest::keyClick(&schermo->Transitori, Qt::Key_Escape);
        Polls();
        EXPECT_EQ(transitori.scritture.size(), scritte);
    }
}

// A scalar threshold refused (the throttle maximum at 150 %): told once, the box red with the
// focus and the value selected, so the keys typed next replace it; a click elsewhere then takes
// the focus where it was clicked without telling it again, the box staying red and the value
// waiting unsent. Typed back to the value read, nothing was changed: nothing is sent and the
// leaving asks nothing.
TEST_F(EditoriLinea, ARefusedScalarThreshold_ToldOnce_TheFocusFreeToLeave_BackToTheValueReadNothingChanged)
{
    AproClassica();
    schermo->Cartelle.setTab(TelaioTranRil::SchedaTransitori);
    platform::TextBox &box = schermo->Soglia(10);
    const QString letto = box.Text().trimmed();
    const qsizetype scritte = transitori.scritture.size();
    domande.clear();
    Casella(box, QStringLiteral("150"));
    ASSERT_EQ(domande.size(), 1u);
    EXPECT_TRUE(box.hasFocus());
    EXPECT_EQ(box.BackColor(), platform::colour::Red);
    EXPECT_EQ(box.selectedText(), QStringLiteral("150"));
    // The keys typed next replace the value refused.
    QTest::keyClicks(&box, QStringLiteral("140"));
    EXPECT_EQ(box.Text().trimmed(), QStringLiteral("140"));
    QTest::keyClick(&box, Qt::Key_Tab);
    ASSERT_EQ(domande.size(), 2u);
    EXPECT_TRUE(box.hasFocus());

    // A click in the threshold grid: the grid's editor takes the keys, nothing told again.
    platform::Grid &g = schermo->Transit;
    QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, g.visualItemRect(g.item(g.Rows() - 1, 4)).center());
    EXPECT_EQ(domande.size(), 2u);
    ASSERT_TRUE(schermo->Transitori.hasFocus());
    EXPECT_EQ(box.BackColor(), platform::colour::Red);
    QTest::keyClick(&schermo->Transitori, Qt::Key_Escape);
    EXPECT_EQ(box.Text().trimmed(), QStringLiteral("140"));
    Polls();
    EXPECT_EQ(transitori.scritture.size(), scritte);

    // Back to the value read: the box white, nothing sent, and the leaving asks nothing.
    Casella(box, letto);
    EXPECT_EQ(domande.size(), 2u);
    EXPECT_EQ(box.BackColor(), platform::colour::White);
    Polls();
    EXPECT_EQ(transitori.scritture.size(), scritte);
    QTest::mouseClick(&schermo->Esci, Qt::LeftButton);
    ASSERT_TRUE(Avanzo([] { return shell::stato().VideataAttiva != CodiceTranRil; })) << Traccia();
    EXPECT_EQ(domande.size(), 2u) << domande.back().testo.toStdString();
}
