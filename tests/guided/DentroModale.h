#pragma once
// A test's steps inside a modal screen the menu opens (its own event loop runs them).
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <functional>
#include <utility>

namespace provaguidata {

// What a test does inside a modal screen the menu opens, run once that screen is the active
// modal window; after ten seconds the screen is closed, so that a failure cannot hang.
template <class Schermo>
class DentroModale
{
public:
    explicit DentroModale(std::function<void(Schermo &)> azione) : azione_(std::move(azione))
    {
        tempo_.start();
        QObject::connect(&osservatore_, &QTimer::timeout, [this] {
            auto *s = dynamic_cast<Schermo *>(QApplication::activeModalWidget());
            if (s && tempo_.elapsed() > 10000) {
                s->close();
                return;
            }
            if (fatto || !s || QApplication::activeWindow() != s)
                return;
            fatto = true;
            azione_(*s);
        });
        osservatore_.start(20);
    }
    bool fatto = false;

private:
    std::function<void(Schermo &)> azione_;
    QTimer osservatore_;
    QElapsedTimer tempo_;
};

} // namespace provaguidata
