// The relink loop that a screen closed mid-exit used to start, end to end over the simulated
// ECU's pseudo-terminal with the real clock: the ECU goes silent after the first exit write,
// the installer leaves while the tool retries, the ECU answers again. The link comes back
// once, stays on the keep-alive, and a notice names the sets that did not reach the ECU.
#include "AmbienteSimulatore.h"

#include "simulator/ServerPty.h"

#include "kline/Parametri5Baud.h"
#include "kline/ListeSeguite.h"
#include "kline/Trama.h"
#include "platform/SerialPort.h"

#include <QTest>

using namespace screens;
using namespace provaimpianto;
using ecusim::ImpiantoSimulato;
using ecusim::TipoGuasto;

namespace {

class T_ImpiantoPty : public AmbienteSimulatore
{
protected:
    void SetUp() override
    {
        AmbienteSimulatore::SetUp();
        CollegoPseudoTerminale(server, porta);
    }
    int Richieste(char servizio, qsizetype da = 0) const
    {
        int n = 0;
        for (qsizetype i = da; i < ecu.richieste.size(); ++i)
            n += ecu.richieste[i].startsWith(servizio) ? 1 : 0;
        return n;
    }

    ecusim::ServerPty server{ecu};
    platform::QtSerialPort porta;
};

TEST_F(T_ImpiantoPty, ExitWhileTheEcuIsSilentMidQueue_LinksOnceMoreStaysOnKeepAliveAndTellsWhatWasNotWritten)
{
    kline::AvvioCollegamento();
    ASSERT_TRUE(QTest::qWaitFor([] { return kline::stato().Collegato; }, 10000));
    schermo = new T_Impianto;
    ASSERT_TRUE(QTest::qWaitFor([this] { return Richieste('\x21') >= 3 && kline::stato().CodiceRichiesta == -1; }, 10000));
    p.CilindrataMotore.Valore = 1800;
    schermo->Cilindrata.setText(QStringLiteral("1800"));

    // The answer to the second write and to the next two initialisations is lost.
    ecu.aggiungoRegola({0x3B, 0xC5, TipoGuasto::Silenzio, 0, 0, 1});
    ecu.aggiungoRegola({0x81, -1, TipoGuasto::Silenzio, 0, 0, 2});
    ASSERT_TRUE(schermo->Uscita());
    ASSERT_TRUE(QTest::qWaitFor([] { return kline::stato().InizializzazioniFallite >= 1; }, 15000));
    ASSERT_EQ(sim.scritture.size(), 2);
    EXPECT_TRUE(sim.scritture[0].startsWith("\x3B\xB4"));
    ASSERT_TRUE(schermo->Uscita());
    ASSERT_TRUE(shell::stato().VideataAttiva != CodiceT_Impianto);
    ASSERT_EQ(avvisi.size(), 1);
    EXPECT_TRUE(avvisi[0].startsWith(kline::TestoInterruzione("USCITANONPRESA").section(u'%', 0, 0)))
        << avvisi[0].toStdString();
    EXPECT_TRUE(avvisi[0].contains(QStringLiteral("the installation"))) << avvisi[0].toStdString();

    ASSERT_TRUE(QTest::qWaitFor([] { return kline::stato().Collegato; }, 10000));
    const qsizetype da = ecu.richieste.size();
    // Three keep-alives in a row after the link came back: the wait is bounded by what the
    // machine's load allows, not by a fixed second.
    EXPECT_TRUE(QTest::qWaitFor([&] { return Richieste('\x3E', da) >= 3; }, 10000));
    EXPECT_TRUE(kline::stato().Collegato);
    EXPECT_EQ(Richieste('\x81', da), 0) << "the link was rebuilt again";
    EXPECT_EQ(Richieste('\x21', da) + Richieste('\x3B', da), 0);
    EXPECT_EQ(kline::stato().MessaggiCiclici[0], kline::CreoTrama(QByteArray("\x3E", 1)));
    EXPECT_EQ(avvisi.size(), 1);
}

} // namespace
