#pragma once

#include <QObject>

class PaletteTest : public QObject {
    Q_OBJECT
private slots:
    void contrastIsMeasuredAsTheGuidelinesDo();
    void notesKeepTheirMeaningAndAreReadable_data();
    void notesKeepTheirMeaningAndAreReadable();
    void picturesStandOutOnTheWindow_data();
    void picturesStandOutOnTheWindow();
};
