#include "app/PagesLaterTest.h"
#include "support/WindowTestMain.h"

TARVONEL_WINDOW_TEST_MAIN(PagesLaterTest)
