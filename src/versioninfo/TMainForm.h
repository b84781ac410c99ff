#pragma once

#include <QDialog>
#include <QString>

#include <memory>
#include <optional>

class QFileDialog;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace tarvonel {

class TVerInfoRes;

namespace platform {
class Os;
}

// "File Version Information": the version resource of one file as rows of keys and values; the
// user may type or browse for another file.
class TMainForm : public QDialog {
    Q_OBJECT
public:
    // `chosenFile`: the path column of the selected row of the list the user touched last; nothing
    // when that list has no selected row.
    TMainForm(platform::Os& os, const std::optional<QString>& chosenFile, QWidget* parent = nullptr);
    ~TMainForm() override;

    QLabel* Label1 = nullptr;
    QLineEdit* FileNameEdit = nullptr;
    QPushButton* BrowseButton = nullptr;
    QTableWidget* lvVersionInfo = nullptr;
    QPushButton* btnClose = nullptr;
    QFileDialog* OpenDialog = nullptr;

    void FormShow();
    void FileNameEditExit();
    // True when the key was Enter: the focus moves on, which loads the file.
    bool FileNameEditKeyPress(int key);
    void BrowseButtonClick();
    void btnCloseClick();
    void AddInfoRow(const QString& key, const QString& value);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void FormCreate(const std::optional<QString>& chosenFile);
    void loadFile(bool nameFromRow);

    platform::Os& os_;
    std::unique_ptr<TVerInfoRes> FVerInfoRes;
    // The name last taken from the name box, found or not; the "DateTime" row dates it.
    QString VersionFileName;
    // The name the window was opened with, as the system gave it, while the box still shows it.
    QString heldFileName_;
};

} // namespace tarvonel
