# The process list: walking and ending real processes, its model, the page.
tarvonel_unit_test(process_services_tests
    SOURCES platform/ProcessServicesTest.cpp platform/ProcessWalkTest.cpp platform/DisguisedProcessTest.cpp processes/ProcessIdTest.cpp
        processes/ProcessRowsTest.cpp processes/ProcessListModelTest.cpp support/ChildProcess.h support/AsUser.h
    LIBS tarvonel_processes)
target_compile_definitions(process_services_tests PRIVATE TARVONEL_SLEEPER="$<TARGET_FILE:tarvonel_sleeper>"
    TARVONEL_DISGUISE="$<TARGET_FILE:tarvonel_disguise>" TARVONEL_FILE_ACTOR="$<TARGET_FILE:tarvonel_file_actor>")
add_dependencies(process_services_tests tarvonel_sleeper tarvonel_disguise tarvonel_file_actor)

tarvonel_window_test(process_page_tests
    SOURCES processes/ProcessPageTest.cpp processes/ProcessPageTest.h processes/ProcessPageTestMain.cpp)
target_compile_definitions(process_page_tests PRIVATE TARVONEL_SLEEPER="$<TARGET_FILE:tarvonel_sleeper>"
    TARVONEL_DISGUISE="$<TARGET_FILE:tarvonel_disguise>")
add_dependencies(process_page_tests tarvonel_sleeper tarvonel_disguise)

# The process report: its lines alone (a fake module walk and the real one), saving from the real
# window, and printing for real through a private CUPS server (printing/with_private_cups.sh).
tarvonel_unit_test(report_tests SOURCES processes/ReportTest.cpp LIBS tarvonel_processes)
target_compile_definitions(report_tests PRIVATE TARVONEL_SLEEPER="$<TARGET_FILE:tarvonel_sleeper>")
add_dependencies(report_tests tarvonel_sleeper)

tarvonel_window_test(report_window_tests
    SOURCES processes/ReportWindowTest.cpp processes/ReportWindowTest.h processes/ReportWindowTestMain.cpp)
target_compile_definitions(report_window_tests PRIVATE TARVONEL_SLEEPER="$<TARGET_FILE:tarvonel_sleeper>")
add_dependencies(report_window_tests tarvonel_sleeper)
# Saving, and printing with no printing system at all: the socket names no server. Nothing here
# ever reaches the machine's own printers.
set_property(TEST report_window_tests APPEND PROPERTY ENVIRONMENT
    "CUPS_SERVER=${CMAKE_CURRENT_BINARY_DIR}/no-cups-server/cups.sock" "TARVONEL_TEST_NO_PRINTER=1")

set(tarvonel_private_cups bash ${CMAKE_CURRENT_SOURCE_DIR}/processes/printing/with_private_cups.sh)
add_test(NAME report_printing_tests
    COMMAND ${tarvonel_private_cups} --queues 2 -- $<TARGET_FILE:report_window_tests>
        printedReportArrivesAsOnePdf printerChosenInSetupHoldsForLaterPrints)
# The PDF exactly as the program sent it, kept by a file device: its text, ideographs included.
add_test(NAME report_printing_file_tests
    COMMAND ${CMAKE_COMMAND} -E env TARVONEL_PRINT_QUEUE_KIND=file
        ${tarvonel_private_cups} --queues 1 -- $<TARGET_FILE:report_window_tests> printedReportArrivesAsOnePdf)
add_test(NAME report_no_printer_tests
    COMMAND ${tarvonel_private_cups} --queues 0 -- $<TARGET_FILE:report_window_tests>
        withoutAnyPrinterPrintingAndSetupOnlySaySo)
set_tests_properties(report_printing_tests report_printing_file_tests report_no_printer_tests PROPERTIES
    LABELS "window;printing" TIMEOUT 600 ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LANG=C.UTF-8")
