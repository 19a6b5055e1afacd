// The image numbering of the fault-code table, against the layout of the diagnosis area of
// the ECU image written out here on its own: the bit map of the enable and option words and
// the eight blocks of 48 values.
#include "AmbienteDiagnostica.h"

#include "diagnostics/CodiciPredefiniti.h"
#include "diagnostics/Numerazione.h"
#include "diagnostics/Stato.h"
#include "diagnostics/TabellaDiagnosi.h"

using namespace diagnostics;

namespace {

// Row w holds the codes of bit 0 to 15 of words 481 + w, 484 + w, 487 + w and 490 + w.
const char *const MappaBit[3][16] = {
    {"P1105", "P1115", "P1120", "P1130", "P1131", "P1150", "P1151", "P1170", "P2531", "P1173", "P1180", "P1190",
     "P1201", "P1202", "P1203", "P1204"},
    {"P1205", "P1206", "P1207", "P1208", "P1230", "P1231", "P1232", "P1233", "P1234", "P1248", "P1263", "P1266",
     "P1269", "P1272", "P1275", "P1278"},
    {"P1281", "P1284", "P1335", "P1420", "P1421", "P1460", "P1560", "P1608", "P1600", "P1601", "P1604", "P1605",
     "P1606", "U1601", "P1650", "P1191"},
};

// First record of each block of 48 values, in the image's order.
struct Blocco
{
    int caratteristica;
    int primo;
};
const Blocco Blocchi[] = {
    {Caratteristica::N1, 513},        {Caratteristica::Q1, 561},        {Caratteristica::N2, 609},
    {Caratteristica::Q2, 657},        {Caratteristica::MinConvmV, 705}, {Caratteristica::MaxConvmV, 753},
    {Caratteristica::MinFis, 801},    {Caratteristica::MaxFis, 849},
};

} // namespace

using Numerazione = provadiagnostica::Ambiente;

TEST_F(Numerazione, EveryCodeHasTheWordsBitsAndRecordsOfTheImageLayout)
{
    InitCodiciDiagnostica();
    const auto &tabella = stato().TabellaDiagnosi;
    for (int w = 0; w < 3; ++w) {
        for (int b = 0; b < 16; ++b) {
            const int k = 16 * w + b;   // table order is the order of the bit map
            const CodiceDiagnosi &c = tabella[std::size_t(k)];
            SCOPED_TRACE(MappaBit[w][b]);
            ASSERT_EQ(c.Codice, QLatin1String(MappaBit[w][b]));
            EXPECT_EQ(RecordAbilitazione(k), 481 + w);
            EXPECT_EQ(MascheraCodice(k), 1 << b);
            EXPECT_EQ(c.Switch_Gasoline.Parola, 484 + w);
            EXPECT_EQ(c.Buzzer.Parola, 487 + w);
            EXPECT_EQ(c.Spia_Check.Parola, 490 + w);
            for (const OpzioneDiagnosi *o : {&c.Switch_Gasoline, &c.Buzzer, &c.Spia_Check})
                EXPECT_EQ(o->Bit, b);
            for (const Blocco &blocco : Blocchi)
                EXPECT_EQ(c.Caratteristiche[std::size_t(blocco.caratteristica)].NumeroParametro, blocco.primo + k)
                    << "characteristic " << blocco.caratteristica;
            EXPECT_EQ(IndiceCodice(MappaBit[w][b]), k);
        }
    }
    EXPECT_EQ(IndiceCodice("P9999"), -1);
}

TEST_F(Numerazione, AdditionalParametersFollowTheirCodesWithParameters31And32Swapped)
{
    InitCodiciDiagnostica();
    const auto &parametri = stato().ParametriAggiuntivi;
    for (int n = 1; n <= 34; ++n) {
        const int atteso = n == 31 ? 928 : n == 32 ? 927 : 896 + n;
        EXPECT_EQ(parametri[std::size_t(n)].NumeroParametro, atteso) << "parameter " << n;
    }
    // The values of the 48 codes and the parameters fill the diagnosis area without a gap.
    EXPECT_EQ(RecordCaratteristica(Caratteristica::MaxFis, 47), 896);
    EXPECT_EQ(RecordAggiuntivo(34), UltimoRecordDiagnosi);
}
