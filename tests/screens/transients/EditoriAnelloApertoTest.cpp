// The open-loop editors of the online transient screen offscreen, the link stood in for by the
// write queue's stand-in: the table's cell editor (limits, blocks, the curve), the delta, the
// enable, ControlloDatiOL, each accepted change one 0x3B 0xDB write byte for byte.
#include "screens/transients/AmbienteTranRil.h"

#include "screens/transients/VisualizzoTranRil.h"

using namespace screens;
using namespace provasensori;
using namespace provatranril;

namespace {

class EditoriAnelloApertoTest : public AmbienteTranRil
{
protected:
    // The film-model screen on tab 5: the table at 90 %, the strategy on, delta 10 %.
    TranRil &Apro()
    {
        TranRil &t = Creo(QStringLiteral("V93M"));
        ImpostoInsieme();
        for (auto &r : p.ParametriOL)
            Imposto(r, 90);
        Imposto(p.AbilStrategiaOL, 1);
        Imposto(p.DeltaOL, 10);
        VisualizzoDatiTranRil(t);
        Mostro();
        t.Cartelle.setTab(TelaioTranRil::SchedaAnelloAperto);
        return t;
    }
    // The editor opened on row 1 from column prima with the selection to ultima, the text typed
    // and Enter.
    void Cella(int prima, int ultima, const QString &testo)
    {
        TranRil &t = *schermo;
        t.DatoOL(0).setFocus();
        t.ParamOL.setRow(1);
        t.ParamOL.setCol(prima);
        t.ParamOL.setColSel(ultima);
        t.ParamOL.setFocus();
        ASSERT_TRUE(t.ParametroOL.hasFocus());
        QTest::keyClicks(&t.ParametroOL, QStringLiteral(" ") + testo);
        QTest::keyClick(&t.ParametroOL, Qt::Key_Return);
    }
    void Delta(const QString &testo)
    {
        platform::TextBox &box = schermo->DatoOL(0);
        box.setFocus();
        QTest::keyClicks(&box, QStringLiteral(" ") + testo);
        QTest::keyClick(&box, Qt::Key_Tab);
    }
    // The last write started: 0x3B 0xDB, the 16 table words, the enable, the delta.
    QByteArray Ultima() const { return coda.avvii.back().payload; }
    static QByteArray Parola(const QByteArray &b, int i) { return b.mid(2 + 2 * i, 2); }
};

} // namespace

TEST_F(EditoriAnelloApertoTest, TableEntries_WithinTheLimits_EachOneWriteOfTheWholeSet_BeyondRefusedWithThem)
{
    TranRil &t = Apro();
    const QString rifiuto = Testo("SEGNALAZIONI", "FUORILIMITI_CELLA");
    const struct { const char *testo; const char *mostrato; const char *parola; bool preso; } casi[] = {
        {"150", "150", "0006", true}, {"200", "150", nullptr, false}, {"50", "50", "0002", true},
        {"100", "100", "0004", true}, {"1", "100", nullptr, false}};
    int scritture = 0;
    for (const auto &c : casi) {
        SCOPED_TRACE(c.testo);
        domande.clear();
        const double primaY = t.Multi(2).Y1();
        Cella(2, 2, QString::fromLatin1(c.testo));
        EXPECT_EQ(t.ParamOL.TextMatrix(1, 2), QString::fromLatin1(c.mostrato));
        if (!c.preso) {
            // Refused, the limits told; the box open on it, then left: nothing written.
            ASSERT_EQ(domande.size(), 1u);
            EXPECT_EQ(domande[0].testo, rifiuto.arg(QString::fromLatin1(c.testo), QStringLiteral("50"), QStringLiteral("150")));
            EXPECT_TRUE(t.ParametroOL.Visible());
            t.DatoOL(0).setFocus();
            EXPECT_FALSE(t.ParametroOL.Visible());
            EXPECT_EQ(Scritture().size(), scritture);
            continue;
        }
        ASSERT_EQ(Scritture().size(), ++scritture);
        EXPECT_EQ(coda.avvii.back().codice, ecu::CodiceTranRil::Modifica);
        const QByteArray b = Ultima();
        ASSERT_EQ(b.size(), 2 + 32 + 1 + 2);
        EXPECT_EQ(b.left(2).toHex(), QByteArray("3bdb"));
        EXPECT_EQ(Parola(b, 2).toHex(), QByteArray(c.parola));
        EXPECT_EQ(Parola(b, 1).toHex(), QByteArray("9a03"));       // 90 % as 922
        EXPECT_EQ(b.mid(34, 1).toHex(), QByteArray("01"));
        // Point 2 moved: the segments on both sides meet there.
        EXPECT_DOUBLE_EQ(t.Multi(1).Y2(), t.Multi(2).Y1());
        EXPECT_NE(t.Multi(2).Y1(), primaY);
        EXPECT_FALSE(t.ParametroOL.Visible());
        EXPECT_EQ(t.AnelloAperto().ColonnaGrigliaOL(), -1);
    }
    EXPECT_EQ(t.ParametroOL.toolTip(), QStringLiteral("50...150"));

    // The value the ECU holds entered again, and a text left without Enter: nothing.
    Cella(5, 5, QStringLiteral("90"));
    t.DatoOL(0).setFocus();
    t.ParamOL.setFocus();
    QTest::keyClicks(&t.ParametroOL, QStringLiteral(" 120"));
    t.DatoOL(0).setFocus();
    EXPECT_EQ(t.ParamOL.TextMatrix(1, 2), QStringLiteral("100"));
    EXPECT_EQ(Scritture().size(), scritture);
}

TEST_F(EditoriAnelloApertoTest, ABlockOfColumns_AllSetAndDrawn_OneWrite)
{
    TranRil &t = Apro();
    Cella(3, 7, QStringLiteral("120"));
    ASSERT_EQ(Scritture(), QList<int>{0xDB});
    const QByteArray b = Ultima();
    for (int c = 0; c < 16; ++c) {
        SCOPED_TRACE(c);
        const bool blocco = c >= 3 && c <= 7;
        EXPECT_EQ(t.ParamOL.TextMatrix(1, c), blocco ? QStringLiteral("120") : QStringLiteral("90"));
        EXPECT_EQ(Parola(b, c).toHex(), blocco ? QByteArray("cd04") : QByteArray("9a03"));   // 1229, 922
    }
    for (int c = 3; c < 7; ++c)
        EXPECT_DOUBLE_EQ(t.Multi(c).Y1(), t.Multi(c).Y2());
    EXPECT_GT(t.Multi(2).Y2(), t.Multi(2).Y1());
    EXPECT_EQ(t.ParamOL.ColSel(), t.ParamOL.Col());
}

TEST_F(EditoriAnelloApertoTest, Delta_SentAsItsWord_OutOfItsLimitsRefused)
{
    TranRil &t = Apro();
    Delta(QStringLiteral("30"));
    ASSERT_EQ(Scritture(), QList<int>{0xDB});
    EXPECT_EQ(Ultima().mid(35, 2).toHex(), QByteArray("3301"));    // 307
    EXPECT_EQ(p.DeltaOL.Valore, 30);

    const int beep = platform::beepCount();
    Delta(QStringLiteral("150"));
    EXPECT_EQ(Scritture().size(), 1);
    EXPECT_EQ(platform::beepCount(), beep + 1);
    EXPECT_EQ(t.Cartelle.Tab(), TelaioTranRil::SchedaAnelloAperto);
    EXPECT_TRUE(t.DatoOL(0).hasFocus());
    EXPECT_EQ(p.DeltaOL.Valore, 150);
    // Left empty the box shows the record again and sends nothing.
    Delta(QString());
    EXPECT_EQ(t.DatoOL(0).Text().trimmed(), QStringLiteral("150"));
    EXPECT_EQ(Scritture().size(), 1);
}

TEST_F(EditoriAnelloApertoTest, Enable_WithAnEmptyCellSendsNothingAndOpensIt_ThenTheEntrySends)
{
    TranRil &t = Apro();
    p.ParametriOL[4].Valore = p.ParametriOL[4].ValoreFile = -1;
    VisualizzoDatiTranRil(t);
    t.Cartelle.setTab(TelaioTranRil::SchedaAnelloAperto);
    EXPECT_TRUE(t.ParamOL.TextMatrix(1, 4).isEmpty());
    EXPECT_FALSE(t.Multi(3).Visible());
    EXPECT_FALSE(t.Multi(4).Visible());
    EXPECT_TRUE(t.Multi(5).Visible());

    QTest::mouseClick(&t.AbilStrOL, Qt::LeftButton, {}, QPoint(4, t.AbilStrOL.height() / 2));
    EXPECT_EQ(p.AbilStrategiaOL.Valore, 0);
    EXPECT_TRUE(Scritture().isEmpty());
    ASSERT_TRUE(t.ParametroOL.hasFocus());
    EXPECT_EQ(t.AnelloAperto().ColonnaGrigliaOL(), 4);

    QTest::keyClicks(&t.ParametroOL, QStringLiteral("100"));
    QTest::keyClick(&t.ParametroOL, Qt::Key_Return);
    ASSERT_EQ(Scritture(), QList<int>{0xDB});
    EXPECT_EQ(Ultima().mid(34, 1).toHex(), QByteArray("00"));
    EXPECT_EQ(Parola(Ultima(), 4).toHex(), QByteArray("0004"));
    EXPECT_TRUE(t.Multi(3).Visible());
    EXPECT_TRUE(t.Multi(4).Visible());
    EXPECT_TRUE(t.AnelloAperto().ControlloDatiOL());
}
