/*
 * Makes the looks tests a program of their own, with its main supplied by a macro.
 */
#include "app/LooksTest.h"
#include "support/WindowTestMain.h"

TARVONEL_WINDOW_TEST_MAIN(LooksTest)
