/*
 * Hands the window test class to the macro that runs it.
 */
#include "support/WindowTestMain.h"
#include "versioninfo/FileVersionWindowTest.h"

TARVONEL_WINDOW_TEST_MAIN(FileVersionWindowTest)
