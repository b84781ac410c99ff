# Code page 936 and the other small text helpers every layer uses (Qt Core only).
add_library(tarvonel_text STATIC
    ${PROJECT_SOURCE_DIR}/src/text/FileNameBytes.cpp
    ${PROJECT_SOURCE_DIR}/src/text/Gbk.cpp
    ${PROJECT_SOURCE_DIR}/src/text/ShownName.cpp
    ${PROJECT_SOURCE_DIR}/src/text/Wtf8.cpp
    ${PROJECT_SOURCE_DIR}/src/text/TextTrim.cpp
    ${PROJECT_SOURCE_DIR}/src/text/IntervalText.cpp
    ${PROJECT_SOURCE_DIR}/src/text/DateTimeText.cpp
)
target_include_directories(tarvonel_text PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(tarvonel_text PUBLIC Qt6::Core)
