#include "app/WindowKeeperTest.h"
#include "support/WindowTestMain.h"

TARVONEL_WINDOW_TEST_MAIN(WindowKeeperTest)
