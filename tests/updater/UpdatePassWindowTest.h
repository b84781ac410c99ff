/*
 * Drives whole update passes against real files through private slots, which Qt Test calls in
 * declaration order; each slot builds its own window and folder, so no state carries over.
 */
#pragma once

#include <QObject>

class UpdatePassWindowTest : public QObject {
    Q_OBJECT
private slots:
    void newerSourcesAreCopiedOnce();
    void folderDestinationBecomesTheFileInIt();
    void folderDestinationWithoutItsSource();
    void overwriteQuestion();
    void runAfterCopying();
    void readOnlyDestinationFolder();
    void runningProgramIsReplaced();
    void unwritableLogLineLeavesThePassGoing();
    void closingTheWindowDuringTheQuestion();
    void passGoesOnInOrderAfterItsCopies();
    void closingTheWindowDuringALargeCopy();
    void closingTheWindowBeforeAFinishedCopyIsReported();
};
