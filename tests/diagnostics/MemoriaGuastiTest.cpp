// The fault memory without a screen: code texts, the state of a stored code, the repair
// guide, the context lines, the list and context answers, and the report file against a
// golden text written from fixture diagnostic-text and language files.
#include "AmbienteDiagnostica.h"

#include "diagnostics/MemoriaGuasti.h"
#include "ecu/Risposta.h"
#include "shell/Stato.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <optional>

using namespace diagnostics;

namespace {

// Takes ints so that bytes from 0x80 up, such as 0xFF, can stand in the braces without a narrowing
// error where char is signed.
QByteArray B(std::initializer_list<int> byte)
{
    QByteArray b;
    for (int x : byte)
        b += char(x);
    return b;
}

class MemoriaGuasti : public provadiagnostica::Ambiente
{
protected:
    void SetUp() override
    {
        Ambiente::SetUp();
        // One test below changes this to a comma. Setting the point again here keeps expected
        // numbers such as 100.0 independent of the order of the tests.
        shell::stato().SeparatoreDecimale = u'.';
        // The gaps count as much as the entries. P1105 has guide keys 0_1, 0_2 and 0_4 but no 0_3,
        // so reading must stop after the second; P1120 has a guide for type 1 and none for type 0;
        // P1335 has no guide at all.
        programma.write(QStringLiteral("INGLESE.D93"), provadiagnostica::TestoD93({
            {"ERRORE_DISPOSITIVO/ERRORE_0", "Too high"},
            {"ERRORE_DISPOSITIVO/ERRORE_1", "Too low"},
            {"ERRORE_DISPOSITIVO/ERRORE_2", "No signal"},
            {"ERRORE_DISPOSITIVO/ERRORE_3", "Not plausible"},
            {"ERRORE_DISPOSITIVO/STATO_0", "Not complete"},
            {"ERRORE_DISPOSITIVO/STATO_1", "Stored"},
            {"ERRORE_DISPOSITIVO/STATO_2", "Intermittent"},
            {"ERRORE_DISPOSITIVO/STATO_3", "Lamp"},
            {"ERRORE_DISPOSITIVO/STATO_9", "Present"},
            {"P1105/NOME", "Manifold sensor"},
            {"P1105/DESCRIZIONE0_1", "  Check the MAP wiring.  "},
            {"P1105/DESCRIZIONE0_2", "Look for a short."},
            {"P1105/DESCRIZIONE0_4", "never read: after a gap"},
            {"P1105/DESCRIZIONE1_1", "Low: check ground."},
            {"P1105/_1", "no type bit"},
            {"P1120/NOME", "Throttle sensor"},
            {"P1120/DESCRIZIONE1_1", "Throttle low."},
            {"P1335/NOME", "Rpm signal"},
            {"Diagnostica/CONTESTO.0", "Gas"},
            {"Diagnostica/CONTESTO.1", "Map"},
            {"Diagnostica/CONTESTO.4", "Rpm"},
            {"Diagnostica/CONTESTO.5", "Petrol"},
            {"Diagnostica/CONTESTO.6", "Gas time"},
            {"Diagnostica/CONTESTO.7", "Water"},
            {"Diagnostica/CONTESTO.8", "Fuel"},
            {"Diagnostica/CONTESTO.9", "Count"},
            {"Diagnostica/MISURA.0", "mbar"},
            {"Diagnostica/MISURA.3", "C"},
            {"Diagnostica/MISURA.4", "ms"},
            {"Diagnostica/ALIMENTAZIONE.0", "petrol"},
            {"Diagnostica/ALIMENTAZIONE.1", "gas"},
            {"Diagnostica/ALIMENTAZIONE.2", "to gas"},
            {"Diagnostica/ALIMENTAZIONE.3", "to petrol"},
            {"Diagnostica/LABDIA.0", "Faults"},
            {"Diagnostica/MAPPAERRORI.2", "Type"},
            {"Diagnostica/MAPPAERRORI.3", "State"},
            {"Diagnostica/INTERVENTO.CAPTION", "Guide"},
            {"Diagnostica/CONTESTOASSOCIATO.CAPTION", "Context"},
        }));
        // Each label names its own number, so the golden report shows which key goes with which
        // identity field, and that label 3 is printed after 4 and 5.
        QByteArray l93 = "[VISINF]\r\n";
        for (int n = 0; n < 10; ++n)
            l93 += "LABINFC." + QByteArray::number(n) + "=L" + QByteArray::number(n) + "\r\n";
        programma.write(QStringLiteral("INGLESE.L93"), l93);
    }

    // A context answer of the code with these bytes at positions 6 to 14.
    static QByteArray Contesto(int alto, int basso, int stato, std::array<int, 9> c)
    {
        // Positions count from 1: these five bytes put the code in positions 3 and 4 and the state
        // in 5, so c[0] lands at 6 and c[4] at 10.
        QByteArray b = B({0x57, 0x01, alto, basso, stato});
        for (int x : c)
            b += char(x);
        return b;
    }

    // The report prints most of these fields at a fixed width. QN231002 is padded with six spaces
    // to 14 characters and TESTER with four to 10, while SN123456789XYZ is cut to its first 11.
    static kline::IdentitaCentralina Identita()
    {
        kline::IdentitaCentralina i;
        i.CodiceHardware = QStringLiteral("QN231002");
        i.VersioneCaricatore = QStringLiteral("JRM93AA0014");
        i.SoftwareCentralina = QStringLiteral("V93AA024A01");
        i.NumeroIdent46 = QStringLiteral("12");
        i.NumeroIdent38 = QStringLiteral("345");
        i.NumeroIdent48 = QStringLiteral("6");
        i.DataPrimaProgrammazione = QStringLiteral("01/02/2020");
        i.IdentitaTester = QStringLiteral("TESTER");
        i.Matricola = QStringLiteral("SN123456789XYZ");
        i.Codice77 = QStringLiteral("AB");
        return i;
    }
};

} // namespace

TEST_F(MemoriaGuasti, CodeTexts_AreBothBytesInHexWithTheirLeadingZeros_AndGiveTheContextRequestBack)
{
    struct Caso { int alto, basso; const char *testo; };
    // The bytes become four hex digits after a P, whatever the first digit is: 0xC1 0x00 gives
    // PC100. The zeros of P0005 must stay, or the text could not be turned back into two bytes.
    const Caso casi[] = {{0x25, 0x31, "P2531"}, {0x00, 0x05, "P0005"}, {0xC1, 0x00, "PC100"}, {0x11, 0x20, "P1120"}};
    for (const Caso &c : casi) {
        EXPECT_EQ(TestoCodice(std::uint8_t(c.alto), std::uint8_t(c.basso)), QString::fromLatin1(c.testo));
        EXPECT_EQ(RichiestaContesto(QString::fromLatin1(c.testo)), std::optional(B({0x17, c.alto, c.basso})))
            << c.testo;
    }
    EXPECT_FALSE(RichiestaContesto(QString()));
    EXPECT_FALSE(RichiestaContesto(QStringLiteral("P12G4")));
    EXPECT_EQ(RichiestaListaErrori(), B({0x18, 0x00, 0xFF, 0x00}));
    EXPECT_EQ(RichiestaCancellazione(), B({0x14, 0xFF, 0x00}));
}

TEST_F(MemoriaGuasti, DescrivoErrore_TypeByTheLowestOfBits0To3_StateAndColourByBits4To7)
{
    struct Caso { int stato; const char *tipo; const char *statoTesto; platform::Colour cella; };
    // Among bits 0 to 3 the lowest set one gives the type, so 0x7F reads as type 0; with none set,
    // as in 0x60, type 0 is used too. For the state, bits 5 and 6 together are Present and red,
    // bit 5 alone is Stored and yellow, bit 6 alone is Intermittent. Bit 4 goes before them, which
    // makes 0x7F Not complete. With no state bit the text is empty.
    const Caso casi[] = {
        {0x60, "Too high", "Present", platform::colour::Red},
        {0x22, "Too low", "Stored", platform::colour::Yellow},
        {0x18, "Not plausible", "Not complete", platform::colour::White},
        {0x80, "Too high", "Lamp", platform::colour::White},
        {0x00, "Too high", "", platform::colour::White},
        {0x44, "No signal", "Intermittent", platform::colour::White},
        {0x7F, "Too high", "Not complete", platform::colour::White},
    };
    for (const Caso &c : casi) {
        const RigaErrore r = DescrivoErrore({QStringLiteral("P1105"), c.stato});
        EXPECT_EQ(r.NomeErrore, QStringLiteral("Manifold sensor"));
        EXPECT_EQ(r.TestoTipo, QString::fromLatin1(c.tipo)) << c.stato;
        EXPECT_EQ(r.TestoStato, QString::fromLatin1(c.statoTesto)) << c.stato;
        EXPECT_EQ(r.ColoreCella, c.cella) << c.stato;
        EXPECT_EQ(r.ColoreCarattere, platform::Rgb(0, 0, 0));
    }
    // A code the text file does not hold is named by its key.
    EXPECT_EQ(DescrivoErrore({QStringLiteral("P9999"), 0x60}).NomeErrore, QStringLiteral("[P9999] NOME"));
}

TEST_F(MemoriaGuasti, Guide_KeysOfTheLowestTypeBit_TrimmedUpToTheFirstEmptyKey)
{
    const QString riga = QStringLiteral("\r\n");
    // State 0x61 has bit 0 set, so the DESCRIZIONE0 keys are read. The missing 0_3 ends the
    // reading, and each line ends in CR LF, the last included.
    EXPECT_EQ(LeggoDescrizioneErrore(QStringLiteral("P1105"), 0x61),
              QStringLiteral("Check the MAP wiring.") + riga + QStringLiteral("Look for a short.") + riga);
    EXPECT_EQ(LeggoDescrizioneErrore(QStringLiteral("P1105"), 0x22), QStringLiteral("Low: check ground.") + riga);
    // With no type bit the key shrinks to P1105/_1. This differs from DescrivoErrore, which falls
    // back to type 0 for the same state.
    EXPECT_EQ(LeggoDescrizioneErrore(QStringLiteral("P1105"), 0x60), QStringLiteral("no type bit") + riga);
    EXPECT_EQ(LeggoDescrizioneErrore(QStringLiteral("P1105"), 0x04), QString());
    // The guide that P1120 has for type 1 is not used in place of the missing one for type 0.
    EXPECT_EQ(LeggoDescrizioneErrore(QStringLiteral("P1120"), 0x01), QString());
}

TEST_F(MemoriaGuasti, ContextLines_ScaleEachByteAndNameTheSupply)
{
    // Gas counts 20 mbar a step (5 gives 100.0), Map 10 mbar (80 gives 800) and Rpm 30 (40 gives
    // 1200). Byte 10, 0xD5, holds two values: its top two bits, 3, are the supply "to petrol", and
    // its low six bits, 21, are the water temperature, 21 * 3 - 50 = 13.
    const ContestoErrore c = DecodificoContesto(Contesto(0x11, 0x05, 0x61, {5, 80, 9, 9, 0xD5, 40, 12, 25, 3}), QString());
    EXPECT_EQ(c.codice, QStringLiteral("P1105"));
    EXPECT_EQ(c.stato, 0x61);
    // The order shown is not byte order: byte 10 gives both the water line, before Rpm, and the
    // supply line, after the two times. The last line has no CR LF; SezioneReport adds it.
    const QString atteso = QStringLiteral("Gas 100.0 mbar\r\nMap 800 mbar\r\nWater 13 C\r\nRpm 1200\r\n"
                                          "Petrol 2.50 ms\r\nGas time 5.21 ms\r\nFuel to petrol\r\nCount 3");
    EXPECT_EQ(RigheContesto(c, false), atteso);
    // The flag changes the gas pressure step from 20 to 128 mbar, so 5 gives 640.0.
    EXPECT_TRUE(RigheContesto(c, true).startsWith(QStringLiteral("Gas 640.0 mbar\r\n")));

    // The other tick length: 8 microseconds.
    shell::ImpostoEdizione(QStringLiteral("TKR"));
    // One count of a time is 32 ticks: 12 * 32 * 8 microseconds is 3.072 ms. With the tick used
    // above, the same 12 gave 2.50 ms.
    EXPECT_TRUE(RigheContesto(c, false).contains(QStringLiteral("Petrol 3.07 ms\r\nGas time 6.40 ms\r\n")));
    // The locale's separator.
    shell::stato().SeparatoreDecimale = u',';
    EXPECT_TRUE(RigheContesto(c, false).startsWith(QStringLiteral("Gas 100,0 mbar\r\n")));
}

TEST_F(MemoriaGuasti, ShortContextAnswer_LeavesTheMissingValuesEmptyAndKeepsTheCodeAsked)
{
    // These two bytes carry neither code nor state. The code asked for stands in, and the state
    // stays an empty optional that a caller must test before reading it.
    const ContestoErrore corto = DecodificoContesto(B({0x57, 0x01}), QStringLiteral("P1120"));
    EXPECT_EQ(corto.codice, QStringLiteral("P1120"));
    EXPECT_FALSE(corto.stato);
    EXPECT_EQ(RigheContesto(corto, false),
              QStringLiteral("Gas \r\nMap \r\nWater \r\nRpm \r\nPetrol \r\nGas time \r\nFuel \r\nCount "));
    // Ten bytes reach up to byte 10, so gas, map, water and supply can be shown and the other
    // lines stay blank. The code in the answer, P1120, goes before the one asked for.
    const ContestoErrore meta = DecodificoContesto(Contesto(0x11, 0x20, 0x22, {2, 150, 0, 0, 0x23, 0, 0, 0, 0}).left(10),
                                                   QStringLiteral("P1105"));
    EXPECT_EQ(meta.codice, QStringLiteral("P1120"));
    EXPECT_EQ(RigheContesto(meta, false),
              QStringLiteral("Gas 40.0 mbar\r\nMap 1500 mbar\r\nWater 55 C\r\nRpm \r\nPetrol \r\nGas time \r\n"
                             "Fuel petrol\r\nCount "));
}

// The readings of a context (bytes 6, 7 and 11..14) all 0: nothing was recorded and none of
// them is made up, neither petrol times nor 0 occurrences. Byte 10, the water temperature and
// the supply the ECU fills whatever it recorded, shows on its two lines all the same.
TEST_F(MemoriaGuasti, ContextReadingsAllZero_ShownAbsent_ByteTensWaterAndSupplyShownAlways)
{
    // Byte 10 is split into supply and water: 0x51 has top bits 1, gas, and low six bits 17, so 17
    // * 3 - 50 = 1 C. The 7s in bytes 8 and 9 of the first case do not count as readings, while a
    // single occurrence in the last case is enough to show the others as 0.
    struct Caso
    {
        const char *nome;
        std::array<int, 9> byte;   // bytes 6..14
        const char *righe;
    } const casi[] = {
        {"every byte 0 (8 and 9 unused)", {0, 0, 7, 7, 0, 0, 0, 0, 0},
         "Gas \r\nMap \r\nWater -50 C\r\nRpm \r\nPetrol \r\nGas time \r\nFuel petrol\r\nCount "},
        {"byte 10 alone, as P1335 of the example", {0, 0, 0, 0, 0x51, 0, 0, 0, 0},
         "Gas \r\nMap \r\nWater 1 C\r\nRpm \r\nPetrol \r\nGas time \r\nFuel gas\r\nCount "},
        {"byte 10 at its top", {0, 0, 0, 0, 0xFF, 0, 0, 0, 0},
         "Gas \r\nMap \r\nWater 139 C\r\nRpm \r\nPetrol \r\nGas time \r\nFuel to petrol\r\nCount "},
        // One reading recorded: the others are readings again, 0 included.
        {"one reading recorded", {0, 0, 0, 0, 0, 0, 0, 0, 1},
         "Gas 0.0 mbar\r\nMap 0 mbar\r\nWater -50 C\r\nRpm 0\r\nPetrol 0.00 ms\r\nGas time 0.00 ms\r\n"
         "Fuel petrol\r\nCount 1"},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        const ContestoErrore contesto = DecodificoContesto(Contesto(0x13, 0x35, 0x18, c.byte), QStringLiteral("P1335"));
        EXPECT_EQ(contesto.codice, QStringLiteral("P1335"));
        EXPECT_EQ(contesto.stato, 0x18);
        EXPECT_EQ(RigheContesto(contesto, false), QString::fromLatin1(c.righe));
    }
}

TEST_F(MemoriaGuasti, ListAnswer_OnlyWholeEntriesAtMost51_TheCountAsReceived)
{
    // After the service byte and the count, an entry takes three bytes: code high, code low,
    // state. The index serves as the low byte, so the last entry kept, number 50, reads P2032.
    QByteArray sessanta = B({0x58, 60});
    for (int i = 0; i < 60; ++i)
        sessanta += B({0x20, i, 0x60});
    struct Caso { const char *nome; QByteArray risposta; int ricevuti; int voci; };
    // The count and the entries part when the answer is cut or too long. "last entry cut"
    // announces 2 but has five bytes after the count: one whole entry and two bytes left over.
    const Caso casi[] = {
        {"none", B({0x58, 0x00}), 0, 0},
        {"three", B({0x58, 3, 0x11, 0x05, 0x61, 0x11, 0x20, 0x22, 0x13, 0x35, 0x18}), 3, 3},
        {"last entry cut", B({0x58, 2, 0x11, 0x05, 0x61, 0x11, 0x20}), 2, 1},
        {"more announced than carried", B({0x58, 5, 0x11, 0x05, 0x61}), 5, 1},
        {"sixty", sessanta, 60, 51},
    };
    for (const Caso &c : casi) {
        const ListaErrori l = DecodificoListaErrori(c.risposta);
        EXPECT_EQ(l.ricevuti, c.ricevuti) << c.nome;
        EXPECT_EQ(int(l.voci.size()), c.voci) << c.nome;
    }
    const ListaErrori tre = DecodificoListaErrori(casi[1].risposta);
    EXPECT_EQ(tre.voci[2], (ErroreMemorizzato{QStringLiteral("P1335"), 0x18}));
    EXPECT_EQ(DecodificoListaErrori(sessanta).voci[50].CodiceErrore, QStringLiteral("P2032"));
    // An answer without its count byte throws, which tells it apart from a list of no faults.
    EXPECT_THROW(DecodificoListaErrori(B({0x58})), ecu::ErroreRisposta);
}

TEST_F(MemoriaGuasti, Report_HeaderAndThreeSections_AsTheWorkshopFileHasThem)
{
    const QString percorso = programma.file(QStringLiteral("DIAGNOSTIC_REPORT.TXT"));
    // Creating the file writes the header, so it must come before the sections are appended. An
    // empty optional means the write succeeded.
    ASSERT_EQ(CreoReport(percorso, IntestazioneReport(QDate(2026, 3, 7), QStringLiteral("/"), Identita(), 3)), std::nullopt);
    const struct
    {
        QByteArray contesto;
    } codici[] = {
        {Contesto(0x11, 0x05, 0x61, {5, 80, 9, 9, 0xD5, 40, 12, 25, 3})},
        {Contesto(0x11, 0x20, 0x22, {2, 150, 0, 0, 0x23, 20, 30, 31, 1})},
        {Contesto(0x13, 0x35, 0x18, {0, 0, 0, 0, 0x51, 0, 0, 0, 0})},
    };
    for (const auto &c : codici) {
        // No asked code is given, so it comes from the answer. Reading *x.stato below is allowed
        // because each of these answers carries its state byte.
        const ContestoErrore x = DecodificoContesto(c.contesto, QString());
        ASSERT_EQ(AggiungoReport(percorso, SezioneReport(x.codice, DescrivoErrore({x.codice, *x.stato}),
                                                         LeggoDescrizioneErrore(x.codice, *x.stato), RigheContesto(x, false))),
                  std::nullopt);
    }
    const QByteArray trattini(80, '-');
    // Each section opens with a blank line and a row of dashes, so nothing has to be written
    // between two appends. The guide brings its own line ends; for P1335 it is empty, and the
    // blank line follows its heading directly.
    const QByteArray atteso =
        "07/03/2026\r\n"
        "\r\n"
        "L0: QN231002      \r\n"
        "L1: JRM93AA0014\r\n"
        "L2: V93AA024A01\r\n"
        "L4: 12   \r\n"
        "L5: 345     \r\n"
        "L3: 6    \r\n"
        "L6: 01/02/2020\r\n"
        "L7: TESTER    \r\n"
        "L8: SN123456789\r\n"
        "L9: AB  \r\n"
        "\r\n"
        "Faults = 3\r\n"
        "\r\n" + trattini + "\r\n"
        "P1105 - MANIFOLD SENSOR\r\n"
        "Type = Too high\r\n"
        "State = Present\r\n"
        "\r\n"
        "- Guide\r\n"
        "Check the MAP wiring.\r\n"
        "Look for a short.\r\n"
        "\r\n"
        "- Context\r\n"
        "Gas 100.0 mbar\r\nMap 800 mbar\r\nWater 13 C\r\nRpm 1200\r\nPetrol 2.50 ms\r\nGas time 5.21 ms\r\n"
        "Fuel to petrol\r\nCount 3\r\n"
        "\r\n" + trattini + "\r\n"
        "P1120 - THROTTLE SENSOR\r\n"
        "Type = Too low\r\n"
        "State = Stored\r\n"
        "\r\n"
        "- Guide\r\n"
        "Throttle low.\r\n"
        "\r\n"
        "- Context\r\n"
        "Gas 40.0 mbar\r\nMap 1500 mbar\r\nWater 55 C\r\nRpm 600\r\nPetrol 6.25 ms\r\nGas time 6.46 ms\r\n"
        "Fuel petrol\r\nCount 1\r\n"
        "\r\n" + trattini + "\r\n"
        "P1335 - RPM SIGNAL\r\n"
        "Type = Not plausible\r\n"
        "State = Not complete\r\n"
        "\r\n"
        "- Guide\r\n"
        "\r\n"
        "- Context\r\n"
        "Gas \r\nMap \r\nWater 1 C\r\nRpm \r\nPetrol \r\nGas time \r\nFuel gas\r\nCount \r\n";
    QFile f(percorso);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), atteso);
}

TEST_F(MemoriaGuasti, ReportHeader_CountAsReceived_TheLocaleSeparator_AndAFileThatCannotBeWritten)
{
    const QByteArray zero = IntestazioneReport(QDate(2026, 12, 25), QStringLiteral("."), Identita(), 0);
    EXPECT_TRUE(zero.startsWith("25.12.2026\r\n\r\n"));
    EXPECT_TRUE(zero.endsWith("\r\n\r\nFaults = 0\r\n"));
    // The date, a blank line, ten identity lines, another blank and the fault count make 14 line
    // ends.
    EXPECT_EQ(zero.count("\r\n"), 14);
    EXPECT_TRUE(IntestazioneReport(QDate(2026, 1, 2), QStringLiteral("/"), {}, 60).endsWith("Faults = 60\r\n"));
    // The default locale belongs to the whole process, so it is set back to the system's after
    // these checks, or later tests would run with the German one.
    QLocale::setDefault(QLocale::c());
    EXPECT_EQ(SeparatoreData(), QStringLiteral("/"));
    QLocale::setDefault(QLocale(QLocale::German));
    EXPECT_EQ(SeparatoreData(), QStringLiteral("."));
    QLocale::setDefault(QLocale::system());

    const QString cartella = programma.file(QStringLiteral("ARCHIVI/DIR_ERRORI"));
    EXPECT_NE(CreoReport(cartella + QStringLiteral("/DIAGNOSTIC_REPORT.TXT"), zero), std::nullopt) << "no folder";
    EXPECT_NE(AggiungoReport(cartella + QStringLiteral("/DIAGNOSTIC_REPORT.TXT"), zero), std::nullopt);
    EXPECT_EQ(PercorsoReport(), programma.path() + QStringLiteral("/ARCHIVI/DIR_ERRORI/DIAGNOSTIC_REPORT.TXT"));
}

TEST_F(MemoriaGuasti, ReportThatCannotBeWritten_NamesTheFileAndTheSystemsErrorNumber)
{
    const QString cartella = programma.file(QStringLiteral("ARCHIVI/DIR_ERRORI"));
    const QString file = cartella + QStringLiteral("/DIAGNOSTIC_REPORT.TXT");
    // Opening a file in a missing folder fails with ENOENT, and opening a folder for writing with
    // EISDIR. The result must carry that errno value along with the path.
    const struct
    {
        const char *nome;
        bool comeCartella;   // a folder stands where the file goes, else the folder is missing
        int errore;
    } casi[] = {{"NoFolder", false, ENOENT}, {"AFolderInItsPlace", true, EISDIR}};
    for (const auto &c : casi) {
        SCOPED_TRACE(c.nome);
        QDir(cartella).removeRecursively();
        if (c.comeCartella) {
            ASSERT_TRUE(QDir().mkpath(file));
        }
        const ReportNonScritto atteso{file, c.errore};
        EXPECT_EQ(CreoReport(file, "x"), atteso);
        EXPECT_EQ(AggiungoReport(file, "x"), atteso);
        // A failed write must leave the disk as it was: no file appears in the first case, and the
        // folder is still there in the second.
        EXPECT_EQ(QFileInfo(file).isDir(), c.comeCartella);
        EXPECT_EQ(QFileInfo::exists(file), c.comeCartella);
    }
}

TEST(MemoriaDaCancellare, AnythingListedOrCountedCanBeCleared)
{
    // The two numbers can disagree, because the announced count is kept as received: {2, 0} is an
    // answer that announces faults but carries no whole entry. Either number above zero is enough.
    const struct
    {
        int ricevuti;
        int voci;
        bool atteso;
    } casi[] = {{0, 0, false}, {3, 3, true}, {2, 0, true}, {0, 1, true}};
    for (const auto &c : casi) {
        SCOPED_TRACE(testing::Message() << c.ricevuti << " counted, " << c.voci << " listed");
        ListaErrori lista;
        lista.ricevuti = c.ricevuti;
        for (int i = 0; i < c.voci; ++i)
            lista.voci.push_back({QStringLiteral("P1105"), 0x61});
        EXPECT_EQ(MemoriaDaCancellare(lista), c.atteso);
    }
}
