// The RPM-signal, throttle and pressure sets in a parameter file, without a screen: the
// diagnosis flag read as the caller's rule allows, the enable handed to the caller's writer
// at a save (cleared when the signal or the sensor goes), and the two points' check.
#include "ecu/Ambiente.h"
#include "support/TempFolder.h"

#include "ecu/FileLavoro.h"
#include "ecu/sensors/ParametriGiri.h"
#include "ecu/sensors/SetGiri.h"
#include "ecu/sensors/SetPressioni.h"
#include "ecu/sensors/SetTPS.h"
#include "shell/Stato.h"

#include <optional>

namespace {

using namespace ecu;

class SetSensoriTest : public ecutest::AmbienteEcu
{
protected:
    void SetUp() override
    {
        // The base set-up runs first, then the edition, because the limits are taken from the
        // edition's modello93().
        AmbienteEcu::SetUp();
        shell::ImpostoEdizione(QStringLiteral("93"));
        parametri().reset();
        ImpostoLimiti(parametri(), shell::edizione().modello93());
        // The diagnosis flags and the rpm state are shared between tests, so they are cleared
        // here.
        diagnosiImpianto().reset();
        statoGiri().reset();
        QByteArray righe;
        // Every record exists and holds zero, so a test writes just the records it is about and
        // the readers find a complete file.
        for (int i = 0; i < FileParametri::NumeroRecord; ++i)
            righe += "000000\r\n";
        cartella.write(QStringLiteral("ORBMAPPA.TMP"), righe);
    }
    QString File() const { return cartella.file(QStringLiteral("ORBMAPPA.TMP")); }
    void ScrivoRecord(int n, double valore) const { FileRecord(File()).ScrivoValore(n, valore); }

    testsupport::TempFolder cartella;
};

// A writer that records the flag it was handed and takes it as saved.
struct ScrittoreFinto
{
    std::optional<int> diagnosi;
    // The returned function refers to this object, which must therefore outlive the save it is
    // passed to. Taking the flag as saved is part of a writer's job: if salvata kept its old
    // value, the set could still count as changed after the save.
    ScritturaDiagnosi Scrittura()
    {
        return [this](FileRecord &, int &flag, int &salvata) {
            diagnosi = flag;
            salvata = flag;
        };
    }
};

// One bit in the file, the caller's permission to read it, and the flag expected from the two.
struct CasoLettura
{
    const char *nome;
    bool leggibile;
    int bit;
    int atteso;
};

constexpr CasoLettura CasiLettura[] = {
    {"readable, bit set", true, 1, 1},
    {"readable, bit clear", true, 0, 0},
    {"not readable, bit set", false, 1, 0},
};

TEST_F(SetSensoriTest, FileRead_DiagnosisFlagOnlyWhenTheCallerSaysReadable)
{
    for (const CasoLettura &c : CasiLettura) {
        // Both records get the same bit, so one table row serves the rpm reader and the throttle
        // reader alike. When the caller says the flag is not readable, a set bit still gives 0, in
        // the working and in the saved flag.
        ScrivoRecord(483, c.bit ? 0x04 : 0);
        ScrivoRecord(481, c.bit ? 0x04 : 0);
        ASSERT_TRUE(PrendoDatiFileGiri(File(), c.leggibile)) << c.nome;
        EXPECT_EQ(diagnosiImpianto().DiagnosiGiri, c.atteso) << c.nome;
        EXPECT_EQ(diagnosiImpianto().DiagnosiGiriSalvata, c.atteso) << c.nome;
        ASSERT_TRUE(PrendoDatiFileTPS(File(), c.leggibile)) << c.nome;
        EXPECT_EQ(diagnosiImpianto().DiagnosiTPS, c.atteso) << c.nome;
        EXPECT_EQ(diagnosiImpianto().DiagnosiTPSSalvata, c.atteso) << c.nome;
    }
    // A file that does not exist is reported through the return value, not by an exception.
    EXPECT_FALSE(PrendoDatiFileGiri(cartella.file(QStringLiteral("NESSUNO.TMP")), true));
    EXPECT_FALSE(PrendoDatiFileTPS(cartella.file(QStringLiteral("NESSUNO.TMP")), true));
}

// Used by both save tests: sorgente is the signal source in the first and the sensor enable in the
// second. diagnosi is the flag before the save, scritta the one the writer must receive.
struct CasoSalvataggio
{
    const char *nome;
    double sorgente, sorgenteSalvata;
    int diagnosi;
    int scritta;
};

TEST_F(SetSensoriTest, RpmSave_HandsTheEnableToTheWriter_ClearedWhenTheSignalGoesOrChanges)
{
    const CasoSalvataggio casi[] = {
        {"signal kept", 1, 1, 1, 1},
        {"signal none", 0, 0, 1, 0},
        {"signal changed", 2, 1, 1, 0},
    };
    for (const CasoSalvataggio &c : casi) {
        // Reading first brings working and saved copies into line, so the source set next is the
        // only difference in the set.
        ASSERT_TRUE(PrendoDatiFileGiri(File(), true)) << c.nome;
        auto &sorgente = parametri().ParametriGiri[CampoGiri::SegnaleGiri];
        sorgente.Valore = c.sorgente;
        sorgente.ValoreSalvato = c.sorgenteSalvata;
        diagnosiImpianto().DiagnosiGiri = c.diagnosi;
        ScrittoreFinto scrittore;
        ASSERT_TRUE(SalvoParametriGiri(File(), scrittore.Scrittura())) << c.nome;
        // The optional is still empty if the save never calls the writer, so this comparison also
        // proves that the call was made.
        EXPECT_EQ(scrittore.diagnosi, c.scritta) << c.nome;
        // The clearing must reach the shared flag too, not only the value handed over; otherwise
        // the program would go on showing a diagnosis that the file no longer has.
        EXPECT_EQ(diagnosiImpianto().DiagnosiGiri, c.scritta) << c.nome;
        EXPECT_FALSE(ControlloCambiamentiGiri()) << c.nome;
    }
}

TEST_F(SetSensoriTest, ThrottleSave_HandsTheEnableToTheWriter_ClearedWhenTheSensorGoes)
{
    // Fitting a sensor clears the enable just as removing one does, although SensoreTolto is true
    // only for 1 going to 0. The clearing therefore follows any change of the sensor value.
    const CasoSalvataggio casi[] = {
        {"sensor kept", 1, 1, 1, 1},
        {"sensor taken away", 0, 1, 1, 0},
        {"sensor fitted now", 1, 0, 1, 0},
    };
    for (const CasoSalvataggio &c : casi) {
        ASSERT_TRUE(PrendoDatiFileTPS(File(), true)) << c.nome;
        parametri().AbilSensoriTPS.Valore = c.sorgente;
        parametri().AbilSensoriTPS.ValoreSalvato = c.sorgenteSalvata;
        diagnosiImpianto().DiagnosiTPS = c.diagnosi;
        // Asked before the save, because it compares the working copy with the saved one and the
        // save brings the two together.
        EXPECT_EQ(SensoreTolto(), c.sorgente == 0 && c.sorgenteSalvata == 1) << c.nome;
        ScrittoreFinto scrittore;
        ASSERT_TRUE(SalvoTaratureTPS(File(), scrittore.Scrittura())) << c.nome;
        EXPECT_EQ(scrittore.diagnosi, c.scritta) << c.nome;
        EXPECT_EQ(diagnosiImpianto().DiagnosiTPS, c.scritta) << c.nome;
        EXPECT_FALSE(ControlloCambiamentiTPS()) << c.nome;
        // Record 163 holds the sensor enable; it is read back from the file to show that the save
        // wrote it and did not just update memory.
        EXPECT_EQ(FileRecord(File(), FileRecord::Apertura::Lettura).Valore(163), c.sorgente) << c.nome;
    }
}

// Two calibration points, each an electrical reading with its physical value, and the defect
// expected from them, empty for a usable pair.
struct CasoPunti
{
    const char *nome;
    double elMinimo, fisMinimo, elSpento, fisSpento;
    std::optional<DifettoPunti> difetto;
};

TEST_F(SetSensoriTest, TwoPoints_EqualElectricalOrPhysicalValuesGiveNoGain)
{
    // The gain is the physical difference over the electrical one. The good pair gives 650 / 800;
    // equal electrical values would divide by zero, and equal physical values would give a gain of
    // 0, the same result for every reading.
    const CasoPunti casi[] = {
        {"two good points", 100, 350, 900, 1000, std::nullopt},
        {"equal electrical", 500, 350, 500, 1000, DifettoPunti::ElettriciUguali},
        {"equal physical", 100, 700, 900, 700, DifettoPunti::FisiciUguali},
    };
    for (const CasoPunti &c : casi) {
        // The set holds pointers to members of Parametri, so the same code reaches the fields of
        // whichever sensor is asked for.
        const SetTaratura &set = SetDi(SensorePressione::MAP);
        Parametri &p = parametri();
        (p.*set.ElMinimo).Valore = c.elMinimo;
        (p.*set.FisMinimo).Valore = c.fisMinimo;
        (p.*set.ElSpento).Valore = c.elSpento;
        (p.*set.FisSpento).Valore = c.fisSpento;
        const auto verdetto = ControlloDuePunti(SensorePressione::MAP);
        // Stops the test when one side has a defect and the other has not, so *c.difetto below is
        // read only when it holds a value.
        ASSERT_EQ(verdetto.has_value(), c.difetto.has_value()) << c.nome;
        if (verdetto) {
            EXPECT_EQ(verdetto->difetto, *c.difetto) << c.nome;
            EXPECT_EQ(verdetto->elSpento, c.elSpento) << c.nome;
        }
    }
}

TEST_F(SetSensoriTest, PressureFile_PhysicalZeroReadsAsItsDefault_SaveWritesThePoints)
{
    // Only the electrical minimum is given; the physical minimum stays at zero in the file, which
    // the reader replaces with the sensor's default.
    ScrivoRecord(408, 120);
    ASSERT_TRUE(PrendoDatiFile(SensorePressione::MAP, File()));
    const SetTaratura &set = SetDi(SensorePressione::MAP);
    Parametri &p = parametri();
    EXPECT_EQ((p.*set.ElMinimo).Valore, 120);
    EXPECT_EQ((p.*set.FisMinimo).Valore, FisicoPredefinito(SensorePressione::MAP, true));
    // The default goes into the saved copy as well, so filling it in does not count as a change
    // made by the user.
    EXPECT_FALSE(ControlloCambiamenti(SensorePressione::MAP));

    (p.*set.ElSpento).Valore = 880;
    EXPECT_TRUE(ControlloCambiamenti(SensorePressione::MAP));
    ASSERT_TRUE(SalvoTarature(SensorePressione::MAP, File(), true));
    // The save brings the saved copies up to date, so the set no longer counts as changed, while
    // the program-wide ParametriModificati is raised.
    EXPECT_FALSE(ControlloCambiamenti(SensorePressione::MAP));
    EXPECT_EQ(FileRecord(File(), FileRecord::Apertura::Lettura).Valore(409), 880);
    EXPECT_TRUE(shell::stato().ParametriModificati);
    EXPECT_FALSE(PrendoDatiFile(SensorePressione::MAP, cartella.file(QStringLiteral("NESSUNO.TMP"))));
}

} // namespace
