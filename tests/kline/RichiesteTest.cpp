// The request machinery against the simulated ECU on a fake clock: a screen's start list, the
// write queue, the pending request and the periodic list; late and negative answers; the
// resumption; the security access.
#include "Ambiente.h"

#include "kline/AccessoSicuro.h"
#include "kline/Collegamento.h"
#include "kline/Richieste.h"
#include "kline/RisposteNegative.h"
#include "kline/StatoLink.h"
#include "kline/Traccia.h"
#include "kline/Trama.h"
#include "shell/Stato.h"

#include <gtest/gtest.h>

#include <QMap>

using namespace kline;
using provalink::Ambiente;
using provalink::Ponte;

namespace {

using provalink::Riempio;
using provalink::ServoParametri;
using provalink::Videata;
using provalink::VideataProva;

// Gives back as text what the ECU has received from index da on. The tests take da as the size of
// the list after Collego, so that the link-up's own requests stay out of the comparison.
QStringList Richieste(const ecusim::EcuSimulata &ecu, int da = 0)
{
    QStringList r;
    for (int i = da; i < ecu.richieste.size(); ++i)
        r << TestoEsadecimale(ecu.richieste[i]);
    return r;
}

// The link to the simulated ECU whose first answer to the start list's 0x21 0xB4 is lost, so
// that the list's first run ends in a rebuild; the test screen in front.
struct AmbienteSenzaPausa : Ambiente
{
    AmbienteSenzaPausa() { parametri({"W5=0"}); }
};
// The final 1 limits the silence to one occurrence: the first 21 B4 gets no answer and the one
// sent after the rebuild does, so the second run of the list can reach 21 C6.
struct EcuB4Persa : ecusim::EcuSimulata
{
    EcuB4Persa()
    {
        ServoParametri(*this);
        aggiungoRegola({0x21, 0xB4, ecusim::TipoGuasto::Silenzio, 0, 0, 1});
    }
};
// The order of the fields matters twice. Members are built as declared, and ponte needs a and ecu
// already there; the tests also unpack the struct with a structured binding, which goes by
// position.
struct RicostruzioneDopoB4
{
    AmbienteSenzaPausa a;
    EcuB4Persa ecu;
    Ponte ponte{a, ecu};
    VideataProva videata;
};

// Brings the link up and lets the fake clock run one second for it. A failed ASSERT_TRUE leaves
// only this helper, not the test that called it, and needs a function returning void.
void Collego(Ponte &ponte)
{
    AvvioCollegamento();
    ponte.avanzo(1000);
    ASSERT_TRUE(stato().Collegato);
}

} // namespace

TEST(Richieste, StartListGoesOutInOrderOneAtATimeThenThePeriodicListResumes)
{
    Ambiente a;
    ecusim::EcuSimulata ecu;
    ServoParametri(ecu);
    Ponte ponte(a, ecu);
    VideataProva videata;
    Collego(ponte);
    const int da = int(ecu.richieste.size());

    VideataProva::Avvio();
    ponte.avanzo(150);
    EXPECT_EQ(Richieste(ecu, da), (QStringList{"21 C5", "21 B4", "21 C6"}));
    EXPECT_EQ(stato().CodiceRichiesta, -1);
    EXPECT_EQ(stato().SequenzaMessaggi.PosizioneLista, -1);
    EXPECT_TRUE(stato().PossoInviare);
    // One disabling and one enabling for three requests: the screen is held for the list as a
    // whole, not request by request.
    EXPECT_EQ(videata.disabilitazioni, 1);
    EXPECT_EQ(videata.abilitazioni, 1);

    ponte.avanzo(3000);
    // In these three seconds exactly one keep-alive may go out; a second one, or a repeated read,
    // would make the lists differ.
    EXPECT_EQ(Richieste(ecu, da).mid(3), (QStringList{"3E"}));
}

TEST(Richieste, OneRequestIsOutstandingAtATime)
{
    Ambiente a;
    ecusim::EcuSimulata ecu;
    ServoParametri(ecu);
    // The first answer to 21 B4 comes 1500 ms late. At 1000 ms it is still awaited, so 21 C6 must
    // not have gone; at 1700 ms it has arrived and the list has moved on.
    ecu.aggiungoRegola({0x21, 0xB4, ecusim::TipoGuasto::Ritardo, 1500, 0, 1});
    Ponte ponte(a, ecu);
    VideataProva videata;
    Collego(ponte);
    const int da = int(ecu.richieste.size());
    VideataProva::Avvio();
    ponte.avanzo(1000);
    // The late answer holds everything, the keep-alive included.
    EXPECT_EQ(Richieste(ecu, da), (QStringList{"21 C5", "21 B4"}));
    ponte.avanzo(700);
    EXPECT_EQ(Richieste(ecu, da).mid(0, 3), (QStringList{"21 C5", "21 B4", "21 C6"}));
}

TEST(Richieste, PendingRequestReplacesAnEarlierOne)
{
    Ambiente a;
    ecusim::EcuSimulata ecu;
    ServoParametri(ecu);
    Ponte ponte(a, ecu);
    Collego(ponte);
    const int da = int(ecu.richieste.size());
    RegistroGestoreLettura(0xD9, [](const QByteArray &) { ConcludoLista(stato().CodaMessaggi); });
    // No time passes between this call and the next, so 21 DA is still waiting when 21 D9 takes
    // its place. There is room for one pending request, and the replaced one never reaches the
    // ECU.
    ImpostoMessaggioDifferito(QByteArray("\x21\xDA", 2), 750, 2000, 100);
    ImpostoMessaggioDifferito(QByteArray("\x21\xD9", 2), 550, 2000, 100);
    ponte.avanzo(150);
    EXPECT_EQ(Richieste(ecu, da), (QStringList{"21 D9"}));
}

TEST(Richieste, LateAnswerReenablesTheScreenRebuildsTheLinkAndSendsTheListAgainWithoutTheQueue)
{
    RicostruzioneDopoB4 r;
    auto &[a, ecu, ponte, videata] = r;
    // Neither a request code nor the idle value -1, so a step that never ran can't be mistaken for
    // one that was called with either.
    int passoTimeOut = -2;
    RegistroPassiVideata(Videata, {[&](int codice) { passoTimeOut = codice; }, {}, {}});
    Collego(ponte);
    // A write queue half sent: its rest must not go out after the rebuild.
    Riempio(stato().CodaMessaggi, {QByteArray("\x3B\xC5\x00", 3), QByteArray("\x3B\xB4\x00", 3)}, 421);
    // Position 0 makes the queue count as under way, where -1 means idle. The rebuild has to take
    // it back to -1, and its second message, 3B B4 00, must not be sent.
    stato().CodaMessaggi.PosizioneLista = 0;
    const int da = int(ecu.richieste.size());

    VideataProva::Avvio();
    ponte.avanzo(2200);
    // The time-out step is handed the code of the request that was lost, 420, even though the
    // state itself drops that code to -1.
    EXPECT_EQ(passoTimeOut, 420);
    EXPECT_EQ(videata.abilitazioni, 1);
    EXPECT_EQ(a.registro.persi, 1);
    ponte.avanzo(1500);
    EXPECT_TRUE(stato().Collegato);
    // The first two requests are the interrupted run and the next four the new link-up. The list
    // then starts again from its head: 21 C5 is repeated although it had been answered.
    EXPECT_EQ(Richieste(ecu, da).mid(0, 9),
              (QStringList{"21 C5", "21 B4", "81", "10 81", "1A 80", "10 86 03", "21 C5", "21 B4", "21 C6"}));
    EXPECT_EQ(stato().CodaMessaggi.PosizioneLista, -1);
    EXPECT_FALSE(Richieste(ecu, da).contains("3B B4 00"));
}

TEST(Richieste, AfterARebuild_TheRewoundStartListGoesWholeBeforeAReadAskedForMeanwhile_AWriteSentAgainGoesFirst)
{
    // Each case gives the request made as the link returns and the order expected after it. The
    // byte arrays carry an explicit length, because a message may hold a zero byte that would end
    // a plain C string.
    const struct
    {
        const char *nome;
        QByteArray richiesta;
        QStringList dopoIlCollegamento;
    } casi[] = {
        {"a read waits for the list", QByteArray("\x21\xD9", 2), {"21 C5", "21 B4", "21 C6", "21 D9"}},
        {"a write goes before it", QByteArray("\x3B\xC5\x01", 3), {"3B C5 01", "21 C5", "21 B4", "21 C6"}},
    };
    for (const auto &caso : casi) {
        SCOPED_TRACE(caso.nome);
        RicostruzioneDopoB4 linea;
        auto &[a, ecu, ponte, videata] = linea;
        RegistroGestoreLettura(0xD9, [](const QByteArray &) { ConcludoLista(stato().CodaMessaggi); });
        // 0x7B is the positive answer to service 0x3B, the request's number plus 0x40. The write
        // case needs this handler to conclude its exchange, as the read case needs the one for
        // 0xD9.
        RegistroGestoreServizio(0x7B, [](const QByteArray &) { ConcludoLista(stato().CodaMessaggi); });
        Collego(ponte);
        // Something a screen asks for as the link comes back (a control given the keyboard,
        // an exit write sent again).
        const QByteArray richiesta = caso.richiesta;
        // Connected after Collego, so the first link-up doesn't set it off and only the rebuild
        // does. The request is captured by value, which keeps the slot independent of the loop's
        // variables.
        const auto c = QObject::connect(&avvisi(), &Avvisi::collegamentoStabilito, [richiesta] {
            ImpostoMessaggioDifferito(richiesta, 750, 2000, 100);
        });
        const int da = int(ecu.richieste.size());
        VideataProva::Avvio();
        ponte.avanzo(2200);
        ponte.avanzo(1500);
        // Without this the connection would last into the next case, where both requests would be
        // asked for at the same signal.
        QObject::disconnect(c);
        EXPECT_TRUE(stato().Collegato);
        QStringList r = Richieste(ecu, da);
        // Keep-alives can fall anywhere between the other requests; with them removed, the link-up
        // ends at index 5 and what follows it starts at index 6.
        r.removeAll(QStringLiteral("3E"));
        EXPECT_EQ(r.mid(0, 6), (QStringList{"21 C5", "21 B4", "81", "10 81", "1A 80", "10 86 03"}));
        EXPECT_EQ(r.mid(6, 4), caso.dopoIlCollegamento);
        // The mark of a rewound list has to be gone once the list has been sent, or later requests
        // would still be ordered as if it were waiting.
        EXPECT_FALSE(stato().ListaRiavvolta);
    }
}

namespace {

// The code in force when an answer is lost, then its value after the time-out, its value after the
// new link-up, and the one handed to the screen's resumption step.
struct CasoCodice { int codice; int dopoTimeOut; int dopoCollegamento; int ripreso; };

// 826 and 1100 pass through the rebuild unchanged. 420 and 900 are dropped to -1 at the time-out,
// and the new link leaves 1 in their place.
const CasoCodice CasiCodice[] = {
    {826, 826, 826, 826},
    {1100, 1100, 1100, 1100},
    {420, -1, 1, 1},
    {900, -1, 1, 1},
};

} // namespace

TEST(Richieste, KeptCodeSurvivesARebuildAndAnOtherBecomesMinusOneThenOne)
{
    for (const auto &c : CasiCodice) {
        SCOPED_TRACE(c.codice);
        Ambiente a;
        a.parametri({"W5=0"});
        ecusim::EcuSimulata ecu;
        Ponte ponte(a, ecu);
        int ripreso = 0;
        // No test screen is built here, so the active screen is set by hand to the one whose steps
        // are registered next.
        shell::stato().VideataAttiva = Videata;
        RegistroPassiVideata(Videata, {{}, [&](int codice) { ripreso = codice; }, {}});
        Collego(ponte);
        // Added once the link is up, so that the loss falls on a keep-alive of the periodic list
        // and not on the link-up.
        ecu.aggiungoRegola({0x3E, -1, ecusim::TipoGuasto::Silenzio, 0, 0, 1});
        stato().CodiceRichiesta = c.codice;
        // Steps of 10 ms, for ten seconds at most, stop right after the loss. A single long step
        // could run on into the rebuild and hide the state between time-out and new link, which
        // the next two checks look at.
        for (int passo = 0; passo < 1000 && a.registro.persi == 0; ++passo)
            ponte.avanzo(10);
        EXPECT_FALSE(stato().Collegato);
        EXPECT_EQ(stato().CodiceRichiesta, c.dopoTimeOut);
        ponte.avanzo(1000);
        EXPECT_TRUE(stato().Collegato);
        EXPECT_EQ(stato().CodiceRichiesta, c.dopoCollegamento);
        EXPECT_EQ(ripreso, c.ripreso);
    }
}

TEST(Richieste, NegativeAnswerShowsItsTextForFiveSecondsAndEndsTheList)
{
    Ambiente a;
    a.cartella.write("INGLESE.L93", "[ERRORI]\r\n22=Conditions not correct\r\n");
    ecusim::EcuSimulata ecu;
    ServoParametri(ecu);
    ecu.aggiungoRegola({0x21, 0xB4, ecusim::TipoGuasto::Negativa, 0x22, 0, 1});
    Ponte ponte(a, ecu);
    VideataProva videata;
    QStringList righe;
    QObject::connect(&avvisi(), &Avvisi::segnalazione1, [&](const QString &t) { righe << t; });
    int rinuncia = 0;
    // The band takes in 420, the code the start list runs under, so the refusal of 21 B4 is
    // reported here with that code.
    RegistroBandaNegativa(420, 459, [&](int codice) { rinuncia = codice; });
    Collego(ponte);
    // No periodic list until the refusal has ended the list.
    stato().MessaggiCiclici = {};
    // Drops the lines shown during the link-up; the later comparison expects the error text to be
    // the only one.
    righe.clear();
    VideataProva::Avvio();
    ponte.avanzo(200);
    EXPECT_EQ(righe.last(), QStringLiteral("Conditions not correct (cod. 22H)"));
    EXPECT_EQ(rinuncia, 420);
    EXPECT_EQ(stato().CodiceRichiesta, -1);
    EXPECT_EQ(stato().SequenzaMessaggi.PosizioneLista, -1);
    EXPECT_TRUE(stato().PossoInviare);
    // Then the keep-alive every 300 ms: its positive answers leave the error line alone.
    stato().MessaggiCiclici[0] = CreoTrama(QByteArray(1, char(0x3E)));
    stato().PosCiclico = 0;
    stato().IntervalloCiclico = 300;
    const int da = int(ecu.richieste.size());
    // This reaches 4900 ms from the start of the list. The refusal came within the first 200 ms,
    // so its five seconds end between 5000 and 5200 ms: the text is still up here and gone at
    // 5300.
    ponte.avanzo(4700);
    EXPECT_GE(Richieste(ecu, da).count(QStringLiteral("3E")), 5) << "answered meanwhile";
    EXPECT_EQ(righe, QStringList{QStringLiteral("Conditions not correct (cod. 22H)")});
    ponte.avanzo(400);
    EXPECT_EQ(righe.last(), QString());
    // The slot writes to righe, a local of this test, and has to be detached before righe goes out
    // of scope.
    QObject::disconnect(&avvisi(), &Avvisi::segnalazione1, nullptr, nullptr);
}

TEST(Richieste, ResponsePendingAt105IsRepeatedTwentyTimesThenGivenUp)
{
    Ambiente a;
    ecusim::EcuSimulata ecu;
    // The ECU answers every 33 02 with response code 0x78, so only the limit on repetitions can
    // end the exchange.
    ecu.aggiungoServizio(0x33, 0x02, [](ecusim::EcuSimulata &, const QByteArray &) -> std::optional<QByteArray> {
        return QByteArray("\x7F\x33\x78", 3);
    });
    Ponte ponte(a, ecu);
    int rinunce = 0;
    RegistroBandaNegativa(100, 199, [&](int) { ++rinunce; });
    Collego(ponte);
    const int da = int(ecu.richieste.size());
    stato().ContaRitentativi = 0;
    ImpostoMessaggioDifferito(QByteArray("\x33\x02", 2), 105, 2000, 100);
    ponte.avanzo(500);
    // The first sending plus twenty repetitions. The band's handler then runs once, not at each
    // negative answer.
    EXPECT_EQ(Richieste(ecu, da).count("33 02"), 21);
    EXPECT_EQ(rinunce, 1);
    EXPECT_EQ(stato().CodiceRichiesta, -1);
}

// The programming runs open with the seed request of the link's builder: service 0x27,
// sub-function 0x01, framed for the ECU as every request.
TEST(Richieste, TheSeedRequestIsTheSecurityAccessSeedSubFunction)
{
    EXPECT_EQ(TestoEsadecimale(RichiestaSeme()), QStringLiteral("27 01"));
    // 82 is 0x80 plus the two data bytes, 91 the ECU's address and F1 the tester's. The last byte
    // is the sum of the others modulo 256: 82+91+F1+27+01 = 22C, hence 2C.
    EXPECT_EQ(TestoEsadecimale(CreoTrama(RichiestaSeme(), 0x91)), QStringLiteral("82 91 F1 27 01 2C"));
}

TEST(Richieste, RefusedSecurityAccessResetsTheEcuAndKeepsTheCode)
{
    Ambiente a;
    ecusim::EcuSimulata ecu;
    ecu.aggiungoRegola({0x27, 0x01, ecusim::TipoGuasto::Negativa, 0x22, 0, 1});
    Ponte ponte(a, ecu);
    Collego(ponte);
    const int da = int(ecu.richieste.size());
    ImpostoMessaggioDifferito(QByteArray("\x27\x01", 2), 100, 2000, 100);
    ponte.avanzo(150);
    // The test asks only for the seed; 11 01 follows the refusal by itself. Unlike a refused start
    // list, which ends at -1, the code stays at 100.
    EXPECT_EQ(Richieste(ecu, da), (QStringList{"27 01", "11 01"}));
    EXPECT_EQ(stato().CodiceRichiesta, 100);
}

namespace {

struct CasoAccesso { const char *nome; const char *chiave; bool concesso; };

const CasoAccesso CasiAccesso[] = {
    {"right key", "12345678", true},
    {"wrong key", "12345679", false},
    {"no key setting", "", false},
};

} // namespace

TEST(Richieste, SecurityAccessSendsKeyThenTesterIdentityAndAWrongKeyGivesUp)
{
    for (const auto &c : CasiAccesso) {
        SCOPED_TRACE(c.nome);
        Ambiente a(QStringLiteral("93 KPW"));
        a.cartella.write("VARODEX93.INI", QByteArray("[SERIALE]\r\nCHIAVEACCESSO=") + c.chiave
                                              + "\r\n[IMPOSTAZIONI]\r\nIDENTITATESTER=WORKSHOP07\r\n");
        ecusim::EcuSimulata ecu;
        Ponte ponte(a, ecu);
        int rinuncia = 0;
        int identita = 0;
        RegistroBandaNegativa(100, 199, [&](int codice) { rinuncia = codice; });
        // Runs on the answer to the tester identity's write and notes the code in force then. It
        // stays 0 when the access fails, since the identity is not sent.
        RegistroGestoreServizio(0x7B, [&](const QByteArray &) { identita = stato().CodiceRichiesta; });
        Collego(ponte);
        ImpostoMessaggioDifferito(QByteArray("\x27\x01", 2), 100, 2000, 100);
        ponte.avanzo(200);
        EXPECT_EQ(ecu.accessoConcesso, c.concesso);
        EXPECT_EQ(identita, c.concesso ? 102 : 0);
        // The code tells how far the exchange got: 100 when no key is set, so it stops at the
        // seed, and 101 when the ECU has refused the key. The complete exchange ends at 102
        // without giving up.
        EXPECT_EQ(rinuncia, c.concesso ? 0 : std::string(c.chiave).empty() ? 100 : 101);
        if (c.concesso) {
            EXPECT_EQ(ecu.profilo().identitaTester, QByteArray("WORKSHOP07"));
        }
        // Neither the seed nor the key reaches the trace.
        ChiudoTraccia();
        const QByteArray traccia = a.cartella.read("MESSAGGI.TXT");
        EXPECT_FALSE(traccia.contains("A1 B2 C3 D4"));
        EXPECT_FALSE(traccia.contains("B3 86 95 AC"));
        // Length byte 86 announces six data bytes: 67 01 and four of seed. The fifth XX covers the
        // checksum, which is computed over the seed too.
        EXPECT_TRUE(traccia.contains("86 F1 91 67 01 XX XX XX XX XX"));
    }
}

// The key goes after the pause that follows the seed's answer, and the tester identity after
// the pause that follows the key's acceptance, like every other request.
TEST(Richieste, SecurityAccessWaitsThePauseBeforeTheKeyAndTheTesterIdentity)
{
    Ambiente a(QStringLiteral("93 KPW"));
    a.cartella.write("VARODEX93.INI", QByteArray("[SERIALE]\r\nCHIAVEACCESSO=12345678\r\n"));
    ecusim::EcuSimulata ecu;
    Ponte ponte(a, ecu);
    RegistroGestoreServizio(0x7B, [](const QByteArray &) {});
    Collego(ponte);
    // The pause is given in seconds and the state's times are in microseconds. Were it zero, the
    // comparisons at the end would prove nothing, hence the check that follows.
    const qint64 pausa = std::llround(PausaTraMessaggi() * 1e6);
    ASSERT_GT(pausa, 0);
    const int da = int(ecu.richieste.size());
    ImpostoMessaggioDifferito(QByteArray("\x27\x01", 2), 100, 2000, 100);
    // Each request as it reaches the ECU, with the time since the answer it follows.
    QMap<QString, qint64> dopoRisposta;
    // The send and answer times are single values that the next exchange overwrites, so the clock
    // moves 1 ms at a time and they are read as soon as a new request appears. The first two bytes
    // are enough to identify it, leaving out the key and the identity.
    for (int t = 0; t < 300; ++t) {
        const int prima = int(ecu.richieste.size());
        ponte.avanzo(1);
        for (int i = std::max(prima, da); i < ecu.richieste.size(); ++i)
            dopoRisposta.insert(TestoEsadecimale(ecu.richieste[i].left(2)), stato().UltimoInvioUs - stato().ArrivoRispostaUs);
    }
    ASSERT_TRUE(ecu.accessoConcesso);
    ASSERT_TRUE(dopoRisposta.contains(QStringLiteral("27 02")));
    ASSERT_TRUE(dopoRisposta.contains(QStringLiteral("3B 98")));
    EXPECT_GE(dopoRisposta.value(QStringLiteral("27 02")), pausa);
    EXPECT_GE(dopoRisposta.value(QStringLiteral("3B 98")), pausa);
}

TEST(ControlloTempoScaduto, CountsFromTheHundredthAndAcrossMidnight)
{
    Ambiente a;
    // The start counts as 100.50, its hundredth, so 0.01 s is over at 100.51; counted from 100.509
    // it would last until 100.519.
    a.orologio.set(100.509);
    EXPECT_FALSE(ControlloTempoScaduto(100.509, 0.01));
    a.orologio.set(100.51);
    EXPECT_TRUE(ControlloTempoScaduto(100.509, 0.01));
    // The day has 86400 seconds. From 86399.0 to 1.0 after midnight 2.0 s go by, just enough; from
    // 86399.5 only 1.5 s, so that wait still runs.
    a.orologio.set(1.0);
    EXPECT_TRUE(ControlloTempoScaduto(86399.0, 2.0));
    EXPECT_FALSE(ControlloTempoScaduto(86399.5, 2.0));
}

TEST(SospendoTimeOut, HoldsTheTimeOutAndGivesBackItsState)
{
    Ambiente a;
    stato().TimeOutReq.avvio(2000);
    {
        // The hold lasts as long as this object: the inner braces end it, and the timer must then
        // be enabled again.
        SospendoTimeOut sospeso;
        EXPECT_FALSE(stato().TimeOutReq.enabled());
    }
    EXPECT_TRUE(stato().TimeOutReq.enabled());
}

// A request asked for at once (a screen's first read) goes when the line is free, the moment it
// is asked for; asked for within the pause after an answer, it goes when the pause is over; with
// the link down it stays pending and nothing is sent.
TEST(Richieste, ARequestAskedForAtOnceGoesAsSoonAsTheLineAllows)
{
    Ambiente a;
    ecusim::EcuSimulata ecu;
    ServoParametri(ecu);
    Ponte ponte(a, ecu);
    Collego(ponte);
    for (const std::uint8_t lid : {0xD9, 0xDA})
        RegistroGestoreLettura(lid, [](const QByteArray &) { ConcludoLista(stato().CodaMessaggi); });
    // The moment from which the line is free: the later of the last sending and the last
    // reception, plus the pause, in microseconds.
    const auto liberaDa = [] {
        return std::max(stato().UltimoInvioUs, stato().UltimaRicezioneUs) + std::llround(PausaTraMessaggi() * 1e6);
    };
    // Steps of 1 ms stop close to the answer's arrival, still inside the pause that follows it;
    // the second part of the test depends on that.
    const auto attesaRisposta = [&] {
        for (int i = 0; i < 500 && !stato().PossoInviare; ++i)
            ponte.avanzo(1);
        ASSERT_TRUE(stato().PossoInviare);
    };

    // The line free: the request is on its way before the call returns.
    attesaRisposta();
    ASSERT_GE(AdessoUs(), liberaDa());
    int da = int(ecu.richieste.size());
    ImpostoMessaggioDifferito(QByteArray("\x21\xD9", 2), 550, 2000, 100);
    AnticipoMessaggioDifferito();
    // The clock has not been moved since the request was made, so the sending can only have
    // happened inside the call, and its time equals the present one.
    EXPECT_FALSE(stato().PossoInviare);
    EXPECT_EQ(stato().UltimoInvioUs, AdessoUs());
    EXPECT_TRUE(stato().MessaggioDifferito.Messaggio.isEmpty());

    // Within the pause after that answer: it goes when the pause is over.
    attesaRisposta();
    ASSERT_LT(AdessoUs(), liberaDa());
    // Kept before the request goes, because liberaDa() moves forward with each sending and
    // reception.
    const qint64 fineDellaPausa = liberaDa();
    da = int(ecu.richieste.size());
    ImpostoMessaggioDifferito(QByteArray("\x21\xDA", 2), 750, 2000, 100);
    AnticipoMessaggioDifferito();
    EXPECT_EQ(Richieste(ecu, da), QStringList());
    // The division drops the fraction of a millisecond and the 1 added carries the clock past the
    // end: with 24300 µs left it advances 25 ms. The tolerance below is that same millisecond.
    ponte.avanzo(int((fineDellaPausa - AdessoUs()) / 1000) + 1);
    EXPECT_EQ(Richieste(ecu, da), (QStringList{"21 DA"}));
    EXPECT_NEAR(double(stato().UltimoInvioUs), double(fineDellaPausa), 1000.0);

    // The link down: the request waits for it.
    attesaRisposta();
    stato().Collegato = false;
    ImpostoMessaggioDifferito(QByteArray("\x21\xC5", 2), 550, 2000, 100);
    AnticipoMessaggioDifferito();
    EXPECT_EQ(stato().MessaggioDifferito.Messaggio, QByteArray("\x21\xC5", 2));
}
