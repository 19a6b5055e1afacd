/*
 * Computes timer deadlines from a start time and an interval; whoever polls scadenza() must call
 * ripartoDa() after an expiry.
 */
#include "TimerLink.h"

#include "platform/Clock.h"

namespace kline {

qint64 AdessoMs()
{
    const auto &c = platform::clock();
    return c.counter() * 1000 / c.counterFrequency();
}

void TimerLink::setEnabled(bool on)
{
    // Enabling a running timer does not restart its count.
    if (on && !enabled_)
        partenza_ = AdessoMs();
    enabled_ = on;
}

void TimerLink::setInterval(int ms)
{
    interval_ = ms;
    partenza_ = AdessoMs();
}

void TimerLink::avvio(int ms)
{
    interval_ = ms;
    partenza_ = AdessoMs();
    enabled_ = true;
}

qint64 TimerLink::scadenza() const
{
    // An interval of 0 counts as 1 ms.
    return enabled_ ? partenza_ + qMax(interval_, 1) : -1;
}

void TimerLink::ripartoDa(qint64 adessoMs)
{
    partenza_ = adessoMs;
}

} // namespace kline
