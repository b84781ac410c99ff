/*
 * Hands the test class to the window-test macro, which needs its full declaration.
 */
#include "support/WindowTestMain.h"
#include "updater/ProgramPageTest.h"

TARVONEL_WINDOW_TEST_MAIN(ProgramPageTest)
