/*
 * Computes the due times of a repeating timer from the platform counter; nothing here waits or
 * fires by itself. partenza_ holds the start of the current period, scadenza() derives the due
 * time from it, and rinvio_, when not negative, replaces that time for one expiry.
 */
#include "TimerLink.h"

#include "platform/Clock.h"

namespace kline {

namespace {

qint64 Adesso(qint64 unitaAlSecondo)
{
    const auto &c = platform::clock();
    const qint64 tick = c.counter();
    // The frequency must not be zero. At 10000000 ticks a second, 25000000 ticks give 2 * 1000 +
    // 5000000 * 1000 / 10000000 = 2500 ms.
    const qint64 frequenza = c.counterFrequency();
    // Split so that the product does not overflow for a nanosecond counter.
    return tick / frequenza * unitaAlSecondo + tick % frequenza * unitaAlSecondo / frequenza;
}

} // namespace

qint64 AdessoMs()
{
    return Adesso(1000);
}

qint64 AdessoUs()
{
    return Adesso(1000000);
}

void TimerLink::setEnabled(bool on)
{
    if (on && !enabled_)
        partenza_ = AdessoMs();
    if (!on) {
        rinvio_ = -1;
        mancato_ = false;
    }
    enabled_ = on;
}

void TimerLink::setInterval(int ms)
{
    interval_ = ms;
    partenza_ = AdessoMs();
    rinvio_ = -1;
    mancato_ = false;
}

void TimerLink::avvio(int ms)
{
    setInterval(ms);
    enabled_ = true;
}

void TimerLink::proseguo(int ms)
{
    if (!enabled_ || interval_ != ms)
        avvio(ms);
}

qint64 TimerLink::scadenza() const
{
    if (!enabled_)
        return -1;
    return rinvio_ >= 0 ? rinvio_ : partenza_ + qMax(interval_, 1);
}

void TimerLink::scatto(qint64 adessoMs)
{
    if (rinvio_ >= 0) {
        // The expiry put off is the one of the schedule already advanced.
        rinvio_ = -1;
        return;
    }
    mancato_ = false;
    // An interval of 0 or less counts as 1 ms, so the schedule still moves forward.
    const int passo = qMax(interval_, 1);
    partenza_ += passo;
    // With interval 100 and an expiry due at 1100, firing at 1150 leaves the next at 1200; firing
    // at 1200 restarts from there, next at 1300.
    if (partenza_ + passo <= adessoMs)
        partenza_ = adessoMs;
}

void TimerLink::rinvio(qint64 quandoMs)
{
    if (enabled_)
        rinvio_ = quandoMs;
}

void TimerLink::mancato()
{
    mancato_ = enabled_;
}

void TimerLink::recupero(qint64 adessoMs)
{
    // An expiry already put off keeps its own time.
    if (mancato_ && enabled_ && rinvio_ < 0) {
        mancato_ = false;
        rinvio_ = adessoMs;
    }
}

} // namespace kline
