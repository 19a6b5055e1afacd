// The live record of the RPM-signal screen decoded into display texts 0 to 10: engine speed,
// pulse count (0xFFFF none), injector count and the eight injection times in milliseconds,
// and an answer that stops short.
#include "ecu/Ambiente.h"

#include "ecu/live/DatiGiri.h"
#include "ecu/live/DatiLive.h"
#include "shell/Stato.h"

#include <ostream>

using namespace ecu;

namespace {

// One answer with the expected return value and texts. The list of texts may be shorter than 11,
// and the ones left out are not checked.
struct CasoGiri
{
    const char *nome;
    QByteArray risposta;
    double tick;                     // microseconds per ECU tick
    std::optional<int> iniettori;
    std::vector<const char *> testi; // texts 0..10 as shown
};

void PrintTo(const CasoGiri &c, std::ostream *os)
{
    *os << c.nome;
}

// Builds an answer of 23 bytes: 2 of header, two words, the injector count and eight words for the
// times, with the low byte of a word first. lunghezza then cuts it to imitate an answer that stops
// short.
QByteArray Record(int giri, int impulsi, int n, std::initializer_list<int> tempi, int lunghezza = 23)
{
    QByteArray d("\x61\xA4", 2);
    for (int v : {giri, impulsi}) {
        d += char(v & 0xFF);
        d += char(v >> 8 & 0xFF);
    }
    d += char(n);
    for (int t : tempi) {
        d += char(t & 0xFF);
        d += char(t >> 8 & 0xFF);
    }
    // Times that were not given become zero, so they decode as "0.00" and not as missing.
    while (d.size() < 23)
        d += char(0);
    return d.left(lunghezza);
}

class DatiGiri : public ecutest::AmbienteEcu, public ::testing::WithParamInterface<CasoGiri>
{
protected:
    void SetUp() override
    {
        AmbienteEcu::SetUp();
        statoLive().reset();
        // The catalogue is part of the live state, so it has to be built again after the reset.
        InizializzoCanali();
    }
};

TEST_P(DatiGiri, RecordIntoTextsZeroToTen)
{
    const CasoGiri &c = GetParam();
    // The times are converted with this tick, so it must be set before decoding: 768 ticks of 8
    // microseconds are 6.144 ms, shown as 6.14, and at 6.510417 they are 5.00 ms.
    shell::edizione().TickCentralina = c.tick;
    CampioneLive campione;
    EXPECT_EQ(DecodificoDatiGiri(Risposta(c.risposta), campione), c.iniettori);
    for (std::size_t i = 0; i < c.testi.size(); ++i)
        EXPECT_EQ(campione.Dato[i], QString::fromLatin1(c.testi[i])) << "text " << i;
}

// The two short answers are cut at chosen points. Nine bytes end just after the first injection
// time, so the other times show dashes. Six bytes end just before the injector count, so the count
// is missing too and the function returns no value.
const CasoGiri Casi[] = {
    {"ThreeInjectors", Record(812, 61, 3, {768, 500, 1000}), 8.0, 3,
     {"     812", "      61", "       3", "    6.14", "    4.00", "    8.00", "    0.00", "    0.00", "    0.00",
      "    0.00", "    0.00"}},
    {"TicksOfTheModel93", Record(812, 61, 2, {768, 1536}), 6.510417, 2,
     {"     812", "      61", "       2", "    5.00", "   10.00"}},
    {"NoInjectors", Record(0, 0, 0, {}), 8.0, 0, {"       0", "       0", "       0"}},
    {"NoPulsesCountedShowsZero", Record(800, 0xFFFF, 4, {}), 6.510417, 4, {"     800", "       0", "       4"}},
    {"ShortAnswerDashesWhatItLacks", Record(900, 45, 2, {768}, 9), 8.0, 2,
     {"     900", "      45", "       2", "    6.14", "--------", "--------", "--------", "--------",
      "--------", "--------"}},
    {"NoInjectorCount", Record(900, 45, 2, {}, 6), 8.0, std::nullopt,
     {"     900", "      45", "--------", "--------"}},
};

// The names become part of the test names, so they must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Giri, DatiGiri, ::testing::ValuesIn(Casi),
                         [](const ::testing::TestParamInfo<CasoGiri> &i) { return std::string(i.param.nome); });

} // namespace
