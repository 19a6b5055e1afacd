// The connection on a fake port and a fake clock against the simulated ECU: initialisation,
// session, identification, baud switch, keep-alive, failed attempts and lost answers.
#include "Ambiente.h"

#include "kline/Collegamento.h"
#include "kline/StatoLink.h"
#include "kline/Trama.h"

#include <gtest/gtest.h>

using namespace kline;
using provalink::Ambiente;
using provalink::Ponte;

namespace {

ecusim::ProfiloEcu ProfiloDi(const char *nome)
{
    return *ecusim::Profilo(QString::fromLatin1(nome));
}

// The payloads the ECU received, as hex texts.
QStringList Richieste(const ecusim::EcuSimulata &ecu)
{
    QStringList r;
    for (const auto &p : ecu.richieste)
        r << TestoEsadecimale(p);
    return r;
}

} // namespace

TEST(Collegamento, QuickInitSessionIdentificationBaudSwitchThenKeepAlive)
{
    Ambiente a;
    ecusim::EcuSimulata ecu(ProfiloDi("principale"));
    Ponte ponte(a, ecu);

    AvvioCollegamento();
    ponte.avanzo(1000);

    ASSERT_TRUE(stato().Collegato);
    EXPECT_EQ(Richieste(ecu), (QStringList{"81", "10 81", "1A 80", "10 86 03", "3E"}));
    EXPECT_EQ(ponte.porta.baudRate(), 38400);
    EXPECT_EQ(ponte.porta.breaks, (QList<bool>{true, false}));
    EXPECT_EQ(stato().IdentificazioneECU.SoftwareCentralina, QStringLiteral("V93AA024001"));
    EXPECT_EQ(stato().VersioneSoftware, 24);
    EXPECT_EQ(stato().LivelloCaricatore, 14);
    EXPECT_TRUE(stato().IdentificazioneECU.FlagIdentita);
    EXPECT_TRUE(stato().IdentificazioneRicevuta);
    EXPECT_TRUE(stato().CentralinaV93);
    EXPECT_EQ(stato().CodiceRichiesta, CodiceAvvioSessione);
    EXPECT_EQ(a.registro.ultimaSegnalazione(), QStringLiteral("Connected (38400, 20 )"));
    EXPECT_EQ(a.registro.ultimoColore(), QColor(0, 0, 255));
    EXPECT_EQ(a.registro.altroModello, 0);

    // Keep-alive every Distanza_TP (3000 ms for model 93).
    const int prima = int(ecu.richieste.size());
    ponte.avanzo(9000);
    EXPECT_EQ(int(ecu.richieste.size()) - prima, 3);
    EXPECT_EQ(a.registro.persi, 0);
}

namespace {

struct CasoCambioBaud { const char *profilo; bool cambio; int baud; };

const CasoCambioBaud CasiCambioBaud[] = {
    {"principale", true, 38400},
    {"software5", false, 19200},
    {"caricatore9", false, 19200},
    {"caricatore13", true, 38400},
};

} // namespace

TEST(Collegamento, BaudSwitchOnlyForLoaderTenOrMoreAndSoftwareZeroOrAboveEight)
{
    for (const auto &c : CasiCambioBaud) {
        SCOPED_TRACE(c.profilo);
        Ambiente a;
        ecusim::EcuSimulata ecu(ProfiloDi(c.profilo));
        Ponte ponte(a, ecu);
        AvvioCollegamento();
        ponte.avanzo(1000);
        ASSERT_TRUE(stato().Collegato);
        EXPECT_EQ(Richieste(ecu).contains("10 86 03"), c.cambio);
        EXPECT_EQ(stato().BaudLavoro, c.baud);
        EXPECT_EQ(a.registro.ultimaSegnalazione(), QStringLiteral("Connected (%1, 20 )").arg(c.baud));
    }
}

namespace {

struct CasoModello { const char *edizione; const char *profilo; bool altro; bool v93; bool v93m; bool tkr; bool cancellata = false; };

const CasoModello CasiModello[] = {
    {"93", "principale", false, true, false, false},
    {"93", "v93m", true, false, true, false},
    {"V93M", "v93m", false, false, true, false},
    {"TKR", "tkr", false, false, false, true},
    {"TKRHVP", "tkrh", false, false, false, true},
    {"TKR", "tkrh", true, false, false, true},
    {"93", "altro", true, true, false, false},
    // An erased ECU is of no model: the family follows the edition, nothing is locked.
    {"93", "cancellata", false, true, false, false, true},
    {"V93M", "cancellata", false, false, true, false, true},
};

} // namespace

TEST(Collegamento, EcuOfAnotherModelIsReportedAndFamilyFlagsFollowTheEcu)
{
    for (const auto &c : CasiModello) {
        SCOPED_TRACE(std::string(c.edizione) + " " + c.profilo);
        Ambiente a(QString::fromLatin1(c.edizione));
        ecusim::EcuSimulata ecu(ProfiloDi(c.profilo));
        Ponte ponte(a, ecu);
        int diagnostica = 0;
        agganci().InitCodiciDiagnostica = [&] { ++diagnostica; };
        AvvioCollegamento();
        ponte.avanzo(1000);
        ASSERT_TRUE(stato().Collegato);
        EXPECT_EQ(stato().EcuAltroModello, c.altro);
        EXPECT_EQ(stato().EcuCancellata, c.cancellata);
        EXPECT_EQ(a.registro.altroModello, c.altro ? 1 : 0);
        EXPECT_EQ(diagnostica, c.altro ? 0 : 1);
        EXPECT_EQ(stato().CentralinaV93, c.v93);
        EXPECT_EQ(stato().CentralinaV93M, c.v93m);
        EXPECT_EQ(stato().CentralinaTKR, c.tkr);
    }
}

TEST(Collegamento, SilentEcuIsTriedAgainEveryDistanzaTPAndShowsOutAgganciOnce)
{
    Ambiente a;
    ecusim::EcuSimulata ecu;
    ecu.muta = true;
    Ponte ponte(a, ecu);

    AvvioCollegamento();
    // Each attempt: bus idle W5, the break (2 x TiniL), the answer time-out Tempo_TP; then
    // Distanza_TP to the next.
    QList<double> inizi;
    int scrittiPrima = 0;
    for (int passo = 0; passo < 400; ++passo) {
        ponte.avanzo(100);
        if (ponte.porta.writes.size() > scrittiPrima) {
            scrittiPrima = int(ponte.porta.writes.size());
            inizi << a.orologio.secondsSinceMidnight();
        }
    }
    ASSERT_GE(inizi.size(), 6);
    for (int i = 1; i < inizi.size(); ++i)
        EXPECT_NEAR(inizi[i] - inizi[i - 1], (300 + 2 * 25 + 2500 + 3000) / 1000.0, 0.001);
    EXPECT_EQ(a.registro.outAgganci, 1);
    EXPECT_FALSE(stato().Collegato);
    EXPECT_EQ(a.registro.ultimoColore(), QColor(255, 0, 0));
    EXPECT_EQ(a.registro.ultimaSegnalazione(), QStringLiteral("No answer"));
}

// Where five attempts take less than the silence allows (the short keep-alive of the TKR,
// TKR+HVP and V93M models), the fifth failed attempt shows the dialog.
TEST(Collegamento, OutAgganciComesExactlyAtTheFifthFailedAttempt)
{
    Ambiente a;
    a.parametri({"W5=0", "Distanza_TP=500", "Tempo_TP=400"});
    ecusim::EcuSimulata ecu;
    ecu.muta = true;
    Ponte ponte(a, ecu);
    AvvioCollegamento();
    ponte.avanzo(50 + 4 * (50 + 400 + 500) + 350);
    EXPECT_EQ(stato().InizializzazioniFallite, 4);
    EXPECT_EQ(a.registro.outAgganci, 0);
    ponte.avanzo(200);
    EXPECT_EQ(stato().InizializzazioniFallite, 5);
    EXPECT_EQ(a.registro.outAgganci, 1);

    // The ECU answers again: the next attempt links and the counters start again.
    ecu.muta = false;
    ponte.avanzo(1100);
    EXPECT_TRUE(stato().Collegato);
    EXPECT_EQ(stato().InizializzazioniFallite, 0);
}

// The ECU falling silent with the link up, at the defaults of each model: the dialog once the
// ECU has answered nothing for about 15 s, round(15000 / Distanza_TP) periods, counted from
// the first request it left unanswered through the lost answer and the failed attempts after
// it (at the latest when the attempt running at that time has failed), or at the fifth failed
// attempt when that comes first.
TEST(Collegamento, TheEcuFallingSilent_OutAgganciAfterAbout15sOfSilence)
{
    struct Caso { const char *edizione; int distanza, tempo; bool cinqueTentativi; };
    const Caso casi[] = {{"93 KPW", 3000, 2500, false}, {"TKR", 500, 400, true}};
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.edizione);
        Ambiente a(QString::fromLatin1(c.edizione));
        ecusim::EcuSimulata ecu;
        Ponte ponte(a, ecu);
        AvvioCollegamento();
        ponte.avanzo(2000);
        ASSERT_TRUE(stato().Collegato);
        ASSERT_EQ(stato().Parametri.Distanza_TP, c.distanza);
        ecu.muta = true;
        // The next keep-alive is the first request left unanswered.
        const int scritti = ponte.scritti();
        while (ponte.scritti() == scritti)
            ponte.avanzo(10);
        const double silenzio = a.orologio.secondsSinceMidnight();
        double dialogo = -1;
        for (int t = 0; t < 40000 && dialogo < 0; t += 10) {
            ponte.avanzo(10);
            if (a.registro.outAgganci > 0)
                dialogo = a.orologio.secondsSinceMidnight();
        }
        ASSERT_GE(dialogo, 0);
        const double attesa = dialogo - silenzio;
        const double tentativo = (300 + 2 * 25 + c.tempo) / 1000.0;
        if (c.cinqueTentativi) {
            EXPECT_EQ(stato().InizializzazioniFallite, LimiteInizializzazioniFallite);
            EXPECT_LT(attesa, 15.0);
        } else {
            EXPECT_LT(stato().InizializzazioniFallite, LimiteInizializzazioniFallite);
            EXPECT_GE(attesa, 15.0);
            EXPECT_LE(attesa, 15.0 + tentativo + 0.05);
        }
        // Once: the attempts after it ask for no second one.
        ponte.avanzo(20000);
        EXPECT_EQ(a.registro.outAgganci, 1);
    }
}

// The window is held while the link comes up, and not while it is retried: from the first
// lost answer on, the installer keeps the screen in front (its Exit and Esc) through the
// attempts; once the link is up again the next loss is a retry again.
TEST(Collegamento, TheWindowIsHeldWhileLinkingUp_NotWhileTheLinkIsRetried)
{
    Ambiente a;
    QList<bool> abilitazioni;
    const auto connessione = QObject::connect(&avvisi(), &Avvisi::finestraAbilitata, [&](bool b) { abilitazioni << b; });
    ecusim::EcuSimulata ecu;
    Ponte ponte(a, ecu);
    AvvioCollegamento();
    ponte.avanzo(2000);
    ASSERT_TRUE(stato().Collegato);
    EXPECT_TRUE(abilitazioni.contains(false)) << "held while linking up";
    abilitazioni.clear();
    ecu.muta = true;
    ponte.avanzo(20000);
    EXPECT_GE(stato().InizializzazioniFallite, 2);
    EXPECT_FALSE(abilitazioni.contains(false)) << "not held while retried";
    ecu.muta = false;
    ponte.avanzo(8000);
    ASSERT_TRUE(stato().Collegato);
    EXPECT_FALSE(stato().Ritentativo);
    QObject::disconnect(connessione);
}

namespace {

struct CasoPerdite { int distanza; int tempo; int perse; int outAgganci; };

const CasoPerdite CasiPerdite[] = {
    {3000, 2500, 4, 0},
    {3000, 2500, 5, 1},
    {500, 400, 29, 0},
    {500, 400, 30, 1},
};

} // namespace

TEST(Collegamento, LostKeepAliveAnswersShowOutAgganciAtRound15000OverDistanzaTP)
{
    for (const auto &c : CasiPerdite) {
        SCOPED_TRACE(c.perse);
        Ambiente a;
        a.parametri({QStringLiteral("Distanza_TP=%1").arg(c.distanza), QStringLiteral("Tempo_TP=%1").arg(c.tempo),
                     "W5=0"});
        ecusim::EcuSimulata ecu;
        ecu.aggiungoRegola({0x3E, -1, ecusim::TipoGuasto::Silenzio, 0, 0, c.perse});
        Ponte ponte(a, ecu);
        AvvioCollegamento();
        ponte.avanzo((c.perse + 2) * (c.distanza + c.tempo + 200));
        EXPECT_EQ(a.registro.outAgganci, c.outAgganci);
        EXPECT_EQ(a.registro.persi, c.perse);
        EXPECT_TRUE(stato().Collegato);
        EXPECT_EQ(stato().TentativiFalliti, 0);   // the answer that came reset it
    }
}

TEST(Collegamento, KeepAliveStatusByteIsPublished)
{
    Ambiente a;
    ecusim::EcuSimulata ecu;
    ecu.profilo().statoEcu = 3;
    Ponte ponte(a, ecu);
    AvvioCollegamento();
    ponte.avanzo(1000);
    ecu.profilo().statoEcu = 0;
    ponte.avanzo(3000);
    EXPECT_EQ(a.registro.statiEcu, (QList<int>{3, 0}));
    EXPECT_EQ(stato().StatoEcu, 0);
}

namespace {

struct CasoGuastoCollegamento { const char *nome; ecusim::RegolaGuasto regola; bool collegato; };

const CasoGuastoCollegamento CasiGuasto[] = {
    {"echo before every answer", {0, -1, ecusim::TipoGuasto::Eco, 0, 0, -1}, true},
    {"answers split byte by byte", {0, -1, ecusim::TipoGuasto::Spezzata, 1, 0, -1}, true},
    {"identification joined with nothing after it is late", {0x1A, -1, ecusim::TipoGuasto::Unita, 0, 0, 1}, false},
    {"bad checksum on the session answer", {0x10, 0x81, ecusim::TipoGuasto::ChecksumErrato, 0, 0, 1}, false},
    {"wrong address on the identification", {0x1A, -1, ecusim::TipoGuasto::IndirizzoErrato, 0, 0, 1}, false},
    {"identification truncated to 40 bytes", {0x1A, -1, ecusim::TipoGuasto::Troncata, 40, 0, 1}, false},
    {"session refused", {0x10, 0x81, ecusim::TipoGuasto::Negativa, 0x12, 0, 1}, false},
    {"late identification", {0x1A, -1, ecusim::TipoGuasto::Ritardo, 3000, 0, 1}, false},
};

} // namespace

TEST(Collegamento, FaultyAnswersFailTheAttemptAndTheNextAttemptLinks)
{
    for (const auto &c : CasiGuasto) {
        SCOPED_TRACE(c.nome);
        Ambiente a;
        a.parametri({"W5=0"});
        ecusim::EcuSimulata ecu;
        ecu.aggiungoRegola(c.regola);
        Ponte ponte(a, ecu);
        AvvioCollegamento();
        ponte.avanzo(2700);
        EXPECT_EQ(stato().Collegato, c.collegato);
        EXPECT_EQ(stato().InizializzazioniFallite, c.collegato ? 0 : 1);
        ponte.avanzo(3500);
        EXPECT_TRUE(stato().Collegato);
        EXPECT_EQ(stato().IdentificazioneECU.SoftwareCentralina, QStringLiteral("V93AA024001"));
    }
}

TEST(Collegamento, FiveBaudInitialisationWritesTheAddressOnALineWithoutBreak)
{
    Ambiente a;
    a.parametri({"TipoInit=1"});
    ecusim::EcuSimulata ecu;
    Ponte ponte(a, ecu);
    ponte.porta.refuseBreak = true;
    AvvioCollegamento();
    ponte.avanzo(1000);
    ASSERT_TRUE(stato().Collegato);
    EXPECT_EQ(ponte.porta.writes.value(0), QByteArray("\x33"));
    EXPECT_EQ(ponte.porta.writes.value(1), QByteArray(1, char(0x70)));   // inverted KB2
    EXPECT_EQ(Richieste(ecu).mid(0, 3), (QStringList{"33", "70", "10 81"}));
    EXPECT_EQ(stato().BaudLavoro, 38400);
}

TEST(Collegamento, FiveBaudInitialisationBitsTheAddressOnTheBreakLine)
{
    Ambiente a;
    a.parametri({"TipoInit=1"});
    ecusim::EcuSimulata ecu;
    ecu.muta = true;
    Ponte ponte(a, ecu);
    AvvioCollegamento();
    ponte.avanzo(100);
    // Start bit, 0x33 from the lowest bit (1 1 0 0 1 1 0 0; break on for a 0), stop bit.
    EXPECT_EQ(ponte.porta.breaks,
              (QList<bool>{true, false, false, true, true, false, false, true, true, false}));
    EXPECT_GE(a.orologio.pausedSeconds(), 2.0);
}

TEST(Collegamento, WrongKeyByteFailsTheAttempt)
{
    Ambiente a;
    ecusim::EcuSimulata ecu;
    ecu.profilo().kb2 = 0x8E;
    Ponte ponte(a, ecu);
    AvvioCollegamento();
    ponte.avanzo(1000);
    EXPECT_FALSE(stato().Collegato);
    EXPECT_EQ(stato().InizializzazioniFallite, 1);
    EXPECT_EQ(Richieste(ecu), (QStringList{"81"}));
}

TEST(Collegamento, FailingHandlerRestoresItsCodeAndTheTimeOutPathFollows200msLater)
{
    Ambiente a;
    ecusim::EcuSimulata ecu;
    ecu.aggiungoServizio(0x21, [](ecusim::EcuSimulata &, const QByteArray &) -> std::optional<QByteArray> {
        return QByteArray("\x61\xC5\x01", 3);
    });
    Ponte ponte(a, ecu);
    RegistroGestoreLettura(0xC5, [](const QByteArray &p) {
        stato().CodiceRichiesta = 999;
        if (p.size() < 30)
            throw std::out_of_range("short answer");
    });
    AvvioCollegamento();
    ponte.avanzo(1000);
    ASSERT_TRUE(stato().Collegato);
    ImpostoMessaggioDifferito(QByteArray("\x21\xC5", 2), 420, 2000, 100);
    ponte.avanzo(150);
    EXPECT_EQ(stato().CodiceRichiesta, 420);
    EXPECT_EQ(stato().TimeOutReq.interval(), 200);
    EXPECT_TRUE(stato().TimeOutReq.enabled());
    ponte.avanzo(210);
    EXPECT_EQ(a.registro.persi, 1);
    EXPECT_EQ(stato().CodiceRichiesta, -1);
}

TEST(Collegamento, PendingRequestThatCannotBeFramedIsRefusedAndNothingIsSent)
{
    Ambiente a;
    EXPECT_THROW(ImpostoMessaggioDifferito(QByteArray(128, '\x21'), 420, 2000, 100), ErroreTrama);
    EXPECT_TRUE(stato().MessaggioDifferito.Messaggio.isEmpty());
}

TEST(Collegamento, ChiudoCollegamentoDropsTheLinkAndStopsTheTimers)
{
    Ambiente a;
    ecusim::EcuSimulata ecu;
    Ponte ponte(a, ecu);
    AvvioCollegamento();
    ponte.avanzo(1000);
    ASSERT_TRUE(stato().Collegato);
    ChiudoCollegamento();
    EXPECT_FALSE(stato().Collegato);
    EXPECT_FALSE(stato().PossoInviare);
    EXPECT_EQ(ProssimaScadenzaMs(), -1);
    EXPECT_FALSE(ponte.porta.isOpen());
    EXPECT_EQ(a.registro.ultimaSegnalazione(), QString());
}

TEST(Collegamento, APortThatCannotBeOpenedIsNamedWithTheSystemsReasonAndAChangedPortIsOpenedAgain)
{
    Ambiente a;
    a.parametri({"W5=0"});
    ecusim::EcuSimulata ecu;
    Ponte ponte(a, ecu);
    ponte.porta.refuseOpen = true;
    AvvioCollegamento();
    ponte.avanzo(100);
    EXPECT_EQ(a.registro.ultimaSegnalazione(), QStringLiteral("Port /dev/ttyUSB0 cannot be opened: port refused"));
    EXPECT_EQ(a.registro.ultimoColore(), ColoreMancaRisposta());

    ponte.porta.refuseOpen = false;
    ponte.avanzo(3100);
    ASSERT_TRUE(stato().Collegato);
    EXPECT_EQ(ponte.porta.device, QStringLiteral("/dev/ttyUSB0"));

    // The settings name another port while the old one is still open: the next connection
    // opens the one shown.
    stato().Parametri.Porta = QStringLiteral("/dev/ttyS3");
    ecu.muta = true;
    ponte.avanzo(4000);
    ecu.muta = false;
    ponte.avanzo(6000);
    ASSERT_TRUE(stato().Collegato);
    EXPECT_EQ(ponte.porta.device, QStringLiteral("/dev/ttyS3"));
}

TEST(Collegamento, NoRebuildStartsWhileOneRuns)
{
    // The same silent ECU twice, the second time with the menu asking for the link and a
    // stray answer of an earlier session arriving every 100 ms: the attempts are the same.
    QList<int> tentativi;
    for (const bool disturbo : {false, true}) {
        Ambiente a;
        a.parametri({"W5=0"});
        ecusim::EcuSimulata ecu;
        ecu.muta = true;
        Ponte ponte(a, ecu);
        AvvioCollegamento();
        for (int passo = 0; passo < 200; ++passo) {
            if (disturbo && passo > 0) {
                AvvioCollegamento();
                ponte.porta.inject(CreoTramaRisposta(QByteArray("\x7E\x00", 2), 0x91));
            }
            ponte.avanzo(100);
        }
        tentativi << int(ponte.porta.writes.count(CreoTrama(RichiestaAvvioComunicazione())));
    }
    EXPECT_EQ(tentativi[0], tentativi[1]);
    EXPECT_GE(tentativi[0], 3);
}

TEST(Collegamento, BytesLeftIncompleteYieldToANewFrameAndEveryDropIsMarkedInTheTrace)
{
    // Bytes of a frame that never ended, then the answer: arriving within the inter-byte time
    // W3 they are cut as a damaged frame, arriving later they go as an incomplete one; the
    // answer is taken either way.
    // The line gives back every byte written: a tester frame is skipped as our echo only when
    // it is the frame just written (echo); any other is dropped as a bad frame.
    struct Caso
    {
        const char *nome;
        QByteArray prima;     // the bytes before the answer (echo: the frame just written)
        int dopoMs;
        const char *motivo;   // why they are dropped; nullptr: nothing dropped
        const char *riga;     // the bytes dropped as the trace writes them
    };
    const Caso casi[] = {
        {"damaged frame", QByteArray::fromHex("83f19161"), 5, "bad checksum", "83 F1 91 61"},
        {"incomplete frame", QByteArray::fromHex("83f19161"), 60, "incomplete frame", "83 F1 91 61"},
        {"echo of the frame just written", {}, 0, nullptr, ""},
        {"another request", CreoTrama(QByteArray::fromHex("21a7"), 0x91), 0, "tester frame unlike the request sent",
         "82 91 F1 21 A7 CC"},
        {"the same service with another byte", CreoTrama(QByteArray::fromHex("3f"), 0x91), 0,
         "tester frame unlike the request sent", "81 91 F1 3F 42"},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        Ambiente a;   // KPW: the frame trace is written
        ecusim::EcuSimulata ecu;
        Ponte ponte(a, ecu);
        AvvioCollegamento();
        ponte.avanzo(1000);
        ASSERT_TRUE(stato().Collegato);
        const int stati = int(a.registro.statiEcu.size());
        const QByteArray prima = c.motivo ? c.prima : stato().UltimaTrama;
        const QByteArray risposta = CreoTramaRisposta(QByteArray::fromHex("7e05"), 0x91);
        // A frame left incomplete waits for the answer; a whole one comes in the answer's read.
        if (c.dopoMs > 0) {
            ponte.porta.inject(prima);
            a.orologio.advance(c.dopoMs / 1000.0);
            ponte.porta.inject(risposta);
        } else {
            ponte.porta.inject(prima + risposta);
        }
        EXPECT_EQ(int(a.registro.statiEcu.size()), stati + 1);
        EXPECT_EQ(a.registro.statiEcu.last(), 5);
        EXPECT_TRUE(stato().BufferRicezione.isEmpty());
        const QString traccia = QString::fromLatin1(a.cartella.read("MESSAGGI.TXT"));
        if (c.motivo) {
            EXPECT_TRUE(traccia.contains(QStringLiteral("-- dropped (%1): %2\r\n").arg(QLatin1String(c.motivo), QLatin1String(c.riga))))
                << traccia.toStdString();
        } else {
            EXPECT_FALSE(traccia.contains(QStringLiteral("-- dropped"))) << traccia.toStdString();
        }
        ChiudoCollegamento();
    }
}
