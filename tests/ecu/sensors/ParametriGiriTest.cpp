// The RPM-signal set on the wire: the conversions of its fields both ways, the 27-byte layout
// both ways, the period kept so that an unchanged rpm goes back as the word read, and the arm
// of the screen's start read.
#include "ecu/Ambiente.h"

#include "ecu/sensors/ParametriGiri.h"
#include "shell/Conversioni.h"

#include <cmath>
#include <ostream>

using namespace ecu;
namespace C = ecu::CampoGiri;

namespace {

using ecutest::LetturaDi;

// Microseconds per ECU tick: 300 ticks are 300 * 6.510417 / 1000 = 1.953 ms. An rpm is 120,000,000
// / (period * tick), so this tick gives about 18,432,000 / period. The expected numbers below hold
// for this tick only, except where a case sets 8.0.
constexpr double TickEcu = 6.510417;

// The screen in front as the arm sees it: the hooks it calls, in order.
class VideataGiriFinta final : public VideataParametri
{
public:
    std::vector<std::string> eventi;
    VociGiri voci;

    void VisualizzoDati() override { eventi.push_back("VisualizzoDati"); }
    void Abilito() override { eventi.push_back("Abilito"); }
    // Keeps the last selection too, so a test can check which list items were chosen as well as
    // when the hook was called.
    void SelezionoVociGiri(const VociGiri &v) override
    {
        voci = v;
        eventi.push_back("SelezionoVociGiri");
    }
    void CaricoSegnaliGiri() override { eventi.push_back("CaricoSegnaliGiri"); }
    void AbilitoControlliGiri() override { eventi.push_back("AbilitoControlliGiri"); }
    void VisualizzoSegnaleGiri(int stato) override { eventi.push_back("VisualizzoSegnaleGiri " + std::to_string(stato)); }
};

class ParametriGiri : public ecutest::AmbienteEcu
{
protected:
    void SetUp() override
    {
        AmbienteEcu::SetUp();
        // The rpm state is shared between tests. A period kept by an earlier one could match an
        // rpm set here and be written in place of the converted value.
        statoGiri().reset();
        ImpostoLimiti(p, true);
        // Both registrations must come before an answer is interpreted: the arm is what handles
        // the answer, and it reaches the screen through this pointer.
        ImpostoVideataInFronte(&schermo);
        RegistroBracciGiri(BracciLettura());
    }
    // Fills the fields by position, from field 0, with the same value in all three copies, so a
    // later change to Valore alone tells copy 0 from copy 1. The array has 15 places and the index
    // is not checked, so the list must not be longer; a shorter one leaves the remaining fields as
    // they were.
    void Valori(std::initializer_list<double> valori)
    {
        int campo = 0;
        for (double v : valori) {
            auto &r = g[std::size_t(campo++)];
            r.Valore = r.ValoreSalvato = r.ValoreFile = v;
        }
    }
    // The set the golden message below carries, as the screen holds it.
    void ValoriAurei() { Valori({0x08, 1, 0x19, 0x22, 4, 500, 50, 1.497, 25, 6998, 12.5, -2, 32767, 0, 300}); }

    Parametri &p = parametri();
    std::array<ParametroEsteso, 15> &g = p.ParametriGiri;
    VideataGiriFinta schermo;
};

// 0x3B 0xC8 of ValoriAurei: the four installation copies (Varodex option set), 4 pulses,
// time-out 500, DP window step 4, 230 ticks, TON window 32, period 1317 (6998 rpm with the
// option), safety exponent 3, reserved -2, 32767, 0, 300.
const QByteArray ScritturaAurea("\x3B\xC8"
                                "\x08\x01\x19\x22\x04"
                                "\xF4\x01"
                                "\x04\x00"
                                "\xE6\x00"
                                "\x20\x00"
                                "\x25\x05"
                                "\x03\x00"
                                "\xFE\xFF"
                                "\xFF\x7F"
                                "\x00\x00"
                                "\x2C\x01",
                                27);

// A read answer of the golden set with one 16-bit field replaced.
QByteArray LetturaCon(int campo, std::uint16_t parola)
{
    QByteArray r = LetturaDi(ScritturaAurea);
    // Two header bytes and five one-byte fields take positions 0 to 6, so the first 16-bit field,
    // TOut_Safety, starts at 7. The safety exponent, five fields on, is at 7 + 2 * 5 = 17. A
    // one-byte field must not be passed here.
    const int posizione = 7 + 2 * (campo - C::TOut_Safety);
    // Words travel low byte first: 4359 is 0x1107 and goes as 07 11.
    r[posizione] = char(parola & 0xFF);
    r[posizione + 1] = char(parola >> 8);
    return r;
}

// ---- conversions ----

struct CasoConversione
{
    const char *nome;
    int campo;
    double ecu;         // the file record or wire value
    double utente;      // the value in the set
    // The directions are switched separately because a value that is clamped or replaced does not
    // convert back: DP step 9 reads as 87.5, but 87.5 is written as step 7.
    bool lettura, scrittura;
    double tick = TickEcu;
    int tipoImpianto = 0;
};

void PrintTo(const CasoConversione &c, std::ostream *os)
{
    *os << c.nome;
}

class Conversioni : public ParametriGiri, public ::testing::WithParamInterface<CasoConversione>
{
};

TEST_P(Conversioni, FileReadAndWriteColumns)
{
    const CasoConversione &c = GetParam();
    // The tick belongs to the shared edition settings and both conversions depend on it, so it is
    // set before either of them runs.
    shell::edizione().TickCentralina = c.tick;
    if (c.lettura) {
        EXPECT_DOUBLE_EQ(GiriDaFile(c.campo, c.ecu, c.tipoImpianto), c.utente);
    }
    if (c.scrittura) {
        // The golden set gives every other field a value that can be converted, since
        // ValoriEcuGiri converts the whole set at once. The installation type goes in before the
        // result is taken because its 0x08 bit halves the period.
        ValoriAurei();
        g[C::TipoImpianto].Valore = c.tipoImpianto;
        g[std::size_t(c.campo)].Valore = c.utente;
        EXPECT_EQ(ValoriEcuGiri(p, statoGiri(), 0)[std::size_t(c.campo)], c.ecu);
    }
}

// A DP step is worth 12.5 percent and a TON step 100/128, so 13 reads as 10.156. The safety
// percentage is 100 / 2^exponent: 30 percent gives log2(3.33) = 1.74, written as 2, and results
// beyond 0 to 5 are held at the ends. On the file side the exponents 0 and 5 fall back to 12.5,
// whereas the wire read accepts 5 as 3.125. Period 1920 at 8 us is 15360 us, so 120,000,000 /
// 15360 = 7812.5, rounded to 7813.
INSTANTIATE_TEST_SUITE_P(
    Campi, Conversioni,
    ::testing::Values(CasoConversione{"DpWindowStep7Is87_5Percent", C::PercWinDP, 7, 87.5, true, true},
                      CasoConversione{"DpWindowStep9ReadsAs87_5", C::PercWinDP, 9, 87.5, true, false},
                      CasoConversione{"DpWindowStepMinus1ReadsAs87_5", C::PercWinDP, -1, 87.5, true, false},
                      CasoConversione{"SafetyExponent3Is12_5Percent", C::PercSafetyTOn, 3, 12.5, true, true},
                      CasoConversione{"SafetyFileExponent5ReadsAs12_5", C::PercSafetyTOn, 5, 12.5, true, false},
                      CasoConversione{"SafetyFileExponent0ReadsAs12_5", C::PercSafetyTOn, 0, 12.5, true, false},
                      CasoConversione{"Safety30PercentWrittenAsExponent2", C::PercSafetyTOn, 2, 30, false, true},
                      CasoConversione{"Safety0PercentHeldAtExponent5", C::PercSafetyTOn, 5, 0, false, true},
                      CasoConversione{"Safety400PercentHeldAtExponent0", C::PercSafetyTOn, 0, 400, false, true},
                      CasoConversione{"TonWindow64Is50Percent", C::PercWinTON, 64, 50, true, true},
                      CasoConversione{"TonWindow13Is10_156Percent", C::PercWinTON, 13, 10.156, true, true},
                      CasoConversione{"CutOff300TicksIs1_953ms", C::TOnMinCutOff, 300, 1.953, true, true},
                      CasoConversione{"CutOff300TicksOf8usIs2_4ms", C::TOnMinCutOff, 300, 2.4, true, true, 8.0},
                      CasoConversione{"Period1920Of8usIs7813Rpm", C::GiriMaxAttendibilita, 1920, 7813, true, true, 8.0},
                      CasoConversione{"Period1920WithVarodexIs3906Rpm", C::GiriMaxAttendibilita, 1920, 3906, true,
                                      true, 8.0, 0x08},
                      CasoConversione{"ZeroRpmWrittenAsPeriod3692", C::GiriMaxAttendibilita, 3692, 0, false, true},
                      CasoConversione{"PeriodZeroReadsAs10000Rpm", C::GiriMaxAttendibilita, 0, 10000, true, false},
                      CasoConversione{"TimeOutAsItStands", C::TOut_Safety, 2000, 2000, true, true}),
    [](const ::testing::TestParamInfo<CasoConversione> &i) { return std::string(i.param.nome); });

TEST_F(ParametriGiri, PeriodOfAnRpm_HalvedWithTheVarodexOption_3692WhereItCannotBeComputed)
{
    // 18,432,000 / 7000 = 2633.1, and half of that is 1316.6, rounded to 1317. The halving happens
    // after the division and before the rounding.
    EXPECT_EQ(ConvertoGiriInPeriodo(7000, 0), 2633);
    EXPECT_EQ(ConvertoGiriInPeriodo(7000, 0x08), 1317);
    // Only bit 0x08 counts: 0x07 has the three bits below it set and still gives the full period,
    // while 0x0B has it set among others and halves it. The call with one argument takes the type
    // from the set.
    EXPECT_EQ(ConvertoGiriInPeriodo(7000, 0x07), 2633);
    g[C::TipoImpianto].Valore = 0x0B;
    EXPECT_EQ(ConvertoGiriInPeriodo(7000), 1317);
    EXPECT_EQ(ConvertoGiriInPeriodo(0, 0), 3692);
    // So small an rpm is not zero, but its period, around 1.8e16 ticks, is far beyond an integer
    // field, so it gets the same fixed value as a division by zero.
    EXPECT_EQ(ConvertoGiriInPeriodo(1e-9, 0), 3692);
    EXPECT_EQ(DividoPerMille(1500), 1.5);
}

// ---- the period kept with its rpm ----

TEST_F(ParametriGiri, EveryPeriodReadGoesBackAsTheSameWord_BothTicksBothVarodexStates)
{
    for (double tick : {TickEcu, 8.0}) {
        shell::edizione().TickCentralina = tick;
        for (int tipo : {0x00, 0x08}) {
            int diversi = 0;
            // Starts at 1 because a zero period reads as a fixed 10000 rpm and has its own case
            // above. Words from 0x8000 up are taken as signed, so 0xFFFF stands for period -1 and
            // must also come back unchanged.
            for (int parola = 1; parola <= 0xFFFF; ++parola) {
                const double periodo = shell::ConvertoConSegno16(parola);
                const double giri = GiriDaFile(C::GiriMaxAttendibilita, periodo, tipo);
                // The period is kept together with the rpm shown for it and the Varodex state it
                // was read under. PeriodoDaScrivere needs all three to tell an untouched value
                // from an edited one.
                statoGiri().PeriodoLetto = {std::int32_t(periodo), giri, VarodexSemi(tipo)};
                ASSERT_EQ(PeriodoDaScrivere(statoGiri(), giri, tipo), periodo) << parola;
                // Counts the words that a fresh conversion would alter, to show that the kept
                // period is really needed. Below about 4293 rpm one tick is worth less than 1 rpm,
                // so neighbouring periods share an rpm: 4359 and 4360 both read as 4228, and only
                // one of them can be computed back.
                if (tick == TickEcu && tipo == 0 && giri >= 3000 && giri <= 15000
                    && ConvertoGiriInPeriodo(giri, tipo) != periodo)
                    ++diversi;
            }
            // Without the kept period these words would move by a tick.
            if (tick == TickEcu && tipo == 0) {
                // The count depends on the tick, the 3000 to 15000 rpm band and the rounding to
                // whole rpm, so a change in any of these moves it.
                EXPECT_EQ(diversi, 558);
            }
        }
    }
}

TEST_F(ParametriGiri, ReadPeriodGoesBackUnchanged_AnotherRpmOrVarodexStateIsConverted)
{
    QByteArray r = LetturaCon(C::GiriMaxAttendibilita, 4359);
    r[2] = 0;   // no Varodex option
    // Goes through the whole read path, so the period is kept by the decoding itself and not
    // planted by the test. 18,432,000 / 4359 = 4228.5 (4228.49 before rounding), shown as 4228.
    InterpretoLetturaParametri(r);
    EXPECT_EQ(g[C::GiriMaxAttendibilita].Valore, 4228);
    EXPECT_EQ(ConvertoGiriInPeriodo(4228, 0), 4360);
    EXPECT_EQ(ValoriEcuGiri(p, statoGiri(), 0)[C::GiriMaxAttendibilita], 4359);
    // The saved copy holds the same rpm after a read, so it gets the kept word as well.
    EXPECT_EQ(ValoriEcuGiri(p, statoGiri(), 1)[C::GiriMaxAttendibilita], 4359);
    // One rpm more no longer matches the kept pair, so the period is computed: 18,432,000 / 4229
    // gives 4358.
    g[C::GiriMaxAttendibilita].Valore = 4229;
    EXPECT_EQ(ValoriEcuGiri(p, statoGiri(), 0)[C::GiriMaxAttendibilita], ConvertoGiriInPeriodo(4229, 0));
    g[C::GiriMaxAttendibilita].Valore = 4228;
    // The rpm is back to the one read, but the Varodex state differs. Reusing 4359 would then mean
    // half the speed, so the period is converted anew: 4359.5 / 2 = 2179.75, rounded to 2180.
    g[C::TipoImpianto].Valore = 0x08;
    EXPECT_EQ(ValoriEcuGiri(p, statoGiri(), 0)[C::GiriMaxAttendibilita], 2180);
}

// ---- the layout ----

TEST_F(ParametriGiri, WriteLayout_ByteExact_EachCopy_OtherCopyNumberSendsTheLidAlone)
{
    ValoriAurei();
    EXPECT_EQ(PayloadGiri(p, statoGiri(), 0).toHex(' '), ScritturaAurea.toHex(' '));
    // Changes the working copy alone: copy 0 (Valore) must now differ while copy 1 (ValoreSalvato)
    // still gives the golden bytes. Any other copy number yields just the two header bytes, with
    // no fields behind them.
    g[C::TOut_Safety].Valore = 10;
    EXPECT_EQ(PayloadGiri(p, statoGiri(), 1), ScritturaAurea);
    EXPECT_NE(PayloadGiri(p, statoGiri(), 0), ScritturaAurea);
    EXPECT_EQ(PayloadGiri(p, statoGiri(), 2), QByteArray("\x3B\xC8", 2));
}

TEST_F(ParametriGiri, ReadLayout_IntoTheThreeCopies_ListItemsSelected_WritesTheSameBytesBack)
{
    const VociGiri voci = DecodificoGiri(Risposta(LetturaDi(ScritturaAurea)), p, statoGiri(), false);
    const double attesi[] = {0x08, 1, 0x19, 0x22, 4, 500, 50, 1.497, 25, 6998, 12.5, -2, 32767, 0, 300};
    for (int campo = 0; campo < NumeroCampiGiri; ++campo) {
        const auto &r = g[std::size_t(campo)];
        // Compared exactly, which works because the decoded values are rounded to the decimals
        // shown: 230 ticks are 1.4974 ms and are stored as 1.497.
        EXPECT_EQ(r.Valore, attesi[campo]) << "field " << campo;
        EXPECT_EQ(r.ValoreSalvato, attesi[campo]) << "field " << campo;
        EXPECT_EQ(r.ValoreFile, attesi[campo]) << "field " << campo;
    }
    EXPECT_EQ(voci.PercWinDP, 4);    // "50"
    EXPECT_EQ(voci.PercWinTON, 3);   // "25"
    EXPECT_EQ(voci.PercSafTON, 3);   // "12.5"
    // The rpm goes back as word 1317 because the decoding kept it, and the cut-off because 1.497 /
    // 0.006510417 = 229.9 rounds to 230.
    EXPECT_EQ(PayloadGiri(p, statoGiri(), 0), ScritturaAurea);
}

TEST_F(ParametriGiri, ReadListItems_NoEqualItemSelectsTheFirst_SafetyExponentOutsideTheListKeepsTheField)
{
    // The two copies get different values so that a write to either of them would show.
    g[C::PercSafetyTOn].Valore = 50;
    g[C::PercSafetyTOn].ValoreSalvato = 25;
    QByteArray r = LetturaCon(C::PercWinTON, 77);
    // Position 17 is the low byte of the safety exponent. 6 is one past the last item, so the
    // selection is -1 and the field is left alone. The TON window behaves differently: 77 steps
    // are stored as 60.156 percent although no item equals it, and the selection falls back to
    // item 0.
    r[17] = char(6);
    VociGiri voci = DecodificoGiri(Risposta(r), p, statoGiri(), false);
    EXPECT_EQ(voci.PercWinTON, 0);
    EXPECT_EQ(g[C::PercWinTON].Valore, 60.156);
    EXPECT_EQ(voci.PercSafTON, -1);
    EXPECT_EQ(g[C::PercSafetyTOn].Valore, 50);
    EXPECT_EQ(g[C::PercSafetyTOn].ValoreSalvato, 25);
    // The exponent 5 is the last item, "3.125"; raw 9 of the DP window is step 7.
    r = LetturaCon(C::PercSafetyTOn, 5);
    r[9] = char(9);
    voci = DecodificoGiri(Risposta(r), p, statoGiri(), false);
    EXPECT_EQ(voci.PercSafTON, 5);
    EXPECT_EQ(g[C::PercSafetyTOn].Valore, 3.125);
    EXPECT_EQ(voci.PercWinDP, 7);
    EXPECT_EQ(g[C::PercWinDP].Valore, 87.5);
}

TEST_F(ParametriGiri, GuidedReadKeepsTheSignalSourceInAllThreeCopies)
{
    // In a guided read the choice already made in Valore wins over the source in the answer, which
    // is 1, and is copied over the other two copies. The same answer read without the guide does
    // store 1.
    g[C::SegnaleGiri].Valore = 2;
    g[C::SegnaleGiri].ValoreSalvato = g[C::SegnaleGiri].ValoreFile = 0;
    DecodificoGiri(Risposta(LetturaDi(ScritturaAurea)), p, statoGiri(), true);
    EXPECT_EQ(g[C::SegnaleGiri].Valore, 2);
    EXPECT_EQ(g[C::SegnaleGiri].ValoreSalvato, 2);
    EXPECT_EQ(g[C::SegnaleGiri].ValoreFile, 2);
    DecodificoGiri(Risposta(LetturaDi(ScritturaAurea)), p, statoGiri(), false);
    EXPECT_EQ(g[C::SegnaleGiri].ValoreSalvato, 1);
}

TEST_F(ParametriGiri, ValueThatDoesNotFitItsFieldIsRefused_NothingBuilt)
{
    struct Fuori
    {
        int campo;
        double valore;
    };
    // One value beyond each kind of limit: above and below a byte, above and below a signed 16-bit
    // word, and an rpm that only overflows once converted. With the Varodex bit of the golden set,
    // 100 rpm needs 9,216,000 / 100 = 92160 ticks.
    for (Fuori f : {Fuori{C::SegnaleGiri, 256}, Fuori{C::ImpulsiRPM, -1}, Fuori{C::TOut_Safety, 32768},
                    Fuori{C::Riservato4, -32769}, Fuori{C::GiriMaxAttendibilita, 100}}) {
        ValoriAurei();
        g[std::size_t(f.campo)].Valore = f.valore;
        // GiriInCampo gives the same verdict as PayloadGiri without throwing, so a caller can ask
        // first. The bad value sits in copy 0 only, so copy 1 still builds.
        EXPECT_FALSE(GiriInCampo(p, statoGiri(), 0)) << f.campo;
        EXPECT_THROW(PayloadGiri(p, statoGiri(), 0), ErroreValore) << f.campo;
        EXPECT_EQ(PayloadGiri(p, statoGiri(), 1), ScritturaAurea);
    }
}

// ---- the arm ----

TEST_F(ParametriGiri, ArmOnItsScreenWithCode520_StoresTellsTheScreenAndEndsTheList)
{
    shell::stato().VideataAttiva = shell::CodiceVideata::T_Giri;
    richieste.codice = CodiceLetturaGiri;
    // The test clock is read before the call because the arm's pause shows up as an advance of
    // that clock.
    const double prima = orologio.secondsSinceMidnight();
    InterpretoLetturaParametri(LetturaDi(ScritturaAurea));
    EXPECT_EQ(g[C::TOut_Safety].ValoreFile, 500);
    EXPECT_GT(orologio.secondsSinceMidnight(), prima);   // the pause before the next request
    // Position and code both at -1 mean that the request list is finished and no answer is
    // awaited. The time-out is not rearmed in that case.
    EXPECT_EQ(richieste.posizioneSequenza, -1);
    EXPECT_EQ(richieste.codice, -1);
    EXPECT_TRUE(richieste.possoInviare);
    EXPECT_EQ(richieste.riarmi, 0);
    // The order matters: the list items are selected while decoding, the signals are loaded and
    // their controls enabled next, and the general refresh and enabling come last.
    const std::vector<std::string> attesi = {"SelezionoVociGiri", "CaricoSegnaliGiri", "AbilitoControlliGiri",
                                             "VisualizzoDati", "Abilito"};
    EXPECT_EQ(schermo.eventi, attesi);
    EXPECT_EQ(schermo.voci.PercWinTON, 3);
}

TEST_F(ParametriGiri, ArmGuidedWithAPulseSource_StartsTheAutomaticCalibrationAtTheEnd)
{
    shell::stato().VideataAttiva = shell::CodiceVideata::T_Giri;
    shell::stato().ProceduraGuidataAttiva = true;
    for (double sorgente : {0.0, 1.0, 2.0}) {
        schermo.eventi.clear();
        // A completed read leaves code and position at -1, so both are set again for each source;
        // otherwise the next answer would be refused.
        richieste.codice = CodiceLetturaGiri;
        richieste.posizioneSequenza = 0;
        g[C::SegnaleGiri].Valore = sorgente;
        InterpretoLetturaParametri(LetturaDi(ScritturaAurea));
        // The guided read keeps the source from the set, so the 1 carried by the answer does not
        // replace the loop's value. With source 0 there is no signal to calibrate and the last
        // hook is a different one.
        EXPECT_EQ(schermo.eventi.back() == "VisualizzoSegnaleGiri 0", sorgente != 0) << sorgente;
    }
}

// A pair of screen and request code of which one does not fit the rpm read. The arm needs both to
// match before it goes on to the screen steps.
struct CasoRifiuto
{
    const char *nome;
    int videata;
    int codice;
};

void PrintTo(const CasoRifiuto &c, std::ostream *os)
{
    *os << c.nome;
}

class RifiutoGiri : public ParametriGiri, public ::testing::WithParamInterface<CasoRifiuto>
{
};

TEST_P(RifiutoGiri, SetStoredAllTheSame_TimeOutRearmedAt200ms_NoScreenStep)
{
    shell::stato().VideataAttiva = GetParam().videata;
    richieste.codice = GetParam().codice;
    InterpretoLetturaParametri(LetturaDi(ScritturaAurea));
    // The answer is decoded before screen and code are checked, so the data is stored even when
    // the rest is refused. That is also why SelezionoVociGiri is the one hook called.
    EXPECT_EQ(g[C::TOut_Safety].Valore, 500);
    EXPECT_EQ(g[C::GiriMaxAttendibilita].ValoreFile, 6998);
    EXPECT_EQ(richieste.riarmi, 1);
    EXPECT_EQ(richieste.intervalloTimeOut, TimeOutFallimento);
    // The code is left in place, so the request stays pending until the rearmed time-out deals
    // with it.
    EXPECT_EQ(richieste.codice, GetParam().codice);
    EXPECT_EQ(schermo.eventi, std::vector<std::string>{"SelezionoVociGiri"});
}

INSTANTIATE_TEST_SUITE_P(Casi, RifiutoGiri,
                         ::testing::Values(CasoRifiuto{"InstallationScreenInFront", 10, CodiceLetturaGiri},
                                           CasoRifiuto{"RpmScreenUnderAWriteCode", 13, CodiceScritturaGiri}),
                         [](const ::testing::TestParamInfo<CasoRifiuto> &i) { return std::string(i.param.nome); });

TEST_F(ParametriGiri, AnswerOfAnotherLength_TakesTheFailurePath_StoringNothing)
{
    shell::stato().VideataAttiva = shell::CodiceVideata::T_Giri;
    const QByteArray r = LetturaDi(ScritturaAurea);
    // One byte short and one byte long: the length must be exactly 27, and a longer answer is not
    // cut down to fit.
    for (const QByteArray &risposta : {r.left(26), r + QByteArray(1, '\0')}) {
        richieste.codice = CodiceLetturaGiri;
        InterpretoLetturaParametri(risposta);
        for (const auto &campo : g)
            EXPECT_EQ(campo.Valore, 0);
        // A period kept from a refused answer could later be written back for an rpm that was
        // never stored.
        EXPECT_FALSE(statoGiri().PeriodoLetto.periodo.has_value());
        EXPECT_EQ(richieste.intervalloTimeOut, TimeOutFallimento);
        EXPECT_EQ(richieste.codice, CodiceLetturaGiri);
        EXPECT_TRUE(schermo.eventi.empty());
    }
    // One rearming for each of the two refused answers; the counter is not cleared between them.
    EXPECT_EQ(richieste.riarmi, 2);
}

} // namespace

namespace {

// The guided step's choices: the source first, then the injection type.
TEST(SceltaMancanteGiri, TheFirstMissingChoiceInTheScreensOrder)
{
    // All four combinations. With both choices open only the source is reported, so the injection
    // type comes up once the source is made; an empty result means the step can go on.
    const struct
    {
        bool sorgente, iniezione;
        std::optional<SceltaGiri> attesa;
    } casi[] = {{false, false, SceltaGiri::Sorgente},
                {false, true, SceltaGiri::Sorgente},
                {true, false, SceltaGiri::Iniezione},
                {true, true, std::nullopt}};
    for (const auto &c : casi) {
        SCOPED_TRACE(testing::Message() << "source " << c.sorgente << ", injection " << c.iniezione);
        EXPECT_EQ(SceltaMancanteGiri(c.sorgente, c.iniezione), c.attesa);
    }
}

} // namespace
