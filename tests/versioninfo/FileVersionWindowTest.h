/*
 * Declares the file version window's tests as private slots, which Qt Test runs in this order;
 * listing_data() is no test but supplies listing()'s rows.
 */
#pragma once

#include <QObject>

class FileVersionWindowTest : public QObject {
    Q_OBJECT
private slots:
    void windowLayout();
    void listing_data();
    void listing();
    void sixteenBitProgram();
    void aFileNamedInCodePage936IsRead();
    void enterOnATextFileEmptiesTheListWithoutAMessage();
    void missingNameShowsTheMessageAndKeepsTheRows();
    void openingOnAMissingFileLeavesTheFocusInTheNameBox();
    void browsingReplacesTheRowsAtOnce();
    void menuItemsFollowTheListUsedLast();
};
