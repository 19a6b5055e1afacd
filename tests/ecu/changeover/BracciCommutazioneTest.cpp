// The read arms of the tank, changeover and actuator-test sets on the request fakes: which
// answers they take, what they leave alone, the list they go on with, the failure path; and
// the actuator-test settings they store.
#include "AmbienteCommutazione.h"

#include "ecu/changeover/BracciCommutazione.h"

using namespace ecu;
using namespace provacommutazione;

namespace {

// Every arm test sets the code of the pending request, and where it matters the active screen,
// then feeds a raw answer through InterpretoLetturaParametri to the arm registered for it. What
// the arm did is read from the parameter records, from the events logged by the screen fake and
// from the counters of the request fake. Three outcomes are told apart: the answer is stored and
// the list goes on or ends, it is dropped without a trace, or it takes the failure path, which
// restarts the time-out and keeps the request code. The final test calls the actuator-test helpers
// directly.
class BracciCommutazioneTest : public AmbienteCommutazione
{
protected:
    void SetUp() override
    {
        AmbienteCommutazione::SetUp();
        RegistroBracciCommutazione(BracciLettura());
        // Started as running, so that an arm which stops the time-out can be told from one that
        // leaves it alone.
        richieste.timeOutAttivo = true;
    }
    void Ricevo(const QByteArray &risposta) { InterpretoLetturaParametri(risposta); }
    // The length is given explicitly and the two values are appended as single bytes, so a zero
    // count or delay stays in the answer.
    static QByteArray RispostaTest(int n, int d) { return QByteArray("\x61\xCD", 2) + char(n) + char(d); }
};

} // namespace

TEST_F(BracciCommutazioneTest, TankAndChangeoverUnderAnotherCode_DroppedAsTheyStand)
{
    struct Caso
    {
        QByteArray risposta;
        int codice;
    };
    // Both answers are well formed; the request code alone is wrong. They are ignored, not treated
    // as failures: the time-out keeps running and is not restarted, so the request really pending
    // can still be answered.
    for (const Caso &c : {Caso{RispostaSerbatoio(), CodiceScritturaSerbatoio}, Caso{RispostaSerbatoio(), 400},
                          Caso{RispostaCommutazione(), CodiceUscitaCommutazione}, Caso{RispostaCommutazione(), 310}}) {
        richieste.codice = c.codice;
        Ricevo(c.risposta);
        EXPECT_EQ(richieste.codice, c.codice);
        EXPECT_TRUE(richieste.timeOutAttivo);
        EXPECT_EQ(richieste.riarmi, 0);
        EXPECT_EQ(richieste.invii, 0);
    }
    EXPECT_TRUE(videata.eventi.empty());
    EXPECT_EQ(p.PuntiSerbatoio[PuntoPieno].Millivolt.Valore, 0);
    EXPECT_EQ(p.ParametriCommutazione[0].Valore, 0);
}

TEST_F(BracciCommutazioneTest, TankRead_StoredShownEndsItsList_WhateverTheScreen)
{
    // A screen unrelated to the tank: unlike the actuator settings, the tank answer is stored
    // whatever screen is active.
    shell::stato().VideataAttiva = shell::CodiceVideata::MenuPrincipale;
    richieste.codice = CodiceLetturaSerbatoio;
    const double prima = orologio.secondsSinceMidnight();
    Ricevo(RispostaSerbatoio());
    // 1049 is not among the words of the answer, which hold 45 and 990 mV and the levels in
    // percent: the millivolts of the 85 % point are computed while decoding.
    EXPECT_EQ(p.PuntiSerbatoio[6].Millivolt.Valore, 1049);
    EXPECT_FALSE(richieste.timeOutAttivo);
    EXPECT_GT(orologio.secondsSinceMidnight(), prima);   // the pause before the next request
    EXPECT_EQ(videata.eventi, (std::vector<std::string>{"SetLetto 182", "VisualizzoDati", "Abilito"}));
    // -1 in both the code and the position marks the list as ended, and sending is allowed again.
    EXPECT_EQ(richieste.codice, -1);
    EXPECT_EQ(richieste.posizioneSequenza, -1);
    EXPECT_TRUE(richieste.possoInviare);
}

TEST_F(BracciCommutazioneTest, ChangeoverRead_GoesOnWithTheNextRequestOfTheList)
{
    richieste.codice = CodiceLetturaCommutazione;
    // One more request waits, so the first answer must cause a send and must not yet show the
    // data. The second answer finds the list empty and ends it.
    richieste.daInviareSequenza = {CodiceLetturaCommutazione};
    Ricevo(RispostaCommutazione(ParoleCommutazione, 150));
    // In the long layout the extra word is the percentage itself and takes the place of the 18th
    // word, which here still holds 29491.
    EXPECT_EQ(p.ParametriCommutazione[17].Valore, 150);
    EXPECT_TRUE(commutazione().CommutazioneEstesa);
    EXPECT_EQ(richieste.invii, 1);
    EXPECT_EQ(videata.eventi, (std::vector<std::string>{"SetLetto 195"}));
    Ricevo(RispostaCommutazione());
    // The layout follows the latest answer: a normal one after a long one takes the flag back.
    EXPECT_FALSE(commutazione().CommutazioneEstesa);
    EXPECT_TRUE(videata.Ha("VisualizzoDati"));
    EXPECT_EQ(richieste.codice, -1);
}

TEST_F(BracciCommutazioneTest, ActuatorSettingsOnAnotherScreenOrCode_TimeOutRestartsAt200)
{
    struct Caso
    {
        int videata, codice;
    };
    // The right screen with the wrong code, then the right code on the wrong screen: the actuator
    // arm needs both. Where the tank and changeover arms drop such an answer silently, this one
    // restarts the time-out.
    for (const Caso &c : {Caso{shell::CodiceVideata::TestAttuatori, CodiceScritturaTest},
                          Caso{shell::CodiceVideata::Serbatoio, CodiceLetturaTest}}) {
        shell::stato().VideataAttiva = c.videata;
        richieste.codice = c.codice;
        // The counter adds up over calls, so it is cleared to count the restarts of one case.
        richieste.riarmi = 0;
        Ricevo(RispostaTest(4, 7));
        EXPECT_EQ(richieste.riarmi, 1);
        EXPECT_EQ(richieste.intervalloTimeOut, TimeOutFallimento);
        EXPECT_EQ(richieste.codice, c.codice);
    }
    // -1 is the mask's value before any settings have been read.
    EXPECT_EQ(testAttuatori().MascheraIniettori, -1);
    EXPECT_EQ(stato().NumeroIniettoriTest, 0);
    EXPECT_TRUE(videata.eventi.empty());
}

TEST_F(BracciCommutazioneTest, ActuatorSettingsRead_MaskDelayAndTheirInitialCopies_NoPause)
{
    shell::stato().VideataAttiva = shell::CodiceVideata::TestAttuatori;
    struct Caso
    {
        int n, d;
        int maschera, ritardo;
    };
    // The mask has one bit per injector: 4 gives 2^4 - 1 = 0x0F and 8 gives 0xFF, while counts of
    // 0 and 9 fall back to 0x01. Delays 1, 7 and 30 are taken as they are; 0 and 31 become 3. The
    // count itself is stored as received, even when the mask falls back.
    const Caso casi[] = {{4, 7, 0x0F, 7}, {8, 30, 0xFF, 30}, {1, 0, 0x01, 3}, {0, 31, 0x01, 3}, {9, 1, 0x01, 1}};
    for (const Caso &c : casi) {
        // A stored answer ends the list and leaves the code at -1, so without setting it again the
        // next case would be refused.
        richieste.codice = CodiceLetturaTest;
        const double prima = orologio.secondsSinceMidnight();
        Ricevo(RispostaTest(c.n, c.d) + char(0x55));   // a further byte is not used
        EXPECT_EQ(stato().NumeroIniettoriTest, c.n);
        EXPECT_EQ(testAttuatori().MascheraIniettori, c.maschera) << c.n;
        EXPECT_EQ(testAttuatori().MascheraIniettoriIniziale, c.maschera) << c.n;
        EXPECT_EQ(testAttuatori().RitardoAttuatori, c.ritardo) << c.d;
        EXPECT_EQ(testAttuatori().RitardoAttuatoriIniziale, c.ritardo) << c.d;
        // The fake clock has not moved, unlike after a tank read, which pauses before the next
        // request.
        EXPECT_EQ(orologio.secondsSinceMidnight(), prima);
        EXPECT_EQ(richieste.codice, -1);
    }
    EXPECT_TRUE(videata.Ha("SetLetto 205"));
    EXPECT_TRUE(videata.Ha("Abilito"));
}

TEST_F(BracciCommutazioneTest, AnswersTooShortForTheirWordsOrTooLong_FailurePath_NothingStored)
{
    shell::stato().VideataAttiva = shell::CodiceVideata::TestAttuatori;
    struct Caso
    {
        QByteArray risposta;
        int codice;
    };
    // The full lengths are 21 bytes for the tank, 44 or 46 for the changeover and 4 for the
    // actuator settings. 45 bytes fit neither changeover layout, whether seen as a normal answer
    // with a byte too many or a long one cut short.
    const Caso casi[] = {
        {RispostaSerbatoio().left(20), CodiceLetturaSerbatoio},
        {RispostaSerbatoio() + char(0), CodiceLetturaSerbatoio},
        {RispostaCommutazione().left(43), CodiceLetturaCommutazione},
        {RispostaCommutazione() + char(0), CodiceLetturaCommutazione},
        {RispostaCommutazione(ParoleCommutazione, 150).left(45), CodiceLetturaCommutazione},
        {RispostaTest(4, 7).left(3), CodiceLetturaTest},
    };
    for (const Caso &c : casi) {
        richieste.codice = c.codice;
        richieste.riarmi = 0;
        Ricevo(c.risposta);
        EXPECT_EQ(richieste.codice, c.codice) << c.risposta.toHex().toStdString();
        // One restart with the failure interval and an unchanged code: the request stays pending
        // and the time-out is left to deal with it.
        EXPECT_EQ(richieste.riarmi, 1);
        EXPECT_EQ(richieste.intervalloTimeOut, TimeOutFallimento);
    }
    EXPECT_EQ(p.PuntiSerbatoio[PuntoPieno].Millivolt.Valore, 0);
    EXPECT_EQ(p.ParametriCommutazione[5].Valore, 0);
    EXPECT_EQ(stato().NumeroIniettoriTest, 0);
    EXPECT_TRUE(videata.eventi.empty());
}

TEST(TestAttuatori, InjectorRowsByCount_WriteOfTheSettings)
{
    const auto righe4 = RigheIniettori(4, false);
    // A count of 9 marks every row as present, so the rows are filled up to NumeroIniettoriMassimo
    // and no further.
    const auto righe9 = RigheIniettori(9, true);
    const auto righe0 = RigheIniettori(0, true);
    for (int i = 0; i < NumeroIniettoriMassimo; ++i) {
        EXPECT_EQ(righe4[std::size_t(i)].presente, i < 4);
        EXPECT_FALSE(righe4[std::size_t(i)].modulare);
        EXPECT_TRUE(righe9[std::size_t(i)].presente);
        EXPECT_TRUE(righe9[std::size_t(i)].modulare);
        EXPECT_FALSE(righe0[std::size_t(i)].presente);
    }
    StatoTestAttuatori t;
    // With the mask still at -1 there is nothing to send, so the result is empty. The second
    // argument picks the initial copies, which stay unset after the current values are given; that
    // is why the same call is empty again below.
    EXPECT_FALSE(PayloadTestAttuatori(t, true));
    t.MascheraIniettori = 0x0D;
    t.RitardoAttuatori = 7;
    EXPECT_EQ(PayloadTestAttuatori(t, false), QByteArray::fromHex("3bcd0d07"));
    EXPECT_FALSE(PayloadTestAttuatori(t, true));
    t.MascheraIniettoriIniziale = 0x07;
    t.RitardoAttuatoriIniziale = 3;
    EXPECT_EQ(PayloadTestAttuatori(t, true), QByteArray::fromHex("3bcd0703"));
    // The delay travels as one byte, and 300 is refused, not cut to its low byte 44.
    t.RitardoAttuatori = 300;
    EXPECT_THROW(PayloadTestAttuatori(t, false), ErroreValore);
}
