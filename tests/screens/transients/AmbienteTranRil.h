#pragma once
// The online transient screen offscreen, the link stood in for by the write queue's stand-in:
// the screen shown and active so that the focus and the keys reach its controls, and the writes
// the screen started.
#include "screens/sensors/AmbienteSensori.h"

#include "ecu/transitori/SetTransitori.h"
#include "link/StatoLink.h"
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

    std::unique_ptr<screens::TranRil> schermo;
};

} // namespace provatranril
