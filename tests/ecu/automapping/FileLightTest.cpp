// The light set in the working files: the records and map lines a save writes, in the
// two-halves form, read back equal; the petrol points with the flag; all or nothing; and the
// reader's rules (refusal word from record 2, low bytes of the installation bytes, a
// non-numeric record as 0, a missing file).
#include "ecu/Ambiente.h"
#include "support/TempFolder.h"

#include "ecu/FileLavoro.h"
#include "ecu/automapping/FileLight.h"
#include "ecu/automapping/LineaLight.h"
#include "ecu/automapping/StatoLight.h"

#include <QFileInfo>

#include <limits>

using namespace ecu;

namespace {

// Works on two files in a temporary folder, the parameter records and the map lines, rebuilt
// before each test. The light state outlives a single test, so it is reset both before and after.
class FileLight : public ecutest::AmbienteEcu
{
protected:
    void SetUp() override
    {
        AmbienteEcu::SetUp();
        ImpostoLimiti(p, true);
        statoLight().reset();
        QByteArray parametri, mappe;
        // A record is six characters plus CR LF, 8 bytes, so record n starts at byte 8 x (n - 1).
        for (int i = 0; i < FileParametri::NumeroRecord; ++i)
            parametri += "000000\r\n";
        for (int i = 0; i < FileMappe::NumeroRighe; ++i)
            mappe += QByteArray::number(i % 7).rightJustified(6, '0') + "\r\n";
        cartella.write(QStringLiteral("ORBMAPPA.TMP"), parametri);
        cartella.write(QStringLiteral("MAPPA.TMP"), mappe);
        AggiornoChecksumMappa(Mappe());
    }
    void TearDown() override
    {
        statoLight().reset();
        AmbienteEcu::TearDown();
    }
    QString Parametri() const { return cartella.file(QStringLiteral("ORBMAPPA.TMP")); }
    QString Mappe() const { return cartella.file(QStringLiteral("MAPPA.TMP")); }
    static QByteArray Testo(const QString &file, int n) { return FileRecord(file, FileRecord::Apertura::Lettura).Testo(n); }
    // Leaves the map file's checksum as it is, which is how a test makes a map file that is not
    // whole.
    static void Scrivo(const QString &file, int n, const char *testo) { FileRecord(file).Scrivo(n, testo); }
    ParametroCentralina &Slot(int s) { return p.ParametriLight[std::size_t(s)]; }
    void Linea(double m, double q, double ton)
    {
        Slot(SlotLight::M).Valore = m;
        Slot(SlotLight::Q).Valore = q;
        Slot(SlotLight::TonMin).Valore = ton;
    }

    testsupport::TempFolder cartella;
    ecu::Parametri &p = parametri();
};

TEST_F(FileLight, Save_RecordsAndMapLinesInTwoSignedHalves_FileLengthsAndChecksumKept_ReadBackEqual)
{
    struct Caso
    {
        double m, q, ton;
        const char *mAlta, *mBassa, *qAlta, *qBassa, *ton285;
    };
    // A number is split as high x 65536 + low, with each half written as a signed word. 70000 is 1
    // and 4464. 40000 has high 0, and its low half 0x9C40 reads as -25536. -100000 is -2 x 65536 +
    // 31072.
    const Caso casi[] = {
        {70000, 40000, 350, "000001", "004464", "000000", "-25536", "000350"},
        {70000, -100000, 350, "000001", "004464", "-00002", "031072", "000350"},
        {1, -1, 0, "000000", "000001", "-00001", "-00001", "000000"},
    };
    const QByteArray checksum = Testo(Mappe(), FileMappe::RigaChecksum);
    const qint64 lunghezzaParametri = QFileInfo(Parametri()).size(), lunghezzaMappe = QFileInfo(Mappe()).size();
    for (const Caso &c : casi) {
        Linea(c.m, c.q, c.ton);
        ASSERT_TRUE(SalvoParametriLight(Parametri(), Mappe(), false));
        const std::pair<int, const char *> record[] = {{281, c.mAlta}, {282, c.mBassa}, {283, c.qAlta},
                                                       {284, c.qBassa}, {285, c.ton285}};
        for (auto [n, testo] : record)
            EXPECT_EQ(Testo(Parametri(), n), QByteArray(testo)) << n << " " << c.q;
        const std::pair<int, const char *> righe[] = {{17, c.mAlta}, {18, c.mBassa}, {19, c.qAlta},
                                                      {20, c.qBassa}, {21, "000000"}, {22, c.ton285}};
        for (auto [n, testo] : righe)
            EXPECT_EQ(Testo(Mappe(), n), QByteArray(testo)) << n << " " << c.q;
        // Characters 7 and 8 of every record stay, and the lines 17..22 are outside the sum.
        EXPECT_EQ(QFileInfo(Parametri()).size(), lunghezzaParametri);
        EXPECT_EQ(QFileInfo(Mappe()).size(), lunghezzaMappe);
        // Byte 8 x 280 is the start of record 281 and 40 bytes span five records, so the line ends
        // are compared as well.
        EXPECT_EQ(cartella.read(QStringLiteral("ORBMAPPA.TMP")).mid(8 * 280, 40),
                  QByteArray(c.mAlta) + "\r\n" + c.mBassa + "\r\n" + c.qAlta + "\r\n" + c.qBassa + "\r\n" + c.ton285 + "\r\n");
        EXPECT_EQ(Testo(Mappe(), FileMappe::RigaChecksum), checksum);

        // Wipes the slots so the numbers checked next can only come from the files. The low half
        // must be taken back as unsigned: with a high half of 0, -25536 stands for 40000.
        Linea(0, 0, 0);
        ASSERT_TRUE(LeggoParametriLight(Parametri(), Mappe()));
        EXPECT_EQ(Slot(SlotLight::M).Valore, c.m);
        EXPECT_EQ(Slot(SlotLight::Q).Valore, c.q);
        EXPECT_EQ(Slot(SlotLight::TonMin).ValoreSalvato, c.ton);
    }
}

TEST_F(FileLight, Save_PetrolPointsOnlyWithTheFlag_InRecordOrder)
{
    AcquisizioneLight &b = statoLight().AcquisizioniBenzina;
    b.MAP = {400, 420.4, 700};
    b.TON = {900, 950, 1500.5};
    b.Giri = {800, 810, 2500};
    Linea(1000, 0, 100);
    ASSERT_TRUE(SalvoParametriLight(Parametri(), Mappe(), false));
    for (int n = RecordLight::PrimoPunto; n <= RecordLight::UltimoPunto; ++n)
        EXPECT_EQ(Testo(Parametri(), n), QByteArray("000000")) << n;
    ASSERT_TRUE(SalvoParametriLight(Parametri(), Mappe(), true));
    // The points are stored one after another, each as MAP, TON, Giri, and rounded to whole
    // numbers: 420.4 becomes 420 and 1500.5 goes up to 1501.
    const char *attesi[] = {"000400", "000900", "000800", "000420", "000950", "000810", "000700", "001501", "002500"};
    for (int k = 0; k < 9; ++k)
        EXPECT_EQ(Testo(Parametri(), RecordLight::PrimoPunto + k), QByteArray(attesi[k])) << k;
    EXPECT_EQ(Testo(Parametri(), RecordLight::UltimoPunto + 1), QByteArray("000000"));
    EXPECT_EQ(Testo(Parametri(), 373), QByteArray("000000"));   // the run derived no minimum
}

TEST_F(FileLight, Save_TheRunsMinimumInjectionTimeIntoRecord373_OnlyWithTheFlag_WithinItsWord)
{
    Linea(1000, 0, 100);
    statoLight().TOnMinCutOffLight = 767.6;
    ASSERT_TRUE(SalvoParametriLight(Parametri(), Mappe(), false));
    EXPECT_EQ(Testo(Parametri(), 373), QByteArray("000000"));
    ASSERT_TRUE(SalvoParametriLight(Parametri(), Mappe(), true));
    EXPECT_EQ(Testo(Parametri(), 373), QByteArray("000768"));
    EXPECT_EQ(Testo(Parametri(), 372), QByteArray("000000"));
    EXPECT_EQ(Testo(Parametri(), 374), QByteArray("000000"));

    // Taken after the good save, so the comparison at the end also shows that the 768 survives the
    // refused ones.
    const QByteArray prima = cartella.read(QStringLiteral("ORBMAPPA.TMP"));
    // The record holds an unsigned word, 0 to 65535; -1 and 65536 lie just outside. NaN compares
    // false with any bound, so a plain below-or-above test would let it through. Each of them
    // refuses the whole save, not just this record.
    for (double fuori : {-1.0, 65536.0, std::numeric_limits<double>::quiet_NaN()}) {
        statoLight().TOnMinCutOffLight = fuori;
        EXPECT_FALSE(SalvoParametriLight(Parametri(), Mappe(), true)) << fuori;
    }
    EXPECT_EQ(cartella.read(QStringLiteral("ORBMAPPA.TMP")), prima);
}

TEST_F(FileLight, Save_OnlineMarksTheImageChanged_ClearedDuringTheGuidedInstallation_SavedCopiesStay)
{
    for (bool guidata : {false, true}) {
        shell::stato().ProceduraGuidataAttiva = guidata;
        // Each round starts with the flags opposite to what is expected, so the save must really
        // set them in the first and clear them in the second.
        shell::stato().ParametriModificati = shell::stato().MappeModificate = guidata;
        Linea(5000, 7, 9);
        // Differs from the 5000 being saved: online, the saved copy must not follow the file.
        Slot(SlotLight::M).ValoreSalvato = 1;
        ASSERT_TRUE(SalvoParametriLight(Parametri(), Mappe(), false));
        EXPECT_EQ(shell::stato().ParametriModificati, !guidata);
        EXPECT_EQ(shell::stato().MappeModificate, !guidata);
        EXPECT_EQ(Slot(SlotLight::M).ValoreSalvato, 1);
    }
}

TEST_F(FileLight, Save_OfflineTheSavedCopiesFollow_TheFlagsStay)
{
    shell::stato().ModoOffline = true;
    Linea(5000, -7, 9);
    ASSERT_TRUE(SalvoParametriLight(Parametri(), Mappe(), false));
    for (int s : {SlotLight::M, SlotLight::Q, SlotLight::TonMin})
        EXPECT_EQ(Slot(s).ValoreSalvato, Slot(s).Valore) << s;
    EXPECT_FALSE(shell::stato().ParametriModificati);
    EXPECT_FALSE(shell::stato().MappeModificate);
}

TEST_F(FileLight, Save_AValueThatDoesNotFitOrNoFileAtAll_WritesNothingAnywhere)
{
    const QByteArray parametri = cartella.read(QStringLiteral("ORBMAPPA.TMP"));
    const QByteArray mappe = cartella.read(QStringLiteral("MAPPA.TMP"));
    const QString manca = cartella.file(QStringLiteral("MANCA.TMP"));
    // This set is valid, so the refusal comes from both files being missing.
    Linea(70000, -100000, 350);
    EXPECT_FALSE(SalvoParametriLight(manca, cartella.file(QStringLiteral("MANCA.A93")), false));

    // M and Q may exceed a word because they are split in halves; TON min has a single record, so
    // 70000 is too large for it.
    Linea(70000, -100000, 70000);                 // TON min wider than its record's word
    EXPECT_FALSE(SalvoParametriLight(Parametri(), Mappe(), false));
    // With the parameter file missing the map file alone would be written, but the same value
    // still stops it.
    EXPECT_FALSE(SalvoParametriLight(manca, Mappe(), false));
    Linea(std::numeric_limits<double>::quiet_NaN(), 0, 350);
    EXPECT_FALSE(SalvoParametriLight(Parametri(), Mappe(), false));
    Linea(70000, -100000, 350);
    statoLight().AcquisizioniBenzina.Giri[2] = 1e7;   // seven digits
    EXPECT_FALSE(SalvoParametriLight(Parametri(), Mappe(), true));

    EXPECT_EQ(cartella.read(QStringLiteral("ORBMAPPA.TMP")), parametri);
    EXPECT_EQ(cartella.read(QStringLiteral("MAPPA.TMP")), mappe);
    EXPECT_FALSE(cartella.exists(QStringLiteral("ORBMAPPA.TMP.SAV")));
    EXPECT_FALSE(cartella.exists(QStringLiteral("MANCA.TMP")));
    EXPECT_FALSE(shell::stato().ParametriModificati);
    EXPECT_FALSE(shell::stato().MappeModificate);
}

// A map file whose records no longer agree with its line 1 (a digit changed on disk) is not
// written into: no fresh checksum makes the change sound, and the parameter file, which goes
// with it, stays as it was too.
TEST_F(FileLight, Save_IntoAMapFileNotWhole_NothingWrittenAnywhere)
{
    Scrivo(Mappe(), 400, "001234");
    const QByteArray parametri = cartella.read(QStringLiteral("ORBMAPPA.TMP"));
    const QByteArray mappe = cartella.read(QStringLiteral("MAPPA.TMP"));
    Linea(70000, -100000, 350);
    EXPECT_FALSE(SalvoParametriLight(Parametri(), Mappe(), false));
    EXPECT_EQ(cartella.read(QStringLiteral("ORBMAPPA.TMP")), parametri);
    EXPECT_EQ(cartella.read(QStringLiteral("MAPPA.TMP")), mappe);
    EXPECT_FALSE(cartella.exists(QStringLiteral("ORBMAPPA.TMP.SAV")));
    EXPECT_FALSE(cartella.exists(QStringLiteral("MAPPA.TMP.SAV")));
    EXPECT_FALSE(shell::stato().ParametriModificati);
    EXPECT_FALSE(shell::stato().MappeModificate);
}

// Whichever of the two files exists is written, the missing one skipped without being made;
// online only the flag of the file written is set.
TEST_F(FileLight, Save_WhicheverFileExists_IsWritten_TheMissingOneSkipped)
{
    const QByteArray parametri = cartella.read(QStringLiteral("ORBMAPPA.TMP"));
    const QByteArray mappe = cartella.read(QStringLiteral("MAPPA.TMP"));
    const QString manca = cartella.file(QStringLiteral("MANCA.TMP"));
    Linea(5000, -7, 9);

    ASSERT_TRUE(SalvoParametriLight(Parametri(), manca, false));
    EXPECT_NE(cartella.read(QStringLiteral("ORBMAPPA.TMP")), parametri);
    EXPECT_EQ(cartella.read(QStringLiteral("MAPPA.TMP")), mappe);
    EXPECT_FALSE(cartella.exists(QStringLiteral("MANCA.TMP")));
    EXPECT_TRUE(shell::stato().ParametriModificati);
    EXPECT_FALSE(shell::stato().MappeModificate);

    // Clears the flag of the first save, or the check after the second would see it. The contents
    // are also taken afresh, as the first save changed them.
    shell::stato().ParametriModificati = false;
    const QByteArray scritti = cartella.read(QStringLiteral("ORBMAPPA.TMP"));
    ASSERT_TRUE(SalvoParametriLight(manca, Mappe(), false));
    EXPECT_EQ(cartella.read(QStringLiteral("ORBMAPPA.TMP")), scritti);
    EXPECT_NE(cartella.read(QStringLiteral("MAPPA.TMP")), mappe);
    EXPECT_FALSE(cartella.exists(QStringLiteral("MANCA.TMP")));
    EXPECT_FALSE(shell::stato().ParametriModificati);
    EXPECT_TRUE(shell::stato().MappeModificate);
}

TEST_F(FileLight, Read_EverySlotInBothCopies_RefusalFromRecord2_LowBytesOfTheInstallationBytes)
{
    // 513 is 0x0201 and 4377 is 0x1119, so their slots get 0x01 and 0x19; -1 in 164 gives 0xFF. M
    // from -1 and 7 is 0xFFFF0007 unsigned and is held at MassimoM. Q from -1 and 65535 is -1: a
    // low half written unsigned is accepted too.
    const std::pair<int, const char *> record[] = {
        {2, "000001"},   {161, "000513"}, {163, "004377"}, {164, "-00001"}, {166, "001598"}, {167, "000004"},
        {203, "000565"}, {204, "000010"}, {217, "-00020"}, {222, "000600"}, {281, "-00001"}, {282, "000007"},
        {283, "-00001"}, {284, "065535"}};
    for (auto [n, testo] : record)
        Scrivo(Parametri(), n, testo);
    ASSERT_TRUE(LeggoParametriLight(Parametri(), Mappe()));
    const std::pair<int, double> attesi[] = {
        {SlotLight::Rifiuto, 1},        {SlotLight::TipoImpianto, 0x01}, {SlotLight::AbilSensori, 0x19},
        {SlotLight::ConfigSensori, 0xFF}, {SlotLight::Cilindrata, 1598}, {SlotLight::Cilindri, 4},
        {9, 565},                       {10, 10},                       {11, -20},
        {12, 600},                      {SlotLight::M, MassimoM},        {SlotLight::Q, -1},
        {SlotLight::TonMin, 0}};
    for (auto [s, v] : attesi) {
        EXPECT_EQ(Slot(s).Valore, v) << s;
        EXPECT_EQ(Slot(s).ValoreSalvato, v) << s;
    }
    // A record that is not a whole number is no 0: the file is refused at its line, the set
    // unchanged.
    Scrivo(Parametri(), 285, "0x0350");
    // Not the 0 read before, so a slot left alone can be told from one rewritten.
    Slot(SlotLight::TonMin).Valore = 12;
    EXPECT_FALSE(LeggoParametriLight(Parametri(), Mappe()));
    ASSERT_TRUE(shell::UltimaCausaFile().has_value());
    EXPECT_EQ(shell::UltimaCausaFile()->riga, 285);
    EXPECT_EQ(Slot(SlotLight::TonMin).Valore, 12);
    // The ECU's own fields stay as they were.
    EXPECT_EQ(Slot(SlotLight::Correzione).Valore, 0);
}

TEST_F(FileLight, Read_AMissingFileOrAShortOne_ChangesNothing)
{
    Slot(SlotLight::M).Valore = 1234;
    // Would make M 999 if it were read, so 1234 staying proves that nothing was taken even from
    // the file that does exist.
    Scrivo(Parametri(), 282, "000999");
    // The parameter file is there; a missing map file alone is enough to refuse the read.
    EXPECT_FALSE(LeggoParametriLight(Parametri(), cartella.file(QStringLiteral("MANCA.TMP"))));
    EXPECT_FALSE(LeggoParametriLight(cartella.file(QStringLiteral("MANCA.TMP")), Mappe()));
    // 1600 bytes are room for 200 records, so the light records from 203 on, those of M among
    // them, are not there.
    cartella.write(QStringLiteral("CORTO.TMP"), QByteArray(8 * 200, '0'));
    EXPECT_FALSE(LeggoParametriLight(cartella.file(QStringLiteral("CORTO.TMP")), Mappe()));
    EXPECT_EQ(Slot(SlotLight::M).Valore, 1234);
}

} // namespace
