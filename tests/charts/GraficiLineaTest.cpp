// The chart screen end to end: opened from the main menu over the real link on a fake line,
// the simulated ECU answering the chart record and the keep-alive, the fake clock driving the
// send timer.
#include "AmbienteSchermo.h"
#include "ecu/LineaLink.h"

#include "charts/FileAcquisizione.h"
#include "charts/Registrazione.h"
#include "ecu/live/TestiLive.h"
#include "kline/Trama.h"
#include "screens/charts/ImpReg.h"
#include "shell/Conversioni.h"
#include "shell/GestioneVideate.h"
#include "shell/Stato.h"
#include "shell/Testi.h"
#include "simulator/LiveData.h"
#include "simulator/ProfiliEcu.h"

#include <QApplication>
#include <QDir>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace charttests {
namespace {

using ecu::statoLive;

constexpr int Passo = 10;   // ms of the fake clock per step

class GraficiLinea : public AmbienteSchermo
{
protected:
    void SetUp() override
    {
        AmbienteSchermo::SetUp();
        connessione = QObject::connect(&kline::avvisi(), &kline::Avvisi::segnalazione1, [this](const QString &t) {
            if (!t.isEmpty())
                righeRosse << t;
        });
    }
    void TearDown() override
    {
        QObject::disconnect(connessione);
        linea.reset();
        AmbienteSchermo::TearDown();
    }

    // The link up under the menu with the keep-alive, the ECU of the profile identified.
    screens::Grafici *Collego(const char *profilo)
    {
        AproFinestra();
        const auto p = ecusim::Profilo(QString::fromLatin1(profilo));
        kline::stato().VersioneSoftware = p->software.mid(5, 3).toInt();
        linea = std::make_unique<ecutest::LineaLink>(orologio, QByteArray("\x3E", 1), 3000);
        return Apro();
    }
    // ms of line time; every request is kept with the clock's time in ms.
    void Avanzo(int ms)
    {
        for (int t = 0; t < ms; t += Passo)
            linea->Avanzo(Passo, [this](const QByteArray &r) -> std::optional<QByteArray> {
                richieste.push_back({r, std::lround(orologio.secondsSinceMidnight() * 1000)});
                if (muta)
                    return std::nullopt;
                if (r == QByteArray("\x3E", 1))
                    return QByteArray("\x7E\x00", 2);
                return live.Rispondo(r);
            });
    }
    // Recording at 100 ms into a data sheet's file on the profile's ECU.
    screens::Grafici *Registro(const char *profilo, QString &file)
    {
        programma.write(QStringLiteral("PARAM5B.INI"), "[5_BAUD]\r\nTempoAcqDati=100\r\n");
        file = DatiRegistrazione();
        screens::Grafici *g = Collego(profilo);
        if (g)
            g->PremoTasto(QStringLiteral("Inizio"));
        return g;
    }
    // The ECU answering again after a silence, the link back and the chart record polled.
    void Riprendo()
    {
        muta = false;
        linea.reset();
        linea = std::make_unique<ecutest::LineaLink>(orologio, QByteArray("\x21\xA1", 2), 100);
    }
    // The times of the requests of one payload, in ms.
    std::vector<long> Tempi(const QByteArray &payload) const
    {
        std::vector<long> t;
        for (const auto &r : richieste)
            if (r.first == payload)
                t.push_back(r.second);
        return t;
    }
    static std::vector<long> Intervalli(const std::vector<long> &t)
    {
        std::vector<long> d;
        for (std::size_t i = 1; i < t.size(); ++i)
            d.push_back(t[i] - t[i - 1]);
        return d;
    }

    // Sample lines of the recording file, in order from 1 with as many fields as the titles;
    // -1 when they are not.
    static int RigheInOrdine(const QString &file)
    {
        const auto c = charts::LeggoFileAcquisizione(file);
        if (!c)
            return -1;
        for (qsizetype i = 0; i < c->righe.size(); ++i)
            if (c->righe[i].size() != c->titoli.size() || c->righe[i][0].trimmed().toInt() != i + 1)
                return -1;
        return int(c->righe.size());
    }

    ecusim::DatiLive live;
    bool muta = false;   // the ECU answers nothing
    std::unique_ptr<ecutest::LineaLink> linea;
    std::vector<std::pair<QByteArray, long>> richieste;
    QStringList righeRosse;
    QMetaObject::Connection connessione;
};

TEST_F(GraficiLinea, Software8_Polls21A1Every250msAndTheHistoryTimesStepByAQuarterSecond)
{
    programma.write(QStringLiteral("PARAM5B.INI"), "[5_BAUD]\r\nTempoAcqDati=100\r\n");
    screens::Grafici *g = Collego("software8");
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(kline::stato().IntervalloCiclico, 250);
    Avanzo(3000);
    const std::vector<long> tempi = Tempi(QByteArray("\x21\xA1", 2));
    ASSERT_GE(tempi.size(), 10u);
    for (long d : Intervalli(tempi))
        EXPECT_EQ(d, 250);
    EXPECT_EQ(Tempi(QByteArray("\x3E", 1)).size(), 0u) << "the chart record alone is polled";
    const int n = statoLive().IndiceStorico;
    ASSERT_GE(n, 9);
    for (int i = 0; i <= n; ++i)
        EXPECT_DOUBLE_EQ(statoLive().StoricoGrafico[std::size_t(i)].Tempo, 0.25 * i) << i;
    EXPECT_EQ(statoLive().StoricoGrafico[std::size_t(n)].Dato[12], ecu::stato().DatiTempoReale[0].Dato[12]);

    // Leaving: the file's period again, the keep-alive alone at its own interval.
    g->Esci.Click();
    EXPECT_EQ(kline::stato().Parametri.TempoAcqDati, 100);
    EXPECT_EQ(Periodica(0), Trama("\x3E", 1));
    EXPECT_TRUE(Periodica(1).isEmpty());
    richieste.clear();
    Avanzo(7000);
    EXPECT_TRUE(Tempi(QByteArray("\x21\xA1", 2)).empty());
    EXPECT_FALSE(Tempi(QByteArray("\x3E", 1)).empty());
}

// The chart record polled back to back: each answer comes in as the next poll is due, so the
// command timer's ticks find the poll in flight. The settings key does not wait for a free
// moment of the line that does not come: the settings screen opens at the next tick, over the
// disabled chart screen, and the poll goes on behind it.
TEST_F(GraficiLinea, PolledBackToBack_TheSettingsKeyOpensTheSettingsAtTheNextCommandTick)
{
    programma.write(QStringLiteral("PARAM5B.INI"), "[5_BAUD]\r\nTempoAcqDati=10\r\n");
    screens::Grafici *g = Collego("software9");
    ASSERT_NE(g, nullptr);
    std::optional<QByteArray> inArrivo;
    int letture = 0;
    // One step of the line; inVolo runs while the poll read in it waits for its answer.
    const auto passo = [&](const std::function<void()> &inVolo = {}) {
        linea->Avanzo(Passo, [&](const QByteArray &r) -> std::optional<QByteArray> {
            if (r == QByteArray("\x21\xA1", 2)) {
                ++letture;
                inArrivo = live.Rispondo(r);
            }
            return std::nullopt;
        });
        if (!inArrivo)
            return;
        if (inVolo)
            inVolo();
        linea->porta.inject(kline::CreoTramaRisposta(*std::exchange(inArrivo, std::nullopt),
                                                      kline::stato().Parametri.Code_adresse));
    };
    for (int t = 0; t < 1000; t += Passo)
        passo();
    ASSERT_GT(letture, 20) << "polled";

    g->PremoTasto(QStringLiteral("Impostazioni"));
    const auto impostazioni = [] { return dynamic_cast<screens::ImpReg *>(shell::VideataSopra()); };
    int tick = 0;
    long ultimo = -100;
    for (long t = 0; t < 5000 && !impostazioni(); t += Passo) {
        // Every tick of the command timer, 100 ms apart, comes with the poll in flight.
        passo([&] {
            const kline::StatoLink &l = kline::stato();
            if (t - ultimo >= 100 && l.RichiestaCiclica && !l.PossoInviare) {
                ultimo = t;
                ++tick;
                g->CosaFaccio.elapse();
            }
        });
    }
    ASSERT_NE(impostazioni(), nullptr) << "the settings within five seconds of the key, " << tick << " ticks";
    EXPECT_EQ(tick, 1) << "at the first tick";
    EXPECT_FALSE(g->isEnabled());
    EXPECT_EQ(shell::stato().VideataAttiva, shell::CodiceVideata::ImpReg);
    const int aperte = letture;
    const int campioni = statoLive().IndiceStorico;
    for (int t = 0; t < 500; t += Passo)
        passo();
    EXPECT_GT(letture, aperte + 5) << "the poll goes on behind the settings";
    EXPECT_NE(statoLive().IndiceStorico, campioni) << "and its samples reach the charts";
    impostazioni()->Esci.Click();
    EXPECT_TRUE(g->isEnabled());
}

TEST_F(GraficiLinea, Software9_UsesThePeriodOfTheLinkParameters)
{
    programma.write(QStringLiteral("PARAM5B.INI"), "[5_BAUD]\r\nTempoAcqDati=200\r\n");
    screens::Grafici *g = Collego("software9");
    ASSERT_NE(g, nullptr);
    Avanzo(2000);
    const std::vector<long> tempi = Tempi(QByteArray("\x21\xA1", 2));
    ASSERT_GE(tempi.size(), 8u);
    for (long d : Intervalli(tempi))
        EXPECT_EQ(d, 200);
    EXPECT_DOUBLE_EQ(statoLive().StoricoGrafico[1].Tempo, 0.2);
    g->Esci.Click();
    EXPECT_EQ(kline::stato().Parametri.TempoAcqDati, 200);
}

TEST_F(GraficiLinea, UnreadableLinkParameters_GiveTheDefaultPeriodBackOnLeaving)
{
    screens::Grafici *g = Collego("software8");
    ASSERT_NE(g, nullptr);
    programma.write(QStringLiteral("PARAM5B.INI"), QByteArray("\x00\xFF[5_BAUD\r\nTempoAcqDati=abc\r\n", 28));
    g->Esci.Click();
    EXPECT_EQ(kline::stato().Parametri.TempoAcqDati, 100);
}

TEST_F(GraficiLinea, AFailingHistoryFlush_IsToldOnceAndTheAnswersGoOnWithoutARebuild)
{
    screens::Grafici *g = Collego("software9");
    ASSERT_NE(g, nullptr);
    // A folder in the history file's place: every flush fails.
    ASSERT_TRUE(QDir(programma.path()).mkdir(QString::fromLatin1(ecu::NomeFileStorico)));
    const int campioni = 2 * ecu::NumeroVociStorico + 20;
    Avanzo(campioni * 100 + 50);
    EXPECT_GE(statoLive().NumeroCampione, campioni);
    EXPECT_EQ(righeRosse.count(QStringLiteral("Chart history not written: later redraws will lack some samples")), 1)
        << righeRosse.join(u'|').toStdString();
    EXPECT_TRUE(kline::stato().Collegato);
    for (const auto &r : richieste)
        EXPECT_TRUE(r.first == QByteArray("\x21\xA1", 2)) << r.first.toHex().toStdString();
    EXPECT_LT(statoLive().IndiceStorico, ecu::NumeroVociStorico);
    EXPECT_EQ(g, Schermo());
}

TEST_F(GraficiLinea, LivePlotting_After350AnswersTheWindowStartsAt100AndEveryChartHoldsItsTrace)
{
    programma.write(QStringLiteral("PARAM5B.INI"), "[5_BAUD]\r\nTempoAcqDati=100\r\n");
    screens::Grafici *g = Collego("software9");
    ASSERT_NE(g, nullptr);
    g->Ridimensiono.elapse();
    const auto &grafici = ecu::stato().CanaliGrafici;
    ASSERT_EQ(grafici[0].Canale, ecu::Canale::P1);
    ASSERT_EQ(grafici[3].Canale, ecu::Canale::TONINJB);
    // The display timer every 150 ms of line time, as the screen runs it.
    int trascorsi = 0;
    while (statoLive().NumeroCampione < 350 && trascorsi < 60000) {
        Avanzo(Passo);
        trascorsi += Passo;
        if (trascorsi % 150 == 0)
            g->VisDati.elapse();
    }
    ASSERT_EQ(statoLive().NumeroCampione, 350);
    g->VisDati.elapse();
    EXPECT_EQ(statoLive().InizioFinestra, 100);
    EXPECT_EQ(ecu::stato().DatiTempoReale[1].Campione, 350);
    EXPECT_EQ(g->DatiMot(12).Caption(), ecu::stato().DatiTempoReale[0].Dato[12].trimmed());
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        const platform::PictureBox &area = g->Pann_Grafico(k).GraficoC;
        const QImage immagine = area.Image();
        const QRgb traccia = platform::toQColor(area.ForeColor()).rgb();
        // The trace runs through the whole window, up to the newest sample at 250.
        int sinistra = 0, destra = 0;
        const int meta = area.pixelAt(125, area.ScaleTop()).x();
        const int ultimo = area.pixelAt(250, area.ScaleTop()).x();
        for (int y = 0; y < immagine.height(); ++y)
            for (int x = 0; x < immagine.width(); ++x)
                if (immagine.pixel(x, y) == traccia)
                    (x < meta ? sinistra : destra) += x <= ultimo + 1 ? 1 : 0;
        EXPECT_GT(sinistra, 50);
        EXPECT_GT(destra, 50);
        // The newest sample is on it.
        const double valore = shell::ConvertoTestoInNumero(ecu::stato().DatiTempoReale[0].Dato[std::size_t(grafici[std::size_t(k)].Slot)]);
        const QPoint punto = area.pixelAt(250, valore);
        bool trovato = false;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                trovato = trovato || immagine.pixel(punto + QPoint(dx, dy)) == traccia;
        EXPECT_TRUE(trovato);
    }
}

TEST_F(GraficiLinea, Recording_TheECUFallingSilentLeavesEverySampleAnsweredInTheFileAndTheRecordingGoesOn)
{
    programma.write(QStringLiteral("PARAM5B.INI"), "[5_BAUD]\r\nTempoAcqDati=100\r\n");
    const QString file = DatiRegistrazione();
    screens::Grafici *g = Collego("software9");
    ASSERT_NE(g, nullptr);
    Avanzo(1000);
    g->PremoTasto(QStringLiteral("Inizio"));
    Avanzo(3000);
    const int risposti = statoLive().NumeroCampione;
    ASSERT_GE(risposti, 35);
    muta = true;
    Avanzo(3000);
    EXPECT_FALSE(kline::stato().Collegato);
    EXPECT_EQ(statoLive().NumeroCampione, risposti);
    EXPECT_EQ(RigheInOrdine(file), risposti) << "written by the time-out step";
    EXPECT_EQ(statoLive().StatoRegistrazione, ecu::Registrazione::InCorso);

    // The link back, the chart record polled again: the numbers go on.
    muta = false;
    linea.reset();
    linea = std::make_unique<ecutest::LineaLink>(orologio, QByteArray("\x21\xA1", 2), 100);
    Avanzo(2000);
    EXPECT_GT(statoLive().NumeroCampione, risposti + 10);
    g->PremoTasto(QStringLiteral("Fine"));
    EXPECT_EQ(RigheInOrdine(file), statoLive().NumeroCampione);
}

// The times of the sample lines of a recording, in seconds.
std::vector<double> TempiRegistrati(const QString &file)
{
    std::vector<double> t;
    if (const auto c = charts::LeggoFileAcquisizione(file))
        for (const QStringList &r : c->righe)
            t.push_back(r.value(1).trimmed().toDouble());
    return t;
}

// The ECU falling silent on the chart screen: the link-lost dialog about 15 s after the first
// poll left unanswered (at the latest once the attempt running then has failed), as on every
// screen; and while the link is retried, during an attempt as between them, Esc pressed where
// the keyboard is leaves the chart screen for the menu.
TEST_F(GraficiLinea, TheEcuFallingSilent_TheDialogAfterAbout15s_EscLeavesWhileTheLinkIsRetried)
{
    screens::Grafici *g = Collego("principale");
    ASSERT_NE(g, nullptr);
    finestra->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(finestra.get()));
    Avanzo(2000);
    const QString dialogo = shell::LeggoTesto(QStringLiteral("OutAgganci"), QStringLiteral("SEGNALAZIONE.0"));
    muta = true;
    const std::size_t prima = richieste.size();
    while (richieste.size() == prima)
        Avanzo(Passo);
    const double silenzio = orologio.secondsSinceMidnight();
    double mostrato = -1;
    for (int t = 0; t < 40000 && mostrato < 0; t += Passo) {
        Avanzo(Passo);
        QCoreApplication::processEvents();
        if (messaggi.contains(dialogo))
            mostrato = orologio.secondsSinceMidnight();
    }
    ASSERT_GE(mostrato, 0);
    EXPECT_GE(mostrato - silenzio, 15.0);
    EXPECT_LE(mostrato - silenzio, 15.0 + (300 + 50 + 2500) / 1000.0 + 0.1);
    // OK, the attempts again: during one, Esc leaves the screen.
    ASSERT_EQ(Schermo(), g);
    const kline::StatoLink &l = kline::stato();
    for (int t = 0; t < 10000 && (l.Collegato || l.Fase == kline::FaseCollegamento::Inattivo); t += Passo)
        Avanzo(Passo);
    ASSERT_NE(l.Fase, kline::FaseCollegamento::Inattivo) << "an attempt under way";
    ASSERT_TRUE(finestra->isEnabled());
    QWidget *fuoco = QApplication::focusWidget();
    ASSERT_NE(fuoco, nullptr);
    QTest::keyClick(fuoco, Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(Schermo(), nullptr) << "in front: " << shell::NomeVideataInFronte().toStdString();
    EXPECT_TRUE(screens::MenuPrincipale() && screens::MenuPrincipale()->isVisible());
}

TEST_F(GraficiLinea, Recording_AFiveSecondSilenceIsAFiveSecondGapInTheTimeColumn)
{
    QString file;
    screens::Grafici *g = Registro("software9", file);
    ASSERT_NE(g, nullptr);
    Avanzo(2000);
    const int prima = statoLive().NumeroCampione;
    const std::vector<long> chiesti = Tempi(QByteArray("\x21\xA1", 2));
    ASSERT_GE(chiesti.size(), 2u);
    const long ultimaRisposta = chiesti.back();
    muta = true;
    Avanzo(5000);
    Riprendo();
    richieste.clear();
    Avanzo(2000);
    const long primaDopo = Tempi(QByteArray("\x21\xA1", 2)).front();
    g->PremoTasto(QStringLiteral("Fine"));
    const std::vector<double> t = TempiRegistrati(file);
    ASSERT_EQ(int(t.size()), statoLive().NumeroCampione);
    ASSERT_GT(int(t.size()), prima + 10);
    // Every step one poll, but the one across the silence: as long as the clock says.
    for (std::size_t i = 1; i < t.size(); ++i) {
        SCOPED_TRACE(i);
        if (int(i) == prima)
            EXPECT_NEAR(t[i] - t[i - 1], (primaDopo - ultimaRisposta) / 1000.0, 0.011);
        else
            EXPECT_NEAR(t[i] - t[i - 1], 0.1, 0.011);
    }
    EXPECT_GE(t[std::size_t(prima)] - t[std::size_t(prima) - 1], 5.0);
}

TEST_F(GraficiLinea, Recording_TenMinutesWithLostAnswers_TheLastTimeIsTheClocksWithinHalfAPercent)
{
    QString file;
    screens::Grafici *g = Registro("software9", file);
    ASSERT_NE(g, nullptr);
    // Ten minutes; every minute the ECU answers nothing for 3 s and the link comes back.
    for (int minuto = 0; minuto < 10; ++minuto) {
        Avanzo(57000);
        muta = true;
        Avanzo(3000);
        Riprendo();
    }
    Avanzo(200);
    g->PremoTasto(QStringLiteral("Fine"));
    const std::vector<long> chiesti = Tempi(QByteArray("\x21\xA1", 2));
    const std::vector<double> t = TempiRegistrati(file);
    ASSERT_EQ(int(t.size()), statoLive().NumeroCampione);
    ASSERT_GT(t.size(), 5000u);
    const double orologioTrascorso = (chiesti.back() - chiesti.front()) / 1000.0;
    ASSERT_GT(orologioTrascorso, 590.0);
    EXPECT_NEAR(t.back(), orologioTrascorso, 0.005 * orologioTrascorso);
    EXPECT_TRUE(std::is_sorted(t.begin(), t.end()));
}

TEST_F(GraficiLinea, Recording_ClosingTheMainWindowWhileRecordingWritesTheBuffer)
{
    programma.write(QStringLiteral("PARAM5B.INI"), "[5_BAUD]\r\nTempoAcqDati=100\r\n");
    const QString file = DatiRegistrazione();
    screens::Grafici *g = Collego("software9");
    ASSERT_NE(g, nullptr);
    g->PremoTasto(QStringLiteral("Inizio"));
    Avanzo(1500);
    ASSERT_GE(statoLive().NumeroCampione, 10);
    EXPECT_FALSE(QFile::exists(file)) << "nothing flushed yet";
    EXPECT_FALSE(finestra->close());
    EXPECT_EQ(Schermo(), nullptr);
    EXPECT_EQ(RigheInOrdine(file), statoLive().NumeroCampione);
}

// "New message" ticked while recording the chart channels, then cleared while recording the
// test message into another sheet's file: each time the recording stops as at Stop, and every
// sample answered since its Start is in its file.
TEST_F(GraficiLinea, Recording_NewMessageTickedOrClearedWritesTheSamplesRecordedBeforeIt)
{
    Edizione("93 KPW");
    programma.write(QStringLiteral("MESSAGGIOPROVA.INI"),
                    "[CANALE_0]\r\nNome=Uno\r\nIndirizzo=0010\r\nByte=1\r\nMemorizzato=1\r\n");
    live.valoreProva = [](int, int k) -> std::optional<std::uint32_t> { return std::uint32_t(40 + k % 100); };
    QString canali;
    screens::Grafici *g = Registro("software9", canali);
    ASSERT_NE(g, nullptr);
    Avanzo(1500);
    const int registrati = statoLive().NumeroCampione;
    ASSERT_GE(registrati, 10);
    EXPECT_FALSE(QFile::exists(canali)) << "nothing flushed yet";
    g->MessaggioNuovo.setValue(1);
    EXPECT_EQ(statoLive().StatoRegistrazione, ecu::Registrazione::Ferma);
    EXPECT_EQ(RigheInOrdine(canali), registrati);

    // The test message recorded into a new sheet's file, then the box cleared.
    const QString prova = DatiRegistrazione(QStringLiteral("FIAT\\PANDA\\XY987ZW.ACQ"));
    charts::AggiornoFileRegistrazione();
    Avanzo(500);
    g->PremoTasto(QStringLiteral("Inizio"));
    ASSERT_EQ(statoLive().StatoRegistrazione, ecu::Registrazione::InCorso);
    Avanzo(1500);
    const int numero = statoLive().NumeroCampione;
    g->MessaggioNuovo.setValue(0);
    EXPECT_EQ(statoLive().StatoRegistrazione, ecu::Registrazione::Ferma);
    const auto c = charts::LeggoFileAcquisizione(prova);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->titoli.size(), 2 + 1) << "sample, time and the test message's one stored channel";
    EXPECT_EQ(c->righe.size(), numero) << "the samples buffered before Start and since";
    EXPECT_EQ(RigheInOrdine(canali), registrati) << "the first file untouched";
}

// Trace pixels of chart k strictly between two sample positions.
int PixelTraccia(screens::Grafici &g, int k, double da, double a)
{
    const platform::PictureBox &area = g.Pann_Grafico(k).GraficoC;
    const QImage immagine = area.Image();
    const QRgb traccia = platform::toQColor(area.ForeColor()).rgb();
    const int sinistra = area.pixelAt(da, area.ScaleTop()).x() + 2;
    const int destra = area.pixelAt(a, area.ScaleTop()).x() - 2;
    int n = 0;
    for (int y = 0; y < immagine.height(); ++y)
        for (int x = std::max(0, sinistra); x <= std::min(destra, immagine.width() - 1); ++x)
            n += immagine.pixel(x, y) == traccia ? 1 : 0;
    return n;
}

// The charts over a gap in the samples: polled every 100 ms, the display timer every 150 ms.
class BuchiGrafici : public GraficiLinea
{
protected:
    screens::Grafici *Apro100ms()
    {
        programma.write(QStringLiteral("PARAM5B.INI"), "[5_BAUD]\r\nTempoAcqDati=100\r\n");
        g = Collego("software9");
        if (g)
            g->Ridimensiono.elapse();
        return g;
    }
    void AvanzoMostrando(int ms)
    {
        for (int t = 0; t < ms; t += 150) {
            Avanzo(150);
            g->VisDati.elapse();
        }
    }
    static double Posizione(const ecu::CampioneLive &c) { return ecu::PosizioneCampione(c.Tempo); }
    // Where sample n lies, from the ring of recent samples; 0 when it is not there.
    static double PosizioneDi(int n)
    {
        for (const ecu::CampioneLive &c : statoLive().CampioniRecenti)
            if (c.Campione == n)
                return Posizione(c);
        return 0;
    }
    // No chart joins the samples at prima and dopo, as drawn and once drawn again from the
    // history; the traces either side are there.
    void NessunaLineaNelBuco(double prima, double dopo)
    {
        for (bool ridisegnato : {false, true}) {
            if (ridisegnato)
                g->RidisegnoGrafici();
            for (int k = 0; k < 4; ++k) {
                SCOPED_TRACE(std::to_string(k) + (ridisegnato ? " redrawn from the history" : " drawn live"));
                EXPECT_EQ(PixelTraccia(*g, k, prima, dopo), 0);
                EXPECT_GT(PixelTraccia(*g, k, 1, prima), 0) << "the trace before the gap";
                EXPECT_GT(PixelTraccia(*g, k, dopo, dopo + 5), 0) << "the trace after it";
            }
        }
    }

    screens::Grafici *g = nullptr;
};

// While the ECU is silent the values show absent; once it answers again no chart draws a line
// across the gap.
TEST_F(BuchiGrafici, Silence_ValuesShownAbsent_NoChartJoinsAcrossTheGap)
{
    ASSERT_NE(Apro100ms(), nullptr);
    AvanzoMostrando(2000);
    ASSERT_GE(statoLive().NumeroCampione, 15);
    const double prima = Posizione(ecu::stato().DatiTempoReale[0]);
    muta = true;
    AvanzoMostrando(3000);
    EXPECT_FALSE(kline::stato().Collegato);
    const auto &selezione = ecu::stato().CanaliSelezionati;
    for (int i = 0; i < screens::Grafici::NumeroEtichette; ++i) {
        if (selezione[std::size_t(i)].Canale < 0 || !g->DatiMot(i).isVisible())
            continue;
        SCOPED_TRACE(i);
        EXPECT_EQ(g->DatiMot(i).Caption(), ecu::TestoMancante());
    }
    Riprendo();
    const int campioni = statoLive().NumeroCampione;
    AvanzoMostrando(1500);
    ASSERT_GT(statoLive().NumeroCampione, campioni + 5);
    EXPECT_NE(g->DatiMot(12).Caption(), ecu::TestoMancante());
    const double dopo = PosizioneDi(campioni + 1);
    ASSERT_GT(dopo, prima + 20);
    NessunaLineaNelBuco(prima, dopo);
}

// The menu's freeze leaves the charts as they are while samples go by; unfrozen, the first
// sample charted stands alone after the gap.
TEST_F(BuchiGrafici, MenuFreeze_TheSamplesGoneByAreAGap_NoChartJoinsAcrossIt)
{
    ASSERT_NE(Apro100ms(), nullptr);
    AvanzoMostrando(2000);
    const double prima = Posizione(ecu::stato().DatiTempoReale[0]);
    g->MenuG(0).Click();
    AvanzoMostrando(2000);
    g->MenuG(1).Click();
    const int campioni = statoLive().NumeroCampione;
    AvanzoMostrando(1000);
    const double dopo = PosizioneDi(campioni + 1);
    ASSERT_GT(dopo, prima + 15);
    NessunaLineaNelBuco(prima, dopo);
}

} // namespace
} // namespace charttests
