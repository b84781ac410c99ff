/*
 * Qt Test finds these private slots through the meta-object and runs them in declaration order.
 */
#pragma once

#include <QObject>

class ProgramPageTest : public QObject {
    Q_OBJECT
private slots:
    void controlsAsPlaced();
    /* Qt Test pairs this by its _data suffix and calls it first, to fill the rows
       okChecksInTheirOrder runs on. */
    void okChecksInTheirOrder_data();
    void okChecksInTheirOrder();
    void okOnAnEmptyListAdds();
    void addingKeepsTheCurrentRow();
    void okRewritesTheCurrentRow();
    void okWithNoCurrentRowAddsTheRow();
    void cancelLeavesAdding();
    void deleteAsksAndSelectsTheFirstRow();
    void hoverAndMousePress();
    void popupKeysActOnlyInTheList();
    void delInAnEmptyListNeverReachesTheProcessPage();
    void browseButtonsFillTheirEdit();
    void runByHandLogsItsOutcome();
    void rowsAreDrawnAsDescribed();
};
