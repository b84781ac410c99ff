#pragma once

#include <QObject>

class LooksTest : public QObject {
    Q_OBJECT
private slots:
    void secondsLabelsKeepTheirDistance();
    void statusBarKeepsOneLineWithTheLongHint();
    void passwordEditsEchoStars();
    void pictureOnlyButtonsHaveNames();
    void promptHasTheProgramsIcon();
    void startWithoutTrayGoesThroughRestore();
    void qtsOwnDialogsSpeakChinese();
    void programFilterListsWhatMayRun();
    void settingsThatCannotBeSavedAreReported();
    void closeOnRequestAsksNothing();
    void installedIconsAreTheProgramsOwn();
};
