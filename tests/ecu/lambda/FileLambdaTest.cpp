// The lambda-probe settings and the deformation maps in a parameter file, without a screen:
// the fault-code enables read where the caller allows and written only for the probes that
// changed, the saved copies after a save, and the deformation's round trip.
#include "ecu/Ambiente.h"
#include "support/TempFolder.h"

#include "ecu/FileLavoro.h"
#include "ecu/lambda/FileLambda.h"

#include <vector>

using namespace ecu;

namespace {

// Each test starts from a parameter file of zero records in its own folder. The parameters
// themselves are shared state, reached through p, which the reads fill and the saves take their
// values from.
class FileLambdaEcu : public ecutest::AmbienteEcu
{
protected:
    void SetUp() override
    {
        AmbienteEcu::SetUp();
        QByteArray righe;
        for (int i = 0; i < FileParametri::NumeroRecord; ++i)
            righe += "000000\r\n";
        cartella.write(QStringLiteral("ORBMAPPA.TMP"), righe);
    }
    QString File() const { return cartella.file(QStringLiteral("ORBMAPPA.TMP")); }
    void ScrivoRecord(int n, double valore) const { FileRecord(File()).ScrivoValore(n, valore); }
    // Opens the file anew for reading at each call, so it shows what a save really left on disk
    // and not a value held in memory. Text that is not a number would come back as 0.
    int Record(int n) const { return FileRecord(File(), FileRecord::Apertura::Lettura).Testo(n).toInt(); }

    testsupport::TempFolder cartella;
    Parametri &p = parametri();
};

// In record 481 bit 3 (0x08) enables probe 1 and bit 5 (0x20) probe 2, so 0x28 sets both. 0xD7 is
// the complement, with every other bit of the byte set, and must enable neither.
TEST_F(FileLambdaEcu, Reader_TakesEachProbesEnableBitOnlyWhereTheCallerAllows)
{
    const struct
    {
        const char *nome;
        std::array<bool, NumeroSonde> leggibile;
        int record481;
        std::array<bool, NumeroSonde> diagnosi;
    } casi[] = {
        {"both readable", {true, true}, 0x28, {true, true}},
        {"probe 1 not readable", {false, true}, 0x28, {false, true}},
        {"probe 2 not readable", {true, false}, 0x28, {true, false}},
        {"bits clear", {true, true}, 0x00, {false, false}},
        {"other bits only", {true, true}, 0xD7, {false, false}},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.nome);
        ScrivoRecord(481, c.record481);
        ScrivoRecord(163, 0x30);
        ScrivoRecord(267, 420);
        ASSERT_TRUE(PrendoDatiFileLambda(File(), c.leggibile));
        for (int sonda = 0; sonda < NumeroSonde; ++sonda) {
            const ParametriSonda &s = p.SondaLambda[std::size_t(sonda)];
            EXPECT_EQ(s.Diagnosi, c.diagnosi[std::size_t(sonda)]) << sonda;
            // The saved copy gets the filtered flag too. If it kept the bit of the file, a probe
            // that is not readable would look edited straight after the read.
            EXPECT_EQ(s.DiagnosiSalvata, c.diagnosi[std::size_t(sonda)]) << sonda;
        }
        EXPECT_EQ(p.AbilSensoriLambda.ValoreSalvato, 0x30);
        EXPECT_EQ(p.SondaLambda[1].LambdaMin.Valore, 420);
        EXPECT_FALSE(ControlloCambiamentiLambda());
    }
    // A missing file changes nothing.
    p.SondaLambda[0].Diagnosi = true;
    // Both probes are passed as not readable, so a reader that touched the flags before finding
    // the file missing would clear the one set above.
    EXPECT_FALSE(PrendoDatiFileLambda(cartella.file(QStringLiteral("NESSUNO.M93")), {false, false}));
    EXPECT_TRUE(p.SondaLambda[0].Diagnosi);
}

// In record 163, 0x10 stands for probe 1 fitted and 0x20 for probe 2. Starting from 0x50, 0x70
// adds probe 2 and 0x40 removes probe 1. A probe counts as changed when its fitted bit or its
// diagnosis flag differs from what was read, and one that is taken off loses its flag as well.
TEST_F(FileLambdaEcu, Save_WritesTheEnableOfTheProbesThatChangedAlone)
{
    const struct
    {
        const char *nome;
        int abilSensori;            // AbilSensoriLambda after the edit (read as 0x50)
        bool diagnosiSonda0;        // probe 1's flag after the edit (read true)
        std::vector<int> scritte;   // the probes whose enable is written
        bool diagnosiDopo0, diagnosiDopo1;
    } casi[] = {
        {"nothing changed", 0x50, true, {}, true, false},
        {"probe 2 put on", 0x70, true, {1}, true, false},
        {"probe 1 taken off", 0x40, true, {0}, false, false},
        {"probe 1's flag cleared", 0x50, false, {0}, false, false},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.nome);
        // The save of the previous row changed both the file and the parameters, so the records
        // are put back and read again before each edit.
        ScrivoRecord(163, 0x50);
        ScrivoRecord(162, 1);
        ScrivoRecord(164, 3);
        ScrivoRecord(481, 0x08);
        ASSERT_TRUE(PrendoDatiFileLambda(File(), {true, true}));
        p.AbilSensoriLambda.Valore = c.abilSensori;
        p.SondaLambda[0].Diagnosi = c.diagnosiSonda0;
        // A threshold is edited in every row, even the one named as unchanged: it has to be saved,
        // but it does not cause the probe's enable to be written.
        p.SondaLambda[1].SogliaLL.Valore = 777;
        // Set to 0 in memory while the file holds 1 and 3, so that a save which wrote records 162
        // and 164 would be caught by the last two checks.
        p.SegnaleGiriLambda.Valore = 0;
        p.ConfigSensoriLambda.Valore = 0;
        std::vector<int> scritte;
        // The save leaves the writing of an enable to this callback and calls it with the probe's
        // index. Here it only notes the index, which is why record 481 still reads 0x08
        // afterwards.
        ASSERT_TRUE(SalvoTaratureLambda(File(), [&scritte](FileRecord &, int sonda) { scritte.push_back(sonda); }));
        EXPECT_EQ(scritte, c.scritte);
        EXPECT_EQ(p.SondaLambda[0].Diagnosi, c.diagnosiDopo0);
        EXPECT_EQ(p.SondaLambda[1].Diagnosi, c.diagnosiDopo1);
        // 163 as it was edited, bit 6 then cleared in both copies; 162 and 164 untouched.
        EXPECT_EQ(Record(163), c.abilSensori);
        // The file keeps bit 6 but memory does not: with 0x50 in the record, both copies end as
        // 0x10.
        EXPECT_EQ(p.AbilSensoriLambda.Valore, c.abilSensori & ~0x40);
        EXPECT_EQ(p.AbilSensoriLambda.ValoreSalvato, p.AbilSensoriLambda.Valore);
        EXPECT_EQ(Record(269), 777);
        EXPECT_EQ(p.SondaLambda[1].SogliaLL.ValoreSalvato, 777);
        EXPECT_EQ(Record(481), 0x08);
        EXPECT_EQ(Record(162), 1);
        EXPECT_EQ(Record(164), 3);
    }
}

// A refused save has to leave everything as it was: file, flags and saved copies. Both refusals
// must therefore be found before the first record is written and before the flag of a newly fitted
// probe is cleared.
TEST_F(FileLambdaEcu, SaveRefused_MissingFileOrValueOutsideItsField_NothingChanged)
{
    ScrivoRecord(163, 0x10);
    ASSERT_TRUE(PrendoDatiFileLambda(File(), {true, true}));
    p.SondaLambda[0].Diagnosi = true;
    p.AbilSensoriLambda.Valore = 0x30;     // probe 2 put on: its flag would be cleared
    p.SondaLambda[1].Diagnosi = true;
    int scritte = 0;
    auto conto = [&scritte](FileRecord &, int) { ++scritte; };
    EXPECT_FALSE(SalvoTaratureLambda(cartella.file(QStringLiteral("NESSUNO.M93")), conto));
    // Saving to a missing file must not create it.
    EXPECT_FALSE(cartella.exists(QStringLiteral("NESSUNO.M93")));
    EXPECT_EQ(scritte, 0);
    EXPECT_TRUE(p.SondaLambda[1].Diagnosi);
    EXPECT_EQ(p.AbilSensoriLambda.ValoreSalvato, 0x10);

    // 70000 does not fit in 16 bits. The file is compared byte for byte, so a save that wrote some
    // of the records before reaching this one would fail.
    p.SondaLambda[0].LambdaMax.Valore = 70000;
    const QByteArray prima = cartella.read(QStringLiteral("ORBMAPPA.TMP"));
    EXPECT_FALSE(SalvoTaratureLambda(File(), conto));
    EXPECT_EQ(cartella.read(QStringLiteral("ORBMAPPA.TMP")), prima);
    EXPECT_EQ(scritte, 0);
    // The edits are still pending, so the save can be repeated once the value is put right.
    EXPECT_TRUE(ControlloCambiamentiLambda());
}

TEST_F(FileLambdaEcu, Deformation_ReadEditSaveReadAgain)
{
    ScrivoRecord(266, 0x05);
    // The speed axis starts at record 993, so record 1000 is its element 7.
    ScrivoRecord(1000, 3000);
    // The arguments are probe, map, row and column, counted from 0; map 1 is MappaRit, as the
    // check on cell [2][3] shows.
    ScrivoRecord(FileParametri::RecordDeformazione(1, 1, 2, 3), -1200);
    ASSERT_TRUE(PrendoDatiFileDeformazione(File()));
    const ConfigDeformazione &config = p.DeformazioneSonda[1].Config;
    EXPECT_EQ(config.Valore, 5);
    EXPECT_EQ(config.ValoreFile, 5);
    // Record 266 feeds two places: the deformation's own configuration and the one in the probe's
    // settings.
    EXPECT_EQ(p.SondaLambda[1].ConfigSonda.ValoreSalvato, 5);
    EXPECT_EQ(p.AsseGiriDeformazione[7].Valore, 3000);
    EXPECT_EQ(p.DeformazioneSonda[1].MappaRit[2][3].ValoreSalvato, -1200);
    EXPECT_FALSE(ControlloCambiamentiDeformazione());

    // Above the signed maximum of 32767 yet accepted, as was the -1200 read before: a cell may
    // hold a signed or an unsigned 16-bit value.
    p.DeformazioneSonda[1].MappaRit[2][3].Valore = 40000;
    p.DeformazioneSonda[0].Config.Valore = 4;
    EXPECT_TRUE(ControlloCambiamentiDeformazione());
    ASSERT_TRUE(SalvoTaratureDeformazione(File()));
    EXPECT_FALSE(ControlloCambiamentiDeformazione());
    EXPECT_EQ(Record(260), 4);
    EXPECT_EQ(Record(FileParametri::RecordDeformazione(1, 1, 2, 3)), 40000);
    EXPECT_EQ(p.DeformazioneSonda[0].Config.ValoreFile, 4);

    // A cell no word holds: nothing saved.
    p.DeformazioneSonda[0].MappaAnt[0][0].Valore = 70000;
    // Taken after the successful save, so the comparison shows that the refused one altered no
    // byte.
    const QByteArray prima = cartella.read(QStringLiteral("ORBMAPPA.TMP"));
    EXPECT_FALSE(SalvoTaratureDeformazione(File()));
    EXPECT_EQ(cartella.read(QStringLiteral("ORBMAPPA.TMP")), prima);
    EXPECT_TRUE(ControlloCambiamentiDeformazione());

    // 0x20 is the fitted bit of probe 2, which has index 1; index 0 must then read as not fitted.
    ScrivoRecord(162, 1);
    ScrivoRecord(163, 0x20);
    ASSERT_TRUE(PrendoOpzioneDeformazione(File()));
    EXPECT_EQ(p.SegnaleGiriLambda.ValoreSalvato, 1);
    EXPECT_TRUE(SondaMontataIn(p.AbilSensoriLambda.Valore, 1));
    EXPECT_FALSE(SondaMontataIn(p.AbilSensoriLambda.Valore, 0));
}

} // namespace

// A probe not fitted loses its diagnosis at every save, its enable written; a fitted probe left
// as it was read keeps its bit of 481 as the file holds it.
TEST_F(FileLambdaEcu, Save_AProbeNotFittedLosesItsDiagnosis)
{
    ScrivoRecord(163, 0x10);   // probe 1 fitted, probe 2 not
    ScrivoRecord(481, 0x28);   // both probes' enables set
    ASSERT_TRUE(PrendoDatiFileLambda(File(), {true, true}));
    ASSERT_TRUE(p.SondaLambda[0].Diagnosi);
    ASSERT_TRUE(p.SondaLambda[1].Diagnosi);
    std::vector<int> scritte;
    ASSERT_TRUE(SalvoTaratureLambda(File(), [&scritte](FileRecord &, int sonda) { scritte.push_back(sonda); }));
    // Nothing was edited, yet probe 2 is reported because its fitted bit is missing while its flag
    // was read as set. Probe 1 is fitted and unchanged, so it is not.
    EXPECT_EQ(scritte, std::vector<int>{1});
    EXPECT_TRUE(p.SondaLambda[0].Diagnosi);
    EXPECT_FALSE(p.SondaLambda[1].Diagnosi);
    // Only bit 6 goes: 0x5D less 0x40 is 0x1D.
    EXPECT_EQ(AbilSensoriDopoSalvataggio(0x5D), 0x1D);
}
