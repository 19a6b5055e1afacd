// The RPM-signal screen end to end: the real link on a fake line, the simulated ECU's memory
// serving the set at its records, its live record 0xA4 and its status answer 0xA7. The screen
// is opened and read, the live row follows the ECU, the RPM signal is chosen with the engine
// running, the pulses are counted and confirmed, the advanced panel is confirmed and the
// screen is left with Yes; a time-out of the exit write or of a choice's write, and a re-read
// after a lost link that keeps what the installer has not yet written.
#include "AmbienteGiri.h"
#include "ecu/LineaLink.h"

#include "simulator/LiveData.h"
#include "simulator/ProfiliEcu.h"
#include "simulator/TaratureSimulate.h"

#include "ecu/CollegamentoLink.h"
#include "ecu/live/CollegamentoLive.h"
#include "link/Collegamento.h"
#include "screens/sensors/Giri.h"
#include "screens/sensors/T_Giri.h"

#include <QPointer>

#include <functional>
#include <memory>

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
        screens::ImpostoServiziCoda(nullptr);     // the real write queue of the link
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
            if (auto risposta = tarature.Rispondo(r))
                return risposta;
            if (auto risposta = live.Rispondo(r))
                return risposta;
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
    EXPECT_EQ(v.TipoSRPM.Caption(), QStringLiteral("1 pulse(s) per revolution"));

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

} // namespace
