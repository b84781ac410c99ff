# The controls the pages share: the owner-drawn list box on the real window.
tarvonel_window_test(widgets_tests
    SOURCES widgets/OwnerDrawnListBoxTest.cpp widgets/OwnerDrawnListBoxTest.h widgets/OwnerDrawnListBoxTestMain.cpp)

# Shared controls and pictures under light and dark palettes.
tarvonel_window_test(palette_tests SOURCES widgets/PaletteTest.cpp widgets/PaletteTest.h widgets/PaletteTestMain.cpp)
