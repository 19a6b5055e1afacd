// The lists a screen starts, followed by the link: what is told when they are given up.
#include "Ambiente.h"

#include "link/Collegamento.h"
#include "link/ListeSeguite.h"
#include "link/Richieste.h"
#include "link/StatoLink.h"

#include <gtest/gtest.h>

using namespace kline;

namespace {

// Every test starts with the link up on the fake clock, and collects in detti each message about
// an interrupted operation.
class ListeSeguite : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // In the messages %1 takes the sets and %2 the reason. A set with an entry of its own uses
        // that name, the others the general text: C5 reads "installation" and B4 reads "set B4H".
        a.cartella.write("INGLESE.L93", "[INTERRUZIONI]\r\nSCRITTURE=not written: %1 (%2)\r\nLETTURE=not read: %1 (%2)\r\n"
                                        "MOTIVO.CHIUSA=closed\r\nMOTIVO.SCOLLEGATO=link closed\r\nMOTIVO.NUOVA=replaced\r\n"
                                        "INSIEME=set %1H\r\nINSIEME.C5=installation\r\n[ERRORI]\r\n12=refused\r\n");
        provalink::ServoParametri(ecu);
        connessione = QObject::connect(&avvisi(), &Avvisi::operazioneInterrotta, [this](const QString &t) { detti << t; });
        AvvioCollegamento();
        ponte.avanzo(1000);
        ASSERT_TRUE(stato().Collegato);
    }
    // Runs while the members still exist. detti is destroyed before ponte and a, so a message told
    // during their destruction would otherwise reach a dead list.
    void TearDown() override { QObject::disconnect(connessione); }

    // A write queue of these LIDs, started as a screen starts it.
    void AvvioCoda(std::initializer_list<int> lid)
    {
        // One three-byte write for each LID: C5 gives 3B C5 01.
        QList<QByteArray> payload;
        for (int l : lid)
            payload << QByteArray(1, char(0x3B)) + char(l) + '\x01';
        provalink::Riempio(stato().CodaMessaggi, payload, 421);
        const auto &c = stato().CodaMessaggi;
        // Only the first entry is scheduled here; the link sends the following ones as the answers
        // come in.
        ImpostoMessaggioDifferito(c.MessaggioLista[0], c.CodiceLista[0], c.TimeOutLista[0], 100);
    }

    // The order matters: ponte is built from a and ecu, and is destroyed before them.
    provalink::Ambiente a;
    ecusim::EcuSimulata ecu;
    provalink::Ponte ponte{a, ecu};
    provalink::VideataProva videata;
    QStringList detti;
    QMetaObject::Connection connessione;
};

TEST_F(ListeSeguite, AQueueConfirmedToTheEndTellsNothing)
{
    AvvioCoda({0xC5, 0xB4});
    ponte.avanzo(1000);
    EXPECT_EQ(ecu.richieste.count(QByteArray("\x3B\xB4\x01", 3)), 1);
    // Once the last write is confirmed the queue is no longer followed, so closing the screen
    // finds nothing to tell.
    EXPECT_FALSE(stato().CodaSeguita.Attiva);
    ChiusuraVideata();
    EXPECT_TRUE(detti.isEmpty());
}

TEST_F(ListeSeguite, WaysOfGivingAQueueUp_EachTellsTheSetsNotConfirmedOnce)
{
    struct Caso { const char *nome; std::function<void()> abbandono; QString atteso; };
    // In the last case C5 is also in the new queue and will still be written, so only B4 is told
    // as lost.
    const Caso casi[] = {
        {"screen closed while pending", [] { ChiusuraVideata(); }, "not written: installation, set B4H (closed)"},
        {"link closed while pending", [] { ChiudoCollegamento(); }, "not written: installation, set B4H (link closed)"},
        {"new queue leaving a set out", [this] { AvvioCoda({0xC5}); }, "not written: set B4H (replaced)"},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        detti.clear();
        // The case that closes the link leaves it down for the next one, which needs it up again.
        if (!stato().Collegato) {
            AvvioCollegamento();
            ponte.avanzo(1000);
        }
        AvvioCoda({0xC5, 0xB4});
        // The clock has not moved since the queue was started, so no write has gone out and both
        // sets are still unconfirmed.
        c.abbandono();
        EXPECT_EQ(detti, QStringList{c.atteso});
        // Stopping the sequences and closing the screen again must not repeat the message. In the
        // last case the new queue is still pending here, and stopping it adds nothing either.
        FermoSequenze();
        ChiusuraVideata();
        EXPECT_EQ(detti.size(), 1);
    }
}

TEST_F(ListeSeguite, AQueueStoppedByItsOwnScreenIsForgottenWithoutAWord)
{
    AvvioCoda({0xC5});
    // Both steps are needed: Fermo() stops the queue, but its first request already waits in
    // MessaggioDifferito and is cleared separately.
    stato().CodaMessaggi.Fermo();
    stato().MessaggioDifferito = RichiestaDifferita();
    ChiusuraVideata();
    EXPECT_TRUE(detti.isEmpty());
}

TEST_F(ListeSeguite, ARefusedPeriodicRequestLeavesAQueueStartedMeanwhileAndTheLinkGoesOn)
{
    // The keep-alive goes out (under code 1, left by the session start); the queue is started
    // while it is answered with a refusal.
    ASSERT_EQ(stato().CodiceRichiesta, CodiceAvvioSessione);
    ecu.aggiungoRegola({0x3E, -1, ecusim::TipoGuasto::Negativa, 0x12, 0, 1});
    // Moves one millisecond at a time to stop as soon as the keep-alive is out and before its
    // refusal is handled; a longer step could run past that moment.
    for (int ms = 0; ms < 5000 && !stato().RichiestaCiclica; ++ms)
        ponte.avanzo(1);
    ASSERT_TRUE(stato().RichiestaCiclica);
    AvvioCoda({0xC5, 0xB4});
    ponte.avanzo(1000);
    // Exactly one of each: the refusal belongs to the keep-alive, so it neither drops a write nor
    // makes one go out twice.
    EXPECT_EQ(ecu.richieste.count(QByteArray("\x3B\xC5\x01", 3)), 1);
    EXPECT_EQ(ecu.richieste.count(QByteArray("\x3B\xB4\x01", 3)), 1);
    EXPECT_TRUE(detti.isEmpty()) << detti.join(u'|').toStdString();
    const qsizetype prima = ecu.richieste.size();
    ponte.avanzo(7000);
    // The periodic request also survives its refusal: at least two more go out in the next 7000
    // ms.
    EXPECT_GE(ecu.richieste.mid(prima).count(QByteArray(1, '\x3E')), 2);
}

TEST_F(ListeSeguite, ARefusedStartReadTellsTheSetsNotRead)
{
    ecu.aggiungoRegola({0x21, 0xB4, ecusim::TipoGuasto::Negativa, 0x12, 0, 1});
    provalink::VideataProva::Avvio();
    ponte.avanzo(1000);
    // The refused read ends the list, so C6, which comes after B4, is told as not read too. The
    // reason is the text under key 12 of the ERRORI section, followed by the code.
    EXPECT_EQ(detti, QStringList{QStringLiteral("not read: set B4H, set C6H (refused (cod. 12H ))")});
    // At -1 the list is no longer running.
    EXPECT_EQ(stato().SequenzaMessaggi.PosizioneLista, -1);
}

// A start list that reads is told whole from its first entry not answered, a command among
// its reads included; one that reads nothing (a command or a reset held there to go again, as
// the save screen's refusal) tells nothing.
TEST_F(ListeSeguite, ARefusedStartListIsToldWholeOnlyWhenItReads)
{
    struct Caso { const char *nome; QList<QByteArray> voci; QStringList attesi; };
    // The write of CE is named among the sets only because reads stand beside it; the same write
    // alone gives no message.
    const Caso casi[] = {
        {"reads and a command", {QByteArray("\x21\xB4", 2), QByteArray("\x3B\xCE\x00", 3), QByteArray("\x21\xC6", 2)},
         {QStringLiteral("not read: set B4H, set CEH, set C6H (refused (cod. 12H ))")}},
        {"a reset alone", {QByteArray("\x11\x01", 2)}, {}},
        {"a command alone", {QByteArray("\x3B\xCE\x00", 3)}, {}},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        detti.clear();
        // The rule is made from the first two bytes of the first entry, so the refusal always
        // falls on the start of the list and nothing has been answered before it.
        ecu.aggiungoRegola({std::uint8_t(c.voci[0][0]), std::uint8_t(c.voci[0][1]), ecusim::TipoGuasto::Negativa, 0x12, 0, 1});
        auto &l = stato().SequenzaMessaggi;
        provalink::Riempio(l, c.voci, 420);
        ImpostoMessaggioDifferito(l.MessaggioLista[0], l.CodiceLista[0], l.TimeOutLista[0], 100);
        ponte.avanzo(1000);
        EXPECT_EQ(detti, c.attesi);
        EXPECT_EQ(l.PosizioneLista, -1);
    }
}

} // namespace
