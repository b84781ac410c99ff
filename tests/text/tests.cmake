# GBK text and the trimming of blanks.
tarvonel_unit_test(text_tests SOURCES text/GbkTest.cpp text/TextTrimTest.cpp LIBS tarvonel_text)
