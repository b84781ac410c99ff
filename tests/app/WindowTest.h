/*
 * Declares a Qt Test class: the private slots are its test functions, found through the
 * meta-object that Q_OBJECT provides and run in declaration order. A helper added under the same
 * heading would be run as a test too.
 */
#pragma once

#include <QObject>

class WindowTest : public QObject {
    Q_OBJECT
private slots:
    void firstStartUsesDefaultsAndWritesEveryKey();
    void startReadsPreparedSettingsIntoControls();
    void missingListFilesAreDroppedAndIndicesCloseUp();
    void closeWritesControlsBack();
    void hostileSettingsFileStillStarts();
    void unwritableFolderStillStartsAndCloses();
    /* Fills the rows for settingsFileStaysTheUsers, which then runs once per row; Qt Test pairs
       the two by the _data suffix. */
    void settingsFileStaysTheUsers_data();
    void settingsFileStaysTheUsers();
    void logPageReloadsWhenItsTabIsChosen();
    void menuPageCommandDoesNotReloadLog();
    void clearingAsksAndAlwaysReloads();
    void exportWritesExactlyWhatIsShown();
    void exportAsksBeforeOverwriting();
    void exportOntoLiveLogIsRefused();
    void cleanOnExitLeavesHeaderAndCloseLine();
    void mirroredPreferencesFollowEachOther();
    void enterMovesFocusToNextControl();
    void intervalTextsAreCorrected_data();
    void intervalTextsAreCorrected();
    void closeTabClosesTheProgram();
    void frameHasDocumentedPagesAndMenu();
    void escapingErrorIsDiscarded();
    void fileIconOnlyForExistingFiles();
    void everyPageFitsTheFixedWindow();
};
