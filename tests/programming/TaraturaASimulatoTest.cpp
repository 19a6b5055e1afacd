// The programming screen against the simulated ECU over the real link on the fake line: the
// periodic status read it starts, and the reconnection after the ECU fell silent, with the
// same ECU, another one, or one whose loader is too old for the ECU box.
#include "AmbienteTaratura.h"

#include "EcuSimulata.h"
#include "ecu/CollegamentoLink.h"
#include "ecu/Stato.h"
#include "ecu/programming/StatoProgrammazione.h"
#include "files/StatoFile.h"
#include "kline/Collegamento.h"
#include "kline/StatoLink.h"
#include "screens/programming/TaraturaA.h"
#include "shell/GestioneVideate.h"
#include "shell/Stato.h"

#include <QCoreApplication>
#include <QPointer>

#include <gtest/gtest.h>

#include <functional>

namespace taraturaasimulatotest {

using namespace screens;
using namespace provataratura;

namespace {

// GoogleTest finds this overload by argument-dependent lookup and prints a parameter by its nome.
// The constraint keeps it away from types without that member, which go on to the library's own
// printers.
template <class Caso>
    requires requires(const Caso &c) { c.nome; }
void PrintTo(const Caso &c, std::ostream *os)
{
    *os << c.nome;
}

// What changes on the ECU while it is silent, and what the screen must show once it answers. The
// two expectations are separate: with loader 13 the choice stays while the ECU box goes disabled.
struct CasoRicollegamento
{
    const char *nome;
    std::function<void(ecusim::ProfiloEcu &)> cambio;
    bool sceltaAzzerata;
    bool boxAbilitato;
};

class TaraturaASimulata : public testing::TestWithParam<CasoRicollegamento>
{
protected:
    // The files, the clean states and the screen's registration are in place before the link
    // starts. The wait for the connection uses EXPECT, because GoogleTest's ASSERT macros cannot
    // be used in a constructor.
    TaraturaASimulata()
    {
        provataratura::CopioTesti(ambiente.cartella);
        ScrivoArchivio(ambiente.cartella);
        files::stato().reset();
        ecu::statoProgrammazione().reset();
        ecu::stato().reset();
        ecu::CollegoAlLink();
        shell::AzzeroRegistroVideate();
        screens::RegistroTaraturaA();
        kline::AvvioCollegamento();
        EXPECT_TRUE(AvanzoFinche([] { return kline::stato().Collegato; }, 5000));
    }
    // The screen goes while the link and the simulated ECU still exist. Objects waiting on
    // deleteLater are flushed here, as no event loop runs afterwards to delete them.
    ~TaraturaASimulata() override
    {
        delete schermo.data();
        kline::ChiudoCollegamento();
        shell::AzzeroRegistroVideate();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        files::stato().reset();
        ecu::statoProgrammazione().reset();
    }
    // The condition is tested before each step of 10 ms, so one that holds already costs no time.
    // A limit of 5000 allows at most 500 steps, and the last test gives the result.
    bool AvanzoFinche(const std::function<bool()> &fine, int ms)
    {
        for (int t = 0; t < ms && !fine(); t += 10)
            ponte.avanzo(10);
        return fine();
    }
    int Lette(const QByteArray &richiesta) const { return int(ecu.richieste.count(richiesta)); }

    // The order of these members counts: ponte is built from ambiente and ecu, so both must be
    // declared before it, and they are destroyed after it.
    provalink::Ambiente ambiente{QStringLiteral("93 KPW")};
    ecusim::EcuSimulata ecu;
    provalink::Ponte ponte{ambiente, ecu};
    QPointer<screens::TaraturaA> schermo;
};

TEST_P(TaraturaASimulata, ReconnectionKeepsOrClearsTheChoiceByTheEcuThatAnswers)
{
    const CasoRicollegamento &c = GetParam();
    files::stato().PercorsoProgArchivio = QString::fromLatin1(CartellaUtente);
    schermo = new screens::TaraturaA;
    screens::TaraturaA &t = *schermo;
    EXPECT_EQ(kline::stato().IdentitaPrecedente.Matricola, QString::fromLatin1(ecu.profilo().matricola));

    // The periodic status read goes out, and its answers keep the status words.
    const QByteArray stato("\x21\xA7", 2);
    ecu.live().statoCentralina = {2, 1, 0, 0, 0, 7};
    ASSERT_TRUE(AvanzoFinche([&] { return Lette(stato) >= 2; }, 10000));
    EXPECT_EQ(ecu::stato().DatiTempoReale[0].Stato[0], 2);
    EXPECT_EQ(ecu::stato().DatiTempoReale[0].Stato[5], 7);
    ASSERT_TRUE(t.ListaOVQ.setFileName(QStringLiteral("SET1.F93")));
    t.ListaOVQ.DblClick();
    ASSERT_EQ(t.NomeOVQSw.Text(), QStringLiteral("SW006.S19"));

    // The ECU falls silent; another one (or the same) answers the reconnection.
    const int persi = ambiente.registro.persi;
    // The count of losses was taken before the silence, so the wait ends on a new loss. The
    // profile changes while the ECU is mute, so the next answers come from one identity.
    ecu.muta = true;
    ASSERT_TRUE(AvanzoFinche([&] { return ambiente.registro.persi > persi; }, 60000));
    c.cambio(ecu.profilo());
    ecu.muta = false;
    ASSERT_TRUE(AvanzoFinche([] { return kline::stato().Collegato; }, 60000));
    EXPECT_EQ(kline::stato().IdentificazioneECU.Matricola, QString::fromLatin1(ecu.profilo().matricola));

    EXPECT_EQ(t.NomeOVQ.Text().isEmpty(), c.sceltaAzzerata);
    EXPECT_EQ(t.NomeOVQSw.Text().isEmpty(), c.sceltaAzzerata);
    EXPECT_EQ(t.P_Software.Value(), c.sceltaAzzerata ? 0 : 1);
    EXPECT_EQ(t.BoxProg(0).Enabled(), c.boxAbilitato);
    EXPECT_EQ(t.CartellaScelta, QString::fromLatin1(CartellaUtente));
    // The identity kept for comparison is now that of the ECU that answered, so a further
    // reconnection is judged against it.
    EXPECT_EQ(kline::stato().IdentitaPrecedente.Matricola, QString::fromLatin1(ecu.profilo().matricola));
    // The status read goes on.
    const int dopo = Lette(stato);
    // Counted from after the reconnection: the reads made before the silence cannot satisfy this.
    EXPECT_TRUE(AvanzoFinche([&] { return Lette(stato) > dopo; }, 10000));
}

INSTANTIATE_TEST_SUITE_P(
    Simulator, TaraturaASimulata,
    testing::Values(CasoRicollegamento{"SameEcu", [](ecusim::ProfiloEcu &) {}, false, true},
                    CasoRicollegamento{"AnotherSerial", [](ecusim::ProfiloEcu &p) { p.matricola = "SN000000099"; },
                                       true, true},
                    CasoRicollegamento{"AnotherHardwareCode",
                                       [](ecusim::ProfiloEcu &p) { p.codiceHardware = "QN2310040000AB"; }, true, true},
                    CasoRicollegamento{"SameEcuWithLoader13",
                                       [](ecusim::ProfiloEcu &p) { p.versioneCaricatore = "CARV93A0013"; }, false, false}),
    NomeCaso{});

} // namespace

} // namespace taraturaasimulatotest
