/*
 * Declares tests that drive the monitor pass against real processes and compare the log messages
 * and running copies it leaves; executeFile calls ExecuteFile directly instead. Every test body
 * builds its own MonitorSetup, so none depends on rows or programs of an earlier one.
 */
#pragma once

#include <QObject>

class MonitorPassTest : public QObject {
    Q_OBJECT
private slots:
    void threeRunningCopiesInModeCloseTakeThreePasses();
    void anAbsentProgramInModeOpenIsStartedOnce();
    void aProgramThatCannotStartFailsOnEveryPass_data();
    void aProgramThatCannotStartFailsOnEveryPass();
    void rowsWithNothingToDoWriteNothingOfTheirOwn();
    void laterRowsSeeWhatEarlierRowsStarted();
    void aRowWhosePathIsALinkSeesItsProgramRun();
    void aProcessBeingEndedIsPassedOverForTheNext();
    void theWindowPaintsWhileThePassWaits();
    void closingDuringAPassEndsIt();
    void anEmptyListOnlyRefreshes();
    void anErrorEndsThePassButTheTimerComesBack();
    void anErrorInTheFirstRebuildLeavesTheTimerAlone();
    void aTickAfterTheCloseDoesNothing();
    void executeFile_data();
    void executeFile();
};
