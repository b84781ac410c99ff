/*
 * Lists the tests for saving and printing the process report as private slots, which Qt Test runs
 * in the order declared here; a slot ending in _data supplies another's rows.
 */
#pragma once

#include <QObject>

class ReportWindowTest : public QObject {
    Q_OBJECT
private slots:
    void savedReportHoldsTheProcessListAndRefillsTheModuleList();
    void emptyProcessListSavesHeadingAndMakerLinesOnly();
    void cancelledSaveBuildsNothing();
    void secondSaveToTheSameNameAsks_data();
    void secondSaveToTheSameNameAsks();
    void unwritableFolderGivesItsMessage();

    // Against a private CUPS server (tests/processes/printing/with_private_cups.sh); skipped elsewhere.
    void printedReportArrivesAsOnePdf();
    void printerChosenInSetupHoldsForLaterPrints();
    void withoutAnyPrinterPrintingAndSetupOnlySaySo();
};
