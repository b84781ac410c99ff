/*
 * Hands the test class to the shared macro for window tests.
 */
#include "app/HelpTest.h"
#include "support/WindowTestMain.h"

TARVONEL_WINDOW_TEST_MAIN(HelpTest)
