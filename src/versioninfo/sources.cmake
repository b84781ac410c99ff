# The version resource reader (Qt Core only) and its window.
target_sources(tarvonel_gui PRIVATE
    ${PROJECT_SOURCE_DIR}/src/versioninfo/FileVersionCommand.cpp
)
