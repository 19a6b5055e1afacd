/*
 * Sends raw answers through the link's dispatcher and checks what the ECU layer and the shared
 * link state make of them. CollegoAlLink hooks the ECU interpreters into the dispatcher; an answer
 * then goes by its first byte to the read, write or definition arms, and by its second byte to one
 * arm among them. The arms, the handlers and the ecu, shell and kline states are global, so the
 * fixture clears them before each test. A handler that fails leaves the request open and re-arms
 * the timer, whose expiry drops the link.
 */
#include "ecu/CollegamentoLink.h"
#include "ecu/FileLavoro.h"
#include "ecu/InizializzoParametri.h"
#include "ecu/Interprete.h"
#include "ecu/Parametri.h"
#include "ecu/Stato.h"
#include "kline/Collegamento.h"
#include "kline/StatoLink.h"
#include "platform/Clock.h"
#include "shell/Avvio.h"
#include "shell/Stato.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

namespace {

class CollegamentoLink : public ::testing::Test
{
protected:
    // The old handlers must go before CollegoAlLink installs the new ones, and kline::stato() is
    // reset before the connected state is set, or the reset would undo it.
    void SetUp() override
    {
        platform::setClock(&orologio);
        shell::stato().reset();
        ecu::stato().reset();
        ecu::AzzeroBracci();
        kline::CancelloGestori();
        kline::stato().reset();
        ecu::CollegoAlLink();
        kline::stato().Collegato = true;
        kline::stato().Fase = kline::FaseCollegamento::Collegato;
    }
    // The file closure registered by a test captures one of its locals, so it is dropped here. The
    // fake clock is a member, so the platform must let go of it before the fixture dies.
    void TearDown() override
    {
        ecu::AzzeroChiusureFile();
        kline::CancelloGestori();
        kline::stato().reset();
        ecu::ImpostoServiziRichieste(nullptr);
        platform::setClock(nullptr);
    }
    platform::FakeClock orologio;
};

TEST_F(CollegamentoLink, StatusAnswerThroughTheDispatcher_StopsTheTimerAndAllowsSending)
{
    kline::stato().CodiceRichiesta = 420;
    kline::stato().TimeOutReq.avvio(2000);
    // Six data bytes follow 61 A7, so Stato[5] takes the last one, 06.
    kline::AnalizzoRisposta(QByteArray::fromHex("61A7010203040506"));
    EXPECT_EQ(ecu::stato().DatiTempoReale[0].Stato[5], 6);
    EXPECT_FALSE(kline::stato().TimeOutReq.enabled());
    EXPECT_TRUE(kline::stato().PossoInviare);
    EXPECT_EQ(kline::stato().CodiceRichiesta, 420);
}

TEST_F(CollegamentoLink, ShortAnswerThroughTheDispatcher_ReArmsTheLinkTimerAt200ms)
{
    int chiusi = 0;
    ecu::RegistroChiusuraFile([&] { ++chiusi; });
    // An arm whose set holds more than the answer carries.
    ecu::BracciLettura().Registro(0xEE, [](const ecu::Risposta &r) {
        // The answer below has 3 bytes, so asking for 8 fails here and the return is not reached.
        r.RichiedoLunghezza(8);
        return ecu::Esito::Gestita;
    });
    kline::stato().CodiceRichiesta = 848;
    kline::AnalizzoRisposta(QByteArrayLiteral("\x61\xEE\x01"));
    EXPECT_EQ(kline::stato().CodiceRichiesta, 848);
    // The test started no timer itself, so an enabled one comes from the failure path.
    EXPECT_TRUE(kline::stato().TimeOutReq.enabled());
    EXPECT_EQ(kline::stato().TimeOutReq.interval(), 200);
    EXPECT_EQ(chiusi, 1);
}

TEST_F(CollegamentoLink, EveryParameterLidGoesToTheInterpreterLiveLidsDoNot)
{
    int letti = 0;
    for (int lid : {0x10, 0xA5, 0xF0, 0xA1, 0x37})
        ecu::BracciLettura().Registro(std::uint8_t(lid), [&](const ecu::Risposta &) {
            ++letti;
            return ecu::Esito::Gestita;
        });
    // Each of the five lids has an arm, so the two that are not counted are kept away by the
    // routing and not by a missing arm.
    for (int lid : {0x10, 0xA5, 0xF0, 0xA1, 0x37})
        kline::AnalizzoRisposta(QByteArray(1, char(0x61)) + char(lid));
    EXPECT_EQ(letti, 3);

    int confermati = 0, definiti = 0;
    // The same lid sits in both tables: the first byte of the answer, 7B or 6C, picks the table.
    ecu::BracciScrittura().Registro(0xEE, [&](const ecu::Risposta &) { ++confermati; return ecu::Esito::Gestita; });
    ecu::BracciDefinizione().Registro(0xEE, [&](const ecu::Risposta &) { ++definiti; return ecu::Esito::Gestita; });
    kline::AnalizzoRisposta(QByteArray::fromHex("7BEE"));
    kline::AnalizzoRisposta(QByteArray::fromHex("6CEE"));
    EXPECT_EQ(confermati, 1);
    EXPECT_EQ(definiti, 1);
}

TEST_F(CollegamentoLink, Preparation_RoutesBothInterpretersAndRunsTheStartUpOnce)
{
    testsupport::TempFolder cartella;
    // Removes what SetUp hooked, so that the entries counted below come from PreparoEcu. The read
    // table has one entry for each value of a byte, hence 256.
    kline::CancelloGestori();
    shell::AzzeroRegistrazioni();
    ecu::PreparoEcu();
    EXPECT_EQ(kline::agganci().GestoriLettura.size(), 256u);
    EXPECT_EQ(kline::agganci().GestoriServizio.count(0x7B), 1u);
    EXPECT_EQ(kline::agganci().GestoriServizio.count(0x6C), 1u);

    ecu::stato().StatoTaratura = ecu::Taratura::Lambda1;
    const shell::Avvio avvio = shell::Main(cartella.path(), QStringLiteral("93"));
    // Undone before the ASSERT, which leaves the test at once when it fails.
    shell::AzzeroRegistrazioni();
    ecu::ImpostoInizializzoCanali(nullptr);
    ASSERT_EQ(avvio.esito, shell::EsitoAvvio::Avviato);
    EXPECT_EQ(ecu::stato().StatoTaratura, -1);
    EXPECT_EQ(ecu::parametri().ParametriCommutazione[16].Massimo, 30000);
}

TEST_F(CollegamentoLink, StartUpReset_BlanksTheIdentityMetBefore)
{
    kline::stato().CodiceRichiesta = 300;
    kline::stato().IdentitaPrecedente.Matricola = QStringLiteral("12345678901");
    ecu::richieste().AzzeroPerAvvio();
    EXPECT_EQ(kline::stato().CodiceRichiesta, -1);
    EXPECT_FALSE(kline::stato().Collegato);
    // Blank means spaces over the field's full width, not an empty string.
    EXPECT_EQ(kline::stato().IdentitaPrecedente.CodiceHardware, QString(14, u' '));
    EXPECT_EQ(kline::stato().IdentitaPrecedente.Matricola, QString(11, u' '));
    EXPECT_EQ(kline::stato().IdentitaPrecedente.Codice77, QString(4, u' '));
}

} // namespace

namespace {

TEST_F(CollegamentoLink, AFileFailureInAHandlerGivesTheLinkTheSystemsReasonForTheInstaller)
{
    testsupport::TempFolder cartella;
    cartella.copyDelivered(QStringLiteral("INGLESE.L93"));
    shell::stato().PercorsoApp = cartella.path();
    shell::stato().Lingua = QStringLiteral("INGLESE");
    // The return type is written out because a body that only throws would be deduced as void.
    ecu::BracciLettura().Registro(0x99, [](const ecu::Risposta &) -> ecu::Esito {
        throw ecu::ErroreFile("record cannot be written", QStringLiteral("No space left on device"));
    });
    kline::stato().CodiceRichiesta = 240;
    kline::AnalizzoRisposta(QByteArray::fromHex("6199"));
    EXPECT_TRUE(kline::stato().FallimentoGestore);
    EXPECT_EQ(kline::stato().MotivoFallimento,
              QStringLiteral("a working file could not be written: No space left on device"));
    EXPECT_EQ(kline::stato().TimeOutReq.interval(), 200);

    // The late-answer path keeps it as the reason of the rebuild.
    orologio.advance(0.2);
    // The clock counts in seconds, so 0.2 brings the 200 ms timer to its end.
    kline::EseguoTimer();
    EXPECT_FALSE(kline::stato().Collegato);
    EXPECT_EQ(kline::stato().MotivoCaduta, QStringLiteral("a working file could not be written: No space left on device"));
}

} // namespace
