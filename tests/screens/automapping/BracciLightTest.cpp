// The light set's arms over stub views: the 0xD0 read on the three screens with its
// acceptance and each screen's end, the enable byte under 272, and the confirmations of the
// 0x7C, 0xD0 and 0xCE writes by code.
#include "AmbienteLight.h"

#include "ecu/Interprete.h"
#include "ecu/reading/LetturaBlocchi.h"

#include <ostream>

using namespace screens;
using namespace provalight;
namespace C = ecu::CodiceLight;
namespace V = shell::CodiceVideata;
using ecu::AperturaMappaLight;

namespace {

// M 2048, Q 100, TON min 150, 1598 cm3, 4 cylinders, factor 1024, 163 0x19, 164 0x22.
QByteArray Risposta(const char *m = "00080000", const char *b164 = "22")
{
    // Multi-byte fields are little-endian: 00 08 00 00 is 0x0800, 2048, and 96 00 is 0x0096, 150.
    // The reply is 20 bytes long with its two header bytes, and the length test cuts and extends
    // it from there, so a changed field width has to keep that total.
    return QByteArray::fromHex("61d0") + QByteArray::fromHex(m) + QByteArray::fromHex("64000000" "9600" "3e06" "0400" "0004" "19")
           + QByteArray::fromHex(b164);
}

// Drives the interpreter by hand. A test sets the request state with InVolo, then feeds in a read
// reply with Leggo or a write confirmation with Confermo. Neither reply carries the request's
// code, so InVolo has to come first, and again before each further reply, since an accepted one
// changes that state.
class BracciLight : public AmbienteLight
{
protected:
    void Leggo(const QByteArray &risposta) { ecu::InterpretoLetturaParametri(risposta); }
    void Confermo(std::uint8_t lid)
    {
        // The explicit length makes this a one-byte array. The identifier follows, so a
        // confirmation is two bytes and says nothing about which request it answers; the arms tell
        // that from richieste.codice.
        QByteArray r("\x7B", 1);
        r += char(lid);
        ecu::ProseguoDopoScrittura(r);
    }
    // A request in flight: its code, the time-out running, sending held.
    void InVolo(int codice)
    {
        // Nothing is sent here. The fields are set directly, so richieste.invii counts only what
        // the code under test sends in answer.
        richieste.codice = codice;
        richieste.timeOutAttivo = true;
        richieste.possoInviare = false;
    }
};

} // namespace

// ---- 0x61 0xD0 ------------------------------------------------------------------------------

TEST_F(BracciLight, Read_AcceptedOnlyByEachScreenWithItsOwnCode)
{
    struct Caso
    {
        int videata, codice;
        bool accettata;
    };
    // Each of the three screens appears once with its own code and once with another's. The last
    // two rows are a screen without such a read and an idle state with code -1.
    const Caso casi[] = {{V::MappaLight, C::LetturaMappaLight, true}, {V::MappaLight, C::LetturaModiLight, false},
                         {V::ModiLight, C::LetturaModiLight, true},   {V::ModiLight, C::LetturaMappaLight, false},
                         {V::Arricchim, C::LetturaArricchim, true},   {V::Arricchim, C::LetturaMappaLight, false},
                         {V::T_Impianto, C::LetturaMappaLight, false}, {V::MenuPrincipale, -1, false}};
    for (const Caso &c : casi) {
        shell::stato().VideataAttiva = c.videata;
        // 7 is a marker that differs from the reply's 2048, so an ignored reply is told from a
        // stored one. It is planted again for each row because an accepted row overwrites it.
        Slot(ecu::SlotLight::M).Valore = 7;
        InVolo(c.codice);
        Leggo(Risposta());
        EXPECT_EQ(Slot(ecu::SlotLight::M).Valore, c.accettata ? 2048 : 7) << c.videata << " " << c.codice;
        // An ignored reply must leave the time-out running, since the request in flight is still
        // unanswered.
        EXPECT_EQ(richieste.timeOutAttivo, !c.accettata) << c.videata << " " << c.codice;
        // The code is compared for ignored replies only, because the end of an accepted read may
        // clear it or replace it with the next request.
        if (!c.accettata) {
            EXPECT_EQ(richieste.codice, c.codice);
        }
    }
}

TEST_F(BracciLight, Read_OfAnotherLength_TakesTheFailurePath_NothingStored)
{
    InFronte(mappa, V::MappaLight);
    Slot(ecu::SlotLight::M).Valore = 7;
    // One byte short and one byte long around the full 20: the length has to match exactly, so a
    // longer reply is not simply read up to its end.
    for (const QByteArray &r : {Risposta().left(19), Risposta() + Hex("00")}) {
        InVolo(C::LetturaMappaLight);
        // The counter grows over both passes, so it is read just before the reply and compared as
        // a difference of one.
        const int riarmi = richieste.riarmi;
        Leggo(r);
        EXPECT_EQ(richieste.riarmi, riarmi + 1);
        // The failure path re-arms the time-out with its own interval and keeps the code, so the
        // request still counts as the one in flight.
        EXPECT_EQ(richieste.intervalloTimeOut, ecu::TimeOutFallimento);
        EXPECT_EQ(richieste.codice, C::LetturaMappaLight);
        EXPECT_EQ(Slot(ecu::SlotLight::M).Valore, 7);
        EXPECT_TRUE(mappa.eventi.empty());
    }
}

// One state of the car at the end of the start reads: the refusal flag and the reply's last byte
// go in, the opening and whether the run starts come out.
struct CasoApertura
{
    // Becomes the suffix of the test's name, so it has to be unique and made of letters, digits or
    // underscores.
    const char *nome;
    double rifiuto;
    const char *b164;
    AperturaMappaLight apertura;
    bool avviata;
};

// googletest finds this through the argument's type, so it has to stay in the same namespace as
// CasoApertura. Without it a failure would print the raw bytes of the struct.
void PrintTo(const CasoApertura &c, std::ostream *os)
{
    *os << c.nome;
}

class AperturaLight : public BracciLight, public ::testing::WithParamInterface<CasoApertura>
{
};

TEST_P(AperturaLight, EndOfTheStartReads_DisplayThenTheOpening_TheStartListStopped)
{
    const CasoApertura &c = GetParam();
    InFronte(mappa, V::MappaLight);
    Slot(ecu::SlotLight::Rifiuto).Valore = c.rifiuto;
    // Planted so that the -1 checked at the end can only come from the code under test.
    kline::stato().SequenzaMessaggi.CodiceLista[0] = C::LetturaMappaLight;
    InVolo(C::LetturaMappaLight);
    Leggo(Risposta("00080000", c.b164));
    // The order matters as well as the content: the data are shown and the screen is given back
    // before the opening is announced.
    EXPECT_EQ(mappa.eventi, (std::vector<std::string>{"VisualizzoDati", "Abilito", "Apertura"}));
    ASSERT_EQ(mappa.aperture.size(), 1u);
    EXPECT_EQ(mappa.aperture[0], c.apertura);
    // Only the Ready row starts the run, at phase 1 and marked as a first start. The other two
    // leave the phase at the 0 of the reset state.
    EXPECT_EQ(s.AcquisizioneLightAttiva, c.avviata);
    EXPECT_EQ(s.FaseLight, c.avviata ? 1 : 0);
    EXPECT_EQ(s.PrimoAvvioLight, c.avviata);
    EXPECT_EQ(richieste.codice, -1);
    EXPECT_TRUE(richieste.possoInviare);
    EXPECT_EQ(richieste.posizioneSequenza, -1);
    // A later link loss does not read the set again over the run.
    EXPECT_EQ(kline::stato().SequenzaMessaggi.CodiceLista[0], -1);
}

// Each other row differs from Ready in a single input: Refused in the flag, NoMapSensor in the
// last byte, 0x20 instead of 0x22. A failing row therefore points to the condition that broke.
INSTANTIATE_TEST_SUITE_P(Stati, AperturaLight,
                         ::testing::Values(CasoApertura{"Refused", 1, "22", AperturaMappaLight::Rifiutata, false},
                                           CasoApertura{"Ready", 0, "22", AperturaMappaLight::Pronta, true},
                                           CasoApertura{"NoMapSensor", 0, "20", AperturaMappaLight::SenzaMAP, false}),
                         [](const auto &info) { return std::string(info.param.nome); });

TEST_F(BracciLight, Read_OnMappaLight_MidList_SendsTheNextStartRead)
{
    InFronte(mappa, V::MappaLight);
    // One more read is waiting, so this reply is not the last. The next one goes out after one
    // pause, and the display, the opening and the run have to wait for the end of the list.
    richieste.daInviareSequenza = {C::LetturaMappaLight};
    InVolo(C::LetturaMappaLight);
    Leggo(Risposta());
    EXPECT_EQ(richieste.invii, 1);
    EXPECT_EQ(orologio.pauseCount(), 1);
    EXPECT_TRUE(mappa.eventi.empty());
    EXPECT_EQ(s.FaseLight, 0);
}

TEST_F(BracciLight, Read_OnModiLight_SlidersQDAndTexts_ThenTheRefusalAtTheQueuesEnd)
{
    struct Caso
    {
        const char *edizione;
        const char *qd, *ton;
        double qdMinimo;
    };
    // TON 150 ticks, M 2048, Q 100: 150 x 2048 / 2^E + 100.
    const Caso casi[] = {{"93", "1300", "0.98", 1300}, {"TKR", "0.68", "1.20", 700}};
    // 150 x 2048 is 307200. For 93 it is divided by 256, giving 1200 + 100 = 1300; for TKR by 512,
    // giving 600 + 100 = 700. The stored number stays 700 although the text shows 0.68.
    for (const Caso &c : casi) {
        shell::ImpostoEdizione(QString::fromLatin1(c.edizione));
        for (double rifiuto : {0.0, 1.0}) {
            InFronte(modi, V::ModiLight);
            // The stub keeps adding to its lists, so both are emptied for each pass; otherwise the
            // check for exactly one refusal call would fail from the second pass on.
            modi.eventi.clear();
            modi.rifiuti.clear();
            Slot(ecu::SlotLight::Rifiuto).Valore = rifiuto;
            // Two different values with opposite signs, so swapped sliders would show. The 30 also
            // enters the base quantity checked below.
            s.CorrezioniLight = {30, -5};
            InVolo(C::LetturaModiLight);
            Leggo(Risposta());
            EXPECT_EQ(modi.minimo, 30);
            EXPECT_EQ(modi.marcia, -5);
            EXPECT_EQ(s.AcquisizioniGas.Portata[0], c.qdMinimo) << c.edizione;
            // The correction of 30 per cent is taken back out: 1300 x 100 / 130 is 1000. For 700
            // the result is about 538.46, hence the floating-point comparison.
            EXPECT_DOUBLE_EQ(s.AcquisizioniGas.Portata[1], c.qdMinimo * 100 / 130) << c.edizione;
            EXPECT_EQ(modi.testi.QDMinimo, QString::fromLatin1(c.qd));
            EXPECT_EQ(modi.testi.M, QStringLiteral("2048"));
            EXPECT_EQ(modi.testi.Q, QStringLiteral("100"));
            EXPECT_EQ(modi.testi.TonMin, QString::fromLatin1(c.ton));
            // The view is told the outcome once in either case, also when there is no refusal, so
            // a refusal shown earlier is withdrawn.
            EXPECT_EQ(modi.rifiuti, std::vector<bool>{rifiuto == 1.0});
            EXPECT_EQ(modi.eventi.back(), rifiuto == 1.0 ? "Rifiutata" : "Libera");
            EXPECT_EQ(richieste.posizioneCoda, -1);
        }
    }
    EXPECT_EQ(QDBaseLight(1300, 30), 1000);
    // At -100 the divisor 100 + correction would be 0. The expected 130000 is 1300 x 100 / 1, so
    // the divisor is held at 1.
    EXPECT_EQ(QDBaseLight(1300, -100), 130000);   // the slider never rests below -99
}

TEST_F(BracciLight, Read_OnModiLight_WithItsOwnChangesPending_TheSavedCopiesStay)
{
    InFronte(modi, V::ModiLight);
    for (bool modificata : {false, true}) {
        // Element 9 marks changes not yet written from this screen. While it is set, the read
        // refreshes Valore but leaves the saved M at 1000, so the pending change can still be told
        // from the saved state.
        shell::stato().VideataModificata[9] = modificata;
        Slot(ecu::SlotLight::M).ValoreSalvato = 1000;
        InVolo(C::LetturaModiLight);
        Leggo(Risposta());
        EXPECT_EQ(Slot(ecu::SlotLight::M).Valore, 2048);
        EXPECT_EQ(Slot(ecu::SlotLight::M).ValoreSalvato, modificata ? 1000 : 2048);
        EXPECT_EQ(Slot(ecu::SlotLight::ConfigSensori).ValoreSalvato, 0x22);
    }
}

TEST_F(BracciLight, Read_OnTheSelfAdaptivityScreen_MAndQIntoBothCopies_TheListGoesOn)
{
    shell::stato().VideataAttiva = V::Arricchim;
    richieste.daInviareSequenza = {C::LetturaArricchim};
    InVolo(C::LetturaArricchim);
    // Four 0xFF bytes must come out as -1, not 4294967295: M is read as a signed 32-bit number.
    Leggo(Risposta("ffffffff"));
    const auto &v = p.ValoriAutoadattativita;
    EXPECT_EQ(v[0].Valore, -1);
    EXPECT_EQ(v[0].ValoreSalvato, -1);
    EXPECT_EQ(v[1].Valore, 100);
    EXPECT_EQ(v[1].ValoreSalvato, 100);
    EXPECT_EQ(richieste.codice, C::LetturaArricchim);
    // The waiting read has the same code as the one just answered, so the code alone would not
    // show that the list went on; the send count does.
    EXPECT_EQ(richieste.invii, 1);
}

// ---- 0x61 0xBC 0x40 -------------------------------------------------------------------------

TEST_F(BracciLight, EnableByteUnder272_ValoreAndValoreSalvatoOnly)
{
    struct Caso
    {
        int byte;
        double tabella, autoadattativita;
    };
    // By the byte's masks: bits 4 to 7 set read both off.
    const Caso casi[] = {{0x0F, 1, 1}, {0x0A, 0, 1}, {0x05, 1, 0}, {0x15, 0, 0}, {0x1F, 0, 0}, {0x25, 0, 0}, {0x00, 0, 0}};
    // 0x05 turns on the table alone, 0x0A the self-adaptivity alone and 0x0F both. 0x15 is 0x05
    // with bit 4 added and gives 0 for both.
    for (const Caso &c : casi) {
        // 9 is a value the enable byte cannot produce, so a write to either of these two copies
        // would show.
        for (auto &r : p.AbilArricchimento)
            r.ValorePrecedente = r.ValoreFile = 9;
        richieste.daInviareSequenza = {C::LetturaMappaLight};
        InVolo(C::LetturaMappaLight);
        QByteArray r = Hex("61bc40");
        r += char(c.byte);
        Leggo(r);
        EXPECT_EQ(p.AbilArricchimento[0].Valore, c.tabella) << c.byte;
        EXPECT_EQ(p.AbilArricchimento[0].ValoreSalvato, c.tabella) << c.byte;
        EXPECT_EQ(p.AbilArricchimento[1].Valore, c.autoadattativita) << c.byte;
        EXPECT_EQ(p.AbilArricchimento[1].ValoreSalvato, c.autoadattativita) << c.byte;
        EXPECT_EQ(p.AbilArricchimento[0].ValorePrecedente, 9);
        EXPECT_EQ(p.AbilArricchimento[1].ValoreFile, 9);
        EXPECT_EQ(richieste.codice, C::LetturaMappaLight);   // the next start read went out
    }
    EXPECT_EQ(ecu::statoLettura().BloccoMappa, 0x40);
    EXPECT_EQ(ecu::statoLettura().RigaMappa, 0);
}

TEST_F(BracciLight, EnableByte_WithoutExactlyItsByte_FailurePath_AnotherRowStoresNothing_AnotherCodeIgnored)
{
    p.AbilArricchimento[0].Valore = 7;
    // No data byte, then two: the row under 0x40 is accepted with exactly one.
    for (const char *r : {"61bc40", "61bc400f00"}) {
        InVolo(C::LetturaMappaLight);
        const int riarmi = richieste.riarmi;
        Leggo(Hex(r));
        EXPECT_EQ(richieste.riarmi, riarmi + 1) << r;
        EXPECT_EQ(p.AbilArricchimento[0].Valore, 7) << r;
    }
    InVolo(C::LetturaMappaLight);
    // A full row of 32 bytes under 0x10 is a good answer, so the time-out stops. Its bytes are
    // 0x05, which would set the table flag to 1 if they were taken for the enable byte.
    Leggo(Hex("61bc10") + QByteArray(32, '\x05'));
    EXPECT_EQ(p.AbilArricchimento[0].Valore, 7);
    EXPECT_FALSE(richieste.timeOutAttivo);
    // The bytes are valid this time and only the code in flight is wrong, so the reply is ignored
    // and the time-out runs on.
    InVolo(C::LetturaArricchim);
    Leggo(Hex("61bc400f"));
    EXPECT_EQ(p.AbilArricchimento[0].Valore, 7);
    EXPECT_TRUE(richieste.timeOutAttivo);
}

// ---- confirmations ---------------------------------------------------------------------------

TEST_F(BracciLight, Correction270_StepsBack_NoFurtherWrite_ScreenGivenBack)
{
    InFronte(mappa, V::MappaLight);
    // Not a plain minus one: 5 and 101 go down to 4 and 100, while 99 goes up to 100.
    for (auto [prima, dopo] : {std::pair{5, 4}, std::pair{101, 100}, std::pair{99, 100}}) {
        s.FaseLight = prima;
        richieste.daInviareCoda = {C::Correzione};   // never sent
        InVolo(C::Correzione);
        Confermo(ecu::LidCorrezioneLight);
        EXPECT_EQ(s.FaseLight, dopo);
        EXPECT_EQ(richieste.invii, 0);
        EXPECT_EQ(richieste.codice, -1);
        EXPECT_TRUE(richieste.possoInviare);
        EXPECT_FALSE(richieste.timeOutAttivo);
        EXPECT_EQ(mappa.eventi.back(), "Abilito");
    }
    // One pause for each of the three confirmations, although none of them is followed by a send.
    EXPECT_EQ(orologio.pauseCount(), 3);
}

TEST_F(BracciLight, FurtherQueuedWrite_SentAndNothingElseMayGoOut)
{
    InFronte(mappa, V::MappaLight);
    // A waiting write comes before the end of the current one, whichever identifier is confirmed:
    // the phase stays at 90 and the screen is not given back until the queue is empty.
    for (std::uint8_t lid : {ecu::LidCorrezioneLight, ecu::LidLight, ecu::LidComandoCommutatore}) {
        s.FaseLight = 90;
        richieste.daInviareCoda = {C::FineFase};
        InVolo(C::FineFase);
        Confermo(lid);
        EXPECT_EQ(richieste.codice, C::FineFase) << int(lid);
        EXPECT_FALSE(richieste.possoInviare) << int(lid);
        EXPECT_EQ(s.FaseLight, 90);
        EXPECT_TRUE(mappa.eventi.empty());
    }
}

TEST_F(BracciLight, PhaseEnd271_WhicheverOfTheCorrectionOrTheLineIsLast)
{
    InFronte(mappa, V::MappaLight);
    struct Caso
    {
        int prima, dopo;
        const char *chiave;
    };
    // Phases 90, 104, 114 and 124 move on to the next round value. 102 goes straight to 130, and
    // like 124 it brings no message.
    const Caso casi[] = {{90, 100, "SEGNALAZIONE.3"}, {104, 110, "SEGNALAZIONE.4"}, {114, 120, "SEGNALAZIONE.5"},
                         {124, 130, nullptr}, {102, 130, nullptr}};
    // The correction and the line may be confirmed in either order, so the last of the two has to
    // give the same step under both identifiers.
    for (std::uint8_t lid : {ecu::LidLight, ecu::LidCorrezioneLight}) {
        for (const Caso &c : casi) {
            mappa.eventi.clear();
            mappa.passi.clear();
            s.FaseLight = c.prima;
            InVolo(C::FineFase);
            Confermo(lid);
            EXPECT_EQ(s.FaseLight, c.dopo);
            ASSERT_EQ(mappa.passi.size(), 1u);
            EXPECT_EQ(mappa.passi[0].fase, c.dopo);
            // A missing message is turned into an empty string on both sides, so that a null key
            // can be compared too.
            EXPECT_STREQ(mappa.passi[0].segnalazione ? mappa.passi[0].segnalazione : "", c.chiave ? c.chiave : "");
            // The switch to gas belongs to the step from 90 to 100 alone.
            EXPECT_EQ(mappa.passi[0].commutoAGas, c.prima == 90);
            EXPECT_EQ(mappa.eventi, (std::vector<std::string>{"Abilito", "PassoFase", "PulsantiA"}));
            EXPECT_EQ(richieste.codice, -1);
            EXPECT_TRUE(richieste.possoInviare);
        }
    }
    shell::stato().ProceduraGuidataAttiva = true;
    // The loop above left the phase at 130, so it is set back to one that steps. Under the guided
    // procedure the buttons come through a different call of the view.
    s.FaseLight = 90;
    InVolo(C::FineFase);
    Confermo(ecu::LidLight);
    EXPECT_TRUE(mappa.Ha("PulsantiAGuidata"));
}

TEST_F(BracciLight, SwitchCommand271_ScreenGivenBack_NoPhaseStep)
{
    InFronte(mappa, V::MappaLight);
    // The code is the same as for a phase end, but the identifier is the switch command's: the
    // screen is given back and the phase must stay at 100.
    s.FaseLight = 100;
    InVolo(C::FineFase);
    Confermo(ecu::LidComandoCommutatore);
    EXPECT_EQ(s.FaseLight, 100);
    EXPECT_EQ(mappa.eventi, std::vector<std::string>{"Abilito"});
    EXPECT_EQ(richieste.codice, -1);
    EXPECT_TRUE(richieste.possoInviare);
}

TEST_F(BracciLight, Exit273_ClosesWhicheverWriteIsLast_SaveScreenOutsideTheGuidedInstallationWithElement10)
{
    InFronte(mappa, V::MappaLight);
    struct Caso
    {
        bool guidata, elemento10;
        const char *uscita;
    };
    // The guided procedure decides first: with it on, both values of element 10 give the same
    // exit. Element 10 adds the save screen only when it is off.
    const Caso casi[] = {{false, false, "Uscita"}, {false, true, "Uscita SalvaORB"},
                         {true, true, "Uscita guidata"}, {true, false, "Uscita guidata"}};
    for (std::uint8_t lid : {ecu::LidLight, ecu::LidCorrezioneLight}) {
        for (const Caso &c : casi) {
            mappa.eventi.clear();
            shell::stato().ProceduraGuidataAttiva = c.guidata;
            shell::stato().VideataModificata[10] = c.elemento10;
            InVolo(C::UscitaMappaLight);
            Confermo(lid);
            EXPECT_EQ(mappa.eventi, (std::vector<std::string>{"Abilito", c.uscita})) << int(lid);
            EXPECT_EQ(richieste.codice, -1);
            EXPECT_TRUE(richieste.possoInviare);
        }
    }
}

TEST_F(BracciLight, MapSensorWrite274_StartsTheRun)
{
    InFronte(mappa, V::MappaLight);
    InVolo(C::AvvioMappaLight);
    Confermo(ecu::LidLight);
    EXPECT_TRUE(s.AcquisizioneLightAttiva);
    // The same active flag and phase 1 as when the opening finds the set ready, so the run begins
    // alike by either way.
    EXPECT_EQ(s.FaseLight, 1);
    EXPECT_EQ(mappa.eventi, std::vector<std::string>{"Abilito"});
    EXPECT_EQ(richieste.codice, -1);
}

TEST_F(BracciLight, ModiLightWrites_281Stays_282Closes_ForTheLineAndTheSwitchCommand)
{
    InFronte(modi, V::ModiLight);
    for (std::uint8_t lid : {ecu::LidLight, ecu::LidComandoCommutatore}) {
        // Both codes give the screen back; only 282 then closes the menu, and in that order.
        for (auto [codice, eventi] : {std::pair{C::ModificaModiLight, std::vector<std::string>{"Abilito"}},
                                      std::pair{C::UscitaModiLight, std::vector<std::string>{"Abilito", "ChiudoMenu"}}}) {
            modi.eventi.clear();
            InVolo(codice);
            Confermo(lid);
            EXPECT_EQ(modi.eventi, eventi) << int(lid) << " " << codice;
            EXPECT_EQ(richieste.codice, -1);
            EXPECT_TRUE(richieste.possoInviare);
        }
    }
}

TEST_F(BracciLight, ConfirmationsOfOtherCodes_Ignored_TheTimeOutRunningOn)
{
    InFronte(mappa, V::MappaLight);
    // 90 is a phase that a confirmed phase end would move to 100, so a confirmation wrongly
    // accepted would show in the check at the end.
    s.FaseLight = 90;
    // Read codes, codes that belong to another identifier, numbers no arm here takes and the idle
    // -1. Acceptance depends on the pair: AvvioMappaLight is taken under LidLight but not under
    // LidCorrezioneLight.
    const std::pair<std::uint8_t, int> casi[] = {
        {ecu::LidLight, C::LetturaMappaLight},       {ecu::LidLight, C::LetturaModiLight},
        {ecu::LidLight, C::Correzione},              {ecu::LidLight, 275},
        {ecu::LidCorrezioneLight, C::AvvioMappaLight}, {ecu::LidCorrezioneLight, C::ModificaModiLight},
        {ecu::LidComandoCommutatore, C::UscitaMappaLight}, {ecu::LidComandoCommutatore, 420},
        {ecu::LidLight, -1}};
    for (auto [lid, codice] : casi) {
        InVolo(codice);
        Confermo(lid);
        // Sending stays held and the time-out keeps running, so a stray confirmation cannot
        // release the line while the real answer is still awaited.
        EXPECT_TRUE(richieste.timeOutAttivo) << int(lid) << " " << codice;
        EXPECT_EQ(richieste.codice, codice);
        EXPECT_FALSE(richieste.possoInviare);
    }
    EXPECT_EQ(s.FaseLight, 90);
    EXPECT_FALSE(s.AcquisizioneLightAttiva);
    EXPECT_TRUE(mappa.eventi.empty());
}
