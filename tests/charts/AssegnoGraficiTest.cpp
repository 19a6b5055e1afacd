// Channels on the chart screen's four charts, offscreen: clicks on the value labels, the
// restore from the [GRAFICI] keys, the panels laid out for the charts in use with their inner
// geometry and grid, and the test message's twins.
#include "AmbienteSchermo.h"

#include "charts/AssegnoGrafici.h"
#include "charts/ImpostazioniCanali.h"
#include "charts/ModoGrafici.h"
#include "shell/File.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

namespace charttests {
namespace {

using screens::Grafici;
namespace Canale = ecu::Canale;
namespace P = screens::PosizioniPannello;

using Chiavi = std::array<const char *, 4>;

// Every case takes the same path: keys go into the settings file, Restore() opens the screen and
// fires its layout timer, labels are clicked, then the shared state, the stored keys and the
// panels are compared. The chart sets and the Checked flags sit in ecu::stato() and
// ecu::statoLive(), outside the screen, so a test that opens several screens has to clear the
// flags between them.
class AssegnoGrafici : public AmbienteSchermo
{
protected:
    // A null entry leaves its key out, which is not the same as storing "-1". Keys count from 1
    // and charts from 0: {"7", nullptr, nullptr, nullptr} writes the single line Grafico_1=7.
    void ScrivoChiavi(const Chiavi &chiavi, const char *file = shell::NomeFileImpostazioni)
    {
        QByteArray testo = "[GRAFICI]\r\n";
        for (int k = 0; k < 4; ++k)
            if (chiavi[std::size_t(k)])
                testo += "Grafico_" + QByteArray::number(k + 1) + "=" + chiavi[std::size_t(k)] + "\r\n";
        programma.write(QString::fromLatin1(file), testo);
    }
    static QString Chiave(int k, const char *file = shell::NomeFileImpostazioni)
    {
        // The default "(none)" tells a key that is not in the file from a stored "-1".
        return shell::LeggoProfilo(shell::PercorsoProgramma(QString::fromLatin1(file)), QStringLiteral("GRAFICI"),
                                   QStringLiteral("Grafico_") + QString::number(k + 1), QStringLiteral("(none)"));
    }
    static std::array<QString, 4> LeggoChiavi(const char *file = shell::NomeFileImpostazioni)
    {
        return {Chiave(0, file), Chiave(1, file), Chiave(2, file), Chiave(3, file)};
    }
    static std::array<int, 4> Canali(bool prova = false)
    {
        // One channel number per chart, -1 for a free chart; `prova` picks the test message's set
        // instead of the normal one.
        std::array<int, 4> c{};
        const auto &g = prova ? ecu::stato().CanaliGraficiProva : ecu::stato().CanaliGrafici;
        for (std::size_t k = 0; k < 4; ++k)
            c[k] = g[k].Canale;
        return c;
    }
    // The screen opened and its charts restored, as the first layout's timer does.
    Grafici *Restore()
    {
        Grafici *g = Apro();
        // Apro() gives null when the menu is missing or the chart screen is not in front, so the
        // tests assert the result before using it. Elapsing the timer by hand spares the wait and
        // makes the restore happen at a known point.
        if (g)
            g->Ridimensiono.elapse();
        return g;
    }
    // The flags as a fresh start has them.
    static void NessunoSegnato()
    {
        // A flag left set by the case before would turn the next click on that channel into a
        // removal.
        for (ecu::CanaleCatalogo &c : ecu::statoLive().CatalogoCanali)
            c.Checked = false;
    }
    // The slot of the channel in the screen's default selection.
    static int SlotDi(int canale)
    {
        // The labels are addressed by slot, not by channel number, so a test translates the
        // channel here before it clicks.
        const auto s = charts::SelezionePredefinita();
        for (std::size_t k = 0; k < s.size(); ++k)
            if (s[k].canale == canale)
                return int(k);
        // Not in the default selection, hence no label to click.
        return -1;
    }
    // Panel k in the place of entry `posto` of the panel table with the size of entry `misura`.
    static void PannelloIn(const Grafici &g, int k, int posto, int misura)
    {
        // Place and size come from separate entries because a panel may stand at one entry's
        // corner with another's dimensions: with two charts in use the first stands at entry 0
        // with the size of entry 1.
        const auto &layout = charts::statoGrafici().LayoutGrafici;
        const screens::PannelloGrafico &p = g.Pann_Grafico(k);
        EXPECT_TRUE(p.Visible()) << k;
        EXPECT_TRUE(p.Enabled()) << k;
        // 15 twips are one pixel at 96 dpi, the rounding allowed on each side.
        EXPECT_NEAR(p.Left(), layout[std::size_t(posto)].Left, 15) << k;
        EXPECT_NEAR(p.Top(), layout[std::size_t(posto)].Top, 15) << k;
        EXPECT_NEAR(p.Width(), layout[std::size_t(misura)].Width, 15) << k;
        EXPECT_NEAR(p.Height(), layout[std::size_t(misura)].Height, 15) << k;
    }
};

TEST_F(AssegnoGrafici, Clicks_TheFirstFreeChartThePanelsByChartsInUseAndTheKeys)
{
    struct Posto
    {
        // The chart, the table entry that gives its Left and Top, and the entry that gives its
        // Width and Height.
        int grafico, posto, misura;
    };
    const int tps = SlotDi(Canale::TPS);
    const int p1 = SlotDi(Canale::P1);
    const int gas = SlotDi(Canale::TEMPGAS);
    const int giri = SlotDi(Canale::GIRI);
    // The size entry is the number of charts in use less one. One chart takes entry 0, two are
    // stacked on entries 0 and 1 in chart order whatever their numbers, and with three or four
    // each chart stays at the entry of its own number.
    const struct
    {
        const char *nome;
        Chiavi chiavi;
        // Slots clicked in this order. For {gas, p1, gas} on 0, 2, 1, 8: channel 2 leaves chart 1,
        // channel 0 leaves chart 0, then channel 2 returns and finds chart 0 free first, giving 2,
        // -1, 1, 8.
        std::vector<int> click;
        std::array<int, 4> canali;
        std::array<const char *, 4> chiaviDopo;
        // The panels expected on show; a chart not listed must be hidden and disabled.
        std::vector<Posto> posti;
    } casi[] = {
        {"charts 0 and 2 taken: the third goes to chart 1, three quarters",
         {"0", "-1", "1", "-1"}, {tps}, {0, 4, 1, -1}, {"0", "4", "1", "-1"},
         {{0, 0, 2}, {1, 1, 2}, {2, 2, 2}}},
        {"charts 1 and 3 taken: stacked at full width", {"-1", "0", "-1", "1"}, {}, {-1, 0, -1, 1},
         {"-1", "0", "-1", "1"}, {{1, 0, 1}, {3, 1, 1}}},
        {"one of two taken off: the other fills the area", {"0", "-1", "1", "-1"}, {p1}, {-1, -1, 1, -1},
         {"-1", "-1", "1", "-1"}, {{2, 0, 0}}},
        {"four taken: a fifth click changes nothing", {"0", "2", "1", "8"}, {giri}, {0, 2, 1, 8},
         {"0", "2", "1", "8"}, {{0, 0, 3}, {1, 1, 3}, {2, 2, 3}, {3, 3, 3}}},
        {"a charted label frees its chart and the key is -1", {"0", "2", "1", "8"}, {gas}, {0, -1, 1, 8},
         {"0", "-1", "1", "8"}, {{0, 0, 2}, {2, 2, 2}, {3, 3, 2}}},
        {"clicked again it takes the first free chart", {"0", "2", "1", "8"}, {gas, p1, gas}, {2, -1, 1, 8},
         {"2", "-1", "1", "8"}, {{0, 0, 2}, {2, 2, 2}, {3, 3, 2}}},
        {"labels that are never charted", {"-1", "-1", "-1", "-1"}, {0, 1, 2, 3, 19, 24}, {-1, -1, -1, -1},
         {"-1", "-1", "-1", "-1"}, {}},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.nome);
        NessunoSegnato();
        ScrivoChiavi(c.chiavi);
        Grafici *g = Restore();
        ASSERT_NE(g, nullptr);
        // Read after the restore, which may itself rewrite keys, so that a difference found later
        // comes from the clicks.
        const QByteArray prima = programma.read(QString::fromLatin1(shell::NomeFileImpostazioni));
        const std::array<int, 4> canaliPrima = Canali();
        for (int slot : c.click)
            g->DatiMot(slot).Click();
        EXPECT_EQ(Canali(), c.canali);
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(Chiave(k), QString::fromLatin1(c.chiaviDopo[std::size_t(k)])) << k;
        // When the clicks leave the charts as they were, the whole file must match byte for byte,
        // not just the four keys.
        if (Canali() == canaliPrima) {
            EXPECT_EQ(programma.read(QString::fromLatin1(shell::NomeFileImpostazioni)), prima) << "no write";
        }
        // Marks the charts the case lists, so that the loop below can require the others to be
        // off.
        std::array<bool, 4> usato{};
        for (const Posto &p : c.posti) {
            PannelloIn(*g, p.grafico, p.posto, p.misura);
            usato[std::size_t(p.grafico)] = true;
        }
        for (int k = 0; k < 4; ++k) {
            if (!usato[std::size_t(k)]) {
                EXPECT_FALSE(g->Pann_Grafico(k).Visible()) << k;
                EXPECT_FALSE(g->Pann_Grafico(k).Enabled()) << k;
            }
        }
        for (int k = 0; k < 4; ++k) {
            const int canale = c.canali[std::size_t(k)];
            // A free chart has slot -1, and the previous channel already equals the current one
            // once the click has been handled.
            EXPECT_EQ(ecu::stato().CanaliGrafici[std::size_t(k)].Slot, canale < 0 ? -1 : SlotDi(canale)) << k;
            EXPECT_EQ(ecu::stato().CanaliGrafici[std::size_t(k)].CanalePrecedente, canale) << k;
        }
        // No event loop runs between the cases, so deferred deletions are delivered by hand; an
        // object closed here and waiting for deletion would otherwise still exist when the next
        // case opens its screen.
        g->Esci.Click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(AssegnoGrafici, Restore_FromTheKeysOfTheSettingsFile)
{
    // What is charted and what is stored are compared apart, because they may differ: "abc" and 30
    // chart nothing yet stay in the file, 49 is replaced by -1, and "1.0" and "8,4" are rewritten
    // as 1 and 8. Of two equal keys the lower chart gets the channel, and the other chart stays
    // free with its key kept.
    const struct
    {
        const char *nome;
        Chiavi chiavi;                      // nullptr: the shell's defaults
        QByteArray mostrati;                // [CANALI_A0]
        std::array<int, 4> canali;
        std::array<const char *, 4> chiaviDopo;
    } casi[] = {
        {"a new settings file", {nullptr, nullptr, nullptr, nullptr}, "", {0, 2, 1, 8}, {"0", "2", "1", "8"}},
        {"a hidden channel", {"0", "2", "1", "8"}, "Vis2=0\r\n", {0, -1, 1, 8}, {"0", "-1", "1", "8"}},
        {"STATOCOM", {"30", "-1", "-1", "-1"}, "", {-1, -1, -1, -1}, {"30", "-1", "-1", "-1"}},
        {"a channel above 48", {"-1", "49", "-1", "-1"}, "", {-1, -1, -1, -1}, {"-1", "-1", "-1", "-1"}},
        {"not a number", {"abc", "1.0", " 2 ", "8,4"}, "", {-1, 1, 2, 8}, {"abc", "1", "2", "8"}},
        {"duplicates", {"0", "1", "0", "1"}, "", {0, 1, -1, -1}, {"0", "1", "0", "1"}},
        {"missing keys", {"7", nullptr, nullptr, nullptr}, "", {7, -1, -1, -1}, {"7", "(none)", "(none)", "(none)"}},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.nome);
        NessunoSegnato();
        // The first key alone decides: null means no settings file at all, while the missing keys
        // case has a first key and leaves out the other three.
        const bool nuovo = !c.chiavi[0];
        if (nuovo)
            QFile::remove(programma.file(QString::fromLatin1(shell::NomeFileImpostazioni)));
        else
            ScrivoChiavi(c.chiavi);
        if (!c.mostrati.isEmpty()) {
            const QByteArray testo = programma.read(QString::fromLatin1(shell::NomeFileImpostazioni));
            // The visibility section is appended to the text just read back, so the [GRAFICI] keys
            // written above stay in the file.
            programma.write(QString::fromLatin1(shell::NomeFileImpostazioni), testo + "[CANALI_A0]\r\n" + c.mostrati);
        }
        Grafici *g = Restore();
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(Canali(), c.canali);
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(Chiave(k), QString::fromLatin1(c.chiaviDopo[std::size_t(k)])) << k;
        for (int ch = 0; ch < ecu::NumeroCanaliCatalogo; ++ch) {
            // The flag must be set on exactly the channels that have a chart. Free charts hold -1
            // and match no channel of the loop, and a channel on two charts would fail here.
            const bool sopra = std::count(c.canali.begin(), c.canali.end(), ch) == 1;
            EXPECT_EQ(ecu::statoLive().CatalogoCanali[std::size_t(ch)].Checked, sopra) << ch;
        }
        g->Esci.Click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(AssegnoGrafici, Restore_AChannelHiddenSinceIsTakenOffAndTheOthersLaidOutAgain)
{
    Grafici *g = Restore();
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(Canali(), (std::array<int, 4>{0, 2, 1, 8}));
    // The channel is hidden in the file while its chart is on screen; reading the settings again
    // and laying out the labels brings the change to the open screen before the restore runs.
    shell::ScrivoProfilo(shell::PercorsoProgramma(QString::fromLatin1(shell::NomeFileImpostazioni)),
                         QStringLiteral("CANALI_A0"), QStringLiteral("Vis0"), QStringLiteral("0"));
    charts::LeggoImpostazioniCanali();
    g->DispongoEtichetteDati();
    // Enabling the timer and elapsing it runs the restore again on the screen that is already
    // open.
    g->Ridimensiono.setEnabled(true);
    g->Ridimensiono.elapse();
    EXPECT_EQ(Canali(), (std::array<int, 4>{-1, 2, 1, 8}));
    EXPECT_EQ(Chiave(0), QStringLiteral("-1"));
    EXPECT_FALSE(ecu::statoLive().CatalogoCanali[0].Checked);
    EXPECT_FALSE(g->Pann_Grafico(0).Visible());
    // Three charts are left, so each keeps the corner of its own entry and takes the size of entry
    // 2.
    PannelloIn(*g, 1, 1, 2);
    PannelloIn(*g, 3, 3, 2);

    // A second restore with every key matching its chart changes nothing.
    const QPoint dove = g->Pann_Grafico(1).pos();
    g->Ridimensiono.setEnabled(true);
    g->Ridimensiono.elapse();
    EXPECT_EQ(Canali(), (std::array<int, 4>{-1, 2, 1, 8}));
    EXPECT_EQ(g->Pann_Grafico(1).pos(), dove);
}

TEST_F(AssegnoGrafici, StaleFlag_TheFirstClickOnlyClearsItTheSecondCharts)
{
    ScrivoChiavi({"-1", "-1", "-1", "-1"});
    // A set flag with no chart behind it. The click looks at the flag first: set, it is cleared
    // and no chart is given; clear, the channel goes to the first free chart.
    ecu::statoLive().CatalogoCanali[Canale::TPS].Checked = true;
    Grafici *g = Restore();
    ASSERT_NE(g, nullptr);
    const int tps = SlotDi(Canale::TPS);
    g->DatiMot(tps).Click();
    EXPECT_EQ(Canali(), (std::array<int, 4>{-1, -1, -1, -1}));
    EXPECT_FALSE(ecu::statoLive().CatalogoCanali[Canale::TPS].Checked);
    EXPECT_EQ(Chiave(0), QStringLiteral("-1"));
    g->DatiMot(tps).Click();
    EXPECT_EQ(Canali(), (std::array<int, 4>{Canale::TPS, -1, -1, -1}));
    EXPECT_EQ(Chiave(0), QStringLiteral("4"));
}

TEST_F(AssegnoGrafici, SettingsFileNotWritable_TheChartsStillFollowTheClicks)
{
    QFile::remove(programma.file(QString::fromLatin1(shell::NomeFileImpostazioni)));
    // With no file present the restore brings up the default channels 0, 2, 1 and 8, which the
    // clicks below start from.
    Grafici *g = Restore();
    ASSERT_NE(g, nullptr);
    // A folder in the settings file's place: reads give "-1", writes fail.
    QFile::remove(programma.file(QString::fromLatin1(shell::NomeFileImpostazioni)));
    ASSERT_TRUE(QDir(programma.path()).mkdir(QString::fromLatin1(shell::NomeFileImpostazioni)));
    const int giri = SlotDi(Canale::GIRI);
    // This click frees chart 0 and the next one gives it to the other channel, so both a removal
    // and an assignment meet the failing write.
    g->DatiMot(SlotDi(Canale::P1)).Click();
    g->DatiMot(giri).Click();
    EXPECT_EQ(Canali(), (std::array<int, 4>{Canale::GIRI, 2, 1, 8}));
    // The reader's own default comes back, which shows that no key was stored although the charts
    // changed.
    EXPECT_EQ(Chiave(0), QStringLiteral("(none)"));
}

TEST_F(AssegnoGrafici, Panel_InnerGeometryFromTheDesignTableAndTheGridOfItsDivisions)
{
    // The window is made and resized before Restore(), since Apro() creates one just when there is
    // none; the layout then works on the larger size.
    AproFinestra();
    finestra->resize(1200, 860);
    Grafici *g = Restore();
    ASSERT_NE(g, nullptr);
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        const screens::PannelloGrafico &p = g->Pann_Grafico(k);
        const int H = p.Height(), W = p.Width();
        EXPECT_NEAR(p.BoxScalaX.Top(), H - P::BoxScalaXHeight, 15);
        EXPECT_NEAR(p.BoxScalaX.Left(), P::BoxScalaXLeft, 15);
        EXPECT_NEAR(p.BoxScalaX.Width(), W - p.BoxScalaX.Left(), 15);
        // The value strip reaches 100 twips below the top of the time strip, so the two overlap at
        // the corner.
        EXPECT_NEAR(p.BoxScalaY.Height(), p.BoxScalaX.Top() - p.BoxScalaY.Top() + 100, 15);
        EXPECT_NEAR(p.GraficoC.Left(), P::GraficoCLeft, 15);
        EXPECT_NEAR(p.GraficoC.Top(), P::GraficoCTop, 15);
        // The plot ends where the time strip begins, and its width follows the strip's less a
        // fixed 875.
        EXPECT_NEAR(p.GraficoC.Height(), p.BoxScalaX.Top() - p.GraficoC.Top(), 15);
        EXPECT_NEAR(p.GraficoC.Width(), p.BoxScalaX.Width() - 875, 15);
        EXPECT_NEAR(p.ScalaX.X2(), p.ScalaX.X1() + p.GraficoC.Width() - 55, 15);
        EXPECT_NEAR(p.ScalaY.Y2(), p.ScalaY.Y1() + p.GraficoC.Height() - 70, 15);
        EXPECT_EQ(p.NomeC.Width(), p.GraficoC.Width());
        // The value axis along the plot's left edge from its top; the time axis from under it.
        EXPECT_NEAR(p.BoxScalaY.Left() + p.ScalaY.X1(), p.GraficoC.Left() - 15, 15);
        EXPECT_NEAR(p.BoxScalaY.Top() + p.ScalaY.Y1(), p.GraficoC.Top(), 15);
        EXPECT_NEAR(p.BoxScalaX.Left() + p.ScalaX.X1(), p.GraficoC.Left(), 15);
        const int canale = ecu::stato().CanaliGrafici[std::size_t(k)].Canale;
        const ecu::CanaleCatalogo &voce = ecu::statoLive().CatalogoCanali[std::size_t(canale)];
        EXPECT_EQ(p.NomeC.Caption(), ecu::DidascaliaCanale(canale));
        // The grid marks inner divisions, so there is one line fewer than divisions: ten divisions
        // give nine lines.
        EXPECT_EQ(p.GrigliaH.Count(), voce.Tacche - 1);
        EXPECT_EQ(p.GrigliaV.Count(), 5);
        for (int i = 0; i < p.GrigliaV.Count(); ++i) {
            EXPECT_TRUE(p.GrigliaV(i).Visible()) << i;
            EXPECT_EQ(p.GrigliaV(i).BorderColor(), platform::colour::White);
            // In the plot's own units, not twips: the five lines stand at 50, 100, 150, 200 and
            // 250.
            EXPECT_NEAR(p.GrigliaV(i).X1(), 50.0 * (i + 1), 1.5);
        }
        EXPECT_DOUBLE_EQ(p.GraficoC.ScaleTop(), voce.MassimoScala);
        // The scale height is negative because the maximum is at the top: a range of 0 to 100 has
        // top 100 and height -100, and their sum is the minimum.
        EXPECT_DOUBLE_EQ(p.GraficoC.ScaleTop() + p.GraficoC.ScaleHeight(), voce.MinimoScala);
    }
    // A free chart keeps only its design grid lines.
    g->DatiMot(SlotDi(Canale::P1)).Click();
    EXPECT_EQ(g->Pann_Grafico(0).GrigliaH.Count(), 1);
    EXPECT_EQ(g->Pann_Grafico(0).GrigliaV.Count(), 1);
}

TEST_F(AssegnoGrafici, TestMessage_ChartableChannelsTheirOwnSlotsCaptionsAndKeysInItsFile)
{
    Edizione("93 KPW");
    // Channels 0 and 3 can be charted, 1 and 2 cannot, and 3 arrives with its flag already set.
    // The keys ask for 0, a channel that cannot be charted, and the numbers 29 and 30.
    programma.write(QString::fromLatin1(charts::NomeFileMessaggioProva),
                    "[CAMPIONI]\r\nTacche=1\r\n"
                    "[CANALE_0]\r\nNome=Pressione\r\nVisualizzato=1\r\nGraficabile=1\r\nUnita_Misura=kPa\r\nTacche=1\r\n"
                    "[CANALE_1]\r\nNome=Stato\r\nVisualizzato=1\r\n"
                    "[CANALE_2]\r\nNome=Temperatura\r\nVisualizzato=1\r\n"
                    "[CANALE_3]\r\nNome=Giri\r\nVisualizzato=1\r\nGraficabile=1\r\nChecked=1\r\n"
                    "[GRAFICI]\r\nGrafico_1=0\r\nGrafico_2=1\r\nGrafico_3=29\r\nGrafico_4=30\r\n");
    Grafici *g = Restore();
    ASSERT_NE(g, nullptr);
    // Changing this value switches the screen to the test message, which restores that message's
    // charts from its own file.
    g->MessaggioNuovo.setValue(1);
    EXPECT_EQ(Canali(true), (std::array<int, 4>{0, -1, -1, -1}));
    const char *file = charts::NomeFileMessaggioProva;
    // Key 2 keeps its 1 although channel 1 gets no chart, while 29 and 30 are replaced by -1.
    EXPECT_EQ(LeggoChiavi(file), (std::array<QString, 4>{"0", "1", "-1", "-1"}));
    const screens::PannelloGrafico &p = g->Pann_Grafico(0);
    EXPECT_EQ(p.NomeC.Caption(), QStringLiteral("Pressione [kPa]"));
    // In this mode the slot is the channel's own number, as channel 3 shows further down; there is
    // no selection to search.
    EXPECT_EQ(ecu::stato().CanaliGraficiProva[0].Slot, 0);
    PannelloIn(*g, 0, 0, 0);
    EXPECT_FALSE(p.GrigliaH(0).Visible()) << "one division: no grid line";
    EXPECT_FALSE(p.GrigliaV(0).Visible());
    EXPECT_EQ(Canali(false), (std::array<int, 4>{0, 2, 1, 8})) << "the other set keeps its charts";

    g->DatiProva(1).Click();   // not chartable
    EXPECT_EQ(Canali(true), (std::array<int, 4>{0, -1, -1, -1}));
    g->DatiProva(3).Click();   // its file's flag: cleared only
    EXPECT_EQ(Canali(true), (std::array<int, 4>{0, -1, -1, -1}));
    g->DatiProva(3).Click();
    EXPECT_EQ(Canali(true), (std::array<int, 4>{0, 3, -1, -1}));
    EXPECT_EQ(ecu::stato().CanaliGraficiProva[1].Slot, 3);
    EXPECT_EQ(Chiave(1, file), QStringLiteral("3"));
    EXPECT_EQ(Chiave(1), QStringLiteral("2")) << "the chart record's keys are not touched";
    // With a second chart in use the first shrinks from the size of entry 0 to that of entry 1.
    PannelloIn(*g, 0, 0, 1);
    PannelloIn(*g, 1, 1, 1);

    // A resize in this mode restores this mode's charts, on the panels they share.
    g->Dispongo();
    g->Ridimensiono.elapse();
    EXPECT_EQ(Canali(true), (std::array<int, 4>{0, 3, -1, -1}));
    EXPECT_EQ(p.NomeC.Caption(), QStringLiteral("Pressione [kPa]"));
    EXPECT_EQ(Canali(false), (std::array<int, 4>{0, 2, 1, 8}));
}

TEST(SlotGrafici, AChannelInTwoSlotsIsFedByTheHigherOne)
{
    // There is no fixture here, so the shared state is emptied before the test and again at its
    // end.
    ecu::stato().reset();
    auto &s = ecu::stato().CanaliSelezionati;
    s[3].Canale = Canale::TPS;
    s[7].Canale = Canale::TPS;
    s[5].Canale = Canale::MAP;
    auto &g = ecu::stato().CanaliGrafici;
    g[0].Canale = Canale::TPS;
    g[1].Canale = Canale::MAP;
    g[2].Canale = Canale::GIRI;
    // Charts are matched to slots by channel number. The channel in slots 3 and 7 ends with 7, a
    // channel in no slot gets -1, and so does the chart without a channel.
    charts::ModoCanali().MappoSlot();
    EXPECT_EQ(g[0].Slot, 7);
    EXPECT_EQ(g[1].Slot, 5);
    EXPECT_EQ(g[2].Slot, -1);
    EXPECT_EQ(g[3].Slot, -1);
    ecu::stato().reset();
}

TEST(DisposizioneGrafici, PlacesFromThePanelTableByChartsInUse)
{
    using charts::RettangoloGrafico;
    // Left, top, width and height of the whole area, the lower half, the upper right quarter and
    // the lower right quarter. No entry describes the upper or left parts: they come from the
    // corner of one entry with the size of another.
    const std::array<RettangoloGrafico, 4> layout{{{10, 20, 800, 600}, {10, 320, 800, 300}, {410, 20, 400, 300},
                                                   {410, 320, 400, 300}}};
    // Builds charts from channel numbers alone; for the placing it matters just whether a number
    // is -1.
    const auto grafici = [](std::array<int, 4> c) {
        std::array<ecu::CanaleGrafico, 4> g{};
        for (std::size_t k = 0; k < 4; ++k)
            g[k].Canale = c[k];
        return g;
    };
    using R = std::optional<RettangoloGrafico>;
    EXPECT_EQ(charts::DisposizioneGrafici(grafici({-1, -1, 5, -1}), layout),
              (std::array<R, 4>{std::nullopt, std::nullopt, RettangoloGrafico{10, 20, 800, 600}, std::nullopt}));
    EXPECT_EQ(charts::DisposizioneGrafici(grafici({-1, 3, -1, 5}), layout),
              (std::array<R, 4>{std::nullopt, RettangoloGrafico{10, 20, 800, 300}, std::nullopt,
                                RettangoloGrafico{10, 320, 800, 300}}));
    // Chart 0 takes the corner of entry 0 with the quarter size of entry 2. The lower left
    // quarter, chart 1's place, stays empty instead of being shared out.
    EXPECT_EQ(charts::DisposizioneGrafici(grafici({1, -1, 3, 5}), layout),
              (std::array<R, 4>{RettangoloGrafico{10, 20, 400, 300}, std::nullopt, RettangoloGrafico{410, 20, 400, 300},
                                RettangoloGrafico{410, 320, 400, 300}}));
}

} // namespace
} // namespace charttests
