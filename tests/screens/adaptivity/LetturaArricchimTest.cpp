// The self-adaptivity screen's answers decoded without a display: the row answers checked
// against the row asked, the enable byte on a stub view, the live record with missing fields
// and working points outside the maps.
#include "AmbienteArricchim.h"

#include "simulator/LiveData.h"

#include "ecu/Risposta.h"
#include "ecu/Stato.h"
#include "ecu/live/TestiLive.h"
#include "platform/forms/Units.h"
#include "shell/Conversioni.h"
#include "screens/adaptivity/LetturaArricchim.h"

using namespace screens;
using namespace provaarricchim;

namespace {

// Feeds hand-built and simulator-built answers to the decoders and checks what comes out, with no
// link involved. Raw bytes are wrapped in an ecu::Risposta, decoded into a RigaArricchim or
// DatiArricchim, and for rows and the enable byte then passed to a Mostro function that updates
// the stub view and the shared screen state. Wrong identifiers or lengths in row and axis answers
// must throw, while a short live record must still decode, with its absent fields marked. The live
// decoder also writes its texts into ecu::stato(), so the slot test fills that record with a
// marker before each decode.
class LetturaArricchim : public AmbienteArricchim
{
protected:
    // The data bytes count up from 1, so a swapped byte order or an offset of one byte shows in
    // the decoded words.
    static QByteArray Riga(int sottoId, int byteDati)
    {
        QByteArray a("\x61\xBC", 2);
        a += char(sottoId);
        for (int i = 0; i < byteDati; ++i)
            a += char(i + 1);
        return a;
    }
    // The script ignores its argument and starts each record from default values, so a test sets
    // just the fields it is about. Capturing the callback by reference works because Rispondo is
    // called before this function returns.
    QByteArray Live(const std::function<void(ecusim::ValoriLive &)> &cambio) const
    {
        ecusim::DatiLive live;
        live.copione = [&](int) {
            ecusim::ValoriLive v;
            cambio(v);
            return v;
        };
        return *live.Rispondo(QByteArray("\x21\xAA", 2));
    }
};

} // namespace

TEST_F(LetturaArricchim, RowAnswer_CheckedAgainstTheRowAsked)
{
    // The words are sent low byte first: bytes 01 02 give 0x0201, and the last pair, 1F 20, gives
    // 0x201F.
    const RigaArricchim r = DecodificoRigaArricchim(ecu::Risposta(Riga(0x23, 32)), 0x23);
    EXPECT_EQ(r.Parole[0], 0x0201);
    EXPECT_EQ(r.Parole[15], 0x201F);
    EXPECT_EQ(DecodificoRigaArricchim(ecu::Risposta(Riga(0x40, 1)), 0x40).Abilitazione, 1);
    // In order: another row's answer, one byte short, one byte over, an enable answer with two
    // data bytes, an enable answer to a row request, and an identifier that matches the request
    // but belongs to no row.
    const struct { QByteArray risposta; int chiesto; } sbagliate[] = {
        {Riga(0x24, 32), 0x23}, {Riga(0x23, 31), 0x23}, {Riga(0x23, 33), 0x23},
        {Riga(0x40, 2), 0x40}, {Riga(0x40, 1), 0x23}, {Riga(0x05, 32), 0x05},
    };
    for (const auto &c : sbagliate)
        EXPECT_THROW(DecodificoRigaArricchim(ecu::Risposta(c.risposta), c.chiesto), ecu::ErroreRisposta)
            << c.risposta.toHex().toStdString();
    QByteArray assi("\x61\xB4", 2);
    // The axes need 102 data bytes after the two header bytes; 101 is the nearest length that must
    // be refused.
    EXPECT_THROW(DecodificoAssiArricchim(ecu::Risposta(assi + QByteArray(101, 0))), ecu::ErroreRisposta);
    EXPECT_NO_THROW(DecodificoAssiArricchim(ecu::Risposta(assi + QByteArray(102, 0))));
}

TEST_F(LetturaArricchim, RowRead_StateColoursBothGridsReReadPaintsWhite)
{
    RigaArricchim r;
    // 0x32 is row 2 of the state map, the map at index 2 in the screen state. The words below run
    // 0 to 8 and start again, so cell 4 holds state 4 and cell 5 holds state 5.
    r.SottoId = 0x32;
    for (int c = 0; c < 16; ++c)
        r.Parole[std::size_t(c)] = std::uint16_t(c % 9);
    // A marker colour that no state uses, to prove that a first read leaves a cell alone when its
    // state has no colour.
    vista.colore[0][2][0] = 0x123456;
    MostroRigaLetta(vista, r, false);
    EXPECT_EQ(vista.colore[0][2][4], 0x00FF00u);     // 4 green
    EXPECT_EQ(vista.colore[1][2][5], 0x0000FFu);     // 5 red
    EXPECT_EQ(vista.colore[0][2][0], 0x123456u);     // no colour: left as it was
    // The first read fills both the initial map and the ECU words. The re-read further down may
    // change just the second, so the initial map still says 4 after the cell has become 0.
    EXPECT_EQ(s.Iniziale[2][2][4].Parola, 4);
    r.Parole[4] = 0;
    MostroRigaLetta(vista, r, true);
    // A re-read: a cell without a state colour takes the grid's own back.
    EXPECT_EQ(vista.colore[0][2][4], ColoreGriglia);
    EXPECT_EQ(vista.colore[0][2][0], ColoreGriglia);
    EXPECT_EQ(s.Iniziale[2][2][4].Parola, 4);
    EXPECT_EQ(s.ParoleEcu[2][2][4], 0);
}

TEST_F(LetturaArricchim, EnableByte_SetSilently)
{
    // Starts on the petrol tab because 0x0A closes it: the view then has to move to the state tab,
    // whereas 0x0F leaves the choice of tab alone.
    vista.scheda = SchedaBenzina;
    MostroAbilitazioneLetta(vista, 0x0F);
    EXPECT_FALSE(vista.Ha("ClickDaCodice"));
    EXPECT_EQ(vista.scheda, SchedaBenzina);
    EXPECT_TRUE(vista.abilitata[CasellaArricchim::AbilMB]);
    // 0x0A is the byte for the table off with self-adaptivity on. The self-adaptivity box is
    // disabled all the same, since it depends on the table.
    MostroAbilitazioneLetta(vista, 0x0A);
    EXPECT_EQ(vista.scheda, SchedaStato);
    EXPECT_FALSE(vista.schedaAbilitata[SchedaArricchimento]);
    EXPECT_FALSE(vista.abilitata[CasellaArricchim::AbilMB]);
    EXPECT_EQ(s.AbilitazioneEcu, 0x0A);
    EXPECT_FALSE(vista.Ha("ClickDaCodice"));
}

TEST_F(LetturaArricchim, LiveRecord_MissingFieldsAndPointsOutsideTheMaps)
{
    // Column 15 and column 0 are the two ends of the valid range. The negative M checks the sign,
    // and 70000 is above 65535, so a Q cut to sixteen bits would not pass.
    const QByteArray intera = Live([](ecusim::ValoriLive &v) {
        v.rigaLavoro = 3;
        v.colonnaBenzina = 15;
        v.colonnaArricchimento = 0;
        v.m = -5;
        v.q = 70000;
    });
    ASSERT_EQ(intera.size(), 40);
    DatiArricchim d = DecodificoDatiArricchim(ecu::Risposta(intera), 0, 0);
    EXPECT_EQ(std::tuple(d.Riga, d.ColonnaBenz, d.ColonnaArr), std::tuple(3, 15, 0));
    EXPECT_EQ(d.M, -5.0);
    EXPECT_EQ(d.Q, 70000.0);
    EXPECT_EQ(d.Testi[17].size(), ecu::LarghezzaTestoLive);

    // At 38 bytes M is still whole but Q is not; at 35 both are gone. The working row is lost at
    // each of these lengths and becomes -1, and no cut may throw.
    const struct { int byte; bool m, q, punto; } corte[] = {{38, true, false, false}, {35, false, false, false},
                                                            {9, false, false, false}, {2, false, false, false}};
    for (const auto &c : corte) {
        d = DecodificoDatiArricchim(ecu::Risposta(intera.left(c.byte)), 0, 0);
        EXPECT_EQ(d.M.has_value(), c.m) << c.byte;
        EXPECT_EQ(d.Q.has_value(), c.q) << c.byte;
        EXPECT_EQ(d.Riga, -1) << c.byte;
        EXPECT_EQ(d.Testi[18], ecu::TestoMancante()) << c.byte;
    }
    // With nothing but the header left, even the label of the record's first field gets the
    // missing text.
    EXPECT_EQ(DecodificoDatiArricchim(ecu::Risposta(intera.left(2)), 0, 0).Testi[4], ecu::TestoMancante());
    // Row and columns are checked one by one: 16 and 255 lie outside 0..15 and become -1, while
    // the valid enrichment column 2 is kept.
    d = DecodificoDatiArricchim(ecu::Risposta(Live([](ecusim::ValoriLive &v) {
                                    v.rigaLavoro = 16;
                                    v.colonnaBenzina = 255;
                                    v.colonnaArricchimento = 2;
                                })),
                                0, 0);
    EXPECT_EQ(std::tuple(d.Riga, d.ColonnaBenz, d.ColonnaArr), std::tuple(-1, -1, 2));
}

// The injection-time error from both times as their labels show them (the reference's ticks
// are no round number of milliseconds, its text is), written as the number it is, without
// fixed decimals: "20" on white, "5" on green.
TEST_F(LetturaArricchim, InjectionTimeError_FromTheShownTimes_AsPlainText_GreenWithinTenPercent)
{
    // The error is (gas - reference) / reference * 100, so 6.00 against 5.00 gives 20. Exactly -10
    // is still green. The text carries 15 significant digits, which turns 6.6000000000000005 into
    // 6.6. A reference shown as 0.00 cannot be divided by, so it gives dashes and no colour.
    const struct { double gas, riferimento; const char *scarto; std::optional<std::uint32_t> colore; } casi[] = {
        {6.00, 5.00, "20", platform::colour::White},
        {4.50, 5.00, "-10", platform::colour::Green},
        {5.25, 5.00, "5", platform::colour::Green},
        {5.33, 5.00, "6.6", platform::colour::Green},   // 6.6000000000000005 as computed
        {5.00, 3.00, "66.6666666666667", platform::colour::White},
        {5.00, 0.00, "--------", std::nullopt},
        {5.00, 0.001, "--------", std::nullopt},   // shown as 0.00
    };
    for (const auto &c : casi) {
        const DatiArricchim d = DecodificoDatiArricchim(ecu::Risposta(Live([&](ecusim::ValoriLive &v) {
                                                            v.tempoGas = shell::ConvertoMsInTick(c.gas);
                                                            v.tempoRiferimento = shell::ConvertoMsInTick(c.riferimento);
                                                        })),
                                                        0, 0);
        EXPECT_EQ(d.Testi[0], QString::fromLatin1(c.scarto)) << c.gas << " against " << c.riferimento;
        EXPECT_EQ(d.ColoreScarto, c.colore) << c.gas << " against " << c.riferimento;
    }
}

// The record's 19 fields go into slots 0..18 of the live record, each right-aligned in its 8
// characters, lambda 2 and the petrol pressure among them (shown by no label); without the
// petrol-pressure sensor its slot is "-" filled and the fields after it keep their places. A
// label that shows a field has its slot's text.
TEST_F(LetturaArricchim, LiveRecord_NineteenFieldsInTheirSlots_PetrolPressureFilledWithoutItsSensor)
{
    auto &dato = ecu::stato().DatiTempoReale[0].Dato;
    // Bit 0x08 stands for the petrol-pressure sensor; the second pass runs without it.
    for (int sensori : {0x08, 0x00}) {
        SCOPED_TRACE(sensori);
        // The marker keeps texts of the earlier pass from satisfying the checks, and shows
        // afterwards that slot 19 was not written.
        dato.fill(QStringLiteral("x"));
        const DatiArricchim d = DecodificoDatiArricchim(ecu::Risposta(Live([](ecusim::ValoriLive &v) {
                                                            v.lambda2 = 460;
                                                            v.pressioneBenzina = 3200;
                                                            v.statoAlimentazione = 70;
                                                        })),
                                                        0, sensori);
        for (int i = 0; i < 19; ++i) {
            EXPECT_EQ(dato[std::size_t(i)].size(), ecu::LarghezzaTestoLive) << i;
            EXPECT_EQ(dato[std::size_t(i)], d.Campi[std::size_t(i)]) << i;
            if (i != 11 || sensori) {
                EXPECT_NE(dato[std::size_t(i)], ecu::TestoMancante()) << i;
            }
        }
        EXPECT_EQ(dato[19], QStringLiteral("x"));
        EXPECT_EQ(shell::ConvertoTestoInNumero(dato[10]), 460.0);
        if (sensori) {
            EXPECT_EQ(shell::ConvertoTestoInNumero(dato[11]), 3200.0);
        } else {
            EXPECT_EQ(dato[11], QString(8, u'-'));
        }
        // Slot 16 comes after the pressure slot, so the same 70 in both passes proves that a
        // missing sensor shifts nothing.
        EXPECT_EQ(shell::ConvertoTestoInNumero(dato[16]), 70.0);
        // Pairs of record field and label. The two orders differ: field 0 is on label 4 and field
        // 2 on label 16. Label 0 is absent because it holds the computed error.
        const std::pair<int, int> mostrati[] = {{0, 4}, {1, 5}, {2, 16}, {3, 2}, {4, 3}, {5, 14}, {6, 6}, {7, 7},
                                                {8, 8}, {12, 15}, {13, 9}, {14, 11}, {15, 12}, {16, 13}, {17, 17}, {18, 18}};
        for (const auto &[campo, etichetta] : mostrati)
            EXPECT_EQ(d.Testi[std::size_t(etichetta)], dato[std::size_t(campo)]) << campo;
    }
}
