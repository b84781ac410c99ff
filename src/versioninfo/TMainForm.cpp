#include "versioninfo/TMainForm.h"

#include <QDir>
#include <QFileDialog>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTableWidget>

#include "platform/FileDate.h"
#include "platform/Os.h"
#include "text/ShownName.h"
#include "versioninfo/FileBytes.h"
#include "versioninfo/FileDateText.h"
#include "versioninfo/TVerInfoRes.h"
#include "widgets/Controls.h"
#include "widgets/ErrorGuard.h"
#include "widgets/Fonts.h"
#include "widgets/MessageBox.h"
#include "widgets/RunModal.h"

namespace tarvonel {

using namespace widgets;

namespace {

constexpr int clientWidth = 457;
constexpr int clientHeight = 319;

} // namespace

// `os` is kept by reference and must outlive the window. The widgets created here with a parent
// are deleted by Qt along with it.
TMainForm::TMainForm(platform::Os& os, const std::optional<QString>& chosenFile, QWidget* parent)
    : QDialog(parent), os_(os) {
    setObjectName("MainForm");
    setWindowTitle(QStringLiteral("File Version Information"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFont(windowFont());
    // The positions below are absolute pixels, which hold only because the window cannot be
    // resized.
    setFixedSize(clientWidth, clientHeight);

    auto* panel = new QWidget(this);
    panel->setObjectName("Panel1");
    panel->setGeometry(0, 0, clientWidth, 30);
    FileNameEdit = new QLineEdit(panel);
    FileNameEdit->setObjectName("FileNameEdit");
    FileNameEdit->setGeometry(66, 4, 332, 22);
    Label1 = makeLabel(panel, "Label1", QStringLiteral("文件名(&F):"), FileNameEdit);
    Label1->setGeometry(6, 4, 60, 22);
    BrowseButton = makeButton(panel, "BrowseButton", QStringLiteral("浏览(&B)"));
    BrowseButton->setGeometry(402, 3, 51, 24);

    lvVersionInfo = new QTableWidget(0, 2, this);
    lvVersionInfo->setObjectName("lvVersionInfo");
    lvVersionInfo->setGeometry(0, 30, clientWidth, 257);
    lvVersionInfo->setHorizontalHeaderLabels({QStringLiteral("Key"), QStringLiteral("Value")});
    lvVersionInfo->setColumnWidth(0, 200);
    lvVersionInfo->setColumnWidth(1, 200);
    lvVersionInfo->horizontalHeader()->setStretchLastSection(false);
    lvVersionInfo->horizontalHeader()->setSectionsMovable(false);
    lvVersionInfo->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    lvVersionInfo->verticalHeader()->hide();
    // Rows as tight as a report list's: a line of text and a little room.
    lvVersionInfo->verticalHeader()->setMinimumSectionSize(1);
    lvVersionInfo->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 3);
    lvVersionInfo->setShowGrid(true);
    lvVersionInfo->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvVersionInfo->setSelectionMode(QAbstractItemView::SingleSelection);
    lvVersionInfo->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Rows stay in the order they are added. With sorting on, setting the key could move a row
    // before its value is set, as AddInfoRow addresses both cells by row number.
    lvVersionInfo->setSortingEnabled(false);
    lvVersionInfo->setWordWrap(false);

    btnClose = makeButton(this, "btnClose", QStringLiteral("关闭(&C)"));
    // Centred: (457 - 75) / 2 puts the left edge at 191.
    btnClose->setGeometry((clientWidth - 75) / 2, 291, 75, 25);

    // Enter in the name box only moves the focus on; no button of the window is pressed by it.
    for (QPushButton* button : {BrowseButton, btnClose}) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    setTabOrder(FileNameEdit, BrowseButton);
    setTabOrder(BrowseButton, lvVersionInfo);
    setTabOrder(lvVersionInfo, btnClose);

    OpenDialog = new QFileDialog(this, QString(), QString(), QStringLiteral("程序(*.exe);;库(*.dll);;所有文件(*)"));
    OpenDialog->setObjectName("OpenDialog");
    OpenDialog->setFileMode(QFileDialog::ExistingFile);
    OpenDialog->setOption(QFileDialog::DontUseNativeDialog);

    // From here on the box's key presses and focus changes pass through eventFilter before the box
    // handles them.
    FileNameEdit->installEventFilter(this);
    connectGuarded(BrowseButton, &QPushButton::clicked, this, [this] { BrowseButtonClick(); });
    connectGuarded(btnClose, &QPushButton::clicked, this, [this] { btnCloseClick(); });

    // Comes last because it writes to the name box and the table, and may put a message box over
    // the window.
    runGuarded([&] { FormCreate(chosenFile); });
}

// Defined here, where TVerInfoRes is a complete type: the header only declares it, and the
// unique_ptr must be able to delete it.
TMainForm::~TMainForm() = default;

void TMainForm::FormCreate(const std::optional<QString>& chosenFile) {
    if (!chosenFile)
        return;
    // The box shows the name decoded; the file is still found by the bytes the system gave.
    heldFileName_ = *chosenFile;
    FileNameEdit->setText(text::shownName(*chosenFile));
    loadFile(true);
}

// A name typed or browsed for may be relative, unlike one that came from a row.
void TMainForm::FileNameEditExit() {
    loadFile(false);
}

void TMainForm::loadFile(bool nameFromRow) {
    VersionFileName = FileNameEdit->text();
    if (!heldFileName_.isEmpty() && VersionFileName == text::shownName(heldFileName_))
        VersionFileName = heldFileName_;
    // A row that shows a bare name names no file here: looking it up in the current folder
    // would show some other file of that name.
    const bool bareName = nameFromRow && !QDir::isAbsolutePath(VersionFileName);
    if (bareName || !os_.isExistingFile(VersionFileName)) {
        showMessage(this, QStringLiteral("File ") + text::shownName(VersionFileName) + QStringLiteral(" not found!"),
                    QStringLiteral("Error"), BoxIcon::Error);
        FileNameEdit->setFocus();
        return;
    }
    std::unique_ptr<TVerInfoRes> reader;
    try {
        FileBytes file(os_.openForReading(VersionFileName));
        reader = std::make_unique<TVerInfoRes>(VersionFileName, file);
    } catch (const std::exception&) {
        lvVersionInfo->setRowCount(0);
        return;
    }
    FVerInfoRes = std::move(reader);
    try {
        FormShow();
    } catch (const std::exception&) {
        lvVersionInfo->setRowCount(0);
    }
}

void TMainForm::FormShow() {
    lvVersionInfo->setRowCount(0);
    if (!FVerInfoRes)
        return;
    const TVerInfoRes& info = *FVerInfoRes;
    for (std::uint8_t index = 0; index < std::size(PredefinedStringNames); ++index)
        if (const QString value = info.GetPredefinedString(index); !value.isEmpty())
            AddInfoRow(QString::fromLatin1(PredefinedStringNames[index]), value);
    if (const QString author = info.GetString(QStringLiteral("Author")); !author.isEmpty())
        AddInfoRow(QStringLiteral("Author"), author);
    AddInfoRow(QStringLiteral("File Version"), info.GetFileVersion());
    AddInfoRow(QStringLiteral("Product Version"), info.GetProductVersion());
    AddInfoRow(QStringLiteral("File Flags"), info.FileFlags().join(QStringLiteral(", ")));
    AddInfoRow(QStringLiteral("Operating System"), info.GetFileOS());
    AddInfoRow(QStringLiteral("DateTime"), formatFileDate(shownFileDate(getfiledate(os_, VersionFileName))));
}

// The table takes ownership of the two items.
void TMainForm::AddInfoRow(const QString& key, const QString& value) {
    const int row = lvVersionInfo->rowCount();
    lvVersionInfo->insertRow(row);
    lvVersionInfo->setItem(row, 0, new QTableWidgetItem(key));
    lvVersionInfo->setItem(row, 1, new QTableWidgetItem(value));
}

// Loads nothing itself: the box loses the focus, and eventFilter answers that with
// FileNameEditExit. The true returned for Enter makes the filter swallow the key, so the dialog
// does not act on it too.
bool TMainForm::FileNameEditKeyPress(int key) {
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return false;
    focusNextControl(FileNameEdit);
    return true;
}

void TMainForm::BrowseButtonClick() {
    if (widgets::runModal(*OpenDialog) != QDialog::Accepted || OpenDialog->selectedFiles().isEmpty())
        return;
    FileNameEdit->setText(OpenDialog->selectedFiles().constFirst());
    FileNameEditExit();
}

void TMainForm::btnCloseClick() {
    close();
}

// Only Enter is held back from the box. A focus-out is passed on even after it has loaded a file,
// since the box needs it for its own state, such as hiding the cursor.
bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched != FileNameEdit)
        return false;
    bool consumed = false;
    if (event->type() == QEvent::KeyPress) {
        runGuarded([&] { consumed = FileNameEditKeyPress(static_cast<QKeyEvent*>(event)->key()); });
    } else if (event->type() == QEvent::FocusOut) {
        // Only a move of the focus to another control of this window is leaving the box: not
        // another window coming up (the message box itself), nor the window closing.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // Tab or a click on another control passes this test, while switching to another program
        // arrives as ActiveWindowFocusReason and loads nothing.
        if (isVisible() && reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            runGuarded([this] { FileNameEditExit(); });
    }
    return consumed;
}

void TMainForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Restoring from the taskbar is no new showing of the window.
    if (!event->spontaneous())
        runGuarded([this] { FormShow(); });
}

} // namespace tarvonel
