// The RPM-signal screen end to end: the real link on a fake line, the simulated ECU's memory
// serving the set at its records, its live record 0xA4 and its status answer 0xA7. The screen
// is opened and read, the live row follows the ECU, the RPM signal is chosen with the engine
// running, the pulses are counted and confirmed, the advanced panel is confirmed and the
// screen is left with Yes; a time-out of the exit write or of a choice's write, and a re-read
// after a lost link that keeps what the installer has not yet written; a guided step whose
// source choices a Cancel cleared, which names the missing choice when Next is refused.
#include "AmbienteGiri.h"
#include "ecu/LineaLink.h"

#include "simulator/LiveData.h"
#include "simulator/ProfiliEcu.h"
#include "simulator/TaratureSimulate.h"

#include "ecu/CollegamentoLink.h"
#include "ecu/live/CollegamentoLive.h"
#include "kline/Collegamento.h"
#include "platform/forms/Pointer.h"
#include "screens/sensors/Giri.h"
#include "screens/sensors/T_Giri.h"
#include "kline/ListeSeguite.h"
#include "kline/RisposteNegative.h"
#include "screens/Prove.h"

#include <QApplication>
#include <QPointer>
#include <QTest>


#include <functional>
#include <memory>
#include <optional>
#include <vector>

using namespace screens;
using namespace provasensori;
namespace C = ecu::CampoGiri;

namespace {

constexpr int Passo = 20;   // ms of the fake clock per step

class LineaT_Giri : public AmbienteGiri
{
protected:
    void SetUp() override
    {
        AmbienteGiri::SetUp();
        screens::prove::ImpostoServiziCoda(nullptr);     // the real write queue of the link
        kline::agganci().reset();
        kline::CancelloGestori();
        ecu::CollegoAlLink();
        ecu::CollegoDatiLive();
        ecu::RegistroBracciGiri(ecu::BracciLettura());
        RegistroT_Giri();
        shell::stato().OpzioneScelta = 2;
        tarature.Scrivo(162, 2);   // the ECU's source: the ignition coil
        live.copione = [this](int) {
            ecusim::ValoriLive v;
            v.giri = 812;
            v.impulsi = impulsi;
            v.iniettori = 3;
            v.tempoBenzina = 768;
            return v;
        };
        linea = std::make_unique<ecutest::LineaLink>(orologio, QByteArray("\x3E", 1), 1000);
    }
    void TearDown() override
    {
        delete schermo.data();
        linea.reset();
        kline::CancelloGestori();
        kline::agganci().reset();
        AmbienteGiri::TearDown();
    }

    bool Avanzo(const std::function<bool()> &fine, int passi = 3000)
    {
        return linea->AvanzoFinche(fine, passi, Passo, [this](const QByteArray &r) -> std::optional<QByteArray> {
            if (rifiutoScrittura && r.startsWith(QByteArray("\x3B\xC8", 2)))
                return QByteArray("\x7F\x3B\x22", 3);
            if (auto risposta = tarature.Rispondo(r))
                return risposta;
            if (auto risposta = live.Rispondo(r))
                return r == QByteArray("\x21\xA7", 2) && statoTagliato ? risposta->left(*statoTagliato) : risposta;
            if (r == QByteArray("\x3E", 1))
                return QByteArray("\x7E\x00", 2);
            return ecusim::RispostaSessione(profilo, r);
        });
    }
    int Richieste(const char *inizio) const
    {
        int n = 0;
        for (const QByteArray &r : linea->Lette)
            n += r.startsWith(QByteArray(inizio, 2)) ? 1 : 0;
        return n;
    }
    QString Traccia() const { return QString::fromLatin1(QByteArrayList(linea->Lette).join(" ").toHex(' ')); }
    bool Chiuso() const { return shell::stato().VideataAttiva == 0; }
    // Opened, and read from the ECU.
    T_Giri &Apro()
    {
        schermo = new T_Giri;
        schermo->resize(1000, 700);
        [&] {
            ASSERT_TRUE(Avanzo([this] {
                return kline::stato().SequenzaMessaggi.PosizioneLista == -1 && schermo->AbilSensGiri(2).Value();
            })) << Traccia().toStdString();
        }();
        return *schermo;
    }
    // The records 370..376 in the working file and in the ECU.
    void FileEdEcuUguali()
    {
        for (int n = 370; n <= 376; ++n)
            EXPECT_EQ(Record(n), ecu::FormaStandard(tarature.Record(n))) << "record " << n;
    }

    ecusim::MemoriaEcu memoria;
    ecusim::TaratureSimulate tarature{memoria};
    ecusim::DatiLive live;
    int impulsi = 30;
    std::optional<int> statoTagliato;   // the ECU status answer cut to these bytes
    bool rifiutoScrittura = false;      // every write of the set refused (conditions not correct)
    ecusim::ProfiloEcu profilo;
    std::unique_ptr<ecutest::LineaLink> linea;
    QPointer<T_Giri> schermo;
};

TEST_F(LineaT_Giri, LiveRowFollowsTheEcu_SignalCalibratedConfirmedAndLeftWithYes_FileAndEcuAgree)
{
    auto &v = Apro();
    EXPECT_EQ(Richieste("\x21\xC8"), 1);
    ASSERT_TRUE(Avanzo([&] { return v.DatiTarGiri(0).Caption() == "812"; })) << Traccia().toStdString();
    EXPECT_EQ(v.DatiTarGiri(2).Caption(), QStringLiteral("5.00"));   // 768 ticks of 6.51 us
    EXPECT_EQ(v.DatiTarGiri(3).Caption(), QStringLiteral("5.07"));
    EXPECT_TRUE(v.LabTarGiri(3).Visible());
    EXPECT_FALSE(v.LabTarGiri(4).Visible());
    EXPECT_FALSE(v.DatiTarGiri(5).Visible());

    // The RPM signal with the engine running: its write, then the prompt.
    v.AbilSensGiri(1).setValue(true);
    ASSERT_TRUE(Avanzo([&] { return v.BoxTGiri(0).Visible(); })) << Traccia().toStdString();
    ASSERT_EQ(tarature.scritture.size(), 1);
    ASSERT_TRUE(Avanzo([] { return ecu::stato().DatiTempoReale[0].Stato[0] == 2; }));
    ASSERT_TRUE(v.AttesaCalGiri.elapse());
    ASSERT_TRUE(v.TastoOKGiri(0).Enabled());
    v.TastoOKGiri(0).Click();
    ASSERT_TRUE(Avanzo([&] { return v.GiriUC.Caption() == "30" && v.TastoOKGiri(1).Enabled(); }));
    EXPECT_EQ(v.TipoSRPM.Caption(), QStringLiteral("1 pulse(s) per engine cycle"));

    // Confirmed: the row of that signal type written with 525, then the advanced panel.
    v.TastoOKGiri(1).Click();
    ASSERT_TRUE(Avanzo([&] { return v.BoxTGiri(2).Visible(); })) << Traccia().toStdString();
    ASSERT_EQ(tarature.scritture.size(), 2);
    EXPECT_EQ(tarature.Record(370), 1);
    EXPECT_EQ(tarature.Record(371), 510);
    v.TastoOKGiri(2).Click();
    ASSERT_TRUE(Avanzo([&] { return tarature.scritture.size() == 3 && v.Esci.Enabled(); }));
    EXPECT_FALSE(v.BoxTaratura.Visible());

    // Exit, Yes: the working file saved and the set written with 523, whose confirmation
    // closes the screen.
    ASSERT_TRUE(v.Uscita());
    ASSERT_TRUE(Avanzo([this] { return Chiuso(); })) << Traccia().toStdString();
    ASSERT_EQ(tarature.scritture.size(), 4);
    EXPECT_EQ(tarature.scritture.last(), ecu::PayloadGiri(p, ecu::statoGiri(), 0));
    FileEdEcuUguali();
    EXPECT_EQ(Record(162), ecu::FormaStandard(1));
    EXPECT_TRUE(shell::stato().ParametriModificati);
    EXPECT_EQ(domande.size(), 1u);
}

TEST_F(LineaT_Giri, TimeOutOfTheExitWriteEndsWithEcuAndFileEqual)
{
    auto &v = Apro();
    p.ParametriGiri[C::TOut_Safety].Valore = 800;
    int silenzi = 1;
    linea->Muta = [&silenzi](const QByteArray &r) { return r.startsWith("\x3B\xC8") && silenzi-- > 0; };
    ASSERT_TRUE(v.Uscita());
    ASSERT_TRUE(Avanzo([this] { return Chiuso(); }, 5000)) << Traccia().toStdString();
    EXPECT_EQ(Richieste("\x3B\xC8"), 2);
    EXPECT_EQ(Richieste("\x21\xC8"), 1);   // no read after the rebuilt link
    ASSERT_EQ(tarature.scritture.size(), 1);
    EXPECT_EQ(tarature.Record(371), 800);
    FileEdEcuUguali();
    EXPECT_FALSE(shell::stato().ProceduraGuidataAttiva);
}

TEST_F(LineaT_Giri, LostChoiceWriteGoesAgainOnceTheLinkIsUp_TheReReadShowsIt)
{
    auto &v = Apro();
    int silenzi = 1;
    linea->Muta = [&silenzi](const QByteArray &r) { return r.startsWith("\x3B\xC8") && silenzi-- > 0; };
    v.AbilSensGiri(1).setValue(true);
    ASSERT_TRUE(Avanzo([&] { return Richieste("\x21\xC8") == 2 && v.BoxTGiri(0).Visible(); }, 5000))
        << Traccia().toStdString();
    EXPECT_EQ(Richieste("\x3B\xC8"), 2);
    ASSERT_EQ(tarature.scritture.size(), 1);
    EXPECT_EQ(tarature.Record(162), 1);
    ASSERT_TRUE(Avanzo([] { return kline::stato().SequenzaMessaggi.PosizioneLista == -1; }));
    EXPECT_EQ(p.ParametriGiri[C::SegnaleGiri].Valore, 1);
    EXPECT_TRUE(v.AbilSensGiri(1).Value());
}

TEST_F(LineaT_Giri, ReReadAfterALostLinkKeepsAValueTheInstallerHasNotWritten)
{
    auto &v = Apro();
    p.ParametriGiri[C::TOut_Safety].Valore = 800;   // changed, not yet written
    int silenzi = 1;
    linea->Muta = [&silenzi](const QByteArray &r) { return r.startsWith("\x21\xA4") && silenzi-- > 0; };
    ASSERT_TRUE(Avanzo([this] { return Richieste("\x21\xC8") == 2 && kline::stato().SequenzaMessaggi.PosizioneLista == -1; },
                       5000))
        << Traccia().toStdString();
    EXPECT_EQ(p.ParametriGiri[C::TOut_Safety].Valore, 800);
    EXPECT_NE(tarature.Record(371), 800);
    EXPECT_TRUE(tarature.scritture.isEmpty());
    EXPECT_TRUE(ControlloCambiamentiGiri());
    EXPECT_TRUE(v.AbilSensGiri(2).Value());

    // Leaving with Yes writes it.
    ASSERT_TRUE(v.Uscita());
    ASSERT_TRUE(Avanzo([this] { return Chiuso(); })) << Traccia().toStdString();
    EXPECT_EQ(tarature.Record(371), 800);
    FileEdEcuUguali();
}

TEST_F(LineaT_Giri, StatusAnswerCutShort_ItsMissingByteReadsZero_TheLinkStaysUp)
{
    auto &v = Apro();
    live.statoCentralina = {2, 0, 0, 0, 7, 5};
    statoTagliato = 7;   // the six status bytes less the last
    const int sessioni = Richieste("\x10\x81");
    const int stati = Richieste("\x21\xA7");
    const auto &parole = ecu::stato().DatiTempoReale[0].Stato;
    ASSERT_TRUE(Avanzo([&] { return parole[4] == 7; })) << Traccia().toStdString();
    // 35 s on the screen: the status polled all along, the link never rebuilt.
    const int passi = 35000 / Passo;
    Avanzo([] { return false; }, passi);
    EXPECT_EQ(Richieste("\x10\x81"), sessioni) << Traccia().toStdString();
    EXPECT_GT(Richieste("\x21\xA7"), stati + 50);
    EXPECT_EQ(std::vector<int>(parole.begin(), parole.begin() + 6), (std::vector<int>{2, 0, 0, 0, 7, 0}));
    EXPECT_TRUE(kline::stato().Collegato);
    EXPECT_EQ(kline::stato().TentativiFalliti, 0);
    EXPECT_TRUE(v.isEnabled());
    EXPECT_EQ(v.DatiTarGiri(0).Caption(), QStringLiteral("812"));
}

} // namespace

namespace {

void Clicco(QWidget &w)
{
    QTest::mouseClick(&w, Qt::LeftButton, {}, QPoint(4, w.height() / 2));
}

// The RPM signal chosen with a click, the engine running and the pulses counted: the result
// panel open, following the count.
void AlConteggio(T_Giri &v, const std::function<bool(const std::function<bool()> &)> &avanzo)
{
    v.show();
    Clicco(v.AbilSensGiri(1));
    ASSERT_TRUE(avanzo([&] { return v.BoxTGiri(0).Visible(); }));
    ASSERT_TRUE(avanzo([] { return ecu::stato().DatiTempoReale[0].Stato[0] == 2; }));
    ASSERT_TRUE(v.AttesaCalGiri.elapse());
    Clicco(v.TastoOKGiri(0));
    ASSERT_TRUE(avanzo([&] { return v.BoxTGiri(1).Visible() && !v.GiriUC.Caption().isEmpty(); }));
}

// The RPM signal chosen goes to the ECU at once; the link then lost and rebuilt reads the set
// again, which holds that choice. Cancel on the count panel puts the ECU's previous source
// back, so the screen closes with ECU and file equal; after the advanced panel's Cancel the
// choice stays and Exit asks, Yes writing it into both.
TEST_F(LineaT_Giri, ChoiceWrittenThenTheLinkRebuilt_CancelPutsTheSourceBackOrExitAsks_EcuAndFileEqual)
{
    const struct
    {
        int pannello;          // the panel whose Cancel is pressed
        std::size_t domande;   // questions on Exit (answered Yes)
        int sorgente;          // the source in the ECU and the file at the end
    } casi[] = {{1, 0, 2}, {2, 1, 1}};
    for (const auto &c : casi) {
        SCOPED_TRACE(c.pannello);
        // The working file as the ECU holds the set.
        tarature.Scrivo(162, 2);
        for (int n : {161, 162, 163, 164, 370, 371, 372, 373, 374, 375, 376})
            Record(n, tarature.Record(n));
        domande.clear();
        auto &v = Apro();
        AlConteggio(v, [this](const std::function<bool()> &f) { return Avanzo(f); });
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_EQ(tarature.Record(162), 1);
        // One poll without answer: the link is rebuilt and the set read again.
        int silenzi = 1;
        linea->Muta = [&silenzi](const QByteArray &r) { return r.startsWith("\x21\xA4") && silenzi-- > 0; };
        const int letture = Richieste("\x21\xC8");
        ASSERT_TRUE(Avanzo([&] {
            return Richieste("\x21\xC8") == letture + 1 && kline::stato().SequenzaMessaggi.PosizioneLista == -1;
        }, 5000)) << Traccia().toStdString();
        linea->Muta = {};
        if (c.pannello == 2) {
            ASSERT_TRUE(Avanzo([&] { return v.TastoOKGiri(1).Enabled(); }));
            Clicco(v.TastoOKGiri(1));
            ASSERT_TRUE(Avanzo([&] { return v.BoxTGiri(2).Visible(); })) << Traccia().toStdString();
        }
        const auto scritte = tarature.scritture.size();
        Clicco(v.TastoEsciGiri(c.pannello));
        // The count panel's Cancel writes the set back; the advanced panel's writes nothing.
        const auto attese = scritte + (c.pannello == 1 ? 1 : 0);
        ASSERT_TRUE(Avanzo([&] {
            return v.Esci.Enabled() && tarature.scritture.size() == attese && kline::stato().CodiceRichiesta == -1;
        })) << Traccia().toStdString();
        Rispondo(shell::Risposta::Si);
        Clicco(v.Esci);
        ASSERT_TRUE(Avanzo([this] { return Chiuso(); })) << Traccia().toStdString();
        EXPECT_EQ(domande.size(), c.domande);
        EXPECT_EQ(tarature.Record(162), c.sorgente);
        EXPECT_EQ(Record(162), ecu::FormaStandard(c.sorgente));
        FileEdEcuUguali();
        delete schermo.data();
    }
}

// The engine off, the RPM signal chosen: the choice is written at once and the prompt of the
// pulse count opens, the ECU holding the half-made set and the working file the old one. OK
// waits for the engine with its reason shown; Cancel and Exit can be pressed at once, and
// either puts the ECU's old set back (Exit then leaves, nothing asked), so that the ECU again
// holds what the working file holds.
TEST_F(LineaT_Giri, EngineOff_AChoiceOpensThePromptWithOKWaiting_CancelOrExitPutsTheOldSetBack)
{
    for (const bool esci : {false, true}) {
        SCOPED_TRACE(esci ? "Exit" : "Cancel");
        tarature.Scrivo(162, 2);
        for (int n : {161, 162, 163, 164, 370, 371, 372, 373, 374, 375, 376})
            Record(n, tarature.Record(n));
        domande.clear();
        live.statoCentralina[0] = 0;
        auto &v = Apro();
        ASSERT_TRUE(Avanzo([] { return ecu::stato().DatiTempoReale[0].Stato[0] == 0 && ecu::stato().DatiTempoReale[0].Stato[1] == 0; }))
            << Traccia().toStdString();
        v.show();
        const auto scritte = tarature.scritture.size();
        Clicco(v.AbilSensGiri(1));
        ASSERT_TRUE(Avanzo([&] { return v.BoxTGiri(0).Visible() && kline::stato().CodiceRichiesta == -1; })) << Traccia().toStdString();
        ASSERT_EQ(tarature.scritture.size(), scritte + 1) << "written at once";
        EXPECT_EQ(tarature.Record(162), 1) << "the ECU holds the half-made set";
        EXPECT_EQ(Record(162), ecu::FormaStandard(2)) << "the working file the old one";
        EXPECT_FALSE(v.TastoOKGiri(0).Enabled());
        EXPECT_EQ(v.SegnalazioneGiri(0).Caption(), Testo("T_Giri", "SEGNALAZIONEGIRI.2"));
        EXPECT_TRUE(v.TastoEsciGiri(0).Enabled());
        EXPECT_TRUE(v.Esci.Enabled());
        // Still so while the engine stays off.
        v.AttesaCalGiri.elapse();
        EXPECT_FALSE(v.TastoOKGiri(0).Enabled());
        EXPECT_TRUE(v.TastoEsciGiri(0).Enabled());

        Clicco(esci ? v.Esci : v.TastoEsciGiri(0));
        if (esci) {
            ASSERT_TRUE(Avanzo([this] { return Chiuso(); })) << Traccia().toStdString();
            EXPECT_TRUE(domande.empty()) << "nothing left to ask";
        } else {
            ASSERT_TRUE(Avanzo([&] { return tarature.scritture.size() == scritte + 2 && kline::stato().CodiceRichiesta == -1; }))
                << Traccia().toStdString();
            EXPECT_FALSE(v.BoxTaratura.Visible());
            EXPECT_TRUE(v.Esci.Enabled());
        }
        EXPECT_EQ(tarature.Record(162), 2) << "the ECU's old set back";
        EXPECT_EQ(Record(162), ecu::FormaStandard(2));
        FileEdEcuUguali();
        delete schermo.data();
        live.statoCentralina[0] = 2;
    }
}

// The pulse count's prompt opened by a choice with the engine off (the RPM signal, or the
// injection type while the source delivers pulses), in the guided installation or not, then
// the screen's Exit: the ECU's old set goes back before the screen goes. Guided, the question
// of quitting the installation comes first and the installation ends. A put-back the ECU
// refuses is told with the set's name and why, and the working file takes what the ECU holds.
struct UscitaDalConteggio
{
    const char *nome;
    bool guidata;
    bool iniezione;   // the injection type changed, else the source
    bool rifiutata;   // the put-back refused
};

class UscitaConteggio : public LineaT_Giri, public ::testing::WithParamInterface<UscitaDalConteggio>
{
};

TEST_P(UscitaConteggio, ExitOnThePromptPutsTheOldSetBack_TheWorkingFileEqualsTheEcu)
{
    const UscitaDalConteggio &c = GetParam();
    shell::stato().ProceduraGuidataAttiva = c.guidata;
    shell::stato().PassoGuidato = 3;
    for (int n : {161, 162, 163, 164, 370, 371, 372, 373, 374, 375, 376})
        Record(n, tarature.Record(n));
    live.statoCentralina[0] = 0;
    auto &v = Apro();
    v.show();
    if (c.guidata) {
        // The guided run opens the count of the working file's source at once: cancelled.
        ASSERT_TRUE(Avanzo([&] { return v.BoxTGiri(0).Visible(); })) << Traccia().toStdString();
        Clicco(v.TastoEsciGiri(0));
        ASSERT_TRUE(Avanzo([&] { return !v.BoxTaratura.Visible() && kline::stato().CodiceRichiesta == -1; }))
            << Traccia().toStdString();
    }
    ASSERT_TRUE(Avanzo([] { return ecu::stato().DatiTempoReale[0].Stato[0] == 0; })) << Traccia().toStdString();
    const int prima162 = tarature.Record(162);
    const int prima370 = tarature.Record(370);
    const auto scritte = tarature.scritture.size();
    if (c.iniezione)
        Clicco(v.VarodexSemi(v.VarodexSemi(0).Value() ? 1 : 0));
    else
        Clicco(v.AbilSensGiri(1));
    ASSERT_TRUE(Avanzo([&] { return v.BoxTGiri(0).Visible() && kline::stato().CodiceRichiesta == -1; }))
        << Traccia().toStdString();
    ASSERT_EQ(tarature.scritture.size(), scritte + 1) << "written at once";
    ASSERT_TRUE(tarature.Record(162) != prima162 || tarature.Record(370) != prima370) << "the ECU holds the half-made set";
    rifiutoScrittura = c.rifiutata;
    domande.clear();
    avvisi.clear();
    auto &esci = c.guidata ? v.EsciTar : v.Esci;
    ASSERT_TRUE(esci.Enabled() && esci.Visible());
    Clicco(esci);
    ASSERT_TRUE(Avanzo([this] { return Chiuso(); })) << Traccia().toStdString();
    rifiutoScrittura = false;
    EXPECT_FALSE(shell::stato().ProceduraGuidataAttiva);
    if (c.guidata) {
        ASSERT_FALSE(domande.empty());
        EXPECT_EQ(domande.front().testo, Testo("SEGNALAZIONI", "SEGNALAZIONE_54"));
    }
    if (c.rifiutata) {
        ASSERT_EQ(avvisi.size(), 1) << avvisi.join(QStringLiteral(" / ")).toStdString();
        const QString nome = kline::NomeInsieme(QByteArray("\x3B\xC8", 2));
        EXPECT_TRUE(avvisi.front().contains(nome + QStringLiteral(" (") + kline::TestoRispostaNegativa(0x22) + u')'))
            << avvisi.front().toStdString();
    } else {
        EXPECT_TRUE(avvisi.isEmpty()) << avvisi.join(QStringLiteral(" / ")).toStdString();
        EXPECT_EQ(tarature.Record(162), prima162) << "the ECU's old set back";
        EXPECT_EQ(tarature.Record(370), prima370);
        EXPECT_EQ(Record(162), ecu::FormaStandard(prima162));
    }
    FileEdEcuUguali();
}

INSTANTIATE_TEST_SUITE_P(
    OgniUscita, UscitaConteggio,
    ::testing::Values(UscitaDalConteggio{"Guided_Source", true, false, false},
                      UscitaDalConteggio{"Guided_Injection", true, true, false},
                      UscitaDalConteggio{"Guided_Source_PutBackRefused", true, false, true},
                      UscitaDalConteggio{"Injection", false, true, false},
                      UscitaDalConteggio{"Source_PutBackRefused", false, false, true}),
    [](const ::testing::TestParamInfo<UscitaDalConteggio> &i) { return std::string(i.param.nome); });

// No RPM signal, chosen and confirmed by the keyboard: the catalogue's row for an engine
// without an RPM connection carries 0 pulses, which the advanced panel, whose pulses box is
// not shown, takes with the other values; its OK writes the set (522), Exit and Yes save it
// (523), and the ECU and the working file hold the row's values.
TEST_F(LineaT_Giri, NoRpmSignal_TheAdvancedPanelConfirmedByKeyboardWithTheRowsZeroPulses_EcuAndFileEqual)
{
    auto &v = Apro();
    v.show();
    QApplication::setActiveWindow(&v);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&v));
    ASSERT_TRUE(Avanzo([&] { return v.AbilSensGiri(0).Enabled() && kline::stato().CodiceRichiesta == -1; }));
    v.AbilSensGiri(0).setFocus(Qt::TabFocusReason);
    QTest::keyClick(&v.AbilSensGiri(0), Qt::Key_Space);
    ASSERT_TRUE(Avanzo([&] { return tarature.scritture.size() == 1 && v.Avanzate.Enabled() && v.isEnabled(); }))
        << Traccia().toStdString();
    EXPECT_EQ(tarature.Record(162), 0);
    EXPECT_EQ(tarature.Record(370), 0) << "the row's pulses";
    EXPECT_EQ(tarature.Record(371), 1000);

    // A button's Alt letter presses it as a click shown on the screen: it acts when it comes up.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return v.BoxTGiri(2).Visible(); }, 2000));
    EXPECT_FALSE(v.DatiTarRPM(0).isVisibleTo(&v)) << "no pulses box without a pulse source";
    EXPECT_EQ(v.DatiTarRPM(0).Text().trimmed(), QStringLiteral("0"));
    domande.clear();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_O, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !v.BoxTaratura.Visible() || !domande.empty(); }, 2000));
    EXPECT_TRUE(domande.empty()) << domande.front().testo.toStdString();
    ASSERT_TRUE(Avanzo([&] { return tarature.scritture.size() == 2 && v.Esci.Enabled() && v.isEnabled(); }))
        << Traccia().toStdString();
    EXPECT_FALSE(v.BoxTaratura.Visible());
    const QByteArray scritta = tarature.scritture.last();
    ASSERT_GE(scritta.size(), 9);
    EXPECT_EQ(scritta.left(2), QByteArray("\x3B\xC8", 2));
    EXPECT_EQ(scritta.mid(3, 1), QByteArray(1, '\0')) << "source 0";
    EXPECT_EQ(scritta.mid(6, 3).toHex(' '), QByteArray("00 e8 03")) << "0 pulses, time-out 1000";

    Rispondo(shell::Risposta::Si);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_X, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !domande.empty(); }, 2000));
    ASSERT_TRUE(Avanzo([this] { return Chiuso(); })) << Traccia().toStdString();
    EXPECT_EQ(domande.size(), 1u);
    EXPECT_EQ(tarature.Record(162), 0);
    EXPECT_EQ(Record(162), ecu::FormaStandard(0));
    FileEdEcuUguali();
}

// 2 pulses over 30 injections make 0.067 pulses per engine cycle, which the ECU would take
// as 0: told as a signal not recognised, with the wiring to check, and nothing can be
// confirmed; a count that gives a whole pulse takes the notice away. The advanced panel's OK
// refuses 0 pulses with the range.
TEST_F(LineaT_Giri, CountOfNoWholePulsePerCycle_NotRecognisedNothingWritten_OKRefusesZeroWithTheRange)
{
    impulsi = 2;
    auto &v = Apro();
    AlConteggio(v, [this](const std::function<bool()> &f) { return Avanzo(f); });
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(Avanzo([&] { return v.GiriUC.Caption() == "2"; }));
    EXPECT_EQ(v.LabTGiri(1).Caption(), Testo("T_Giri", "NONRICONOSCIUTO"));
    EXPECT_EQ(v.SegnalazioneGiri(1).Caption(),
              Testo("T_Giri", "CONTROLLOCABLAGGIO").arg("2", "0.067", "1", "255"));
    EXPECT_FALSE(v.TastoOKGiri(1).Enabled());
    const int scritte = int(tarature.scritture.size());
    Clicco(v.TastoOKGiri(1));
    Avanzo([] { return false; }, 50);
    EXPECT_EQ(int(tarature.scritture.size()), scritte);
    EXPECT_FALSE(v.BoxTGiri(2).Visible());

    // 15 pulses are half a pulse a cycle, sent as 1: recognised, the notice gone.
    impulsi = 15;
    ASSERT_TRUE(Avanzo([&] { return v.GiriUC.Caption() == "15"; }));
    EXPECT_EQ(v.LabTGiri(1).Caption(), Testo("T_Giri", "LABTGIRI.1"));
    EXPECT_TRUE(v.SegnalazioneGiri(1).Caption().isEmpty());
    EXPECT_TRUE(v.TastoOKGiri(1).Enabled());
    Clicco(v.TastoOKGiri(1));
    ASSERT_TRUE(Avanzo([&] { return v.BoxTGiri(2).Visible(); })) << Traccia().toStdString();
    EXPECT_EQ(tarature.Record(370), 1);
    EXPECT_EQ(v.DatiTarRPM(0).toolTip(), QStringLiteral("1...255"));

    // 0 typed in the pulses box: OK refuses it with the range, nothing written.
    QTest::mouseClick(&v.DatiTarRPM(0), Qt::LeftButton);
    v.DatiTarRPM(0).selectAll();
    QTest::keyClicks(&v.DatiTarRPM(0), QStringLiteral("0"));
    const int prima = int(tarature.scritture.size());
    domande.clear();
    Clicco(v.TastoOKGiri(2));
    Avanzo([] { return false; }, 50);
    ASSERT_EQ(domande.size(), 1u);
    EXPECT_EQ(domande[0].testo, Testo("SEGNALAZIONI", "FUORILIMITI_CAMPO").arg(v.LParGiri(1).Caption(), "0", "1", "255"));
    EXPECT_EQ(int(tarature.scritture.size()), prima);
    EXPECT_TRUE(v.BoxTGiri(2).Visible());
    EXPECT_EQ(tarature.Record(370), 1);
}

// In the guided run Esc on the count panel cancels the count and clears the three source
// choices, so that a source is chosen again. Next then stays on the step with a beep and says
// on the step which choice is missing, through the ECU's status answers that follow, until a
// source is chosen.
TEST_F(LineaT_Giri, GuidedEscOnTheCount_NextStaysAndNamesTheMissingSourceUntilOneIsChosen)
{
    shell::stato().ProceduraGuidataAttiva = true;
    shell::stato().PassoGuidato = 3;
    // The guided run takes the source from the working file, which holds the ECU's set.
    for (int n : {161, 162, 163, 164, 370, 371, 372, 373, 374, 375, 376})
        Record(n, tarature.Record(n));
    auto &v = Apro();
    v.show();
    // The guided run starts the calibration of the ignition coil's signal after the read.
    ASSERT_TRUE(Avanzo([&] { return v.BoxTGiri(0).Visible(); })) << Traccia().toStdString();
    ASSERT_TRUE(Avanzo([] { return ecu::stato().DatiTempoReale[0].Stato[0] == 2; }));
    ASSERT_TRUE(v.AttesaCalGiri.elapse());
    Clicco(v.TastoOKGiri(0));
    ASSERT_TRUE(Avanzo([&] { return v.BoxTGiri(1).Visible() && !v.GiriUC.Caption().isEmpty(); }));

    int tasto = platform::key::Escape;
    v.KeyDown(tasto, 0);
    ASSERT_FALSE(v.BoxTaratura.Visible());
    for (int i : v.AbilSensGiri.indexes())
        EXPECT_FALSE(v.AbilSensGiri(i).Value()) << i;
    ASSERT_TRUE(Avanzo([&] { return kline::stato().CodiceRichiesta == -1 && v.AvantiTar.Enabled(); }));

    const int beep = platform::beepCount();
    Clicco(v.AvantiTar);
    EXPECT_EQ(platform::beepCount(), beep + 1);
    EXPECT_FALSE(Chiuso());
    EXPECT_EQ(shell::stato().PassoGuidato, 3);
    const QString manca = Testo("T_Giri", "SCELTAMANCANTE.0");
    ASSERT_FALSE(manca.isEmpty());
    EXPECT_EQ(v.Segnalazione.Caption(), manca);
    // The status answers that follow keep it on the step.
    const int stati = Richieste("\x21\xA7");
    ASSERT_TRUE(Avanzo([&] { return Richieste("\x21\xA7") >= stati + 3; }));
    EXPECT_EQ(v.Segnalazione.Caption(), manca);

    // A source chosen: the warning goes, and goes for good.
    Clicco(v.AbilSensGiri(2));
    EXPECT_TRUE(v.Segnalazione.Caption().isEmpty());
    const int dopo = Richieste("\x21\xA7");
    ASSERT_TRUE(Avanzo([&] { return Richieste("\x21\xA7") >= dopo + 3; }));
    EXPECT_NE(v.Segnalazione.Caption(), manca);
}

} // namespace

// A record of the set written "00X000" in the working file: the screen tells the file and the
// line when it opens; a signal chosen goes nowhere, and the leaving writes neither the file nor
// the ECU.
TEST_F(LineaT_Giri, WorkingFileRecordNotANumber_RefusalToldWithTheLine_NothingWrittenToTheFileOrTheEcu)
{
    ecu::FileRecord(Parametri()).Scrivo(372, "00X000");
    const QByteArray file = cartella.read(QStringLiteral("ORBMAPPA.TMP"));
    auto &v = Apro();
    ASSERT_EQ(domande.size(), 1u);
    EXPECT_TRUE(domande[0].testo.contains(QStringLiteral("line 372: \"00X000\""))) << domande[0].testo.toStdString();
    v.AbilSensGiri(1).setValue(true);
    Avanzo([] { return false; }, 100);
    EXPECT_TRUE(tarature.scritture.isEmpty());
    EXPECT_TRUE(v.Uscita());
    EXPECT_TRUE(Avanzo([this] { return Chiuso(); }));
    Avanzo([] { return false; }, 100);
    EXPECT_TRUE(tarature.scritture.isEmpty()) << "nothing written to the ECU";
    EXPECT_EQ(cartella.read(QStringLiteral("ORBMAPPA.TMP")), file);
    EXPECT_EQ(domande.size(), 1u);
}
