/*
 * Hands MonitorPassTest to the shared window-test macro to make a test program.
 */
#include "monitor/MonitorPassTest.h"
#include "support/WindowTestMain.h"

TARVONEL_WINDOW_TEST_MAIN(MonitorPassTest)
