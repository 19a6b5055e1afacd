#pragma once
// A form's timer: Tick is raised every Interval milliseconds while Enabled is set and
// Interval is above 0 (an Interval of 0 stops it, whatever Enabled says). Like the forms'
// timers it starts enabled with Interval 0. Changing Interval or enabling it again starts
// the count afresh.
#include "Event.h"

#include <QObject>
#include <QTimer>

namespace platform {

class Timer : public QObject
{
public:
    explicit Timer(QObject *parent = nullptr);

    int Interval() const { return interval_; }
    void setInterval(int milliseconds);
    bool Enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    // Whether ticks come: Enabled with an Interval above 0.
    bool isRunning() const { return enabled_ && interval_ > 0; }

    // Raises Tick at once when the timer is running, as if the interval had passed, and
    // starts the count afresh; returns whether it ticked. Tests drive timers with it.
    bool elapse();

    Event<> Tick;

private:
    void restart();

    QTimer timer_;
    int interval_ = 0;
    bool enabled_ = true;
};

} // namespace platform
