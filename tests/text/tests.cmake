# GBK text, the trimming of blanks, the timer intervals.
tarvonel_unit_test(text_tests SOURCES text/GbkTest.cpp text/TextTrimTest.cpp text/IntervalTextTest.cpp
    LIBS tarvonel_text)
