#pragma once
// For the tests of a start: lets the loading window of a successful start
// run to its end, then closes what it left open.
#include "shell/JinDuTiao.h"

#include <QApplication>
#include <QPointer>
#include <QtTest>

namespace orl::test {

// Waits until the loading window has closed itself.
inline void closeLoadingWindowOnly()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* j = qobject_cast<JinDuTiao*>(w)) {
            QPointer<JinDuTiao> guard(j);
            QTRY_VERIFY_WITH_TIMEOUT(guard.isNull(), 30000);
        }
}

inline void closeLoadingWindow()
{
    closeLoadingWindowOnly();
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible())
            w->close();
}

} // namespace orl::test
