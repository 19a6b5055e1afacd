#include "Clock.h"

#include <QElapsedTimer>
#include <QTime>

#include <thread>

namespace platform {

namespace {

QElapsedTimer &monotonic()
{
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer;
}

Clock *installed = nullptr;

} // namespace

SystemClock::SystemClock()
{
    monotonic();
}

double SystemClock::secondsSinceMidnight() const
{
    return QTime::currentTime().msecsSinceStartOfDay() / 1000.0;
}

QDate SystemClock::today() const
{
    return QDate::currentDate();
}

qint64 SystemClock::counter() const
{
    return monotonic().nsecsElapsed();
}

qint64 SystemClock::counterFrequency() const
{
    return 1000000000;
}

void SystemClock::pause(double seconds)
{
    if (seconds <= 0)
        return;
    // Sleep for the bulk and spin for the last millisecond: the pause must be close to exact
    // (initialisation timing) without burning a core for seconds.
    const qint64 end = counter() + qint64(seconds * 1e9);
    const qint64 coarse = end - 1000000;
    if (coarse > counter())
        std::this_thread::sleep_for(std::chrono::nanoseconds(coarse - counter()));
    while (counter() < end) {
    }
}

void FakeClock::pause(double seconds)
{
    if (seconds > 0) {
        now_ += seconds;
        paused_ += seconds;
    }
    ++pauses_;
}

Clock &clock()
{
    static SystemClock system;
    return installed ? *installed : system;
}

void setClock(Clock *c)
{
    installed = c;
}

} // namespace platform
