/*
 * Supplies the entry point of the TrayTest program through a shared macro.
 */
#include "app/TrayTest.h"
#include "support/WindowTestMain.h"

TARVONEL_WINDOW_TEST_MAIN(TrayTest)
