// The data sheet over the chart screen linked to the simulated ECU: the chart record goes on
// being polled and answered behind the sheet while the installer types its key, whose boxes
// refuse a dot, and a key holding one is not stored.
#include "AmbienteSchede.h"
#include "ecu/LineaLink.h"

#include "simulator/LiveData.h"
#include "simulator/ProfiliEcu.h"

#include <QApplication>

#include <memory>

namespace provearchivio {
namespace {

using screens::Memorf;
namespace A = acquisitions;

class SchedaInLinea : public AmbienteSchede
{
protected:
    void TearDown() override
    {
        linea.reset();
        AmbienteSchede::TearDown();
    }
    // The chart screen on the link, the default ECU answering its record and the keep-alive,
    // then its Start_Mem key.
    Memorf *Apro()
    {
        AproFinestra();
        const auto profilo = ecusim::Profilo(QStringLiteral("principale"));
        kline::stato().VersioneSoftware = profilo->software.mid(5, 3).toInt();
        linea = std::make_unique<ecutest::LineaLink>(orologio, QByteArray("\x3E", 1), 3000);
        screens::Grafici *grafici = AmbienteSchede::Apro();
        if (!grafici)
            return nullptr;
        Avanzo(1000);
        grafici->PremoTasto(QStringLiteral("Start_Mem"));
        return dynamic_cast<Memorf *>(shell::VideataSopra());
    }
    // ms of line time; the chart records answered are counted.
    void Avanzo(int ms)
    {
        for (int t = 0; t < ms; t += 10)
            linea->Avanzo(10, [this](const QByteArray &r) -> std::optional<QByteArray> {
                if (r == QByteArray("\x3E", 1))
                    return QByteArray("\x7E\x00", 2);
                const std::optional<QByteArray> risposta = live.Rispondo(r);
                if (risposta)
                    ++risposte;
                return risposta;
            });
    }

    ecusim::DatiLive live;
    std::unique_ptr<ecutest::LineaLink> linea;
    int risposte = 0;
};

TEST_F(SchedaInLinea, KeyBoxesRefuseADot_AKeyHoldingOneIsNotStored_TheChartRecordGoesOn)
{
    Semino({{"Fiat", "Punto 1.2", "AB12"}});
    Memorf *s = Apro();
    ASSERT_NE(s, nullptr);
    ASSERT_GT(risposte, 0) << "the chart record answered before the sheet opened";
    s->show();
    QApplication::setActiveWindow(s);

    // Typed: the dot, the comma and the semicolon of "Fi.a,t;x" do not reach the brand box.
    Digito(*s, A::MARCA, QStringLiteral("Fi.a,t;x"));
    EXPECT_EQ(s->Inf_Scheda(A::MARCA).Text().trimmed(), QStringLiteral("Fiatx"));
    Digito(*s, A::MODELLO, QStringLiteral("Punto 1.2"));
    EXPECT_EQ(s->Inf_Scheda(A::MODELLO).Text().trimmed(), QStringLiteral("Punto 12"));
    const int prima = risposte;
    Avanzo(2000);
    EXPECT_GT(risposte, prima) << "the chart record polled behind the sheet";

    // The sheet of the archive whose model holds a dot: chosen, stored, refused by name.
    Digito(*s, A::MARCA, QString());
    Digito(*s, A::MODELLO, QString());
    ASSERT_EQ(s->ElencoEsi.ListCount(), 1);
    s->ElencoEsi.setListIndex(0);
    ASSERT_EQ(s->Inf_Scheda(A::MODELLO).Text().trimmed(), QStringLiteral("Punto 1.2"));
    messaggi.clear();
    s->Memorizza.Click();
    EXPECT_EQ(messaggi, QStringList{shell::CompongoTesto(QStringLiteral("Memorf"), QStringLiteral("CARATTERENONAMMESSO"),
                                                         {s->LabScheda(A::MODELLO).Caption(), QStringLiteral(".")})});
    EXPECT_EQ(dynamic_cast<Memorf *>(shell::VideataSopra()), s) << "the sheet stays open";
    EXPECT_EQ(Righe(), QStringList{QStringLiteral("Fiat/Punto 1.2/AB12")});
    EXPECT_EQ(FileMemor(), QStringLiteral("<none>"));
    Avanzo(1000);
    EXPECT_GT(risposte, prima);
}

} // namespace
} // namespace provearchivio
