#include "support/WindowTestMain.h"
#include "widgets/PaletteTest.h"

TARVONEL_WINDOW_TEST_MAIN(PaletteTest)
