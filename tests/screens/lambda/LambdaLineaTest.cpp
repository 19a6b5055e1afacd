// The lambda-probe and deformation sets end to end: the real link on a fake line, the
// simulated ECU's memory serving the block reads and the sets at their records. The working
// file is block-read and loaded as the screens load it; the deformation screen's 68 start
// reads and the lambda screen's two run against the simulator; the exit writes of the
// deformation screen go back and the working file is saved.
#include "screens/sensors/AmbienteLinea.h"

#include "simulator/LambdaSimulata.h"

#include "diagnostics/CodiciPredefiniti.h"
#include "ecu/Videata.h"
#include "ecu/lambda/FileLambda.h"
#include "ecu/lambda/SetLambda.h"
#include "screens/lambda/Lambda.h"

#include <set>
#include <string>
#include <vector>

using namespace screens;
using namespace provasensori;

namespace {

class VideataLambdaFinta final : public ecu::VideataParametri
{
public:
    std::vector<std::string> eventi;
    void VisualizzoDati() override { eventi.push_back("VisualizzoDati"); }
    void Chiudo(bool) override { eventi.push_back("Chiudo"); }
};

class LineaLambda : public AmbienteLinea
{
protected:
    void SetUp() override
    {
        AmbienteLinea::SetUp();
        ecu::statoDeformazione().reset();
        ecu::RegistroBracciLambda(ecu::BracciLettura());
        ecu::ImpostoVideataInFronte(&schermo);
        // Both fault codes foreseen and run by the connected ECU.
        for (const char *codice : {"P1130", "P1150"})
            diagnostics::stato().TabellaDiagnosi[std::size_t(diagnostics::IndiceCodice(codice))].Previsto = true;
        kline::stato().VersioneSoftware = 24;
        kline::stato().IdentificazioneECU.FlagIdentita = true;
    }
    std::optional<QByteArray> SetSimulati(const QByteArray &r) override
    {
        if (auto risposta = lambda.Rispondo(r))
            return risposta;
        return AmbienteLinea::SetSimulati(r);
    }
    // A screen's start list in the link's list, started as the screens' loads start it.
    void Leggo(int videata, kline::ListaRichieste &lista, const std::vector<ecu::VoceLista> &voci)
    {
        shell::stato().VideataAttiva = videata;
        lista.Svuoto();
        lista.PosizioneLista = 0;
        for (std::size_t i = 0; i < voci.size(); ++i) {
            lista.MessaggioLista[i] = voci[i].messaggio;
            lista.CodiceLista[i] = voci[i].codice;
        }
        serviziCoda().ImpostoMessaggioDifferito(lista.MessaggioLista[0], lista.CodiceLista[0], lista.TimeOutLista[0], 100);
        ASSERT_TRUE(Avanzo([&lista] { return lista.PosizioneLista == -1; }));
        EXPECT_EQ(kline::stato().CodiceRichiesta, -1);
    }
    int Basso(int record) const { return lambda.Record(record) & 0xFF; }
    // The probe settings and the deformation data equal the simulated ECU's.
    void UgualeAllaCentralina(bool conDeformazione)
    {
        EXPECT_EQ(p.AbilSensoriLambda.Valore, Basso(163));
        EXPECT_EQ(p.ConfigSensoriLambda.Valore, Basso(164));
        EXPECT_EQ(p.SegnaleGiriLambda.Valore, Basso(162));
        for (int sonda = 0; sonda < 2; ++sonda) {
            const ecu::ParametriSonda &s = p.SondaLambda[std::size_t(sonda)];
            const int r = 260 + 6 * sonda;
            EXPECT_EQ(s.ConfigSonda.ValoreSalvato, Basso(r));
            EXPECT_EQ(s.LambdaMin.Valore, lambda.Record(r + 1));
            EXPECT_EQ(s.LambdaMax.Valore, lambda.Record(r + 2));
            EXPECT_EQ(s.SogliaLL.Valore, lambda.Record(r + 3));
            EXPECT_EQ(s.SogliaLH.ValoreSalvato, lambda.Record(r + 4));
            if (!conDeformazione)
                continue;
            for (auto mappa : {ecu::MappaSonda::Ant, ecu::MappaSonda::Rit})
                for (int a = 0; a < 16; ++a)
                    for (int b = 0; b < 16; ++b) {
                        const auto &c = ecu::MappaDi(p, sonda, mappa)[std::size_t(a)][std::size_t(b)];
                        const int n = ecu::FileParametri::RecordDeformazione(sonda, int(mappa), a, b);
                        ASSERT_EQ(c.Valore, lambda.Record(n)) << "record " << n;
                        ASSERT_EQ(c.ValoreSalvato, lambda.Record(n)) << "record " << n;
                    }
        }
        if (!conDeformazione)
            return;
        for (int i = 0; i < 16; ++i) {
            EXPECT_EQ(p.AsseGiriDeformazione[std::size_t(i)].Valore, lambda.Record(993 + i));
            EXPECT_EQ(p.AsseMAPDeformazione[std::size_t(i)].ValoreSalvato, lambda.Record(1010 + i));
        }
    }

    ecusim::LambdaSimulata lambda{memoria};
    VideataLambdaFinta schermo;
};

TEST_F(LineaLambda, StartReadsFillTheRecords_ExitWritesStoredByteExact_SaveTouchesOnlyItsRecords)
{
    LeggoImmagine();
    ASSERT_TRUE(PrendoDatiFileLambda(Parametri()));
    ASSERT_TRUE(ecu::PrendoDatiFileDeformazione(Parametri()));
    const QList<QByteArray> prima = Records();
    const double asse16 = p.AsseGiriDeformazione[16].Valore;

    // The deformation screen's 68 reads, then the lambda screen's two.
    const auto deformazione = ecu::LetturaDeformazione();
    ASSERT_EQ(deformazione.size(), 68u);
    Leggo(shell::CodiceVideata::Deformazione, kline::stato().SequenzaMessaggi, deformazione);
    EXPECT_EQ(schermo.eventi, (std::vector<std::string>{"VisualizzoDati"}));
    EXPECT_EQ(ecu::statoDeformazione().BloccoMappa, -1);
    UgualeAllaCentralina(true);
    EXPECT_EQ(p.AsseGiriDeformazione[16].Valore, asse16);
    for (auto &s : p.SondaLambda)
        s.LambdaMin.Valore = s.LambdaMin.ValoreSalvato = 0;
    Leggo(shell::CodiceVideata::T_Lambda, kline::stato().CodaMessaggi, ecu::LetturaLambda());
    UgualeAllaCentralina(false);
    EXPECT_EQ(ecu::statoLive().SondaCorrente, 0);

    // Edits, then the exit writes: both probes' settings and the 64 rows, all code 237.
    auto &d = p.DeformazioneSonda;
    d[1].MappaRit[3][5].Valore = 40000;
    d[0].MappaAnt[2][7].Valore = -3;
    d[1].Config.Valore = int(d[1].Config.Valore) ^ 0x04;
    p.SondaLambda[1].ConfigSonda.Valore = d[1].Config.Valore;
    p.SondaLambda[1].LambdaMin.Valore = -100;
    lambda.scritture.clear();
    shell::stato().VideataAttiva = shell::CodiceVideata::Deformazione;
    MandoParametriLambda(0, 0, true, ecu::CodiceLambda::UscitaDeformazione);
    MandoParametriDeformazione(0, 2, false, ecu::CodiceLambda::UscitaDeformazione);
    ASSERT_TRUE(Avanzo([this] { return !schermo.eventi.empty() && schermo.eventi.back() == "Chiudo"; }));
    ASSERT_EQ(lambda.scritture.size(), 66);
    EXPECT_EQ(lambda.scritture[0], ecu::PayloadSondaLambda(p, 0, 0));
    EXPECT_EQ(lambda.scritture[1], ecu::PayloadSondaLambda(p, 1, 0));
    for (int i = 0; i < 64; ++i) {
        const int selettore = (i / 32) * 64 + ((i / 16) % 2) * 16 + i % 16;
        ASSERT_EQ(lambda.scritture[2 + i], ecu::PayloadRigaDeformazione(p, selettore, 0)) << i;
    }
    EXPECT_EQ(lambda.scritture[2 + 32 + 16 + 3].mid(3 + 10, 2), QByteArray("\x40\x9C", 2));
    EXPECT_EQ(lambda.Record(1848), -25536);
    EXPECT_EQ(lambda.Record(1027 + 32 + 7), -3);
    EXPECT_EQ(lambda.Record(267), -100);
    EXPECT_EQ(Basso(266), int(d[1].Config.Valore));

    // The ECU's word read back, saved into the block-read file.
    d[1].MappaRit[3][5].Valore = -25536;
    ASSERT_TRUE(SalvoTaratureLambda(Parametri()));
    ASSERT_TRUE(ecu::SalvoTaratureDeformazione(Parametri()));
    const QList<QByteArray> dopo = Records();
    ASSERT_EQ(dopo.size(), prima.size());
    std::set<int> scritti = {163, 481};
    for (int n = 260; n <= 270; ++n)
        if (n != 265)
            scritti.insert(n);
    for (int n = 1027; n <= 2050; ++n)
        scritti.insert(n);
    for (int n = 1; n <= dopo.size(); ++n) {
        if (!scritti.count(n)) {
            ASSERT_EQ(dopo[n - 1], prima[n - 1]) << "record " << n;
        } else if (n != 163 && n != 481) {
            ASSERT_EQ(dopo[n - 1].toInt(), lambda.Record(n)) << "record " << n;
        }
    }
    // Probe 2 is not fitted (163 = 0x19): the save clears its fault-code enable (bit 5); every
    // other fault-enable bit, that of probe 1, fitted and not changed, included, stays as read.
    EXPECT_EQ(dopo[480].toInt(), prima[480].toInt() & ~0x20);
    EXPECT_EQ(dopo[162].toInt(), Basso(163));
    EXPECT_EQ(dopo[1847], "-25536");
    for (int n : {267, 266, 1848, 1027 + 39})
        EXPECT_NE(dopo[n - 1], prima[n - 1]) << "record " << n;
    EXPECT_FALSE(ecu::ControlloCambiamentiLambda());
    EXPECT_FALSE(ecu::ControlloCambiamentiDeformazione());
}

} // namespace
