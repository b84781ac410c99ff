#pragma once

#include <QObject>

// The log page on the real window with logs larger than it shows, and with a log that refuses lines.
class LogPageTest : public QObject {
    Q_OBJECT
private slots:
    void aLargeLogShowsItsLastPartAndExportsWhole();
    void thePageKeepsToItsSizeAsTheLogGrows();
    void aHiddenPageHoldsNoLines();
    void aRefusedLineIsLostAloneAndToldOnce();
    void aMonitorPassGoesOnPastLinesItCannotLog();
};
