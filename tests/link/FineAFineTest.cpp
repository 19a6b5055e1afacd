// End to end: the link on a real serial port opened on the simulator's pseudo-terminal,
// with the real clock and the event loop driving the timers.
#include "Ambiente.h"
#include "ServerPty.h"

#include "link/Collegamento.h"
#include "link/StatoLink.h"
#include "platform/SerialPort.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace kline;

// The parameter is the TipoInit value written to the link's settings.
class FineAFine : public testing::TestWithParam<int>
{
};

// Quick initialisation (0) and 5-baud initialisation (1).
TEST_P(FineAFine, LinksIdentifiesKeepsAliveGoesRedWhenSilentAndLinksAgain)
{
    provalink::Ambiente a;
    // Ambiente has just installed its fake clock, which moves only when a test moves it. Removing
    // it lets real time drive the timers.
    platform::setClock(nullptr);
    ecusim::EcuSimulata ecu;
    ecusim::ServerPty server(ecu);
    server.cadenzaBaud = true;
    ASSERT_TRUE(server.apro()) << server.errore().toStdString();
    // The port must be in the settings before parametri() runs, since that call reads the link
    // parameters, the port among them.
    a.cartella.write("VARODEX93.INI", ("[SERIALE]\r\nPORTA=" + server.percorsoSlave() + "\r\n").toLatin1());
    a.parametri({"Distanza_TP=200", "Tempo_TP=150", "W5=0", QStringLiteral("TipoInit=%1").arg(GetParam())});

    platform::QtSerialPort porta;
    CollegoPorta(&porta);
    AvvioMotoreTimer();
    AvvioCollegamento();

    // The wait ends at the third ECU state reported; on a timeout the requests the ECU received
    // are printed in hex.
    ASSERT_TRUE(QTest::qWaitFor([&] { return a.registro.statiEcu.size() >= 3; }, 5000))
        << QByteArrayList(ecu.richieste).join(" ").toHex(' ').toStdString();
    EXPECT_TRUE(stato().Collegato);
    EXPECT_EQ(stato().IdentificazioneECU.SoftwareCentralina, QStringLiteral("V93AA024A01"));
    EXPECT_EQ(a.registro.ultimaSegnalazione(), QStringLiteral("Connected (38400, 20 )"));
    EXPECT_EQ(a.registro.ultimoColore(), ColoreCollegato());
    EXPECT_EQ(ecu.baud(), 38400);

    ecu.muta = true;
    ASSERT_TRUE(QTest::qWaitFor([&] { return a.registro.persi >= 1; }, 3000));
    EXPECT_EQ(a.registro.ultimoColore(), ColoreMancaRisposta());
    EXPECT_FALSE(stato().Collegato);

    // Nothing calls AvvioCollegamento again: the link has to come back by itself once the ECU
    // answers. The colour has its own wait because it may change after the second
    // collegamentoStabilito.
    ecu.muta = false;
    ASSERT_TRUE(QTest::qWaitFor([&] { return a.registro.stabiliti >= 2; }, 3000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return a.registro.ultimoColore() == ColoreCollegato(); }, 1000));
    ChiudoCollegamento();
}

INSTANTIATE_TEST_SUITE_P(Inizializzazioni, FineAFine, testing::Values(0, 1));
