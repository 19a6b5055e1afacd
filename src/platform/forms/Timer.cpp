/*
 * Wraps a QTimer so that each change of interval or enabled state goes through restart(), and its
 * timeouts raise Tick.
 */
#include "Timer.h"

namespace platform {

Timer::Timer(QObject *parent) : QObject(parent)
{
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, [this] { Tick(); });
}

void Timer::setInterval(int milliseconds)
{
    interval_ = milliseconds < 0 ? 0 : milliseconds;
    restart();
}

void Timer::setEnabled(bool enabled)
{
    enabled_ = enabled;
    restart();
}

bool Timer::elapse()
{
    if (!isRunning())
        return false;
    // Restarted before Tick, so a handler that stops the timer has the last word.
    restart();
    Tick();
    return true;
}

void Timer::restart()
{
    if (isRunning())
        timer_.start(interval_);
    else
        timer_.stop();
}

} // namespace platform
