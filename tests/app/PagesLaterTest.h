#pragma once

#include <QObject>

class PagesLaterTest : public QObject {
    Q_OBJECT
private slots:
    void pagesMadeLaterStartAsPagesMadeAtStart_data();
    void pagesMadeLaterStartAsPagesMadeAtStart();
    void closingFromTheTrayKeepsEverySetting_data();
    void closingFromTheTrayKeepsEverySetting();
    void aTimerThatIsOnRunsInTheTrayFromTheStart_data();
    void aTimerThatIsOnRunsInTheTrayFromTheStart();
    void aPassOnGuardInTheTrayMakesNoPageAndThePagesShowWhatItDid();
    void everyWayInShowsThePages_data();
    void everyWayInShowsThePages();
    void logLinesWrittenInTheTrayAreOnThePageWhenFirstShown();
    void whatChangedInTheTrayIsOnThePagesWhenMade();
};
