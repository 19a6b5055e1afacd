#pragma once
// The link's two timers, InvioMessaggio (send) and TimeOutReq (answer time-out), kept as plain
// values measured on platform::clock(): tests move a FakeClock and call EseguoTimer(); the
// program runs them from the event loop through MotoreTimer.
#include <QtGlobal>

namespace kline {

// A repeating timer as the original form timers behave: enabling it or changing its
// interval starts a new count; while enabled it fires every Interval ms.
class TimerLink
{
public:
    bool enabled() const { return enabled_; }
    int interval() const { return interval_; }

    void setEnabled(bool on);
    // A new interval restarts the count when the timer runs; the enabled state is kept.
    void setInterval(int ms);
    // Interval and start in one call.
    void avvio(int ms);
    void fermo() { setEnabled(false); }

    // Time of the next expiry in ms of the clock, or -1 when stopped.
    qint64 scadenza() const;
    // Called when it fires: the next count starts now.
    void ripartoDa(qint64 adessoMs);

private:
    bool enabled_ = false;
    int interval_ = 0;
    qint64 partenza_ = 0;
};

// Milliseconds of the clock in use.
qint64 AdessoMs();

} // namespace kline
