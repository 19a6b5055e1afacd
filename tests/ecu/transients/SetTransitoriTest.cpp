// The transient and release sets on the wire: the write layouts byte for byte, the words read
// going back unchanged, the read arms' decoding and acceptance, the transient branch of 0xB4,
// and the closing of the transient screen's read list with its reset writes and resumption.
#include "ecu/Ambiente.h"

#include "ecu/installation/Installazione.h"
#include "ecu/transients/SetTransitori.h"
#include "kline/StatoLink.h"

#include <functional>
#include <string>
#include <vector>

using namespace ecu;
namespace V = shell::CodiceVideata;

namespace {

// The transient screen as the arms see it: every hook, in order.
class VideataTranRilFinta final : public VideataParametri
{
public:
    // Holds the hook calls in the order made, so a test can check the sequence and not just that a
    // call took place.
    std::vector<std::string> eventi;
    std::array<QString, 3> freddo;
    QString sogliaTPS;
    void VisualizzoDati() override { eventi.push_back("VisualizzoDati"); }
    void Abilito() override { eventi.push_back("Abilito"); }
    void MostroSogliaTPS(const QString &t) override { sogliaTPS = t; eventi.push_back("SogliaTPS"); }
    void DisabilitoSogliaTPS() override { eventi.push_back("SogliaTPS off"); }
    // Keeps the text by index without adding an event, so cold-start texts do not disturb the
    // expected event sequences.
    void MostroDatoFreddo(int i, const QString &t) override { freddo[std::size_t(i)] = t; }
    void AzzeroTransitori() override { eventi.push_back("AzzeroTransitori"); }
    void AzzeroRilasci() override { eventi.push_back("AzzeroRilasci"); }
    void ChiusuraLetturaTranRil() override { eventi.push_back("ChiusuraLetturaTranRil"); }
};

// The composers the closing calls, recorded.
std::vector<std::string> &composizioni()
{
    // A function-local static, because the recorders are plain function pointers and cannot carry
    // a reference to the fixture. It outlives each test, so SetUp clears it.
    static std::vector<std::string> c;
    return c;
}
// The name is a template argument, which makes each instantiation a separate function with the
// plain signature the hooks take, yet able to tell which composer was called.
template <const char *Nome>
void Composizione(int codice, int copia, int posizione, int avvio)
{
    // One line per call: name, code, copy, position, start. "DatiFreddo 301 0 4 1" is the
    // cold-start composer called with code 301, copy 0, position 4 and start 1.
    composizioni().push_back(std::string(Nome) + " " + std::to_string(codice) + " " + std::to_string(copia) + " "
                             + std::to_string(posizione) + " " + std::to_string(avvio));
}
// Arrays with static storage, since a string literal cannot be used directly as a pointer template
// argument.
constexpr char TR[] = "TransitoriRilasci", Film[] = "ParametriTR", Freddo[] = "DatiFreddo",
               Ritorno[] = "DatiRitorno", OL[] = "ParametriOL";

// Puts the program in the state where a transient answer is accepted: transient screen active,
// read code outstanding, version 9, recording screen in front and recording composers installed. A
// test then departs from this in one respect and looks at the parameters, events and compositions
// that result.
class SetTransitori : public ecutest::AmbienteEcu
{
protected:
    void SetUp() override
    {
        AmbienteEcu::SetUp();
        kline::stato().reset();
        // Version 9 is the baseline because the throttle maximum word is present there and absent
        // at 8.
        kline::stato().VersioneSoftware = 9;
        statoTransitori().reset();
        ImpostoLimiti(parametri(), true);
        RegistroBracciImpianto(BracciLettura());
        RegistroBracciTransitori(BracciLettura());
        ImpostoVideataInFronte(&schermo);
        composizioni().clear();
        // The position in this list decides which write each recorder stands for, so the order has
        // to follow the structure's members.
        ImpostoScrittureTranRil({&Composizione<TR>, &Composizione<Film>, &Composizione<Freddo>,
                                 &Composizione<Ritorno>, &Composizione<OL>});
        // Screen and code must both match, otherwise the arms drop the answer without storing
        // anything.
        shell::stato().VideataAttiva = V::TranRil;
        richieste.codice = CodiceTranRil::Lettura;
    }
    void TearDown() override
    {
        // Takes the recorders out again, so nothing run after this fixture composes into its list.
        ImpostoScrittureTranRil({});
        kline::stato().reset();
        AmbienteEcu::TearDown();
    }

    // An answer 0x61 + lid of n bytes, zero but for the words and bytes given (1-based
    // positions, words least significant byte first).
    static QByteArray Risposta(std::uint8_t lid, int n, std::vector<std::pair<int, int>> parole,
                               std::vector<std::pair<int, int>> byte = {})
    {
        // Starts from zeros, so a case names only the bytes it cares about. Raw 0 is still a value
        // to the decoder: in a flow field, for example, it reads as -100.
        QByteArray b(n, char(0));
        b[0] = char(0x61);
        b[1] = char(lid);
        // Position 3 is index 2. The pair {3, 1500} is 0x05DC, so index 2 gets 0xDC and index 3
        // gets 0x05.
        for (auto [posizione, w] : parole) {
            b[posizione - 1] = char(w & 0xFF);
            b[posizione] = char((w >> 8) & 0xFF);
        }
        // Single bytes go in after the words, so a byte given at the same position wins.
        for (auto [posizione, v] : byte)
            b[posizione - 1] = char(v);
        return b;
    }
    static QByteArray Hex(const char *h) { return QByteArray::fromHex(h); }

    VideataTranRilFinta schermo;
    Parametri &p = parametri();
};

// ---------------------------------------------------------------------------------------
// The writes

struct CasoScrittura
{
    const char *nome;
    std::uint8_t lid;
    // Changes only the values under test, on parameters that have just been reset and given their
    // limits.
    std::function<void(Parametri &)> imposto;
    int indice;             // 0-based byte of the request
    const char *attesi;     // hex
};

TEST_F(SetTransitori, Payloads_EdgeValuesEncodedByteForByte)
{
    // Several scales can be traced here. Flows are 1024 plus 10.24 per unit: -50 gives 512 (0002)
    // and 12.5 gives 1152 (8004). Throttle is 700 plus 38 per unit: 50 gives 2600 (280a). Petrol
    // time counts fifths: 7.4 gives 37 (2500). A fade is sent as the end point, hold plus fade: 5
    // and 7 go out as 5 and 12.
    const CasoScrittura casi[] = {
        {"threshold 1000", 0xB0, [](Parametri &q) { q.SoglieTransitori[0].Valore = 1000; }, 2, "ff7f"},
        {"threshold 999", 0xB0, [](Parametri &q) { q.SoglieTransitori[0].Valore = 999; }, 2, "e703"},
        {"threshold 1 below its limit", 0xB0, [](Parametri &q) { q.SoglieTransitori[0].Valore = 1; }, 2, "0200"},
        {"release -1000", 0xB2, [](Parametri &q) { q.SoglieRilasci[3].Valore = -1000; }, 8, "0180"},
        {"release -2", 0xB2, [](Parametri &q) { q.SoglieRilasci[0].Valore = -2; }, 2, "feff"},
        {"release -1 above its limit", 0xB2, [](Parametri &q) { q.SoglieRilasci[0].Valore = -1; }, 2, "feff"},
        {"transient exit -1000", 0xB0, [](Parametri &q) { q.SoglieTranRil[0].Valore = -1000; }, 34, "0180"},
        {"transient exit 0", 0xB0, [](Parametri &q) { q.SoglieTranRil[0].Valore = 0; }, 34, "ffff"},
        {"release exit 1000", 0xB2, [](Parametri &q) { q.SoglieTranRil[5].Valore = 1000; }, 34, "ff7f"},
        {"release exit 0", 0xB2, [](Parametri &q) { q.SoglieTranRil[5].Valore = 0; }, 34, "0100"},
        {"hold 5 fade 7", 0xB0, [](Parametri &q) { q.SoglieTranRil[2].Valore = 5; q.SoglieTranRil[3].Valore = 7; },
         38, "05000c00"},
        {"flow -50", 0xB1, [](Parametri &q) { q.PortateTransitori[0].Valore = -50; }, 2, "0002"},
        {"flow 0 and 12.5", 0xB3, [](Parametri &q) { q.PortateRilasci[1].Valore = 12.5; }, 2, "00048004"},
        {"flow 100", 0xB3, [](Parametri &q) { q.PortateRilasci[15].Valore = 100; }, 32, "0008"},
        {"open loop 100", 0xDB, [](Parametri &q) { q.ParametriOL[0].Valore = 100; }, 2, "0004"},
        {"delta 10", 0xDB, [](Parametri &q) { q.DeltaOL.Valore = 10; q.AbilStrategiaOL.Valore = 1; }, 34, "016600"},
        {"film X -900", 0xD8, [](Parametri &q) { q.ParametriTR[0].Valore = -900; }, 2, "7cfc"},
        {"film type, end speed, three zeros", 0xD8,
         [](Parametri &q) { q.ParametriTR[7].Valore = 1; q.ParametriTR[6].Valore = 8000; }, 14, "01401f000000"},
        {"enleanment -20", 0xD7, [](Parametri &q) { q.DatiFreddo.Valore[0] = -20; }, 2, "3303"},
        {"water 20 and -40", 0xD7, [](Parametri &q) { q.DatiFreddo.Valore[1] = 20; q.DatiFreddo.Valore[2] = -40; },
         4, "2402e801"},
        {"petrol time 7.4 s", 0xC9, [](Parametri &q) { q.DatiRitorno[2].Valore = 7.4; }, 6, "2500"},
        {"flow correction -80", 0xC9, [](Parametri &q) { q.DatiRitorno[5].Valore = -80; }, 11, "cd00"},
        {"strategy hold and fade", 0xC9, [](Parametri &q) { q.DatiRitorno[6].Valore = 200; q.DatiRitorno[7].Valore = 300; },
         13, "c800f401"},
        {"highest throttle 50", 0xC9, [](Parametri &q) { q.DatiRitorno[11].Valore = 50; }, 23, "280a"},
        {"throttle maximum 100", 0xB0, [](Parametri &q) { q.SoglieTranRil[10].Valore = 100; }, 43, "9411"},
        {"throttle maximum 1", 0xB0, [](Parametri &q) { q.SoglieTranRil[10].Valore = 1; }, 43, "e202"},
    };
    for (const CasoScrittura &c : casi) {
        SCOPED_TRACE(c.nome);
        // The limits come after the reset because some cases rely on them: a threshold of 1 is
        // raised to 2, and a release of -1 is lowered to -2.
        p.reset();
        ImpostoLimiti(p, true);
        p.DatiFreddo.Valore = {0, 20, 20};
        c.imposto(p);
        const QByteArray b = PayloadTranRil(c.lid, p, statoTransitori(), 0, 9);
        const QByteArray attesi = Hex(c.attesi);
        // Asserted first, because mid() past the end silently returns fewer bytes and the failure
        // would then look like a wrong encoding.
        ASSERT_GE(b.size(), c.indice + attesi.size());
        EXPECT_EQ(b.mid(c.indice, attesi.size()).toHex(), attesi.toHex());
        EXPECT_EQ(std::uint8_t(b[0]), 0x3B);
        EXPECT_EQ(std::uint8_t(b[1]), c.lid);
    }
}

TEST_F(SetTransitori, Payloads_LengthsByVersion_CopySelected_ValuesThatDoNotFitRefused)
{
    p.DatiFreddo.Valore = p.DatiFreddo.ValoreSalvato = {0, 20, 20};
    // 0xC9 is written in 25 bytes although its answer has 28: the answer carries three single
    // bytes ahead of the values that the write does not.
    const std::pair<std::uint8_t, int> lunghezze[] = {{0xB1, 34}, {0xB2, 43}, {0xB3, 34}, {0xC9, 25},
                                                      {0xD7, 8}, {0xD8, 20}, {0xDB, 37}};
    for (auto [lid, n] : lunghezze)
        EXPECT_EQ(PayloadTranRil(lid, p, statoTransitori(), 0, 9).size(), n) << int(lid);
    // The two bytes between 45 and 43 are the throttle maximum word, sent at version 9 and left
    // out at 8.
    EXPECT_EQ(PayloadTranRil(0xB0, p, statoTransitori(), 0, 9).size(), 45);
    EXPECT_EQ(PayloadTranRil(0xB0, p, statoTransitori(), 0, 8).size(), 43);

    p.SoglieTransitori[0].ValoreSalvato = 500;
    // Only the saved copy holds 500, which is 0x01F4, so these bytes prove that copy 1 was used.
    // An index of 2 is refused, not taken as one of the two.
    EXPECT_EQ(PayloadTranRil(0xB0, p, statoTransitori(), 1, 9).mid(2, 2).toHex(), "f401");
    EXPECT_THROW(PayloadTranRil(0xB0, p, statoTransitori(), 2, 9), ErroreValore);

    // 70000 is above 65535, the most an unsigned word can carry.
    p.DatiRitorno[0].Valore = 70000;
    EXPECT_THROW(PayloadTranRil(0xC9, p, statoTransitori(), 0, 9), ErroreValore);
    p.DatiRitorno[0].Valore = -1;     // an unsigned field never wraps
    EXPECT_THROW(PayloadTranRil(0xC9, p, statoTransitori(), 0, 9), ErroreValore);
    // 40000 would fit an unsigned word, so its refusal shows that this field is held to the signed
    // range, up to 32767.
    p.ParametriTR[1].Valore = 40000;
    EXPECT_THROW(PayloadTranRil(0xD8, p, statoTransitori(), 0, 9), ErroreValore);
}

TEST_F(SetTransitori, WordsRead_GoBackAsReadWhileTheValueIsUnchanged)
{
    p.AbilSensoriTranRil.Valore = 1;    // no reset at the end of the list
    // Chosen so that decoding loses information: 1500 is held to 1000, 1 is raised to 2, and 2601
    // becomes (2601 - 700) / 38, about 50.026, shown as 50.
    InterpretoLetturaParametri(Risposta(0xB0, 45, {{3, 1500}, {5, 1}, {44, 2601}}));
    EXPECT_EQ(p.SoglieTransitori[0].Valore, 1000);
    EXPECT_EQ(p.SoglieTransitori[1].Valore, 2);
    EXPECT_NEAR(p.SoglieTranRil[10].Valore, 50.026, 0.001);
    EXPECT_EQ(schermo.sogliaTPS, "50");

    // Encoding the decoded values afresh would give ff7f and 0200. The words read are sent
    // instead, 1500 as dc05 and 1 as 0100, so an untouched set does not alter the ECU.
    QByteArray b = PayloadTranRil(0xB0, p, statoTransitori(), 0, 9);
    EXPECT_EQ(b.mid(2, 4).toHex(), "dc050100");
    EXPECT_EQ(b.mid(43, 2).toHex(), "290a");
    // Once a value differs from the one read, it is encoded anew. For the throttle even 50 against
    // 50.026 counts as a change and gives 2600 (280a) instead of 2601 (290a).
    p.SoglieTransitori[0].Valore = 999;
    p.SoglieTranRil[10].Valore = 50;
    b = PayloadTranRil(0xB0, p, statoTransitori(), 0, 9);
    EXPECT_EQ(b.mid(2, 2).toHex(), "e703");
    EXPECT_EQ(b.mid(43, 2).toHex(), "280a");
    // The test is on the value, not on a record of edits: returning to 1000 brings back the raw
    // 1500.
    p.SoglieTransitori[0].Valore = 1000;   // back to what was read
    EXPECT_EQ(PayloadTranRil(0xB0, p, statoTransitori(), 0, 9).mid(2, 2).toHex(), "dc05");
}

TEST_F(SetTransitori, ReversedLimits_HeldWhicheverWayRound)
{
    // This record has its minimum above its maximum. Tengo must order the two bounds before
    // holding a value, since std::clamp, for one, is undefined with reversed bounds.
    const ParametroEsteso &x = p.ParametriTR[0];
    ASSERT_GT(x.Minimo, x.Massimo);
    EXPECT_EQ(Tengo(x, 1000), 900);
    EXPECT_EQ(Tengo(x, -1000), -900);
    EXPECT_EQ(Tengo(x, 12), 12);
    EXPECT_EQ(Tengo(p.ParametriTR[2], -1000), -900);
}

// ---------------------------------------------------------------------------------------
// The read arms

struct CasoBraccio
{
    const char *nome;
    std::uint8_t lid;
    int lunghezza;
    std::vector<std::pair<int, int>> parole;
    std::vector<std::pair<int, int>> byte;
    // Returns a reference to the record to inspect. The lambdas need their "-> auto &": without it
    // they would return a copy, and the reference handed on by std::function would dangle.
    std::function<const ParametroEsteso &(const Parametri &)> record;
    double atteso;
};

TEST_F(SetTransitori, Arms_DecodeEachFieldIntoEveryCopy)
{
    using P = const Parametri &;
    // Worked values: flow 1126 is (1126 - 1024) / 10.24 = 9.96, stored as 10, and 0x8000 is
    // signed, so (-32768 - 1024) / 10.24 = -3300. Fades are differences of two words, 30 - 10 =
    // 20. Exits are held to their side of zero: raw 5 becomes -1 for a transient and raw 0 becomes
    // 1 for a release. A film answer of 17 bytes is accepted as well as one of 20, and end speed 0
    // reads as 8000.
    const CasoBraccio casi[] = {
        {"threshold raw 1", 0xB0, 45, {{3, 1}}, {}, [](P q) -> auto & { return q.SoglieTransitori[0]; }, 2},
        {"threshold raw 1500", 0xB0, 45, {{33, 1500}}, {}, [](P q) -> auto & { return q.SoglieTransitori[15]; }, 1000},
        {"transient exit raw 5", 0xB0, 45, {{35, 5}}, {}, [](P q) -> auto & { return q.SoglieTranRil[0]; }, -1},
        {"fade: entry 3 minus entry 2", 0xB0, 45, {{39, 10}, {41, 30}}, {},
         [](P q) -> auto & { return q.SoglieTranRil[3]; }, 20},
        {"enable raw 2", 0xB0, 45, {}, {{43, 2}}, [](P q) -> auto & { return q.AbilTransitori; }, 0},
        {"enable raw 1", 0xB2, 43, {}, {{43, 1}}, [](P q) -> auto & { return q.AbilTransitori; }, 1},
        {"throttle raw 2600", 0xB0, 45, {{44, 2600}}, {}, [](P q) -> auto & { return q.SoglieTranRil[10]; }, 50},
        {"release raw 0xFFFF", 0xB2, 43, {{3, 0xFFFF}}, {}, [](P q) -> auto & { return q.SoglieRilasci[0]; }, -2},
        {"release fade", 0xB2, 43, {{39, 4}, {41, 11}}, {}, [](P q) -> auto & { return q.SoglieTranRil[8]; }, 7},
        {"release exit raw 0", 0xB2, 43, {}, {}, [](P q) -> auto & { return q.SoglieTranRil[5]; }, 1},
        {"flow raw 1536", 0xB1, 34, {{3, 1536}}, {}, [](P q) -> auto & { return q.PortateTransitori[0]; }, 50},
        {"flow raw 512", 0xB3, 34, {{5, 512}}, {}, [](P q) -> auto & { return q.PortateRilasci[1]; }, -50},
        {"flow raw 1126", 0xB1, 34, {{33, 1126}}, {}, [](P q) -> auto & { return q.PortateTransitori[15]; }, 10},
        {"flow raw 0x8000", 0xB3, 34, {{3, 0x8000}}, {}, [](P q) -> auto & { return q.PortateRilasci[0]; }, -3300},
        {"petrol time raw 1234", 0xC9, 28, {{10, 1234}}, {}, [](P q) -> auto & { return q.DatiRitorno[2]; }, 246.8},
        {"flow correction raw 1126", 0xC9, 28, {{15, 1126}}, {}, [](P q) -> auto & { return q.DatiRitorno[5]; }, 10},
        {"strategy fade", 0xC9, 28, {{17, 200}, {19, 500}}, {}, [](P q) -> auto & { return q.DatiRitorno[7]; }, 300},
        {"speed filter signed", 0xC9, 28, {{21, 0xFF38}}, {}, [](P q) -> auto & { return q.DatiRitorno[8]; }, -200},
        {"film end speed raw 0", 0xD8, 17, {}, {}, [](P q) -> auto & { return q.ParametriTR[6]; }, 8000},
        {"film type raw 2", 0xD8, 20, {}, {{15, 2}}, [](P q) -> auto & { return q.ParametriTR[7]; }, 0},
        {"film X signed", 0xD8, 20, {{3, 0xFC7C}}, {}, [](P q) -> auto & { return q.ParametriTR[0]; }, -900},
        {"open loop raw 1100", 0xDB, 37, {{3, 1100}}, {}, [](P q) -> auto & { return q.ParametriOL[0]; }, 107},
        {"open-loop enable raw 0xFF", 0xDB, 37, {}, {{35, 0xFF}}, [](P q) -> auto & { return q.AbilStrategiaOL; }, 1},
        {"open-loop enable raw 5", 0xDB, 37, {}, {{35, 5}}, [](P q) -> auto & { return q.AbilStrategiaOL; }, 1},
        {"delta raw 102", 0xDB, 37, {{36, 102}}, {}, [](P q) -> auto & { return q.DeltaOL; }, 10},
    };
    for (const CasoBraccio &c : casi) {
        SCOPED_TRACE(c.nome);
        p.reset();
        ImpostoLimiti(p, true);
        // Set for every case, because an arm stores nothing under another code and the end of a
        // read list leaves the code at -1.
        richieste.codice = CodiceTranRil::Lettura;
        InterpretoLetturaParametri(Risposta(c.lid, c.lunghezza, c.parole, c.byte));
        const ParametroEsteso &r = c.record(p);
        EXPECT_NEAR(r.Valore, c.atteso, 1e-9);
        // A value just read is also the saved, file and restore value, so nothing appears changed
        // afterwards.
        EXPECT_EQ(r.ValoreSalvato, r.Valore);
        EXPECT_EQ(r.ValoreFile, r.Valore);
        EXPECT_EQ(r.ValoreMemorizzato, r.Valore);
        // Still zero, so the length was accepted and the failure path was not taken.
        EXPECT_EQ(richieste.riarmi, 0);
    }
}

TEST_F(SetTransitori, ColdStart_ShownWithOneDecimalAndStoredAsShown_InstallationCopiesTwoOnly)
{
    // 819 is (819 - 1024) / 10.24, about -20.02, and is shown as -20.0. The rounded number is what
    // gets stored, so the parameter and the screen text agree.
    InterpretoLetturaParametri(Risposta(0xD7, 8, {{3, 819}, {5, 600}, {7, 488}}));
    EXPECT_EQ(schermo.freddo[0], "-20.0");
    EXPECT_EQ(schermo.freddo[1], "78.6");
    EXPECT_EQ(p.DatiFreddo.Valore[1], 78.6);
    EXPECT_EQ(p.DatiFreddo.ValoreMemorizzato[1], 78.6);
    EXPECT_EQ(p.DatiFreddo.ValoreFile[2], -40.4);
    // Unchanged, the words go back as read.
    EXPECT_EQ(PayloadTranRil(0xD7, p, statoTransitori(), 0, 9).toHex(), "3bd733035802e801");

    // A marker in the file copy: the three leading bytes of 0xC9 go to Valore and ValoreSalvato
    // only, so the 7 must still be there after the answer.
    p.SegnaleGiriTranRil.ValoreFile = 7;
    richieste.codice = CodiceTranRil::Lettura;
    InterpretoLetturaParametri(Risposta(0xC9, 28, {}, {{3, 1}, {4, 0x11}, {5, 2}}));
    EXPECT_EQ(p.SegnaleGiriTranRil.Valore, 1);
    EXPECT_EQ(p.AbilSensoriTranRil.ValoreSalvato, 0x11);
    EXPECT_EQ(p.ConfigSensoriTranRil.Valore, 2);
    EXPECT_EQ(p.SegnaleGiriTranRil.ValoreFile, 7);
}

TEST_F(SetTransitori, ThrottleMaximum_OnlyAboveVersion8_ElseTheBoxDisabledAndTheValueKept)
{
    // Version 8: the set with or without the trailing word some of those ECUs send.
    for (int lunghezza : {43, 45}) {
        SCOPED_TRACE(lunghezza);
        kline::stato().VersioneSoftware = 8;
        // A marker that neither form of the answer contains. In the 45-byte form the last word
        // 2601 would decode to about 50, so 77 surviving proves that the word was ignored.
        p.SoglieTranRil[10].Valore = 77;
        schermo.eventi.clear();
        richieste.riarmi = 0;
        richieste.codice = CodiceTranRil::Lettura;
        std::vector<std::pair<int, int>> parole = {{3, 100}};
        if (lunghezza == 45)
            parole.push_back({44, 2601});
        InterpretoLetturaParametri(Risposta(0xB0, lunghezza, parole));
        EXPECT_EQ(richieste.riarmi, 0);
        EXPECT_EQ(p.SoglieTransitori[0].Valore, 100);
        EXPECT_EQ(p.SoglieTranRil[10].Valore, 77);
        // Asserted because front() on an empty vector is undefined. Disabling the box has to come
        // before the other events.
        ASSERT_FALSE(schermo.eventi.empty());
        EXPECT_EQ(schermo.eventi.front(), "SogliaTPS off");
    }
}

TEST_F(SetTransitori, Arms_OtherCodeOrScreen_Ignored_TimerRunning)
{
    struct Caso
    {
        const char *nome;
        std::uint8_t lid;
        int lunghezza;
        int videata;
        int codice;
    };
    // Each row is correct in length and wrong in either the code or the screen, so the acceptance
    // test alone decides.
    const Caso casi[] = {
        {"0xB0 code 301", 0xB0, 45, V::TranRil, 301},
        {"0xC9 code 420", 0xC9, 28, V::TranRil, 420},
        {"0xD7 on the menu", 0xD7, 8, V::MenuPrincipale, 300},
        {"0xD8 code 302", 0xD8, 20, V::TranRil, 302},
        {"0xDB on the chart screen", 0xDB, 37, V::Grafici, 300},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        p.reset();
        ImpostoLimiti(p, true);
        // Set by hand, so that finding it still true means the arm did not take the answer as its
        // own.
        richieste.timeOutAttivo = true;
        shell::stato().VideataAttiva = c.videata;
        richieste.codice = c.codice;
        // 1536 decodes to 50 as a flow and is non-zero for the other word fields too, so a value
        // stored by mistake would show up.
        InterpretoLetturaParametri(Risposta(c.lid, c.lunghezza, {{3, 1536}, {5, 1536}}, {{3, 1}}));
        EXPECT_TRUE(richieste.timeOutAttivo);
        EXPECT_EQ(richieste.riarmi, 0);
        EXPECT_EQ(p.SoglieTransitori[0].Valore, 0);
        EXPECT_EQ(p.PortateTransitori[0].Valore, 0);
        EXPECT_EQ(p.DatiFreddo.Valore[0], 0);
        EXPECT_EQ(p.ParametriTR[0].Valore, 0);
        EXPECT_EQ(p.ParametriOL[0].Valore, 0);
        EXPECT_TRUE(schermo.eventi.empty());
    }
}

TEST_F(SetTransitori, WrongLength_FailurePath_NothingStored)
{
    // The set includes lengths that are right elsewhere: 43 for 0xB0 is the version 8 form,
    // refused here at 9, and 25 for 0xC9 is the length of the write. For 0xD8, 18 lies between the
    // accepted 17 and 20.
    const std::pair<std::uint8_t, int> casi[] = {{0xB0, 43}, {0xB0, 44}, {0xB1, 33}, {0xB2, 45}, {0xC9, 25},
                                                 {0xD7, 9}, {0xD8, 18}, {0xDB, 36}};
    for (auto [lid, n] : casi) {
        SCOPED_TRACE(std::to_string(lid) + " of " + std::to_string(n) + " bytes");
        richieste.riarmi = 0;
        richieste.codice = CodiceTranRil::Lettura;
        InterpretoLetturaParametri(Risposta(lid, n, {{3, 1536}, {5, 1536}}));
        // Unlike an answer for another screen, a wrong length is a failure of the request in
        // progress: it is counted, the failure interval is set and the code stays outstanding.
        EXPECT_EQ(richieste.riarmi, 1);
        EXPECT_EQ(richieste.intervalloTimeOut, TimeOutFallimento);
        EXPECT_EQ(richieste.codice, CodiceTranRil::Lettura);
        EXPECT_EQ(p.SoglieTransitori[0].Valore, 0);
        EXPECT_EQ(p.PortateTransitori[0].Valore, 0);
        EXPECT_EQ(p.ParametriTR[0].Valore, 0);
        EXPECT_EQ(p.ParametriOL[0].Valore, 0);
    }
}

TEST_F(SetTransitori, Breakpoints_OnTheTransientScreenUnsigned_OtherCodeRestartsTheTimer)
{
    // Asked of the program, not fixed here, because the length depends on the parameter set.
    const int n = LunghezzaLimiti(p);
    // Position 35 is word (35 - 3) / 2 = 16, the last breakpoint checked. 0xFFFF must read as
    // 65535, not -1. The word after it is non-zero, and LimitiGiri still has to stay at 0 on this
    // screen.
    InterpretoLetturaParametri(Risposta(0xB4, n, {{3, 0xFFFF}, {35, 9000}, {37, 123}}));
    EXPECT_EQ(p.BreakpointGiri[0], 65535);
    EXPECT_EQ(p.BreakpointGiri[16], 9000);
    EXPECT_EQ(p.LimitiGiri[0].Valore, 0);
    EXPECT_EQ(schermo.eventi.front(), "VisualizzoDati");

    p.BreakpointGiri = {};
    richieste.codice = 301;
    InterpretoLetturaParametri(Risposta(0xB4, n, {{3, 800}}));
    EXPECT_EQ(p.BreakpointGiri[0], 0);
    // This arm differs from the other transient arms: under another code it stores nothing but
    // still rearms the timer, where they ignore the answer.
    EXPECT_EQ(richieste.riarmi, 1);

    richieste.codice = CodiceTranRil::Lettura;
    // One byte short under the right code. The count goes on from the previous answer, hence 2.
    InterpretoLetturaParametri(Risposta(0xB4, n - 1, {{3, 800}}));
    EXPECT_EQ(p.BreakpointGiri[0], 0);
    EXPECT_EQ(richieste.riarmi, 2);
}

// ---------------------------------------------------------------------------------------
// The closing of the read list

TEST_F(SetTransitori, Closing_ClassicWithoutThrottleSensor_ResetsAndWritesAtOnce)
{
    struct Caso
    {
        const char *nome;
        bool filmModel;
        int abilSensori;
        std::vector<std::string> composizioni;
    };
    // The lowest bit of the sensor byte tells whether there is a throttle sensor: 0x10 has it
    // clear and 0x11 has it set. Only a classic model with the bit clear gets its sets zeroed and
    // written.
    const Caso casi[] = {
        {"classic, no throttle sensor", false, 0x10, {"TransitoriRilasci 300 0 0 1"}},
        {"classic, throttle sensor", false, 0x11, {}},
        {"film model, no throttle sensor", true, 0x10, {}},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        schermo.eventi.clear();
        composizioni().clear();
        shell::edizione().EdizioneV93M = c.filmModel;
        richieste.codice = CodiceTranRil::Lettura;
        // Puts the request on the last entry of its list, so this one answer triggers the closing.
        richieste.posizioneSequenza = 0;
        // 0xC9 is used because it carries the sensor byte at position 4, which the closing then
        // consults.
        InterpretoLetturaParametri(Risposta(0xC9, 28, {}, {{4, c.abilSensori}}));
        // The order matters: values are shown and controls enabled first, then both sets are
        // zeroed if needed, and the closing hook comes last.
        std::vector<std::string> attesi = {"VisualizzoDati", "Abilito"};
        if (!c.composizioni.empty())
            attesi.insert(attesi.end(), {"AzzeroTransitori", "AzzeroRilasci"});
        attesi.push_back("ChiusuraLetturaTranRil");
        EXPECT_EQ(schermo.eventi, attesi);
        // The write is composed with start 1 and so goes out at once, without waiting for the
        // user.
        EXPECT_EQ(composizioni(), c.composizioni);
        EXPECT_EQ(richieste.codice, -1);
        EXPECT_EQ(richieste.posizioneSequenza, -1);
        EXPECT_TRUE(richieste.possoInviare);
    }
}

TEST_F(SetTransitori, Closing_ListNotEnded_GoesOnWithTheNextRead)
{
    // An entry still to be sent means the list has not ended. The answer must then send the next
    // request and leave the screen hooks and composers alone.
    richieste.daInviareSequenza = {300};
    InterpretoLetturaParametri(Risposta(0xB1, 34, {{3, 1536}}));
    EXPECT_EQ(richieste.invii, 1);
    EXPECT_TRUE(schermo.eventi.empty());
    EXPECT_TRUE(composizioni().empty());
}

TEST_F(SetTransitori, Resumption_KeepsSavedCopiesAndUnwrittenChanges_WritesTheirGroupsAgain)
{
    // The throttle sensor bit is set, so the closing does not zero the values this test follows.
    p.AbilSensoriTranRil.Valore = 1;
    InterpretoLetturaParametri(Risposta(0xB1, 34, {{3, 1536}, {5, 1536}}));
    InterpretoLetturaParametri(Risposta(0xD7, 8, {{3, 1024}, {5, 600}, {7, 600}}));
    ASSERT_EQ(p.PortateTransitori[0].Valore, 50);
    composizioni().clear();

    // Edits: one written (its file copy follows), one not.
    p.PortateTransitori[0].Valore = 20;
    // A file copy equal to the current value marks an edit as written. Entry 0 now holds 20
    // against a file copy of 50 and therefore counts as unwritten.
    p.PortateTransitori[1].Valore = p.PortateTransitori[1].ValoreFile = 30;
    p.DatiFreddo.Valore[0] = -10;
    // From here the read counts as a resumption: answers refresh what the ECU holds without
    // discarding the user's work.
    statoTransitori().Ripresa = true;
    richieste.codice = CodiceTranRil::Lettura;
    richieste.posizioneSequenza = 0;
    // One pending entry puts off the closing until the second answer, so both groups are gathered
    // before any write is composed.
    richieste.daInviareSequenza = {300};
    // The ECU now reports 10, 10 and -50, all different from the first read, so kept and refreshed
    // values can be told apart.
    InterpretoLetturaParametri(Risposta(0xB1, 34, {{3, 1126}, {5, 1126}, {7, 512}}));
    InterpretoLetturaParametri(Risposta(0xD7, 8, {{3, 1024}, {5, 600}, {7, 600}}));

    EXPECT_EQ(p.PortateTransitori[0].Valore, 20);           // unwritten: kept
    EXPECT_EQ(p.PortateTransitori[0].ValoreFile, 10);
    // The saved copy remains that of the first read, so the original state can still be recovered
    // after a resumption.
    EXPECT_EQ(p.PortateTransitori[0].ValoreSalvato, 50);
    EXPECT_EQ(p.PortateTransitori[1].Valore, 10);           // written: refreshed
    EXPECT_EQ(p.PortateTransitori[1].ValoreMemorizzato, 50);
    EXPECT_EQ(p.PortateTransitori[2].Valore, -50);
    // The first answer left this word at raw 0, which is (0 - 1024) / 10.24 = -100. The saved copy
    // keeps that while the current value moves to -50.
    EXPECT_EQ(p.PortateTransitori[2].ValoreSalvato, -100);
    EXPECT_EQ(p.DatiFreddo.Valore[0], -10);
    // One write for each group with an unwritten change. Only the last has start 1, so the queue
    // is filled completely before sending begins.
    EXPECT_EQ(composizioni(), (std::vector<std::string>{"TransitoriRilasci 301 0 0 0", "DatiFreddo 301 0 4 1"}));
    // The flag and the set of groups to rewrite are both spent at the closing, otherwise the next
    // ordinary read would be treated as a resumption.
    EXPECT_FALSE(statoTransitori().Ripresa);
    EXPECT_EQ(statoTransitori().DaRiscrivere, 0u);
}

TEST_F(SetTransitori, ReadList_ByFamilyAndVersion)
{
    // Joins the requests without their first byte, so one string checks both the identifiers and
    // their order. Each entry must also carry the read code 300, or its answer would be dropped.
    auto lid = [](const std::vector<VoceLista> &voci) {
        QByteArray b;
        for (const auto &v : voci) {
            EXPECT_EQ(v.codice, 300);
            b += v.messaggio.mid(1);
        }
        return b.toHex();
    };
    // 0xD7, the cold start, is asked for only from version 9 in the classic list. The film list
    // replaces the threshold and flow sets with 0xD8 and 0xDB, and its last request has two bytes
    // after the first, ba 00.
    EXPECT_EQ(lid(LetturaTranRil(false, 8)), "b4b0b1b2b3c9");
    EXPECT_EQ(lid(LetturaTranRil(false, 9)), "b4b0b1b2b3c9d7");
    EXPECT_EQ(lid(LetturaTranRil(true, 9)), "b4d8c9d7dbba00");
}

} // namespace
