// The diagnosis writers of the sensor screens on a parameter image: the gate of the connected
// ECU, the enable bit, the defaults written when a code has just been switched on, the
// additional parameters another enabled code uses, and the fuel column.
#include "diagnostics/CodiciPredefiniti.h"
#include "diagnostics/ModuloDiagnostica.h"
#include "diagnostics/ParametriAggiuntivi.h"
#include "diagnostics/Stato.h"
#include "ecu/FileLavoro.h"
#include "ecu/Parametri.h"
#include "kline/StatoLink.h"
#include "shell/Stato.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <QFile>

#include <map>
#include <ostream>

using namespace diagnostics;

namespace {

// These serve as indexes into TabellaDiagnosi. IndiceCodice gives -1 for a code it does not know,
// so a new constant here must name a code of the table.
constexpr int P1105 = IndiceCodice("P1105");
constexpr int P1120 = IndiceCodice("P1120");
constexpr int P1130 = IndiceCodice("P1130");
constexpr int P1150 = IndiceCodice("P1150");
constexpr int P1335 = IndiceCodice("P1335");

using Record = std::map<int, double>;

enum class Scrittore { TPS, Lambda0, Lambda1, Giri };

// A case holds the gate's inputs, the image before and the changes expected. The whole image is
// compared, so a record named in neither prima nor dopo must still be 0 afterwards.
struct CasoScrittore
{
    // Also becomes the name of the generated test, so it must be unique and made of letters,
    // digits and underscores.
    const char *nome;
    Scrittore scrittore;
    bool offline;
    int versione;           // VersioneSoftware online
    bool flagIdentita;
    bool previsto;
    const char *edizione;
    int flag, salvata;      // the screen's flag and saved copy before
    Record prima;           // image records before (every other one 0)
    Record dopo;            // records that change
    int salvataDopo;
};

void PrintTo(const CasoScrittore &c, std::ostream *os)
{
    *os << c.nome;
}

// What P1335 writes when switched on for an LPG installation: the enable bit, the eight
// values, the option bits (switch-back default on, buzzer on, check lamp off) and
// parameters 5 (20 degrees) and 7.
Record AccesoGiri()
{
    // P1335 is entry 34 of the table, which is bit 2 of the third word: hence the value 4 in
    // records 483, 486 and 489, and the values at 513 + 34 = 547 and every 48 records after it.
    // Millivolts are scaled by 8192 / 5000, so 1000 becomes 1638 and 4000 becomes 6554. Parameter
    // 5 is stored as 530 + 0.9 per degree, so 20 gives 548; parameter 7 goes in unscaled.
    return {{483, 4},   {547, 11},  {595, 12},  {643, 13},  {691, 14}, {739, 1638}, {787, 6554},
            {835, 5},   {883, 95},  {486, 4},   {489, 4},   {492, 0},  {901, 548},  {903, 70}};
}

Record Con(Record r, const Record &altri)
{
    for (auto [n, v] : altri)
        r[n] = v;
    return r;
}

// The records of an image that are not 0, as Letti gives them.
Record SenzaZeri(Record r)
{
    // A case may name a record it expects cleared, such as 483 going from 4 to 0. Left in, that
    // key would make the maps differ, since Letti leaves zeros out.
    std::erase_if(r, [](const auto &voce) { return voce.second == 0; });
    return r;
}

class Scrittori : public ::testing::TestWithParam<CasoScrittore>
{
protected:
    void SetUp() override
    {
        // The states and the edition are shared by the whole process, so a case that sets TKR or
        // offline mode would otherwise carry over into the next one.
        shell::stato().reset();
        shell::edizione() = shell::Edizione();
        kline::stato().reset();
        diagnostics::stato().reset();
        ecu::parametri().reset();
        QByteArray testo;
        // A record is six digits and CR LF, eight bytes. The test that shortens the image relies
        // on this size.
        for (int i = 0; i < ecu::FileParametri::NumeroRecord; ++i)
            testo += "000000\r\n";
        cartella.write(QStringLiteral("IMMAGINE.M93"), testo);
        // The four sensor codes with the same defaults; P1335 lists parameters 5 and 7,
        // P1105 lists 7 and P1120 lists 5.
        auto &tabella = diagnostics::stato().TabellaDiagnosi;
        for (int k : {P1120, P1130, P1150, P1335}) {
            CodiceDiagnosi &c = tabella[std::size_t(k)];
            c.Previsto = true;
            c.VerSW_Min = 22;
            c.VerSWDInj_Min = 30;
            const double valori[] = {11, 12, 13, 14, 5, 95, 1000, 4000};
            for (int i = 0; i < NumeroCaratteristiche; ++i)
                c.Caratteristiche[std::size_t(i)].Valore = valori[i];
            c.Switch_Gasoline.Predefinita = true;
            c.Buzzer.Attiva = 1;
            // The lamp has Attiva 0 beside Predefinita true, and the cases expect its bit cleared:
            // 492 goes from 6 to 2. A writer that took the lamp from Predefinita would fail.
            c.Spia_Check.Attiva = 0;
            c.Spia_Check.Predefinita = true;
        }
        // -1 marks an empty slot, and this must run before the lists below are set. P1335 has an
        // empty slot between 5 and 7, so a search that stopped at the first -1 would miss
        // parameter 7.
        for (auto &c : tabella)
            c.P_Agg.fill(-1);
        tabella[P1335].P_Agg = {5, -1, 7, -1, -1};
        tabella[P1105].P_Agg = {7, -1, -1, -1, -1};
        tabella[P1120].P_Agg = {5, -1, -1, -1, -1};
        auto &aggiuntivi = diagnostics::stato().ParametriAggiuntivi;
        // One value per fuel column, all different, so the record written tells which column was
        // taken: 903 holds 70 for column 0 and 73 for column 3.
        aggiuntivi[5].Predefinito = {20, 30, 40, 50};
        aggiuntivi[7].Predefinito = {70, 71, 72, 73};
    }
    void TearDown() override
    {
        diagnostics::stato().reset();
        kline::stato().reset();
        shell::stato().reset();
    }
    QString Immagine() const { return cartella.file(QStringLiteral("IMMAGINE.M93")); }
    void Scrivo(const Record &r)
    {
        ecu::FileRecord f(Immagine());
        for (auto [n, v] : r)
            f.ScrivoValore(n, v);
    }
    // Every record of the image that is not 0.
    Record Letti()
    {
        Record r;
        ecu::FileRecord f(Immagine(), ecu::FileRecord::Apertura::Lettura);
        for (int n = 1; n <= ecu::FileParametri::NumeroRecord; ++n) {
            // A record without a value becomes a number that is not 0, so it shows up in the
            // comparison instead of passing for an empty one.
            const double v = f.Valore(n).value_or(-999999);
            if (v != 0)
                r[n] = v;
        }
        return r;
    }

    testsupport::TempFolder cartella;
};

TEST_P(Scrittori, WritesTheRecordsOfTheCase_NothingElse)
{
    const CasoScrittore &c = GetParam();
    shell::ImpostoEdizione(QString::fromLatin1(c.edizione));
    shell::stato().ModoOffline = c.offline;
    // The version and the identity flag count only online. There the code needs the flag and at
    // least version 22, or 30 for TKR; failing that, its bit is cleared and the saved copy becomes
    // 0. A code not foreseen leaves the image untouched online, while offline Previsto is not
    // looked at.
    kline::stato().VersioneSoftware = c.versione;
    kline::stato().IdentificazioneECU.FlagIdentita = c.flagIdentita;
    const int k = c.scrittore == Scrittore::TPS ? P1120 : c.scrittore == Scrittore::Lambda0 ? P1130
                  : c.scrittore == Scrittore::Lambda1 ? P1150 : P1335;
    diagnostics::stato().TabellaDiagnosi[std::size_t(k)].Previsto = c.previsto;
    Scrivo(c.prima);
    int flag = c.flag, salvata = c.salvata;
    {
        // The inner block closes the image before Letti opens the same file again to read it.
        ecu::FileRecord immagine(Immagine());
        switch (c.scrittore) {
        case Scrittore::TPS: SalvoDiagnosiTPS(immagine, flag, salvata); break;
        case Scrittore::Giri: SalvoDiagnosiGiri(immagine, flag, salvata); break;
        // The lambda writer takes no flag arguments: it works on the probe's fields in
        // ecu::parametri, so the saved copy has to be fetched back for the check below.
        default: {
            const int sonda = c.scrittore == Scrittore::Lambda0 ? 0 : 1;
            auto &s = ecu::parametri().SondaLambda[std::size_t(sonda)];
            s.Diagnosi = c.flag == 1;
            s.DiagnosiSalvata = c.salvata == 1;
            SalvoDiagnosiLambda(immagine, sonda);
            salvata = s.DiagnosiSalvata ? 1 : 0;
            break;
        }
        }
    }
    EXPECT_EQ(Letti(), SenzaZeri(Con(c.prima, c.dopo)));
    EXPECT_EQ(salvata, c.salvataDopo);
    EXPECT_EQ(flag, c.flag);
}

// Only the code's own bit may change: 5 becomes 1 when bit 2 is cleared, and -32768 becomes -32764
// when it is set, as the word is signed. Parameter 7 keeps its 333 when 481 is 1, because P1105 is
// enabled and lists it; with 481 at 2 the enabled code is P1115, which lists nothing, so 70 is
// written. For the throttle, 5 and 95 are stored as 890 and 4310, while the lambda codes store
// them unchanged.
INSTANTIATE_TEST_SUITE_P(
    Casi, Scrittori,
    ::testing::Values(
        CasoScrittore{"OfflineJustTicked_BitAndDefaults", Scrittore::Giri, true, 0, false, false, "93", 1, 0,
                      {{492, 6}}, Con(AccesoGiri(), {{492, 2}}), 1},
        CasoScrittore{"OnlineSupportedJustTicked_BitAndDefaults", Scrittore::Giri, false, 22, true, true, "93", 1, 0,
                      {}, AccesoGiri(), 1},
        CasoScrittore{"AlreadyTicked_OnlyTheBit", Scrittore::Giri, true, 0, false, true, "93", 1, 1, {{547, 99}},
                      {{483, 4}}, 1},
        CasoScrittore{"Unticked_BitClearedThresholdsStay", Scrittore::Giri, true, 0, false, true, "93", 0, 1,
                      {{483, 5}, {547, 99}}, {{483, 1}}, 0},
        CasoScrittore{"NegativeWordStaysNegative", Scrittore::Giri, true, 0, false, true, "93", 1, 1,
                      {{483, -32768}}, {{483, -32764}}, 1},
        CasoScrittore{"OnlineSoftwareBelowTheMinimum_BitClearedOnly", Scrittore::Giri, false, 21, true, true, "93", 1,
                      0, {{483, 5}}, {{483, 1}}, 0},
        CasoScrittore{"OnlineNoDiagnosticsDeclared_BitClearedOnly", Scrittore::Giri, false, 25, false, true, "93", 1,
                      0, {{483, 5}}, {{483, 1}}, 0},
        CasoScrittore{"OnlineNotForeseen_ImageUntouched", Scrittore::Giri, false, 25, true, false, "93", 0, 1,
                      {{483, 5}}, {}, 1},
        CasoScrittore{"OfflineNotForeseen_BitFollowsTheFlag", Scrittore::Giri, true, 0, false, false, "93", 0, 1,
                      {{483, 5}}, {{483, 1}}, 0},
        CasoScrittore{"TkrGatesWithTheDirectInjectionMinimum", Scrittore::Giri, false, 25, true, true, "TKR", 1, 0,
                      {{483, 4}}, {{483, 0}}, 0},
        CasoScrittore{"TkrAtTheDirectInjectionMinimum", Scrittore::Giri, false, 30, true, true, "TKR", 1, 0, {},
                      AccesoGiri(), 1},
        CasoScrittore{"ParameterOfAnotherEnabledCodeKept", Scrittore::Giri, true, 0, false, true, "93", 1, 0,
                      {{481, 1}, {903, 333}}, Con(AccesoGiri(), {{903, 333}}), 1},
        CasoScrittore{"ParameterOfDisabledCodesOverwritten", Scrittore::Giri, true, 0, false, true, "93", 1, 0,
                      {{481, 2}, {903, 333}}, AccesoGiri(), 1},
        CasoScrittore{"CngTakesColumn1", Scrittore::Giri, true, 0, false, true, "93", 1, 0, {{161, 0x03}},
                      Con(AccesoGiri(), {{901, 557}, {903, 71}}), 1},
        CasoScrittore{"DirectInjectionTakesColumn3", Scrittore::Giri, true, 0, false, true, "93", 1, 0,
                      {{161, 0x14}}, Con(AccesoGiri(), {{901, 575}, {903, 73}}), 1},
        CasoScrittore{"ThrottleThresholdsAsThrottleValues", Scrittore::TPS, true, 0, false, true, "93", 1, 0, {},
                      {{481, 4}, {515, 11}, {563, 12}, {611, 13}, {659, 14}, {707, 1638}, {755, 6554}, {803, 890},
                       {851, 4310}, {484, 4}, {487, 4}, {901, 548}},
                      1},
        CasoScrittore{"LambdaProbe0", Scrittore::Lambda0, true, 0, false, true, "93", 1, 0, {},
                      {{481, 8}, {516, 11}, {564, 12}, {612, 13}, {660, 14}, {708, 1638}, {756, 6554}, {804, 5},
                       {852, 95}, {484, 8}, {487, 8}},
                      1},
        CasoScrittore{"LambdaProbe1", Scrittore::Lambda1, true, 0, false, true, "93", 1, 0, {},
                      {{481, 32}, {518, 11}, {566, 12}, {614, 13}, {662, 14}, {710, 1638}, {758, 6554}, {806, 5},
                       {854, 95}, {484, 32}, {487, 32}},
                      1}),
    [](const ::testing::TestParamInfo<CasoScrittore> &i) { return std::string(i.param.nome); });

TEST_F(Scrittori, ParameterInUse_OnlyByAnEnabledCodeOtherThanTheOneLeftOut)
{
    // The function returns false when another enabled code uses the parameter and true when it is
    // free to be written. With P1105 itself left out, only P1335 lists 7, and its bit is 0.
    Scrivo({{481, 1}});   // P1105 enabled
    ecu::FileRecord immagine(Immagine());
    EXPECT_FALSE(ControlloUsoAggiuntivo(7, P1335, immagine));
    EXPECT_TRUE(ControlloUsoAggiuntivo(7, P1105, immagine));
    EXPECT_TRUE(ControlloUsoAggiuntivo(5, P1335, immagine));    // P1120 lists it, disabled
    EXPECT_TRUE(ControlloUsoAggiuntivo(12, P1335, immagine));   // no code lists it
}

TEST_F(Scrittori, ImageErrorsReachTheCaller)
{
    // The file now ends after record 400, so reaching the enable word of P1335 fails. The
    // shortening is done before the image is opened.
    QFile::resize(Immagine(), 8 * 400);   // no record 483
    ecu::FileRecord immagine(Immagine());
    int flag = 1, salvata = 0;
    shell::stato().ModoOffline = true;
    EXPECT_THROW(SalvoDiagnosiGiri(immagine, flag, salvata), ecu::ErroreFile);
    // The saved copy must stay 0 after a failure, so that the next save still treats the code as
    // just switched on and writes its defaults.
    EXPECT_EQ(salvata, 0);
}

TEST(Carburante, ColumnOfTheInstallationByte)
{
    // The highest of bits 4, 2 and 1 decides: 0x14 has bits 4 and 2 and gives column 3, 0x06 has
    // bits 2 and 1 and gives 2. Bit 0 changes nothing. The value arrives as a double, and 2.4
    // counts as 2.
    const std::pair<double, int> casi[] = {{0x00, 0}, {0x01, 0}, {0x02, 1}, {0x03, 1}, {0x04, 2},
                                           {0x06, 2}, {0x10, 3}, {0x14, 3}, {0x1F, 3}, {2.4, 1}};
    for (auto [tipo, colonna] : casi)
        EXPECT_EQ(PrendoIndiceCarburante(tipo), colonna) << tipo;
}

} // namespace
