/*
 * Builds the test program for ReportWindowTest from the shared macro.
 */
#include "processes/ReportWindowTest.h"
#include "support/WindowTestMain.h"

TARVONEL_WINDOW_TEST_MAIN(ReportWindowTest)
