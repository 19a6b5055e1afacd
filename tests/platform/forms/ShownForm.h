#pragma once
// A form shown and made the active window, as focus tests need under the offscreen platform.
#include "platform/forms/Form.h"

#include <QApplication>
#include <QString>
#include <QTest>
#include <ostream>

// Texts in test messages as text.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace formtests {

inline bool showActive(QWidget &window)
{
    window.resize(400, 300);
    window.show();
    QApplication::setActiveWindow(&window);
    return QTest::qWaitForWindowExposed(&window) && QTest::qWaitForWindowActive(&window);
}

} // namespace formtests
