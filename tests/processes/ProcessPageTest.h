/*
 * Declares the Qt Test cases for a page with a process list and a module list. Qt Test finds the
 * private slots through the meta-object system and runs them in the order declared here.
 */
#pragma once

#include <QObject>

class ProcessPageTest : public QObject {
    Q_OBJECT
private slots:
    void refreshListsEveryProcessAndSelectsNothing();
    void aRefreshWithoutAWalkLeavesTheListAndTheRestoreGoesOn();
    void choosingARowShowsItsModules();
    void endingRemovesTheRowWithoutRebuildAndLogs();
    void refusedEndGivesItsMessageAndNoLogLine();
    void aNameWithALineBreakForgesNoLogLineAndNoBoxLine();
    void aNameInCodePage936IsShownDecodedAndEndAndDeleteReachItsFile();
    void aKernelThreadCannotBeEnded();
    void deleteQuestionFollowsANo();
    void bareNameIsNeverDeleted();
    void disguisedProcessCostsNothingButItsOwnFile();
    void refreshDuringTheQuestionEndsNothing();
    /* Runs before keysInTheProcessList, which is then called once for each row added here. */
    void keysInTheProcessList_data();
    void keysInTheProcessList();
    void delInAnEditBoxStaysThere();
    void withNoSelectionNothingIsAsked();
    void lastUsedListFollowsTheUser();
    void anOlderTimedWalkNeverTakesTheListBack();
};
