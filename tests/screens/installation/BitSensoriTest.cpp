// The fitted-sensors word (record 163) through the installation set's read and write: every
// bit, those no control of the screen shows included, goes back as it was read, from the
// ECU's answer to the write and from the working file to its save.
#include "AmbienteImpianto.h"

#include "ecu/Risposta.h"

using namespace screens;
using namespace provaimpianto;
namespace R = RecordImpianto;

namespace {

// Where the word stands in the installation answer and in its write (0x3B 0xC5).
constexpr int PosizioneAbilSensori = 4;

// The installation answer 0x61 0xC5 with the fitted-sensors byte abil, the other fields fixed.
QByteArray RispostaImpianto(int abil)
{
    QByteArray b;
    b += char(0x61);
    b += char(ecu::LidImpianto);
    for (int v : {0x13, 2, abil, 0x22, 0x20})
        b += char(v);
    b += char(1600 & 0xFF);
    b += char(1600 >> 8);
    b += char(4);
    for (int w = 1; w <= 10; ++w) {
        b += char(w);
        b += char(0);
    }
    return b;
}

class BitSensori : public AmbienteImpianto, public ::testing::WithParamInterface<int>
{
protected:
    int Parola() const { return 1 << GetParam(); }
};

} // namespace

TEST_P(BitSensori, ReadFromTheEcu_TheWriteCarriesTheWordAsRead_NoChangeSeen)
{
    ecu::DecodificoImpianto(ecu::Risposta(RispostaImpianto(Parola())), p);
    EXPECT_EQ(p.AbilSensori.Valore, Parola());
    EXPECT_EQ(p.AbilSensori.ValoreSalvato, Parola());
    EXPECT_EQ(std::uint8_t(PayloadImpianto(0).at(PosizioneAbilSensori)), Parola());
    EXPECT_EQ(std::uint8_t(PayloadImpianto(1).at(PosizioneAbilSensori)), Parola());
    EXPECT_FALSE(ControlloCambiamentiImpianto());
}

TEST_P(BitSensori, ReadFromTheWorkingFile_TheSaveWritesTheWordAsRead)
{
    ScrivoRecord(Parametri(), R::AbilSensori, Parola());
    ASSERT_TRUE(PrendoDatiFileImpianto(Parametri(), Mappe()));
    EXPECT_EQ(p.AbilSensori.Valore, Parola());
    EXPECT_FALSE(ControlloCambiamentiImpianto());
    ASSERT_TRUE(SalvoParametriImpianto(Parametri(), Mappe()));
    EXPECT_EQ(LeggoRecord(Parametri(), R::AbilSensori).toInt(), Parola());
    EXPECT_EQ(std::uint8_t(PayloadImpianto(0).at(PosizioneAbilSensori)), Parola());
}

INSTANTIATE_TEST_SUITE_P(OgniBit, BitSensori, ::testing::Range(0, 8),
                         [](const ::testing::TestParamInfo<int> &i) { return "Bit" + std::to_string(i.param); });
