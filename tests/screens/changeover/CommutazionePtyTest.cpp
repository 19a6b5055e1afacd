// The online changeover screen over the simulated ECU's pseudo-terminal with the real clock,
// in both of the ECU's layouts: the screen opens on the working file's values, shows the ECU's
// once it answers, and an edit reaches the ECU as 0x3B 0xC3 with the whole set (42 data bytes,
// 44 in the long layout), stored at its records.
#include "screens/sensors/AmbienteSensori.h"

#include "screens/PseudoTerminale.h"
#include "simulator/EcuSimulata.h"

#include "ecu/CollegamentoLink.h"
#include "ecu/changeover/BracciCommutazione.h"
#include "ecu/changeover/SetCommutazione.h"
#include "screens/changeover/Commutazione.h"
#include "shell/GestioneVideate.h"
#include "screens/Prove.h"

#include <QLocale>
#include <QPointer>
#include <QTest>

using namespace screens;
using namespace provasensori;

namespace {

class CommutazionePty : public AmbienteSensori, public ::testing::WithParamInterface<const char *>
{
protected:
    void SetUp() override
    {
        AmbienteSensori::SetUp();
        QLocale::setDefault(QLocale::c());
        Edizione(QStringLiteral("93 KPW"));
        ecu::commutazione().reset();
        screens::prove::ImpostoServiziCoda(nullptr);
        kline::agganci().reset();
        kline::CancelloGestori();
        ecu::CollegoAlLink();
        ecu::RegistroBracciCommutazione(ecu::BracciLettura());
        RegistroCommutazione();
        provapty::CollegoPseudoTerminale(server, porta, cartella);
    }
    void TearDown() override
    {
        delete schermo.data();
        provapty::ScollegoPseudoTerminale();
        ecu::commutazione().reset();
        AmbienteSensori::TearDown();
    }

    ecusim::EcuSimulata ecu{*ecusim::Profilo(QString::fromLatin1(GetParam()))};
    ecusim::ServerPty server{ecu};
    platform::QtSerialPort porta;
    QPointer<Commutazione> schermo;
};

} // namespace

TEST_P(CommutazionePty, FileValuesThenTheEcus_AnEditReachesTheEcuAsTheWholeSet)
{
    const bool lunga = ecu.profilo().commutazioneEstesa;
    Record(201, 7);   // the working file's pulse count; the ECU holds 10
    kline::AvvioCollegamento();
    ASSERT_TRUE(QTest::qWaitFor([] { return kline::stato().Collegato; }, 3000));
    ASSERT_TRUE(shell::AproVideata(QStringLiteral("Commutazione")));
    schermo = CommutazioneAperta();
    ASSERT_TRUE(schermo);
    EXPECT_EQ(schermo->DatoComm(0).Text(), "7");
    ASSERT_TRUE(QTest::qWaitFor(
        [this] { return schermo->isEnabled() && kline::stato().SequenzaMessaggi.PosizioneLista == -1; }, 3000));
    EXPECT_EQ(schermo->DatoComm(0).Text(), "10");
    EXPECT_EQ(ecu::commutazione().CommutazioneEstesa, lunga);

    schermo->DatoComm(3).setText(QStringLiteral("20"));
    schermo->DatoComm(3).LostFocus();
    auto &set = ecu.commutazione();
    ASSERT_TRUE(QTest::qWaitFor([&set] { return !set.scritture.isEmpty(); }, 3000));
    const QByteArray scrittura = set.scritture[0];
    EXPECT_TRUE(scrittura.startsWith(QByteArray("\x3B\xC3", 2)));
    EXPECT_EQ(scrittura.size(), 2 + (lunga ? 44 : 42));
    EXPECT_EQ(set.Record(204), 100);
    EXPECT_EQ(set.Record(205), 27);
}

INSTANTIATE_TEST_SUITE_P(Commutazione, CommutazionePty, ::testing::Values("principale", "estesa"),
                         [](const ::testing::TestParamInfo<const char *> &i) {
                             return std::string(i.param == std::string("estesa") ? "LongLayout" : "NormalLayout");
                         });
