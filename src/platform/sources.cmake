# The seam: what is portable over Os beside the Linux implementation (Qt Core only).
add_library(tarvonel_platform STATIC
    ${PROJECT_SOURCE_DIR}/src/platform/ExecuteFile.cpp
    ${PROJECT_SOURCE_DIR}/src/platform/FileDate.cpp
    ${PROJECT_SOURCE_DIR}/src/platform/PathName.cpp
    ${PROJECT_SOURCE_DIR}/src/platform/linux/LinuxOs.cpp
    ${PROJECT_SOURCE_DIR}/src/platform/linux/LinuxFiles.cpp
    ${PROJECT_SOURCE_DIR}/src/platform/linux/FileRemoval.cpp
    ${PROJECT_SOURCE_DIR}/src/platform/linux/SingleInstanceLock.cpp
    ${PROJECT_SOURCE_DIR}/src/platform/linux/TerminationSignals.cpp
    ${PROJECT_SOURCE_DIR}/src/platform/linux/Autostart.cpp
    ${PROJECT_SOURCE_DIR}/src/platform/linux/UserFolders.cpp
    ${PROJECT_SOURCE_DIR}/src/platform/linux/ErrorReason.cpp
    ${PROJECT_SOURCE_DIR}/src/platform/linux/Processes.cpp
    ${PROJECT_SOURCE_DIR}/src/platform/linux/ProcessWalk.cpp
    ${PROJECT_SOURCE_DIR}/src/platform/linux/FileCopy.cpp
    ${PROJECT_SOURCE_DIR}/src/platform/linux/ProgramStart.cpp
    ${PROJECT_SOURCE_DIR}/src/platform/linux/NativePathStyle.cpp
    ${PROJECT_SOURCE_DIR}/src/platform/linux/ProcFiles.cpp
    ${PROJECT_SOURCE_DIR}/src/platform/linux/ProcMaps.cpp
    ${PROJECT_SOURCE_DIR}/src/platform/linux/ProcExeFile.cpp
    ${PROJECT_SOURCE_DIR}/src/platform/linux/FolderEntry.cpp
    ${PROJECT_SOURCE_DIR}/src/platform/linux/ReplacingFile.cpp
)
target_link_libraries(tarvonel_platform PUBLIC tarvonel_text Qt6::Core)
