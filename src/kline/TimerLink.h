#pragma once
// The link's two timers, InvioMessaggio (send) and TimeOutReq (answer time-out), kept as plain
// values measured on platform::clock(): tests move a FakeClock and call EseguoTimer(); the
// program runs them from the event loop through MotoreTimer.
#include <QtGlobal>

namespace kline {

// A repeating timer as the original form timers behave: enabling it or changing its
// interval starts a new count; while enabled it fires every Interval ms. Its expiries keep
// to the schedule they started: a late firing does not push the next one back, so a
// periodic request keeps its period on average however late the event loop wakes.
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
    // Runs at this interval: a timer already running at it keeps its schedule, any other is
    // started at it.
    void proseguo(int ms);

    // Time of the next expiry in ms of the clock, or -1 when stopped.
    qint64 scadenza() const;
    // Called when it fires at adessoMs: the next expiry is one interval after the one just
    // due. A firing that comes a whole interval or more behind it (the event loop held, the
    // link down) starts the schedule again from now: no expiries in a row to catch up.
    void scatto(qint64 adessoMs);
    // The expiry due now is put off to quandoMs (one time; the schedule stays as it was).
    void rinvio(qint64 quandoMs);
    // The expiry just served found nothing it could do yet (the answer it waits for not in):
    // recupero() then has it served once more at adessoMs, unless the next expiry of the
    // schedule, or a restart, comes first.
    void mancato();
    void recupero(qint64 adessoMs);

private:
    bool enabled_ = false;
    int interval_ = 0;
    qint64 partenza_ = 0;
    qint64 rinvio_ = -1;   // an expiry put off, -1 when none
    bool mancato_ = false;
};

// Milliseconds and microseconds of the clock in use.
qint64 AdessoMs();
qint64 AdessoUs();

} // namespace kline
