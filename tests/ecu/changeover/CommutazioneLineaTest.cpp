// End to end on the fake line: each start read of the tank, changeover and actuator-test sets
// goes out framed, the simulated ECU answers from its memory image, the dispatcher hands the
// answer to the arm, and the list ends on a stub screen with the ECU's values in the records.
// Also the simulated sets themselves: read from and written to the records of the memory
// image, so that a block read and a set read agree.
#include "AmbienteCommutazione.h"
#include "../LineaLink.h"
#include "../../simulator/CommutazioneSimulata.h"

#include "ecu/CollegamentoLink.h"
#include "ecu/changeover/BracciCommutazione.h"
#include "kline/Collegamento.h"
#include "kline/StatoLink.h"

#include <memory>

using namespace ecu;
using namespace provacommutazione;

namespace {

constexpr int Passo = 20;

class CommutazioneLinea : public AmbienteCommutazione
{
protected:
    void SetUp() override
    {
        AmbienteCommutazione::SetUp();
        kline::stato().reset();
        kline::CancelloGestori();
        CollegoAlLink();
        RegistroBracciCommutazione(BracciLettura());
        linea = std::make_unique<ecutest::LineaLink>(orologio, QByteArray("\x3E", 1), 1000);
    }
    void TearDown() override
    {
        linea.reset();
        kline::CancelloGestori();
        kline::stato().reset();
        AmbienteCommutazione::TearDown();
    }

    // The screen's start read as entry 0 of the start list, then the list's end, sent at the
    // next tick; steps until the list has ended.
    bool Leggo(std::uint8_t lid, int codice)
    {
        auto &l = kline::stato().SequenzaMessaggi;
        l.Svuoto();
        l.MessaggioLista[0] = QByteArray(1, char(0x21)) + char(lid);
        l.CodiceLista[0] = codice;
        l.PosizioneLista = 0;
        kline::ImpostoMessaggioDifferito(l.MessaggioLista[0], codice, 2000, 100);
        videata.eventi.clear();
        return linea->AvanzoFinche([this] { return videata.Ha("Abilito"); }, 200, Passo,
                                   [this](const QByteArray &r) -> std::optional<QByteArray> {
                                       if (r == QByteArray("\x3E", 1))
                                           return QByteArray("\x7E\x00", 2);
                                       return set.Rispondo(r, estesa);
                                   });
    }
    void FineLista() const
    {
        EXPECT_EQ(kline::stato().CodiceRichiesta, -1);
        EXPECT_EQ(kline::stato().SequenzaMessaggi.PosizioneLista, -1);
        EXPECT_TRUE(kline::stato().PossoInviare);
        EXPECT_FALSE(kline::stato().TimeOutReq.enabled());
        EXPECT_TRUE(videata.Ha("VisualizzoDati"));
    }

    ecusim::MemoriaEcu memoria;
    ecusim::CommutazioneSimulata set{memoria};
    bool estesa = false;
    std::unique_ptr<ecutest::LineaLink> linea;
};

} // namespace

TEST_F(CommutazioneLinea, TankRead_TheEcuSetInTheRecords_ListEnded)
{
    set.Scrivo(161, 0x0001);
    ASSERT_TRUE(Leggo(LidSerbatoio, CodiceLetturaSerbatoio));
    FineLista();
    EXPECT_TRUE(videata.Ha("SetLetto 182"));
    EXPECT_EQ(p.PuntiSerbatoio[PuntoVuoto].Millivolt.Valore, 45);
    EXPECT_EQ(p.PuntiSerbatoio[PuntoPieno].Millivolt.Valore, 990);
    EXPECT_EQ(p.PuntiSerbatoio[PuntoPieno].Percentuale.Valore, 100);
    EXPECT_EQ(p.PuntiSerbatoio[6].Percentuale.ValoreSalvato, 85);
    EXPECT_EQ(p.ParametriSerbatoio[ElementoSerbatoio::CopiaTipoImpianto].Valore, 1);
    // The same set written back is what the ECU holds.
    EXPECT_EQ(PayloadSerbatoio(p, 0).mid(2), set.Rispondo(QByteArray("\x21\xB6", 2), false)->mid(2, 18));
}

TEST_F(CommutazioneLinea, ChangeoverRead_NormalAndLongLayout_ListEnded)
{
    ASSERT_TRUE(Leggo(LidCommutazione, CodiceLetturaCommutazione));
    FineLista();
    EXPECT_FALSE(commutazione().CommutazioneEstesa);
    EXPECT_DOUBLE_EQ(p.ParametriCommutazione[17].Valore, 90.0);
    EXPECT_EQ(p.ParametriCommutazione[3].Valore, 10);
    EXPECT_EQ(PayloadCommutazione(p, commutazione(), 0, true).mid(2),
              set.Rispondo(QByteArray("\x21\xC3", 2), false)->mid(2));

    estesa = true;
    set.Scrivo(ecusim::CommutazioneSimulata::RecordPercentuale, 150);
    ASSERT_TRUE(Leggo(LidCommutazione, CodiceLetturaCommutazione));
    FineLista();
    EXPECT_TRUE(commutazione().CommutazioneEstesa);
    EXPECT_EQ(p.ParametriCommutazione[17].Valore, 150);
    EXPECT_EQ(p.ParametriCommutazione[17].Massimo, 199);
    EXPECT_EQ(PayloadCommutazione(p, commutazione(), 0, true).size(), 2 + 44);
}

TEST_F(CommutazioneLinea, ActuatorSettingsRead_OnTheActuatorTest_ListEnded)
{
    shell::stato().VideataAttiva = shell::CodiceVideata::TestAttuatori;
    set.numeroIniettori = 6;
    set.ritardo = 31;
    ASSERT_TRUE(Leggo(LidTestAttuatori, CodiceLetturaTest));
    FineLista();
    EXPECT_EQ(stato().NumeroIniettoriTest, 6);
    EXPECT_EQ(testAttuatori().MascheraIniettori, 0x3F);
    EXPECT_EQ(testAttuatori().RitardoAttuatoriIniziale, 3);
}

TEST_F(CommutazioneLinea, ShortAnswerOnTheLine_TheTimeOutPathDropsTheLink)
{
    auto &l = kline::stato().SequenzaMessaggi;
    l.Svuoto();
    l.MessaggioLista[0] = QByteArray("\x21\xB6", 2);
    l.CodiceLista[0] = CodiceLetturaSerbatoio;
    l.PosizioneLista = 0;
    kline::ImpostoMessaggioDifferito(l.MessaggioLista[0], CodiceLetturaSerbatoio, 2000, 100);
    const bool caduto = linea->AvanzoFinche([] { return !kline::stato().Collegato; }, 100, Passo,
                                            [this](const QByteArray &r) -> std::optional<QByteArray> {
                                                if (r.startsWith("\x21\xB6"))
                                                    return set.Rispondo(r, false)->left(12);
                                                return std::nullopt;
                                            });
    EXPECT_TRUE(caduto);
    EXPECT_EQ(p.PuntiSerbatoio[PuntoPieno].Millivolt.Valore, 0);
    EXPECT_FALSE(videata.Ha("VisualizzoDati"));
}

TEST(CommutazioneSimulata, SetsReadFromTheirRecords_WritesReadBackInABlockRead)
{
    ecusim::MemoriaEcu m;
    ecusim::CommutazioneSimulata s(m);
    const QByteArray lettura = *s.Rispondo(QByteArray("\x21\xC3", 2), false);
    ASSERT_EQ(lettura.size(), 2 + 42);
    EXPECT_EQ(lettura.mid(2, 4), QByteArray::fromHex("0a002d02"));
    EXPECT_EQ(s.Rispondo(QByteArray("\x21\xC3", 2), true)->mid(44), QByteArray::fromHex("5a00"));
    EXPECT_EQ(s.Rispondo(QByteArray("\x21\xB6", 2), false)->size(), 2 + 19);
    EXPECT_EQ(*s.Rispondo(QByteArray("\x21\xCD", 2), false), QByteArray::fromHex("61cd0407"));

    // Changeover write: records 201..212, 214..222; 213 untouched; a write of the other
    // layout's length refused.
    s.Scrivo(213, 0x1234);
    QByteArray w("\x3B\xC3", 2);
    for (int i = 0; i < 21; ++i)
        w += Parole({100 + i});
    EXPECT_EQ(*s.Rispondo(w, false), QByteArray("\x7B\xC3", 2));
    EXPECT_EQ(s.Record(201), 100);
    EXPECT_EQ(s.Record(212), 111);
    EXPECT_EQ(s.Record(214), 112);
    EXPECT_EQ(s.Record(213), 0x1234);
    EXPECT_EQ(*s.Rispondo(w, true), QByteArray("\x7F\x3B\x13", 3));
    EXPECT_EQ(*s.Rispondo(w + Parole({77}), true), QByteArray("\x7B\xC3", 2));
    EXPECT_EQ(s.Record(223), 77);
    // Records 201..203 in a block read of the parameter area (address 0xE0190, 3 words).
    EXPECT_EQ(m.Servo(QByteArray::fromHex("21f090010e03")), QByteArray::fromHex("61f0" "6400" "6500" "6600"));

    // Tank write: 18 bytes, the copy of 161 kept.
    s.Scrivo(161, 0x0005);
    s.Scrivo(163, 0x1219);
    const QByteArray t = QByteArray::fromHex("3bb6" "2d00" "de03" "0700" "1a00" "2d00" "3f00" "5500" "0000" "1b" "22");
    EXPECT_EQ(*s.Rispondo(t, false), QByteArray("\x7B\xB6", 2));
    EXPECT_EQ(s.Record(163), 0x121B);
    EXPECT_EQ(s.Record(161), 5);
    EXPECT_EQ(s.Rispondo(QByteArray("\x21\xB6", 2), false)->mid(2), t.mid(2) + char(5));
    EXPECT_EQ(*s.Rispondo(t + char(0), false), QByteArray("\x7F\x3B\x13", 3));

    EXPECT_EQ(*s.Rispondo(QByteArray::fromHex("3bcd0d07"), false), QByteArray("\x7B\xCD", 2));
    EXPECT_EQ(s.impostazioniScritte, std::make_pair(0x0D, 7));
    EXPECT_EQ(s.scritture.size(), 4);
}
