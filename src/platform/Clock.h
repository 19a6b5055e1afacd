#pragma once
// Time as the tool reads it: the seconds-since-midnight clock, the calendar date, the
// high-resolution counter and the busy pause. Everything goes through one replaceable clock so that tests run with a
// fake one and never sleep.
#include <QDate>
#include <QtGlobal>

#include <cmath>

namespace platform {

class Clock
{
public:
    virtual ~Clock() = default;
    // Seconds since midnight, with a fraction.
    virtual double secondsSinceMidnight() const = 0;
    // Today's date in local time.
    virtual QDate today() const = 0;
    // The high-resolution counter and its ticks per second.
    virtual qint64 counter() const = 0;
    virtual qint64 counterFrequency() const = 0;
    // Busy pause of the given seconds on the calling thread; no events are processed.
    virtual void pause(double seconds) = 0;
};

// The real clock.
class SystemClock final : public Clock
{
public:
    SystemClock();
    double secondsSinceMidnight() const override;
    QDate today() const override;
    qint64 counter() const override;
    qint64 counterFrequency() const override;
    void pause(double seconds) override;
};

// A clock that moves only when told: pause() advances it at once.
class FakeClock final : public Clock
{
public:
    double secondsSinceMidnight() const override { return now_; }
    QDate today() const override { return date_; }
    // Rounded, not truncated: a time set to a whole millisecond reads as that millisecond.
    qint64 counter() const override { return qint64(std::llround(now_ * 1e6)); }
    qint64 counterFrequency() const override { return 1000000; }
    void pause(double seconds) override;

    void set(double secondsSinceMidnight) { now_ = secondsSinceMidnight; }
    void setDate(QDate date) { date_ = date; }
    void advance(double seconds) { now_ += seconds; }
    // Total of every pause asked for, and how many there were.
    double pausedSeconds() const { return paused_; }
    int pauseCount() const { return pauses_; }

private:
    double now_ = 36000.0;
    QDate date_{2026, 12, 14};
    double paused_ = 0.0;
    int pauses_ = 0;
};

// The clock in use: the system clock unless a test installed another.
Clock &clock();
// Installs a clock (nullptr returns to the system clock); the caller keeps ownership.
void setClock(Clock *clock);

// The busy pause of the tool: the given seconds through the clock in use.
inline void Attendo(double seconds)
{
    clock().pause(seconds);
}

} // namespace platform
