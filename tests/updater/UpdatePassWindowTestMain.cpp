/*
 * Forms the test executable's entry point from a shared macro and the test class.
 */
#include "support/WindowTestMain.h"
#include "updater/UpdatePassWindowTest.h"

TARVONEL_WINDOW_TEST_MAIN(UpdatePassWindowTest)
