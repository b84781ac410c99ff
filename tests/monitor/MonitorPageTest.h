/*
 * Declares a Qt Test class: QTest calls the private slots in the order declared, except that a
 * slot ending in _data is called ahead of its namesake, to fill the table whose rows the namesake
 * is then run with one by one.
 */
#pragma once

#include <QObject>

class MonitorPageTest : public QObject {
    Q_OBJECT
private slots:
    void okOnAnEmptyListAdds();
    void okRefusesWhatIsNoExistingFile_data();
    void okRefusesWhatIsNoExistingFile();
    void anAdditionKeepsThePreviousRowSelected();
    void okWithNoCurrentRowAddsAndSelectsTheNewRow();
    void deleting_data();
    void deleting();
    void cancelOnAnEmptyListLeavesModeClose();
    void openFromThePopupMenuStoresTheEditorInModeOpen();
    void hoverAndPressFollowTheRows();
    void aModeOfNeitherKindChecksNoRadioButton();
    void rowsAreDrawnByIconBallAndLabel();
    void popupShortcutsActWhileTheListHasTheFocus();
    void delInAnEmptyListNeverReachesTheProcessPage();
    void runningByHandLogsWhatHappened();
    void browsingFillsThePath();
};
