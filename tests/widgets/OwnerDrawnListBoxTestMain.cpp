#include "support/WindowTestMain.h"
#include "widgets/OwnerDrawnListBoxTest.h"

TARVONEL_WINDOW_TEST_MAIN(OwnerDrawnListBoxTest)
