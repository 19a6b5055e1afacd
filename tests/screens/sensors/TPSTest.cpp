// The throttle calibration set in the working parameter file: reading (records 137..139, 163,
// 164 and the P1120 enable bit of 481), the display routine's option rules, saving, the change
// test and the queued write.
#include "AmbienteSensori.h"

#include "diagnostics/CodiciPredefiniti.h"
#include "diagnostics/Stato.h"
#include "ecu/installation/SetImpianto.h"
#include "screens/sensors/TPS.h"

#include <ostream>
#include <string>
#include <vector>

using namespace screens;
using namespace provasensori;

namespace {

// The index is computed at compile time, so the tests reach the row of TabellaDiagnosi through the
// code's text and not through a fixed position.
constexpr int P1120 = diagnostics::IndiceCodice("P1120");

// The screen as the display routine sees it: what it is told, in order.
class VistaFinta final : public VistaTaraturaTPS
{
public:
    // Each call becomes one string in a single list, so comparing the whole list catches a
    // missing, extra or misplaced call as well as a wrong argument.
    std::vector<std::string> eventi;
    void MostroMinMax(const QString &minimo, const QString &massimo) override
    {
        eventi.push_back("MinMax " + minimo.toStdString() + " " + massimo.toStdString());
    }
    void SelezionoSensore(int indice) override { eventi.push_back("Sensore " + std::to_string(indice)); }
    void AzzeroSensore() override { eventi.push_back("Azzero"); }
    void MostroPannello(bool visibile) override { eventi.push_back(visibile ? "Pannello" : "NoPannello"); }
};

class FileTPS : public AmbienteSensori
{
protected:
    void SetUp() override
    {
        AmbienteSensori::SetUp();
        // These states outlive a single test: without the resets, a minimum, a diagnosis flag or a
        // table row changed by one test would carry over into the next.
        ecu::statoTPS().reset();
        ecu::diagnosiImpianto().reset();
        diagnostics::stato().reset();
        // Calibrated from 200 to 1000 counts, the sensor fitted, its diagnosis on.
        for (auto [n, v] : std::initializer_list<std::pair<int, double>>{
                 {137, 1600}, {138, 4864}, {139, 5600}, {163, 0x19}, {164, 0x22}, {481, 0x0104}})
            Record(n, v);
    }
    // P1120 as the connected ECU has it.
    void P1120Online(bool previsto, int versione)
    {
        // The minimum version is fixed at 23, so callers choose the side of the limit with
        // versione alone: 22 falls below it, 23 just reaches it.
        auto &c = diagnostics::stato().TabellaDiagnosi[P1120];
        c.Previsto = previsto;
        c.VerSW_Min = 23;
        kline::stato().VersioneSoftware = versione;
    }
};

} // namespace

TEST_F(FileTPS, ReadsTheSetIntoBothCopiesAndDerivesMinimumAndMaximum)
{
    shell::stato().ModoOffline = true;
    ASSERT_TRUE(PrendoDatiFileTPS(Parametri()));
    // The checks alternate between Valore and ValoreSalvato; the change test at the end then
    // confirms that the copies it compares agree after a read.
    EXPECT_EQ(p.OffsetTPS.Valore, 1600);
    EXPECT_EQ(p.AmplTPS.ValoreSalvato, 4864);
    EXPECT_EQ(p.CostanteTPS.Valore, 5600);
    EXPECT_EQ(p.AbilSensoriTPS.Valore, 0x19);
    EXPECT_EQ(p.ConfigSensoriTPS.ValoreSalvato, 0x22);
    // The minimum is the offset divided by 8: 1600 / 8 = 200. The amplitude 4864 stands for a span
    // of 800 counts, which gives 200 + 800 = 1000.
    EXPECT_DOUBLE_EQ(ecu::statoTPS().MinElTPS, 200);
    EXPECT_DOUBLE_EQ(ecu::statoTPS().MaxElTPS, 1000);
    EXPECT_EQ(ecu::diagnosiImpianto().DiagnosiTPS, 1);
    EXPECT_FALSE(ControlloCambiamentiTPS());
}

TEST_F(FileTPS, MalformedRecordRefusedAtItsLine_MissingOrShortFileChangesNothing)
{
    const QByteArray sano = cartella.read(QStringLiteral("ORBMAPPA.TMP"));
    // A record takes 8 bytes, six of them digits, so offset 8 * 137 is the start of record 138,
    // counted from 1. That is the line the refusal has to report.
    cartella.write(QStringLiteral("ORBMAPPA.TMP"), QByteArray(sano).replace(8 * 137, 6, "12A456"));
    // 42 is a marker that differs from the 4864 in the file, so a refused read that still touched
    // the parameter would show.
    p.AmplTPS.Valore = 42;
    EXPECT_FALSE(PrendoDatiFileTPS(Parametri()));
    ASSERT_TRUE(shell::UltimaCausaFile().has_value());
    EXPECT_EQ(shell::UltimaCausaFile()->riga, 138);
    EXPECT_EQ(p.AmplTPS.Valore, 42);
    // The good content goes back first, so that the next refusals come from the absent file and
    // the missing record, not from the malformed digits.
    cartella.write(QStringLiteral("ORBMAPPA.TMP"), sano);

    p.OffsetTPS.Valore = 42;
    EXPECT_FALSE(PrendoDatiFileTPS(cartella.file(QStringLiteral("NESSUNO.TMP"))));
    // Records 1..200 survive, so 137..139, 163 and 164 can still be read and only 481 is missing.
    // The offset must keep its 42 even so: nothing is stored until the whole set has been read.
    QFile::resize(Parametri(), 8 * 200);   // record 481 missing
    EXPECT_FALSE(PrendoDatiFileTPS(Parametri()));
    EXPECT_EQ(p.OffsetTPS.Valore, 42);
}

struct CasoFlag
{
    // It also becomes the suffix of the test's name, so it must be unique within the table and
    // hold only characters GoogleTest accepts there.
    const char *nome;
    bool offline, previsto;
    int versione;
    // The file has the bit set in every case, so an expected 0 can come only from the online
    // conditions, not from the record.
    int atteso;
};

// GoogleTest finds this function through the argument's namespace, so it has to stay in the same
// one as the struct; without it a failure would print the raw bytes of the case.
void PrintTo(const CasoFlag &c, std::ostream *os)
{
    *os << c.nome;
}

class FlagTPS : public FileTPS, public ::testing::WithParamInterface<CasoFlag>
{
};

TEST_P(FlagTPS, DiagnosisBitReadOfflineAlways_OnlineWhenForeseenAndTheVersionReached)
{
    shell::stato().ModoOffline = GetParam().offline;
    P1120Online(GetParam().previsto, GetParam().versione);
    kline::stato().IdentificazioneECU.FlagIdentita = false;   // not part of this reader's test
    ASSERT_TRUE(PrendoDatiFileTPS(Parametri()));
    EXPECT_EQ(ecu::diagnosiImpianto().DiagnosiTPS, GetParam().atteso);
    EXPECT_EQ(ecu::diagnosiImpianto().DiagnosiTPSSalvata, GetParam().atteso);
}

INSTANTIATE_TEST_SUITE_P(Casi, FlagTPS,
                         ::testing::Values(CasoFlag{"Offline", true, false, 0, 1},
                                           CasoFlag{"OnlineForeseenVersionReached", false, true, 23, 1},
                                           CasoFlag{"OnlineVersionBelow", false, true, 22, 0},
                                           CasoFlag{"OnlineNotForeseen", false, false, 30, 0}),
                         [](const ::testing::TestParamInfo<CasoFlag> &i) { return std::string(i.param.nome); });

struct CasoVista
{
    const char *nome;
    bool offline, guidata, avanti;
    int sensore;
    // Only the calls after MinMax are listed; the test puts that one in front, as it is expected
    // in every case.
    std::vector<std::string> eventi;
};

void PrintTo(const CasoVista &c, std::ostream *os)
{
    *os << c.nome;
}

class VistaTPS : public FileTPS, public ::testing::WithParamInterface<CasoVista>
{
};

TEST_P(VistaTPS, OptionOfTheSensorBit_OrInAGuidedStepGoingForwardTheSensorTakenAsFitted)
{
    const CasoVista &c = GetParam();
    ASSERT_TRUE(PrendoDatiFileTPS(Parametri()));
    auto &s = shell::stato();
    s.ModoOffline = c.offline;
    s.ProceduraGuidataAttiva = c.guidata;
    s.DirezioneAvanti = c.avanti;
    // Set after the read, which would otherwise replace it with the 0x19 of record 163.
    p.AbilSensoriTPS.Valore = c.sensore;
    VistaFinta vista;
    VisualizzoTaraturaTPS(vista);
    std::vector<std::string> attesi = {"MinMax 200 1000"};
    attesi.insert(attesi.end(), c.eventi.begin(), c.eventi.end());
    EXPECT_EQ(vista.eventi, attesi);
}

// Outside a guided step going forward, bit 0 decides: 0x19 gives option 1, 0x18 gives 0. Offline
// this holds even with both guided flags set. Going forward, the option is cleared first and the
// panel hidden; 0x08 selects option 1 although its bit 0 is off, while 0 selects nothing.
INSTANTIATE_TEST_SUITE_P(
    Casi, VistaTPS,
    ::testing::Values(CasoVista{"Offline", true, true, true, 0x19, {"Sensore 1"}},
                      CasoVista{"NotGuidedSensorOff", false, false, true, 0x18, {"Sensore 0"}},
                      CasoVista{"GuidedGoingBack", false, true, false, 0x18, {"Sensore 0"}},
                      CasoVista{"GuidedForwardAnotherSensor", false, true, true, 0x08, {"Azzero", "Sensore 1", "NoPannello"}},
                      CasoVista{"GuidedForwardNoSensor", false, true, true, 0, {"Azzero", "NoPannello"}}),
    [](const ::testing::TestParamInfo<CasoVista> &i) { return std::string(i.param.nome); });

TEST_F(FileTPS, SaveWritesOnlyItsRecords_ReadsBackEqual)
{
    shell::stato().ModoOffline = true;
    ASSERT_TRUE(PrendoDatiFileTPS(Parametri()));
    const auto prima = Records();
    p.OffsetTPS.Valore = 7200;
    // A negative amplitude describes a sensor whose counts fall: 7200 / 8 = 900 for the minimum,
    // then 900 - 800 = 100 for the maximum, as the second read confirms.
    p.AmplTPS.Valore = -4864;
    p.ConfigSensoriTPS.Valore = 0x20;
    EXPECT_TRUE(ControlloCambiamentiTPS());
    ASSERT_TRUE(SalvoTaratureTPS(Parametri()));
    EXPECT_EQ(Record(137), "007200");
    EXPECT_EQ(Record(138), ecu::FormaStandard(-4864));
    // Records hold decimal text padded to six digits, so 0x20 is stored as 32.
    EXPECT_EQ(Record(164), "000032");
    const auto dopo = Records();
    for (int n = 1; n <= dopo.size(); ++n) {
        // Record 481 is not excepted: the sensor byte is unchanged and the diagnosis still on, so
        // its value must come out as it was.
        if (n != 137 && n != 138 && n != 164) {
            EXPECT_EQ(dopo[n - 1], prima[n - 1]) << "record " << n;
        }
    }
    EXPECT_FALSE(ControlloCambiamentiTPS());
    EXPECT_EQ(p.OffsetTPS.ValoreSalvato, 7200);
    ASSERT_TRUE(PrendoDatiFileTPS(Parametri()));
    EXPECT_DOUBLE_EQ(ecu::statoTPS().MinElTPS, 900);
    EXPECT_DOUBLE_EQ(ecu::statoTPS().MaxElTPS, 100);
}

struct CasoSensore
{
    const char *nome;
    int sensore, sensoreSalvato;
    int diagnosi;
    int bit481;         // bit 2 of 481 after the save
};

void PrintTo(const CasoSensore &c, std::ostream *os)
{
    *os << c.nome;
}

class SensoreTPS : public FileTPS, public ::testing::WithParamInterface<CasoSensore>
{
};

// The diagnosis survives only if bit 0 of the sensor byte is set and the byte equals its saved
// copy. With 0x19 against a saved 0x18 the sensor is on, yet the change alone clears the flag.
TEST_P(SensoreTPS, SensorOffOrChangedClearsTheDiagnosisBeforeItsBitIsWritten)
{
    const CasoSensore &c = GetParam();
    shell::stato().ModoOffline = true;
    ASSERT_TRUE(PrendoDatiFileTPS(Parametri()));
    p.AbilSensoriTPS.Valore = c.sensore;
    // The saved copy is forced by hand after the read, which leaves both copies equal, to stage a
    // sensor byte changed since the last save.
    p.AbilSensoriTPS.ValoreSalvato = c.sensoreSalvato;
    ecu::diagnosiImpianto().DiagnosiTPS = c.diagnosi;
    ASSERT_TRUE(SalvoTaratureTPS(Parametri()));
    // Bit 8 was set in the starting 0x0104 and must survive: the save replaces bit 2 alone, giving
    // 0x0104 or 0x0100.
    EXPECT_EQ(Record(481), ecu::FormaStandard(0x0100 | (c.bit481 << 2)));
    EXPECT_EQ(ecu::diagnosiImpianto().DiagnosiTPS, c.bit481);
    EXPECT_EQ(ecu::diagnosiImpianto().DiagnosiTPSSalvata, c.bit481);
}

INSTANTIATE_TEST_SUITE_P(
    Casi, SensoreTPS,
    ::testing::Values(CasoSensore{"UnchangedAndFittedKeepsIt", 0x19, 0x19, 1, 1},
                      CasoSensore{"UnchangedUnticked", 0x19, 0x19, 0, 0},
                      CasoSensore{"SensorOff", 0x18, 0x18, 1, 0}, CasoSensore{"SensorSwitchedOn", 0x19, 0x18, 1, 0}),
    [](const ::testing::TestParamInfo<CasoSensore> &i) { return std::string(i.param.nome); });

TEST_F(FileTPS, SaveMarksTheImageOnlineOutsideTheGuidedInstallation)
{
    struct Caso
    {
        bool offline, guidata, prima, dopo;
    };
    // Online the save sets the flag outside the guided procedure and clears it inside, even if it
    // was already true. Offline it leaves the flag as found, hence the two cases with opposite
    // starting values.
    for (Caso c : {Caso{false, false, false, true}, Caso{false, true, true, false}, Caso{true, false, false, false},
                   Caso{true, false, true, true}}) {
        ASSERT_TRUE(PrendoDatiFileTPS(Parametri()));
        shell::stato().ModoOffline = c.offline;
        shell::stato().ProceduraGuidataAttiva = c.guidata;
        shell::stato().ParametriModificati = c.prima;
        ASSERT_TRUE(SalvoTaratureTPS(Parametri()));
        EXPECT_EQ(shell::stato().ParametriModificati, c.dopo) << c.offline << c.guidata << c.prima;
    }
}

TEST_F(FileTPS, SaveThatFailsOrAValueThatDoesNotFit_LeavesTheFileAndTheCopies)
{
    ASSERT_TRUE(PrendoDatiFileTPS(Parametri()));
    const QByteArray file = cartella.read(QStringLiteral("ORBMAPPA.TMP"));
    // 40000 is beyond 32767, the top of a signed 16-bit value, while the negative amplitude of the
    // earlier save is accepted.
    p.AmplTPS.Valore = 40000;
    EXPECT_FALSE(SalvoTaratureTPS(Parametri()));
    EXPECT_EQ(cartella.read(QStringLiteral("ORBMAPPA.TMP")), file);
    EXPECT_EQ(p.AmplTPS.ValoreSalvato, 4864);

    P1120Online(true, 23);
    kline::stato().IdentificazioneECU.FlagIdentita = true;
    p.AmplTPS.Valore = 5000;
    // The calibration records are still present and only 481 is gone, so a save that wrote record
    // by record would leave a half-updated file. The byte comparison below rules that out.
    QFile::resize(Parametri(), 8 * 300);   // record 481 missing
    const QByteArray corto = cartella.read(QStringLiteral("ORBMAPPA.TMP"));
    shell::stato().ParametriModificati = false;
    EXPECT_FALSE(SalvoTaratureTPS(Parametri()));
    EXPECT_EQ(cartella.read(QStringLiteral("ORBMAPPA.TMP")), corto);
    EXPECT_EQ(p.AmplTPS.ValoreSalvato, 4864);
    EXPECT_FALSE(shell::stato().ParametriModificati);
    EXPECT_FALSE(SalvoTaratureTPS(cartella.file(QStringLiteral("NESSUNO.TMP"))));
}

TEST_F(FileTPS, ChangeTestSeesTheCalibrationAndTheSensorByte_NotTheConfigurationOrTheDiagnosis)
{
    ASSERT_TRUE(PrendoDatiFileTPS(Parametri()));
    for (auto *r : {&p.OffsetTPS, &p.AmplTPS, &p.CostanteTPS, &p.AbilSensoriTPS}) {
        r->Valore += 1;
        EXPECT_TRUE(ControlloCambiamentiTPS());
        // Each parameter is put back before the next one is touched, so every detection is due to
        // a single difference.
        r->Valore = r->ValoreSalvato;
    }
    p.ConfigSensoriTPS.Valore = 0;
    // The flag is 0 or 1, so subtracting from 1 always yields the opposite of the saved value.
    ecu::diagnosiImpianto().DiagnosiTPS = 1 - ecu::diagnosiImpianto().DiagnosiTPSSalvata;
    EXPECT_FALSE(ControlloCambiamentiTPS());
}

TEST_F(FileTPS, WriteQueuesTheSetWithItsCode_TheDoNotStartFlagQueuesWithoutSending)
{
    ASSERT_TRUE(PrendoDatiFileTPS(Parametri()));
    auto &c = codaMessaggi();
    MandoTaraturaTPS(0, 1, true, ecu::CodiceUscitaTPS);
    // The three calibration words travel low byte first: 1600 is 0x0640, sent as 40 06, then 4864
    // as 00 13 and 5600 as E0 15, followed by the sensor and configuration bytes. The explicit
    // length is needed because the 00 inside would otherwise end the string.
    EXPECT_EQ(c.MessaggioLista[1], QByteArray("\x3B\xCC\x40\x06\x00\x13\xE0\x15\x19\x22", 10));
    EXPECT_EQ(c.CodiceLista[1], 292);
    EXPECT_EQ(c.TimeOutLista[1], 2000);
    // The slot after the message holds -1, so nothing further is queued behind it.
    EXPECT_EQ(c.CodiceLista[2], -1);
    EXPECT_TRUE(coda.avvii.empty());
    // The same set with the flag false does start the queue: exactly one start is recorded, since
    // the earlier call left none.
    MandoTaraturaTPS(1, 0, false, ecu::CodiceSensoreTPS);
    ASSERT_EQ(coda.avvii.size(), 1u);
    EXPECT_EQ(coda.avvii[0].codice, 293);
    EXPECT_EQ(coda.avvii[0].intervallo, 100);
    EXPECT_EQ(c.PosizioneLista, 0);
    EXPECT_EQ(coda.statiDurante, (std::vector<bool>{false, true, false, true}));
}
