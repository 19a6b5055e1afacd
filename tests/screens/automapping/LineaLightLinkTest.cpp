// The light set end to end: the real link on a fake line, the simulated ECU's memory serving
// the enable byte and the light set; a stub MappaLight view in front through its start reads
// to each opening, a phase-end write arriving byte for byte and moving the run on, and the
// line read from the ECU saved into the working files and read back; the two light-mapping
// live records polled on both screens.
#include "LineaLight.h"

#include "ecu/FileLavoro.h"
#include "ecu/automapping/DatiLight.h"
#include "ecu/automapping/FileLight.h"
#include "ecu/live/CollegamentoLive.h"
#include "ecu/live/DatiLive.h"
#include "ecu/live/InterpretoDatiTempoReale.h"
#include "kline/Richieste.h"
#include "kline/Trama.h"
#include "platform/forms/Units.h"
#include "kline/Collegamento.h"
#include "screens/automapping/ScrittureLight.h"

#include <QFile>

#include <cmath>
#include <memory>
#include <ostream>

using namespace screens;
using namespace provalight;
namespace C = ecu::CodiceLight;

namespace {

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
    memoria.ImpostoAbilitazione(0x0A);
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

// The light screens' periodic list: the two live records every 250 ms, answered by the
// simulated ECU from its worked sample with byte 164 and the thresholds of its image.
class LineaLiveLight : public LineaLight
{
protected:
    void SetUp() override
    {
        LineaLight::SetUp();
        shell::ImpostoEdizione(QStringLiteral("V93M"));
        shell::stato().Lingua = QStringLiteral("INGLESE");
        QFile::copy(QStringLiteral(CARTELLA_DATI "/INGLESE.L93"), cartella.file(QStringLiteral("INGLESE.L93")));
        ecu::statoLive().reset();
        ecu::InizializzoCanali();
        ecu::CollegoDatiLive();
        ecu::PreparoDatiLight();
        // The worked sample's installation bytes and thresholds, which the live records report
        // from the image: the three sensors of byte 163 fitted, the MAP sensor present.
        for (auto [record, valore] : {std::pair{161, 0x00}, {163, 0x38}, {164, 0x22}, {203, 562}, {204, 30}, {217, 500}, {222, 509}})
            memoria.ScrivoParola(ecusim::MemoriaEcu::IndirizzoRecord(record), std::uint16_t(valore));
        live.copione = [this](int) { return light.Applico(ecusim::ValoriLight()); };
        auto &k = kline::stato();
        k.MessaggiCiclici[0] = kline::CreoTrama(Hex("21a8"));
        k.MessaggiCiclici[1] = kline::CreoTrama(Hex("21a9"));
        k.MessaggiCiclici[2].clear();
        k.IntervalloCiclico = 250;
    }
    int Lette(const char *richiesta) const { return int(linea->Lette.count(Hex(richiesta))); }
};

TEST_F(LineaLiveLight, MappaLight_TheWorkedPairShown_TheMapBoxClosedByTheEcusByte164)
{
    // No MAP sensor in the image: the box waits; the line written with the sensor declared
    // (bit 1 of byte 164) is reported by the next 0xA8, which closes it.
    memoria.ScrivoParola(ecusim::MemoriaEcu::IndirizzoRecord(164), 0x20);
    mappa.boxNoMappa = true;
    ASSERT_TRUE(Avanzo([this] { return !mappa.datiA8.empty(); })) << Traccia().toStdString();
    EXPECT_FALSE(mappa.Ha("ChiudoBoxNoMappa"));
    ASSERT_EQ(light.Rispondo(Hex("3bd0" "70110100" "6079feff" "5e01" "3e06" "38" "22")), Hex("7bd0"));
    const std::size_t n = mappa.datiA8.size();
    ASSERT_TRUE(Avanzo([&] { return mappa.datiA8.size() > n && !mappa.datiA9.empty(); })) << Traccia().toStdString();
    const DatiA8MappaLight &a8 = mappa.datiA8.back();
    EXPECT_EQ(a8.DatoDC[0], QStringLiteral("2000"));
    EXPECT_EQ(a8.DatoDC[1], QStringLiteral("12.29"));
    EXPECT_EQ(a8.DatoDC[2], QStringLiteral("20.5"));
    EXPECT_EQ(a8.Datoig, QStringLiteral("12.80"));
    EXPECT_TRUE(mappa.Ha("ChiudoBoxNoMappa"));
    const DatiA9Light &a9 = mappa.datiA9.back();
    EXPECT_EQ(a9.DatoTT2[2]->testo, QStringLiteral("3"));
    EXPECT_EQ(a9.DatoTT2[2]->colore->sfondo, platform::colour::Green);
    EXPECT_EQ(a9.DatoTT2[4]->colore->sfondo, platform::colour::Yellow);
    EXPECT_EQ(a9.DatoTT2[1]->testo, QStringLiteral("Switch on gas"));
    EXPECT_EQ(a9.DatoTT2[0]->testo, QStringLiteral("1100"));
    EXPECT_EQ(a9.DatoTT2[0]->colore->sfondo, platform::colour::Green);
    EXPECT_EQ(a9.DatoTT2[3]->colore->sfondo, platform::colour::Green);
    EXPECT_EQ(a9.BarraTT2[1], 100.0);
    EXPECT_EQ(a9.BarraTT2[0], 50.0) << "15 of the 30 delay steps of record 204";
    EXPECT_EQ(mappa.celle, std::vector<int>{2});
    EXPECT_NEAR(Slot(ecu::SlotLight::PrimaSoglia).Valore, 35.44, 0.01);
    EXPECT_EQ(Slot(ecu::SlotLight::PrimaSoglia + 2).Valore, 500);
    EXPECT_TRUE(kline::stato().PossoInviare);
}

TEST_F(LineaLiveLight, MappaLight_OpeningLists_StartReadsThenTheLiveRecordsInTurn)
{
    auto &k = kline::stato();
    k.MessaggiCiclici.fill({});
    k.MessaggiCiclici[0] = kline::CreoTrama(Hex("3e"));
    AvvioLettureMappaLight();
    ASSERT_TRUE(Avanzo([this] { return !mappa.aperture.empty() && mappa.datiA9.size() >= 2; }))
        << Traccia().toStdString();
    EXPECT_EQ(mappa.aperture, std::vector<ecu::AperturaMappaLight>{ecu::AperturaMappaLight::Pronta});
    const QList<QByteArray> attese = {Hex("21bc40"), Hex("21d0"), Hex("21a8"), Hex("21a9"), Hex("21a8"), Hex("21a9")};
    EXPECT_EQ(linea->Lette.mid(0, 6), attese) << Traccia().toStdString();
    EXPECT_FALSE(mappa.datiA8.empty());
}

TEST_F(LineaLiveLight, ModiLight_AtTenSecondsTheChartWindowStartsAt50_TheSwitchFollowsItsCommand)
{
    InFronte(modi, shell::CodiceVideata::ModiLight);
    modi.Apro();
    // Each 0xA8 answer is a point at its measured time: the first past 10 s (100 periods of
    // 100 ms, the chart's width) moves the window on by half.
    ASSERT_TRUE(Avanzo([this] { return ecu::statoLive().CampioneVideata >= 100; }, 3000)) << Traccia().toStdString();
    EXPECT_EQ(ecu::statoLive().InizioFinestra, 50);
    EXPECT_EQ(modi.lambda.Conto("scorro"), 1);
    EXPECT_EQ(modi.benzina.Conto("scorro"), 1);
    EXPECT_EQ(Lette("21a8"), ecu::statoLive().IndiceCampioniRecenti + 1) << "one point an answer";
    EXPECT_GE(Lette("21a9"), Lette("21a8") - 1);
    EXPECT_EQ(modi.celle, std::vector<int>{2}) << "state 70 once, then unchanged";
    EXPECT_EQ(modi.datiA9.back().DatoTT2[1]->testo, QStringLiteral("Switch on gas"));

    // The changeover command moves the switch the next 0xA9 reports.
    light.Rispondo(Hex("3bce00"));
    const std::size_t n = modi.datiA9.size();
    ASSERT_TRUE(Avanzo([&] { return modi.datiA9.size() > n; })) << Traccia().toStdString();
    EXPECT_EQ(modi.datiA9.back().DatoTT2[1]->testo, QStringLiteral("Switch on petrol"));
    EXPECT_EQ(modi.datiA9.back().DatoTT2[1]->colore->sfondo, platform::colour::Red);
}

// A whole run on the simulated ECU's road: the engine on the 0xA8 arm of a stub MappaLight
// view, the installer's START done by the test as the screen does it, the car driven from stop
// to stop and switched to gas with the changeover command; the time-out step of the screen
// (suspending the run) registered as the screen registers it.
class CorsaLight : public LineaLight
{
protected:
    void SetUp() override
    {
        LineaLight::SetUp();
        ecu::statoLive().reset();
        ecu::InizializzoCanali();
        ecu::CollegoDatiLive();
        ecu::PreparoDatiLight();
        kline::RegistroPassiVideata(shell::CodiceVideata::MappaLight, {[](int) { ecu::SospendoPerTimeOut(); }, {}, {}});
        memoria.ScrivoParola(ecusim::MemoriaEcu::IndirizzoRecord(164), 0x22);
        light.ImpostoLinea(2048, -1000, 350);
        light.strada.Avvio();
        live.copione = [this](int) { return light.Applico(ecusim::ValoriLight()); };
        auto &k = kline::stato();
        k.MessaggiCiclici[0] = kline::CreoTrama(Hex("21a8"));
        k.MessaggiCiclici[1].clear();
        k.IntervalloCiclico = 250;
        AvvioLetture();
    }

    bool Corro(const std::function<bool()> &fine) { return Avanzo(fine, 5000); }
    // START of the point the run waits for, as the screen's START does it: the point and the
    // later ones cleared, the state on to sampling, the loop's side changes forgotten and, on
    // gas, its window and stable error (at the gas idle point also the factor) reset.
    void Start()
    {
        const int fase = s.FaseLight;
        const auto azzero = [](ecu::AcquisizioneLight &a, int k) {
            const auto i = std::size_t(k);
            a.Campioni[i] = a.MAP[i] = a.Giri[i] = a.Portata[i] = a.TON[i] = 0;
            a.Acquisito[i] = false;
        };
        const int primoBenzina = fase == 1 ? 0 : fase == 5 ? 1 : fase == 8 ? 2 : 3;
        for (int k = primoBenzina; k < 3; ++k)
            azzero(s.AcquisizioniBenzina, k);
        const int ultimoGas = fase <= 100 ? 2 : fase == 110 ? 1 : 0;
        for (int k = ultimoGas; k >= 0; --k)
            azzero(s.AcquisizioniGas, k);
        s.InversioniLight = 0;
        s.DirezionePrecedenteLight = -1;
        if (fase >= 100) {
            s.TempoFase = -1;
            s.ErroreStabileLight = 0;
            if (fase == 120)
                s.FattoreCorrezioneLight = 1024;
        }
        s.FaseLight = fase == 1 ? 3 : fase + (fase < 100 ? 1 : 2);
    }
    // The car at the next stop, the loop settled there (the error shown within the maximum),
    // then START; true once the point is complete.
    bool Punto(int attesa, int dopo)
    {
        if (!Corro([&] {
                return s.FaseLight == attesa
                       && (attesa < 100 || (!mappa.errore.isEmpty() && std::abs(mappa.errore.toDouble()) <= 5));
            }))
            return false;
        Start();
        return Corro([&] { return s.FaseLight == dopo; });
    }
    // The whole run from the petrol idle point; stops early when a step does not come.
    bool Corsa()
    {
        if (!Corro([this] { return s.FaseLight == 1; }) || !Punto(1, 5))
            return false;
        light.strada.Prossima();
        if (!Punto(5, 8))
            return false;
        light.strada.Prossima();
        if (!Punto(8, 90) || !Corro([this] { return s.FaseLight == 100; }))
            return false;
        light.Rispondo(Hex("3bce01"));      // the installer switches to gas
        light.strada.Prossima();
        if (!Punto(100, 110))
            return false;
        light.strada.Prossima();
        if (!Punto(110, 120))
            return false;
        light.strada.Prossima();
        return Punto(120, 0);
    }

    // The line the run must write, worked out from the road: petrol times a + b x MAP at the
    // stops; on gas the loop settles on the true factor, so a gas point's flow is the current
    // line's flow at the petrol time times FattoreVero / 1024; after the accelerated point the
    // line runs through it and the zero-flow point, then through the complete points.
    struct Retta
    {
        double m, q;
    };
    Retta AttesaDallaStrada() const
    {
        const ecusim::StradaLight &r = light.strada;
        const double k = r.fattoreVero / 1024, e = 256;
        const double t2 = r.TempoBenzina(400), t1 = r.TempoBenzina(600), t0 = r.TempoBenzina(300);
        Retta l{2048, -1000};
        const auto qd = [&](double t) { return k * (t * l.m / e + l.q); };
        const auto minimiQuadrati = [&](std::vector<std::pair<double, double>> punti) {
            double n = 0, sx = 0, sy = 0, sxy = 0, sxx = 0;
            for (auto [x, y] : punti) {
                n += 1, sx += x, sy += y, sxy += x * y, sxx += x * x;
            }
            const double d = sx * sx - n * sxx;
            l = {e * (sx * sy - n * sxy) / d, (sxy * sx - sy * sxx) / d};
        };
        const double y2 = qd(t2);
        const double zero = std::max(500 / 6.510417, std::min(e * -l.q / l.m, t2 / 2));
        minimiQuadrati({{t2, y2}, {zero, 0}});
        const double y1 = qd(t1);
        minimiQuadrati({{t2, y2}, {t1, y1}});
        const double y0 = qd(t0);
        minimiQuadrati({{t2, y2}, {t1, y1}, {t0, y0}});
        return l;
    }
    QList<QByteArray> Scritte(char lid) const
    {
        QList<QByteArray> w;
        for (const QByteArray &r : light.scritture)
            if (r[1] == lid)
                w << r;
        return w;
    }
};

TEST_F(CorsaLight, AScriptedDrive_RunsToTheEnd_ItsLastLineIsTheOneWorkedOutFromTheRoad)
{
    ASSERT_TRUE(Corsa()) << "stopped in state " << s.FaseLight << ": " << Traccia().right(600).toStdString();
    EXPECT_EQ(mappa.segnalazione1, QStringLiteral("SEGNALAZIONE.6"));
    EXPECT_EQ(s.PendenzaLight, 2.56);
    const Retta attesa = AttesaDallaStrada();
    EXPECT_EQ(light.M(), std::uint32_t(std::nearbyint(attesa.m))) << attesa.m;
    EXPECT_EQ(light.Q(), std::int32_t(std::nearbyint(attesa.q))) << attesa.q;
    EXPECT_EQ(light.TonMin(), 768) << "the gas idle point's petrol time";
    EXPECT_EQ(light.fattoreCorrezione, 1024);
    const QList<QByteArray> correzioni = Scritte('\x7C');
    ASSERT_FALSE(correzioni.isEmpty());
    EXPECT_EQ(correzioni.back(), Hex("3b7c0004"));
    EXPECT_TRUE(correzioni.contains(Hex("3b7c4c04"))) << "the loop settled on 1100";
    EXPECT_EQ(Scritte('\xD0').size(), 4) << "the initial gas write and one after each gas point";
    ASSERT_TRUE(s.TOnMinCutOffLight.has_value());
    EXPECT_GT(*s.TOnMinCutOffLight, 0);
    EXPECT_EQ(mappa.PuntoDi(FramePunti::Gas, 0).colore, platform::colour::Green);
    EXPECT_GE(linea->Lette.count(Hex("21a8")), 300) << "six points of 50 samples";
}

TEST_F(CorsaLight, WithBoundedNoise_TheRunStillEnds_TheLineNearTheWorkedOne)
{
    light.strada.rumore = 3;
    ASSERT_TRUE(Corsa()) << "stopped in state " << s.FaseLight << ": " << Traccia().right(600).toStdString();
    EXPECT_EQ(mappa.segnalazione1, QStringLiteral("SEGNALAZIONE.6"));
    EXPECT_EQ(light.fattoreCorrezione, 1024);
    const Retta attesa = AttesaDallaStrada();
    EXPECT_NEAR(light.M(), attesa.m, 0.05 * attesa.m);
    EXPECT_NEAR(s.PendenzaLight, 2.56, 0.1);
}

TEST_F(CorsaLight, ACorrectionWriteLostMidGasPoint_TheRunResumesAtThatPointOnceTheLinkIsBack)
{
    ASSERT_TRUE(Corro([this] { return s.FaseLight == 1; }));
    ASSERT_TRUE(Punto(1, 5));
    light.strada.Prossima();
    ASSERT_TRUE(Punto(5, 8));
    light.strada.Prossima();
    ASSERT_TRUE(Punto(8, 90));
    ASSERT_TRUE(Corro([this] { return s.FaseLight == 100; }));
    light.Rispondo(Hex("3bce01"));
    light.strada.Prossima();
    ASSERT_TRUE(Punto(100, 110));
    light.strada.Prossima();
    ASSERT_TRUE(Corro([this] { return s.FaseLight == 110 && mappa.errore == QStringLiteral("0.00"); }));
    Start();
    ASSERT_TRUE(Corro([this] { return s.AcquisizioniGas.Campioni[1] >= 20; }));
    // The next correction write goes unanswered.
    int silenzi = 1;
    linea->Muta = [&silenzi](const QByteArray &r) { return r.startsWith("\x3B\x7C") && silenzi-- > 0; };
    ASSERT_TRUE(Corro([this] { return s.FaseLight == 131; })) << Traccia().right(600).toStdString();
    EXPECT_EQ(s.FaseLightPrecedente, 113);
    const int scritteCorrezione = int(Scritte('\x7C').size());
    // Back on the link the lost write goes again and the run resumes at the gas point with
    // loads: the line with no correction, then waiting there.
    ASSERT_TRUE(Corro([this] { return s.FaseLight == 110; })) << Traccia().right(600).toStdString();
    ASSERT_FALSE(mappa.passi.empty());
    EXPECT_STREQ(mappa.passi.back().segnalazione, "SEGNALAZIONE.4");
    EXPECT_TRUE(std::find(mappa.segnalazioni1.begin(), mappa.segnalazioni1.end(), QStringLiteral("SEGNALAZIONE.7"))
                != mappa.segnalazioni1.end());
    EXPECT_FALSE(s.AcquisizioniGas.Acquisito[1]);
    // The lost correction went again by itself, then the resumption wrote no correction.
    const QList<QByteArray> dopo = Scritte('\x7C').mid(scritteCorrezione);
    ASSERT_EQ(dopo.size(), 2) << Traccia().right(600).toStdString();
    EXPECT_EQ(dopo[0], Hex("3b7c4c04"));
    EXPECT_EQ(dopo[1], Hex("3b7c0004"));
    // The run goes on from there to its end, with the same line.
    ASSERT_TRUE(Punto(110, 120));
    light.strada.Prossima();
    ASSERT_TRUE(Punto(120, 0));
    EXPECT_EQ(mappa.segnalazione1, QStringLiteral("SEGNALAZIONE.6"));
    const Retta attesa = AttesaDallaStrada();
    EXPECT_EQ(light.M(), std::uint32_t(std::nearbyint(attesa.m)));
    EXPECT_EQ(light.Q(), std::int32_t(std::nearbyint(attesa.q)));
}

} // namespace
