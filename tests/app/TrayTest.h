/*
 * Qt Test finds these cases through the meta-object: it calls the private slots in the order
 * declared here, so a new case needs no registration beyond its declaration. The slot ending in
 * _data is not a case; it fills a table, and the slot it is named after then runs once per row.
 */
#pragma once

#include <QObject>

class TrayTest : public QObject {
    Q_OBJECT
private slots:
    void lockStateFollowsTheSettingsAndTheMirrors();
    void minimisingResetsTheUnlockFromTheLock();
    void rightPasswordRestoresOnTheProcessPage();
    void wrongPasswordKeepsTheTextAndTheWindowHidden();
    void cancelLeavesTheWindowHidden();
    void legacyStoredPasswordStillUnlocks();
    void changingThePasswordStoresTheStrongForm();
    void refusedChangeTellsNothingMore_data();
    void refusedChangeTellsNothingMore();
    void pageCommandsRestoreWithoutThePageChangeHandler();
    void everyRestoreAddsOneRefreshLine();
    void stayOnTopIsAppliedAtTheFirstRestore();
    void trayMenuHasItsItemsInOrder();
    void desktopMenuHasTheCommandsWithPlainSeparators();
    void desktopMenuOffersNoCommandWhileLocked();
    void anotherActivationBringsTheOpenPromptForward();
    void startWithoutTrayShowsTheWindowWhenUnlocked();
    void lockedStartWithoutTrayAsksFirstAndAtEveryRestore();
    void promptAnimatesFromFrameSix();
    void aboutBoxesDoNotBlockAndMultiply();
    void missingHelpFileIsReported();
};
