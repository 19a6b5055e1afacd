// The RPM-signal set end to end: the real link on a fake line, the simulated ECU's memory
// serving the block reads and the set at its records. The working file is block-read as the
// reading screen does it; then the set is read under code 520 with the RPM-signal screen in
// front, written back with code 523 and saved into the block-read file.
#include "AmbienteLinea.h"

#include "diagnostics/CodiciPredefiniti.h"
#include "ecu/installation/SetImpianto.h"
#include "ecu/Videata.h"
#include "ecu/sensors/ParametriGiri.h"
#include "screens/sensors/Giri.h"

#include <string>
#include <vector>

using namespace screens;
using namespace provasensori;
namespace C = ecu::CampoGiri;

namespace {

// The RPM-signal screen as the answer handlers see it.
class VideataGiriFinta final : public ecu::VideataParametri
{
public:
    std::vector<std::string> eventi;
    void CaricoSegnaliGiri() override { eventi.push_back("CaricoSegnaliGiri"); }
    void AbilitoControlliGiri() override { eventi.push_back("AbilitoControlliGiri"); }
    void Chiudo(bool) override { eventi.push_back("Chiudo"); }
};

class LineaGiri : public AmbienteLinea
{
protected:
    void SetUp() override
    {
        AmbienteLinea::SetUp();
        ecu::statoGiri().reset();
        ecu::diagnosiImpianto().reset();
        ecu::RegistroBracciGiri(ecu::BracciLettura());
        ecu::ImpostoVideataInFronte(&schermo);
    }
    // The RPM-signal screen's start read, as its load starts it.
    void LeggoSet()
    {
        shell::stato().VideataAttiva = shell::CodiceVideata::T_Giri;
        auto &s = kline::stato().SequenzaMessaggi;
        s.Svuoto();
        s.PosizioneLista = 0;
        s.MessaggioLista[0] = QByteArray("\x21\xC8", 2);
        s.CodiceLista[0] = ecu::CodiceLetturaGiri;
        serviziCoda().ImpostoMessaggioDifferito(s.MessaggioLista[0], s.CodiceLista[0], s.TimeOutLista[0], 100);
        ASSERT_TRUE(Avanzo([] { return kline::stato().SequenzaMessaggi.PosizioneLista == -1; }));
    }

    VideataGiriFinta schermo;
    std::array<ecu::ParametroEsteso, 15> &g = p.ParametriGiri;
};

TEST_F(LineaGiri, ReadUnder520FillsTheThreeCopies_WriteIsStoredByteExact_SaveTouchesOnlyItsRecords)
{
    LeggoImmagine();
    LeggoSet();
    const double attesi[] = {0x00, 1, 0x19, 0x22, 2, 500, 50, 1.497, 50, 7000, 12.5, 11, 22, 33, 44};
    for (int campo = 0; campo < ecu::NumeroCampiGiri; ++campo) {
        const auto &r = g[std::size_t(campo)];
        EXPECT_EQ(r.Valore, attesi[campo]) << campo;
        EXPECT_EQ(r.ValoreSalvato, attesi[campo]) << campo;
        EXPECT_EQ(r.ValoreFile, attesi[campo]) << campo;
    }
    EXPECT_EQ(schermo.eventi, (std::vector<std::string>{"CaricoSegnaliGiri", "AbilitoControlliGiri"}));
    EXPECT_EQ(kline::stato().CodiceRichiesta, -1);

    // Written back with one value changed: the others go as the bytes they were read from.
    g[C::TOut_Safety].Valore = 600;
    MandoParametriGiri(0, 0, ecu::CodiceUscitaGiri);
    ASSERT_TRUE(Avanzo([this] { return !schermo.eventi.empty() && schermo.eventi.back() == "Chiudo"; }));
    ASSERT_EQ(tarature.scritture.size(), 1);
    EXPECT_EQ(tarature.scritture[0].toHex(' '), QByteArray::fromHex("3bc8" "00" "01" "19" "22" "02" "5802" "0400"
                                                                     "e600" "4000" "490a" "0300" "0b00" "1600"
                                                                     "2100" "2c00")
                                                     .toHex(' '));
    EXPECT_EQ(tarature.Record(371), 600);
    EXPECT_EQ(tarature.Record(375), 2633);

    // Saved into the block-read file with the diagnosis flag turned over.
    auto &c = diagnostics::stato().TabellaDiagnosi[diagnostics::IndiceCodice("P1335")];
    c.Previsto = true;
    kline::stato().VersioneSoftware = 24;
    kline::stato().IdentificazioneECU.FlagIdentita = true;
    const QList<QByteArray> prima = Records();
    const int bit = (prima[482].toInt() >> 2) & 1;
    ecu::diagnosiImpianto().DiagnosiGiri = ecu::diagnosiImpianto().DiagnosiGiriSalvata = 1 - bit;
    ASSERT_TRUE(SalvoParametriGiri(Parametri()));
    const QList<QByteArray> dopo = Records();
    ASSERT_EQ(dopo.size(), prima.size());
    for (int n = 1; n <= dopo.size(); ++n) {
        const bool suo = (n >= 161 && n <= 164) || (n >= 370 && n <= 376);
        if (n == 483) {
            EXPECT_EQ(dopo[n - 1].toInt() ^ prima[n - 1].toInt(), 4);
        } else if (!suo) {
            EXPECT_EQ(dopo[n - 1], prima[n - 1]) << "record " << n;
        }
    }
    EXPECT_EQ(dopo[370], "000600");
    for (int n : {161, 162, 163, 164, 370, 372, 373, 374, 375, 376})
        EXPECT_EQ(dopo[n - 1].toInt(), tarature.Record(n)) << "record " << n;
}

} // namespace
