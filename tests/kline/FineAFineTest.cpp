// End to end: the link on a real serial port opened on the simulator's pseudo-terminal,
// with the real clock and the event loop driving the timers.
#include "Ambiente.h"
#include "ServerPty.h"

#include "kline/Collegamento.h"
#include "kline/StatoLink.h"
#include "kline/Trama.h"
#include "platform/SerialPort.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace kline;

// The parameter goes unchanged into the TipoInit setting, so one scenario covers both ways of
// opening the session.
class FineAFine : public testing::TestWithParam<int>
{
};

// Quick initialisation (0) and 5-baud initialisation (1).
TEST_P(FineAFine, LinksIdentifiesKeepsAliveGoesRedWhenSilentAndLinksAgain)
{
    provalink::Ambiente a;
    // The waits below run in real time through the Qt event loop, so the link's timeouts have to
    // be measured on the real clock too.
    platform::setClock(nullptr);
    ecusim::EcuSimulata ecu;
    ecusim::ServerPty server(ecu);
    server.cadenzaBaud = true;
    ASSERT_TRUE(server.apro()) << server.errore().toStdString();
    // The port name exists only once apro has opened the pseudo-terminal, so the settings are
    // written after it and before the link starts.
    a.cartella.write("VARODEX93.INI", ("[SERIALE]\r\nPORTA=" + server.percorsoSlave() + "\r\n").toLatin1());
    a.parametri({"Distanza_TP=200", "Tempo_TP=150", "W5=0", QStringLiteral("TipoInit=%1").arg(GetParam())});

    platform::QtSerialPort porta;
    CollegoPorta(&porta);
    AvvioMotoreTimer();
    AvvioCollegamento();

    // Three recorded ECU states are required, not just the connected flag. On a timeout the
    // requests received so far are printed in hex, which shows how far the exchange got.
    ASSERT_TRUE(QTest::qWaitFor([&] { return a.registro.statiEcu.size() >= 3; }, 5000))
        << QByteArrayList(ecu.richieste).join(" ").toHex(' ').toStdString();
    EXPECT_TRUE(stato().Collegato);
    EXPECT_EQ(stato().IdentificazioneECU.SoftwareCentralina, QStringLiteral("V93AA024001"));
    EXPECT_EQ(a.registro.ultimaSegnalazione(), QStringLiteral("Connected (38400, 20 )"));
    EXPECT_EQ(a.registro.ultimoColore(), ColoreCollegato());
    EXPECT_EQ(ecu.baud(), 38400);

    ecu.muta = true;
    ASSERT_TRUE(QTest::qWaitFor([&] { return a.registro.persi >= 1; }, 3000));
    EXPECT_EQ(a.registro.ultimoColore(), ColoreMancaRisposta());
    EXPECT_FALSE(stato().Collegato);

    ecu.muta = false;
    // The count includes the first link, so 2 means a new one. AvvioCollegamento is not called
    // again: the link has to recover by itself.
    ASSERT_TRUE(QTest::qWaitFor([&] { return a.registro.stabiliti >= 2; }, 3000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return a.registro.ultimoColore() == ColoreCollegato(); }, 1000));
    // The link was given the address of a local port, so it is closed while that port still
    // exists.
    ChiudoCollegamento();
}

INSTANTIATE_TEST_SUITE_P(Inizializzazioni, FineAFine, testing::Values(0, 1));

TEST(FineAFine, StartListWriteQueueAndPeriodicListInterleaveAndADeadLineSendsTheQueueAgainBeforeTheStartReads)
{
    provalink::Ambiente a;
    platform::setClock(nullptr);
    ecusim::EcuSimulata ecu;
    provalink::ServoParametri(ecu);
    ecusim::ServerPty server(ecu);
    server.cadenzaBaud = true;
    ASSERT_TRUE(server.apro()) << server.errore().toStdString();
    a.cartella.write("VARODEX93.INI", ("[SERIALE]\r\nPORTA=" + server.percorsoSlave() + "\r\n").toLatin1());
    a.parametri({"Distanza_TP=300", "Tempo_TP=150", "W5=0"});
    platform::QtSerialPort porta;
    CollegoPorta(&porta);
    AvvioMotoreTimer();
    provalink::VideataProva videata;
    AvvioCollegamento();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !a.registro.statiEcu.isEmpty(); }, 3000));
    // Marks where the opening exchange ends, so that the comparison below starts at the first
    // start read.
    const int da = int(ecu.richieste.size());

    provalink::VideataProva::Avvio();
    ASSERT_TRUE(QTest::qWaitFor([&] { return a.registro.statiEcu.size() >= 2; }, 2000));
    // The write queue, its second write meeting a line that goes dead.
    auto &coda = stato().CodaMessaggi;
    provalink::Riempio(coda, {QByteArray("\x3B\xC5\x01", 3), QByteArray("\x3B\xB4\x02", 3), QByteArray("\x3B\xC6\x03", 3)}, 421);
    // The last 1 limits the rule to one match: B4 is lost once and goes through when the queue is
    // repeated.
    ecu.aggiungoRegola({0x3B, 0xB4, ecusim::TipoGuasto::LineaMorta, 0, 0, 1});
    // Only the first entry is posted here; the others follow from the queue as answers arrive.
    ImpostoMessaggioDifferito(coda.MessaggioLista[0], coda.CodiceLista[0], coda.TimeOutLista[0], 100);
    ASSERT_TRUE(QTest::qWaitFor([&] { return a.registro.stabiliti >= 2; }, 3000));
    // Position -1 means that no list is running. The start reads go last, so their end also closes
    // the write queue's repeat.
    ASSERT_TRUE(QTest::qWaitFor([&] { return stato().SequenzaMessaggi.PosizioneLista == -1 && stato().PossoInviare; }, 2000));

    QStringList inviate;
    for (int i = da; i < ecu.richieste.size(); ++i)
        inviate << TestoEsadecimale(ecu.richieste[i]);
    // After the rebuild the whole write queue goes again, then the start reads: a re-read
    // never meets values still unwritten.
    const QStringList attese = {"21 C5", "21 B4", "21 C6", "3E", "3B C5 01", "3B B4 02",
                                "81", "10 81", "1A 80", "10 86 03", "3B C5 01", "3B B4 02", "3B C6 03",
                                "21 C5", "21 B4", "21 C6"};
    // Only the first 16 requests are compared, because keep-alives may follow them.
    EXPECT_EQ(inviate.mid(0, attese.size()), attese);
    // C5 goes twice although its first write was answered, since the repeat starts from the first
    // entry. C6 had not been reached before the line died, so it goes once.
    EXPECT_EQ(inviate.count("3B C5 01"), 2);
    EXPECT_EQ(inviate.count("3B B4 02"), 2);
    EXPECT_EQ(inviate.count("3B C6 03"), 1);
    EXPECT_EQ(coda.PosizioneLista, -1);
    EXPECT_EQ(stato().CodiceRichiesta, -1);
    EXPECT_GE(videata.abilitazioni, 3);
    ChiudoCollegamento();
}
