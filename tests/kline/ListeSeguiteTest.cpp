// The lists a screen starts, followed by the link: what is told when they are given up.
#include "Ambiente.h"

#include "kline/Collegamento.h"
#include "kline/ListeSeguite.h"
#include "kline/Richieste.h"
#include "kline/StatoLink.h"
#include "kline/Trama.h"
#include "shell/Stato.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>

using namespace kline;

namespace {

class ListeSeguite : public ::testing::Test
{
protected:
    void SetUp() override
    {
        a.cartella.write("INGLESE.L93", "[INTERRUZIONI]\r\nSCRITTURE=not written: %1, reason: %2\r\nLETTURE=not read: %1, reason: %2\r\n"
                                        "MOTIVO.CHIUSA=closed\r\nMOTIVO.SCOLLEGATO=link closed\r\nMOTIVO.NUOVA=replaced\r\n"
                                        "MOTIVO.TENTATIVI=no answer after %1 attempts\r\nRIPETO=repeated (attempt %1)\r\n"
                                        "NONRISPONDE=the ECU does not answer the write (%1 attempts)\r\nMOTIVO.RIFIUTATA=unusable\r\n"
                                        "INSIEME=set %1H\r\nINSIEME.C5=installation\r\n[ERRORI]\r\n12=refused\r\n"
                                        "[SEGNALAZIONI]\r\nSEGNALAZIONE_6=connected\r\nSEGNALAZIONE_7=no answer\r\n");
        provalink::ServoParametri(ecu);
        connessione = QObject::connect(&avvisi(), &Avvisi::operazioneInterrotta, [this](const QString &t) { detti << t; });
        AvvioCollegamento();
        ponte.avanzo(1000);
        ASSERT_TRUE(stato().Collegato);
    }
    void TearDown() override
    {
        QObject::disconnect(connessione);
        ImpostoOsservatoreScritture({});
    }

    // What the screen that queued the writes learns, in order, one line each; dopoNonPrese runs
    // once a refusal is recorded, as the screen's own reaction to it.
    void Osservo(std::function<void()> dopoNonPrese = {})
    {
        const auto lid = [](const QByteArray &p) { return QString::fromLatin1(p.mid(1, 1).toHex()).toUpper(); };
        const auto lids = [lid](const QList<QByteArray> &ps) {
            QStringList l;
            for (const QByteArray &p : ps)
                l << lid(p);
            return l.join(u',');
        };
        OsservatoreScritture o;
        o.Avviate = [this, lids](int v, const QList<QByteArray> &ps) { eventi << QStringLiteral("%1 started %2").arg(v).arg(lids(ps)); };
        o.Confermata = [this, lid](int v, const QByteArray &p) { eventi << QStringLiteral("%1 confirmed %2").arg(v).arg(lid(p)); };
        o.NonPrese = [this, lids, dopoNonPrese](int v, const QList<QByteArray> &ps, int n, MotivoAbbandono,
                                                const QString &testo) {
            eventi << QStringLiteral("%1 not taken %2: %3").arg(v).arg(lids(ps), testo);
            partite << n;
            if (dopoNonPrese)
                dopoNonPrese();
            return true;
        };
        o.Riletta = [this, lid](int v, const QByteArray &p, EsitoRilettura esito) {
            const char *detto = esito == EsitoRilettura::Tenuta      ? "held"
                                : esito == EsitoRilettura::NonTenuta ? "not held"
                                                                      : "not read";
            eventi << QStringLiteral("%1 read back %2 %3").arg(v).arg(lid(p), detto);
            rilettureInAttesa << int(stato().Riletture.size());
        };
        o.Conclusa = [this](int v) { eventi << QStringLiteral("%1 over").arg(v); };
        ImpostoOsservatoreScritture(o);
    }
    // A write queue of these payloads, started as a screen starts it.
    void AvvioScritture(const QList<QByteArray> &payload)
    {
        provalink::Riempio(stato().CodaMessaggi, payload, 421);
        const auto &c = stato().CodaMessaggi;
        ImpostoMessaggioDifferito(c.MessaggioLista[0], c.CodiceLista[0], c.TimeOutLista[0], 100);
    }
    QStringList Stati() const
    {
        QStringList s;
        for (const auto &[testo, colore] : a.registro.segnalazioni)
            s << testo;
        return s;
    }

    // A write queue of these LIDs, started as a screen starts it.
    void AvvioCoda(std::initializer_list<int> lid)
    {
        QList<QByteArray> payload;
        for (int l : lid)
            payload << QByteArray(1, char(0x3B)) + char(l) + '\x01';
        provalink::Riempio(stato().CodaMessaggi, payload, 421);
        const auto &c = stato().CodaMessaggi;
        ImpostoMessaggioDifferito(c.MessaggioLista[0], c.CodiceLista[0], c.TimeOutLista[0], 100);
    }

    provalink::Ambiente a;
    ecusim::EcuSimulata ecu;
    provalink::Ponte ponte{a, ecu};
    provalink::VideataProva videata;
    QStringList detti;
    QStringList eventi;
    QList<int> partite;            // each give-up's writes that may have reached the ECU
    QList<int> rilettureInAttesa;  // the read-backs still to come at each one told
    QMetaObject::Connection connessione;
};

TEST_F(ListeSeguite, AQueueConfirmedToTheEndTellsNothing)
{
    AvvioCoda({0xC5, 0xB4});
    ponte.avanzo(1000);
    EXPECT_EQ(ecu.richieste.count(QByteArray("\x3B\xB4\x01", 3)), 1);
    EXPECT_FALSE(stato().CodaSeguita.Attiva);
    ChiusuraVideata();
    EXPECT_TRUE(detti.isEmpty());
}

TEST_F(ListeSeguite, WaysOfGivingAQueueUp_EachTellsTheSetsNotConfirmedOnce)
{
    struct Caso { const char *nome; std::function<void()> abbandono; QString atteso; };
    const Caso casi[] = {
        {"screen closed while pending", [] { ChiusuraVideata(); }, "not written: installation, set B4H, reason: closed"},
        {"link closed while pending", [] { ChiudoCollegamento(); }, "not written: installation, set B4H, reason: link closed"},
        {"new queue leaving a set out", [this] { AvvioCoda({0xC5}); }, "not written: set B4H, reason: replaced"},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        detti.clear();
        if (!stato().Collegato) {
            AvvioCollegamento();
            ponte.avanzo(1000);
        }
        AvvioCoda({0xC5, 0xB4});
        c.abbandono();
        EXPECT_EQ(detti, QStringList{c.atteso});
        FermoSequenze();
        ChiusuraVideata();
        EXPECT_EQ(detti.size(), 1);
    }
}

TEST_F(ListeSeguite, AQueueStoppedByItsOwnScreenIsForgottenWithoutAWord)
{
    AvvioCoda({0xC5});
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
    for (int ms = 0; ms < 5000 && !stato().RichiestaCiclica; ++ms)
        ponte.avanzo(1);
    ASSERT_TRUE(stato().RichiestaCiclica);
    AvvioCoda({0xC5, 0xB4});
    ponte.avanzo(1000);
    EXPECT_EQ(ecu.richieste.count(QByteArray("\x3B\xC5\x01", 3)), 1);
    EXPECT_EQ(ecu.richieste.count(QByteArray("\x3B\xB4\x01", 3)), 1);
    EXPECT_TRUE(detti.isEmpty()) << detti.join(u'|').toStdString();
    const qsizetype prima = ecu.richieste.size();
    ponte.avanzo(7000);
    EXPECT_GE(ecu.richieste.mid(prima).count(QByteArray(1, '\x3E')), 2);
}

TEST_F(ListeSeguite, ARefusedStartReadTellsTheSetsNotRead)
{
    ecu.aggiungoRegola({0x21, 0xB4, ecusim::TipoGuasto::Negativa, 0x12, 0, 1});
    provalink::VideataProva::Avvio();
    ponte.avanzo(1000);
    EXPECT_EQ(detti, QStringList{QStringLiteral("not read: set B4H, set C6H, reason: refused (cod. 12H)")});
    EXPECT_EQ(stato().SequenzaMessaggi.PosizioneLista, -1);
}

// The injector answer refused by its handler as the reasons given, one per answer, then taken.
class RifiutiRipetuti : public ListeSeguite
{
protected:
    void SetUp() override
    {
        ListeSeguite::SetUp();
        RegistroGestoreLettura(0xC6, [this](const QByteArray &) {
            if (!motivi.isEmpty()) {
                FallimentoGestore(stato().CodiceRichiesta, motivi.takeFirst());
                return;
            }
            stato().TimeOutReq.fermo();
            if (!InvioProssimaRichiesta(stato().SequenzaMessaggi))
                ConcludoLista(stato().SequenzaMessaggi);
        });
    }
    int Inizializzazioni() const { return int(ecu.richieste.count(QByteArray(1, '\x81'))); }
    int Letture() const { return int(ecu.richieste.count(QByteArray("\x21\xC6", 2))); }
    QStringList motivi;
};

TEST_F(RifiutiRipetuti, TheThirdRefusalAlike_GivesTheEntryUpWithItsList_TheLinkStaysUp)
{
    motivi = {QString(), QString(), QString(), QString()};
    const int prima = Inizializzazioni();
    provalink::VideataProva::Avvio();
    ponte.avanzo(3000);
    EXPECT_EQ(Letture(), 3);
    EXPECT_EQ(Inizializzazioni() - prima, 2);
    EXPECT_EQ(detti, QStringList{QStringLiteral("not read: set C6H, reason: unusable")});
    EXPECT_TRUE(stato().Collegato);
    EXPECT_EQ(stato().SequenzaMessaggi.PosizioneLista, -1);
    EXPECT_EQ(stato().CodiceRichiesta, -1);
    EXPECT_TRUE(stato().PossoInviare);
    EXPECT_EQ(videata.abilitazioni, videata.disabilitazioni);
    // The keep-alive alone from now on.
    ponte.avanzo(7000);
    EXPECT_EQ(Letture(), 3);
    EXPECT_EQ(Inizializzazioni() - prima, 2);
    EXPECT_TRUE(stato().Collegato);
}

TEST_F(RifiutiRipetuti, RefusalsThatDifferOrEndInAnAcceptedAnswer_AreRebuiltAsBefore)
{
    // In turn on one link: two alike then the answer taken (twice, the count starting again
    // after each), then four of two reasons in turn, none three alike in a row. Each refusal
    // a rebuild, the list ended by the answer taken, nothing told.
    const struct { const char *nome; QStringList motivi; } casi[] = {
        {"two alike", {QString(), QString()}},
        {"two alike again", {QString(), QString()}},
        {"two reasons in turn", {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("A"), QStringLiteral("B")}},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.nome);
        motivi = c.motivi;
        const int inizializzazioni = Inizializzazioni(), letture = Letture();
        provalink::VideataProva::Avvio();
        ponte.avanzo(4000);
        EXPECT_EQ(Letture() - letture, c.motivi.size() + 1);
        EXPECT_EQ(Inizializzazioni() - inizializzazioni, c.motivi.size());
        EXPECT_TRUE(detti.isEmpty());
        EXPECT_EQ(stato().SequenzaMessaggi.PosizioneLista, -1);
    }
}

TEST_F(ListeSeguite, TheScreenLearnsEachWriteConfirmed_AndTheRefusedOneWithTheRestNotSent)
{
    Osservo();
    AvvioScritture({QByteArray("\x3B\xC5\x01", 3), QByteArray("\x3B\xB4\x01", 3), QByteArray("\x3B\xC6\x01", 3)});
    ecu.aggiungoRegola({0x3B, 0xB4, ecusim::TipoGuasto::Negativa, 0x12, 0, 1});
    ponte.avanzo(1000);
    EXPECT_EQ(eventi, QStringList({"10 started C5,B4,C6", "10 confirmed C5", "10 not taken B4,C6: refused (cod. 12H)"}));
    // The screen told it: the link adds no notice of its own.
    EXPECT_TRUE(detti.isEmpty()) << detti.join(u'|').toStdString();

    eventi.clear();
    AvvioScritture({QByteArray("\x3B\xC5\x01", 3), QByteArray("\x3B\xB4\x01", 3)});
    ponte.avanzo(1000);
    EXPECT_EQ(eventi, QStringList({"10 started C5,B4", "10 confirmed C5", "10 confirmed B4", "10 over"}));
}

// A screen that waited for its last write may send its next set from the confirmation itself (a
// leaving's exit write, sent once the edit in flight is confirmed): the list started there goes
// on as the link's own, its writes followed to their confirmation.
TEST_F(ListeSeguite, AQueueStartedWhenTheLastOneIsOver_IsFollowedToItsConfirmation)
{
    bool avviata = false;
    OsservatoreScritture o;
    o.Confermata = [this](int v, const QByteArray &p) {
        eventi << QStringLiteral("%1 confirmed %2").arg(v).arg(QString::fromLatin1(p.mid(1, 1).toHex()).toUpper());
    };
    o.Conclusa = [this, &avviata](int v) {
        eventi << QStringLiteral("%1 over").arg(v);
        if (!std::exchange(avviata, true))
            AvvioScritture({QByteArray("\x3B\xB4\x02", 3)});
    };
    ImpostoOsservatoreScritture(o);
    AvvioScritture({QByteArray("\x3B\xC5\x01", 3)});
    ponte.avanzo(1000);
    EXPECT_EQ(eventi, QStringList({"10 confirmed C5", "10 over", "10 confirmed B4", "10 over"}));
    EXPECT_EQ(ecu.richieste.count(QByteArray("\x3B\xB4\x02", 3)), 1);
    EXPECT_EQ(stato().CodaMessaggi.PosizioneLista, -1);
    EXPECT_FALSE(stato().CodaSeguita.Attiva);
    EXPECT_TRUE(detti.isEmpty()) << detti.join(u'|').toStdString();
}

// A screen told of a refused write may send its next set at once (a leaving's write, queued
// once the refused edit has ended): that queue goes on after the refusal, and its outcome
// reaches the screen.
TEST_F(ListeSeguite, AQueueStartedWhileARefusalIsTold_GoesOnAndItsOutcomeReachesTheScreen)
{
    Osservo([this] {
        if (eventi.size() == 2)
            AvvioScritture({QByteArray("\x3B\xC6\x01", 3)});
    });
    ecu.aggiungoRegola({0x3B, 0xC5, ecusim::TipoGuasto::Negativa, 0x12, 0, 1});
    AvvioScritture({QByteArray("\x3B\xC5\x01", 3)});
    ponte.avanzo(1000);
    EXPECT_EQ(eventi, QStringList({"10 started C5", "10 not taken C5: refused (cod. 12H)", "10 started C6",
                                   "10 confirmed C6", "10 over"}));
    EXPECT_EQ(ecu.richieste.count(QByteArray("\x3B\xC6\x01", 3)), 1);
    EXPECT_FALSE(stato().CodaSeguita.Attiva);
    EXPECT_EQ(stato().CodiceRichiesta, -1);
}

TEST_F(ListeSeguite, AQueueUnansweredTentativiScritturaTimes_IsGivenUp_EachWriteReadBackOnceTheLinkIsUp)
{
    Osservo();
    // The ECU carries the writes out and never answers them; its reads answer four bytes 01.
    ecu.aggiungoRegola({0x3B, -1, ecusim::TipoGuasto::Silenzio, 0, 0, -1});
    AvvioScritture({QByteArray("\x3B\xC5\x01\x01\x01\x01", 6), QByteArray("\x3B\xB4\x02", 3)});
    ponte.avanzo(20000);
    EXPECT_EQ(ecu.richieste.count(QByteArray("\x3B\xC5\x01\x01\x01\x01", 6)), TentativiScrittura);
    EXPECT_EQ(ecu.richieste.count(QByteArray("\x3B\xB4\x02", 3)), 0);
    EXPECT_EQ(eventi, QStringList({"10 started C5,B4", "10 not taken C5,B4: no answer after 3 attempts",
                                   "10 read back C5 held", "10 read back B4 not held", "10 over"}));
    EXPECT_EQ(ecu.richieste.count(QByteArray("\x21\xC5", 2)), 1);
    EXPECT_EQ(ecu.richieste.count(QByteArray("\x21\xB4", 2)), 1);
    EXPECT_FALSE(stato().CodaSeguita.Attiva);
    EXPECT_TRUE(stato().Riletture.isEmpty());
    EXPECT_EQ(stato().CodiceRichiesta, -1);
    // The status line said so while it was so: the repeats with their attempts, the give-up,
    // then connected once a keep-alive is answered.
    const QStringList stati = Stati();
    EXPECT_TRUE(stati.contains("repeated (attempt 1)")) << stati.join(u'|').toStdString();
    EXPECT_TRUE(stati.contains("repeated (attempt 2)")) << stati.join(u'|').toStdString();
    EXPECT_FALSE(stati.contains("repeated (attempt 3)")) << stati.join(u'|').toStdString();
    EXPECT_TRUE(stati.contains("the ECU does not answer the write (3 attempts)")) << stati.join(u'|').toStdString();
    EXPECT_TRUE(stati.last().startsWith("connected")) << stati.join(u'|').toStdString();
    // Nothing more goes: the keep-alive alone.
    const qsizetype prima = ecu.richieste.size();
    ponte.avanzo(10000);
    for (const QByteArray &r : ecu.richieste.mid(prima))
        EXPECT_EQ(r, QByteArray(1, '\x3E'));
}

// On a screen that polls a read instead of the keep-alive, the status line stops saying the
// write is unanswered as soon as the ECU answers again.
TEST_F(ListeSeguite, AWriteGivenUp_TheStatusLineSaysSoUntilTheEcuAnswersAgain_WhateverItAnswers)
{
    RegistroGestoreLettura(0xA6, [](const QByteArray &) {
        stato().TimeOutReq.fermo();
        stato().PossoInviare = true;
    });
    stato().MessaggiCiclici.fill({});
    stato().MessaggiCiclici[0] = CreoTrama(QByteArray("\x21\xA6", 2));
    ecu.aggiungoRegola({0x3B, -1, ecusim::TipoGuasto::Silenzio, 0, 0, -1});
    AvvioScritture({QByteArray("\x3B\xC5\x01\x01\x01\x01", 6)});
    ponte.avanzo(20000);
    ASSERT_TRUE(stato().Collegato);
    const QStringList stati = Stati();
    const qsizetype rinuncia = stati.lastIndexOf("the ECU does not answer the write (3 attempts)");
    ASSERT_GE(rinuncia, 0) << stati.join(u'|').toStdString();
    EXPECT_TRUE(stati.last().startsWith("connected")) << stati.join(u'|').toStdString();
    EXPECT_EQ(a.registro.ultimoColore(), ColoreCollegato());
    EXPECT_FALSE(stato().ScritturaSenzaRisposta);
    EXPECT_FALSE(ecu.richieste.mid(ecu.richieste.lastIndexOf(QByteArray("\x3B\xC5\x01\x01\x01\x01", 6)))
                     .contains(QByteArray(1, '\x3E')))
        << "no keep-alive was needed";
    CancelloGestori();
}

// The sets read with more than they are written with, each unanswered twice: the ECU carries
// the first write out without answering, the second never goes. Each is read back with its
// read-only bytes besides: the first is held, the second is not.
TEST_F(ListeSeguite, ASetReadWithMoreThanItsWrite_ReadBackWithItsReadOnlyBytes_HeldWhenTheEcuCarriedItOut)
{
    struct Caso
    {
        const char *nome;
        std::uint8_t lid;
        QByteArray prima, seconda;
    };
    const Caso casi[] = {
        // M, Q, TON min, displacement, the two byte copies; read with the cylinders and the
        // correction factor between the displacement and the copies.
        {"light line", 0xD0, QByteArray::fromHex("3bd0" "00080000" "18fcffff" "5e01" "2003" "00" "22"),
         QByteArray::fromHex("3bd0" "00090000" "18fcffff" "5e01" "2003" "00" "22")},
        // Seven level points, the filling time, the copies of 163 and 164; read with the copy
        // of 161 after them.
        {"tank", 0xB6, QByteArray::fromHex("3bb6" "f401" "9411" "0a00" "1e00" "3200" "4600" "5a00" "1e00" "01" "02"),
         QByteArray::fromHex("3bb6" "f401" "9411" "0a00" "1e00" "3200" "4600" "5a00" "1f00" "01" "02")},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        eventi.clear();
        Osservo();
        ecu.cancelloRegole();
        ecu.aggiungoRegola({0x3B, c.lid, ecusim::TipoGuasto::Silenzio, 0, 0, -1});
        AvvioScritture({c.prima, c.seconda});
        ponte.avanzo(20000);
        ecu.cancelloRegole();
        const QString lid = QString::number(c.lid, 16).toUpper();
        EXPECT_EQ(ecu.richieste.count(c.prima), TentativiScrittura);
        EXPECT_EQ(eventi.mid(2), QStringList({"10 read back " + lid + " held", "10 read back " + lid + " not held",
                                              "10 over"}))
            << eventi.join(u'|').toStdString();
    }
}

// Each attempt sends the queue again whole from its first entry: a write after the one whose
// answer was lost may have gone in an earlier attempt, or in none. The screen learns how many
// of the writes given up, from the first, may have reached the ECU; every one is read back.
TEST_F(ListeSeguite, AQueueGivenUpUnanswered_TellsWhichWritesWentInNoAttempt)
{
    const QByteArray c5("\x3B\xC5\x01\x01\x01\x01", 6), b4("\x3B\xB4\x02", 3), c6("\x3B\xC6\x01\x01\x01\x01", 6);
    struct Caso
    {
        const char *nome;
        std::vector<ecusim::RegolaGuasto> regole;
        QString nonPrese;   // the writes given up
        int partite;
    };
    const Caso casi[] = {
        {"the first never answered: the rest never went", {{0x3B, 0xC5, ecusim::TipoGuasto::Silenzio, 0, 0, -1}},
         "C5,B4,C6", 1},
        {"the second never answered after the first was taken", {{0x3B, 0xB4, ecusim::TipoGuasto::Silenzio, 0, 0, -1}},
         "B4,C6", 1},
        // Attempt 1 loses the second's answer, attempts 2 and 3 the first's: the second went once.
        {"the second lost once, then the first", {{0x3B, 0xB4, ecusim::TipoGuasto::Silenzio, 0, 0, 1},
                                                 {0x3B, 0xC5, ecusim::TipoGuasto::Silenzio, 0, 1, -1}},
         "C5,B4,C6", 2},
        {"the last lost once, then the first", {{0x3B, 0xC6, ecusim::TipoGuasto::Silenzio, 0, 0, 1},
                                               {0x3B, 0xC5, ecusim::TipoGuasto::Silenzio, 0, 1, -1}},
         "C5,B4,C6", 3},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        eventi.clear();
        partite.clear();
        Osservo();
        ecu.cancelloRegole();
        for (const ecusim::RegolaGuasto &r : c.regole)
            ecu.aggiungoRegola(r);
        AvvioScritture({c5, b4, c6});
        ponte.avanzo(30000);
        ecu.cancelloRegole();
        const QStringList nonPrese = eventi.filter(QStringLiteral("not taken"));
        ASSERT_EQ(nonPrese.size(), 1) << eventi.join(u'|').toStdString();
        EXPECT_TRUE(nonPrese[0].startsWith(QStringLiteral("10 not taken ") + c.nonPrese + u':')) << nonPrese[0].toStdString();
        EXPECT_EQ(partite, QList<int>{c.partite});
        EXPECT_EQ(eventi.filter(QStringLiteral("read back")).size(), c.nonPrese.count(u',') + 1);
        EXPECT_TRUE(eventi.last().endsWith(QStringLiteral("over"))) << eventi.join(u'|').toStdString();
    }
}

// A queue in place of one whose write went out unanswered: an entry of that set may have
// reached the ECU through the old write, though the new queue never sent it.
TEST_F(ListeSeguite, AQueueInPlaceOfOneUnanswered_CountsTheOldWritesSetAsGone)
{
    Osservo();
    ecu.aggiungoRegola({0x3B, -1, ecusim::TipoGuasto::Silenzio, 0, 0, -1});
    AvvioScritture({QByteArray("\x3B\xC6\x01\x01\x01\x01", 6)});
    for (int ms = 0; ms < 20000 && !CodaDaRipetere(); ms += 10)
        ponte.avanzo(10);
    ASSERT_TRUE(CodaDaRipetere());
    AvvioScritture({QByteArray("\x3B\xC5\x01\x01\x01\x01", 6), QByteArray("\x3B\xB4\x02", 3),
                    QByteArray("\x3B\xC6\x02\x02\x02\x02", 6), QByteArray("\x3B\xB5\x01", 3)});
    ponte.avanzo(30000);
    EXPECT_EQ(ecu.richieste.count(QByteArray("\x3B\xC6\x02\x02\x02\x02", 6)), 0);
    ASSERT_EQ(eventi.filter(QStringLiteral("not taken")).size(), 1) << eventi.join(u'|').toStdString();
    EXPECT_TRUE(eventi.filter(QStringLiteral("not taken"))[0].startsWith(QStringLiteral("10 not taken C5,B4,C6,B5:")))
        << eventi.join(u'|').toStdString();
    EXPECT_EQ(partite, QList<int>{3});
}

// A read-back without answer gives the rest up: each is told as not read, those after it
// still waiting, so that its screen learns them all before it takes its writes as over.
TEST_F(ListeSeguite, AReadBackUnanswered_TellsTheRestOneByOne_BeforeTheyAreOver)
{
    Osservo();
    ecu.aggiungoRegola({0x3B, -1, ecusim::TipoGuasto::Silenzio, 0, 0, -1});
    ecu.aggiungoRegola({0x21, 0xC5, ecusim::TipoGuasto::Silenzio, 0, 0, 1});
    AvvioScritture({QByteArray("\x3B\xC5\x01\x01\x01\x01", 6), QByteArray("\x3B\xC6\x01\x01\x01\x01", 6),
                    QByteArray("\x3B\xB4\x02", 3)});
    ponte.avanzo(30000);
    EXPECT_EQ(eventi.mid(2), QStringList({"10 read back C5 not read", "10 read back C6 not read", "10 read back B4 not read",
                                          "10 over"}))
        << eventi.join(u'|').toStdString();
    EXPECT_EQ(rilettureInAttesa, QList<int>({2, 1, 0}));
}

TEST_F(ListeSeguite, AReadBackRefusedOrUnanswered_IsToldAsNotRead_AndTheOthersGoOn)
{
    Osservo();
    ecu.aggiungoRegola({0x3B, -1, ecusim::TipoGuasto::Silenzio, 0, 0, -1});
    ecu.aggiungoRegola({0x21, 0xC5, ecusim::TipoGuasto::Negativa, 0x12, 0, 1});
    AvvioScritture({QByteArray("\x3B\xC5\x01\x01\x01\x01", 6), QByteArray("\x3B\xC6\x01\x01\x01\x01", 6),
                    QByteArray("\x3B\xCE\x00", 3)});
    ponte.avanzo(20000);
    EXPECT_EQ(eventi.mid(2), QStringList({"10 read back C5 not read", "10 read back C6 held", "10 read back CE not read",
                                          "10 over"}));
    // A screen closed before the link is up again gets no read-back.
    eventi.clear();
    const qsizetype prima = ecu.richieste.size();
    AvvioScritture({QByteArray("\x3B\xC5\x02", 3)});
    for (int ms = 0; ms < 20000 && eventi.filter("not taken").isEmpty(); ms += 10)
        ponte.avanzo(10);
    ASSERT_FALSE(stato().Collegato);
    shell::stato().VideataAttiva = 0;
    ponte.avanzo(8000);
    EXPECT_EQ(eventi.mid(1), QStringList({"10 not taken C5: no answer after 3 attempts", "10 read back C5 not read",
                                          "10 over"}));
    EXPECT_EQ(ecu.richieste.mid(prima).count(QByteArray("\x21\xC5", 2)), 0);
}

// A start list that reads is told whole from its first entry not answered, a command among
// its reads included; one that reads nothing (a command or a reset held there to go again, as
// the save screen's refusal) tells nothing.
TEST_F(ListeSeguite, ARefusedStartListIsToldWholeOnlyWhenItReads)
{
    struct Caso { const char *nome; QList<QByteArray> voci; QStringList attesi; };
    const Caso casi[] = {
        {"reads and a command", {QByteArray("\x21\xB4", 2), QByteArray("\x3B\xCE\x00", 3), QByteArray("\x21\xC6", 2)},
         {QStringLiteral("not read: set B4H, set CEH, set C6H, reason: refused (cod. 12H)")}},
        {"a reset alone", {QByteArray("\x11\x01", 2)}, {}},
        {"a command alone", {QByteArray("\x3B\xCE\x00", 3)}, {}},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        detti.clear();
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
