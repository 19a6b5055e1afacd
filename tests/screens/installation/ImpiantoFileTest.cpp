// The installation set read from and saved to the working files, the identity readers and
// the change test.
#include "AmbienteImpianto.h"
#include "shell/File.h"

#include "diagnostics/CodiciPredefiniti.h"
#include "diagnostics/Stato.h"
#include "kline/StatoLink.h"
#include "shell/Conversioni.h"

using namespace screens;
using namespace provaimpianto;
namespace R = RecordImpianto;

namespace {
class FileImpianto : public AmbienteImpianto
{
};
} // namespace

// The percentage is (raw - 700) / 38 with halves rounded up: 4500 gives 3800 / 38 = 100, 719 gives
// 0.5 and so 1, 681 gives -0.5 and so 0.
TEST_F(FileImpianto, Read_ThrottleLinesBecomeWholePercent)
{
    struct Caso { int riga; double percento; };
    const int grezzi[] = {700, 4500, 719, 681};
    const double attesi[] = {0, 100, 1, 0};
    for (int i = 0; i < 4; ++i)
        ScrivoRecord(Mappe(), 64 + i, grezzi[i]);
    // The three axes lie one after the other in the map file, 17 records each: engine speed from
    // 30, MAP from 47, throttle from 64. Record 63 is therefore MAP breakpoint 47 + 16.
    ScrivoRecord(Mappe(), 30, 800);
    ScrivoRecord(Mappe(), 63, 2500);
    ASSERT_TRUE(PrendoDatiFileImpianto(Parametri(), Mappe()));
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(p.LimitiTPS[std::size_t(i)].Valore, attesi[i]) << grezzi[i];
        EXPECT_EQ(p.LimitiTPS[std::size_t(i)].ValoreSalvato, attesi[i]);
    }
    EXPECT_EQ(p.LimitiGiri[0].Valore, 800);
    EXPECT_EQ(p.LimitiMAP[16].Valore, 2500);
}

// The two words treat an adjusted value differently. An RPM signal of 3 or -1 becomes 0 in the
// saved copy too, so it leaves no difference behind, whereas the sensors word keeps the file's
// number in ValoreSalvato and shows the adjustment as a change.
TEST_F(FileImpianto, Read_InstallationWordsAndTheirRules)
{
    struct Caso
    {
        const char *edizione;
        bool guidata, avanti, offline;
        int segnale, abil;
        double segnaleAtteso, abilAtteso;
    };
    // The guided forward rows turn on the edition: 12 is 8 + 4, and 93 KPW drops both bits, while
    // TKR keeps them and adds 8 to a word of 0. Going backwards or working offline leaves 12
    // alone.
    const Caso casi[] = {
        {"93 KPW", false, false, false, 3, 65, 0, 1},
        {"93 KPW", false, false, false, -1, 12, 0, 12},
        {"93 KPW", true, true, false, 2, 12, 2, 0},     // guided forward: no petrol sensor, no pump
        {"TKR", true, true, false, 1, 12, 1, 12},
        {"TKR", true, true, false, 1, 0, 1, 8},         // TKR gains the petrol sensor
        {"93 KPW", true, false, false, 1, 12, 1, 12},   // backwards
        {"93 KPW", true, true, true, 1, 12, 1, 12},     // offline
    };
    for (const Caso &c : casi) {
        Edizione(QString::fromLatin1(c.edizione));
        auto &s = shell::stato();
        s.ProceduraGuidataAttiva = c.guidata;
        s.DirezioneAvanti = c.avanti;
        s.ModoOffline = c.offline;
        ScrivoRecord(Parametri(), R::SegnaleGiri, c.segnale);
        ScrivoRecord(Parametri(), R::AbilSensori, c.abil);
        ASSERT_TRUE(PrendoDatiFileImpianto(Parametri(), Mappe()));
        EXPECT_EQ(p.SegnaleGiri.Valore, c.segnaleAtteso) << c.edizione << c.segnale;
        EXPECT_EQ(p.SegnaleGiri.ValoreSalvato, c.segnaleAtteso);
        EXPECT_EQ(p.AbilSensori.Valore, c.abilAtteso) << c.edizione << c.abil;
        EXPECT_EQ(p.AbilSensori.ValoreSalvato, c.abil);
    }
}

TEST_F(FileImpianto, Read_InjectorTicksAndPhiByModel)
{
    // Injector field n sits in record 230 + n, so 245 is field 15 and 231 is field 1. Field 21,
    // Phi, is taken from its own record and only by the models that have it.
    ScrivoRecord(Parametri(), 245, 500);
    ScrivoRecord(Parametri(), R::Phi, 77);
    ScrivoRecord(Parametri(), 231, -5);
    struct Caso { const char *edizione; double ms; bool phi; double valorePhi; };
    // 500 ticks of 8 microseconds make 4.00 ms on V93M and TKR; model 93 has a shorter tick, so
    // the same record reads as 3.26 ms.
    for (const Caso &c : {Caso{"93", 3.26, false, 0}, Caso{"V93M", 4.0, true, 77}, Caso{"TKR", 4.0, true, 77}}) {
        Edizione(QString::fromLatin1(c.edizione));
        ASSERT_TRUE(PrendoDatiFileImpianto(Parametri(), Mappe()));
        EXPECT_DOUBLE_EQ(p.ParametriIniettore[15].Valore, c.ms) << c.edizione;
        EXPECT_EQ(ecu::installazione().PhiPresente, c.phi) << c.edizione;
        EXPECT_EQ(p.ParametriIniettore[21].Valore, c.valorePhi) << c.edizione;
        EXPECT_EQ(p.ParametriIniettore[1].Valore, -5);
    }
}

TEST_F(FileImpianto, Read_FaultCodeFlags_OfflineAlways_OnlineOnlyWhenTheCodeAllows)
{
    // The flags are packed as bits, several to a record: 44 is 32 + 8 + 4. Offline they are taken
    // as the file holds them, with no question about the ECU.
    ScrivoRecord(Parametri(), 481, 44);
    ScrivoRecord(Parametri(), 483, 4);
    shell::stato().ModoOffline = true;
    ASSERT_TRUE(PrendoDatiFileImpianto(Parametri(), Mappe()));
    EXPECT_EQ(diagnosiImpianto().DiagnosiTPS, 1);
    EXPECT_TRUE(p.SondaLambda[0].Diagnosi);
    EXPECT_TRUE(p.SondaLambda[1].DiagnosiSalvata);
    EXPECT_EQ(diagnosiImpianto().DiagnosiGiriSalvata, 1);

    // The second read has to clear what the offline one set: a flag whose code is not allowed
    // comes back as 0 and does not keep its earlier value.
    shell::stato().ModoOffline = false;
    ASSERT_TRUE(PrendoDatiFileImpianto(Parametri(), Mappe()));
    EXPECT_EQ(diagnosiImpianto().DiagnosiTPS, 0);
    EXPECT_FALSE(p.SondaLambda[0].Diagnosi);
    EXPECT_EQ(diagnosiImpianto().DiagnosiGiri, 0);

    // With a rule that allows P1335 alone, only the engine-speed flag returns, which ties that
    // code to DiagnosiGiri and shows that codes are judged one by one.
    ecu::prove::ImpostoCodiceLeggibile([](const QString &codice) { return codice == QLatin1String("P1335"); });
    ASSERT_TRUE(PrendoDatiFileImpianto(Parametri(), Mappe()));
    EXPECT_EQ(diagnosiImpianto().DiagnosiTPS, 0);
    EXPECT_EQ(diagnosiImpianto().DiagnosiGiri, 1);
    // An empty rule hands the decision back to the reader's own lookup, which the next case
    // depends on.
    ecu::prove::ImpostoCodiceLeggibile({});
}

// Without a rule of its own the reader asks the fault-code table and the connected ECU: the
// code foreseen, the software at its minimum version and the identity reporting diagnostics.
TEST_F(FileImpianto, Read_FaultCodeFlags_OnlineByTheTableAndTheConnectedEcu)
{
    ScrivoRecord(Parametri(), 481, 44);
    shell::stato().ModoOffline = false;
    auto &tpsCodice = diagnostics::stato().TabellaDiagnosi.at(std::size_t(diagnostics::IndiceCodice("P1120")));
    tpsCodice.Previsto = true;
    tpsCodice.VerSW_Min = 20;
    struct Caso { const char *nome; int versione; bool flag; int atteso; };
    // The minimum version is inclusive, so 20 passes against 20 and 19 does not. A version of 25
    // is still not enough when the identity reports no diagnostics.
    const Caso casi[] = {
        {"version reached, diagnostics reported", 20, true, 1},
        {"version below the minimum", 19, true, 0},
        {"identity without diagnostics", 25, false, 0},
    };
    for (const Caso &c : casi) {
        kline::stato().VersioneSoftware = c.versione;
        kline::stato().IdentificazioneECU.FlagIdentita = c.flag;
        ASSERT_TRUE(PrendoDatiFileImpianto(Parametri(), Mappe())) << c.nome;
        EXPECT_EQ(diagnosiImpianto().DiagnosiTPS, c.atteso) << c.nome;
        EXPECT_FALSE(p.SondaLambda[0].Diagnosi) << c.nome;   // P1130 not foreseen
    }
    // The fault-code table is shared by the whole program, so the altered P1120 row must not
    // outlive this case.
    diagnostics::stato().reset();
}

TEST_F(FileImpianto, Read_MissingFileChangesNothing)
{
    // The first call has a readable parameter file and lacks just the map file. The 9 survives it
    // only because no field is stored before both files have been found.
    p.TipoImpianto.Valore = 9;
    EXPECT_FALSE(PrendoDatiFileImpianto(Parametri(), cartella.file(QStringLiteral("NONE.TMP"))));
    EXPECT_FALSE(PrendoDatiFileImpianto(cartella.file(QStringLiteral("NONE.TMP")), Mappe()));
    EXPECT_EQ(p.TipoImpianto.Valore, 9);
}

TEST_F(FileImpianto, SoftwareIdentifierAndHardwareCode)
{
    // Each record packs two characters, high byte first: 16706 is 0x4142, \"AB\". The last, 19200,
    // is 0x4B00, a \"K\" followed by a zero that ends the text, which leaves 11 characters.
    const int parole[] = {16706, 17220, 17734, 18248, 18762, 19200};
    for (int i = 0; i < 6; ++i)
        ScrivoRecord(Parametri(), 3 + i, parole[i]);
    EXPECT_EQ(LeggoSoftwareImmagine(Parametri()), QStringLiteral("ABCDEFGHIJK"));
    ScrivoRecord(Parametri(), 3, -1);
    EXPECT_EQ(LeggoSoftwareImmagine(Parametri()).left(2), QString(2, QChar(255)));
    EXPECT_EQ(LeggoSoftwareImmagine(cartella.file(QStringLiteral("NONE"))), QString());

    // The code is a prefix plus the last three characters of the identifier, or as many as there
    // are. Type 17 has bit 4 set and gives QN232, type 1 has it clear and gives QN231.
    ScrivoRecord(Parametri(), R::TipoImpianto, 17);
    EXPECT_EQ(LeggoCodiceHardware(Parametri(), QStringLiteral("ABCDEFGH123")), QStringLiteral("QN232123"));
    ScrivoRecord(Parametri(), R::TipoImpianto, 1);
    EXPECT_EQ(LeggoCodiceHardware(Parametri(), QStringLiteral("ABCDEFGH123")), QStringLiteral("QN231123"));
    EXPECT_EQ(LeggoCodiceHardware(Parametri(), QStringLiteral("12")), QStringLiteral("QN23112"));
    EXPECT_EQ(LeggoCodiceHardware(cartella.file(QStringLiteral("NONE")), QStringLiteral("X")), QString());
}

TEST_F(FileImpianto, Save_WritesEveryRecordInItsFileForm)
{
    shell::edizione().TickCentralina = 8.0;
    p.TipoCommutatore.Valore = 13;
    p.CilindrataMotore.Valore = 1600;
    p.OffsetCMAP.Valore = -7;
    p.ParametriIniettore[15].Valore = 4.0;
    p.ParametriIniettore[21].Valore = 55;
    p.LimitiTPS[0].Valore = 0;
    p.LimitiTPS[1].Valore = 100;
    p.LimitiTPS[2].Valore = -20;
    p.LimitiGiri[0].Valore = 800;
    // Filling these records with 9 beforehand tells a record that the save sets to zero from one
    // that it leaves alone.
    for (int n : {481, 482, 483, R::Phi, 993})
        ScrivoRecord(Parametri(), n, 9);

    ASSERT_TRUE(SalvoParametriImpianto(Parametri(), Mappe()));
    struct Caso { bool mappa; int record; const char *testo; };
    // Negative numbers keep the width of six with the sign first. Throttle -20 % becomes 700 - 20
    // x 38 = -60, and 4.0 ms becomes 4000 / 8 = 500 ticks. The switch type 13 is stored as 12,
    // though ValoreSalvato takes the 13.
    const Caso casi[] = {
        {false, 165, "000012"}, {false, 166, "001600"}, {false, 119, "-00007"}, {false, 245, "000500"},
        {false, 481, "000000"}, {false, 482, "000000"}, {false, 483, "000000"},
        {false, R::Phi, "000009"},      // model 93: Phi's record keeps what it held
        {false, 993, "000009"},         // outside the guided installation
        {true, 64, "000700"}, {true, 65, "004500"}, {true, 66, "-00060"}, {true, 30, "000800"},
    };
    for (const Caso &c : casi)
        EXPECT_EQ(LeggoRecord(c.mappa ? Mappe() : Parametri(), c.record), QByteArray(c.testo)) << c.record;
    EXPECT_EQ(p.TipoCommutatore.ValoreSalvato, 13);
    EXPECT_FALSE(ControlloCambiamentiImpianto());
    EXPECT_TRUE(shell::stato().ParametriModificati);
    // The .SAV copy belongs to a save under way and must be gone once it has succeeded.
    EXPECT_FALSE(cartella.exists(QStringLiteral("ORBMAPPA.TMP.SAV")));
    // The map checksum follows the new breakpoints: 800 + 700 + 4500 - 60 + 14 x 700 (0 %).
    EXPECT_EQ(LeggoRecord(Mappe(), 1), QByteArray("015740"));
}

// The guided save repeats the axes from record 993 on: 993 + 16 = 1009 takes the last engine-speed
// breakpoint and 1010 the first MAP one. ParametriModificati stays false here, unlike after the
// plain save above.
TEST_F(FileImpianto, Save_GuidedOnlineAlsoWritesTheDeformationAxes)
{
    shell::stato().ProceduraGuidataAttiva = true;
    Edizione(QStringLiteral("V93M"));
    p.LimitiGiri[16].Valore = 6800;
    p.LimitiMAP[0].Valore = 300;
    p.ParametriIniettore[21].Valore = 55;
    ASSERT_TRUE(SalvoParametriImpianto(Parametri(), Mappe()));
    EXPECT_EQ(LeggoRecord(Parametri(), 1009), QByteArray("006800"));
    EXPECT_EQ(LeggoRecord(Parametri(), 1010), QByteArray("000300"));
    EXPECT_EQ(LeggoRecord(Parametri(), R::Phi), QByteArray("000055"));
    EXPECT_FALSE(shell::stato().ParametriModificati);
}

// Writing ticks back from the rounded milliseconds would lose one tick on a save without edits.
// The record is therefore converted again only when the field has changed: 2.6 ms gives 2600 / 8 =
// 325.
TEST_F(FileImpianto, Save_UnchangedMillisecondFieldKeepsItsTicks)
{
    shell::edizione().TickCentralina = 8.0;
    ScrivoRecord(Parametri(), 245, 313);   // 2.504 ms, shown as 2.50, which is 312 ticks
    ASSERT_TRUE(PrendoDatiFileImpianto(Parametri(), Mappe()));
    EXPECT_DOUBLE_EQ(p.ParametriIniettore[15].Valore, 2.5);
    ASSERT_TRUE(SalvoParametriImpianto(Parametri(), Mappe()));
    EXPECT_EQ(LeggoRecord(Parametri(), 245), QByteArray("000313"));
    p.ParametriIniettore[15].Valore = 2.6;
    ASSERT_TRUE(SalvoParametriImpianto(Parametri(), Mappe()));
    EXPECT_EQ(LeggoRecord(Parametri(), 245), QByteArray("000325"));
}

// The parameter file is present and writable, yet it keeps its old displacement: both files are
// looked for before either is written. ValoreSalvato stays at 0 too, so the edit is still pending.
TEST_F(FileImpianto, Save_MissingFile_WritesNothingAndReportsIt)
{
    QFile::remove(Mappe());
    p.CilindrataMotore.Valore = 1600;
    EXPECT_FALSE(SalvoParametriImpianto(Parametri(), Mappe()));
    EXPECT_EQ(LeggoRecord(Parametri(), 166), QByteArray("000000"));
    EXPECT_EQ(p.CilindrataMotore.ValoreSalvato, 0);
    EXPECT_TRUE(ControlloCambiamentiImpianto());
    EXPECT_FALSE(shell::stato().ParametriModificati);
}

TEST_F(FileImpianto, ChangeTest_AnyValueOfTheSet)
{
    using Modifica = void (*)(ecu::Parametri &);
    struct Caso { const char *nome; Modifica modifica; bool cambiato; };
    const Caso casi[] = {
        {"nothing", [](ecu::Parametri &) {}, false},
        {"typed again unchanged", [](ecu::Parametri &q) { q.CilindrataMotore.Valore = q.CilindrataMotore.ValoreSalvato; }, false},
        {"SegnaleGiri", [](ecu::Parametri &q) { q.SegnaleGiri.Valore = 1; }, true},
        {"DTonVBat_m2", [](ecu::Parametri &q) { q.ParametriIniettore[4].Valore = 1; }, true},
        {"DTonVBat_q2", [](ecu::Parametri &q) { q.ParametriIniettore[5].Valore = 1; }, true},
        {"OffsetFAcqua", [](ecu::Parametri &q) { q.OffsetFAcqua.Valore = 1; }, true},
        {"throttle breakpoint 16", [](ecu::Parametri &q) { q.LimitiTPS[16].Valore = 1; }, true},
        {"Phi without Phi", [](ecu::Parametri &q) { q.ParametriIniettore[21].Valore = 1; }, false},
    };
    for (const Caso &c : casi) {
        // The reset makes saved and current values equal again, so each row is judged on its own
        // modification.
        p.reset();
        c.modifica(p);
        EXPECT_EQ(ControlloCambiamentiImpianto(), c.cambiato) << c.nome;
    }
    // The same edit of Phi that was ignored in the table counts once the model is marked as having
    // Phi.
    ecu::installazione().PhiPresente = true;
    p.ParametriIniettore[21].Valore = 1;
    EXPECT_TRUE(ControlloCambiamentiImpianto());
}

// A map file whose records no longer agree with its line 1 (a digit changed on disk): the save
// writes neither file and tells why, naming the map file; no fresh checksum makes the change
// sound.
TEST_F(FileImpianto, Save_IntoAMapFileNotWhole_NeitherFileWritten_TheReasonNamesIt)
{
    ASSERT_TRUE(PrendoDatiFileImpianto(Parametri(), Mappe()));
    ScrivoRecord(Mappe(), 500, 4321);
    // Both files are copied after the damage and before the save, so the comparison below shows
    // what the save itself did.
    const QByteArray parametri = cartella.read(QStringLiteral("ORBMAPPA.TMP"));
    const QByteArray mappe = cartella.read(QStringLiteral("MAPPA.TMP"));
    p.CilindrataMotore.Valore = 1600;
    EXPECT_FALSE(SalvoParametriImpianto(Parametri(), Mappe()));
    EXPECT_TRUE(shell::UltimoErroreFile().contains(shell::PercorsoMostrato(Mappe()) + QStringLiteral(" is not a whole map file")))
        << shell::UltimoErroreFile().toStdString();
    EXPECT_EQ(cartella.read(QStringLiteral("ORBMAPPA.TMP")), parametri);
    EXPECT_EQ(cartella.read(QStringLiteral("MAPPA.TMP")), mappe);
    EXPECT_FALSE(cartella.exists(QStringLiteral("MAPPA.TMP.SAV")));
}

// The working files' throttle lines off the whole-percent grid come back unchanged from a
// save that did not touch them; an edited breakpoint is written converted.
TEST_F(FileImpianto, Save_UnchangedThrottleBreakpointsKeepTheirEcuValues)
{
    // None of these is a whole percent: 1406 is 18.6 %, shown as 19, and would come back as 19 x
    // 38 + 700 = 1422. Likewise 701 would return as 700 and 936 as 928.
    const int grezzi[] = {1406, 701, 936};
    for (int i = 0; i < 3; ++i)
        ScrivoRecord(Mappe(), 64 + i, grezzi[i]);
    // Without a fresh checksum the save would refuse the map file as not whole.
    ecu::AggiornoChecksumMappa(Mappe());
    ASSERT_TRUE(PrendoDatiFileImpianto(Parametri(), Mappe()));
    p.CilindrataMotore.Valore = 1600;
    ASSERT_TRUE(SalvoParametriImpianto(Parametri(), Mappe()));
    EXPECT_EQ(LeggoRecord(Mappe(), 64), QByteArray("001406"));
    EXPECT_EQ(LeggoRecord(Mappe(), 65), QByteArray("000701"));
    EXPECT_EQ(LeggoRecord(Mappe(), 66), QByteArray("000936"));
    // Editing one breakpoint converts that one alone, 1 x 38 + 700 = 738, and its neighbours keep
    // their exact ECU values.
    p.LimitiTPS[1].Valore = 1;
    ASSERT_TRUE(SalvoParametriImpianto(Parametri(), Mappe()));
    EXPECT_EQ(LeggoRecord(Mappe(), 64), QByteArray("001406"));
    EXPECT_EQ(LeggoRecord(Mappe(), 65), QByteArray("000738"));
    // The write to the ECU carries the same kept values as the file, low byte first: 1406 is
    // 0x057E and goes out as 7e 05.
    EXPECT_EQ(PayloadLimiti(0).mid(70, 6), QByteArray::fromHex("7e05e202a803"));   // 1406, 738, 936
}
