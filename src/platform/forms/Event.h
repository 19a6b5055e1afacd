#pragma once
// An event of a control: one handler, set by the screen, called by the control. Calling an
// event with no handler does nothing, so a control raises its events without asking.
#include <functional>
#include <utility>

namespace platform {

template <class... Args>
class Event
{
public:
    using Handler = std::function<void(Args...)>;

    Event &operator=(Handler handler)
    {
        handler_ = std::move(handler);
        return *this;
    }
    // Raises the event: runs the handler when there is one. The handler runs from a copy, so
    // it may give its event another handler while it runs.
    void operator()(Args... args) const
    {
        if (!handler_)
            return;
        const Handler running = handler_;
        running(args...);
    }
    explicit operator bool() const { return bool(handler_); }

private:
    Handler handler_;
};

} // namespace platform
