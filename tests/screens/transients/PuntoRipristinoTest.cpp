// The restore point of the online transient screen offscreen, the link stood in for by the
// write queue's stand-in: the enabled states, what each family keeps and restores, the texts of
// the film model, the queue of each family and case.
#include "screens/transients/AmbienteTranRil.h"

#include "screens/transients/VisualizzoTranRil.h"

using namespace screens;
using namespace provasensori;
using namespace provatranril;

namespace {

// Drives the SalvaConf and Ripristina buttons of the online screen and compares three results: the
// values in p, the texts on the controls and the messages queued for the ECU. Apro fills p, draws
// the screen from it and empties the queue, so a test sees what its own clicks queue. A test then
// clicks SalvaConf or sets ValoreMemorizzato itself, and clicks Ripristina. Values, link state and
// queue are shared through p, kline::stato() and codaMessaggi(), so each case of a loop starts
// with Apro again.
class PuntoRipristinoTest : public AmbienteTranRil
{
protected:
    // The values go into p before VisualizzoDatiTranRil draws them, so controls and p agree at the
    // start. The queue and the recorded starts are cleared last, after the opening has run.
    TranRil &Apro(const char *edizione = "93 KPW", double segnale = 1, int versione = 9)
    {
        kline::stato().VersioneSoftware = versione;
        TranRil &t = Creo(QString::fromLatin1(edizione));
        p.AbilSensoriTranRil.Valore = 1;
        p.SegnaleGiriTranRil.Valore = segnale;
        ImpostoInsieme();
        for (auto &r : p.ParametriOL)
            Imposto(r, 90);
        Imposto(p.DeltaOL, 10);
        const double ritorno[12] = {1000, 2000, 5, 3000, 5, -20, 100, 100, -50, 5, 4000, 50};
        for (std::size_t i = 0; i < 12; ++i)
            Imposto(p.DatiRitorno[i], ritorno[i]);
        for (std::size_t i = 0; i < 3; ++i)
            p.DatiFreddo.Valore[i] = p.DatiFreddo.ValoreSalvato[i] = p.DatiFreddo.ValoreFile[i] = 10.0 * (i + 1);
        VisualizzoDatiTranRil(t);
        Mostro();
        codaMessaggi().Svuoto();
        coda.avvii.clear();
        return t;
    }
};

} // namespace

TEST_F(PuntoRipristinoTest, Ripristina_DisabledAtOpeningAndAfterAResize_EnabledByMemorizza)
{
    TranRil &t = Apro();
    EXPECT_FALSE(t.Ripristina.Enabled());
    EXPECT_TRUE(t.SalvaConf.Enabled());
    // This click keeps 100 for threshold 0, the value the last check of the test still expects
    // after the second click.
    t.SalvaConf.Click();
    EXPECT_TRUE(t.Ripristina.Enabled());
    t.resize(1100, 750);
    QApplication::processEvents();
    EXPECT_FALSE(t.Ripristina.Enabled());
    // Every tab of the family disabled: nothing kept, RIPRISTINA as it was.
    for (int i = 0; i < TelaioTranRil::NumeroCartelle; ++i)
        t.Cartelle.setTabEnabled(i, false);
    // A value unlike the kept 100: had the second click kept anything, ValoreMemorizzato would now
    // be 333.
    p.SoglieTransitori[0].Valore = 333;
    t.SalvaConf.Click();
    EXPECT_FALSE(t.Ripristina.Enabled());
    EXPECT_EQ(p.SoglieTransitori[0].ValoreMemorizzato, 100);
}

TEST_F(PuntoRipristinoTest, Classic_KeptAndRestored_Soglia1And6Untouched_TheQueueOfEachCase)
{
    // With the signal at 1 the changeover is restored and 0xC9 is queued last. With 2 the
    // changeover keeps the edited value, 0xC9 is absent and 0xD7 goes ahead of the grids. Version
    // 8 leaves the cold start and threshold 10 unrestored but still queues 0xD7.
    const struct { double segnale; int versione; QList<int> coda; bool ritorno, freddo; } casi[] = {
        {1, 9, {0xB0, 0xB1, 0xB2, 0xB3, 0xD7, 0xC9}, true, true},
        {2, 9, {0xD7, 0xB0, 0xB1, 0xB2, 0xB3}, false, true},
        {2, 8, {0xD7, 0xB0, 0xB1, 0xB2, 0xB3}, false, false}};
    for (const auto &c : casi) {
        SCOPED_TRACE(testing::Message() << c.segnale << " " << c.versione);
        TranRil &t = Apro("93 KPW", c.segnale, c.versione);
        t.SalvaConf.Click();
        // Changed after MEMORIZZA.
        for (auto *r : {&p.SoglieTransitori[0], &p.SoglieTranRil[1], &p.SoglieTranRil[6], &p.SoglieTranRil[2],
                        &p.DatiRitorno[3], &p.SoglieTranRil[10]})
            r->Valore = 7;
        p.DatiFreddo.Valore[0] = 7;
        t.Cartelle.setTab(TelaioTranRil::SchedaRilasci);
        t.Ripristina.Click();
        EXPECT_EQ(p.SoglieTransitori[0].Valore, 100);
        EXPECT_EQ(t.Transit.TextMatrix(1, 0).trimmed(), QStringLiteral("100"));
        EXPECT_EQ(p.SoglieTranRil[2].Valore, 10);
        EXPECT_EQ(p.SoglieTranRil[1].Valore, 7);
        EXPECT_EQ(p.SoglieTranRil[6].Valore, 7);
        EXPECT_EQ(p.DatiRitorno[3].Valore, c.ritorno ? 3000 : 7);
        EXPECT_EQ(p.DatiFreddo.Valore[0], c.freddo ? 10 : 7);
        EXPECT_EQ(p.SoglieTranRil[10].Valore, c.freddo ? 50 : 7);
        EXPECT_EQ(Coda(ecu::CodiceTranRil::Modifica), c.coda);
        ASSERT_EQ(Scritture().size(), 1);
        // Software 8: the cold start goes as it is now.
        const auto &q = codaMessaggi();
        // The place of 0xD7 differs by case: index 4 in the first, 0 in the others. Its bytes 2
        // and 3 hold 1024 plus the percentage of 1024, low byte first: 10 % gives 1126 = 0x0466, 7
        // % gives 1096 = 0x0448.
        const std::size_t d7 = std::size_t(c.coda.indexOf(0xD7));
        EXPECT_EQ(q.MessaggioLista[d7].mid(2, 2).toHex(), c.freddo ? QByteArray("6604") : QByteArray("4804"));   // 10 % and 7 %
        EXPECT_TRUE(t.Ripristina.Enabled());
        EXPECT_EQ(t.Cartelle.Tab(), TelaioTranRil::SchedaRilasci);
    }
}

TEST_F(PuntoRipristinoTest, FilmModel_TheRestoredBoxTextsAndTheTypeOnlyInKpw_TheQueueOfEachCase)
{
    const struct { const char *edizione; double segnale; QList<int> coda; } casi[] = {
        {"V93M KPW", 1, {0xD7, 0xC9, 0xD8, 0xDB}}, {"V93M", 2, {0xD7, 0xD8, 0xDB}}};
    for (const auto &c : casi) {
        SCOPED_TRACE(c.edizione);
        TranRil &t = Apro(c.edizione, c.segnale);
        const double ricordo[6] = {900, 12, 900, 20, 12, 625};
        for (std::size_t i = 0; i < 6; ++i)
            p.ParametriTR[i].ValoreMemorizzato = ricordo[i];
        p.ParametriTR[6].ValoreMemorizzato = 8000;
        p.ParametriTR[7].ValoreMemorizzato = 1;
        p.ParametriOL[4].ValoreMemorizzato = 120;
        p.DeltaOL.ValoreMemorizzato = 30;
        // The kept values were written straight into p without SalvaConf, so the button is still
        // disabled from the opening and is enabled by hand.
        t.Ripristina.setEnabled(true);
        t.Ripristina.Click();
        // Box 0 shows tenths with the sign turned, so 900 reads -90. Box 2 shows sixteenths as a
        // percentage (12 is 75), box 3 steps of 0.008 (625 is 5.0), box 4 plain tenths. Box 1 is
        // skipped, hence its null.
        const char *testi[] = {"-90", nullptr, "75", "5.0", "90"};
        for (int k : {0, 2, 3, 4})
            EXPECT_EQ(t.DatoTR(k).Text().trimmed(), QString::fromLatin1(testi[k])) << k;
        EXPECT_EQ(t.ParamOL.TextMatrix(1, 4).trimmed(), QStringLiteral("120"));
        EXPECT_EQ(p.DeltaOL.Valore, 30);
        EXPECT_EQ(t.TipoTrans(1).Enabled(), shell::edizione().EdizioneKPW);
        EXPECT_EQ(Coda(ecu::CodiceTranRil::Modifica), c.coda);
        EXPECT_EQ(Scritture().size(), 1);
        // -900 shows 90.
        p.ParametriTR[0].ValoreMemorizzato = -900;
        t.Ripristina.Click();
        EXPECT_EQ(t.DatoTR(0).Text().trimmed(), QStringLiteral("90"));
    }
}

TEST_F(PuntoRipristinoTest, LinkDown_TheValuesRestoredOnTheScreen_NothingQueued)
{
    TranRil &t = Apro();
    t.SalvaConf.Click();
    p.SoglieTransitori[3].Valore = 7;
    // The link drops after the opening and SalvaConf, so the empty queue is the doing of the
    // restore alone.
    kline::stato().Collegato = false;
    t.Ripristina.Click();
    EXPECT_EQ(p.SoglieTransitori[3].Valore, 100);
    EXPECT_TRUE(Coda(ecu::CodiceTranRil::Modifica).isEmpty());
    EXPECT_TRUE(Scritture().isEmpty());
}
