/*
 * Applies the shared window-test macro to WindowTest and nothing else.
 */
#include "app/WindowTest.h"
#include "support/WindowTestMain.h"

TARVONEL_WINDOW_TEST_MAIN(WindowTest)
