#pragma once

#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTest>

#include "app/TProcessForm.h"
#include "eventlog/LogPage.h"

namespace tarvonel {

// A log page nobody sees holds no lines: the window shown with the log page in front, so every
// reload of it can be read off the page.
inline void showLogPageInFront(TProcessForm& form) {
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.PageControl->setCurrentWidget(form.LogTabSheet);
    QVERIFY(form.LogTabSheet->isVisible());
}

} // namespace tarvonel
