# Code page 936 against its published table, names with their control characters shown, UTF-16
# kept unit for unit, the trimming of blanks, the timer intervals.
tarvonel_unit_test(text_tests
    SOURCES text/GbkTest.cpp text/ShownNameTest.cpp text/FileNameBytesTest.cpp text/TextTrimTest.cpp text/IntervalTextTest.cpp text/Wtf8Test.cpp
    LIBS tarvonel_text)
target_compile_definitions(text_tests PRIVATE
    TARVONEL_CP936_TABLE="${CMAKE_CURRENT_SOURCE_DIR}/text/data/bestfit936.txt")
