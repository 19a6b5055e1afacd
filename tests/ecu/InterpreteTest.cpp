/*
 * Exercises the dispatch of ECU answers to handlers ("arms") registered per LID, in separate
 * tables for read answers, write confirmations and data-definition answers. A test registers arms,
 * sets the request state in richieste (current code, lists still to send), feeds a raw answer to
 * an interpreter and checks the answer time-out, the code, the sends and the screen events. An arm
 * accepts with Gestita, declines with NonMia or throws, and each outcome leaves the time-out and
 * the code in a different state. The remaining tests cover the field reader Risposta and the arms
 * that CreoBraccio builds from a FormaBraccio.
 */
#include "Ambiente.h"

#include "ecu/Interprete.h"

namespace {

using ecu::Esito;
using ecu::Lista;
using ecu::Risposta;

class Interprete : public ecutest::AmbienteEcu
{
protected:
    // An arm of the common shape on LID 0xEE, accepting code 250 of the read list.
    void RegistroBraccioLista()
    {
        // The arm holds a pointer to the fixture, so it is valid only while that test object
        // lives. It reads richieste when the answer arrives, which lets a test register first and
        // choose the code afterwards.
        ecu::BracciLettura().Registro(0xEE, [this](const Risposta &r) {
            // The code is tested before anything is touched, so a declined answer leaves the timer
            // and letti as they were.
            if (richieste.codice != 250)
                return Esito::NonMia;
            // The time-out stops before the field is read. If the read then throws on a short
            // answer, the failure path has to start the time-out again.
            richieste.FermoTimeOut();
            // Positions count from 1 with 0x61 as byte 1, so this is the word after the LID: bytes
            // 34 12 give 0x1234.
            letti.push_back(r.SenzaSegno(3, 2));
            // ProseguoLista returns false when the list has nothing more to send. Only then is the
            // list concluded, which frees the sending and refreshes the screen.
            if (!ecu::ProseguoLista(Lista::SequenzaMessaggi))
                ecu::ConcludoLista(Lista::SequenzaMessaggi);
            return Esito::Gestita;
        });
    }
    std::vector<std::uint32_t> letti;
};

TEST_F(Interprete, AnswerWithoutArm_ChangesNothingAndTimerKeepsRunning)
{
    richieste.codice = 250;
    // The list has an entry left, so an answer wrongly taken as accepted would show up as a send
    // or a moved position.
    richieste.daInviareSequenza = {250};
    // Four ways to find no arm: an unregistered LID with data, another without data, a frame that
    // ends before its LID, and an empty answer. The short ones must not count as failures, which
    // would close files and set the interval to 200.
    for (const QByteArray &risposta : {Byte({0x61, 0xEE, 1, 2}), Byte({0x61, 0x10}), Byte({0x61}), QByteArray()}) {
        ecu::InterpretoLetturaParametri(risposta);
        ecu::ProseguoDopoScrittura(risposta);
        ecu::GestiscoDefinizioneDati(risposta);
    }
    EXPECT_EQ(richieste.codice, 250);
    EXPECT_TRUE(richieste.timeOutAttivo);
    EXPECT_EQ(richieste.intervalloTimeOut, 2000);
    EXPECT_EQ(richieste.invii, 0);
    EXPECT_EQ(richieste.posizioneSequenza, 0);
    EXPECT_FALSE(richieste.possoInviare);
    EXPECT_EQ(richieste.fileChiusi, 0);
    EXPECT_TRUE(videata.eventi.empty());
}

TEST_F(Interprete, ArmWithAnotherCode_IsDroppedLikeNoArm)
{
    RegistroBraccioLista();
    // The arm registered for 0xEE accepts only 250, so it returns NonMia before stopping the
    // timer.
    richieste.codice = 300;
    ecu::InterpretoLetturaParametri(Byte({0x61, 0xEE, 1, 0}));
    EXPECT_TRUE(letti.empty());
    EXPECT_TRUE(richieste.timeOutAttivo);
    EXPECT_EQ(richieste.codice, 300);
}

TEST_F(Interprete, AcceptedAnswerMidList_PausesAndSendsTheNextRequest)
{
    RegistroBraccioLista();
    richieste.codice = 250;
    // One entry is still to be sent, so ProseguoLista succeeds and the arm never reaches
    // ConcludoLista.
    richieste.daInviareSequenza = {250};
    ecu::InterpretoLetturaParametri(Byte({0x61, 0xEE, 0x34, 0x12}));
    EXPECT_EQ(letti, (std::vector<std::uint32_t>{0x1234}));
    EXPECT_EQ(richieste.invii, 1);
    EXPECT_EQ(orologio.pauseCount(), 1);
    // The pause is counted on the fake clock, 0.02 s before the next request, so the test itself
    // does not wait.
    EXPECT_DOUBLE_EQ(orologio.pausedSeconds(), 0.02);
    EXPECT_EQ(richieste.codice, 250);
    // Sending stays blocked because the new request is now waiting for its answer.
    EXPECT_FALSE(richieste.possoInviare);
    EXPECT_TRUE(videata.eventi.empty());
}

TEST_F(Interprete, LastAnswerOfList_HandsTheScreenBack)
{
    RegistroBraccioLista();
    richieste.codice = 250;
    // No list was filled in this test, so ProseguoLista has nothing to send and the arm concludes.
    // Code and position go to -1, the mark for no request and no list running.
    ecu::InterpretoLetturaParametri(Byte({0x61, 0xEE, 1, 0}));
    EXPECT_EQ(richieste.codice, -1);
    EXPECT_EQ(richieste.posizioneSequenza, -1);
    EXPECT_TRUE(richieste.possoInviare);
    EXPECT_EQ(richieste.puntatoreRipristinato, 1);
    EXPECT_FALSE(richieste.timeOutAttivo);
    // The order matters to the comparison: the data is shown first and the screen is enabled
    // afterwards.
    EXPECT_EQ(videata.eventi, (std::vector<std::string>{"VisualizzoDati", "Abilito"}));
}

struct CasoFallimento
{
    const char *cosa;
    QByteArray risposta;
};

TEST_F(Interprete, ThrowingArm_TakesTheFailurePath)
{
    RegistroBraccioLista();   // reads a word at 3..4: a short answer throws
    // The return type is spelled out because the body only throws. Deduced, it would be void,
    // which does not fit a handler that returns Esito.
    ecu::BracciLettura().Registro(0xEF, [this](const Risposta &) -> Esito {
        // The code is changed before the throw so that the test can see it put back: 250 goes in,
        // the arm makes it 999, and 250 is expected afterwards.
        richieste.codice = 999;
        throw std::runtime_error("file error");
    });
    const CasoFallimento casi[] = {
        {"answer shorter than its layout", Byte({0x61, 0xEE, 1})},
        {"arm error after changing the code", Byte({0x61, 0xEF})},
    };
    for (const CasoFallimento &c : casi) {
        richieste.codice = 250;
        // Starting with the time-out off means that finding it on afterwards proves the failure
        // path started it.
        richieste.timeOutAttivo = false;
        richieste.fileChiusi = 0;
        ecu::InterpretoLetturaParametri(c.risposta);
        EXPECT_EQ(richieste.codice, 250) << c.cosa;
        EXPECT_EQ(richieste.fileChiusi, 1) << c.cosa;
        EXPECT_TRUE(richieste.timeOutAttivo) << c.cosa;
        EXPECT_EQ(richieste.intervalloTimeOut, 200) << c.cosa;
        EXPECT_FALSE(richieste.possoInviare) << c.cosa;
    }
    // In the short answer the throw comes while the argument of push_back is being evaluated, so
    // no value is stored.
    EXPECT_TRUE(letti.empty());
}

TEST_F(Interprete, WriteConfirmationFailure_ClosesFilesDataDefinitionFailureDoesNot)
{
    // One arm serves both tables. The answers below have two bytes, so reading byte 3 throws
    // before either result can be returned.
    for (auto *registro : {&ecu::BracciScrittura(), &ecu::BracciDefinizione()})
        registro->Registro(0xEF, [](const Risposta &r) { return r.Byte(3) ? Esito::Gestita : Esito::NonMia; });
    richieste.codice = 301;
    ecu::ProseguoDopoScrittura(Byte({0x7B, 0xEF}));
    EXPECT_EQ(richieste.fileChiusi, 1);
    EXPECT_EQ(richieste.intervalloTimeOut, 200);
    // Set back to 2000 so that the 200 checked next can only come from the data-definition call.
    richieste.intervalloTimeOut = 2000;
    ecu::GestiscoDefinizioneDati(Byte({0x6C, 0xEF}));
    // The count is still the 1 of the write confirmation: a failed data definition shortens the
    // time-out but closes no file.
    EXPECT_EQ(richieste.fileChiusi, 1);
    EXPECT_EQ(richieste.intervalloTimeOut, 200);
    EXPECT_EQ(richieste.codice, 301);
}

TEST_F(Interprete, ArmThatRestartsOnRefusal_HandsOverAt200msWithCodeKept)
{
    // Code 250 is not 420, so the arm returns the result of RiarmoDopoRifiuto as its own. One
    // restart in total is expected, so the dispatcher must not add a second one after it.
    ecu::BracciLettura().Registro(0xEE, [this](const Risposta &) {
        if (richieste.codice != 420)
            return ecu::RiarmoDopoRifiuto();
        richieste.FermoTimeOut();
        return Esito::Gestita;
    });
    richieste.codice = 250;
    ecu::InterpretoLetturaParametri(Byte({0x61, 0xEE}));
    EXPECT_EQ(richieste.codice, 250);
    EXPECT_EQ(richieste.riarmi, 1);
    EXPECT_EQ(richieste.intervalloTimeOut, 200);
    EXPECT_TRUE(richieste.timeOutAttivo);
    EXPECT_EQ(richieste.fileChiusi, 0);
}

TEST_F(Interprete, ArmsOfOneLid_AreTriedInOrderUntilOneAccepts)
{
    // The arms hold this local vector by reference, so they may be called only while this test
    // runs.
    std::vector<int> provati;
    ecu::BracciLettura().Registro(0xEE, [&](const Risposta &) { provati.push_back(1); return Esito::NonMia; });
    ecu::BracciLettura().Registro(0xEE, [&](const Risposta &) { provati.push_back(2); return Esito::Gestita; });
    ecu::BracciLettura().Registro(0xEE, [&](const Risposta &) { provati.push_back(3); return Esito::Gestita; });
    ecu::InterpretoLetturaParametri(Byte({0x61, 0xEE}));
    // Arm 1 declines, arm 2 accepts, and arm 3 is not called although it would accept too.
    EXPECT_EQ(provati, (std::vector<int>{1, 2}));
}

// An arm that stops the answer time-out and then declines, with no other arm taking the
// answer, does not leave the request in flight without its time-out: restarted at 200 ms
// with the code kept. A later arm that takes the answer keeps it stopped.
TEST_F(Interprete, ArmThatStopsTheTimerAndDeclines_TimerComesBackAt200ms)
{
    ecu::BracciLettura().Registro(0xEE, [this](const Risposta &) {
        richieste.FermoTimeOut();
        return Esito::NonMia;
    });
    richieste.codice = 250;
    ecu::InterpretoLetturaParametri(Byte({0x61, 0xEE}));
    EXPECT_TRUE(richieste.timeOutAttivo);
    EXPECT_EQ(richieste.intervalloTimeOut, ecu::TimeOutFallimento);
    EXPECT_EQ(richieste.riarmi, 1);
    EXPECT_EQ(richieste.codice, 250);

    // This arm is added behind the declining one, which still runs first and stops the timer.
    // Since the answer is now taken, riarmi stays at the 1 left by the first answer.
    ecu::BracciLettura().Registro(0xEE, [](const Risposta &) { return Esito::Gestita; });
    ecu::InterpretoLetturaParametri(Byte({0x61, 0xEE}));
    EXPECT_FALSE(richieste.timeOutAttivo);
    EXPECT_EQ(richieste.riarmi, 1);
}

TEST_F(Interprete, LiveDataLids_AreTheTwelveOfTheLiveInterpreter)
{
    int vive = 0;
    // The counter is an int because a std::uint8_t would wrap from 255 to 0 and never reach 256.
    for (int lid = 0; lid < 256; ++lid)
        vive += ecu::LidDatiTempoReale(std::uint8_t(lid));
    EXPECT_EQ(vive, 12);
    EXPECT_TRUE(ecu::LidDatiTempoReale(0xEF));
    EXPECT_FALSE(ecu::LidDatiTempoReale(0xA7));
    EXPECT_FALSE(ecu::LidDatiTempoReale(0xA5));
}

TEST(RispostaTest, FieldsAreReadLeastSignificantFirstAndNeverPastTheEnd)
{
    // Twelve bytes, with positions counted from 1. Bytes 3 and 4 are 00 80, which is 0x8000
    // unsigned and -32768 signed; bytes 9 to 12 are 12 34 56 78, which read as 0x78563412.
    const ecu::Risposta r(QByteArray::fromHex("61F000800100FFFF12345678"));
    EXPECT_EQ(r.Lid(), 0xF0);
    EXPECT_EQ(r.SenzaSegno(3, 2), 0x8000u);
    EXPECT_EQ(r.ConSegno16(3), -32768);
    EXPECT_EQ(r.ConSegno16(5), 1);
    EXPECT_EQ(r.ConSegno16(7), -1);
    EXPECT_EQ(r.SenzaSegno(9, 4), 0x78563412u);
    EXPECT_EQ(r.SenzaSegno(12, 1), 0x78u);
    // Byte 12 is the last, so a two-byte field starting there would need byte 13. Position 0 is
    // refused as well, because counting starts at 1.
    EXPECT_THROW(r.SenzaSegno(12, 2), ecu::ErroreRisposta);
    EXPECT_THROW(r.Byte(13), ecu::ErroreRisposta);
    EXPECT_THROW(r.Byte(0), ecu::ErroreRisposta);
    // RichiedoLunghezza refuses a frame shorter than asked. The exact form also refuses a longer
    // one, as the 11 below shows with these 12 bytes.
    EXPECT_THROW(r.RichiedoLunghezza(13), ecu::ErroreRisposta);
    EXPECT_NO_THROW(r.RichiedoLunghezzaEsatta(12));
    EXPECT_THROW(r.RichiedoLunghezzaEsatta(11), ecu::ErroreRisposta);
    // Bytes 00 00 00 80 make 0x80000000, the lowest signed 32-bit value.
    EXPECT_EQ(ecu::Risposta(QByteArray::fromHex("61F000000080")).ConSegno32(3), -2147483648.0);
}

} // namespace

namespace {

// One row of the table below. The fields from memorizzoPrima to codice are inputs and those from
// accettata to riarmi are the expected outcome. Rows are filled by position, so the field order
// must match them.
struct CasoFormaRisposta
{
    const char *cosa;
    bool memorizzoPrima;
    bool riarmo;
    int videata;
    int codice;
    bool accettata;
    bool decodificata;
    int riarmi;
};

class FormaComune : public ecutest::AmbienteEcu
{
};

TEST_F(FormaComune, AcceptanceDecodingAndRefusalFollowTheArmsShape)
{
    // The arm wants screen 10 and code 420. The fourth row has the right screen but code 999: with
    // memorizzoPrimaDelTest set it is decoded once, then refused, and restarted because
    // riarmoSeRifiutata is set.
    const CasoFormaRisposta casi[] = {
        {"accepted", false, false, 10, 420, true, true, 0},
        {"other code dropped", false, false, 10, 421, false, false, 0},
        {"other screen restarts", false, true, 9, 420, false, false, 1},
        {"store-then-test stores even when refused", true, true, 10, 999, false, true, 1},
        {"store-then-test accepted", true, true, 10, 420, true, true, 0},
    };
    for (const CasoFormaRisposta &c : casi) {
        SCOPED_TRACE(c.cosa);
        // Arms on one LID add up and are tried in order. Without this, the arm of the previous row
        // would run first and use counters that no longer exist.
        ecu::AzzeroBracci();
        int decodifiche = 0, fini = 0;
        ecu::FormaBraccio forma;
        forma.videata = 10;
        forma.codici = {420};
        forma.riarmoSeRifiutata = c.riarmo;
        forma.memorizzoPrimaDelTest = c.memorizzoPrima;
        // Byte 3 of the answer sent below is 1, so the sum equals the number of decodings.
        forma.decodifico = [&](const ecu::Risposta &r) { decodifiche += r.Byte(3); };
        forma.fine = [&] { ++fini; };
        ecu::BracciLettura().Registro(0xC5, ecu::CreoBraccio(forma));

        shell::stato().VideataAttiva = c.videata;
        richieste.codice = c.codice;
        // The same request state is used by all rows, so what the previous row left (a restart, a
        // stopped timer, a freed send, screen events) is undone here.
        richieste.riarmi = 0;
        richieste.timeOutAttivo = true;
        richieste.possoInviare = false;
        videata.eventi.clear();
        ecu::InterpretoLetturaParametri(Byte({0x61, 0xC5, 1}));

        EXPECT_EQ(decodifiche, c.decodificata ? 1 : 0);
        EXPECT_EQ(fini, c.accettata ? 1 : 0);
        EXPECT_EQ(richieste.riarmi, c.riarmi);
        EXPECT_EQ(richieste.possoInviare, c.accettata);
        EXPECT_EQ(richieste.codice, c.accettata ? -1 : c.codice);
        // An accepted answer stops the time-out. A refused one leaves it running; for a row that
        // stores first this is expected only with a restart, as in the fourth row, where riarmi is
        // 1.
        EXPECT_EQ(richieste.timeOutAttivo, !c.accettata && (!c.memorizzoPrima || c.riarmi > 0));
    }
}

TEST_F(FormaComune, ArmOnTheWriteQueueWithoutPause_ContinuesTheQueue)
{
    // The screen, decodifico and fine are left at their defaults, and the answer must still be
    // accepted on its code alone.
    ecu::FormaBraccio forma;
    forma.codici = {550};
    forma.lista = ecu::Lista::CodaMessaggi;
    forma.pausa = false;
    ecu::BracciLettura().Registro(0xD9, ecu::CreoBraccio(forma));
    richieste.codice = 550;
    // One entry is queued: the first answer sends it, and the second finds the queue used up, so
    // the position becomes -1 and the screen is handed back.
    richieste.daInviareCoda = {550};
    ecu::InterpretoLetturaParametri(Byte({0x61, 0xD9}));
    EXPECT_EQ(richieste.invii, 1);
    EXPECT_EQ(orologio.pauseCount(), 0);
    ecu::InterpretoLetturaParametri(Byte({0x61, 0xD9}));
    EXPECT_EQ(richieste.posizioneCoda, -1);
    EXPECT_EQ(videata.eventi, (std::vector<std::string>{"VisualizzoDati", "Abilito"}));
}

} // namespace
