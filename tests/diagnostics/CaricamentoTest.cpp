// The installation's share of the fault-code table and the calibration loaded from the image:
// the foreseen codes narrowed to the vehicle, the four catalogue sensors' characteristics, the
// diagnosis area read into the table and the parameters, and the sensor screens' writer and
// the loading agreeing on what a code switched on holds.
#include "AmbienteDiagnostica.h"

#include "catalog/Catalogo.h"
#include "catalog/Fornito.h"
#include "diagnostics/CalibrazioneImmagine.h"
#include "diagnostics/CodiciPredefiniti.h"
#include "diagnostics/Conversioni.h"
#include "diagnostics/ModuloDiagnostica.h"
#include "diagnostics/Numerazione.h"
#include "diagnostics/SensoriDiagnosi.h"
#include "diagnostics/Stato.h"
#include "diagnostics/TabellaDiagnosi.h"
#include "ecu/FileLavoro.h"
#include "ecu/Parametri.h"
#include "ecu/live/TestiLive.h"
#include "shell/Stato.h"

#include <QDir>
#include <QFile>

#include <functional>
#include <map>

namespace caricamentotest {

using namespace diagnostics;

namespace {

// Tests below use these indices as bit positions, so the table order matters: P1105 is 0, P1204 is
// 15 and P1205 is 16, the first code of the second 16-bit word.
constexpr int P1105 = IndiceCodice("P1105"), P1115 = IndiceCodice("P1115"), P1120 = IndiceCodice("P1120");
constexpr int P1180 = IndiceCodice("P1180"), P1190 = IndiceCodice("P1190"), P1201 = IndiceCodice("P1201");
constexpr int P1204 = IndiceCodice("P1204"), P1205 = IndiceCodice("P1205"), P1232 = IndiceCodice("P1232");
constexpr int P1263 = IndiceCodice("P1263"), P1272 = IndiceCodice("P1272"), P1275 = IndiceCodice("P1275");
constexpr int P1335 = IndiceCodice("P1335"), P1608 = IndiceCodice("P1608");

// The twenty characteristic columns; a fixture row holds base + its place in this list, so a
// test tells which row a code took.
const char *const ColonneCaratteristiche[] = {
    "N1_Min", "N1_Max", "N1", "Q1_Min", "Q1_Max", "Q1", "N2_Min", "N2_Max", "N2", "Q2_Min",
    "Q2_Max", "Q2", "MinFis_Min", "MinFis_Max", "MinFis", "MaxFis_Min", "MaxFis_Max", "MaxFis",
    "MinConvmV", "MaxConvmV"};

// A sensor row: its name, the suitability column set, the conditioning and the characteristic
// values from base; extra columns ("Gaseus_Liquid", or one of the twenty set to NULL) as given.
QString RigaSensore(const char *tabella, const char *nome, const char *adatto, const char *condizionamento, int base,
                    std::map<QString, QString> altre = {})
{
    // Names and values are two parallel lists and must grow in step. The conditioning text
    // supplies the last three of these columns, so "100,2,5" means OffsetC 100, Amplificazione 2,
    // OffsetF 5; the suitability column gets 1.
    QStringList nomi{QStringLiteral("NOME"), QString::fromLatin1(adatto), QStringLiteral("OffsetC"),
                     QStringLiteral("Amplificazione"), QStringLiteral("OffsetF")};
    QStringList valori{u'\'' + QString::fromLatin1(nome) + u'\'', QStringLiteral("1")};
    valori << QString::fromLatin1(condizionamento).split(u',');
    for (int i = 0; i < 20; ++i) {
        const QString colonna = QString::fromLatin1(ColonneCaratteristiche[i]);
        nomi << colonna;
        valori << (altre.count(colonna) ? altre.at(colonna) : QString::number(base + i));
        // An override of a characteristic is used up here. What is left in the map is a column
        // outside the twenty and is appended once by the loop below; without the erase, Q2_Max
        // would be listed twice in the INSERT.
        altre.erase(colonna);
    }
    for (const auto &[colonna, valore] : altre) {
        nomi << colonna;
        valori << valore;
    }
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3);\n")
        .arg(QString::fromLatin1(tabella), nomi.join(u','), valori.join(u','));
}

// The catalogue every lookup case runs on; the base of each row says what it is.
QString RigheCatalogo(bool conTemperaturaGas)
{
    // Row order counts, since a lookup takes the first match. Bases lie at least 100 apart while a
    // row uses 20 consecutive numbers, so no value can belong to two rows.
    QString r;
    const std::map<QString, QString> gassoso{{"Gaseus_Liquid", "0"}};
    r += RigaSensore("P1", "P1 LPG", "LPG_Aspirato", "100,2,5", 1000, gassoso);
    r += RigaSensore("P1", "P1 LPG BIS", "LPG_Aspirato", "100,2,5", 1100, gassoso);   // second match: never taken
    r += RigaSensore("P1", "P1 LPG TURBO", "LPG_Turbo", "100,2,5", 2000, gassoso);
    r += RigaSensore("P1", "P1 LIQUIDO", "LPG_Aspirato", "100,2,5", 3000, {{"Gaseus_Liquid", "1"}});
    r += RigaSensore("P1", "P1 DIRETTA", "LPG_Aspirato", "100,2,5", 4000, {{"Gaseus_Liquid", "2"}});
    r += RigaSensore("P1", "P1 METANO", "GNV_Aspirato", "100,3,5", 5000, gassoso);
    r += RigaSensore("P1", "P1 INCOMPLETO", "GNV_Turbo", "100,2,5", 6000, {{"Gaseus_Liquid", "0"}, {"Q2_Max", "NULL"}});
    r += RigaSensore("MAP", "MAP STANDARD", "LPG_Aspirato", "1,1,1", 7000);
    r += RigaSensore("MAP", "MAP 520", "LPG_Aspirato", "520,3,0", 8000);
    r += RigaSensore("TEMPERATURA_ACQUA", "ACQUA 0", "LPG_Aspirato", "0,0,0", 9000);
    r += RigaSensore("TEMPERATURA_ACQUA", "ACQUA 1", "LPG_Aspirato", "1,1,1", 10000);
    // With no such row the TEMPERATURA_GAS lookup finds nothing, which is how the tests reach the
    // case of an empty table.
    if (conTemperaturaGas)
        r += RigaSensore("TEMPERATURA_GAS", "GAS", "LPG_Turbo", "7,7,7", 11000);
    return r;
}

constexpr int Conservato = -1;   // the code kept the values it had

// The base of the row whose values the code holds, or Conservato.
int BaseDi(int k)
{
    // N1_Min is the first column, so its value is the candidate base; the other values must then
    // lie at their fixed distances from it. Values mixed from two rows, or still the built-in
    // ones, fail a comparison and give Conservato.
    const CodiceDiagnosi &c = stato().TabellaDiagnosi[std::size_t(k)];
    using namespace Caratteristica;
    const double base = c.Caratteristiche[N1].Minimo;
    // Distances within ColonneCaratteristiche, in the order minimum, maximum, value. For base
    // 1000, N1 must hold 1000, 1001 and 1002, and MaxFis 1015, 1016 and 1017.
    const struct { int car; int min, max, val; } atteso[] = {
        {N1, 0, 1, 2}, {Q1, 3, 4, 5}, {N2, 6, 7, 8}, {Q2, 9, 10, 11}, {MinFis, 12, 13, 14}, {MaxFis, 15, 16, 17}};
    for (const auto &a : atteso) {
        const CaratteristicaDiagnosi &v = c.Caratteristiche[std::size_t(a.car)];
        if (v.Minimo != base + a.min || v.Massimo != base + a.max || v.Valore != base + a.val)
            return Conservato;
    }
    // The catalogue has one column each for the conversion values, so their limits are not
    // compared.
    if (c.Caratteristiche[MinConvmV].Valore != base + 18 || c.Caratteristiche[MaxConvmV].Valore != base + 19)
        return Conservato;
    return int(base);
}

class Caricamento : public provadiagnostica::Ambiente
{
protected:
    // The base SetUp comes first because it resets the state and sets the edition; the sensor
    // database name must be in place before Catalogo() builds the file path from it.
    void SetUp() override
    {
        Ambiente::SetUp();
        ecu::parametri().reset();
        catalog::AzzeroStatoCatalogo();
        shell::edizione().DatabaseSensori = QStringLiteral("SENSORI_PROVA.MDB");
        Catalogo(true);
        InitCodiciDiagnostica();
        // Both flags start true, so a code found not foreseen afterwards was ruled out by the
        // function under test.
        for (CodiceDiagnosi &c : stato().TabellaDiagnosi)
            c.Previsto = c.PrevistoImpianto = true;
    }
    // Runs in the reverse order of SetUp: the catalogue is closed while its folder still exists,
    // and the base fixture goes last.
    void TearDown() override
    {
        catalog::ChiudoDBSensori();
        catalog::AzzeroStatoCatalogo();
        ecu::parametri().reset();
        Ambiente::TearDown();
    }
    void Catalogo(bool conTemperaturaGas)
    {
        const QString file = catalog::PercorsoCatalogo(programma.path(), shell::edizione().DatabaseSensori);
        // Clears the file away first, because a test may call this again to replace the catalogue
        // written by SetUp.
        QFile::remove(file);
        QString errore;
        ASSERT_TRUE(catalog::CreoCatalogoFornito(file, RigheCatalogo(conTemperaturaGas), &errore,
                                                 catalog::PasswordImpostazioni(QString::fromLatin1(catalog::ChiavePassword)))) << errore.toStdString();
    }
    // An LPG aspirated installation with a MAP and a throttle sensor, four cylinders, an RPM
    // signal and the conditioning of the fixture's first gas-pressure and MAP rows.
    static void Impianto()
    {
        // Sets each record that the case tables modify, so calling it before a case also undoes
        // the previous one. ConfigSensori bit 1 stands for the MAP sensor, AbilSensori bit 0 for
        // the throttle sensor, and TipoImpianto 0 for aspirated LPG.
        ecu::Parametri &p = ecu::parametri();
        p.TipoImpianto.Valore = 0;
        p.SegnaleGiri.Valore = 1;
        p.AbilSensori.Valore = 0x01;
        p.ConfigSensori.Valore = 0x02;
        p.NumeroCilindri.Valore = 4;
        p.OffsetCP1.Valore = 100, p.AmplP1.Valore = 2, p.OffsetFP1.Valore = 5;
        p.OffsetCMAP.Valore = 520, p.AmplMAP.Valore = 3, p.OffsetFMAP.Valore = 0;
    }
    static bool Previsto(int k) { return stato().TabellaDiagnosi[std::size_t(k)].PrevistoImpianto; }
};

// ---- foreseen codes -------------------------------------------------------------------------

TEST_F(Caricamento, InstallationRule_FollowsSensorsCylindersAndTheRpmSignal)
{
    struct Caso
    {
        const char *nome;
        std::function<void(ecu::Parametri &)> impianto;
        std::vector<std::pair<int, bool>> previsti;
    };
    // Codes tied to cylinders are foreseen up to the cylinder count: four allow P1204 but not
    // P1205, and P1272 but not P1275. The count is rounded, so 3.6 behaves as 4. In the last case
    // 0x31 lacks bit 1 and 0x1E lacks bit 0, which removes the MAP and throttle codes although
    // other bits are set.
    const Caso casi[] = {
        {"four cylinders", [](ecu::Parametri &) {},
         {{P1201, true}, {P1204, true}, {P1205, false}, {P1263, true}, {P1272, true}, {P1275, false},
          {P1105, true}, {P1120, true}, {P1335, true}, {P1232, true}}},
        {"no cylinder", [](ecu::Parametri &p) { p.NumeroCilindri.Valore = 0; },
         {{P1201, false}, {P1204, false}, {P1263, false}, {P1272, false}}},
        {"3.6 cylinders round to four", [](ecu::Parametri &p) { p.NumeroCilindri.Valore = 3.6; }, {{P1204, true}, {P1205, false}}},
        {"no RPM signal", [](ecu::Parametri &p) { p.SegnaleGiri.Valore = 0; }, {{P1335, false}}},
        {"any RPM signal", [](ecu::Parametri &p) { p.SegnaleGiri.Valore = 7; }, {{P1335, true}}},
        {"no MAP, no throttle sensor", [](ecu::Parametri &p) { p.ConfigSensori.Valore = 0x31, p.AbilSensori.Valore = 0x1E; },
         {{P1105, false}, {P1120, false}}},
    };
    // The table is not rebuilt between cases, so the rule has to work in both directions: P1335,
    // ruled out with no RPM signal, must return in the next case.
    for (const Caso &c : casi) {
        Impianto();
        c.impianto(ecu::parametri());
        LeggoSensoriDiagnosi();
        for (auto [k, atteso] : c.previsti)
            EXPECT_EQ(Previsto(k), atteso) << c.nome << ": " << k;
    }
    // A code the product does not foresee never applies, and codes without a condition keep
    // what the database gave.
    Impianto();
    // Four cylinders would allow P1201, so its absence comes from Previsto alone. P1608 has no
    // installation condition, and its false must not be turned back into true.
    stato().TabellaDiagnosi[P1201].Previsto = false;
    stato().TabellaDiagnosi[P1608].PrevistoImpianto = false;
    LeggoSensoriDiagnosi();
    EXPECT_FALSE(Previsto(P1201));
    EXPECT_FALSE(Previsto(P1608));
}

// The change goes one way, unlike the foreseen flag: bit 0 of TipoImpianto clears
// AbilitatoDefault, and going back to an aspirated engine does not set it again. The code itself
// stays foreseen throughout.
TEST_F(Caricamento, Turbo_SwitchesTheDefaultOfP1232OffAndNeverBackOn)
{
    CodiceDiagnosi &p1232 = stato().TabellaDiagnosi[P1232];
    Impianto();
    p1232.AbilitatoDefault = true;
    LeggoSensoriDiagnosi();
    EXPECT_TRUE(p1232.AbilitatoDefault) << "aspirated";
    ecu::parametri().TipoImpianto.Valore = 0x01;
    LeggoSensoriDiagnosi();
    EXPECT_FALSE(p1232.AbilitatoDefault);
    EXPECT_TRUE(Previsto(P1232));
    ecu::parametri().TipoImpianto.Valore = 0;
    LeggoSensoriDiagnosi();
    EXPECT_FALSE(p1232.AbilitatoDefault) << "only the next table build restores it";
}

// ---- catalogue lookups ----------------------------------------------------------------------

TEST_F(Caricamento, Lookups_TakeTheFirstRowOfTheFittedSensor)
{
    // The four numbers are the bases expected for gas pressure, MAP, water temperature and gas
    // temperature, as BaseDi reports them; Conservato means the lookup left the code alone.
    struct Caso
    {
        const char *nome;
        std::function<void(ecu::Parametri &)> impianto;
        int p1190, p1105, p1115, p1180;
    };
    // TipoImpianto combines bits: 0x01 turbo, 0x02 CNG, 0x04 liquid, 0x10 direct injection. Turbo
    // and CNG choose the suitability column; the MAP and water rows are marked for aspirated LPG
    // alone, so those codes keep their values in the other cases. The gas temperature row is found
    // each time, although it is marked LPG_Turbo, so neither suitability nor conditioning
    // restricts that lookup.
    const Caso casi[] = {
        {"LPG aspirated", [](ecu::Parametri &) {}, 1000, 8000, 9000, 11000},
        {"turbo: its own column", [](ecu::Parametri &p) { p.TipoImpianto.Valore = 0x01; }, 2000, Conservato, Conservato, 11000},
        {"liquid injection", [](ecu::Parametri &p) { p.TipoImpianto.Valore = 0x04; }, 3000, 8000, 9000, 11000},
        {"direct injection wins over liquid", [](ecu::Parametri &p) { p.TipoImpianto.Valore = 0x14; }, 4000, 8000, 9000, 11000},
        {"CNG, gain 2.5 matches 3", [](ecu::Parametri &p) { p.TipoImpianto.Valore = 0x02, p.AmplP1.Valore = 2.5; },
         5000, Conservato, Conservato, 11000},
        {"CNG turbo: the row with an empty column is not used", [](ecu::Parametri &p) { p.TipoImpianto.Valore = 0x03; },
         Conservato, Conservato, Conservato, 11000},
        {"MAP calibrated by the installer: the standard row", [](ecu::Parametri &p) { p.ConfigSensori.Valore = 0x22; },
         1000, 7000, 9000, 11000},
        {"MAP conditioning without a row: the standard row", [](ecu::Parametri &p) { p.OffsetCMAP.Valore = 521; },
         1000, 7000, 9000, 11000},
        {"water type bit 4 without bit 0: conditioning 0", [](ecu::Parametri &p) { p.ConfigSensori.Valore = 0x12; },
         1000, 8000, 9000, 11000},
        {"water type bits 0 and 4: conditioning 1", [](ecu::Parametri &p) { p.ConfigSensori.Valore = 0x13; },
         1000, 8000, 10000, 11000},
        {"gas pressure conditioning of no row", [](ecu::Parametri &p) { p.OffsetFP1.Valore = 6; },
         Conservato, 8000, 9000, 11000},
    };
    for (const Caso &c : casi) {
        // Without this the Conservato cases would still show the row taken by the case before: the
        // turbo case would find 8000 in P1105 from the aspirated one.
        InitCodiciDiagnostica();   // the built-in characteristics back
        Impianto();
        c.impianto(ecu::parametri());
        LeggoSensoriDiagnosi();
        EXPECT_EQ(BaseDi(P1190), c.p1190) << c.nome;
        EXPECT_EQ(BaseDi(P1105), c.p1105) << c.nome;
        EXPECT_EQ(BaseDi(P1115), c.p1115) << c.nome;
        EXPECT_EQ(BaseDi(P1180), c.p1180) << c.nome;
        // Holds for lookups that fail as well, so a later step can replace or delete the catalogue
        // file.
        EXPECT_FALSE(catalog::DbSensori().isOpen()) << c.nome << ": the catalogue is left closed";
    }
}

// Covers what a lookup must leave alone. With no gas temperature row, P1180 keeps its values and
// minima. P1105 does take row 8000, yet the lower limit of MinConvmV and the shown text of N1,
// both set beforehand, come through unchanged.
TEST_F(Caricamento, CodesWithoutARow_KeepTheirValuesAndTheirUnitsAndUse)
{
    Catalogo(false);
    InitCodiciDiagnostica();
    Impianto();
    // Taken by value so that it still holds the state before the lookup; p1105 below is a
    // reference and follows the table.
    const CodiceDiagnosi prima = stato().TabellaDiagnosi[P1180];
    CodiceDiagnosi &p1105 = stato().TabellaDiagnosi[P1105];
    p1105.Caratteristiche[Caratteristica::MinConvmV].Minimo = -7;
    p1105.Caratteristiche[Caratteristica::N1].Testo = QStringLiteral("      12");
    LeggoSensoriDiagnosi();
    const CodiceDiagnosi &dopo = stato().TabellaDiagnosi[P1180];
    for (int c = 0; c < NumeroCaratteristiche; ++c) {
        EXPECT_EQ(dopo.Caratteristiche[c].Valore, prima.Caratteristiche[c].Valore) << "empty TEMPERATURA_GAS, " << c;
        EXPECT_EQ(dopo.Caratteristiche[c].Minimo, prima.Caratteristiche[c].Minimo) << c;
    }
    EXPECT_EQ(BaseDi(P1105), 8000);
    EXPECT_EQ(p1105.Caratteristiche[Caratteristica::MinConvmV].Minimo, -7) << "the conversion values' limits are not the catalogue's";
    EXPECT_EQ(p1105.Caratteristiche[Caratteristica::N1].Testo, QStringLiteral("      12")) << "the shown text is the screen's";
}

// A folder at the catalogue's path makes the opening fail. The rules drawn from the installation
// must still run: two cylinders rule out P1203, and turbo clears the default of P1232, while the
// four sensor codes keep their characteristics.
TEST_F(Caricamento, CatalogueThatCannotBeOpened_OnlyTheInstallationRulesApply)
{
    const QString file = catalog::PercorsoCatalogo(programma.path(), shell::edizione().DatabaseSensori);
    QFile::remove(file);
    ASSERT_TRUE(QDir().mkpath(file));   // a folder where the file should be
    Impianto();
    ecu::parametri().NumeroCilindri.Valore = 2;
    ecu::parametri().TipoImpianto.Valore = 0x01;
    stato().TabellaDiagnosi[P1232].AbilitatoDefault = true;
    LeggoSensoriDiagnosi();
    EXPECT_FALSE(Previsto(IndiceCodice("P1203")));
    EXPECT_FALSE(stato().TabellaDiagnosi[P1232].AbilitatoDefault);
    for (int k : {P1105, P1115, P1180, P1190})
        EXPECT_EQ(BaseDi(k), Conservato) << k;
    EXPECT_FALSE(catalog::DbSensori().isOpen());
}

// ---- the image loaded -----------------------------------------------------------------------

class ImmagineDiagnosi : public Caricamento
{
protected:
    // Builds a complete image of zeros, one six-character record per CRLF line, in the temporary
    // program folder. Tests then overwrite single records, and what they do not touch still reads
    // as a valid 0.
    void SetUp() override
    {
        Caricamento::SetUp();
        QByteArray testo;
        for (int n = 1; n <= ecu::FileParametri::NumeroRecord; ++n)
            testo += "000000\r\n";
        programma.write(QStringLiteral("ORBMAPPA.TMP"), testo);
        immagine = programma.file(QStringLiteral("ORBMAPPA.TMP"));
    }
    // Writes the six characters as they are, which allows signed words and texts that are no
    // number. The FileRecord goes out of scope on return, so the test holds none when
    // PrendoDatiFile reads the image.
    void RecordTesto(int n, const char *sei)
    {
        ecu::FileRecord f(immagine);
        f.Scrivo(n, QByteArray(sei));
    }
    // For values that need no special spelling; the number's text form is left to FileRecord.
    void Record(int n, double valore)
    {
        ecu::FileRecord f(immagine);
        f.ScrivoValore(n, valore);
    }
    const CodiceDiagnosi &Codice(int k) const { return stato().TabellaDiagnosi[std::size_t(k)]; }
    QString Testo(int k, int c) const { return Codice(k).Caratteristiche[std::size_t(c)].Testo; }

    QString immagine;
};

// Record 481 carries one enable bit for each of the codes 0 to 15, and 482 continues from 16.
// 065535 and -00001 are the same sixteen set bits; -32768 is bit 15 alone, hence P1204; 000005 is
// bits 0 and 2.
TEST_F(ImmagineDiagnosi, EnableWords_AreTakenAsTwosComplement)
{
    struct Caso { const char *testo; std::vector<int> accesi; };
    const Caso casi[] = {
        {"065535", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
        {"-00001", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
        {"-32768", {P1204}},
        {"000005", {0, 2}},
    };
    // A word that holds no number is no 0: the image is refused at its line.
    for (const char *danno : {"      ", "12A456"}) {
        RecordTesto(481, danno);
        try {
            PrendoDatiFile(immagine);
            // Reached only if the load did not throw, so an image accepted with a damaged word is
            // reported as a failure.
            ADD_FAILURE() << danno;
        } catch (const ecu::ErroreFile &e) {
            ASSERT_TRUE(e.causa().has_value());
            EXPECT_EQ(e.causa()->riga, 481) << danno;
            EXPECT_EQ(e.causa()->tipo, shell::CausaFile::Tipo::NonParola) << danno;
        }
    }
    // The same table is loaded again for each word, so a bit that is now 0 must also switch off a
    // code left on by the word before.
    for (const Caso &c : casi) {
        RecordTesto(481, c.testo);
        RecordTesto(482, "000001");   // P1205
        PrendoDatiFile(immagine);
        for (int k = 0; k < 16; ++k) {
            const bool acceso = std::find(c.accesi.begin(), c.accesi.end(), k) != c.accesi.end();
            EXPECT_EQ(Codice(k).Abilitato, acceso ? 1 : 0) << c.testo << " code " << k;
            EXPECT_EQ(Codice(k).AbilitatoLetto, Codice(k).Abilitato) << c.testo;
        }
        EXPECT_EQ(Codice(P1205).Abilitato, 1) << c.testo;
        EXPECT_EQ(Codice(P1205 + 1).Abilitato, 0) << c.testo;
    }
}

// Conversion values are points, shown as points * 2500 / 4096: 100 gives 61.04, shown as 61, and
// 8192 gives 5000. The physical limits depend on the code: P1115 and P1180 turn 600 into a
// temperature of 79, P1120 turns 700 into 0 and 4500 into 100, and P1105 shows 600 unchanged.
TEST_F(ImmagineDiagnosi, Characteristics_ShownInTheirUnitsAsWholeNumbersRightAligned)
{
    using namespace Caratteristica;
    struct Caso { const char *nome; int k, c; double grezzo; const char *mostrato; };
    const Caso casi[] = {
        {"counter as stored", P1105, N1, 17, "      17"},
        {"negative counter", P1105, Q2, -3, "      -3"},
        {"100 points", P1105, MinConvmV, 100, "      61"},
        {"4096 points", P1105, MaxConvmV, 4096, "    2500"},
        {"8192 points", P1190, MinConvmV, 8192, "    5000"},
        {"P1115 temperature", P1115, MinFis, 600, "      79"},
        {"P1180 temperature", P1180, MaxFis, 600, "      79"},
        {"P1120 throttle 4500", P1120, MaxFis, 4500, "     100"},
        {"P1120 throttle 700", P1120, MinFis, 700, "       0"},
        {"other codes as stored", P1105, MinFis, 600, "     600"},
    };
    // The cases use different records, so the image is filled completely and loaded once; the
    // checks afterwards read the same table.
    for (const Caso &c : casi)
        Record(RecordCaratteristica(c.c, c.k), c.grezzo);
    PrendoDatiFile(immagine);
    for (const Caso &c : casi) {
        EXPECT_EQ(Testo(c.k, c.c), QString::fromLatin1(c.mostrato)) << c.nome;
        EXPECT_EQ(Codice(c.k).Caratteristiche[c.c].TestoLetto, Testo(c.k, c.c)) << c.nome;
    }
    // A text that holds no number is no 0: the image is refused at its line, nothing shown of it.
    RecordTesto(RecordCaratteristica(N2, P1201), "  abc ");
    // The damaged record belongs to P1201, but the refusal covers the whole image, and P1105 still
    // shows the text of the earlier load.
    EXPECT_THROW(PrendoDatiFile(immagine), ecu::ErroreFile);
    EXPECT_EQ(Testo(P1105, N1), QStringLiteral("      17"));
}

// P1608's thresholds are the ECU's points (unit "pt", limits 0..65535): shown as the image
// holds them, whatever the conditioning records 125-127 hold, a gain of 0 included.
TEST_F(ImmagineDiagnosi, P1608_ThresholdsShownAsTheImagesPoints_WhateverTheConditioning)
{
    using namespace Caratteristica;
    // The two thresholds are written once, before the loop. Just the conditioning records change
    // between loads, so a difference in the shown text could come from nothing else.
    Record(RecordCaratteristica(MinFis, P1608), 819);
    Record(RecordCaratteristica(MaxFis, P1608), 1229);
    const struct
    {
        int offsetC, guadagno, offsetF;
    } condizionamenti[] = {{0, 1, 0}, {100, 2, 8}, {0, 0, 0}, {1, 1, 1}};
    for (const auto &c : condizionamenti) {
        SCOPED_TRACE(c.guadagno);
        Record(125, c.offsetC);
        Record(126, c.guadagno);
        Record(127, c.offsetF);
        PrendoDatiFile(immagine);
        EXPECT_EQ(Testo(P1608, MinFis), QStringLiteral("     819"));
        EXPECT_EQ(Testo(P1608, MaxFis), QStringLiteral("    1229"));
        EXPECT_EQ(Codice(P1608).Caratteristiche[MinFis].TestoLetto, QStringLiteral("     819"));
    }
}

// Loads one image twice. The first load is used for options, installation and enable bits, the
// second for the parameters, after the ECU tick has been set.
TEST_F(ImmagineDiagnosi, OptionsInstallationAndParameters_LoadWithTheirReadCopies)
{
    // Options: Switch_Gasoline of P1115 (484 bit 1), buzzer of P1335 (489 bit 2), the lamp of P1205 (491 bit 0).
    Record(484, 0x0002);
    Record(489, 0x0004);
    // As a 16-bit word -32767 is 0x8001. Record 491 starts at P1205, so bit 0 is that code and bit
    // 15 is P1278; P1205 + 1 shows that the bits between stay off.
    RecordTesto(491, "-32767");   // bit 0 and bit 15
    // The installation: four cylinders, no RPM signal.
    Record(167, 4);
    Record(162, 0);
    // Record 164 becomes ConfigSensori, whose saved copy is checked below; 167 is the cylinder
    // count and 162 the RPM signal.
    Record(164, 0x02);
    // Parameters: 5 a temperature, 25 in steps of 200, 31 and 32 ticks from 928 and 927.
    Record(RecordAggiuntivo(5), 600);
    Record(RecordAggiuntivo(25), 12);
    // The two tick records run against the parameter order: 928 belongs to parameter 31 and 927 to
    // 32. Different values make an exchange visible.
    Record(928, 250);
    Record(927, 125);
    auto &a = stato().ParametriAggiuntivi;
    for (int n : {5, 25, 31, 32})
        a[n].Usato = true;
    // The image offers 9 for this parameter. As it is not in use, the stored 42 must stay and is
    // also what the read copy receives.
    a[7].Usato = false;
    a[7].Valore = 42;
    Record(RecordAggiuntivo(7), 9);
    stato().TabellaDiagnosi[P1275].Previsto = true;
    // Record 482 starts at code 16, hence the subtraction. Four cylinders rule P1275 out, but its
    // enable bit is loaded all the same.
    Record(482, 1 << (P1275 - 16));
    PrendoDatiFile(immagine);

    EXPECT_EQ(Codice(P1115).Switch_Gasoline.Attiva, 1);
    EXPECT_EQ(Codice(P1115).Switch_Gasoline.AttivaLetta, 1);
    EXPECT_EQ(Codice(P1105).Switch_Gasoline.Attiva, 0);
    EXPECT_EQ(Codice(P1335).Buzzer.Attiva, 1);
    EXPECT_EQ(Codice(P1205).Spia_Check.Attiva, 1);
    EXPECT_EQ(Codice(IndiceCodice("P1278")).Spia_Check.Attiva, 1);
    EXPECT_EQ(Codice(P1205 + 1).Spia_Check.Attiva, 0);

    const ecu::Parametri &p = ecu::parametri();
    EXPECT_EQ(p.NumeroCilindri.Valore, 4);
    EXPECT_EQ(p.NumeroCilindri.ValoreSalvato, 4);
    EXPECT_EQ(p.ConfigSensori.ValoreSalvato, 2);
    EXPECT_FALSE(Previsto(P1335)) << "the installation rule ran on the image's records";
    EXPECT_FALSE(Previsto(P1275));
    EXPECT_EQ(Codice(P1275).Abilitato, 1) << "a code the installation rules out is still loaded";

    // Ticks become milliseconds during the load, so the image has to be read again after the tick
    // is set: 250 * 8 / 1000 = 2 for parameter 31 and 125 * 8 / 1000 = 1 for parameter 32.
    shell::edizione().TickCentralina = 8.0;
    PrendoDatiFile(immagine);
    EXPECT_EQ(a[5].Valore, 79);
    EXPECT_EQ(a[25].Valore, 2);   // 12 * 200 / 1000 = 2.4
    EXPECT_EQ(a[31].Valore, 2);   // 250 ticks of 8 us
    EXPECT_EQ(a[32].Valore, 1);   // 125 ticks: 1.0 ms
    for (int n : {5, 25, 31, 32})
        EXPECT_EQ(a[n].ValoreLetto, a[n].Valore) << n;
    EXPECT_EQ(a[7].Valore, 42) << "an unused parameter keeps its value";
    EXPECT_EQ(a[7].ValoreLetto, 42);
}

TEST_F(ImmagineDiagnosi, ShortOrMissingImage)
{
    // A file that ends inside the diagnosis area: refused at the first line it lacks, no record
    // of it taken (no 0 for what it lacks). One that ends just after the area is read whole.
    stato().TabellaDiagnosi[P1120].Abilitato = 0;
    // The second length is the tightest case, one line short of the area. The error must name the
    // first absent line, righe + 1, and the number of lines present.
    for (const int righe : {500, UltimoRecordDiagnosi - 1}) {
        QByteArray testo;
        for (int n = 1; n <= righe; ++n)
            testo += n == 481 ? "000004\r\n" : "000009\r\n";
        programma.write(QStringLiteral("ORBMAPPA.TMP"), testo);
        try {
            PrendoDatiFile(immagine);
            ADD_FAILURE() << righe;
        } catch (const ecu::ErroreFile &e) {
            ASSERT_TRUE(e.causa().has_value());
            EXPECT_EQ(e.causa()->tipo, shell::CausaFile::Tipo::FinePrima) << righe;
            EXPECT_EQ(e.causa()->riga, righe + 1);
            EXPECT_EQ(e.causa()->presenti, righe);
        }
        EXPECT_EQ(Codice(P1120).Abilitato, 0) << righe;
    }
    QByteArray testo;
    for (int n = 1; n <= UltimoRecordDiagnosi; ++n)
        testo += n == 481 ? "000004\r\n" : "000009\r\n";
    programma.write(QStringLiteral("ORBMAPPA.TMP"), testo);
    PrendoDatiFile(immagine);
    EXPECT_EQ(Codice(P1120).Abilitato, 1);
    // A missing file changes nothing and tells the caller.
    QFile::remove(immagine);
    // Abilitato is set to 0 while AbilitatoLetto still holds 1 from the load above. The pair must
    // come out just as unequal, which shows that the failed load touched neither of them.
    stato().TabellaDiagnosi[P1120].Abilitato = 0;
    EXPECT_THROW(PrendoDatiFile(immagine), ecu::ErroreFile);
    EXPECT_EQ(Codice(P1120).Abilitato, 0);
    EXPECT_EQ(Codice(P1120).AbilitatoLetto, 1);
}

// Follows a code from the throttle screen's writer through the image and back through the loader.
// Both convert, in opposite directions, so the shown text must equal the rounded default; a scale
// changed on one side alone would break this.
TEST_F(ImmagineDiagnosi, CodeSwitchedOnByTheThrottleWriter_LoadsWithItsDefaultsInTheirUnits)
{
    // The throttle screen's save with its diagnosis box newly ticked, on a connected ECU that
    // runs P1120.
    CodiceDiagnosi &p1120 = stato().TabellaDiagnosi[P1120];
    // Lies below the software version 24 set by the base fixture, so the ECU counts as one that
    // runs P1120.
    p1120.VerSW_Min = 22;
    shell::stato().ModoOffline = false;
    // The box is ticked now and was not at the last save, which is the change that makes the
    // writer store the defaults. It then sets salvata to 1, checked below.
    int diagnosi = 1, salvata = 0;
    {
        // The scope ends the writing FileRecord before the image is opened for reading.
        ecu::FileRecord f(immagine);
        SalvoDiagnosiTPS(f, diagnosi, salvata);
    }
    ASSERT_EQ(salvata, 1);
    ecu::FileRecord letto(immagine, ecu::FileRecord::Apertura::Lettura);
    using namespace Caratteristica;
    for (int c : {N1, Q1, N2, Q2, MinConvmV, MaxConvmV, MinFis, MaxFis})
        EXPECT_NE(letto.Valore(RecordCaratteristica(c, P1120)), std::nullopt);
    // Fixed record numbers, because writer and loader could otherwise agree on a wrong place if
    // both took it from RecordCaratteristica.
    EXPECT_EQ(RecordCaratteristica(N1, P1120), 515);
    EXPECT_EQ(RecordCaratteristica(MaxFis, P1120), 851);

    PrendoDatiFile(immagine);
    EXPECT_EQ(p1120.Abilitato, 1);
    for (int c : {N1, Q1, N2, Q2, MinConvmV, MaxConvmV, MinFis, MaxFis})
        EXPECT_EQ(p1120.Caratteristiche[c].Testo,
                  ecu::TestoADestra(QString::number(std::llround(p1120.Caratteristiche[c].Valore))))
            << "characteristic " << c << ": the default as the installer sees it";
}

// Returns the table index. 0 is a valid result, being P1105, so "not found" is -1, which an
// unknown or empty text also gives. Blanks around the code and small letters are accepted: " p1335
// " finds P1335.
TEST_F(Caricamento, CodeTextLookup_TrimmedAndInCapitals)
{
    EXPECT_EQ(PuntatoreDiagnosi(QStringLiteral("P1105")), 0);
    EXPECT_EQ(PuntatoreDiagnosi(QStringLiteral(" p1335 ")), P1335);
    EXPECT_EQ(PuntatoreDiagnosi(QStringLiteral("U1601")), IndiceCodice("U1601"));
    EXPECT_EQ(PuntatoreDiagnosi(QStringLiteral("P9999")), -1);
    EXPECT_EQ(PuntatoreDiagnosi(QString()), -1);
}

} // namespace

}  // namespace caricamentotest
