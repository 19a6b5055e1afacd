// The pressure calibration sets on the wire: the 19-byte layout both ways, the defaults of a
// physical 0 by model, the refusal of a value that does not fit, and the two read arms.
#include "ecu/Ambiente.h"

#include "ecu/sensors/TaraturePressione.h"

#include <ostream>

using namespace ecu;

namespace {

using ecutest::LetturaDi;

// Checks a calibration set in both directions against one 19-byte string: PayloadTaratura must
// build it from the parameters, and the decoder must recover the parameters from an answer made of
// the same bytes. The later tests go through InterpretoLetturaParametri, which picks the read arm
// by identifier, active screen and outstanding request code. SetUp therefore registers the arms
// after the base environment is ready. Parameters, request state, shell state and the recording
// screen are shared objects, so each test sets the screen and code it depends on before it feeds
// an answer.
class TaraturePressione : public ecutest::AmbienteEcu
{
protected:
    void SetUp() override
    {
        AmbienteEcu::SetUp();
        RegistroBracciTarature(BracciLettura());
    }
    // Every value of the MAP set, current and saved alike.
    void ValoriMAP()
    {
        // Pointers to members let one loop fill records of different meaning. The negative offset
        // exercises the sign, and the other values differ enough that most swapped fields would
        // show in the bytes.
        const std::pair<ParametroCentralina Parametri::*, double> valori[] = {
            {&Parametri::OffsetCMAP, 0},      {&Parametri::AmplMAP, 1109},     {&Parametri::OffsetFMAP, -5},
            {&Parametri::AbilSensoriMAP, 0x22}, {&Parametri::ConfigSensoriMAP, 0x22},
            {&Parametri::TipoImpiantoMAP, 0x01}, {&Parametri::ElMinimoMAP, 200}, {&Parametri::FisMinimoMAP, 350},
            {&Parametri::ElSpentoMAP, 800},   {&Parametri::FisSpentoMAP, 1000}};
        for (auto [campo, v] : valori)
            (p.*campo).Valore = (p.*campo).ValoreSalvato = v;
    }
    // Bound to the shared parameter object, so the tests see what InterpretoLetturaParametri
    // stores although they never pass it a parameter set.
    Parametri &p = parametri();
};

// 0x3B 0xD9 of ValoriMAP: OffsetC 0, gain 1109, OffsetF -5, the copies 163, 164, 161, then
// idle 200 / 350 and engine off 800 / 1000.
const QByteArray ScritturaMAP("\x3B\xD9"
                              "\x00\x00"
                              "\x55\x04"
                              "\xFB\xFF"
                              "\x22\x22\x01"
                              "\xC8\x00"
                              "\x5E\x01"
                              "\x20\x03"
                              "\xE8\x03",
                              19);

} // namespace

TEST_F(TaraturePressione, WriteLayout_ByteExact_CopiesAt9To11_NegativeOffsetAsTwosComplement)
{
    ValoriMAP();
    const QByteArray payload = PayloadTaratura(SetDi(SensorePressione::MAP), p, 0);
    EXPECT_EQ(payload.toHex(' '), ScritturaMAP.toHex(' '));
    // The saved copy goes when asked for.
    p.AmplMAP.Valore = 1;
    // The last argument selects the copy: 0 takes Valore, 1 takes ValoreSalvato. Only Valore was
    // changed to 1, so copy 1 still gives the original bytes and copy 0 no longer does.
    EXPECT_EQ(PayloadTaratura(SetDi(SensorePressione::MAP), p, 1), ScritturaMAP);
    EXPECT_NE(PayloadTaratura(SetDi(SensorePressione::MAP), p, 0), ScritturaMAP);
}

TEST_F(TaraturePressione, ReadLayout_StoresEveryFieldInBothCopies_AsTheWriteCarriesThem)
{
    // The answer is derived from the expected write, so a field placed differently by reader and
    // writer would fail here or in the write-back below.
    DecodificoTaratura(Risposta(LetturaDi(ScritturaMAP)), SetDi(SensorePressione::MAP), p);
    EXPECT_EQ(p.OffsetFMAP.Valore, -5);
    EXPECT_EQ(p.AmplMAP.ValoreSalvato, 1109);
    EXPECT_EQ(p.AbilSensoriMAP.Valore, 0x22);
    EXPECT_EQ(p.ConfigSensoriMAP.Valore, 0x22);
    EXPECT_EQ(p.TipoImpiantoMAP.Valore, 0x01);
    EXPECT_EQ(p.ElMinimoMAP.Valore, 200);
    EXPECT_EQ(p.FisMinimoMAP.Valore, 350);
    EXPECT_EQ(p.ElSpentoMAP.ValoreSalvato, 800);
    EXPECT_EQ(p.FisSpentoMAP.Valore, 1000);
    // Read back, it writes the very same bytes.
    EXPECT_EQ(PayloadTaratura(SetDi(SensorePressione::MAP), p, 0), ScritturaMAP);
}

TEST_F(TaraturePressione, ValueThatDoesNotFitItsFieldIsRefused_NothingBuilt)
{
    ValoriMAP();
    const SetTaratura &set = SetDi(SensorePressione::MAP);
    // Each value lies one step outside its field: 32768 and -32769 for signed 16-bit words, 256
    // for a single byte.
    for (auto [campo, v] : {std::pair{&Parametri::AmplMAP, 32768.0}, std::pair{&Parametri::OffsetFMAP, -32769.0},
                            std::pair{&Parametri::ConfigSensoriMAP, 256.0}}) {
        // The old value is put back after each round, so exactly one field is out of range at a
        // time and the refusal can be laid to it.
        const double prima = (p.*campo).Valore;
        (p.*campo).Valore = v;
        EXPECT_FALSE(TaraturaInParola(set, p));
        EXPECT_THROW(PayloadTaratura(set, p, 0), ErroreValore);
        (p.*campo).Valore = prima;
    }
    // The outermost values that still fit, 32767 and -32768, must be accepted, which pins the
    // limit from the inside too.
    p.AmplMAP.Valore = 32767;
    p.OffsetFMAP.Valore = -32768;
    EXPECT_TRUE(TaraturaInParola(set, p));
}

struct CasoPredefinito
{
    const char *edizione;
    std::uint8_t lid;
    double minimo, spento;
};

void PrintTo(const CasoPredefinito &c, std::ostream *os)
{
    *os << "edition " << c.edizione << ", LID 0x" << std::hex << int(c.lid);
}

class PredefinitiFisici : public TaraturePressione, public ::testing::WithParamInterface<CasoPredefinito>
{
};

TEST_P(PredefinitiFisici, PhysicalZeroReadsAsTheModelsDefault_AllOnesStaysMinusOne)
{
    shell::ImpostoEdizione(QString::fromLatin1(GetParam().edizione));
    const SetTaratura &set = SetDi(GetParam().lid == LidTaraturaMAP ? SensorePressione::MAP : SensorePressione::PressBenz);
    QByteArray r = LetturaDi(ScritturaMAP);
    r[1] = char(GetParam().lid);
    // Offsets 13 and 17 hold the idle and engine-off physical values, low byte first. Zeroing both
    // words asks the decoder for its defaults.
    r.replace(13, 2, QByteArray(2, '\0'));
    r.replace(17, 2, QByteArray(2, '\0'));
    DecodificoTaratura(Risposta(r), set, p);
    EXPECT_EQ((p.*set.FisMinimo).Valore, GetParam().minimo);
    EXPECT_EQ((p.*set.FisSpento).ValoreSalvato, GetParam().spento);
    // Two 0xFF bytes are -1 as a signed word. Only a raw 0 is replaced by the default, so -1 must
    // come through as it is.
    r.replace(13, 2, QByteArray(2, char(0xFF)));
    DecodificoTaratura(Risposta(r), set, p);
    EXPECT_EQ((p.*set.FisMinimo).Valore, -1);
}

// The MAP defaults are 350 and 1000 for both editions tried, while the petrol defaults split: 3000
// and 4500 for 93 and V93M, 30 and 100 for TKR and TKRHVP.
INSTANTIATE_TEST_SUITE_P(Modelli, PredefinitiFisici,
                         ::testing::Values(CasoPredefinito{"93", 0xD9, 350, 1000}, CasoPredefinito{"TKR", 0xD9, 350, 1000},
                                           CasoPredefinito{"93", 0xDA, 3000, 4500},
                                           CasoPredefinito{"V93M", 0xDA, 3000, 4500},
                                           CasoPredefinito{"TKR", 0xDA, 30, 100},
                                           CasoPredefinito{"TKRHVP", 0xDA, 30, 100}));

TEST_F(TaraturePressione, ArmOfTheScreenInFrontWithItsCode_StoresShowsAndClosesTheQueue)
{
    shell::stato().VideataAttiva = shell::CodiceVideata::T_MAP;
    richieste.codice = CodiceLetturaMAP;
    // Read before the answer is handled, so that any time the arm let pass would show as a
    // difference.
    const double pausa = orologio.secondsSinceMidnight();
    InterpretoLetturaParametri(LetturaDi(ScritturaMAP));
    EXPECT_EQ(p.AmplMAP.Valore, 1109);
    EXPECT_FALSE(richieste.timeOutAttivo);
    EXPECT_EQ(orologio.secondsSinceMidnight(), pausa);   // no pause before the next request
    EXPECT_EQ(richieste.posizioneCoda, -1);
    EXPECT_EQ(richieste.codice, -1);
    EXPECT_TRUE(richieste.possoInviare);
    EXPECT_TRUE(videata.Ha("VisualizzoDati"));
    EXPECT_TRUE(videata.Ha("Abilito"));
}

struct CasoRifiutoArmi
{
    const char *nome;
    int videata;
    int codice;
    std::uint8_t lid;
};

void PrintTo(const CasoRifiutoArmi &c, std::ostream *os)
{
    *os << c.nome;
}

class RifiutoArmi : public TaraturePressione, public ::testing::WithParamInterface<CasoRifiutoArmi>
{
};

TEST_P(RifiutoArmi, AnswerNotForTheScreenOrCodeIsDroppedSilently)
{
    shell::stato().VideataAttiva = GetParam().videata;
    richieste.codice = GetParam().codice;
    // The content is valid and of the right length; only the identifier, screen or code can cause
    // the refusal.
    QByteArray r = LetturaDi(ScritturaMAP);
    r[1] = char(GetParam().lid);
    InterpretoLetturaParametri(r);
    EXPECT_EQ(p.AmplMAP.Valore, 0);
    EXPECT_EQ(p.AmplPBenz.Valore, 0);
    // A dropped answer must leave the timeout running and the code outstanding, so the real answer
    // can still arrive or the request expire.
    EXPECT_TRUE(richieste.timeOutAttivo);
    EXPECT_EQ(richieste.riarmi, 0);
    EXPECT_EQ(richieste.codice, GetParam().codice);
    EXPECT_TRUE(videata.eventi.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Casi, RifiutoArmi,
    ::testing::Values(CasoRifiutoArmi{"MapSetWithTheInstallationScreenInFront", 10, 550, 0xD9},
                      CasoRifiutoArmi{"MapSetUnderTheWriteCode", 11, 551, 0xD9},
                      CasoRifiutoArmi{"PetrolSetOnTheMapScreen", 11, 550, 0xDA},
                      CasoRifiutoArmi{"PetrolSetUnderTheMapReadCode", 12, 550, 0xDA}),
    [](const ::testing::TestParamInfo<CasoRifiutoArmi> &i) { return std::string(i.param.nome); });

TEST_F(TaraturePressione, AnswerOfAnotherLength_TakesTheFailurePath_StoringNothing)
{
    shell::stato().VideataAttiva = shell::CodiceVideata::T_PressBenz;
    richieste.codice = CodiceLetturaPressBenz;
    QByteArray r = LetturaDi(ScritturaMAP);
    r[1] = char(LidTaraturaPressBenz);
    // 17 and 20 bytes lie on either side of the accepted 19, so both a short and a long answer are
    // tried.
    for (const QByteArray &risposta : {r.left(17), r + QByteArray(1, '\0')}) {
        InterpretoLetturaParametri(risposta);
        EXPECT_EQ(p.AmplPBenz.Valore, 0);
        EXPECT_EQ(p.ElMinimoPBenz.Valore, 0);
        EXPECT_EQ(richieste.intervalloTimeOut, TimeOutFallimento);
        EXPECT_EQ(richieste.codice, CodiceLetturaPressBenz);
        EXPECT_FALSE(videata.Ha("VisualizzoDati"));
    }
    // The count is not cleared between the two answers: each failure adds one.
    EXPECT_EQ(richieste.riarmi, 2);
}
