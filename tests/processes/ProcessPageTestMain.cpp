/*
 * Hands the process page's tests to the shared window-test main macro.
 */
#include "processes/ProcessPageTest.h"
#include "support/WindowTestMain.h"

TARVONEL_WINDOW_TEST_MAIN(ProcessPageTest)
