// End to end: the link polls the ECU status 0x21 0xA7 in its periodic list, the answers come
// back framed on the line, the dispatcher hands them to the parameter-set interpreter, and
// the status words and the screen follow each answer while the poll goes on.
#include "Ambiente.h"
#include "LineaLink.h"

#include "ecu/CollegamentoLink.h"
#include "kline/Collegamento.h"
#include "kline/StatoLink.h"

#include <memory>
#include <vector>

namespace {

constexpr int Intervallo = 250;

class StatoPolling : public ecutest::AmbienteEcu
{
protected:
    void SetUp() override
    {
        AmbienteEcu::SetUp();
        kline::stato().reset();
        kline::CancelloGestori();
        ecu::CollegoAlLink();   // the link's services in place of the recording fake
        shell::stato().VideataAttiva = shell::CodiceVideata::TestAttuatori;
        linea = std::make_unique<ecutest::LineaLink>(orologio, QByteArray("\x21\xA7", 2), Intervallo);
    }
    void TearDown() override
    {
        linea.reset();
        kline::CancelloGestori();
        kline::stato().reset();
        AmbienteEcu::TearDown();
    }

    // One interval, the ECU answering each status request with the bytes of the moment.
    int Intervallo1()
    {
        return linea->Avanzo(Intervallo, [this](const QByteArray &richiesta) -> std::optional<QByteArray> {
            if (richiesta != QByteArray("\x21\xA7", 2))
                return std::nullopt;
            return QByteArray("\x61\xA7", 2) + statoEcu;
        });
    }

    std::unique_ptr<ecutest::LineaLink> linea;
    QByteArray statoEcu = QByteArray::fromHex("010000000005");
};

TEST_F(StatoPolling, EachStatusAnswerUpdatesTheWordsAndThePollGoesOn)
{
    for (int i = 0; i < 6; ++i) {
        statoEcu[5] = char(i);   // word 5: the injectors the ECU reports active
        ASSERT_EQ(Intervallo1(), 1) << "poll " << i;
        EXPECT_EQ(ecu::stato().DatiTempoReale[0].Stato[5], i) << "poll " << i;
        EXPECT_EQ(videata.stato[5], i);
        EXPECT_TRUE(kline::stato().PossoInviare);
        EXPECT_FALSE(kline::stato().TimeOutReq.enabled());
    }
    EXPECT_EQ(ecu::stato().DatiTempoReale[0].Stato[0], 1);
    EXPECT_EQ(kline::stato().CodiceRichiesta, -1);
    EXPECT_EQ(kline::stato().TentativiFalliti, 0);
}

TEST_F(StatoPolling, ShortStatusAnswerReadsTheMissingBytesAsZero_ThePollGoesOn)
{
    Intervallo1();
    ASSERT_EQ(ecu::stato().DatiTempoReale[0].Stato[5], 5);
    statoEcu = QByteArray::fromHex("0203");
    for (int i = 0; i < 4; ++i) {
        ASSERT_EQ(Intervallo1(), 1) << "poll " << i;
        const auto &s = ecu::stato().DatiTempoReale[0].Stato;
        EXPECT_EQ(std::vector<int>(s.begin(), s.begin() + 6), (std::vector<int>{2, 3, 0, 0, 0, 0}));
        EXPECT_TRUE(kline::stato().PossoInviare);
        EXPECT_FALSE(kline::stato().TimeOutReq.enabled());
    }
    EXPECT_TRUE(kline::stato().Collegato);
}

} // namespace
