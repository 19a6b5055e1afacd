// The start calibration of the guided installation end to end against the simulated ECU on
// the fake line: from INVIA to the installation step, with and without the software, on model
// 93 (map parts A and B), V93M (part A) and TKR (no read-back); then the faults of the run.
#include "AmbienteTaratura.h"
#include "AmbienteTunnel.h"
#include "ConfrontoSet.h"
#include "IstantaneaEcu.h"
#include "SondaCorsa.h"

#include "ecu/FileLavoro.h"
#include "ecu/images/ControlloDownload.h"
#include "ecu/programming/StatoProgrammazione.h"
#include "programming/RifiutoVersioni.h"
#include "screens/programming/SoftwareCorto.h"
#include "shell/MsgBox1.h"
#include "kline/AccessoSicuro.h"
#include "kline/RisposteNegative.h"
#include "kline/StatoLink.h"
#include "kline/Trama.h"
#include "shell/File.h"
#include "shell/GestioneVideate.h"
#include "shell/Stato.h"
#include "shell/Testi.h"

#include <QFile>
#include <QFileInfo>

#include <optional>

#include <gtest/gtest.h>

using namespace provatunnel;

namespace {

QString Testo(const char *sezione, const char *chiave)
{
    return shell::LeggoTesto(QString::fromLatin1(sezione), QString::fromLatin1(chiave));
}

ecusim::ProfiloEcu ProfiloCon(const char *nome, const QString &software = QString())
{
    ecusim::ProfiloEcu p = *ecusim::Profilo(QString::fromLatin1(nome));
    if (!software.isEmpty())
        p.software = software.toLatin1();
    return p;
}

// A software of the family older than the start calibration's standard one, which an ECU
// runs when the start calibration sends its software too.
QString SoftwarePrecedente(const QString &famiglia)
{
    return famiglia + QStringLiteral("023001");
}

// The working files hold what the run left in the ECU, as the block reads store it: the
// parameter area whole (record 2, the code's second word, cleared as every read clears it)
// and, map memory and map rows alike, the start map the run wrote, every record of it.
void VerificoFileLavoro(ecusim::EcuSimulata &ecu, const QString &famiglia)
{
    ecu::FileRecord parametri(ecu::FileParametri::PercorsoLavoro(), ecu::FileRecord::Apertura::Lettura);
    ASSERT_EQ(parametri.NumeroRecord(), 3123);
    int diversi = 0;
    for (int n = 1; n <= 3123; ++n) {
        const std::uint16_t parola = ecu.memoria().Parola(ecusim::MemoriaEcu::IndirizzoRecord(n));
        const double atteso = n == 2 ? 0 : ecu::ParolaInValore(parola, !ecu::FileParametri::SenzaSegno(n));
        diversi += parametri.Valore(n) == atteso ? 0 : 1;
    }
    EXPECT_EQ(diversi, 0);
    ecu::FileRecord mappe(ecu::FileMappe::PercorsoLavoro(), ecu::FileRecord::Apertura::Lettura);
    ASSERT_EQ(mappe.NumeroRecord(), 848);
    const std::vector<std::int32_t> avvio = MappaAvvio(Standard(famiglia));
    diversi = 0;
    for (int n = 1; n <= 848; ++n) {
        const double atteso = avvio[std::size_t(n - 1)];
        if (mappe.Valore(n) != atteso && ++diversi < 5)
            ADD_FAILURE() << "record " << n << ": " << mappe.Valore(n).value_or(-99999) << " instead of " << atteso;
    }
    EXPECT_EQ(diversi, 0);
}

struct Corsa
{
    const char *nome;
    const char *edizione;
    const char *profilo;
    const char *famiglia;
    bool conSoftware;    // the ECU runs another software than the target
    bool parteB;
    bool rilettura;      // TKR models: closed to the menu after the reset
};

void PrintTo(const Corsa &c, std::ostream *os)
{
    *os << c.nome;
}

class CorseSimulate : public testing::TestWithParam<Corsa>
{};

TEST_P(CorseSimulate, FromInviaToTheInstallationStep)
{
    const Corsa &c = GetParam();
    const QString famiglia = QString::fromLatin1(c.famiglia);
    // The ECU runs the standard software, an older one, or (erased) none.
    const bool cancellata = QLatin1String(c.profilo) == QLatin1String("cancellata");
    const QString softwareEcu = !c.conSoftware ? Standard(famiglia) : cancellata ? QString() : SoftwarePrecedente(famiglia);
    Banco b(QString::fromLatin1(c.edizione), ProfiloCon(c.profilo, softwareEcu), famiglia);
    screens::InizioTunnel &t = b.Apro();
    ASSERT_EQ(t.SoftwareScelto, QStringLiteral("SWSTD.S19"));
    const qsizetype prima = b.ecu.richieste.size();
    ASSERT_TRUE(b.Invio()) << t.Segnalazione1.text().toStdString() << " code " << kline::stato().CodiceRichiesta;

    EXPECT_EQ(b.RichiesteDa(prima, "2701"), 1);
    EXPECT_EQ(b.RichiesteDa(prima, "3b98"), 1);
    EXPECT_EQ(b.RichiesteDa(prima, "3b99"), 1);
    int azzeramenti = 0;
    for (std::int32_t a = 0x0E80; a <= 0x0ED8; a += 8)
        azzeramenti += b.RichiesteDa(prima, QByteArray("\x3B\xB7", 2).append(char(a)).append(char(a >> 8)).append('\x08').toHex().constData());
    EXPECT_EQ(azzeramenti, 12);
    EXPECT_EQ(b.RichiesteDa(prima, "3bbd"), 48) << "part A rows";
    EXPECT_EQ(b.RichiesteDa(prima, "3bbc"), c.parteB ? 48 : 0);
    EXPECT_EQ(b.RichiesteDa(prima, "3bb4"), c.parteB ? 1 : 0);
    EXPECT_EQ(b.RichiesteDa(prima, c.conSoftware ? "31020e00000fbff0" : "31020e00000e3ff0"), 1);
    EXPECT_EQ(b.RichiesteDa(prima, c.conSoftware ? "340e0000000fbff0" : "340e0000000e3ff0"), 1);
    EXPECT_EQ(b.RichiesteDa(prima, "340e0000050fbff0"), c.conSoftware ? 1 : 0) << "the software's own download";
    EXPECT_EQ(b.RichiesteDa(prima, "37"), 1) << "the transfer exit after the last file";
    EXPECT_EQ(b.RichiesteDa(prima, "1101"), 1);
    EXPECT_GE(b.RichiesteDa(prima, "3e"), 1) << "the TesterPresent after the reset";
    EXPECT_GE(b.RichiesteDa(prima, "81"), 1) << "the link rebuilt";
    EXPECT_EQ(b.ecu.flash().Leggo(0xE0004, 11), Standard(famiglia).toLatin1());
    EXPECT_EQ(b.ecu.software(), Standard(famiglia).toLatin1()) << "the identity after the reset";
    EXPECT_FALSE(ecu::statoProgrammazione().FileAperto());

    shell::StatoShell &s = shell::stato();
    if (!c.rilettura) {
        EXPECT_EQ(b.RichiesteDa(prima, "21f0"), 0) << "no read-back";
        EXPECT_NE(shell::MenuCaricato(), nullptr);
        EXPECT_FALSE(s.ProceduraGuidataAttiva);
        EXPECT_FALSE(b.PassoSuccessivo());
        return;
    }
    EXPECT_TRUE(b.PassoSuccessivo());
    EXPECT_EQ(b.RichiesteDa(prima, "21f0"), 63);
    EXPECT_EQ(b.RichiesteDa(prima, "21b7"), 10);
    EXPECT_EQ(b.RichiesteDa(prima, "21bc"), 48);
    VerificoFileLavoro(b.ecu, famiglia);
    EXPECT_TRUE(s.ProceduraGuidataAttiva);
    EXPECT_EQ(s.PassoGuidato, 1);
    EXPECT_TRUE(s.DatiLetti);
    EXPECT_TRUE(s.MappeLette);
    const kline::StatoLink &l = kline::stato();
    EXPECT_EQ(l.CodiceRichiesta, -1);
    EXPECT_EQ(l.MessaggiCiclici[0], kline::CreoTrama(QByteArray(1, char(0x3E))));
    EXPECT_TRUE(l.MessaggiCiclici[1].isEmpty());
    EXPECT_EQ(l.TentativiFalliti, 0);
}

INSTANTIATE_TEST_SUITE_P(Modelli, CorseSimulate,
                         testing::Values(Corsa{"Model93WithSoftware", "93", "principale", "V93AA", true, true, true},
                                         Corsa{"Model93WithoutSoftware", "93", "principale", "V93AA", false, true, true},
                                         // An erased ECU gets the software with the start calibration.
                                         Corsa{"Model93Erased", "93", "cancellata", "V93AA", true, true, true},
                                         Corsa{"V93MPartAOnly", "V93M", "v93m", "V93MA", false, false, true},
                                         Corsa{"TkrClosedAfterTheReset", "TKR", "tkr", "TKRAA", false, false, false}),
                         [](const testing::TestParamInfo<Corsa> &i) { return std::string(i.param.nome); });

// From INVIA to the installation step the run's texts are drawn readable and its bar moves:
// the map writes' and the downloads' shares, a busy bar through the steps between, the
// read-back's blocks.
TEST(CorsaVisibile, TheTextsStayReadableAndTheBarMovesToTheInstallationStep)
{
    Banco b(QStringLiteral("93"), ProfiloCon("principale", SoftwarePrecedente(QStringLiteral("V93AA"))), QStringLiteral("V93AA"));
    screens::InizioTunnel &t = b.Apro();
    provacorsa::SondaCorsa sonda({&t.Segnalazione, &t.Segnalazione1}, t.BarraLettura);
    t.InviaTar.Click();
    for (int ms = 0; ms < 300000 && b.t && !b.PassoSuccessivo(); ms += provacorsa::SondaCorsa::IntervalloMs) {
        b.Avanzo(provacorsa::SondaCorsa::IntervalloMs);
        if (b.t)
            sonda.Campiono(screens::CorsaDellaBanda(800, 899));
    }
    ASSERT_TRUE(b.PassoSuccessivo()) << "code " << kline::stato().CodiceRichiesta;
    EXPECT_EQ(sonda.Difetti(), QStringList());
    EXPECT_GT(sonda.InCorsa(), 8) << "a run of more than two seconds";
    EXPECT_GT(sonda.Occupate(), 0);
    EXPECT_GT(sonda.Avanzamenti(), 0);
}

// ---- faults -------------------------------------------------------------------------------

// A fault of the simulated ECU that strikes once, after `salta` requests it matches.
ecusim::RegolaGuasto Guasto(std::uint8_t servizio, int lid, ecusim::TipoGuasto tipo, int parametro = 0, int salta = 0)
{
    ecusim::RegolaGuasto r;
    r.servizio = servizio;
    r.lid = lid;
    r.tipo = tipo;
    r.parametro = parametro;
    r.salta = salta;
    r.volte = 1;
    return r;
}

// The screen's words for a run the ECU refused with that negative code.
QString Rifiuto(int nrc)
{
    return shell::CompongoTesto(QStringLiteral("InizioTunnel"), QStringLiteral("SEGNALAZIONE.17"),
                                {kline::TestoRispostaNegativa(nrc)});
}

class GuastiCorsa : public testing::Test
{
protected:
    GuastiCorsa() : b(QStringLiteral("93"), ProfiloCon("principale", Standard(QStringLiteral("V93AA"))), QStringLiteral("V93AA"))
    {
        b.Apro();
        prima = b.ecu.richieste.size();
    }
    void Regola(std::uint8_t servizio, int lid, ecusim::TipoGuasto tipo, int salta = 0, int parametro = 0)
    {
        b.ecu.aggiungoRegola(Guasto(servizio, lid, tipo, parametro, salta));
    }
    // The run over without the next step: the failure text, nothing in flight.
    void VerificoFallita(const char *chiave) { VerificoFallitaCon(Testo("InizioTunnel", chiave)); }
    void VerificoFallitaCon(const QString &testo)
    {
        screens::InizioTunnel &t = *b.t;
        EXPECT_FALSE(b.PassoSuccessivo());
        EXPECT_FALSE(b.t.isNull());
        EXPECT_EQ(t.Segnalazione1.text(), testo);
        EXPECT_EQ(t.Segnalazione.text(), QString());
        EXPECT_FALSE(t.BarraLettura.isVisible());
        EXPECT_TRUE(t.isEnabled());
        EXPECT_TRUE(t.EsciTar.isEnabled());
        EXPECT_FALSE(ecu::statoProgrammazione().FileAperto());
        EXPECT_EQ(kline::stato().CodaMessaggi.PosizioneLista, -1);
        EXPECT_TRUE(shell::stato().ProceduraGuidataAttiva);
        EXPECT_FALSE(shell::stato().DatiLetti);
    }

    Banco b;
    qsizetype prima = 0;
};

TEST_F(GuastiCorsa, SilenceAt800StartsTheRunAgain)
{
    Regola(0x27, 0x01, ecusim::TipoGuasto::Silenzio);
    ASSERT_TRUE(b.Invio());
    EXPECT_TRUE(b.PassoSuccessivo());
    EXPECT_EQ(b.RichiesteDa(prima, "2701"), 2);
    EXPECT_EQ(b.RichiesteDa(prima, "3b98"), 1);
}

TEST_F(GuastiCorsa, SilenceAt810EndsTheRunWithItsText)
{
    Regola(0x34, -1, ecusim::TipoGuasto::Silenzio);
    ASSERT_TRUE(b.Invio());
    VerificoFallita("SEGNALAZIONE.5");
    EXPECT_EQ(b.RichiesteDa(prima, "36"), 0);
    EXPECT_EQ(b.RichiesteDa(prima, "1101"), 0);
    EXPECT_EQ(b.RichiesteDa(prima, "2701"), 1) << "not resumed";
}

TEST_F(GuastiCorsa, SilenceDuringTheReadBackEndsWithoutTheNextStep)
{
    Regola(0x21, 0xF0, ecusim::TipoGuasto::Silenzio, 5);
    ASSERT_TRUE(b.Invio());
    VerificoFallita("SEGNALAZIONE.5");
    EXPECT_EQ(b.RichiesteDa(prima, "21f0"), 6);
    EXPECT_FALSE(shell::stato().MappeLette);
}

TEST_F(GuastiCorsa, ANegativeAnswerResetsTheEcuUnder890ThenTestsTheLink)
{
    Regola(0x31, 0x02, ecusim::TipoGuasto::Negativa, 0, 0x22);
    b.t->InviaTar.Click();
    ASSERT_TRUE(b.Avanzo(60000, [&] { return b.RichiesteDa(prima, "3102") > 0; }));
    // In steps of 1 ms: the refusal's text, then the reset in flight under 890.
    for (int ms = 0; ms < 1000 && b.RichiesteDa(prima, "1101") == 0; ++ms)
        b.ponte.avanzo(1);
    EXPECT_EQ(b.t->Segnalazione1.text(), Rifiuto(0x22));
    EXPECT_EQ(kline::stato().CodiceRichiesta, 890);
    ASSERT_TRUE(b.Avanzo(60000, [&] {
        const kline::StatoLink &l = kline::stato();
        return b.RichiesteDa(prima, "3e") > 0 && l.Collegato && l.PossoInviare && l.MessaggioDifferito.Messaggio.isEmpty()
               && (l.CodiceRichiesta == -1 || l.CodiceRichiesta == 1);
    }));
    // The reset, then the TesterPresent under 891 that the dropped session does not answer,
    // then the band's time-out text.
    QStringList dopo;
    bool trovato = false;
    for (qsizetype i = prima; i < b.ecu.richieste.size(); ++i) {
        trovato = trovato || b.ecu.richieste[i].startsWith("\x31\x02");
        if (trovato && dopo.size() < 3)
            dopo << QString::fromLatin1(b.ecu.richieste[i].toHex());
    }
    EXPECT_EQ(dopo, (QStringList{"31020e00000e3ff0", "1101", "3e"}));
    // The silence of the link test after the reset is no cause of its own: the refusal stays.
    VerificoFallitaCon(Rifiuto(0x22));
    EXPECT_EQ(b.RichiesteDa(prima, "3302"), 0) << "nothing after the refusal";
    EXPECT_FALSE(b.ecu.flash().Vuota(0xE0000, 0xE0010)) << "the flash was not erased";
}

// A start map row write the ECU refuses is told as a refusal, with the ECU's reason; one it
// leaves unanswered as no answer. Either way the run is over on the screen, ready to send
// again.
struct RigaNonPresa
{
    const char *nome;
    ecusim::TipoGuasto guasto;
    bool rifiutata;
};

void PrintTo(const RigaNonPresa &c, std::ostream *os)
{
    *os << c.nome;
}

class RigheAvvioNonPrese : public GuastiCorsa, public testing::WithParamInterface<RigaNonPresa>
{};

TEST_P(RigheAvvioNonPrese, TheScreenTellsWhetherTheEcuRefusedOrDidNotAnswer)
{
    const RigaNonPresa &c = GetParam();
    Regola(0x3B, 0xBD, c.guasto, 0, c.rifiutata ? 0x22 : 0);
    ASSERT_TRUE(b.Invio(120000)) << b.t->Segnalazione1.text().toStdString();
    ASSERT_GT(b.RichiesteDa(prima, "3bbd"), 0);
    // Whatever the link does after it (the reset, its test, a rebuild), the words stay.
    b.Avanzo(10000);
    VerificoFallitaCon(c.rifiutata ? Rifiuto(0x22) : Testo("InizioTunnel", "SEGNALAZIONE.5"));
    EXPECT_EQ(b.RichiesteDa(prima, "3102"), 0) << "nothing erased after the map rows";
}

INSTANTIATE_TEST_SUITE_P(Tunnel, RigheAvvioNonPrese,
                         testing::Values(RigaNonPresa{"Refused", ecusim::TipoGuasto::Negativa, true},
                                         RigaNonPresa{"Unanswered", ecusim::TipoGuasto::Silenzio, false}),
                         [](const testing::TestParamInfo<RigaNonPresa> &i) { return std::string(i.param.nome); });

TEST_F(GuastiCorsa, AnotherEcuAtTheResumptionGetsNothing)
{
    Regola(0x27, 0x01, ecusim::TipoGuasto::Silenzio);
    b.t->InviaTar.Click();
    ASSERT_TRUE(b.Avanzo(3000, [&] { return b.RichiesteDa(prima, "2701") == 1; }));
    const QString matricola = QString::fromLatin1(b.ecu.profilo().matricola);
    b.ecu.profilo().matricola = "SN000009999";
    ASSERT_TRUE(b.Avanzo(30000, [&] {
        const kline::StatoLink &l = kline::stato();
        return l.Collegato && l.PossoInviare && l.CodiceRichiesta == -1 && b.t->isEnabled();
    }));
    b.Avanzo(500);
    // Told as every run tells another ECU: the field, the serial that answered, the one kept.
    VerificoFallitaCon(Testo("IDENTIFICAZIONE", "ALTRACENTRALINA")
                           .arg(Testo("VISINF", "LABINFC.8"), QStringLiteral("SN000009999"), matricola));
    EXPECT_EQ(b.RichiesteDa(prima, "2701"), 1);
    EXPECT_EQ(b.RichiesteDa(prima, "3b"), 0) << "nothing written";
}

TEST_F(GuastiCorsa, EsciIsRefusedFromTheClearingAndTheRunGoesOn)
{
    screens::InizioTunnel &t = *b.t;
    t.InviaTar.Click();
    ASSERT_TRUE(b.Avanzo(5000, [&] { return b.RichiesteDa(prima, "3bb7800e08") == 1; }));
    EXPECT_FALSE(t.UscitaPermessa());
    t.setEnabled(true);
    t.ClickEsciTar();
    EXPECT_EQ(b.domande, 0);
    int tasto = platform::key::Escape;
    t.KeyDown(tasto, 0);
    EXPECT_EQ(b.domande, 0);
    ASSERT_TRUE(b.Avanzo(300000, [&] { return b.PassoSuccessivo(); }));
}

// A run lost after its erase leaves the ECU without a whole calibration: Esci, once the
// leaving is confirmed, says so.
TEST_F(GuastiCorsa, EsciAfterARunLostPastItsEraseTellsTheEcuHoldsNoWholeCalibration)
{
    Regola(0x34, -1, ecusim::TipoGuasto::Silenzio);
    ASSERT_TRUE(b.Invio());
    VerificoFallita("SEGNALAZIONE.5");
    ASSERT_TRUE(ecu::statoProgrammazione().EcuNonIntegra);
    b.testi.clear();
    b.t->ClickEsciTar();
    EXPECT_EQ(b.testi.count(Testo("SEGNALAZIONI", "SEGNALAZIONE_86")), 1) << b.testi.join(u'|').toStdString();
    EXPECT_NE(shell::MenuCaricato(), nullptr);
    EXPECT_TRUE(ecu::statoProgrammazione().EcuNonIntegra) << "until a run completes";
}

// Without the security-access key INVIA starts nothing: the working image stays, nothing goes
// to the ECU, and the screen says the key is missing and where it is set.
TEST_F(GuastiCorsa, NoAccessKey_InviaTellsWhereTheKeyIsSet_NothingIsDeletedOrSent)
{
    b.ambiente.cartella.write(QStringLiteral("VARODEX93.INI"), "[SERIALE]\r\nCHIAVEACCESSO=1234\r\n");
    b.ambiente.cartella.write(QStringLiteral("ORBMAPPA.TMP"), "000001\r\n");
    shell::stato().DatiLetti = true;
    screens::InizioTunnel &t = *b.t;
    t.InviaTar.Click();
    EXPECT_EQ(t.Segnalazione1.text(), kline::TestoChiaveMancante());
    EXPECT_TRUE(t.Segnalazione1.text().contains(QStringLiteral("CHIAVEACCESSO")));
    b.Avanzo(3000);
    EXPECT_EQ(b.RichiesteDa(prima, "27"), 0);
    EXPECT_EQ(b.RichiesteDa(prima, "3b"), 0);
    EXPECT_TRUE(QFileInfo::exists(b.ambiente.cartella.file(QStringLiteral("ORBMAPPA.TMP"))));
    EXPECT_TRUE(shell::stato().DatiLetti);
    EXPECT_TRUE(t.isEnabled());
    EXPECT_FALSE(b.PassoSuccessivo());
}

TEST_F(GuastiCorsa, EsciBeforeTheClearingStopsTheRunCleanly)
{
    screens::InizioTunnel &t = *b.t;
    t.InviaTar.Click();
    ASSERT_TRUE(b.Avanzo(3000, [&] { return kline::stato().CodiceRichiesta == 800; }));
    t.setEnabled(true);
    t.ClickEsciTar();
    EXPECT_EQ(b.domande, 1);
    EXPECT_NE(shell::MenuCaricato(), nullptr);
    EXPECT_FALSE(shell::stato().ProceduraGuidataAttiva);
    b.Avanzo(5000);
    EXPECT_EQ(b.RichiesteDa(prima, "3b"), 0) << "nothing written after ESCI";
}

// ---- the close of the TKR models -----------------------------------------------------------

// How the link comes back to the screen of a TKR model: after the reset that ends the run, or
// after the run was given up at one of its steps.
struct ChiusuraTkr
{
    const char *nome;
    std::optional<ecusim::RegolaGuasto> guasto;
    bool cancellata;    // the run erased and did not complete
    bool scritto;       // anything went to the ECU's memory
    int reset;          // the resets asked of the ECU
};

void PrintTo(const ChiusuraTkr &c, std::ostream *os)
{
    *os << c.nome;
}

class ChiusureTkr : public testing::TestWithParam<ChiusuraTkr>
{};

// On the TKR models the start calibration reads nothing back: whenever the link is rebuilt
// under the screen, be it after the run's own reset, after a reset refused or unanswered, or
// after a step that failed, the screen closes to the menu, the guided installation ends and
// nothing more goes to the ECU. Only a run that erased and did not complete tells, once, that
// the ECU holds no whole calibration.
TEST_P(ChiusureTkr, TheReconnectionClosesTheScreenToTheMenu)
{
    const ChiusuraTkr &c = GetParam();
    const QString famiglia = QStringLiteral("TKRAA");
    Banco b(QStringLiteral("TKR"), ProfiloCon("tkr", Standard(famiglia)), famiglia);
    screens::InizioTunnel &t = b.Apro();
    if (c.guasto)
        b.ecu.aggiungoRegola(*c.guasto);
    const qsizetype prima = b.ecu.richieste.size();
    b.testi.clear();
    t.InviaTar.Click();
    ASSERT_TRUE(b.Avanzo(300000, [] { return shell::MenuCaricato() != nullptr; }))
        << "code " << kline::stato().CodiceRichiesta << " / " << t.Segnalazione1.text().toStdString();

    EXPECT_TRUE(b.t.isNull() || !b.t->isVisible());
    EXPECT_FALSE(b.PassoSuccessivo());
    const shell::StatoShell &s = shell::stato();
    EXPECT_FALSE(s.ProceduraGuidataAttiva);
    EXPECT_FALSE(s.DirezioneAvanti);
    EXPECT_FALSE(s.DatiLetti);
    EXPECT_EQ(kline::stato().CodiceRichiesta, -1);
    EXPECT_FALSE(ecu::statoProgrammazione().FileAperto());
    EXPECT_EQ(b.RichiesteDa(prima, "21f0"), 0) << "no read-back";
    EXPECT_EQ(b.testi.count(Testo("SEGNALAZIONI", "SEGNALAZIONE_86")), c.cancellata ? 1 : 0) << b.testi.join(u'|').toStdString();
    EXPECT_EQ(b.domande, c.cancellata ? 1 : 0) << "no other box: " << b.testi.join(u'|').toStdString();
    EXPECT_EQ(ecu::statoProgrammazione().EcuNonIntegra, c.cancellata);
    EXPECT_EQ(b.RichiesteDa(prima, "3b") > 0, c.scritto);
    EXPECT_EQ(b.RichiesteDa(prima, "1101"), c.reset);
    if (!c.cancellata && c.scritto) {
        EXPECT_EQ(b.ecu.flash().Leggo(0xE0004, 11), Standard(famiglia).toLatin1()) << "the start calibration whole";
    }

    // Nothing of the run after the close.
    const qsizetype chiusa = b.ecu.richieste.size();
    b.Avanzo(5000);
    for (const char *servizio : {"27", "3b", "31", "34", "36", "37", "11"})
        EXPECT_EQ(b.RichiesteDa(chiusa, servizio), 0) << servizio;
    EXPECT_EQ(kline::stato().CodiceRichiesta, -1);
}

INSTANTIATE_TEST_SUITE_P(
    Tkr, ChiusureTkr,
    testing::Values(ChiusuraTkr{"AfterTheResetAnswered", std::nullopt, false, true, 1},
                    ChiusuraTkr{"AfterTheResetUnanswered", Guasto(0x11, 0x01, ecusim::TipoGuasto::Silenzio), false, true, 1},
                    ChiusuraTkr{"AfterTheResetRefused", Guasto(0x11, 0x01, ecusim::TipoGuasto::Negativa, 0x22), false, true, 2},
                    ChiusuraTkr{"AfterATransferLostPastTheErase", Guasto(0x34, -1, ecusim::TipoGuasto::Silenzio), true, true, 0},
                    ChiusuraTkr{"AfterTheEraseRefused", Guasto(0x31, 0x02, ecusim::TipoGuasto::Negativa, 0x22), false, true, 1},
                    ChiusuraTkr{"AfterTheEraseUnanswered", Guasto(0x31, 0x02, ecusim::TipoGuasto::Silenzio), true, true, 0},
                    ChiusuraTkr{"AfterTheSecurityAccessUnanswered", Guasto(0x27, 0x01, ecusim::TipoGuasto::Silenzio), false, false, 0}),
    [](const testing::TestParamInfo<ChiusuraTkr> &i) { return std::string(i.param.nome); });

// ---- damaged files ---------------------------------------------------------------------------

using provaecu::Istantanea;

struct Danno
{
    const char *nome;
    const char *file;                  // under the LPG start folder, or the software folder
    std::function<void(const QString &)> danneggio;   // given the file's full path
    ecu::images::EsitoControllo esito;
};

void PrintTo(const Danno &d, std::ostream *os)
{
    *os << d.nome;
}

QStringList RigheDi(const QString &percorso)
{
    QFile f(percorso);
    return f.open(QIODevice::ReadOnly) ? supporto::Righe(f.readAll()) : QStringList();
}

void Scrivo(const QString &percorso, const QByteArray &testo)
{
    QFile f(percorso);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(testo);
}

class FileDanneggiati : public testing::TestWithParam<Danno>
{};

// A damaged start file, or a damaged software, is refused at INVIA before anything goes to the
// ECU: the file and the reason named, nothing asked of the ECU but its status, its flash and
// map memory as they were; the screen stays for another try.
TEST_P(FileDanneggiati, RefusedBeforeAnythingIsErasedWithTheFileAndTheReasonNamed)
{
    const Danno &d = GetParam();
    // The ECU runs another software than the start calibration's: the software goes too.
    Banco b(QStringLiteral("93"), ProfiloCon("principale", SoftwarePrecedente(QStringLiteral("V93AA"))), QStringLiteral("V93AA"));
    screens::InizioTunnel &t = b.Apro();
    const QString file = b.ambiente.cartella.file(QString::fromLatin1(d.file));
    d.danneggio(file);
    const QByteArray prima = Istantanea(b.ecu);
    const qsizetype richieste = b.ecu.richieste.size();

    ASSERT_TRUE(b.Invio());
    EXPECT_EQ(t.Segnalazione1.text(), ecu::images::TestoScarto(file, d.esito));
    for (qsizetype i = richieste; i < b.ecu.richieste.size(); ++i)
        EXPECT_TRUE(b.ecu.richieste[i].startsWith("\x21\xA7") || b.ecu.richieste[i].startsWith("\x3E"))
            << b.ecu.richieste[i].toHex().toStdString();
    EXPECT_EQ(Istantanea(b.ecu), prima) << "the flash and the maps as they were";
    EXPECT_FALSE(b.PassoSuccessivo());
    EXPECT_TRUE(t.isEnabled());
    EXPECT_TRUE(t.InviaTar.isEnabled());
    EXPECT_EQ(kline::stato().CodaMessaggi.PosizioneLista, -1) << "no map write queued";
}

const char *const ImmagineLpg = "START_MAPS/LPG/QN231002/STANDARD/START.F93";
const char *const MappaLpg = "START_MAPS/LPG/QN231002/STANDARD/START.A93";

INSTANTIATE_TEST_SUITE_P(
    Avvio, FileDanneggiati,
    testing::Values(
        // The image cut at a line end after its first data records: no end record.
        Danno{"ImageCutAtALineEnd", ImmagineLpg,
              [](const QString &f) { Scrivo(f, supporto::Testo(RigheDi(f).mid(0, 3))); },
              {0, ecu::images::MotivoScarto::SenzaFine}},
        Danno{"ImageWithALineLost", ImmagineLpg,
              [](const QString &f) {
                  QStringList r = RigheDi(f);
                  r.removeAt(2);
                  Scrivo(f, supporto::Testo(r));
              },
              {3, ecu::images::MotivoScarto::Lacuna}},
        Danno{"ImageWithALineTwice", ImmagineLpg,
              [](const QString &f) {
                  QStringList r = RigheDi(f);
                  r.insert(3, r[3]);
                  Scrivo(f, supporto::Testo(r));
              },
              {5, ecu::images::MotivoScarto::Sovrapposizione}},
        // The image keeps its end record but has lost its last data record (15 words at
        // 0xE1848): its data end at 0xE1847.
        Danno{"ImageWithoutItsLastDataRecord", ImmagineLpg,
              [](const QString &f) {
                  QStringList r = RigheDi(f);
                  r.removeAt(r.size() - 2);
                  Scrivo(f, supporto::Testo(r));
              },
              [] {
                  ecu::images::EsitoControllo e{0, ecu::images::MotivoScarto::ImmagineCorta};
                  e.ultimoByte = 0xE1847;
                  e.fineArea = 0xE1865;
                  return e;
              }()},
        Danno{"SoftwarePastItsArea", "SOFTWARE/SWSTD.S19",
              [](const QString &f) { Scrivo(f, supporto::Testo(RigheDi(f) << QStringLiteral("0102"))); },
              {0, ecu::images::MotivoScarto::SoftwareLungo}},
        // A map row value with one digit changed: its own checksum no longer holds.
        Danno{"MapWithADigitChanged", MappaLpg,
              [](const QString &f) {
                  QStringList r = RigheDi(f);
                  QString &cella = r[1 + 100];
                  cella[3] = cella[3] == u'9' ? u'4' : u'9';
                  Scrivo(f, supporto::Testo(r));
              },
              {0, ecu::images::MotivoScarto::ChecksumMappa}},
        Danno{"MapOfTheWrongLength", MappaLpg,
              [](const QString &f) { Scrivo(f, supporto::Testo(RigheDi(f).mid(0, 800))); },
              {0, ecu::images::MotivoScarto::NumeroRecordMappa, 799}}),
    [](const testing::TestParamInfo<Danno> &i) { return std::string(i.param.nome); });

// A refusal of the start calibration refuses by what is wrong, whatever words the language file
// has for it: with the key of its text or of its reason gone, INVIA still names the file,
// nothing goes to the ECU but its status and its flash and maps stay as they were.
TEST(AvvioSenzaTesto, ARefusalStillRefusesWithItsTextMissingFromTheLanguageFile)
{
    struct Caso
    {
        const char *sezione;
        const char *chiave;
    };
    const Caso casi[] = {
        {"SEGNALAZIONI", "FILE_NON_INVIATO"},
        {"SEGNALAZIONI", "MOTIVO_INVIO.12"},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(std::string("without [") + c.sezione + "] " + c.chiave);
        Banco b(QStringLiteral("93"), ProfiloCon("principale", SoftwarePrecedente(QStringLiteral("V93AA"))), QStringLiteral("V93AA"));
        ASSERT_NO_FATAL_FAILURE(provataratura::ScelgoTestiSenza(b.ambiente.cartella, c.sezione, c.chiave));
        screens::InizioTunnel &t = b.Apro();
        // The start image cut at a line end after its first data records: no end record.
        const QString file = b.ambiente.cartella.file(QString::fromLatin1(ImmagineLpg));
        Scrivo(file, supporto::Testo(RigheDi(file).mid(0, 3)));
        const QByteArray prima = Istantanea(b.ecu);
        const qsizetype richieste = b.ecu.richieste.size();

        ASSERT_TRUE(b.Invio());
        const ecu::images::EsitoControllo esito{0, ecu::images::MotivoScarto::SenzaFine};
        EXPECT_EQ(t.Segnalazione1.text(), ecu::images::TestoScarto(file, esito));
        EXPECT_TRUE(t.Segnalazione1.text().contains(shell::PercorsoMostrato(file))) << t.Segnalazione1.text().toStdString();
        for (qsizetype i = richieste; i < b.ecu.richieste.size(); ++i)
            EXPECT_TRUE(b.ecu.richieste[i].startsWith("\x21\xA7") || b.ecu.richieste[i].startsWith("\x3E"))
                << b.ecu.richieste[i].toHex().toStdString();
        EXPECT_EQ(Istantanea(b.ecu), prima) << "the flash and the maps as they were";
        EXPECT_FALSE(b.PassoSuccessivo());
        EXPECT_TRUE(t.InviaTar.isEnabled());
    }
}

// The forms of a sound start image the whole-file check takes go whole through INVIA: a blank
// line after the end record, and the records after the first written as S1 records (their
// 16-bit addresses within the page of the parameter area, where the ECU programs them). The
// ECU then holds what the start files carry, its flash and its maps.
TEST(FormeImmagine, ABlankLineAfterTheEndRecordAndS1RecordsAreProgrammedWhole)
{
    struct Caso
    {
        const char *nome;
        std::function<QStringList(const QStringList &)> forma;
    };
    const Caso casi[] = {
        {"a blank line after the end record", [](const QStringList &r) { return r + QStringList{QString()}; }},
        {"S1 records after the first", [](const QStringList &r) { return r.mid(0, 2) + supporto::ComeS1(r.mid(2)); }},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        // The ECU runs the standard software: the image alone goes to the flash.
        Banco b(QStringLiteral("93"), ProfiloCon("principale", Standard(QStringLiteral("V93AA"))), QStringLiteral("V93AA"));
        const QString immagine = b.ambiente.cartella.file(QString::fromLatin1(ImmagineLpg));
        const QStringList righe = c.forma(RigheDi(immagine));
        Scrivo(immagine, supporto::Testo(righe));
        screens::InizioTunnel &t = b.Apro();
        ASSERT_TRUE(b.Invio()) << t.Segnalazione1.text().toStdString();
        ASSERT_TRUE(b.PassoSuccessivo()) << t.Segnalazione1.text().toStdString();
        EXPECT_EQ(ecusim::ConfrontoSet(b.ecu, immagine, b.ambiente.cartella.file(QString::fromLatin1(MappaLpg))), QString());
        EXPECT_EQ(RigheDi(immagine), righe) << "the start file as it was";
    }
}

// Every sound form of a start image another tool or an editor may leave goes through INVIA as
// the image it stands for: made for a newer software than the one the ECU will run it is
// refused with both named, before anything goes to the ECU; made for an older one it is
// programmed with the target's identifier in the flash and every other byte as it carries.
TEST(FormeImmagine, EverySoundFormIsCheckedForItsVersionAndProgrammedWithTheTargetsIdentifier)
{
    const QString famiglia = QStringLiteral("V93AA");
    const QString target = Standard(famiglia), precedente = famiglia + QStringLiteral("023001"),
                  nuova = famiglia + QStringLiteral("099001");
    for (const supporto::FormaSana &forma : supporto::FormeSane()) {
        SCOPED_TRACE(forma.nome);
        {
            Banco b(QStringLiteral("93"), ProfiloCon("principale", target), famiglia);
            const QString immagine = b.ambiente.cartella.file(QString::fromLatin1(ImmagineLpg));
            const QByteArray testo = forma.testo(ImmagineAvvio(nuova));
            ASSERT_FALSE(testo.isEmpty());
            Scrivo(immagine, testo);
            screens::InizioTunnel &t = b.Apro();
            const QByteArray prima = Istantanea(b.ecu);
            ASSERT_TRUE(b.Invio());
            const programming::RifiutoVersioni r =
                programming::ControlloVersioni(programming::MaterialeVersioni::Parametri, nuova, target);
            ASSERT_TRUE(r.rifiutato());
            // In capitals, as the programming screen tells it.
            EXPECT_EQ(t.Segnalazione1.text(), r.testo.toUpper());
            EXPECT_TRUE(t.Segnalazione1.text().contains(nuova.toUpper()));
            EXPECT_EQ(Istantanea(b.ecu), prima) << "the flash and the maps as they were";
            EXPECT_FALSE(b.PassoSuccessivo());
        }
        Banco b(QStringLiteral("93"), ProfiloCon("principale", target), famiglia);
        const QString immagine = b.ambiente.cartella.file(QString::fromLatin1(ImmagineLpg));
        const QByteArray testo = forma.testo(ImmagineAvvio(precedente));
        Scrivo(immagine, testo);
        screens::InizioTunnel &t = b.Apro();
        ASSERT_TRUE(b.Invio()) << t.Segnalazione1.text().toStdString();
        ASSERT_TRUE(b.PassoSuccessivo()) << t.Segnalazione1.text().toStdString();
        EXPECT_EQ(b.ecu.flash().Leggo(0xE0004, 11), target.toLatin1()) << "the target's identifier";
        // The flash holds the image with the target's identifier, the start maps in the map memory.
        const QString attesa = b.ambiente.cartella.file(QStringLiteral("ATTESA.F93"));
        Scrivo(attesa, supporto::Testo(ImmagineAvvio(target)));
        EXPECT_EQ(ecusim::ConfrontoSet(b.ecu, attesa, b.ambiente.cartella.file(QString::fromLatin1(MappaLpg))), QString());
        QFile letta(immagine);
        ASSERT_TRUE(letta.open(QIODevice::ReadOnly));
        EXPECT_EQ(letta.readAll(), testo) << "the start file as it was";
    }
}

// A software whose bytes end before the flash does may be cut short: INVIA asks, naming it,
// where its bytes end and where the flash ends, No the default. No leaves the ECU as it was,
// the working image in place and the screen usable, saying the software was not sent; Yes
// programs it and the installation goes on.
TEST(SoftwareCorto, InviaAsks_NoLeavesTheEcuAsItWas_YesProgramsIt)
{
    for (const bool si : {false, true}) {
        SCOPED_TRACE(si ? "Yes" : "No");
        Banco b(QStringLiteral("93"), ProfiloCon("principale", SoftwarePrecedente(QStringLiteral("V93AA"))), QStringLiteral("V93AA"));
        const QString software = b.ambiente.cartella.file(QStringLiteral("SOFTWARE/SWSTD.S19"));
        const supporto::SoftwareTagliato meta = supporto::MetaSoftware(RigheDi(software));
        Scrivo(software, supporto::Testo(meta.righe));
        const supporto::Domande domande(si);
        screens::InizioTunnel &t = b.Apro();
        const QByteArray prima = Istantanea(b.ecu);
        const qsizetype richieste = b.ecu.richieste.size();
        ASSERT_TRUE(b.Invio());
        ASSERT_EQ(domande.testi, QStringList{ecu::images::DomandaSoftwareCorto(software, meta.misura)});
        EXPECT_EQ(domande.predefinito, 1) << "No, the second button, is the default";
        if (si) {
            EXPECT_TRUE(b.PassoSuccessivo()) << "the installation goes on";
            EXPECT_EQ(b.ecu.flash().Leggo(0xE4000, 64), supporto::Sequenza(64, 0x30)) << "the software programmed";
            continue;
        }
        EXPECT_EQ(t.Segnalazione1.text(), screens::TestoSoftwareNonInviato(software));
        for (qsizetype i = richieste; i < b.ecu.richieste.size(); ++i)
            EXPECT_TRUE(b.ecu.richieste[i].startsWith("\x21\xA7") || b.ecu.richieste[i].startsWith("\x3E"))
                << b.ecu.richieste[i].toHex().toStdString();
        EXPECT_EQ(Istantanea(b.ecu), prima) << "the flash and the maps as they were";
        EXPECT_EQ(kline::stato().CodaMessaggi.PosizioneLista, -1) << "no map write left queued";
        EXPECT_TRUE(t.isEnabled());
        EXPECT_TRUE(t.InviaTar.isEnabled());
    }
}

// The start calibration sends each file as its check read it: FILEULP.ULP and the software cut,
// rewritten or removed once INVIA's checks have taken them (at the erase) or once the first line
// has gone, and the start maps cut or removed during the clearing before their writes, change
// nothing that reaches the ECU: the flash and the map memory hold the checked bytes and the
// installation goes on as it would have.
TEST(FileDopoControllo, TheFileUlpAndTheSoftwareChangedAfterTheirCheckChangeNothingThatReachesTheEcu)
{
    struct Caso
    {
        const char *nome;
        int codice;                 // the step at which the files change
        bool tolti;                 // removed, else FILEULP.ULP cut and the software rewritten longer
    };
    const Caso casi[] = {{"CutAndRewrittenAtTheErase", 804, false}, {"RemovedDuringTheSend", 820, true}};
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        Banco b(QStringLiteral("93"), ProfiloCon("principale", SoftwarePrecedente(QStringLiteral("V93AA"))), QStringLiteral("V93AA"));
        const QString software = b.ambiente.cartella.file(QStringLiteral("SOFTWARE/SWSTD.S19"));
        const QString ulp = b.ambiente.cartella.file(QStringLiteral("SOFTWARE/FILEULP.ULP"));
        const QString mappa = b.ambiente.cartella.file(QString::fromLatin1(MappaLpg));
        const QString mappaControllata = b.ambiente.cartella.file(QStringLiteral("CONTROLLATA.A93"));
        screens::InizioTunnel &t = b.Apro();
        QStringList righeUlp, righeSoftware;
        t.InviaTar.Click();
        ASSERT_TRUE(b.Avanzo(300000, [&] {
            if (kline::stato().CodiceRichiesta == 840 && !QFileInfo::exists(mappaControllata)) {
                const QStringList righeMappa = RigheDi(mappa);
                Scrivo(mappaControllata, supporto::Testo(righeMappa));
                if (c.tolti)
                    QFile::remove(mappa);
                else
                    Scrivo(mappa, supporto::Testo(righeMappa.mid(0, 10)));
            }
            if (kline::stato().CodiceRichiesta == c.codice && righeUlp.isEmpty()) {
                righeUlp = RigheDi(ulp);
                righeSoftware = RigheDi(software);
                if (c.tolti) {
                    QFile::remove(ulp);
                    QFile::remove(software);
                } else {
                    Scrivo(ulp, supporto::Testo(righeUlp.mid(0, 3)));
                    Scrivo(software, supporto::Testo({righeSoftware.front(), QString::fromLatin1(supporto::Sequenza(100, 0x61).toHex())}));
                }
            }
            return b.PassoSuccessivo();
        })) << t.Segnalazione1.text().toStdString() << " code " << kline::stato().CodiceRichiesta;
        ASSERT_GT(righeUlp.size(), 3);

        int record = 0;
        for (const QString &riga : righeUlp) {
            const std::optional<ecu::images::RigaS19> r = ecu::images::LeggoRigaS19(riga);
            if (!r || r->tipo != ecu::images::TipoRecord::S2)
                continue;
            ++record;
            EXPECT_EQ(b.ecu.flash().Leggo(r->indirizzo, int(r->dati.size() / 2)), QByteArray::fromHex(r->dati.toLatin1()));
        }
        EXPECT_GT(record, 70) << "the whole parameter area";
        QByteArray dati;
        for (qsizetype i = 1; i < righeSoftware.size(); ++i)
            dati += QByteArray::fromHex(righeSoftware[i].toLatin1());
        ASSERT_GT(dati.size(), 0x4000);
        EXPECT_EQ(b.ecu.flash().Leggo(0xE4000, int(dati.size() - 0x4000)), dati.mid(0x4000)) << "the software as checked";
        EXPECT_EQ(b.ecu.flash().Leggo(0xE0004, 11), Standard(QStringLiteral("V93AA")).toLatin1());
        EXPECT_EQ(b.ecu.software(), Standard(QStringLiteral("V93AA")).toLatin1());
        ASSERT_TRUE(QFileInfo::exists(mappaControllata)) << "the maps changed during the clearing";
        EXPECT_EQ(ecusim::ConfrontoMappe(b.ecu, mappaControllata), QString()) << "the start maps as checked";
    }
}

} // namespace
