// The chart screen offscreen, opened from the main menu: its texts, the layout of the value
// labels and of the panel table, the message-mode switch, the menus and every way it leaves.
#include "AmbienteSchermo.h"

#include "ecu/live/MessaggioProva.h"
#include "ecu/live/TestiLive.h"
#include "platform/forms/Pointer.h"
#include "screens/GuidaUtente.h"
#include "screens/shell/SeqFasato.h"
#include "shell/Avvio.h"
#include "shell/Testi.h"
#include "support/RispostaBox.h"
#include "support/TastiInstallatore.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFocusEvent>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace charttests {
namespace {

using screens::Grafici;
using ecu::statoLive;

// Fixture shared by the chart screen tests. It adds two helpers to AmbienteSchermo: one reads back
// which label slots are on show, the other writes the channel settings the screen works from.
class SchermoGrafici : public AmbienteSchermo
{
protected:
    // A slot counts only when both its title label and its value label are visible, so a
    // half-hidden pair drops out of the result. The slots come back in ascending order, and the
    // expected lists must be written that way to compare equal.
    static std::vector<int> Mostrati(const Grafici &g)
    {
        std::vector<int> slot;
        for (int k = 0; k < Grafici::NumeroEtichette; ++k)
            if (g.LabMot(k).Visible() && g.DatiMot(k).Visible())
                slot.push_back(k);
        return slot;
    }
    // Must run before the screen is opened, since the tests expect the flags in force as soon as
    // Apro returns. Only the section header is added here, so each key needs its own CRLF. An
    // empty argument leaves the section without keys, and the default thirteen slots are then
    // expected.
    void Impostazioni(const QByteArray &canali)
    {
        programma.write(QStringLiteral("VARODEX93.INI"), "[CANALI_A0]\r\n" + canali);
    }
};

TEST_F(SchermoGrafici, OpenFromTheMenu_ToolbarMenusThirteenTitledLabelsAndTheChartRequest)
{
    Grafici *g = Apro();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(shell::stato().VideataAttiva, shell::CodiceVideata::Grafici);
    EXPECT_EQ(finestra->Caption(), QStringLiteral("Live charts - [Recording: stopped]"));
    EXPECT_EQ(g->MenuP(1).Caption(), QStringLiteral("&Recording"));
    EXPECT_TRUE(g->MenuFile(1).IsSeparator());
    EXPECT_EQ(g->MenuReg(1).Shortcut(), QKeySequence(Qt::SHIFT | Qt::Key_F5));
    EXPECT_EQ(g->Esci.Caption(), QStringLiteral("&EXIT"));
    EXPECT_EQ(g->MenuPrinc.Buttons(QStringLiteral("Impostazioni")).ToolTipText(), QStringLiteral("Settings"));
    EXPECT_EQ(g->MenuPrinc.Buttons(QStringLiteral("Blocca")).ToolTipText(), QStringLiteral("Freeze charts"));
    EXPECT_TRUE(g->MenuPrinc.Buttons(QStringLiteral("Fine")).Value());
    EXPECT_FALSE(g->MenuPrinc.Buttons(QStringLiteral("Pausa")).Visible());
    EXPECT_FALSE(g->MenuPrinc.Buttons(QStringLiteral("Sblocca")).Visible());
    EXPECT_EQ(g->LabRegistro.Text(), QStringLiteral("File: "));
    EXPECT_FALSE(g->MessaggioNuovo.Visible()) << "KPW edition only";

    // The shown slots are not contiguous: 0, 1, 9, 14 and 15 are left out of the default set, so a
    // slot number can't be used as a row number.
    EXPECT_EQ(Mostrati(*g), (std::vector<int>{2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13, 16, 17}));
    EXPECT_EQ(g->LabMot(4).Caption(), QStringLiteral("Gas pressure P1 (mbar)"));
    EXPECT_EQ(charts::statoGrafici().MaxCanaliVisibili, 13);
    for (int n = 0; n < 4; ++n)
        EXPECT_FALSE(g->Pann_Grafico(n).Visible()) << n;

    const auto &k = kline::stato();
    EXPECT_EQ(Periodica(0), Trama("\x21\xA1", 2));
    EXPECT_TRUE(Periodica(1).isEmpty());
    EXPECT_EQ(k.TimeOutCiclico, 2000);
    EXPECT_EQ(k.CodaMessaggi.PosizioneLista, -1);
    EXPECT_EQ(k.SequenzaMessaggi.CodiceLista[0], -1);
    // VisDati and VisDatiProva are a pair of which one runs at a time: the first for the chart
    // channels, the second for the test message. The mode switch tests check that they swap.
    EXPECT_TRUE(g->VisDati.Enabled());
    EXPECT_FALSE(g->VisDatiProva.Enabled());
    EXPECT_TRUE(g->Ridimensiono.Enabled());
}

TEST_F(SchermoGrafici, Labels_RowsAndPitchFromTheShownFlags)
{
    // The number in a Vis key is not the slot number: Vis15 brings in slot 0, while Vis0 and Vis1
    // together govern slots 4 and 5. The third case also shows that a value such as "yes" hides
    // the slot just as 0 does. The last case switches off the thirteen default slots one key at a
    // time.
    const struct
    {
        const char *nome;
        const char *edizione;
        QByteArray canali;
        std::vector<int> mostrati;
    } casi[] = {
        {"default", "93", "", {2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13, 16, 17}},
        {"Vis15=1 shows a fourteenth", "93", "Vis15=1\r\n", {0, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13, 16, 17}},
        {"only \"1\" shows", "93", "Vis0=yes\r\nVis1=0\r\n", {2, 3, 6, 7, 8, 10, 11, 12, 13, 16, 17}},
        {"nothing shown", "93",
         "Vis30=0\r\nVis31=0\r\nVis0=0\r\nVis1=0\r\nVis32=0\r\nVis2=0\r\nVis4=0\r\nVis8=0\r\nVis9=0\r\nVis7=0\r\n"
         "Vis5=0\r\nVis10=0\r\nVis14=0\r\n",
         {}},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.nome);
        Edizione(c.edizione);
        Impostazioni(c.canali);
        Grafici *g = Apro();
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(Mostrati(*g), c.mostrati);
        // The maximum stays 13 whatever the flags say: with fourteen labels shown, with eleven and
        // with none.
        EXPECT_EQ(charts::statoGrafici().MaxCanaliVisibili, 13);
        const double h = g->BoxDati.Height();
        // The rows share 98% of the box height. With thirteen shown the pitch is about 0.0754 h,
        // so the first title sits at 0.025 h, its value at 0.06 h and the next title at about
        // 0.1004 h. The empty case takes 0 to avoid dividing by zero, and the loop below then has
        // nothing to check.
        const double passo = c.mostrati.empty() ? 0 : 0.98 * h / double(c.mostrati.size());
        for (std::size_t r = 0; r < c.mostrati.size(); ++r) {
            // Positions follow the row r, not the slot k, so hidden slots leave no gap. In the
            // third case slot 6 comes straight after slot 3 and is expected in row 2.
            const int k = c.mostrati[r];
            EXPECT_NEAR(g->LabMot(k).Top(), r * passo + 0.025 * h, 15) << k;
            EXPECT_NEAR(g->DatiMot(k).Top(), r * passo + 0.06 * h, 15) << k;
            EXPECT_NEAR(g->DatiMot(k).Width(), 0.9 * g->BoxDati.Width(), 15) << k;
            EXPECT_NEAR(g->DatiMot(k).Left() + g->DatiMot(k).Width() / 2.0, g->BoxDati.Width() / 2.0, 15) << k;
        }
        g->PremoTasto(QStringLiteral("Esci"));
        // Carries out any deletion the closing screen has put off, so that the next case opens its
        // own screen with the old one gone.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The value boxes read the changeover switch's states whole in both languages.
TEST_F(SchermoGrafici, ValueBoxes_TheSwitchStatesReadWhole_BothLanguages)
{
    QFile::copy(QStringLiteral(CARTELLA_DATI "/ITALIANO.L93"), shell::stato().PercorsoApp + QStringLiteral("/ITALIANO.L93"));
    // The language is global state that the loop below changes, so it is kept here and put back at
    // the end.
    const QString lingua = shell::stato().Lingua;
    Edizione("93");
    Impostazioni("");
    Grafici *g = Apro();
    ASSERT_NE(g, nullptr);
    // Values reach the boxes through the view, as the live answers do.
    screens::VistaPannelli vista(g->Pann_Grafico, g->Cancella, g->DatiMot);
    for (const char *l : {"INGLESE", "ITALIANO"}) {
        shell::stato().Lingua = QString::fromLatin1(l);
        for (int n = 0; n < 2; ++n) {
            const QString testo = shell::LeggoTesto(QStringLiteral("COMMUTATORE"), QStringLiteral("STATO.%1").arg(n));
            ASSERT_FALSE(testo.isEmpty()) << l << n;
            for (int k : {2, 3}) {
                platform::Label &valore = g->DatiMot(k);
                vista.MostroDato(k, testo);
                EXPECT_EQ(valore.Caption(), testo);
                // The width is measured with the font the label has after the value was written,
                // so a view that shrinks the font to make the text fit passes. The lower limit of
                // 6 points that follows keeps such shrinking from going too far.
                EXPECT_LE(QFontMetrics(valore.font()).horizontalAdvance(testo), valore.contentsRect().width())
                    << l << " " << testo.toStdString();
                EXPECT_GE(valore.font().pointSizeF(), 6.0) << l << " " << testo.toStdString();
            }
        }
        // A short value afterwards is written at the box's own size again.
        vista.MostroDato(2, QStringLiteral("12"));
        // Nothing in this test writes to slot 4, so its font still has the starting size and
        // serves as the reference. It shows that the shrinking done for a long text does not stick
        // to the box.
        EXPECT_EQ(g->DatiMot(2).font().pointSizeF(), g->DatiMot(4).font().pointSizeF());
    }
    shell::stato().Lingua = lingua;
    g->PremoTasto(QStringLiteral("Esci"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(SchermoGrafici, Selection_Slot24HoldsTheEstimatedPetrolPressureInTheTKRModelsOnly)
{
    for (const char *edizione : {"93", "V93M", "TKR", "TKR HVP"}) {
        SCOPED_TRACE(edizione);
        Edizione(edizione);
        const auto s = charts::SelezionePredefinita();
        // The expectation is taken from the edition flags that Edizione has just set, not from the
        // name in the list. Outside the two TKR editions slot 24 holds -1, that is, no channel.
        const bool tkr = shell::edizione().EdizioneTKR || shell::edizione().EdizioneTKRHVP;
        EXPECT_EQ(s[24].canale, tkr ? ecu::Canale::PRESSBENZSTIMATA : -1);
        EXPECT_EQ(s[24].tipo, 0);
        EXPECT_EQ(s[24].flag, 0);
        int mostrati = 0, memorizzati = 0;
        for (const auto &slot : s) {
            mostrati += slot.tipo;
            memorizzati += slot.flag;
        }
        // The totals are the same in every edition because slot 24 adds 0 to both of them, whether
        // it holds a channel or not.
        EXPECT_EQ(mostrati, 13);
        EXPECT_EQ(memorizzati, 23);
    }
}

TEST_F(SchermoGrafici, Layout_PanelTableAndButtonRoundedToWholeTwips)
{
    Grafici *g = Apro();
    ASSERT_NE(g, nullptr);
    // The window is made large first, then the screen is given a size of its own. Qt delivers the
    // resize event of a visible widget at once, so the layout has already run when the scale sizes
    // are read below.
    finestra->resize(1200, 860);
    g->resize(1117, 700);
    const double W = g->ScaleWidth();
    const double Hf = g->ScaleHeight();
    // EXIT is centred, and its top lies 1.2 button heights above the bottom edge, which leaves a
    // fifth of its height free beneath it. The tolerance of 15 twips is one pixel at 96 dpi.
    EXPECT_NEAR(g->Esci.Left(), W / 2 - g->Esci.Width() / 2.0, 15);
    EXPECT_NEAR(g->Esci.Top(), Hf - 1.2 * g->Esci.Height(), 15);
    EXPECT_NEAR(g->BoxDati.Width(), 0.17 * W, 15);
    EXPECT_EQ(g->BoxDati.Top(), 720);
    EXPECT_NEAR(g->BoxDati.Top() + g->BoxDati.Height(), g->Esci.Top() + g->Esci.Height(), 15);
    EXPECT_EQ(g->BoxDatiNuovo.geometry(), g->BoxDati.geometry());
    // The charts get the height of the value box less one EXIT button, so they end above the
    // button while the box itself reaches down to the button's lower edge.
    const double H = g->BoxDati.Height() - g->Esci.Height();
    const double T = g->BoxDati.Top();
    // The table holds 16-bit whole twips, and nearbyint rounds an exact half to the even number in
    // the default rounding mode. At 15 twips to the pixel a width of 1117 is 16755, and 0.817 of
    // that is 13688.8, stored as 13689. Values above 32767 would not fit.
    const auto r = [](double v) { return std::int16_t(std::nearbyint(v)); };
    const auto &layout = charts::statoGrafici().LayoutGrafici;
    // Each entry is left, top, width and height. The four rectangles overlap as they stand: entry
    // 1 is the lower half of entry 0, and entries 2 and 3 are the upper and lower right-hand
    // parts, starting at 0.58 W. They are compared exactly, without the one-pixel tolerance used
    // for the widgets.
    EXPECT_EQ(layout[0], (charts::RettangoloGrafico{r(0.174 * W), r(T), r(0.817 * W), r(H)}));
    EXPECT_EQ(layout[1], (charts::RettangoloGrafico{r(0.174 * W), r(T + H / 2), r(0.817 * W), r(H / 2)}));
    EXPECT_EQ(layout[2], (charts::RettangoloGrafico{r(0.58 * W), r(T), r(0.408 * W), r(H / 2)}));
    EXPECT_EQ(layout[3], (charts::RettangoloGrafico{r(0.58 * W), r(T + H / 2), r(0.408 * W), r(H / 2)}));
    const auto &esci = g->MenuPrinc.Buttons(QStringLiteral("Esci"));
    EXPECT_NEAR(g->LabRegistro.Left(), esci.Left() + esci.Width() + 100, 15);
    EXPECT_NEAR(g->LabRegistro.Left() + g->LabRegistro.Width(), g->MenuPrinc.Width() - 100, 15);
    EXPECT_TRUE(g->Ridimensiono.Enabled());

    // Too small for a value box: the box keeps its size and the rest still runs.
    const int altezza = g->BoxDati.Height();
    // At 15 twips to the pixel 40 pixels are 600 twips, less than the box's own top of 720, so no
    // positive height is left for it. The width does not depend on the height and must still
    // follow the new size.
    g->resize(600, 40);
    EXPECT_EQ(g->BoxDati.Height(), altezza);
    EXPECT_NEAR(g->BoxDati.Width(), 0.17 * g->ScaleWidth(), 15);
}

// The screen follows the main window's size: opened in a window of 800x600, then with the
// window made larger and 800x600 again, every button shown (the toolbar's, EXIT) and every
// chart lies inside the window.
TEST_F(SchermoGrafici, At800x600_EveryButtonAndChartIsInsideTheWindow)
{
    // The window is opened and made small before the screen exists, so the first check covers a
    // screen that opens at this size, not one that shrinks to it.
    AproFinestra();
    finestra->resize(800, 600);
    Grafici *g = Apro();
    ASSERT_NE(g, nullptr);
    // The buttons and charts sit at different depths in the widget tree, so each place is mapped
    // to the window's coordinates before it is compared.
    const auto posto = [this](const QWidget &w) { return QRect(w.mapTo(finestra.get(), QPoint(0, 0)), w.size()); };
    // What lies outside the window, one line each; empty when everything is inside.
    const auto fuori = [&] {
        const QRect dentro = finestra->rect();
        QStringList f;
        for (const QAbstractButton *b : g->findChildren<QAbstractButton *>())
            if (b->isVisibleTo(finestra.get()) && !dentro.contains(posto(*b)))
                f << b->objectName() + u' ' + b->text();
        g->Pann_Grafico.forEach([&](int k, const screens::PannelloGrafico &p) {
            if (p.isVisibleTo(finestra.get()) && !dentro.contains(posto(p)))
                f << QStringLiteral("chart %1").arg(k);
        });
        if (!dentro.contains(posto(*g)))
            f << QStringLiteral("the screen itself");
        return f;
    };
    const auto controllo = [&](const char *quando) {
        SCOPED_TRACE(quando);
        // The screen follows the window once the window's own layout has ended (a queued
        // step): waited for, however loaded the machine is.
        EXPECT_TRUE(QTest::qWaitFor([&] { return fuori().isEmpty(); }, 5000)) << fuori().join(QStringLiteral(" | ")).toStdString();
        // With no visible button the list of what lies outside would be empty and the check would
        // pass for nothing. At least six must be on show.
        int visti = 0;
        for (const QAbstractButton *b : g->findChildren<QAbstractButton *>())
            visti += b->isVisibleTo(finestra.get()) ? 1 : 0;
        EXPECT_GT(visti, 5);
    };
    controllo("opened at 800x600");
    finestra->resize(1280, 900);
    // The growth needs a wait of its own: a screen still 800 wide lies wholly inside a window of
    // 1280, so the check that follows would pass before anything had moved.
    EXPECT_TRUE(QTest::qWaitFor([&] { return g->width() > 1000; }, 5000)) << "the screen grows with the window: " << g->width();
    controllo("made 1280x900");
    finestra->resize(800, 600);
    controllo("made 800x600 again");
}

TEST_F(SchermoGrafici, MissingTexts_GiveCaptionsAndTooltipsNamingTheirKeys)
{
    // The window is opened while the texts can still be found. Only the chart screen is then built
    // with a language that has no texts.
    AproFinestra();
    shell::stato().Lingua = QStringLiteral("NESSUNA");
    auto *g = dynamic_cast<Grafici *>(shell::AproVideata(QStringLiteral("Grafici")));
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->MenuP(0).Caption(), QStringLiteral("[Grafici] MENUP.0"));
    EXPECT_EQ(g->Esci.Caption(), QStringLiteral("[GRAFICI] MENUFILE.2"));
    EXPECT_EQ(g->MenuPrinc.Buttons(QStringLiteral("Esci")).ToolTipText(), QStringLiteral("[Grafici] MENUFILE.2"));
}

TEST_F(SchermoGrafici, ModeSwitchWhileRecording_StopsDropsAndSwapsRequestBoxesAndTimers)
{
    Edizione("93 KPW");
    // Only the first channel asks to be shown. The second is still polled, so its address is
    // expected in the request while its label stays hidden.
    programma.write(QStringLiteral("MESSAGGIOPROVA.INI"),
                    "[CANALE_0]\r\nNome=Pressione\r\nIndirizzo=1234\r\nByte=2\r\nVisualizzato=1\r\nUnita_Misura=kPa\r\n"
                    "[CANALE_1]\r\nNome=Stato\r\nIndirizzo=0010\r\nByte=1\r\n");
    Grafici *g = Apro();
    ASSERT_NE(g, nullptr);
    EXPECT_TRUE(g->MessaggioNuovo.Visible());
    EXPECT_EQ(g->MessaggioNuovo.Caption(), shell::LeggoTesto(QStringLiteral("Grafici"), QStringLiteral("MESSAGGIONUOVO")));
    EXPECT_EQ(g->MessaggioNuovo.Caption(), QStringLiteral("New message")) << "the English text";
    // A chart is shown by hand, so that the later check that all four are hidden has something to
    // prove.
    g->Pann_Grafico(1).setVisible(true);
    auto &l = statoLive();
    l.StatoRegistrazione = ecu::Registrazione::InCorso;
    l.IndiceRegistrazione = 17;

    g->MessaggioNuovo.setValue(1);
    EXPECT_EQ(l.StatoRegistrazione, ecu::Registrazione::Ferma);
    EXPECT_EQ(l.IndiceRegistrazione, -1);
    // After the two leading bytes each channel takes two: the low byte of its hexadecimal address,
    // then the high byte with the byte count in the top two bits. Address 1234 with 2 bytes gives
    // 34 and 12 + 80 = 92; address 0010 with 1 byte gives 10 and 00 + 40 = 40.
    EXPECT_EQ(Periodica(0), Trama("\x21\xEF\x34\x92\x10\x40", 6));
    EXPECT_TRUE(l.MessaggioNuovo);
    for (int n = 0; n < 4; ++n)
        EXPECT_FALSE(g->Pann_Grafico(n).Visible()) << n;
    EXPECT_TRUE(g->BoxDatiNuovo.Visible());
    EXPECT_FALSE(g->BoxDati.Visible());
    EXPECT_FALSE(g->MenuP(3).Enabled());
    EXPECT_FALSE(g->MenuPrinc.Buttons(QStringLiteral("Impostazioni")).Enabled());
    EXPECT_FALSE(g->VisDati.Enabled());
    EXPECT_TRUE(g->VisDatiProva.Enabled());
    EXPECT_TRUE(g->LabProva(0).Visible());
    EXPECT_EQ(g->LabProva(0).Caption(), QStringLiteral("Pressione [kPa]"));
    EXPECT_FALSE(g->LabProva(1).Visible());

    // Set to a value other than -1, so that the reset on going back can be seen.
    l.IndiceStorico = 2;
    g->MessaggioNuovo.setValue(0);
    EXPECT_EQ(Periodica(0), Trama("\x21\xA1", 2));
    EXPECT_FALSE(l.MessaggioNuovo);
    EXPECT_EQ(l.IndiceStorico, -1) << "the chart record's history starts afresh";
    EXPECT_TRUE(g->BoxDati.Visible());
    EXPECT_FALSE(g->BoxDatiNuovo.Visible());
    EXPECT_TRUE(g->MenuP(3).Enabled());
    EXPECT_TRUE(g->VisDati.Enabled());
    EXPECT_FALSE(g->VisDatiProva.Enabled());
    // The chart record's charts come back from the settings at once.
    EXPECT_EQ(ecu::stato().CanaliGrafici[0].Canale, ecu::Canale::P1);
    EXPECT_TRUE(g->Pann_Grafico(0).Visible());
}

// The user guide's New message cleared: the chart channels come back with their charts empty,
// the chart history (its file too) started again, the samples numbered from the first again.
TEST_F(SchermoGrafici, TheUserGuidesNewMessageCleared_TheChartHistoryStartsAgain)
{
    const QString guida = provaguida::TestoGuida();
    EXPECT_TRUE(guida.contains(QStringLiteral("Clearing the box goes back to the chart channels with their charts empty: the "
                                              "chart history starts again from its first sample, and nothing charted before "
                                              "the box was ticked is drawn again.")));
    Edizione("93 KPW");
    programma.write(QStringLiteral("MESSAGGIOPROVA.INI"), "[CANALE_0]\r\nNome=Pressione\r\nIndirizzo=1234\r\nByte=2\r\n");
    Grafici *g = Apro();
    ASSERT_NE(g, nullptr);
    auto &l = statoLive();
    // Each round moves the fake clock on, puts a right-aligned value in the first channel and
    // records one sample from the given source. The cast is to a reference, so it throws if the
    // clock in use is not the fake one.
    const auto campioni = [](int n, const ecu::SorgenteCampione &sorgente) {
        for (int k = 0; k < n; ++k) {
            dynamic_cast<platform::FakeClock &>(platform::clock()).advance(0.1);
            ecu::stato().DatiTempoReale[0].Dato.fill(ecu::TestoADestra(QStringLiteral("100")));
            ecu::RegistroCampione(sorgente);
        }
    };
    // Five samples are recorded and saved first, so there is a history file and a count above zero
    // for the switch to clear.
    campioni(5, ecu::SorgenteCanali());
    ecu::SalvoStoricoGrafici();
    const QString storico = shell::PercorsoProgramma(QString::fromLatin1(ecu::NomeFileStorico));
    ASSERT_TRUE(QFileInfo::exists(storico));
    EXPECT_EQ(l.NumeroCampione, 5);

    g->MessaggioNuovo.setValue(1);
    // Samples taken in test message mode must not carry over either: after going back the count is
    // 0, neither 3 nor 8.
    campioni(3, ecu::SorgenteProva());
    g->MessaggioNuovo.setValue(0);
    // Both outcomes are accepted, a file that has been removed and one that is there but empty.
    EXPECT_FALSE(QFileInfo::exists(storico) && QFileInfo(storico).size() > 0) << "the chart record's history file emptied";
    EXPECT_EQ(l.IndiceStorico, -1);
    EXPECT_EQ(l.NumeroCampione, 0);
    EXPECT_EQ(l.InizioFinestra, 0);
    campioni(1, ecu::SorgenteCanali());
    EXPECT_EQ(ecu::stato().DatiTempoReale[0].Campione, 1) << "numbered from the first again";
}

// New message with no test message to poll (a fresh install has no "MESSAGGIOPROVA.INI", or
// its first channel has no name): the installer is told, the file named; the box goes back
// and the chart record goes on as it was, its charts, its request and its recording. The box
// ticked by the mouse, and by the keyboard: Tab from where the screen opens with the keys
// until the box has them, then Space.
TEST_F(SchermoGrafici, NewMessageWithoutATestMessage_IsToldNamingTheFile_TheChartsAndTheRecordingStay)
{
    // The number of Tabs is limited to 80, so a box that can't be reached makes the test fail
    // instead of looping for ever. A failed ASSERT in here only leaves the lambda, which is why
    // the caller wraps it in ASSERT_NO_FATAL_FAILURE.
    const auto spunto = [](Grafici &g, bool tastiera) {
        if (!tastiera) {
            QTest::mouseClick(&g.MessaggioNuovo, Qt::LeftButton);
            return;
        }
        for (int i = 0; i < 80 && QApplication::focusWidget() != &g.MessaggioNuovo; ++i)
            ASSERT_TRUE(provatasti::Tasto(Qt::Key_Tab));
        ASSERT_EQ(QApplication::focusWidget(), &g.MessaggioNuovo);
        ASSERT_TRUE(provatasti::Tasto(Qt::Key_Space));
    };
    struct Caso
    {
        const char *nome;
        const char *file;   // nullptr: none
        const char *chiave;
    };
    const Caso casi[] = {
        {"no file", nullptr, "PROVAMANCANTE"},
        {"no channel", "[CAMPIONI]\r\nMassimo=600\r\n", "PROVASENZACANALI"},
        {"the first channel unnamed", "[CANALE_0]\r\nIndirizzo=1\r\n[CANALE_1]\r\nNome=B\r\nIndirizzo=2\r\n", "PROVASENZACANALI"},
    };
    Edizione("93 KPW");
    // By the keyboard the program's own box tells it, answered by Enter as the installer does.
    for (const auto &[c, tastiera] : {std::pair{casi[0], false}, std::pair{casi[1], false}, std::pair{casi[2], false},
                                      std::pair{casi[0], true}, std::pair{casi[1], true}, std::pair{casi[2], true}}) {
        SCOPED_TRACE(std::string(c.nome) + (tastiera ? ", by keys" : ", by the mouse"));
        if (c.file)
            programma.write(QStringLiteral("MESSAGGIOPROVA.INI"), c.file);
        else
            QFile::remove(programma.file(QStringLiteral("MESSAGGIOPROVA.INI")));
        Grafici *g = Apro();
        ASSERT_NE(g, nullptr);
        // Fires the resize timer by hand instead of waiting for it, so that the charts are in
        // place before their state is compared.
        g->Ridimensiono.elapse();
        ASSERT_EQ(ecu::stato().CanaliGrafici[0].Canale, ecu::Canale::P1);
        ASSERT_TRUE(g->Pann_Grafico(0).Visible());
        auto &l = statoLive();
        l.StatoRegistrazione = ecu::Registrazione::InCorso;
        l.IndiceRegistrazione = 17;
        messaggi.clear();
        // The counter runs on across the cases, so only its increase is checked: one beep for each
        // refusal.
        const int bip = platform::beepCount();
        if (tastiera) {
            finestra->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(finestra.get()));
        }
        // The answering helper exists only in the keyboard runs, where the program's own box
        // opens. In the mouse runs the text arrives in messaggi, and both must carry the same
        // wording with the full path of the file.
        std::optional<provabox::RispostaBox> box;
        if (tastiera)
            box.emplace();
        ASSERT_NO_FATAL_FAILURE(spunto(*g, tastiera));
        EXPECT_EQ(tastiera ? box->domande : messaggi, QStringList{shell::LeggoTesto(QStringLiteral("Grafici"), QLatin1String(c.chiave))
                                            .arg(QDir::toNativeSeparators(programma.file(QStringLiteral("MESSAGGIOPROVA.INI"))))});
        EXPECT_TRUE(provaguida::TestoGuida().contains(
            provaguida::CitazioneGuida(shell::LeggoTesto(QStringLiteral("Grafici"), QLatin1String(c.chiave)))))
            << "the user guide quotes it";
        EXPECT_EQ(platform::beepCount(), bip + 1);
        EXPECT_EQ(g->MessaggioNuovo.Value(), 0);
        EXPECT_FALSE(l.MessaggioNuovo);
        EXPECT_EQ(Periodica(0), Trama("\x21\xA1", 2));
        EXPECT_TRUE(g->Pann_Grafico(0).Visible()) << "the charts kept";
        EXPECT_EQ(ecu::stato().CanaliGrafici[0].Canale, ecu::Canale::P1);
        EXPECT_TRUE(g->BoxDati.Visible());
        EXPECT_FALSE(g->BoxDatiNuovo.Visible());
        EXPECT_TRUE(g->VisDati.Enabled());
        EXPECT_FALSE(g->VisDatiProva.Enabled());
        EXPECT_TRUE(g->MenuP(3).Enabled());
        EXPECT_EQ(l.StatoRegistrazione, ecu::Registrazione::InCorso) << "the recording goes on";
        EXPECT_EQ(l.IndiceRegistrazione, 17);
        // Stopped by hand once it has been checked, so that leaving the screen does not meet a
        // recording still in progress.
        l.StatoRegistrazione = ecu::Registrazione::Ferma;
        if (!tastiera) {
            g->Esci.Click();
            continue;
        }
        // The window under the box takes the keys again, and they reach the screen: Esc
        // leaves it.
        ASSERT_TRUE(QTest::qWaitForWindowActive(finestra.get()));
        EXPECT_TRUE(QApplication::focusWidget() && g->isAncestorOf(QApplication::focusWidget()));
        ASSERT_TRUE(provatasti::Tasto(Qt::Key_Escape));
        EXPECT_EQ(Schermo(), nullptr);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(SchermoGrafici, Keyboard_TheValueLabelsTakeTheFocusAndSpacePutsTheirChannelOnAChartOrTakesItOff)
{
    Grafici *g = Apro();
    ASSERT_NE(g, nullptr);
    g->Ridimensiono.elapse();
    // A reference to the live table, so the checks further down see each change the keys make.
    const auto &grafici = ecu::stato().CanaliGrafici;
    // Slot 12, the engine speed: on no chart yet.
    const int slot = 12;
    const int canale = ecu::stato().CanaliSelezionati[slot].Canale;
    for (const auto &c : grafici)
        ASSERT_NE(c.Canale, canale);
    platform::Label &valore = g->DatiMot(slot);
    EXPECT_TRUE(valore.focusPolicy() & Qt::TabFocus);
    // The focus events are sent straight to the label, so the frame can be checked without the
    // window having to be the active one.
    QFocusEvent entrata(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(&valore, &entrata);
    EXPECT_EQ(valore.lineWidth(), 2) << "the label with the keyboard shows it";
    // Four channels on the charts already: a chart is freed first.
    const int via = grafici[0].Canale;
    int slotVia = -1;
    for (int k = 0; k < Grafici::NumeroEtichette; ++k)
        if (ecu::stato().CanaliSelezionati[std::size_t(k)].Canale == via)
            slotVia = k;
    ASSERT_GE(slotVia, 0);
    QTest::keyClick(&g->DatiMot(slotVia), Qt::Key_Space);
    EXPECT_EQ(grafici[0].Canale, -1) << "Space took it off";
    QTest::keyClick(&valore, Qt::Key_Space);
    // Any of the charts will do: the test asks that the channel be charted, not in which place.
    EXPECT_TRUE(std::any_of(grafici.begin(), grafici.end(), [&](const auto &c) { return c.Canale == canale; }))
        << "Space put it on the free chart";
    QFocusEvent uscita(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(&valore, &uscita);
    EXPECT_EQ(valore.lineWidth(), 1);
}

TEST_F(SchermoGrafici, MenuFreezeAndUnfreeze_SetTheFlagOnly)
{
    Grafici *g = Apro();
    ASSERT_NE(g, nullptr);
    g->MenuG(0).action().trigger();
    EXPECT_TRUE(statoLive().GraficoBloccato);
    // The toolbar keeps its Freeze button on show: the menu command sets the flag and leaves the
    // buttons alone.
    EXPECT_TRUE(g->MenuPrinc.Buttons(QStringLiteral("Blocca")).Visible());
    // A count other than zero, so that a wipe on unfreezing would show.
    statoLive().NumeroCampione = 40;
    g->MenuG(1).action().trigger();
    EXPECT_FALSE(statoLive().GraficoBloccato);
    EXPECT_EQ(statoLive().NumeroCampione, 40) << "not wiped";
}

TEST_F(SchermoGrafici, EveryWayOut_RunsTheLeavingStepsAndBringsTheMenuBackWithItsKeepAlive)
{
    // The file says 180 while each case sets 250 in memory once the screen is open. Finding 180
    // afterwards shows that leaving brings the value back from the file.
    programma.write(QStringLiteral("PARAM5B.INI"), "[5_BAUD]\r\nTempoAcqDati=180\r\n");
    const struct
    {
        const char *nome;
        std::function<void(Grafici &, screens::MDISeqF &)> esco;
    } casi[] = {
        {"Esc", [](Grafici &g, screens::MDISeqF &) {
             int esc = platform::key::Escape;
             g.KeyDown(esc, 0);
         }},
        {"the button", [](Grafici &g, screens::MDISeqF &) { g.Esci.Click(); }},
        {"File, Exit", [](Grafici &g, screens::MDISeqF &) { g.MenuFile(2).action().trigger(); }},
        {"the toolbar", [](Grafici &g, screens::MDISeqF &) { g.MenuPrinc.Buttons(QStringLiteral("Esci")).click(); }},
        {"the main window closing", [](Grafici &, screens::MDISeqF &f) { EXPECT_FALSE(f.close()); }},
        {"going offline", [](Grafici &, screens::MDISeqF &) { screens::PassoOffline(); }},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.nome);
        // Going offline is one of the ways out and changes the mode, so each case starts online
        // again.
        shell::stato().ModoOffline = false;
        Grafici *g = Apro();
        ASSERT_NE(g, nullptr);
        kline::stato().Parametri.TempoAcqDati = 250;
        std::vector<int> scritture;
        // The first writer notes 0 and the second notes 1, so the list shows which of them ran and
        // how often. Leaving in chart mode must give exactly one 0.
        ecu::ImpostoScrittoriAcquisizione({[&] { scritture.push_back(0); }, [&] { scritture.push_back(1); }});
        EXPECT_EQ(finestra->windowTitle(), QStringLiteral("Live charts - [Recording: stopped]"));
        c.esco(*g, *finestra);
        EXPECT_EQ(finestra->windowTitle(), shell::TitoloFinestraPrincipale()) << "the main window's own caption back";
        EXPECT_EQ(scritture, std::vector<int>{0});
        EXPECT_EQ(shell::VideataInFronte(), nullptr);
        EXPECT_NE(screens::MenuPrincipale(), nullptr);
        EXPECT_TRUE(finestra->isVisible()) << "only the chart screen closes";
        EXPECT_EQ(shell::stato().VideataAttiva, shell::CodiceVideata::MenuPrincipale);
        EXPECT_EQ(kline::stato().Parametri.TempoAcqDati, 180);
        EXPECT_EQ(Periodica(0), Trama("\x3E", 1));
        EXPECT_TRUE(Periodica(1).isEmpty());
        // The writers hold a reference to the local list, so they are removed before it goes out
        // of scope at the end of the round.
        ecu::ImpostoScrittoriAcquisizione({});
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(SchermoGrafici, EscWithAModifierOrTheButtonDisabled_DoesNothing)
{
    Grafici *g = Apro();
    ASSERT_NE(g, nullptr);
    for (int maiuscole : {platform::shift::Shift, platform::shift::Ctrl, platform::shift::Alt}) {
        int esc = platform::key::Escape;
        g->KeyDown(esc, maiuscole);
        EXPECT_EQ(Schermo(), g) << maiuscole;
    }
    // With no modifier held Esc would leave the screen, so here the disabled EXIT button alone
    // must hold it back: the key obeys the button's state.
    g->Esci.setEnabled(false);
    int esc = platform::key::Escape;
    g->KeyDown(esc, 0);
    EXPECT_EQ(Schermo(), g);
}

TEST_F(SchermoGrafici, LeavingInTestMessageMode_FlushesWithTheTestMessageWriter)
{
    Edizione("93 KPW");
    programma.write(QStringLiteral("MESSAGGIOPROVA.INI"), "[CANALE_0]\r\nNome=Uno\r\nIndirizzo=1\r\n");
    Grafici *g = Apro();
    ASSERT_NE(g, nullptr);
    g->MessaggioNuovo.setValue(1);
    // The writers are put in after the switch to test message mode, so the list holds only what
    // leaving the screen writes. The single 1 expected is the second writer's, the counterpart of
    // the 0 noted in chart mode.
    std::vector<int> scritture;
    ecu::ImpostoScrittoriAcquisizione({[&] { scritture.push_back(0); }, [&] { scritture.push_back(1); }});
    g->Esci.Click();
    EXPECT_EQ(scritture, std::vector<int>{1});
    ecu::ImpostoScrittoriAcquisizione({});
}

TEST_F(SchermoGrafici, LateOrRefusedAnswer_EnablesTheChartScreenAgain)
{
    Grafici *g = Apro();
    ASSERT_NE(g, nullptr);
    // Puts the screen in the disabled state by hand. The signal that follows must be enough to
    // enable it again, with no answer received in between.
    g->setEnabled(false);
    emit kline::avvisi().videataAbilitata(true);
    EXPECT_TRUE(g->isEnabled());
}

} // namespace
} // namespace charttests
