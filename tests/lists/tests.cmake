# The rows behind the two list boxes.
tarvonel_unit_test(lists_tests SOURCES lists/RowListTest.cpp LIBS tarvonel_lists)
