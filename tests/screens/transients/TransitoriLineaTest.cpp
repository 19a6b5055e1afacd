// The transient and release sets end to end: the real link on a fake line, the simulated ECU
// serving the sets at their records and the block reads of the working files. Both families'
// start reads store the ECU's sets; the working file saved and read back gives the same
// values and the same words; the writes built from them are the simulator's own bytes; a
// classic ECU without throttle sensor gets its reset writes at the end of the list.
#include "screens/sensors/AmbienteLinea.h"

#include "simulator/ImpiantoSimulato.h"
#include "simulator/LambdaSimulata.h"
#include "simulator/TransitoriSimulati.h"

#include "ecu/Videata.h"
#include "ecu/lambda/SetLambda.h"
#include "ecu/transients/FileTransitori.h"
#include "ecu/transients/SetTransitori.h"
#include "screens/transients/Transitori.h"

#include <string>
#include <vector>

using namespace screens;
using namespace provasensori;

namespace {

using Famiglia = ecusim::TransitoriSimulati::Famiglia;

// The transient screen's hooks: the resets put the neutral values into the records, as the
// screen's own resets do.
class VideataTranRilFinta final : public ecu::VideataParametri
{
public:
    std::vector<std::string> eventi;
    void VisualizzoDati() override { eventi.push_back("VisualizzoDati"); }
    void Chiudo(bool) override { eventi.push_back("Chiudo"); }
    void AzzeroTransitori() override
    {
        ecu::Parametri &p = ecu::parametri();
        for (int i = 0; i < 16; ++i) {
            p.SoglieTransitori[std::size_t(i)].Valore = 1000;
            p.PortateTransitori[std::size_t(i)].Valore = 0;
        }
        p.SoglieTranRil[0].Valore = -1;
        p.SoglieTranRil[2].Valore = p.SoglieTranRil[3].Valore = 1;
        p.SoglieTranRil[4].Valore = 100;
        eventi.push_back("AzzeroTransitori");
    }
    void AzzeroRilasci() override
    {
        ecu::Parametri &p = ecu::parametri();
        for (int i = 0; i < 16; ++i) {
            p.SoglieRilasci[std::size_t(i)].Valore = -1000;
            p.PortateRilasci[std::size_t(i)].Valore = 0;
        }
        p.SoglieTranRil[5].Valore = p.SoglieTranRil[7].Valore = p.SoglieTranRil[8].Valore = 1;
        p.SoglieTranRil[9].Valore = 100;
        eventi.push_back("AzzeroRilasci");
    }
};

class LineaTransitori : public AmbienteLinea
{
protected:
    void SetUp() override
    {
        AmbienteLinea::SetUp();
        ecu::statoTransitori().reset();
        ecu::RegistroBracciLambda(ecu::BracciLettura());
        ecu::RegistroBracciTransitori(ecu::BracciLettura());
        RegistroScrittureTranRil();
        ecu::ImpostoVideataInFronte(&schermo);
        kline::stato().VersioneSoftware = versione;
    }
    void TearDown() override
    {
        ecu::ImpostoScrittureTranRil({});
        ecu::statoTransitori().reset();
        AmbienteLinea::TearDown();
    }
    std::optional<QByteArray> SetSimulati(const QByteArray &r) override
    {
        if (auto risposta = transitori.Rispondo(r))
            return risposta;
        if (auto risposta = impianto.Rispondo(r))
            return risposta;
        if (auto risposta = lambda.Rispondo(r))
            return risposta;
        return AmbienteLinea::SetSimulati(r);
    }
    void ImpostoFamiglia(Famiglia f, int v)
    {
        Edizione(f == Famiglia::FilmModel ? QStringLiteral("V93M") : QStringLiteral("93"));
        versione = v;
        kline::stato().VersioneSoftware = v;
        transitori.Profilo(f);
    }
    // The transient screen's start reads, run to their end.
    void LetturaAvvio()
    {
        shell::stato().VideataAttiva = shell::CodiceVideata::TranRil;
        kline::ListaRichieste &lista = kline::stato().SequenzaMessaggi;
        lista.Svuoto();
        lista.PosizioneLista = 0;
        const auto voci = ecu::LetturaTranRil(shell::edizione().EdizioneV93M, versione);
        for (std::size_t i = 0; i < voci.size(); ++i) {
            lista.MessaggioLista[i] = voci[i].messaggio;
            lista.CodiceLista[i] = voci[i].codice;
            lista.TimeOutLista[i] = 2000;
        }
        serviziCoda().ImpostoMessaggioDifferito(lista.MessaggioLista[0], lista.CodiceLista[0], 2000, 100);
        ASSERT_TRUE(Avanzo([&lista] { return lista.PosizioneLista == -1; }));
    }
    // The data bytes of the simulator's read answer: what a write of the set must carry.
    QByteArray DatiSimulati(std::uint8_t lid)
    {
        const QByteArray risposta = *transitori.Rispondo(QByteArray(1, char(0x21)) + char(lid));
        return risposta.mid(lid == ecu::LidRitornoBenzina ? 5 : 2);
    }
    std::vector<std::uint8_t> Lid() const
    {
        if (shell::edizione().EdizioneV93M)
            return {0xD8, 0xC9, 0xD7, 0xDB};
        return {0xB0, 0xB1, 0xB2, 0xB3, 0xC9, 0xD7};
    }
    void ScrittureUgualiAllaCentralina()
    {
        for (std::uint8_t lid : Lid())
            EXPECT_EQ(ecu::PayloadTranRil(lid, p, ecu::statoTransitori(), 0, versione).mid(2).toHex(),
                      DatiSimulati(lid).toHex())
                << "set " << int(lid);
    }
    // The values of every record of the group, in one list.
    std::vector<double> Valori() const
    {
        std::vector<double> v;
        auto aggiungo = [&v](const auto &gruppo) {
            for (const auto &r : gruppo)
                v.push_back(r.Valore);
        };
        aggiungo(p.SoglieTransitori);
        aggiungo(p.PortateTransitori);
        aggiungo(p.SoglieRilasci);
        aggiungo(p.PortateRilasci);
        aggiungo(p.SoglieTranRil);
        aggiungo(p.DatiRitorno);
        aggiungo(p.ParametriTR);
        aggiungo(p.ParametriOL);
        for (double x : {p.AbilTransitori.Valore, p.AbilStrategiaOL.Valore, p.DeltaOL.Valore})
            v.push_back(x);
        return v;
    }

    // Reads the family's sets from the simulator, saves and reads back the working file, and
    // writes the sets back on leaving.
    void Giro(Famiglia famiglia, int v)
    {
        ImpostoFamiglia(famiglia, v);
        LeggoImmagine();
        LetturaAvvio();
        EXPECT_EQ(schermo.eventi, (std::vector<std::string>{"VisualizzoDati"}));
        EXPECT_EQ(kline::stato().CodiceRichiesta, -1);
        EXPECT_EQ(p.BreakpointGiri[16], 800 + 375 * 16);
        EXPECT_EQ(p.DatiRitorno[2].Valore, 246.8);
        EXPECT_EQ(p.DatiRitorno[8].ValoreMemorizzato, -150);
        EXPECT_EQ(p.DatiFreddo.Valore[2], 78.6);
        if (famiglia == Famiglia::Classica) {
            EXPECT_EQ(p.SoglieTransitori[15].Valore, 1000);
            EXPECT_EQ(p.PortateTransitori[3].ValoreFile, 10);
            EXPECT_EQ(p.SoglieTranRil[3].Valore, 7);
            EXPECT_EQ(p.SoglieRilasci[2].Valore, -70);
        } else {
            EXPECT_EQ(p.ParametriTR[6].Valore, 8000);
            EXPECT_EQ(p.ParametriTR[0].ValoreSalvato, -300);
            EXPECT_EQ(p.ParametriOL[0].Valore, 88);
            EXPECT_EQ(p.SondaLambda[0].LambdaMin.Valore, 100);
        }
        EXPECT_FALSE(ecu::ControlloCambiamentiTranRil());
        ScrittureUgualiAllaCentralina();

        // Saved into the block-read working file and read back: the file unchanged, the same
        // values (the file holds the throttle maximum and the cold start in whole units), the
        // same words.
        const std::vector<double> prima = Valori();
        const QList<QByteArray> file = Records();
        ASSERT_TRUE(ecu::SalvoTaratureTranRil(Parametri()));
        EXPECT_EQ(Records(), file);
        ecu::statoTransitori().reset();
        const QString mappe = cartella.file(QStringLiteral("MAPPA.TMP"));
        ASSERT_TRUE(PrendoDatiFileTranRil(Parametri(), mappe));
        std::vector<double> dopo = Valori();
        constexpr int SogliaTPS = 4 * 16 + 10;
        if (famiglia == Famiglia::Classica) {
            EXPECT_EQ(dopo[SogliaTPS], 50);
            dopo[SogliaTPS] = prima[SogliaTPS];
        }
        EXPECT_EQ(dopo, prima);
        EXPECT_EQ(p.DatiFreddo.Valore[2], 79);
        EXPECT_EQ(p.BreakpointGiri[0], ecu::FileRecord(mappe, ecu::FileRecord::Apertura::Lettura).Valore(30));
        ScrittureUgualiAllaCentralina();

        // The exit writes through the link: stored by the simulator as they were read.
        transitori.scritture.clear();
        schermo.eventi.clear();
        if (famiglia == Famiglia::Classica) {
            MandoTransitoriRilasci(ecu::CodiceTranRil::Uscita, 0, 0, 0);
            MandoDatiRitorno(ecu::CodiceTranRil::Uscita, 0, 4, 0);
            MandoDatiFreddo(ecu::CodiceTranRil::Uscita, 0, 5, 1);
        } else {
            MandoParametriTR(ecu::CodiceTranRil::Uscita, 0, 0, 0);
            MandoDatiRitorno(ecu::CodiceTranRil::Uscita, 0, 1, 0);
            MandoDatiFreddo(ecu::CodiceTranRil::Uscita, 0, 2, 0);
            MandoParametriOL(ecu::CodiceTranRil::Uscita, 0, 3, 1);
        }
        ASSERT_TRUE(Avanzo([this] { return !schermo.eventi.empty() && schermo.eventi.back() == "Chiudo"; }));
        const std::vector<std::uint8_t> lid = Lid();
        ASSERT_EQ(transitori.scritture.size(), qsizetype(lid.size()));
        for (std::size_t i = 0; i < lid.size(); ++i) {
            const QByteArray &w = transitori.scritture[qsizetype(i)];
            EXPECT_EQ(std::uint8_t(w[1]), lid[i]);
            EXPECT_EQ(w.mid(2).toHex(), DatiSimulati(lid[i]).toHex()) << "set " << int(lid[i]);
        }
    }

    int versione = 9;
    ecusim::TransitoriSimulati transitori{memoria, std::nullopt, [this] { return versione; }};
    ecusim::ImpiantoSimulato impianto;
    ecusim::LambdaSimulata lambda{memoria};
    VideataTranRilFinta schermo;
};

TEST_F(LineaTransitori, Classic_StartReadsStoreTheSets_FileRoundTrip_WritesAreTheEcusBytes)
{
    Giro(Famiglia::Classica, 9);
}

TEST_F(LineaTransitori, FilmModel_StartReadsStoreTheSets_FileRoundTrip_WritesAreTheEcusBytes)
{
    Giro(Famiglia::FilmModel, 24);
}

TEST_F(LineaTransitori, ClassicWithoutThrottleSensor_ListEndsWithTheFourResetWrites)
{
    ImpostoFamiglia(Famiglia::Classica, 9);
    transitori.Scrivo(163, 0x10);
    LetturaAvvio();
    ASSERT_TRUE(Avanzo([this] {
        return transitori.scritture.size() == 4 && kline::stato().CodaMessaggi.PosizioneLista == -1
               && kline::stato().CodiceRichiesta == -1;
    }));
    EXPECT_EQ(schermo.eventi, (std::vector<std::string>{"VisualizzoDati", "AzzeroTransitori", "AzzeroRilasci"}));
    auto ripetuto = [](const char *hex, int volte) { return QByteArray::fromHex(hex).repeated(volte); };
    const QByteArray attesi[] = {
        QByteArray::fromHex("3bb0") + ripetuto("ff7f", 16) + QByteArray::fromHex("ffff08000100020001290a"),
        QByteArray::fromHex("3bb1") + ripetuto("0004", 16),
        QByteArray::fromHex("3bb2") + ripetuto("0180", 16) + QByteArray::fromHex("010006000100020001"),
        QByteArray::fromHex("3bb3") + ripetuto("0004", 16),
    };
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(transitori.scritture[i].toHex(), attesi[i].toHex()) << i;
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(transitori.Record(417 + i), 32767);
        EXPECT_EQ(transitori.Record(449 + i), -32767);
    }
    // The ECU's values stay the saved copies: the exit asks whether to keep the reset.
    EXPECT_EQ(p.SoglieTransitori[0].ValoreSalvato, 40);
}

} // namespace
