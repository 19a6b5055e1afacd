// The breakpoint box of the online installation screen: the geometric fill of the middle
// fields from the first and the last, and the middle fields shown only in the KPW edition.
#include "AmbienteImpianto.h"

#include "screens/installation/T_Impianto.h"

#include "platform/forms/Pointer.h"

#include <QApplication>
#include <QPointer>
#include <QTest>

#include <ostream>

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

void PrintTo(const CasoFill &c, std::ostream *os)
{
    *os << "q " << c.q << " from \"" << c.primo << "\" to \"" << c.ultimo << '"';
}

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
    t.LimGiri(0).setText(QStringLiteral("800"));
    t.LimGiri(16).setText(QStringLiteral("6800"));
    t.LimMAP(0).setText(QStringLiteral("0"));
    t.LimMAP(16).setText(QStringLiteral("2365"));
    t.LimMAP(5).setText(QStringLiteral("x"));     // hidden: refilled, not refused
    t.LimTPS(0).setText(QStringLiteral("0"));
    t.LimTPS(16).setText(QStringLiteral("100"));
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

// Each field holds at most four characters: a typed 99999 stops at 9999.
TEST_F(BoxLimitiOnline, FieldsTakeFourCharacters)
{
    T_Impianto &t = Apro(QStringLiteral("93"));
    for (auto *riga : {&t.LimGiri, &t.LimMAP, &t.LimTPS})
        EXPECT_EQ((*riga)(16).MaxLength(), 4);
    t.LimGiri(16).setText(QString());
    QTest::keyClicks(&t.LimGiri(16), QStringLiteral("99999"));
    EXPECT_EQ(t.LimGiri(16).Text(), QStringLiteral("9999"));
}

// OK stores the rows as they stand, a falling or equal row and a throttle breakpoint out of
// -20..120 % included, and closes the box; the check before the installation is saved refuses
// them: the box reopens on the first bad field, red and focused (outside the KPW edition a
// middle one marks the first field of its row), with a beep and its message.
struct CasoOk
{
    const char *nome;
    const char *edizione;
    int riga;                               // 0 RPM, 1 MAP, 2 throttle
    std::vector<std::pair<int, const char *>> campi;
    int segnato;                            // field the check paints red
    const char *avviso;                     // in the message line
};

void PrintTo(const CasoOk &c, std::ostream *os)
{
    *os << c.nome;
}

class OkLimiti : public BoxLimitiOnline, public ::testing::WithParamInterface<CasoOk>
{
};

TEST_P(OkLimiti, StoresTheRowsAsTheyStand_TheCheckBeforeTheSaveRefusesThemWithItsMessage)
{
    const CasoOk &c = GetParam();
    T_Impianto &t = Apro(QString::fromLatin1(c.edizione));
    for (int i = 0; i < ecu::NumeroLimiti; ++i) {
        t.LimGiri(i).setText(QString::number(800 + 300 * i));
        t.LimMAP(i).setText(QString::number(300 + 100 * i));
        t.LimTPS(i).setText(QString::number(5 * i));
    }
    platform::ControlArray<platform::TextBox> *righe[] = {&t.LimGiri, &t.LimMAP, &t.LimTPS};
    for (auto [campo, testo] : c.campi)
        (*righe[c.riga])(campo).setText(QString::fromLatin1(testo));
    const int beep = platform::beepCount();
    t.OKLimiti.Click();
    EXPECT_FALSE(t.BoxLimiti.Visible());
    EXPECT_EQ(platform::beepCount(), beep);
    EXPECT_TRUE(t.Segnalazione.Caption().isEmpty()) << t.Segnalazione.Caption().toStdString();
    const std::array<ecu::ParametroCentralina, ecu::NumeroLimiti> *records[] = {&p.LimitiGiri, &p.LimitiMAP, &p.LimitiTPS};
    for (auto [campo, testo] : c.campi)
        EXPECT_EQ((*records[c.riga])[std::size_t(campo)].Valore, QString::fromLatin1(testo).toDouble()) << campo;
    for (int r = 0; r < 3; ++r)
        for (int i = 0; i < ecu::NumeroLimiti; ++i)
            EXPECT_EQ((*records[r])[std::size_t(i)].Valore, (*righe[r])(i).Text().trimmed().toDouble()) << r << " " << i;

    // What the check wants besides the breakpoints.
    p.CilindrataMotore.Valore = 1600;
    p.ParametriIniettore[12].Valore = 2500;
    p.ParametriIniettore[15].Valore = 3;
    p.ParametriIniettore[18].Valore = 3;
    platform::setQuietly(t.ListaIniettori, [&t] {
        if (t.ListaIniettori.ListCount() == 0)
            t.ListaIniettori.AddItem(QStringLiteral("ALFA"));
        t.ListaIniettori.setListIndex(0);
    });
    EXPECT_FALSE(t.ControlloDati());
    EXPECT_TRUE(t.BoxLimiti.Visible());
    EXPECT_EQ((*righe[c.riga])(c.segnato).BackColor(), platform::colour::Red);
    EXPECT_EQ(platform::beepCount(), beep + 1);
    EXPECT_TRUE(t.Segnalazione.Caption().contains(QString::fromLatin1(c.avviso))) << t.Segnalazione.Caption().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Casi, OkLimiti,
    ::testing::Values(CasoOk{"falling RPM row", "93", 0, {{0, "6800"}, {16, "800"}}, 0, "above"},
                      CasoOk{"equal MAP ends", "93", 1, {{0, "500"}, {16, "500"}}, 0, "above"},
                      CasoOk{"throttle last 500", "93", 2, {{16, "500"}}, 16, "120"},
                      CasoOk{"throttle first -25", "93", 2, {{0, "-25"}}, 0, "-20"},
                      CasoOk{"KPW middle RPM below its neighbour", "93 KPW", 0, {{8, "2700"}}, 7, "above"},
                      CasoOk{"KPW middle throttle 130 above the next", "93 KPW", 2, {{9, "130"}}, 9, "above"}),
    [](const ::testing::TestParamInfo<CasoOk> &info) { return NomeCaso(info.param.nome); });

// A typed value outside what its field takes is refused when the field is left: beep, red,
// the range on the message line, nothing stored, and the focus goes on; a good value clears it.
TEST_F(BoxLimitiOnline, LeavingAThrottleFieldOutOfRangeMarksItTellsTheRangeAndLetsTheFocusGo)
{
    T_Impianto &t = Apro(QStringLiteral("93"));
    QApplication::setActiveWindow(&t);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&t));
    t.LimTPS(16).setFocus();
    ASSERT_TRUE(t.LimTPS(16).hasFocus());
    t.LimTPS(16).setText(QString());
    QTest::keyClicks(&t.LimTPS(16), QStringLiteral("500"));
    const int beep = platform::beepCount();
    const QString medio = t.LimTPS(15).Text();
    QTest::keyClick(&t.LimTPS(16), Qt::Key_Tab);
    EXPECT_FALSE(t.LimTPS(16).hasFocus());
    EXPECT_EQ(t.LimTPS(16).BackColor(), platform::colour::Red);
    EXPECT_EQ(platform::beepCount(), beep + 1);
    EXPECT_TRUE(t.Segnalazione.Caption().contains(QStringLiteral("120")));
    EXPECT_EQ(t.LimTPS(15).Text(), medio);   // no fill from a refused end

    t.LimTPS(16).setFocus();
    t.LimTPS(16).setText(QStringLiteral("100"));
    QTest::keyClick(&t.LimTPS(16), Qt::Key_Tab);
    EXPECT_FALSE(t.LimTPS(16).hasFocus());
    EXPECT_EQ(t.LimTPS(16).BackColor(), platform::colour::White);
    EXPECT_TRUE(t.Segnalazione.Caption().isEmpty());
}

// The throttle fields take one minus sign wherever it stands; the other rows none.
TEST_F(BoxLimitiOnline, MinusSignOnceInTheThrottleRowOnly)
{
    T_Impianto &t = Apro(QStringLiteral("93 KPW"));
    struct Caso { platform::TextBox *campo; const char *prima; const char *dopo; };
    const Caso casi[] = {{&t.LimTPS(3), "12", "12-"}, {&t.LimTPS(3), "-12", "-12"}, {&t.LimTPS(3), "", "-"},
                         {&t.LimGiri(3), "12", "12"}, {&t.LimMAP(3), "", ""}};
    for (const Caso &c : casi) {
        c.campo->setText(QString::fromLatin1(c.prima));
        c.campo->setCursorPosition(int(c.campo->Text().size()));
        QTest::keyClick(c.campo, Qt::Key_Minus, Qt::NoModifier);
        EXPECT_EQ(c.campo->Text(), QString::fromLatin1(c.dopo)) << c.prima;
    }
}

// The box stands at the right of the installation frame, 50 twips in, centred on its
// height; it opens with its first field focused and gives the focus back to its button.
TEST_F(BoxLimitiOnline, BoxAtTheRightEdgeTakesTheFocusAndGivesItBack)
{
    T_Impianto &t = Apro(QStringLiteral("93"));
    QApplication::setActiveWindow(&t);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&t));
    EXPECT_NEAR(t.BoxLimiti.Left(), t.BoxImpianto.Width() - t.BoxLimiti.Width() - 50, 15);
    EXPECT_NEAR(t.BoxLimiti.Top(), t.BoxImpianto.Height() / 2 - t.BoxLimiti.Height() / 2, 15);
    EXPECT_TRUE(t.LimGiri(0).hasFocus());
    t.AnnullaLimiti.Click();
    EXPECT_TRUE(t.AvanzateImpianto.hasFocus());
    t.AvanzateIniettore.Click();
    EXPECT_NEAR(t.BoxPInj.Left(), t.BoxImpianto.Width() - t.BoxPInj.Width() - 50, 15);
    EXPECT_TRUE(t.ParInj(20).hasFocus());   // the first field that can be typed
    t.AnnullaIniettore.Click();
    EXPECT_TRUE(t.ListaIniettori.hasFocus());
}

} // namespace
