#pragma once
// The online transient screen offscreen, the link stood in for by the write queue's stand-in:
// the screen shown and active so that the focus and the keys reach its controls, and the writes
// the screen started.
#include "screens/sensors/AmbienteSensori.h"

#include "ecu/transients/SetTransitori.h"
#include "kline/StatoLink.h"
#include "screens/transients/TranRil.h"

#include <QApplication>
#include <QTest>

#include <memory>

namespace provatranril {

// A box's colours: accepted, and refused by its check.
constexpr platform::Colour Bianco = platform::Rgb(255, 255, 255);
constexpr platform::Colour Rosso = platform::Rgb(255, 0, 0);

class AmbienteTranRil : public provasensori::AmbienteSensori
{
protected:
    void SetUp() override
    {
        AmbienteSensori::SetUp();
        ecu::statoTransitori().reset();
        kline::stato().VersioneSoftware = 9;
    }
    void TearDown() override
    {
        schermo.reset();
        AmbienteSensori::TearDown();
    }
    // A new screen in the edition given, the link up (its values are set, then shown by Mostro).
    screens::TranRil &Creo(const QString &edizione)
    {
        schermo.reset();
        Edizione(edizione);
        schermo = std::make_unique<screens::TranRil>();
        kline::stato().Collegato = true;
        return *schermo;
    }
    static void Imposto(ecu::ParametroEsteso &r, double v) { r.Valore = r.ValoreFile = r.ValoreSalvato = v; }
    // A consistent set, each value equal to its file and saved copies: the breakpoints
    // 800 + 200 i; thresholds 100, flows 10 and 5, releases -100, exit thresholds -1 and 1, hold
    // 10, fade 20, the throttle maximum 50 %, enabled; the film model -300, 12, 420, 20, 8, 35,
    // 8000, type 1.
    void ImpostoInsieme()
    {
        for (int i = 0; i < 17; ++i)
            p.BreakpointGiri[std::size_t(i)] = 800 + 200 * i;
        for (std::size_t c = 0; c < 16; ++c) {
            Imposto(p.SoglieTransitori[c], 100);
            Imposto(p.PortateTransitori[c], 10);
            Imposto(p.SoglieRilasci[c], -100);
            Imposto(p.PortateRilasci[c], 5);
        }
        const double soglie[11] = {-1, -1, 10, 20, -1, 1, -1, 10, 20, -1, 50};
        for (std::size_t i = 0; i < 11; ++i)
            Imposto(p.SoglieTranRil[i], soglie[i]);
        Imposto(p.AbilTransitori, 1);
        const double film[8] = {-300, 12, 420, 20, 8, 35, 8000, 1};
        for (std::size_t i = 0; i < 8; ++i)
            Imposto(p.ParametriTR[i], film[i]);
    }
    // The screen sized, shown and active.
    void Mostro()
    {
        schermo->resize(1000, 700);
        schermo->show();
        QApplication::setActiveWindow(schermo.get());
        EXPECT_TRUE(QTest::qWaitForWindowActive(schermo.get()));
    }
    // The writes queued and started since the test began: the LID of each start.
    QList<int> Scritture() const
    {
        QList<int> lid;
        for (const auto &a : coda.avvii)
            if (a.payload.startsWith('\x3B'))
                lid << quint8(a.payload[1]);
        return lid;
    }

    // The LIDs in the write queue, each queued with the request code given.
    static QList<int> Coda(int codice)
    {
        QList<int> lid;
        const auto &q = screens::codaMessaggi();
        for (std::size_t i = 0; i < q.MessaggioLista.size() && q.CodiceLista[i] != -1; ++i) {
            lid << quint8(q.MessaggioLista[i][1]);
            EXPECT_EQ(q.CodiceLista[i], codice);
        }
        return lid;
    }

    std::unique_ptr<screens::TranRil> schermo;
};

} // namespace provatranril
