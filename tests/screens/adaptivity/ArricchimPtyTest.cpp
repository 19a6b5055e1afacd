// The predefined maps of the online self-adaptivity screen end to end over the simulated
// ECU's pseudo-terminal with the real clock: the screen opened by its name reads the axes,
// the three maps and the sets its rules need; a predefined map file loaded from the box goes
// to the ECU as the file's words; the undo gives the ECU back the maps read at the opening,
// word for word.
#include "screens/installation/AmbienteSimulatore.h"

#include "MappePredefiniteProva.h"
#include "simulator/ServerPty.h"

#include "ecu/lambda/SetLambda.h"
#include "ecu/live/CollegamentoLive.h"
#include "link/Parametri5Baud.h"
#include "platform/SerialPort.h"
#include "screens/adaptivity/Arricchim.h"
#include "screens/adaptivity/ScrittureArricchim.h"
#include "screens/automapping/BracciLight.h"
#include "shell/GestioneVideate.h"

#include <QTest>

using namespace screens;

namespace {

class ArricchimPty : public provaimpianto::AmbienteSimulatore
{
protected:
    void SetUp() override
    {
        AmbienteSimulatore::SetUp();
        CollegoPseudoTerminale(server, porta);
        if (HasFatalFailure())
            return;
        ecu::CollegoDatiLive();
        ecu::RegistroBracciLambda(ecu::BracciLettura());
        RegistroBracciLight();
        RegistroBracciArricchim();
        RegistroArricchim();
        auto &memoria = ecu.memoria();
        for (int r = 0; r < 16; ++r)
            for (int c = 0; c < 16; ++c)
                memoria.mappe[2][std::size_t(r)][std::size_t(c)] = std::uint16_t((r + 3 * c) % 8);
        memoria.abilitazione = 0x0F;
    }
    void TearDown() override
    {
        delete arricchim.data();
        statoArricchim().reset();
        AmbienteSimulatore::TearDown();
    }
    int Scritture(qsizetype da) const
    {
        int n = 0;
        for (qsizetype i = da; i < ecu.richieste.size(); ++i)
            n += ecu.richieste[i].startsWith("\x3B\xBC") ? 1 : 0;
        return n;
    }
    // Until the write queue has gone out whole and the screen is given back.
    bool CodaFinita(qsizetype da)
    {
        return QTest::qWaitFor([this, da] {
            return Scritture(da) == 49 && arricchim && arricchim->isEnabled() && kline::stato().CodiceRichiesta == -1
                   && codaMessaggi().PosizioneLista == -1;
        }, 20000);
    }

    ecusim::ServerPty server{ecu};
    platform::QtSerialPort porta;
    QPointer<Arricchim> arricchim;
};

TEST_F(ArricchimPty, PredefinedMapFile_TheEcuTakesItsWords_TheUndoGivesBackTheOpeningMapsWordForWord)
{
    kline::AvvioCollegamento();
    ASSERT_TRUE(QTest::qWaitFor([] { return kline::stato().Collegato; }, 3000));
    ASSERT_TRUE(shell::AproVideata(QStringLiteral("Arricchim")));
    arricchim = ArricchimAperto();
    ASSERT_TRUE(arricchim);
    ASSERT_TRUE(QTest::qWaitFor([this] {
        return arricchim->LetturaConclusa() && arricchim->isEnabled() && kline::stato().SequenzaMessaggi.PosizioneLista == -1;
    }, 20000));
    const auto iniziale = ecu.memoria().mappe;
    const std::uint8_t abilitazione = ecu.memoria().abilitazione;

    provaarricchim::FilePredefinito(QStringLiteral("PRED.A93"), 15);
    arricchim->MappeDefault.Click();
    ASSERT_TRUE(arricchim->BoxDefAperto());
    ASSERT_TRUE(arricchim->ListaARR.setFileName(QStringLiteral("PRED.A93")));
    arricchim->ListaARR.Click();
    qsizetype da = ecu.richieste.size();
    arricchim->TastoOKMappe.Click();
    ASSERT_TRUE(CodaFinita(da));
    for (int m = 0; m < 3; ++m)
        for (int r = 0; r < 16; ++r)
            for (int c = 0; c < 16; ++c)
                ASSERT_EQ(ecu.memoria().mappe[std::size_t(m)][std::size_t(r)][std::size_t(c)],
                          provaarricchim::ParolaPredefinita(m, r, c))
                    << m << " " << r << "," << c;
    EXPECT_EQ(ecu.memoria().abilitazione, 0x0F);

    ASSERT_TRUE(QTest::qWaitFor([this] { return arricchim->AnnullaUltima.Enabled(); }, 3000));
    da = ecu.richieste.size();
    arricchim->AnnullaUltima.Click();
    ASSERT_TRUE(CodaFinita(da));
    EXPECT_EQ(ecu.memoria().mappe, iniziale);
    EXPECT_EQ(ecu.memoria().abilitazione, abilitazione);
}

} // namespace
