// The light set end to end: the real link on a fake line, the simulated ECU's memory serving
// the enable byte and the light set; a stub MappaLight view in front through its start reads
// to each opening, a phase-end write arriving byte for byte and moving the run on, and the
// line read from the ECU saved into the working files and read back.
#include "AmbienteLight.h"
#include "ecu/LineaLink.h"
#include "support/TempFolder.h"

#include "simulator/LightSimulata.h"
#include "simulator/Memoria.h"

#include "ecu/CollegamentoLink.h"
#include "ecu/FileLavoro.h"
#include "ecu/light/FileLight.h"
#include "link/Collegamento.h"
#include "screens/automapping/ScrittureLight.h"

#include <memory>
#include <ostream>

using namespace screens;
using namespace provalight;
namespace C = ecu::CodiceLight;

namespace {

constexpr int Passo = 20;   // ms of the fake clock per step

class LineaLight : public AmbienteLight
{
protected:
    void SetUp() override
    {
        AmbienteLight::SetUp();
        screens::ImpostoServiziCoda(nullptr);     // the link's write queue
        kline::agganci().reset();
        kline::CancelloGestori();
        ecu::CollegoAlLink();
        shell::stato().PercorsoApp = cartella.path();
        provaimpianto::CreoFileLavoro(cartella);
        linea = std::make_unique<ecutest::LineaLink>(orologio, QByteArray("\x3E", 1), 1000);
        InFronte(mappa, shell::CodiceVideata::MappaLight);
    }
    void TearDown() override
    {
        linea.reset();
        kline::CancelloGestori();
        kline::agganci().reset();
        AmbienteLight::TearDown();
    }

    bool Avanzo(const std::function<bool()> &fine, int passi = 500)
    {
        return linea->AvanzoFinche(fine, passi, Passo, [this](const QByteArray &r) -> std::optional<QByteArray> {
            if (auto risposta = light.Rispondo(r))
                return risposta;
            if (auto risposta = memoria.Servo(r))
                return risposta;
            if (r == QByteArray("\x3E", 1))
                return QByteArray("\x7E\x00", 2);
            return std::nullopt;
        });
    }
    // The screen's start reads as MappaLight's load lists them, started.
    void AvvioLetture()
    {
        kline::ListaRichieste &l = kline::stato().SequenzaMessaggi;
        l.Svuoto();
        l.MessaggioLista[0] = Hex("21bc40");
        l.MessaggioLista[1] = Hex("21d0");
        l.CodiceLista[0] = l.CodiceLista[1] = C::LetturaMappaLight;
        l.PosizioneLista = 0;
        kline::ImpostoMessaggioDifferito(l.MessaggioLista[0], C::LetturaMappaLight, 2000, 100);
    }
    QString Traccia() const { return QString::fromLatin1(QByteArrayList(linea->Lette).join(" ").toHex(' ')); }
    QList<QByteArray> Scritture() const
    {
        QList<QByteArray> s;
        for (const QByteArray &r : linea->Lette)
            if (r.startsWith('\x3B'))
                s << r;
        return s;
    }
    QString Parametri() const { return cartella.file(QStringLiteral("ORBMAPPA.TMP")); }
    QString Mappe() const { return cartella.file(QStringLiteral("MAPPA.TMP")); }

    testsupport::TempFolder cartella;
    ecusim::MemoriaEcu memoria;
    ecusim::LightSimulata light{memoria};
    std::unique_ptr<ecutest::LineaLink> linea;
};

struct CasoApertura
{
    const char *nome;
    const char *record2;
    int record164;
    ecu::AperturaMappaLight apertura;
};

void PrintTo(const CasoApertura &c, std::ostream *os)
{
    *os << c.nome;
}

class AperturaLinea : public LineaLight, public ::testing::WithParamInterface<CasoApertura>
{
};

TEST_P(AperturaLinea, StartReadsInOrder_EndInTheOpeningTheSetCalls)
{
    const CasoApertura &c = GetParam();
    ecu::FileRecord(Parametri()).Scrivo(2, c.record2);
    memoria.ScrivoParola(ecusim::MemoriaEcu::IndirizzoRecord(164), std::uint16_t(c.record164));
    memoria.abilitazione = 0x0A;
    ASSERT_TRUE(ecu::LeggoParametriLight(Parametri(), Mappe()));
    AvvioLetture();
    ASSERT_TRUE(Avanzo([this] { return !mappa.aperture.empty(); })) << Traccia().toStdString();
    EXPECT_EQ(mappa.aperture, std::vector<ecu::AperturaMappaLight>{c.apertura});
    EXPECT_EQ(linea->Lette.mid(0, 2), (QList<QByteArray>{Hex("21bc40"), Hex("21d0")})) << Traccia().toStdString();
    EXPECT_EQ(p.AbilArricchimento[0].Valore, 0);
    EXPECT_EQ(p.AbilArricchimento[1].ValoreSalvato, 1);
    EXPECT_EQ(Slot(ecu::SlotLight::M).Valore, 70000);
    EXPECT_EQ(Slot(ecu::SlotLight::Q).Valore, -100000);
    EXPECT_EQ(s.FaseLight, c.apertura == ecu::AperturaMappaLight::Pronta ? 1 : 0);
    EXPECT_EQ(kline::stato().CodiceRichiesta, -1);
    // The link goes on with its periodic request only.
    Avanzo([] { return false; }, 100);
    for (const QByteArray &r : linea->Lette.mid(2))
        EXPECT_EQ(r, QByteArray("\x3E", 1));
}

INSTANTIATE_TEST_SUITE_P(Stati, AperturaLinea,
                         ::testing::Values(CasoApertura{"Refused", "000001", 0x22, ecu::AperturaMappaLight::Rifiutata},
                                           CasoApertura{"Ready", "000000", 0x22, ecu::AperturaMappaLight::Pronta},
                                           CasoApertura{"NoMapSensor", "000000", 0x20, ecu::AperturaMappaLight::SenzaMAP}),
                         [](const auto &info) { return std::string(info.param.nome); });

TEST_F(LineaLight, PhaseEndWrite_CorrectionThenLineByteForByte_TheRunGoesOnToGas)
{
    memoria.ScrivoParola(ecusim::MemoriaEcu::IndirizzoRecord(163), 0x19);
    memoria.ScrivoParola(ecusim::MemoriaEcu::IndirizzoRecord(164), 0x22);
    AvvioLetture();
    ASSERT_TRUE(Avanzo([this] { return !mappa.aperture.empty(); })) << Traccia().toStdString();
    // The petrol fit changed the line.
    Slot(ecu::SlotLight::M).Valore = 8000;
    Slot(ecu::SlotLight::Q).Valore = -1600;
    MandoCorrezioneLight(90, C::FineFase, 1024);
    ASSERT_TRUE(Avanzo([this] { return s.FaseLight == 100; })) << Traccia().toStdString();
    const QList<QByteArray> scritture = Scritture();
    ASSERT_EQ(scritture.size(), 2) << Traccia().toStdString();
    EXPECT_EQ(scritture[0].toHex(' '), Hex("3b7c0004").toHex(' '));
    EXPECT_EQ(scritture[1].toHex(' '), Hex("3bd0" "401f0000" "c0f9ffff" "5e01" "3e06" "1922").toHex(' '));
    EXPECT_EQ(light.M(), 8000u);
    EXPECT_EQ(light.Q(), -1600);
    EXPECT_EQ(light.fattoreCorrezione, 1024);
    ASSERT_EQ(mappa.passi.size(), 1u);
    EXPECT_STREQ(mappa.passi[0].segnalazione, "SEGNALAZIONE.3");
    EXPECT_TRUE(mappa.Ha("PulsantiA"));
    EXPECT_EQ(kline::stato().CodiceRichiesta, -1);
    EXPECT_TRUE(kline::stato().PossoInviare);
}

TEST_F(LineaLight, TheLineReadFromTheEcu_SavedIntoTheWorkingFiles_ReopensEqual_AsABlockReadWouldWriteIt)
{
    memoria.ScrivoParola(ecusim::MemoriaEcu::IndirizzoRecord(164), 0x22);
    AvvioLetture();
    ASSERT_TRUE(Avanzo([this] { return !mappa.aperture.empty(); })) << Traccia().toStdString();
    ASSERT_TRUE(ecu::SalvoParametriLight(Parametri(), Mappe(), false));
    for (int s : {ecu::SlotLight::M, ecu::SlotLight::Q, ecu::SlotLight::TonMin})
        Slot(s).Valore = Slot(s).ValoreSalvato = 0;
    ASSERT_TRUE(ecu::LeggoParametriLight(Parametri(), Mappe()));
    EXPECT_EQ(Slot(ecu::SlotLight::M).Valore, 70000);
    EXPECT_EQ(Slot(ecu::SlotLight::Q).Valore, -100000);
    EXPECT_EQ(Slot(ecu::SlotLight::TonMin).Valore, 350);
    // The records hold the ECU's words in the block read's signed form.
    for (int n = ecu::RecordLight::MAlta; n <= ecu::RecordLight::TonMin; ++n) {
        const auto parola = memoria.Parola(ecusim::MemoriaEcu::IndirizzoRecord(n));
        EXPECT_EQ(ecu::FileRecord(Parametri(), ecu::FileRecord::Apertura::Lettura).Valore(n), double(std::int16_t(parola)))
            << n;
    }
}

} // namespace
