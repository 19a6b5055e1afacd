// The breakpoint box of the online installation screen: the geometric fill of the middle
// fields from the first and the last, and the middle fields shown only in the KPW edition.
#include "AmbienteImpianto.h"

#include "screens/installation/T_Impianto.h"

#include <QPointer>

using namespace screens;
using namespace provaimpianto;

namespace {

class BoxLimitiOnline : public AmbienteImpianto
{
protected:
    void SetUp() override
    {
        AmbienteImpianto::SetUp();
        kline::stato().VersioneSoftware = 23;
        kline::stato().IdentificazioneECU.CodiceHardware = QStringLiteral("QN231004000001");
    }
    void TearDown() override
    {
        delete schermo.data();
        AmbienteImpianto::TearDown();
    }
    T_Impianto &Apro(const QString &edizione)
    {
        Edizione(edizione);
        schermo = new T_Impianto;
        schermo->resize(1000, 700);
        schermo->show();
        schermo->AvanzateImpianto.Click();
        return *schermo;
    }
    static QStringList Testi(platform::ControlArray<platform::TextBox> &riga)
    {
        QStringList t;
        for (int i = 0; i < ecu::NumeroLimiti; ++i)
            t << riga(i).Text();
        return t;
    }
    QPointer<T_Impianto> schermo;
};

struct CasoFill
{
    double q;
    const char *primo, *ultimo;
    std::vector<const char *> attesi;   // fields 0..16
};

class RiempimentoLimiti : public BoxLimitiOnline, public ::testing::WithParamInterface<CasoFill>
{
};

TEST_P(RiempimentoLimiti, MiddleFieldsFollowTheGeometricStepsWithTheRoundingCarried)
{
    T_Impianto &t = Apro(QStringLiteral("93"));
    const CasoFill &c = GetParam();
    t.LimGiri(0).setText(QString::fromLatin1(c.primo));
    t.LimGiri(16).setText(QString::fromLatin1(c.ultimo));
    CalcoloLimiti(t.LimGiri, c.q);
    QStringList attesi;
    for (const char *a : c.attesi)
        attesi << QString::fromLatin1(a);
    EXPECT_EQ(Testi(t.LimGiri), attesi);
}

// d = (q - 1) / (q^16 - 1) * (last - first); field i = field i-1 + d q^(i-1), rounded "#0".
INSTANTIATE_TEST_SUITE_P(
    Righe, RiempimentoLimiti,
    ::testing::Values(
        CasoFill{1.05, "0", "2365", {"0", " 100", " 205", " 315", " 431", " 553", " 681", " 815", " 956",
                                     "1104", "1259", "1422", "1593", "1773", "1962", "2160", "2365"}},
        CasoFill{1.15, "800", "6800", {"800", " 908", "1032", "1174", "1338", "1526", "1743", "1992", "2278",
                                       "2607", "2986", "3422", "3923", "4499", "5162", "5924", "6800"}},
        // An empty end: the middle fields keep what the box opened with.
        CasoFill{1.05, "", "500", {"", "   0", "   0", "   0", "   0", "   0", "   0", "   0", "   0", "   0",
                                   "   0", "   0", "   0", "   0", "   0", "   0", "500"}}));

TEST_F(BoxLimitiOnline, OutsideKpwOnlyTheEndsAreShownAndOkFillsTheHiddenMiddleIntoTheRecords)
{
    T_Impianto &t = Apro(QStringLiteral("93"));
    EXPECT_TRUE(t.LimMAP(0).Visible());
    EXPECT_TRUE(t.LimMAP(16).Visible());
    EXPECT_FALSE(t.LimMAP(8).Visible());
    EXPECT_FALSE(t.LimGiri(1).Enabled());
    t.LimMAP(0).setText(QStringLiteral("0"));
    t.LimMAP(16).setText(QStringLiteral("2365"));
    t.LimMAP(5).setText(QStringLiteral("x"));     // hidden: refilled, not refused
    t.OKLimiti.Click();
    EXPECT_FALSE(t.BoxLimiti.Visible());
    EXPECT_EQ(p.LimitiMAP[1].Valore, 100);
    EXPECT_EQ(p.LimitiMAP[5].Valore, 553);
    EXPECT_EQ(p.LimitiMAP[16].Valore, 2365);
}

TEST_F(BoxLimitiOnline, KpwShowsEveryFieldAndRefusesABadMiddleOne)
{
    T_Impianto &t = Apro(QStringLiteral("93 KPW"));
    EXPECT_TRUE(t.LimTPS(8).Visible());
    EXPECT_TRUE(t.LimTPS(8).Enabled());
    p.LimitiTPS[8].Valore = 40;
    t.LimTPS(8).setText(QString());
    t.OKLimiti.Click();
    EXPECT_TRUE(t.BoxLimiti.Visible());
    EXPECT_EQ(t.LimTPS(8).BackColor(), 0x0000FFu);
    EXPECT_EQ(p.LimitiTPS[8].Valore, 40);
}

TEST_F(BoxLimitiOnline, LeavingTheLastFieldRefillsTheRow)
{
    T_Impianto &t = Apro(QStringLiteral("93"));
    t.LimMAP(0).setText(QStringLiteral("0"));
    t.LimMAP(16).setText(QStringLiteral("2365"));
    t.LimMAP(16).LostFocus();
    EXPECT_EQ(t.LimMAP(1).Text(), QStringLiteral(" 100"));
    EXPECT_EQ(t.LimMAP(15).Text(), QStringLiteral("2160"));
}

} // namespace
