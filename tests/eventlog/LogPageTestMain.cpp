/*
 * Hands LogPageTest to the window-test main macro from the support header.
 */
#include "eventlog/LogPageTest.h"
#include "support/WindowTestMain.h"

TARVONEL_WINDOW_TEST_MAIN(LogPageTest)
