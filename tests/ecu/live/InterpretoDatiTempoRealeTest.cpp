/*
 * Feeds answers to the live dispatcher and checks which parts of the session each kind of answer
 * may change: the time-out, the permission to send, the status line, the request code and the
 * texts. An identifier outside the live table changes nothing, while a known one stops the
 * time-out and allows sending even when no arm matches. An arm runs only when both its identifier
 * and the active screen match. The fixture starts with sending forbidden and the time-out running,
 * so that either change shows up.
 */
#include "AmbienteLive.h"

#include "ecu/live/TestiLive.h"

#include <stdexcept>

namespace ecutest {
namespace {

using namespace shell::CodiceVideata;

class InterpreteLive : public AmbienteLive
{
protected:
    void SetUp() override
    {
        AmbienteLive::SetUp();
        // An arbitrary code that the tests look for afterwards, to see that an answer did not
        // replace it.
        richieste.codice = 314;
        richieste.possoInviare = false;
        richieste.timeOutAttivo = true;
        ecu::stato().DatiTempoReale[0].Dato.fill(QStringLiteral("old"));
    }
};

TEST_F(InterpreteLive, IdentifierOutsideTheLiveTable_ChangesNothingAtAll)
{
    // 0xA7 is the ECU status answer, which has the same 0x61 start but is not handled by this
    // dispatcher.
    for (int lid : {0xA7, 0xA5, 0x50, 0xB4}) {
        ecu::InterpretoDatiTempoReale(Risposta(lid, Parola(1)));
        EXPECT_TRUE(richieste.timeOutAttivo) << lid;
        EXPECT_FALSE(richieste.possoInviare) << lid;
        EXPECT_EQ(richieste.collegatoMostrato, 0) << lid;
    }
    // With the identifier byte absent there is nothing to look up, so the answer must be dropped
    // before any state changes.
    ecu::InterpretoDatiTempoReale(QByteArray(1, char(0x61)));   // no LID at all
    EXPECT_TRUE(richieste.timeOutAttivo);
}

// 0x37 carries the tank level, but the chart screen is active, so the selected LIVELLOGAS slot
// must keep its "old" text.
TEST_F(InterpreteLive, AnswerForAnotherScreen_StopsTheTimeOutAndAllowsSendingOnly)
{
    Seleziono({ecu::Canale::LIVELLOGAS});
    shell::stato().VideataAttiva = Grafici;
    ecu::InterpretoDatiTempoReale(Risposta(0x37, Parola(55)));
    EXPECT_FALSE(richieste.timeOutAttivo);
    EXPECT_TRUE(richieste.possoInviare);
    EXPECT_EQ(richieste.collegatoMostrato, 0);
    EXPECT_EQ(Testo(0), QStringLiteral("old"));
    EXPECT_EQ(richieste.codice, 314);
}

TEST_F(InterpreteLive, LiveIdentifierWithoutAnArmYet_TakesTheCommonShapeOnly)
{
    shell::stato().VideataAttiva = TranRil;
    ecu::InterpretoDatiTempoReale(Risposta(0xA3, Parola(3000)));
    EXPECT_FALSE(richieste.timeOutAttivo);
    EXPECT_TRUE(richieste.possoInviare);
    EXPECT_EQ(richieste.collegatoMostrato, 0);
}

TEST_F(InterpreteLive, ArmsSelectByIdentifierAndScreen_TwoLeaveTheStatusLineAlone)
{
    struct Caso { int lid; int videata; bool segnalazione; };
    const Caso casi[] = {{0xAA, Arricchim, false}, {0xAB, TranRil, false}, {0xA6, T_Impianto, true}, {0xC7, T_MAP, true}};
    for (const Caso &c : casi) {
        int eseguiti = 0;
        // The arm holds c and eseguiti by reference, so it may run only during this pass of the
        // loop; the answer that triggers it is sent before the pass ends.
        ecu::BracciDatiTempoReale().Registro(std::uint8_t(c.lid), {c.videata}, [&](const ecu::Risposta &r) {
            EXPECT_EQ(r.Lid(), c.lid);
            ++eseguiti;
        });
        shell::stato().VideataAttiva = c.videata;
        // Cleared on each pass, because the check below expects exactly 0 or 1 for this answer
        // alone.
        richieste.collegatoMostrato = 0;
        richieste.possoInviare = false;
        ecu::InterpretoDatiTempoReale(Risposta(c.lid, Parola(1)));
        EXPECT_EQ(eseguiti, 1) << c.lid;
        EXPECT_EQ(richieste.collegatoMostrato, c.segnalazione ? 1 : 0) << c.lid;
        EXPECT_TRUE(richieste.possoInviare) << c.lid;
    }
}

// The failing arm first writes a text and changes the request code, then reads past the end. Only
// the code is put back to 314; the text stays, so there is no rollback of what an arm has already
// written.
TEST_F(InterpreteLive, ErrorInAnArm_RestoresTheCodeReArmsTheTimeOutAndLeavesSendingForbidden)
{
    shell::stato().VideataAttiva = T_Giri;
    ecu::BracciDatiTempoReale().Registro(0xA4, {T_Giri}, [](const ecu::Risposta &r) {
        ecu::stato().DatiTempoReale[0].Dato[0] = QStringLiteral("written");
        ecu::richieste().ImpostoCodiceRichiesta(999);
        r.Byte(40);   // past the end
    });
    ecu::InterpretoDatiTempoReale(Risposta(0xA4, Parola(3000)));
    EXPECT_EQ(richieste.codice, 314);
    EXPECT_EQ(richieste.riarmi, 1);
    EXPECT_EQ(richieste.intervalloTimeOut, ecu::TimeOutFallimento);
    EXPECT_TRUE(richieste.timeOutAttivo);
    EXPECT_FALSE(richieste.possoInviare);
    EXPECT_EQ(richieste.collegatoMostrato, 1);          // the status line stays
    EXPECT_EQ(richieste.fileChiusi, 0);
    EXPECT_EQ(Testo(0), QStringLiteral("written"));    // what the arm wrote stays
}

// The level's position is the sum of the widths selected before it. With STATOCOM, one byte wide,
// the bytes 1, 80, 0 leave 80, 0 for the level, which reads 80. A single remaining byte is taken
// as the low byte, so 0x21 gives 33.
TEST_F(InterpreteLive, TankLevel_ReadAfterTheChannelsBeforeIt_FromTheBytesPresent)
{
    struct Caso { std::vector<int> selezione; QByteArray dati; int slot; const char *atteso; };
    const Caso casi[] = {
        {{ecu::Canale::LIVELLOGAS}, Parola(57), 0, "      57"},
        {{ecu::Canale::P1, ecu::Canale::LIVELLOGAS}, Parola(1500) + Parola(42), 1, "      42"},
        {{ecu::Canale::STATOCOM, ecu::Canale::LIVELLOGAS}, Byte({1, 80, 0}), 1, "      80"},
        {{ecu::Canale::LIVELLOGAS}, Byte({0x21}), 0, "      33"},      // cut short: the byte it holds
        {{ecu::Canale::P1, ecu::Canale::LIVELLOGAS}, Parola(1500) + Byte({0x2A}), 1, "      42"},
        {{ecu::Canale::LIVELLOGAS}, QByteArray(), 0, "--------"},     // none of its bytes: missing
        {{ecu::Canale::P1, ecu::Canale::LIVELLOGAS}, Parola(1500), 1, "--------"},
    };
    // The tank screen is what selects the arm for 0x37; on the chart screen the same answer writes
    // no text.
    shell::stato().VideataAttiva = Serbatoio;
    for (const Caso &c : casi) {
        Seleziono(c.selezione);
        ecu::stato().DatiTempoReale[0].Dato.fill(QStringLiteral("old"));
        ecu::InterpretoDatiTempoReale(Risposta(0x37, c.dati));
        EXPECT_EQ(Testo(c.slot), QString::fromLatin1(c.atteso));
        // Looks at a neighbouring slot: slot 1 when the level is in slot 0, otherwise slot 0.
        EXPECT_EQ(Testo(0 == c.slot ? 1 : 0), QStringLiteral("old"));   // other channels are not decoded
        EXPECT_TRUE(richieste.possoInviare);
    }
}

} // namespace
} // namespace ecutest
