# Controls shared by the pages.
add_library(tarvonel_widgets STATIC
    ${PROJECT_SOURCE_DIR}/src/widgets/SpinEdit.cpp
    ${PROJECT_SOURCE_DIR}/src/widgets/Fonts.cpp
    ${PROJECT_SOURCE_DIR}/src/widgets/TimedControls.cpp
    ${PROJECT_SOURCE_DIR}/src/widgets/ImageLibrary.cpp
    ${PROJECT_SOURCE_DIR}/src/widgets/Controls.cpp
    ${PROJECT_SOURCE_DIR}/src/widgets/ErrorGuard.cpp
    ${PROJECT_SOURCE_DIR}/src/widgets/MessageBox.cpp
    ${PROJECT_SOURCE_DIR}/src/widgets/RunModal.cpp
    ${PROJECT_SOURCE_DIR}/src/widgets/ShortcutRouter.cpp
    ${PROJECT_SOURCE_DIR}/src/widgets/PromptAnimation.cpp
    ${PROJECT_SOURCE_DIR}/src/widgets/ListHeader.cpp
    ${PROJECT_SOURCE_DIR}/src/widgets/DrawnIconEngine.cpp
    ${PROJECT_SOURCE_DIR}/src/widgets/TextSaveDialog.cpp
    ${PROJECT_SOURCE_DIR}/src/widgets/RowLabel.cpp
    ${PROJECT_SOURCE_DIR}/src/widgets/OwnerDrawnListBox.cpp
    ${PROJECT_SOURCE_DIR}/src/widgets/ListEditorParts.cpp
    ${PROJECT_SOURCE_DIR}/src/widgets/Contrast.cpp
    ${PROJECT_SOURCE_DIR}/src/widgets/NoteLabel.cpp
)
target_link_libraries(tarvonel_widgets PUBLIC tarvonel_text Qt6::Widgets)
