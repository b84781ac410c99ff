# What an install and the Debian package are: lintian on the package cpack makes. (The installed
# program run by a user is in e2e/.)
add_test(NAME package_lintian COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/install/run_lintian.sh ${CMAKE_BINARY_DIR})
set_tests_properties(package_lintian PROPERTIES LABELS package TIMEOUT 300 RESOURCE_LOCK tarvonel_cpack)
