/*
 * Expands the window test macro into this program's test entry point.
 */
#include "app/SettingsNoticeTest.h"
#include "support/WindowTestMain.h"

TARVONEL_WINDOW_TEST_MAIN(SettingsNoticeTest)
