// The RPM-signal set in the working parameter file: reading, saving (records 161..164 and
// 370..376, the P1335 enable bit of 483), the change test and the queued write.
#include "AmbienteSensori.h"

#include "diagnostics/CodiciPredefiniti.h"
#include "diagnostics/Stato.h"
#include "ecu/installation/SetImpianto.h"
#include "ecu/sensors/ParametriGiri.h"
#include "screens/sensors/Giri.h"

#include <ostream>

using namespace screens;
using namespace provasensori;
namespace C = ecu::CampoGiri;

namespace {

// Seeds a working parameter file with known records, then runs the read, save, change test and
// write functions on it and checks the file, the model and the queue. Every test shares one global
// model, in which each field has a current, a saved and a file copy, plus a diagnosis flag kept
// outside the field array. Tests usually read the file first, because saving and change detection
// compare the current values with the copies that reading fills. The failure tests check that a
// refused operation leaves file and copies as they were.
constexpr int P1335 = diagnostics::IndiceCodice("P1335");

class FileGiri : public AmbienteSensori
{
protected:
    // The base set-up must come first: it creates the working file that the records below are
    // written into and resets the parameter model.
    void SetUp() override
    {
        AmbienteSensori::SetUp();
        ecu::statoGiri().reset();
        ecu::diagnosiImpianto().reset();
        diagnostics::stato().reset();
        // A stored set: Varodex option, RPM signal, 2 pulses, time-out 500, DP step 4,
        // 230 ticks, TON 64, period 4359, safety exponent 2, reserved 7, 8, 9, 10.
        const std::pair<int, double> record[] = {
            {161, 0x08}, {162, 1},   {163, 0x19}, {164, 0x22}, {370, 2},  {371, 500}, {372, 4}, {373, 230},
            {374, 64},   {375, 4359}, {376, 2},   {377, 7},    {378, 8},  {379, 9},   {380, 10}, {483, 0x0104},
        };
        // Record 483 is 0x0104: bit 2 is the diagnosis bit and is set, while 0x0100 is a neighbour
        // bit that saving must preserve.
        for (auto [n, v] : record)
            Record(n, v);
    }
    // P1335 as the connected ECU has it.
    void P1335Online(bool previsto, int versione)
    {
        // Sets the minimum version to 23, so the version passed in decides whether the online
        // condition holds.
        auto &c = diagnostics::stato().TabellaDiagnosi[P1335];
        c.Previsto = previsto;
        c.VerSW_Min = 23;
        kline::stato().VersioneSoftware = versione;
        kline::stato().IdentificazioneECU.FlagIdentita = true;
    }

    // An alias of the global model, not a copy: an edit through it is what the functions under
    // test see.
    std::array<ecu::ParametroEsteso, 15> &g = p.ParametriGiri;
};

TEST_F(FileGiri, ReadsEveryFieldIntoTheThreeCopiesInUserUnits)
{
    // Offline, the diagnosis bit is read without asking whether the ECU foresees P1335, so the
    // flag checks below need no online set-up.
    shell::stato().ModoOffline = true;
    ASSERT_TRUE(PrendoDatiFileGiri(Parametri()));
    // In field order, raw to user units: DP step 4 x 12.5 = 50 %, 230 ticks = 1.497 ms, TON 64 /
    // 128 = 50 %, period 4359 = 2114 rpm, and exponent 2 gives 100 / 2^2 = 25 %. The other fields
    // are taken as they stand.
    const double attesi[] = {0x08, 1, 0x19, 0x22, 2, 500, 50, 1.497, 50, 2114, 25, 7, 8, 9, 10};
    for (int campo = 0; campo < ecu::NumeroCampiGiri; ++campo) {
        EXPECT_EQ(g[std::size_t(campo)].Valore, attesi[campo]) << campo;
        EXPECT_EQ(g[std::size_t(campo)].ValoreSalvato, attesi[campo]) << campo;
        EXPECT_EQ(g[std::size_t(campo)].ValoreFile, attesi[campo]) << campo;
    }
    EXPECT_EQ(ecu::diagnosiImpianto().DiagnosiGiri, 1);
    EXPECT_EQ(ecu::diagnosiImpianto().DiagnosiGiriSalvata, 1);
    EXPECT_FALSE(ControlloCambiamentiGiri());
}

TEST_F(FileGiri, RecordsThatAreNoWholeNumbers_RefusedAtTheirLine_NoFallbackStandsIn)
{
    for (int n : {372, 375, 376}) {
        const QByteArray sano = cartella.read(QStringLiteral("ORBMAPPA.TMP"));
        // A record takes 8 bytes, 6 of them the value, so record 372 starts at byte 8 x 371 =
        // 2968. Only the value is replaced; the rest of the record stays, so the later records
        // keep their places.
        cartella.write(QStringLiteral("ORBMAPPA.TMP"), QByteArray(sano).replace(8 * (n - 1), 6, "12A456"));
        // A marker that no record holds. It must survive even when the bad record is 375 or 376,
        // after the valid DP step in 372: nothing is copied to the model until the whole set has
        // been read.
        g[C::PercWinDP].Valore = 42;
        EXPECT_FALSE(PrendoDatiFileGiri(Parametri())) << n;
        ASSERT_TRUE(shell::UltimaCausaFile().has_value());
        EXPECT_EQ(shell::UltimaCausaFile()->riga, n);
        EXPECT_EQ(g[C::PercWinDP].Valore, 42) << n;
        // The sound file goes back so that the next round has a single bad record.
        cartella.write(QStringLiteral("ORBMAPPA.TMP"), sano);
    }
}

TEST_F(FileGiri, MissingOrShortFile_ReturnsFalseAndChangesNothing)
{
    g[C::TOut_Safety].Valore = 42;
    ecu::diagnosiImpianto().DiagnosiGiri = 1;
    EXPECT_FALSE(PrendoDatiFileGiri(cartella.file(QStringLiteral("NESSUNO.TMP"))));
    QFile::resize(Parametri(), 8 * 376);   // records 377..380 and 483 missing
    EXPECT_FALSE(PrendoDatiFileGiri(Parametri()));
    EXPECT_EQ(g[C::TOut_Safety].Valore, 42);
    // Still the value after the reset, not the 0x08 of record 161, although that record is present
    // in the shortened file.
    EXPECT_EQ(g[C::TipoImpianto].Valore, 0);
    EXPECT_EQ(ecu::diagnosiImpianto().DiagnosiGiri, 1);
    // The period is remembered only by a read that succeeds; a later save uses it to write back
    // the exact period when the rpm was not edited.
    EXPECT_FALSE(ecu::statoGiri().PeriodoLetto.periodo.has_value());
}

struct CasoFlag
{
    const char *nome;
    bool offline, previsto;
    int versione;
    // The file's bit is set in every case, so an expected 0 means that the bit was not taken from
    // the file.
    int atteso;
};

void PrintTo(const CasoFlag &c, std::ostream *os)
{
    *os << c.nome;
}

class FlagGiri : public FileGiri, public ::testing::WithParamInterface<CasoFlag>
{
};

TEST_P(FlagGiri, DiagnosisBitReadOfflineAlways_OnlineWhenForeseenAndTheVersionReached)
{
    shell::stato().ModoOffline = GetParam().offline;
    P1335Online(GetParam().previsto, GetParam().versione);
    kline::stato().IdentificazioneECU.FlagIdentita = false;   // not part of this reader's test
    ASSERT_TRUE(PrendoDatiFileGiri(Parametri()));
    EXPECT_EQ(ecu::diagnosiImpianto().DiagnosiGiri, GetParam().atteso);
    EXPECT_EQ(ecu::diagnosiImpianto().DiagnosiGiriSalvata, GetParam().atteso);
}

// The minimum version is 23: 23 is enough and 22 is not. Version 30 does not help when the code is
// not foreseen, and offline neither condition counts.
INSTANTIATE_TEST_SUITE_P(Casi, FlagGiri,
                         ::testing::Values(CasoFlag{"Offline", true, false, 0, 1},
                                           CasoFlag{"OnlineForeseenVersionReached", false, true, 23, 1},
                                           CasoFlag{"OnlineVersionBelow", false, true, 22, 0},
                                           CasoFlag{"OnlineNotForeseen", false, false, 30, 0}),
                         [](const ::testing::TestParamInfo<CasoFlag> &i) { return std::string(i.param.nome); });

TEST_F(FileGiri, SaveWritesTheEditedSetIn161To376_ReadsBackEqual_377To380Untouched)
{
    P1335Online(true, 23);
    ASSERT_TRUE(PrendoDatiFileGiri(Parametri()));
    const auto prima = Records();
    g[C::TOut_Safety].Valore = 600;
    g[C::PercWinDP].Valore = 87.5;
    g[C::TOnMinCutOff].Valore = 1.5;
    g[C::PercWinTON].Valore = 12.5;
    g[C::PercSafetyTOn].Valore = 3.125;
    // The reserved fields are edited too, to show that saving neither writes them nor updates
    // their saved copies.
    for (int campo = C::Riservato1; campo <= C::Riservato4; ++campo)
        g[std::size_t(campo)].Valore = 99;
    EXPECT_TRUE(ControlloCambiamentiGiri());
    ASSERT_TRUE(SalvoParametriGiri(Parametri()));
    EXPECT_FALSE(QFile::exists(Parametri() + QStringLiteral(".SAV")));
    EXPECT_EQ(Record(371), "000600");
    // User units back to raw: 87.5 / 12.5 = 7, 1.5 ms rounds to 230 ticks, 12.5 % of 128 = 16, and
    // 3.125 % = 100 / 2^5 gives exponent 5.
    EXPECT_EQ(Record(372), "000007");
    EXPECT_EQ(Record(373), "000230");
    EXPECT_EQ(Record(374), "000016");
    EXPECT_EQ(Record(375), "004359");   // the rpm unchanged: the period read
    EXPECT_EQ(Record(376), "000005");
    const auto dopo = Records();
    for (int n = 1; n <= dopo.size(); ++n) {
        // These are the records of the five edited fields; 373 is among them although 1.5 ms gives
        // the same 230 ticks as before. Everything else, 483 included, must match the file before
        // the save.
        if (n != 371 && n != 372 && n != 373 && n != 374 && n != 376) {
            EXPECT_EQ(dopo[n - 1], prima[n - 1]) << "record " << n;
        }
    }
    // Saved values are the new saved and file copies; the reserved ones stay changed.
    EXPECT_EQ(g[C::TOut_Safety].ValoreSalvato, 600);
    EXPECT_EQ(g[C::TOut_Safety].ValoreFile, 600);
    EXPECT_EQ(g[C::Riservato1].ValoreSalvato, 7);
    EXPECT_TRUE(ControlloCambiamentiGiri());
    EXPECT_TRUE(shell::stato().ParametriModificati);
    // A copy by value, since the next read overwrites the model behind g.
    const auto salvati = g;
    ASSERT_TRUE(PrendoDatiFileGiri(Parametri()));
    for (int campo = 0; campo <= ecu::UltimoCampoSalvato; ++campo) {
        // These two do not come back as typed: 1.5 ms was rounded to whole ticks, and exponent 5
        // is shown as another percentage. Their values are checked separately below.
        if (campo != C::TOnMinCutOff && campo != C::PercSafetyTOn) {
            EXPECT_EQ(g[std::size_t(campo)].Valore, salvati[std::size_t(campo)].Valore) << campo;
        }
    }
    // 230 ticks show as 1.497 ms; the file's exponent 5 reads as 12.5 %.
    EXPECT_EQ(g[C::TOnMinCutOff].Valore, 1.497);
    EXPECT_EQ(g[C::PercSafetyTOn].Valore, 12.5);
}

TEST_F(FileGiri, SaveMarksTheImageOnlineOutsideTheGuidedInstallation)
{
    // The flag before and after a save: online it becomes true, or false during the guided
    // installation; offline it keeps whatever it had, so both starting values are tried.
    struct Caso
    {
        bool offline, guidata, prima, dopo;
    };
    for (Caso c : {Caso{false, false, false, true}, Caso{false, true, true, false}, Caso{true, false, false, false},
                   Caso{true, false, true, true}}) {
        ASSERT_TRUE(PrendoDatiFileGiri(Parametri()));
        shell::stato().ModoOffline = c.offline;
        shell::stato().ProceduraGuidataAttiva = c.guidata;
        shell::stato().ParametriModificati = c.prima;
        ASSERT_TRUE(SalvoParametriGiri(Parametri()));
        EXPECT_EQ(shell::stato().ParametriModificati, c.dopo) << c.offline << c.guidata << c.prima;
    }
}

struct CasoSorgente
{
    const char *nome;
    double sorgente, sorgenteSalvata;
    int diagnosi;
    int bit483;         // bit 2 of 483 after the save
    int diagnosiDopo;
};

void PrintTo(const CasoSorgente &c, std::ostream *os)
{
    *os << c.nome;
}

class SorgenteGiri : public FileGiri, public ::testing::WithParamInterface<CasoSorgente>
{
};

TEST_P(SorgenteGiri, SourceOffOrChangedClearsTheDiagnosisBeforeItsBitIsWritten)
{
    const CasoSorgente &c = GetParam();
    shell::stato().ModoOffline = true;
    ASSERT_TRUE(PrendoDatiFileGiri(Parametri()));
    // Both copies are set after the read, so each case chooses by itself whether the source is
    // off, changed or the same.
    g[C::SegnaleGiri].Valore = c.sorgente;
    g[C::SegnaleGiri].ValoreSalvato = c.sorgenteSalvata;
    ecu::diagnosiImpianto().DiagnosiGiri = c.diagnosi;
    ASSERT_TRUE(SalvoParametriGiri(Parametri()));
    // The expected word is 0x0104 or 0x0100: only bit 2 follows the diagnosis, and the neighbour
    // bit stays.
    EXPECT_EQ(Record(483), ecu::FormaStandard(0x0100 | (c.bit483 << 2)));
    EXPECT_EQ(ecu::diagnosiImpianto().DiagnosiGiri, c.diagnosiDopo);
    EXPECT_EQ(ecu::diagnosiImpianto().DiagnosiGiriSalvata, c.diagnosiDopo);
    // Clearing the diagnosis updates its saved copy as well, so the forced change does not show up
    // as an unsaved edit.
    EXPECT_FALSE(ControlloCambiamentiGiri());
}

INSTANTIATE_TEST_SUITE_P(
    Casi, SorgenteGiri,
    ::testing::Values(CasoSorgente{"SameSourceTicked", 1, 1, 1, 1, 1}, CasoSorgente{"SameSourceUnticked", 1, 1, 0, 0, 0},
                      CasoSorgente{"SourceNone", 0, 0, 1, 0, 0}, CasoSorgente{"SourceChanged", 2, 1, 1, 0, 0}),
    [](const ::testing::TestParamInfo<CasoSorgente> &i) { return std::string(i.param.nome); });

TEST_F(FileGiri, SaveThatFailsHalfWay_LeavesTheFileTheCopiesAndTheFlag)
{
    // Makes the read take the diagnosis bit as 1, so that the check after the failed save can tell
    // a kept flag from a cleared one.
    P1335Online(true, 23);
    ASSERT_TRUE(PrendoDatiFileGiri(Parametri()));
    // Cut after the read and just before the last record of the set: 370 to 375 can still be
    // written, and the failure comes at 376.
    QFile::resize(Parametri(), 8 * 375);   // records 376 and 483 missing
    const QByteArray file = cartella.read(QStringLiteral("ORBMAPPA.TMP"));
    g[C::TOut_Safety].Valore = 600;
    // Source 0 clears the diagnosis in a save that succeeds; here the flag must still be 1
    // afterwards.
    g[C::SegnaleGiri].Valore = 0;
    shell::stato().ParametriModificati = false;
    EXPECT_FALSE(SalvoParametriGiri(Parametri()));
    EXPECT_EQ(cartella.read(QStringLiteral("ORBMAPPA.TMP")), file);
    EXPECT_FALSE(QFile::exists(Parametri() + QStringLiteral(".SAV")));
    EXPECT_EQ(g[C::TOut_Safety].ValoreSalvato, 500);
    EXPECT_EQ(g[C::SegnaleGiri].ValoreSalvato, 1);
    EXPECT_EQ(ecu::diagnosiImpianto().DiagnosiGiri, 1);
    EXPECT_FALSE(shell::stato().ParametriModificati);
    EXPECT_FALSE(SalvoParametriGiri(cartella.file(QStringLiteral("NESSUNO.TMP"))));
}

TEST_F(FileGiri, ValueThatDoesNotFitItsWord_SavesNothing)
{
    ASSERT_TRUE(PrendoDatiFileGiri(Parametri()));
    const QByteArray file = cartella.read(QStringLiteral("ORBMAPPA.TMP"));
    // The pulse count travels as a single byte in the ECU message, and 256 is the first value
    // above its range.
    g[C::ImpulsiRPM].Valore = 256;
    EXPECT_FALSE(SalvoParametriGiri(Parametri()));
    EXPECT_EQ(cartella.read(QStringLiteral("ORBMAPPA.TMP")), file);
    EXPECT_EQ(g[C::ImpulsiRPM].ValoreSalvato, 2);
}

TEST_F(FileGiri, ChangeTestSeesEveryFieldAndTheDiagnosisFlag)
{
    ASSERT_TRUE(PrendoDatiFileGiri(Parametri()));
    for (int campo = 0; campo < ecu::NumeroCampiGiri; ++campo) {
        auto &r = g[std::size_t(campo)];
        r.Valore += 1;
        EXPECT_TRUE(ControlloCambiamentiGiri()) << campo;
        // Put back before the next field, so that each field is shown to trigger the change test
        // alone.
        r.Valore = r.ValoreSalvato;
    }
    EXPECT_FALSE(ControlloCambiamentiGiri());
    ecu::diagnosiImpianto().DiagnosiGiri = 1 - ecu::diagnosiImpianto().DiagnosiGiriSalvata;
    EXPECT_TRUE(ControlloCambiamentiGiri());
}

TEST_F(FileGiri, WriteQueuesTheSetWithItsCodeAnd2000msAndStartsTheQueueAt100ms)
{
    ASSERT_TRUE(PrendoDatiFileGiri(Parametri()));
    auto &c = codaMessaggi();
    // Leftovers of an earlier message: the write must replace the time-out of entry 0 and blank
    // the code of entry 1, or the queue would hold a stale second message.
    c.TimeOutLista[0] = 500;
    c.CodiceLista[1] = 77;
    g[C::TOut_Safety].Valore = 600;
    MandoParametriGiri(0, 0, ecu::CodiceUscitaGiri);
    const QByteArray atteso = ecu::PayloadGiri(p, ecu::statoGiri(), 0);
    // Two header bytes, five one-byte fields and ten two-byte words: 2 + 5 + 20 = 27.
    ASSERT_EQ(atteso.size(), 27);
    EXPECT_EQ(c.MessaggioLista[0], atteso);
    EXPECT_EQ(c.CodiceLista[0], 523);
    EXPECT_EQ(c.TimeOutLista[0], 2000);
    EXPECT_EQ(c.CodiceLista[1], -1);
    EXPECT_EQ(c.PosizioneLista, 0);
    ASSERT_EQ(coda.avvii.size(), 1u);
    EXPECT_EQ(coda.avvii[0].payload, atteso);
    EXPECT_EQ(coda.avvii[0].codice, 523);
    EXPECT_EQ(coda.avvii[0].timeOut, 2000);
    EXPECT_EQ(coda.avvii[0].intervallo, 100);
    EXPECT_EQ(coda.statiDurante, (std::vector<bool>{false, true}));
    // The saved copy goes back on No; a value that does not fit queues nothing.
    MandoParametriGiri(0, 1, ecu::CodiceUscitaGiri);
    // The time-out is the first word, after 2 header bytes and 5 single bytes, low byte first: F4
    // 01 is 0x01F4 = 500, the saved value, not the edited 600.
    EXPECT_EQ(c.MessaggioLista[0].mid(7, 2), QByteArray("\xF4\x01", 2));
    // 40000 would fit an unsigned 16-bit word, so the exception shows that the accepted range ends
    // lower.
    g[C::TOut_Safety].Valore = 40000;
    EXPECT_THROW(MandoParametriGiri(0, 0, ecu::CodiceUscitaGiri), ecu::ErroreValore);
    // Only the two earlier writes started the queue: the exception comes before any start.
    EXPECT_EQ(coda.avvii.size(), 2u);
}

} // namespace
