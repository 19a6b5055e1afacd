/*
 * Checks what follows the ECU's confirmation of a write (7B) or of a data definition (6C), with
 * the request state, the screen hooks and the clock recorded by the test environment. A
 * confirmation counts only when its lid, the active screen (for writes) and the pending code
 * agree; otherwise the request stays pending with its timer running. One that counts either sends
 * the next entry waiting or ends the list, and the code then decides whether the screen stays open
 * or closes. Some write confirmations also copy the values just written into their ValoreFile.
 */
#include "Ambiente.h"

#include "ecu/Conferme.h"

namespace {

namespace V = shell::CodiceVideata;

class Conferme : public ecutest::AmbienteEcu
{
protected:
    // Plays one confirmation: sets the screen, the guided flag and the pending code, arms the
    // time-out and hands over 7B with the lid. possoInviare and the queue are left as they stand,
    // so a test sets them first where they matter.
    void Confermo(int lid, int videataAttiva, int codice, bool guidata = false)
    {
        shell::stato().VideataAttiva = videataAttiva;
        shell::stato().ProceduraGuidataAttiva = guidata;
        richieste.codice = codice;
        richieste.timeOutAttivo = true;
        ecu::ProseguoDopoScrittura(Byte({0x7B, lid}));
    }
    std::string Fine(int lid, int codice) const
    {
        return "FineScrittura " + std::to_string(lid) + " " + std::to_string(codice);
    }
};

// One confirmation with the state it meets. chiusura is read through EventiFine; the test of
// dropped confirmations leaves it null and does not look at it.
struct CasoFineCoda
{
    int lid;
    int videata;
    int codice;
    bool guidata;
    const char *chiusura;   // event expected after FineScrittura, or nullptr when it stays
};

// The hooks of the end of a queue: form enabled, the screen's own end, then its closing.
std::vector<std::string> EventiFine(const CasoFineCoda &c)
{
    std::vector<std::string> eventi{"Abilito",
                                    "FineScrittura " + std::to_string(c.lid) + " " + std::to_string(c.codice)};
    if (c.chiusura)
        eventi.emplace_back(c.chiusura);
    return eventi;
}

TEST_F(Conferme, LastConfirmation_StaysOrClosesByCode)
{
    // The code decides between staying and closing, the guided flag how to close: 0xBA on T_Lambda
    // stays at 251, while 252 gives ChiudoGuidata when guided and ChiudoMenu when not. On TranRil
    // and Deformazione the closing rows expect ChiudoMenu even when guided, and 0xCD with 502 goes
    // to MenuPrincipale.
    const CasoFineCoda casi[] = {
        {0xB0, V::TranRil, 300, false, nullptr},
        {0xB3, V::TranRil, 302, true, "ChiudoMenu"},
        {0xB5, V::Deformazione, 235, false, nullptr},
        {0xB5, V::Deformazione, 237, false, "ChiudoMenu"},
        {0xBA, V::Deformazione, 237, true, "ChiudoMenu"},
        {0xBA, V::T_Lambda, 251, true, nullptr},
        {0xBA, V::T_Lambda, 252, true, "ChiudoGuidata"},
        {0xBA, V::T_Lambda, 252, false, "ChiudoMenu"},
        {0xC5, V::T_Impianto, 421, true, "ChiudoGuidata"},
        {0xC6, V::T_Impianto, 421, false, "ChiudoMenu"},
        {0xB4, V::T_Impianto, 421, true, "ChiudoGuidata"},
        {0xC8, V::T_Giri, 522, false, nullptr},
        {0xC8, V::T_Giri, 523, true, "ChiudoGuidata"},
        {0xC8, V::T_Giri, 525, false, nullptr},
        {0xC3, V::Commutazione, 402, false, nullptr},
        {0xC9, V::TranRil, 302, false, "ChiudoMenu"},
        {0xCC, V::T_TPS, 292, true, "ChiudoGuidata"},
        {0xCC, V::T_TPS, 293, true, nullptr},
        {0xCD, V::TestAttuatori, 501, false, nullptr},
        {0xCD, V::TestAttuatori, 502, true, "MenuPrincipale"},
        {0xD7, V::TranRil, 302, false, "ChiudoMenu"},
        {0xD8, V::TranRil, 301, false, nullptr},
        {0xD9, V::T_MAP, 551, true, "ChiudoGuidata"},
        {0xDA, V::T_PressBenz, 751, false, "ChiudoMenu"},
        {0xDB, V::TranRil, 302, false, "ChiudoMenu"},
    };
    for (const CasoFineCoda &c : casi) {
        SCOPED_TRACE(std::to_string(c.lid) + " " + std::to_string(c.codice));
        videata.eventi.clear();
        // Set to the opposite of the expected end, so that a case cannot pass on what the one
        // before it left behind.
        richieste.possoInviare = false;
        richieste.posizioneCoda = 0;
        Confermo(c.lid, c.videata, c.codice, c.guidata);
        EXPECT_EQ(videata.eventi, EventiFine(c));
        EXPECT_EQ(richieste.codice, -1);
        EXPECT_EQ(richieste.posizioneCoda, -1);
        EXPECT_TRUE(richieste.possoInviare);
        EXPECT_FALSE(richieste.timeOutAttivo);
    }
    // This counter is not cleared between the cases, so it must have grown by one for each of
    // them.
    EXPECT_EQ(richieste.puntatoreRipristinato, int(std::size(casi)));
}

TEST_F(Conferme, ConfirmationOfAnotherScreenOrCode_IsDroppedWithTimerRunning)
{
    // Near misses of the accepted rows: 0xB5 comes first on the wrong screen, then with 236,
    // between the accepted 235 and 237; 0xBA takes 237 on Deformazione but not on T_Lambda.
    const CasoFineCoda casi[] = {
        {0xB5, V::TranRil, 235, false, nullptr},
        {0xB5, V::Deformazione, 236, false, nullptr},
        {0xBA, V::T_Lambda, 237, false, nullptr},
        {0xC5, V::T_Impianto, 420, false, nullptr},
        {0xB4, V::SalvaORB, 421, false, nullptr},
        {0xCD, V::MenuPrincipale, 501, false, nullptr},
        {0xB0, V::TranRil, 303, false, nullptr},
        {0xEE, V::TranRil, 301, false, nullptr},
    };
    for (const CasoFineCoda &c : casi) {
        Confermo(c.lid, c.videata, c.codice);
        EXPECT_EQ(richieste.codice, c.codice) << c.lid;
        EXPECT_TRUE(richieste.timeOutAttivo) << c.lid;
        // The test does not touch possoInviare, so finding it true would mean that a confirmation
        // had been accepted.
        EXPECT_FALSE(richieste.possoInviare) << c.lid;
    }
    EXPECT_TRUE(videata.eventi.empty());
    EXPECT_EQ(orologio.pauseCount(), 0);
}

TEST_F(Conferme, ConfirmationMidQueue_PausesAndSendsTheNextWrite)
{
    // One write is still waiting, so the first confirmation must send it after a pause instead of
    // ending. The end hooks and the leave to send wait for the second confirmation.
    richieste.daInviareCoda = {237};
    Confermo(0xBA, V::Deformazione, 237);
    EXPECT_EQ(richieste.invii, 1);
    EXPECT_EQ(orologio.pauseCount(), 1);
    EXPECT_TRUE(videata.eventi.empty());
    EXPECT_FALSE(richieste.possoInviare);

    Confermo(0xB5, V::Deformazione, 237);   // the last row write closes the screen
    EXPECT_EQ(videata.eventi, (std::vector<std::string>{"Abilito", Fine(0xB5, 237), "ChiudoMenu"}));
}

TEST_F(Conferme, SingleWrites_EndAtOnceWithoutPauseOrNextWrite)
{
    const CasoFineCoda casi[] = {
        {0xB6, V::Serbatoio, 311, true, nullptr},
        {0xB6, V::Serbatoio, 312, true, "ChiudoGuidata"},
        {0xC3, V::Commutazione, 401, true, "ChiudoGuidata"},
    };
    for (const CasoFineCoda &c : casi) {
        videata.eventi.clear();
        // A further write is put in the queue on purpose: these confirmations must end without
        // sending it, so invii and the pause count stay at 0.
        richieste.daInviareCoda = {c.codice};
        Confermo(c.lid, c.videata, c.codice, c.guidata);
        EXPECT_EQ(videata.eventi, EventiFine(c));
        EXPECT_EQ(richieste.codice, -1);
        EXPECT_TRUE(richieste.possoInviare);
    }
    EXPECT_EQ(richieste.invii, 0);
    EXPECT_EQ(orologio.pauseCount(), 0);
}

TEST_F(Conferme, TransientStayWrite_EachConfirmationCopiesWhatItsWriteCarried_OnlyWithCode301)
{
    ecu::Parametri &p = ecu::parametri();
    // The order matters: casi.vettore below is an index into this array, so 1 means
    // PortateTransitori.
    std::array<std::array<ecu::ParametroEsteso, 16> *, 4> vettori = {&p.SoglieTransitori, &p.PortateTransitori,
                                                                     &p.SoglieRilasci, &p.PortateRilasci};
    // The values differ by index and none is 0: element 15 holds 15.5 and threshold 10 holds 110,
    // so a copy can be told from a cleared field.
    for (auto *g : vettori)
        for (std::size_t i = 0; i < 16; ++i)
            (*g)[i].Valore = double(i) + 0.5;
    for (std::size_t i = 0; i < 11; ++i)
        p.SoglieTranRil[i].Valore = double(i) + 100;
    p.AbilTransitori.Valore = 1;
    p.DatiRitorno[11].Valore = 42;

    // With code 300 the same lid is confirmed but its file copy stays at 0; the loop below repeats
    // it with 301.
    Confermo(0xB1, V::TranRil, 300);
    EXPECT_EQ(p.PortateTransitori[15].ValoreFile, 0);

    // Which vectors and scalar thresholds each write's confirmation gives their file copies.
    const struct { int lid; int vettore; std::vector<std::size_t> soglie; bool abilitazione; } casi[] = {
        {0xB1, 1, {}, false}, {0xB0, 0, {0, 1, 2, 3, 10}, true}, {0xB3, 3, {}, false}, {0xB2, 2, {5, 6, 7, 8}, true}};
    // Thresholds 4 and 9 belong to none of the four writes, so they must stay at 0 in each case.
    for (const auto &c : casi) {
        SCOPED_TRACE(c.lid);
        // The copies are cleared for each case, or those made by an earlier write would be taken
        // for this one's.
        for (auto *g : vettori)
            for (auto &r : *g)
                r.ValoreFile = 0;
        for (auto &r : p.SoglieTranRil)
            r.ValoreFile = 0;
        p.AbilTransitori.ValoreFile = 0;
        Confermo(c.lid, V::TranRil, 301);
        for (std::size_t v = 0; v < vettori.size(); ++v)
            EXPECT_EQ((*vettori[v])[15].ValoreFile, int(v) == c.vettore ? 15.5 : 0) << v;
        for (std::size_t i = 0; i < 11; ++i) {
            const bool copiata = std::find(c.soglie.begin(), c.soglie.end(), i) != c.soglie.end();
            EXPECT_EQ(p.SoglieTranRil[i].ValoreFile, copiata ? double(i) + 100 : 0) << i;
        }
        EXPECT_EQ(p.AbilTransitori.ValoreFile, c.abilitazione ? 1 : 0);
    }
    // None of the four writes may touch this field, whose copy waits for 0xC9.
    EXPECT_EQ(p.DatiRitorno[11].ValoreFile, 0);

    Confermo(0xC9, V::TranRil, 301);
    EXPECT_EQ(p.DatiRitorno[11].ValoreFile, 42);
}

TEST_F(Conferme, TransientStayQueue_AConfirmationBeforeTheEndCopiesAtOnce)
{
    ecu::Parametri &p = ecu::parametri();
    p.SoglieTransitori[0].Valore = 77;
    richieste.daInviareCoda = {301};
    Confermo(0xB0, V::TranRil, 301);
    EXPECT_TRUE(videata.eventi.empty());   // the queue goes on
    EXPECT_EQ(p.SoglieTransitori[0].ValoreFile, 77);
}

TEST_F(Conferme, FilmColdStartAndOpenLoopStayWrites_CopyTheirOwnSets)
{
    ecu::Parametri &p = ecu::parametri();
    p.ParametriTR[7].Valore = 1;
    p.DatiFreddo.Valore = {1, 2, 3};
    p.AbilStrategiaOL.Valore = 1;
    p.ParametriOL[15].Valore = 120;
    p.DeltaOL.Valore = 9;
    Confermo(0xD8, V::TranRil, 301);
    Confermo(0xD7, V::TranRil, 301);
    Confermo(0xDB, V::TranRil, 301);
    // The checks come after all three confirmations, so a later one must also leave the earlier
    // copies alone.
    EXPECT_EQ(p.ParametriTR[7].ValoreFile, 1);
    EXPECT_EQ(p.DatiFreddo.ValoreFile, (std::array<double, 3>{1, 2, 3}));
    EXPECT_EQ(p.AbilStrategiaOL.ValoreFile, 1);
    EXPECT_EQ(p.ParametriOL[15].ValoreFile, 120);
    EXPECT_EQ(p.DeltaOL.ValoreFile, 9);
}

class DefinizioneDati : public ecutest::AmbienteEcu
{
};

TEST_F(DefinizioneDati, OnlyTheMatchingCodeContinuesTheStartList)
{
    // The first two lids come with each other's code: 0xA1 goes with 201 and 0xA3 with 300, as the
    // loop below shows. 0xA5 is not continued by 201 either.
    const std::pair<int, int> senzaEffetto[] = {{0xA1, 300}, {0xA3, 201}, {0xA5, 201}};
    for (auto [lid, codice] : senzaEffetto) {
        richieste.codice = codice;
        ecu::GestiscoDefinizioneDati(Byte({0x6C, lid}));
        EXPECT_EQ(richieste.codice, codice);
        EXPECT_TRUE(richieste.timeOutAttivo);
    }
    EXPECT_TRUE(videata.eventi.empty());

    for (auto [lid, codice] : {std::pair{0xA1, 201}, std::pair{0xA3, 300}}) {
        videata.eventi.clear();
        richieste.codice = codice;
        richieste.posizioneSequenza = 0;
        // The list holds the same code again, so after the send the pending code still matches and
        // the second answer is accepted as the last one.
        richieste.daInviareSequenza = {codice};
        ecu::GestiscoDefinizioneDati(Byte({0x6C, lid}));
        // invii adds up over both turns: 1 after 0xA1, 2 after 0xA3.
        EXPECT_EQ(richieste.invii, lid == 0xA1 ? 1 : 2);
        EXPECT_TRUE(videata.eventi.empty());

        ecu::GestiscoDefinizioneDati(Byte({0x6C, lid}));
        // Here the end is reported before the form is enabled, the reverse of the order at the end
        // of a write queue.
        EXPECT_EQ(videata.eventi, (std::vector<std::string>{"FineDefinizioneDati " + std::to_string(lid), "Abilito"}));
        EXPECT_EQ(richieste.codice, -1);
        EXPECT_EQ(richieste.posizioneSequenza, -1);
        EXPECT_TRUE(richieste.possoInviare);
    }
}

TEST(TooltipStatoMappa, RowFromBit4OfTheLambdaEnablesStateFromProbeOne)
{
    ecu::Parametri p;
    // 0x30 has bits 4 and 5 set and gives row 1. 0x2F below keeps bit 5 and sets the low four but
    // clears bit 4, and gives row 0.
    p.AbilSensoriLambda.Valore = 0x30;
    p.SondaLambda[0].ConfigSonda.Valore = 6;
    p.SondaLambda[1].ConfigSonda.Valore = 9;
    EXPECT_EQ(ecu::ArgomentiTooltipStatoMappa(p).riga, 1);
    // The 6 comes from SondaLambda[0]; the second probe holds 9 so that a wrong index would show.
    EXPECT_EQ(ecu::ArgomentiTooltipStatoMappa(p).statoSonda, 6);
    p.AbilSensoriLambda.Valore = 0x2F;
    EXPECT_EQ(ecu::ArgomentiTooltipStatoMappa(p).riga, 0);
}

} // namespace
