// The cold-start and changeover editors of the online transient screen offscreen, the link
// stood in for by the write queue's stand-in: keys, formats, the order of the idle thresholds,
// the limits by edition and throttle sensor, the change test, the checks' marks.
#include "screens/transients/AmbienteTranRil.h"

#include "ecu/live/TestiLive.h"
#include "screens/transients/VisualizzoTranRil.h"

using namespace screens;
using namespace provasensori;
using namespace provatranril;

namespace {


// Cold start 10 % between 20 and 80 C; changeover idle thresholds 1000 and 2000 rpm, 5 s, the
// cut-off 3000 rpm and 5 injections, the drop strategy -20 %, 100 and 100 ms, filter -50, 5
// events, 4000 rpm, 50 %.
constexpr double Freddo[3] = {10, 20, 80};
constexpr double Ritorno[12] = {1000, 2000, 5, 3000, 5, -20, 100, 100, -50, 5, 4000, 50};

class EditoriFreddoRitornoTest : public AmbienteTranRil
{
protected:
    TranRil &Apro(const char *edizione = "93 KPW", double sensori = 1)
    {
        TranRil &t = Creo(QString::fromLatin1(edizione));
        p.AbilSensoriTranRil.Valore = sensori;
        p.SegnaleGiriTranRil.Valore = 1;
        for (std::size_t i = 0; i < 3; ++i)
            p.DatiFreddo.Valore[i] = p.DatiFreddo.ValoreFile[i] = p.DatiFreddo.ValoreSalvato[i] = Freddo[i];
        for (std::size_t i = 0; i < 12; ++i) {
            auto &r = p.DatiRitorno[i];
            r.Valore = r.ValoreFile = r.ValoreSalvato = Ritorno[i];
        }
        VisualizzoDatiTranRil(t);
        Mostro();
        return t;
    }
    // Typed into a box from empty (Space first) and left with Tab.
    static void Scrivo(platform::TextBox &box, const QString &testo)
    {
        box.setFocus();
        QTest::keyClicks(&box, QStringLiteral(" ") + testo);
        QTest::keyClick(&box, Qt::Key_Tab);
    }
    static QString Mostrato(double v, const char *formato)
    {
        return ecu::FormattoNumero(v, QString::fromLatin1(formato));
    }
};

} // namespace

// ---- cold start ---------------------------------------------------------------------------------

TEST_F(EditoriFreddoRitornoTest, ColdStart_OneDecimalStoredAndSent_LimitsAndOrderRefused)
{
    const struct { int box; const char *testo; double valore; int rossa; } casi[] = {
        {0, "12.34", 12.3, -1}, {0, "-100", -100, -1}, {0, "100", 100, -1}, {1, "-40", -40, -1},
        {2, "125", 125, -1},    {0, "100.1", 100.1, 0}, {1, "-40.1", -40.1, 1}, {2, "125.1", 125.1, 2},
        {1, "80", 80, 1},       {2, "15", 15, 1}};
    for (const auto &c : casi) {
        SCOPED_TRACE(c.testo);
        TranRil &t = Apro();
        coda.avvii.clear();
        t.Cartelle.setTab(TelaioTranRil::SchedaFreddo);
        platform::TextBox &box = t.DatoFreddo(c.box);
        Scrivo(box, QString::fromLatin1(c.testo));
        EXPECT_EQ(box.Text().trimmed(), Mostrato(c.valore, "#0.0"));
        EXPECT_DOUBLE_EQ(p.DatiFreddo.Valore[std::size_t(c.box)], c.valore);
        if (c.rossa < 0) {
            EXPECT_EQ(Scritture(), QList<int>{0xD7});
            EXPECT_EQ(coda.avvii.back().codice, ecu::CodiceTranRil::Modifica);
            EXPECT_EQ(box.BackColor(), Bianco);
        } else {
            EXPECT_TRUE(Scritture().isEmpty());
            EXPECT_EQ(t.DatoFreddo(c.rossa).BackColor(), Rosso);
            EXPECT_EQ(t.Cartelle.Tab(), TelaioTranRil::SchedaFreddo);
            // The box left takes the focus back, even when the check marked another.
            EXPECT_TRUE(box.hasFocus());
        }
    }
}

TEST_F(EditoriFreddoRitornoTest, ColdStart_EmptiedBoxShowsItsValueAgain_UnchangedOrLinkDownSendsNothing)
{
    TranRil &t = Apro();
    t.Cartelle.setTab(TelaioTranRil::SchedaFreddo);
    coda.avvii.clear();
    Scrivo(t.DatoFreddo(0), QString());
    EXPECT_EQ(t.DatoFreddo(0).Text().trimmed(), Mostrato(10, "#0.0"));
    EXPECT_EQ(p.DatiFreddo.Valore[0], 10);
    // The value the ECU holds typed again.
    Scrivo(t.DatoFreddo(1), QStringLiteral("20"));
    EXPECT_TRUE(Scritture().isEmpty());
    // Link down: the value stays changed for the exit, nothing queued.
    kline::stato().Collegato = false;
    Scrivo(t.DatoFreddo(2), QStringLiteral("90"));
    EXPECT_EQ(p.DatiFreddo.Valore[2], 90);
    EXPECT_TRUE(Scritture().isEmpty());
}

// ---- changeover ---------------------------------------------------------------------------------

TEST_F(EditoriFreddoRitornoTest, Changeover_TheIdleThresholdsStayInOrder_OneWrite)
{
    const struct { int box; const char *testo; int altra; double altraValore; } casi[] = {
        {0, "2500", 1, 2500}, {1, "500", 0, 500}, {0, "1500", 1, 2000}};
    for (const auto &c : casi) {
        SCOPED_TRACE(c.testo);
        TranRil &t = Apro();
        t.Cartelle.setTab(TelaioTranRil::SchedaRitorno);
        coda.avvii.clear();
        Scrivo(t.DatoRComm(c.box), QString::fromLatin1(c.testo));
        EXPECT_EQ(p.DatiRitorno[std::size_t(c.altra)].Valore, c.altraValore);
        EXPECT_EQ(t.DatoRComm(c.altra).Text().trimmed(), Mostrato(c.altraValore, "#0"));
        EXPECT_EQ(Scritture(), QList<int>{0xC9});
    }
    // Box 1 below box 0 typed from code: the check refuses it on tab 2.
    TranRil &t = Apro();
    t.Cartelle.setTab(TelaioTranRil::SchedaFreddo);
    t.DatoRComm(1).setText(QStringLiteral("900"));
    EXPECT_FALSE(t.FreddoRitorno().ControlloDatiRitorno());
    EXPECT_EQ(t.DatoRComm(1).BackColor(), Rosso);
    EXPECT_EQ(t.Cartelle.Tab(), TelaioTranRil::SchedaRitorno);
    EXPECT_TRUE(t.DatoRComm(1).hasFocus());
}

TEST_F(EditoriFreddoRitornoTest, Changeover_KeysFormatsAndAnEmptyBox)
{
    TranRil &t = Apro();
    t.Cartelle.setTab(TelaioTranRil::SchedaRitorno);
    coda.avvii.clear();
    // No decimal point from the keyboard; one decimal shown.
    Scrivo(t.DatoRComm(2), QStringLiteral("1.2"));
    EXPECT_EQ(t.DatoRComm(2).Text().trimmed(), Mostrato(12, "#0.0"));
    EXPECT_EQ(p.DatiRitorno[2].Valore, 12);
    // The minus sign only in boxes 5 and 8.
    Scrivo(t.DatoRComm(3), QStringLiteral("-2000"));
    EXPECT_EQ(p.DatiRitorno[3].Valore, 2000);
    Scrivo(t.DatoRComm(5), QStringLiteral("-30"));
    EXPECT_EQ(p.DatiRitorno[5].Valore, -30);
    Scrivo(t.DatoRComm(8), QStringLiteral("-70"));
    EXPECT_EQ(p.DatiRitorno[8].Valore, -70);
    EXPECT_EQ(Scritture().size(), 4);
    // Emptied and left: stays empty, the record keeps its value, nothing sent; the next check
    // refuses it.
    Scrivo(t.DatoRComm(6), QString());
    EXPECT_TRUE(t.DatoRComm(6).Text().isEmpty());
    EXPECT_EQ(p.DatiRitorno[6].Valore, 100);
    EXPECT_EQ(Scritture().size(), 4);
    EXPECT_FALSE(t.FreddoRitorno().ControlloDatiRitorno());
    EXPECT_EQ(t.DatoRComm(6).BackColor(), Rosso);
}

TEST_F(EditoriFreddoRitornoTest, ControlloDatiRitorno_LimitsOfBoxes8To11ByEditionAndThrottleSensor)
{
    const struct { const char *edizione; double sensori; int box; const char *testo; bool buono; } casi[] = {
        {"93 KPW", 1, 8, "5", false}, {"93", 1, 8, "5", true},       {"93 KPW", 1, 10, "7000", false},
        {"93", 1, 10, "7000", true},  {"93 KPW", 1, 11, "150", false}, {"93 KPW", 0, 11, "150", true},
        {"93", 1, 11, "150", true},   {"93", 1, 4, "31", false},
        // Outside the KPW edition rows 8..11 are not checked at all: item 8 at its maximum -1
        // shows an empty box, which refuses nothing.
        {"93", 1, 9, "x", true},      {"93", 1, 8, "", true},         {"93 KPW", 1, 8, "", false},
        // Online the longest time on petrol takes its record's 2 .. 6500.
        {"93", 1, 2, "1", false},     {"93 KPW", 1, 2, "1.9", false}, {"93", 1, 2, "2", true},
        {"93", 1, 2, "3", true},      {"93 KPW", 1, 2, "6500", true}, {"93", 1, 2, "6501", false},
        // Online the changeover is checked without the throttle sensor too.
        {"93", 0, 4, "31", false},    {"93", 0, 2, "1", false},
        // Online the petrol-to-gas speed (box 1) may not lie below the gas-to-petrol one (1000).
        {"93", 1, 1, "999", false},   {"93 KPW", 0, 1, "500", false}, {"93", 1, 1, "1000", true}};
    for (const auto &c : casi) {
        SCOPED_TRACE(testing::Message() << c.edizione << " " << c.sensori << " " << c.box << " " << c.testo);
        TranRil &t = Apro(c.edizione, c.sensori);
        t.DatoRComm(c.box).setText(QString::fromLatin1(c.testo));
        const int beep = platform::beepCount();
        EXPECT_EQ(t.FreddoRitorno().ControlloDatiRitorno(), c.buono);
        EXPECT_EQ(platform::beepCount(), beep + (c.buono ? 0 : 1));
        EXPECT_EQ(t.DatoRComm(c.box).BackColor() == Rosso, !c.buono);
    }
}

TEST_F(EditoriFreddoRitornoTest, Refusals_ToldByFieldTabAndRange_OrTheOrderBroken)
{
    const QString campo = Testo("SEGNALAZIONI", "FUORILIMITI_CAMPO");
    const struct { const char *nome; bool freddo; int box; const char *testo; QString detto; } casi[] = {
        {"longest time on petrol", false, 2, "1",
         campo.arg(QStringLiteral("Changeover to petrol tab, Longest time on petrol"), QStringLiteral("1"),
                   QStringLiteral("2.0"), QStringLiteral("6500.0 s"))},
        {"flow correction", false, 5, "10",
         campo.arg(QStringLiteral("Changeover to petrol tab, Flow correction"), QStringLiteral("10"),
                   QStringLiteral("-80"), QStringLiteral("0 %"))},
        {"petrol-to-gas speed below the gas-to-petrol one", false, 1, "500",
         Testo("SEGNALAZIONI", "NONSOTTO")
             .arg(QStringLiteral("Changeover to petrol tab, Petrol to gas changeover speed"),
                  QStringLiteral("Gas to petrol changeover speed"), QStringLiteral("500"), QStringLiteral("1000"))},
        {"enleanment", true, 0, "100.5",
         campo.arg(QStringLiteral("Cold start tab, Cold-start enleanment"), QStringLiteral("100.5"),
                   QStringLiteral("-100.0"), QStringLiteral("100.0 %"))},
        {"lower temperature not below the upper", true, 1, "90.0",
         Testo("SEGNALAZIONI", "FUORIORDINE")
             .arg(QStringLiteral("Cold start tab, Upper water temperature"), QStringLiteral("Lower water temperature"),
                  QStringLiteral("80.0"), QStringLiteral("90.0"))},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.nome);
        TranRil &t = Apro();
        platform::TextBox &box = c.freddo ? t.DatoFreddo(c.box) : t.DatoRComm(c.box);
        box.setText(QString::fromLatin1(c.testo));
        domande.clear();
        EXPECT_FALSE(c.freddo ? t.FreddoRitorno().ControlloDatiFreddo() : t.FreddoRitorno().ControlloDatiRitorno());
        ASSERT_EQ(domande.size(), 1u);
        EXPECT_EQ(domande[0].testo, c.detto);
        EXPECT_TRUE(box.hasFocus());
        EXPECT_EQ(t.Cartelle.Tab(), c.freddo ? TelaioTranRil::SchedaFreddo : TelaioTranRil::SchedaRitorno);
    }
}
