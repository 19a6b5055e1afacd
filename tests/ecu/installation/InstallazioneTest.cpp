// Decoding of the installation, breakpoint and injector answers, and the arms that serve the
// installation screen's start reads.
#include "ecu/Ambiente.h"

#include "ecu/installation/Installazione.h"
#include "shell/Conversioni.h"

#include <QList>

#include <cmath>

using namespace ecu;

namespace {

// A payload 0x61 + LID followed by 16-bit words, least significant byte first.
QByteArray Parole(std::uint8_t lid, std::initializer_list<int> parole)
{
    QByteArray b;
    b += char(0x61);
    b += char(lid);
    for (int w : parole) {
        // The mask cuts each int to 16 bits, so 0xFFFE leaves as the bytes FE FF and a negative
        // argument would leave as its two's complement.
        b += char(w & 0xFF);
        b += char((w >> 8) & 0xFF);
    }
    return b;
}

// The length follows from the sensor list: two header bytes, five single bytes, the displacement
// as a word, the cylinder count, then two bytes a sensor, so 10 + 2n. Ten sensors give the 30
// bytes the decoder accepts; the refusal test passes nine or eleven to get 28 or 32.
QByteArray RispostaImpianto(int tipo, int segnale, int abil, int config, int commutatore, int cilindrata,
                            int cilindri, std::initializer_list<int> sensori)
{
    QByteArray b;
    b += char(0x61);
    b += char(LidImpianto);
    for (int v : {tipo, segnale, abil, config, commutatore})
        b += char(v);
    b += char(cilindrata & 0xFF);
    // The shift binds tighter than the mask, so this is the high byte: 1600 is 0x0640 and goes out
    // as 40 06.
    b += char(cilindrata >> 8 & 0xFF);
    b += char(cilindri);
    for (int w : sensori) {
        b += char(w & 0xFF);
        b += char(w >> 8 & 0xFF);
    }
    return b;
}

// The 51 words are three axes of 17 in a row: engine speed from word 0, MAP from word 17, throttle
// from word 34. Only the cells the tests look at are parameters; the others go out as 0. With the
// two header bytes the answer is 104 bytes long.
QByteArray RispostaLimiti(int giri0, int giri16, int map0, int tps0, int tps1, int tps2, int tps3)
{
    QList<int> parole(51, 0);
    parole[0] = giri0;
    parole[16] = giri16;
    parole[17] = map0;
    parole[34] = tps0;
    parole[35] = tps1;
    parole[36] = tps2;
    parole[37] = tps3;
    // An empty word list yields just the two header bytes, to which the words are appended below.
    QByteArray b = Parole(LidLimiti, {});
    for (int w : parole) {
        b += char(w & 0xFF);
        b += char(w >> 8 & 0xFF);
    }
    return b;
}

// Field n sits at bytes 2 + 2n and 3 + 2n and holds 100 + n, except for the three fields that
// probe a conversion: 1 is negative as a signed word, 15 is the caller's tick count, 21 has its
// top bit set. All 22 fields make 46 bytes; 44 leaves out field 21, and an odd length cuts a word
// in half.
QByteArray RispostaIniettori(int speedUpMax, int lunghezza)
{
    QByteArray b = Parole(LidIniettori, {});
    for (int campo = 0; campo < 22; ++campo) {
        const int w = campo == 15 ? speedUpMax : campo == 1 ? 0xFFFE : campo == 21 ? 0x9000 : 100 + campo;
        b += char(w & 0xFF);
        b += char(w >> 8 & 0xFF);
    }
    // left() returns the whole array when asked for more than it holds, so this helper cannot give
    // more than 46 bytes; a longer answer has to be padded by the test.
    return b.left(lunghezza);
}

// Puts the shared state where the start reads expect it: limits set, arms registered, installation
// screen active and its read code pending. Tests that feed InterpretoLetturaParametri rely on the
// last three, while those that call a decoder directly mainly need the parameters.
class Installazione : public ecutest::AmbienteEcu
{
protected:
    void SetUp() override
    {
        AmbienteEcu::SetUp();
        ImpostoLimiti(parametri(), true);
        installazione().reset();
        RegistroBracciImpianto(BracciLettura());
        shell::stato().VideataAttiva = shell::CodiceVideata::T_Impianto;
        richieste.codice = CodiceLetturaImpianto;
    }
    // Bound when the fixture is constructed, before SetUp runs. It is a reference to the shared
    // set, so what the decoders store through parametri() is seen here without reading it again.
    Parametri &p = parametri();
};

} // namespace

// The widths behind the numbers: 2 + 5 + 2 + 1 + 10 x 2 = 30 for the installation, 2 + 51 x 2 =
// 104 for the breakpoints, 2 + 21 x 2 = 44 for the injectors and two more bytes when phi is there.
TEST_F(Installazione, LayoutLengthsFollowTheRecordWidths)
{
    EXPECT_EQ(LunghezzaImpianto(p), 30);
    EXPECT_EQ(LunghezzaLimiti(p), 104);
    EXPECT_EQ(LunghezzaIniettori(p, false), 44);
    EXPECT_EQ(LunghezzaIniettori(p, true), 46);
}

TEST_F(Installazione, InstallationAnswer_StoresEveryFieldInBothCopies_AndDropsBit6FromTheCurrentSensors)
{
    DecodificoImpianto(Risposta(RispostaImpianto(0x13, 2, 0x41, 0x22, 0x31, 1600, 4,
                                                 {900, 0xFFFF, 0x8000, 3, 4, 5, 6, 7, 8, 9})),
                       p);
    EXPECT_EQ(p.TipoImpianto.Valore, 0x13);
    EXPECT_EQ(p.SegnaleGiri.ValoreSalvato, 2);
    EXPECT_EQ(p.AbilSensori.Valore, 0x01);
    // 0x41 less bit 6 (0x40) is 0x01, and only the current value loses it. Right after such a read
    // the two copies therefore differ, unlike those of the other fields.
    EXPECT_EQ(p.AbilSensori.ValoreSalvato, 0x41);
    EXPECT_EQ(p.ConfigSensori.Valore, 0x22);
    EXPECT_EQ(p.TipoCommutatore.Valore, 0x31);      // bit 0 kept as received
    EXPECT_EQ(p.CilindrataMotore.Valore, 1600);
    EXPECT_EQ(p.NumeroCilindri.Valore, 4);
    EXPECT_EQ(p.SaturazioneP1.Valore, 900);
    EXPECT_EQ(p.OffsetCP1.Valore, -1);
    EXPECT_EQ(p.AmplP1.Valore, -32768);             // 0x8000 stays the word it is
    EXPECT_EQ(p.OffsetFAcqua.ValoreSalvato, 9);
    EXPECT_EQ(p.OffsetFAcqua.ValoreFile, 0);        // the file copy is not touched
}

TEST_F(Installazione, BreakpointAnswer_SignedWords_AndThrottleInWholePercent)
{
    struct Caso { int grezzo; double percento; };
    // The scale is 38 counts per percent starting at 700: 4500 gives 3800 / 38 = 100, and 1000
    // gives 300 / 38 = 7.89, stored as 8.
    const Caso tps[] = {{700, 0}, {4500, 100}, {2600, 50}, {1000, 8}};
    DecodificoLimiti(Risposta(RispostaLimiti(0xFFFF, 6800, 300, 700, 4500, 2600, 1000)), p);
    EXPECT_EQ(p.LimitiGiri[0].Valore, -1);
    EXPECT_EQ(p.LimitiGiri[16].ValoreSalvato, 6800);
    EXPECT_EQ(p.LimitiMAP[0].Valore, 300);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(p.LimitiTPS[std::size_t(i)].Valore, tps[i].percento) << tps[i].grezzo;

    // Pins the rounding at the halves, which go upwards: 719 is +0.5 and becomes 1, 681 is -0.5
    // and becomes 0. Rounding to even or away from zero would fail one of the two. 640 is -1.58
    // and becomes -2, so values below the closed position are not clamped to 0.
    struct Arrotondamento { int grezzo; double percento; };
    for (const Arrotondamento c : {Arrotondamento{719, 1}, {681, 0}, {1169, 12}, {640, -2}})
        EXPECT_EQ(PercentualeDaTPS(c.grezzo), c.percento) << c.grezzo;
}

TEST_F(Installazione, InjectorAnswer_TicksBecomeMillisecondsWithTwoDecimals)
{
    struct Caso { double tickCentralina; int tick; double ms; };
    // The tick length is in microseconds: 500 x 6.510417 is 3.2552 ms, kept as 3.26, and 307 ticks
    // are 1.9987 ms, kept as 2.0. The last case shows that the tick word is unsigned, as 65535 x 8
    // is 524.28 ms and not a negative time.
    const Caso casi[] = {{6.510417, 500, 3.26}, {8.0, 500, 4.0}, {6.510417, 307, 2.0}, {8.0, 0xFFFF, 524.28}};
    for (const Caso &c : casi) {
        // The decoder takes the tick length from the edition, so it has to be set before the
        // answer is decoded.
        shell::edizione().TickCentralina = c.tickCentralina;
        DecodificoIniettori(Risposta(RispostaIniettori(c.tick, 44)), p);
        EXPECT_DOUBLE_EQ(p.ParametriIniettore[15].Valore, c.ms) << c.tick;
        EXPECT_DOUBLE_EQ(p.ParametriIniettore[15].ValoreSalvato, c.ms);
    }
    // Fields 0 and 1 are not times: they keep the received number, and field 1 is read as signed,
    // 0xFFFE being -2.
    EXPECT_EQ(p.ParametriIniettore[1].Valore, -2);
    EXPECT_EQ(p.ParametriIniettore[0].Valore, 100);
}

TEST_F(Installazione, InjectorAnswer_PhiPresentWhenTheAnswerHoldsItsWholeWord)
{
    // Field 21 takes bytes 44 and 45. At 45 bytes only its low half has arrived, which counts as
    // absent; at 47 the word is whole and the extra byte is ignored.
    const struct { int lunghezza; bool phi; double valore; } casi[] = {
        {44, false, 0}, {45, false, 0}, {46, true, 0x9000}, {47, true, 0x9000},
    };
    for (const auto &c : casi) {
        // Seeds that differ from the expected results: an absent phi must be stored as 0, not left
        // at 7, and field 20 must be decoded at each of the four lengths.
        p.ParametriIniettore[21].Valore = 7;
        p.ParametriIniettore[20].Valore = 0;
        QByteArray risposta = RispostaIniettori(500, 46);
        // Two filler bytes make the 47-byte case possible; left() below then cuts to the length
        // under test.
        risposta.append(QByteArray(2, char(0x55)));
        DecodificoIniettori(Risposta(risposta.left(c.lunghezza)), p);
        EXPECT_EQ(installazione().PhiPresente, c.phi) << c.lunghezza;
        EXPECT_EQ(p.ParametriIniettore[21].Valore, c.valore) << c.lunghezza;   // unsigned
        EXPECT_EQ(p.ParametriIniettore[21].ValoreSalvato, c.valore) << c.lunghezza;
        EXPECT_NE(p.ParametriIniettore[20].Valore, 0) << c.lunghezza;           // the delay before it
    }
}

TEST_F(Installazione, AnswersOfAnotherLength_OrTooShortForTheirWords_AreRefusedBeforeAnythingIsStored)
{
    const QByteArray casi[] = {
        RispostaImpianto(1, 1, 1, 1, 1, 1600, 4, {1, 2, 3, 4, 5, 6, 7, 8, 9}),          // 28 bytes
        RispostaImpianto(1, 1, 1, 1, 1, 1600, 4, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}),  // 32 bytes
        RispostaLimiti(1, 2, 3, 4, 5, 6, 7).left(102),
        RispostaIniettori(500, 43),     // the gas-injection delay cut short
        RispostaIniettori(500, 42),
    };
    for (const QByteArray &risposta : casi) {
        // A full copy of the set, taken before the call, so that the checks below compare with
        // what was there and do not depend on default values.
        const Parametri prima = p;
        richieste.codice = CodiceLetturaImpianto;
        richieste.riarmi = 0;
        InterpretoLetturaParametri(risposta);
        // A refused answer leaves the request pending: its code stays and the time-out is started
        // once more with the failure interval.
        EXPECT_EQ(richieste.riarmi, 1) << risposta.size();
        EXPECT_EQ(richieste.intervalloTimeOut, TimeOutFallimento);
        EXPECT_EQ(richieste.codice, CodiceLetturaImpianto);
        EXPECT_EQ(p.TipoImpianto.Valore, prima.TipoImpianto.Valore);
        EXPECT_EQ(p.LimitiGiri[0].Valore, prima.LimitiGiri[0].Valore);
        EXPECT_EQ(p.ParametriIniettore[15].Valore, prima.ParametriIniettore[15].Valore);
    }
}

TEST_F(Installazione, StartList_EachAnswerSendsTheNext_AndTheLastClosesTheList)
{
    // Two entries for three answers: the first two answers each send one entry, and the third
    // finds the list used up and closes it.
    richieste.daInviareSequenza = {CodiceLetturaImpianto, CodiceLetturaImpianto};
    // The 5 is a marker. Closing after the breakpoints would turn it into -1, as the next test
    // shows, so it reveals a close that comes too early.
    stato().DatiTempoReale[1].Stato[0] = 5;
    InterpretoLetturaParametri(RispostaImpianto(0, 1, 0, 0, 0, 1600, 4, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    InterpretoLetturaParametri(RispostaLimiti(800, 6800, 300, 700, 4500, 2600, 1000));
    EXPECT_EQ(richieste.invii, 2);
    EXPECT_FALSE(videata.Ha("VisualizzoDati"));
    EXPECT_EQ(stato().DatiTempoReale[1].Stato[0], 5);   // only the last answer closes

    InterpretoLetturaParametri(RispostaIniettori(500, 44));
    EXPECT_EQ(p.ParametriIniettore[0].Valore, 100);
    EXPECT_TRUE(videata.Ha("VisualizzoDati"));
    EXPECT_TRUE(videata.Ha("Abilito"));
    EXPECT_EQ(richieste.codice, -1);
    EXPECT_TRUE(richieste.possoInviare);
    EXPECT_EQ(richieste.posizioneSequenza, -1);
    EXPECT_EQ(stato().DatiTempoReale[1].Stato[0], 5);   // closing after 0xC6 leaves them
}

// No list is set here, so the breakpoint answer is itself the last one and closes at once. The
// status words are then overwritten with -1, replacing the 5 and the 1 seeded below.
TEST_F(Installazione, ClosingAfterTheBreakpoints_MarksTheEarlierStatusWordsChanged)
{
    stato().DatiTempoReale[1].Stato[0] = 5;
    stato().DatiTempoReale[1].Stato[1] = 1;
    InterpretoLetturaParametri(RispostaLimiti(800, 6800, 300, 700, 4500, 2600, 1000));
    EXPECT_EQ(stato().DatiTempoReale[1].Stato[0], -1);
    EXPECT_EQ(stato().DatiTempoReale[1].Stato[1], -1);
    EXPECT_TRUE(videata.Ha("VisualizzoDati"));
}

TEST_F(Installazione, AcceptanceByScreenAndCode)
{
    namespace V = shell::CodiceVideata;
    struct Caso
    {
        const char *nome;
        int videata;
        int codice;
        QByteArray risposta;
        bool memorizzato;   // TipoImpianto or LimitiGiri(0) or field 0 changed
        int riarmi;         // timer restarted at 200 ms
        bool timerFermo;
    };
    // The values 9, 9 and 100 that these answers carry in their first fields are what the loop
    // looks for to tell whether an answer was stored.
    const QByteArray impianto = RispostaImpianto(9, 0, 0, 0, 0, 1600, 4, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    const QByteArray limiti = RispostaLimiti(9, 6800, 300, 700, 4500, 2600, 1000);
    const QByteArray iniettori = RispostaIniettori(500, 44);
    // The breakpoint answer is not stored under any of its three pairs of screen and code, while
    // the installation and injector answers are stored under each of theirs. The time-out is
    // restarted once in every row, stored or not.
    const Caso casi[] = {
        {"B4 installation 421", V::T_Impianto, 421, limiti, false, 1, false},
        // Declined by every arm: the time-out is restarted all the same, so the request in
        // flight is not left without one.
        {"B4 tank screen", V::Serbatoio, 420, limiti, false, 1, false},
        {"B4 self-adaptivity", V::Arricchim, 201, limiti, false, 1, false},
        {"C5 installation 421", V::T_Impianto, 421, impianto, true, 1, false},
        {"C5 tank screen", V::Serbatoio, 420, impianto, true, 1, false},
        {"C5 diagnostics 701", V::Diagnostica, 701, impianto, true, 1, false},
        {"C6 installation 421", V::T_Impianto, 421, iniettori, true, 1, false},
        {"C6 self-adaptivity", V::Arricchim, 202, iniettori, true, 1, false},
    };
    for (const Caso &c : casi) {
        // Without the reset, a 9 or 100 stored by an earlier row would make a later row look
        // stored. The limits are set again after it, as in SetUp.
        p.reset();
        ImpostoLimiti(p, true);
        shell::stato().VideataAttiva = c.videata;
        richieste.codice = c.codice;
        richieste.riarmi = 0;
        // Set to running beforehand, so that an arm which stopped the timer would show up in the
        // check of timerFermo.
        richieste.timeOutAttivo = true;
        InterpretoLetturaParametri(c.risposta);
        const bool memorizzato = p.TipoImpianto.Valore == 9 || p.LimitiGiri[0].Valore == 9
                                 || p.ParametriIniettore[0].Valore == 100;
        EXPECT_EQ(memorizzato, c.memorizzato) << c.nome;
        EXPECT_EQ(richieste.riarmi, c.riarmi) << c.nome;
        EXPECT_EQ(!richieste.timeOutAttivo, c.timerFermo) << c.nome;
        if (c.riarmi) {
            EXPECT_EQ(richieste.intervalloTimeOut, TimeOutFallimento) << c.nome;
        }
        // With these codes an answer may update the parameters but does not redraw the screen;
        // that belongs to the close of the start list.
        EXPECT_FALSE(videata.Ha("VisualizzoDati")) << c.nome;
    }
}

// Every tick value a millisecond field can hold goes back as itself when the field was not
// changed, for both tick lengths; a changed value goes out as its own ticks.
TEST_F(Installazione, TickRoundTrip_UnchangedFieldKeepsItsTicks)
{
    // Two decimals are coarser than a tick, so neighbouring ticks can show the same time. At
    // 6.510417, 500 ticks show as 3.26 ms, which converts back to 501; MemorizzoTick keeps the
    // original count for TickDaScrivere to return.
    for (double tickCentralina : {6.510417, 8.0}) {
        shell::edizione().TickCentralina = tickCentralina;
        int spostatiSenzaMemoria = 0;
        for (int tick = 0; tick <= 65535; ++tick) {
            MemorizzoTick(p, 15, tick);
            // An assertion that ends the test at the first mismatch, as the loops cover 131072
            // values.
            ASSERT_EQ(TickDaScrivere(15, p.ParametriIniettore[15].Valore), tick) << tickCentralina;
            if (shell::ConvertoMsInTick(p.ParametriIniettore[15].Valore) != tick)
                ++spostatiSenzaMemoria;
        }
        EXPECT_GT(spostatiSenzaMemoria, 0) << tickCentralina;   // the memory is what keeps them
    }
    shell::edizione().TickCentralina = 8.0;
    // At 8 microseconds, 312 and 313 ticks are 2.496 and 2.504 ms and both show as 2.50. Converted
    // back, 2.5 ms is 312.5 ticks, so 313 survives only because it was remembered.
    MemorizzoTick(p, 18, 313);
    EXPECT_EQ(TickDaScrivere(18, 2.5), 313);                    // 313 ticks show as 2.50 ms
    EXPECT_EQ(TickDaScrivere(18, 2.6), 325);                    // changed: its own ticks
    EXPECT_EQ(TickDaScrivere(20, 2.5), 312);                    // never read: halves to even
}

// Throttle breakpoints the ECU holds off the whole-percent grid go back as the values read
// while their percent is unchanged; an edited one goes out converted.
TEST_F(Installazione, ThrottleRoundTrip_UnchangedBreakpointKeepsItsEcuValue)
{
    DecodificoLimiti(Risposta(RispostaLimiti(800, 6800, 300, 1406, 701, 936, 4500)), p);
    EXPECT_EQ(p.LimitiTPS[0].Valore, 19);   // 18.58 %
    EXPECT_EQ(p.LimitiTPS[1].Valore, 0);    // 0.03 %
    // Converted from its percent, 19 would be 700 + 19 x 38 = 1422; the value read, 1406, comes
    // back because the percent is the same. Likewise 6 percent would give 928 instead of 936.
    EXPECT_EQ(TPSDaScrivere(0, 19), 1406);
    EXPECT_EQ(TPSDaScrivere(1, 0), 701);
    EXPECT_EQ(TPSDaScrivere(2, 6), 936);
    EXPECT_EQ(TPSDaScrivere(3, 100), 4500);
    EXPECT_EQ(TPSDaScrivere(0, 20), 1460);  // changed: its own value
    EXPECT_EQ(TPSDaScrivere(4, 0), 700);    // read as 0: 700 is the grid value anyway
    // Recording a write replaces the remembered pair. From here 20 percent is the unchanged value,
    // and 19, which used to give back 1406, is an edit and converts to 1422.
    RicordoTPSScritto(0, 1460, 20);
    EXPECT_EQ(TPSDaScrivere(0, 20), 1460);
    EXPECT_EQ(TPSDaScrivere(0, 19), 1422);
}

// What a save after the installation screen's leaving writes besides the set.
struct CasoSalvataggio
{
    const char *nome;
    bool online, guidata, tuttoPreso;
    ecu::SalvataggioImpianto atteso;
};

TEST(SalvataggioDopoScritture, FaultEnablesAndDeformationAxesOnlyWhenTheEcuTookEveryWrite)
{
    // In these rows the first flag of the result follows tuttoPreso, and the second needs guidata
    // as well. One write not taken clears both, guided or not.
    const CasoSalvataggio casi[] = {
        {"offline", false, false, true, {true, false}},
        {"online, every write taken", true, false, true, {true, false}},
        {"guided, every write taken", true, true, true, {true, true}},
        {"online, a write not taken", true, false, false, {false, false}},
        {"guided, a write not taken", true, true, false, {false, false}},
    };
    for (const CasoSalvataggio &c : casi)
        EXPECT_EQ(ecu::SalvataggioDopoScritture(c.online, c.guidata, c.tuttoPreso), c.atteso) << c.nome;
}
