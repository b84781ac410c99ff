/*
 * Builds a file dialog with a program filter and an all-files filter. With Windows paths Qt's own
 * name filtering is enough; otherwise a proxy model sits between the dialog and its file model and
 * decides which rows show. The follow lambda switches the proxy on and off as the chosen filter
 * changes. The dialog is the proxy's parent, so both are destroyed together.
 */
#include "app/ProgramOpenDialog.h"

#include <QFileDialog>
#include <QFileSystemModel>
#include <QRegularExpression>
#include <QSortFilterProxyModel>

#include "platform/Os.h"
#include "platform/PathStyle.h"

namespace tarvonel {

namespace {

const QString programFilter = QStringLiteral("程序(*.EXE *.exe)");
const QString allFilesFilter = QStringLiteral("所有文件(*)");

// Folders, files this user may run, and files whose names match the program filter's patterns.
class ProgramFiles : public QSortFilterProxyModel {
public:
    // Takes the patterns from between the last "(" and the final character: here "*.EXE *.exe",
    // which becomes two expressions. The filter text must therefore end with ")".
    ProgramFiles(platform::Os& os, QObject* parent) : QSortFilterProxyModel(parent), os_(os) {
        const qsizetype open = programFilter.lastIndexOf('(');
        const QString patterns = programFilter.mid(open + 1, programFilter.size() - open - 2);
        for (const QString& pattern : patterns.split(' ', Qt::SkipEmptyParts))
            patterns_.append(QRegularExpression(QRegularExpression::wildcardToRegularExpression(pattern)));
    }

    void setActive(bool active) {
        if (active == active_)
            return;
        active_ = active;
        invalidateFilter();
    }

protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override {
        if (!active_)
            return true;
        // The cast is unchecked; follow turns the filter on only when the source really is a
        // QFileSystemModel.
        const auto* files = static_cast<const QFileSystemModel*>(sourceModel());
        const QModelIndex index = files->index(row, 0, parent);
        if (files->isDir(index))
            return true;
        const QString name = files->fileName(index);
        for (const QRegularExpression& pattern : patterns_)
            if (pattern.match(name).hasMatch())
                return true;
        // Asked last, so the system is queried only for files whose names did not match.
        return os_.isExecutableFile(files->filePath(index));
    }

private:
    platform::Os& os_;
    QList<QRegularExpression> patterns_;
    bool active_ = false;
};

} // namespace

QFileDialog* makeProgramOpenDialog(QWidget* owner, platform::Os& os) {
    auto* dialog = new QFileDialog(owner, QString(), QString(), programFilter + ";;" + allFilesFilter);
    dialog->setObjectName("OpenDialog");
    // The system's open dialog is called so when the program gives it no title.
    dialog->setWindowTitle(QStringLiteral("打开"));
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    if (nativePathStyle() == PathStyle::Windows) {
        dialog->setDefaultSuffix("exe");
        return dialog;
    }
    // The dialog's own model filters by name; with the program filter chosen, it lets every name
    // through and the proxy decides.
    auto* programs = new ProgramFiles(os, dialog);
    dialog->setProxyModel(programs);
    // setProxyModel makes the dialog's file model the proxy's source, so this must come after it.
    // If the cast gives null, the proxy stays inactive and passes every row.
    auto* files = qobject_cast<QFileSystemModel*>(programs->sourceModel());
    auto follow = [programs, files](const QString& filter) {
        const bool isProgramFilter = filter == programFilter;
        if (isProgramFilter && files)
            files->setNameFilters({});
        programs->setActive(isProgramFilter && files);
    };
    QObject::connect(dialog, &QFileDialog::filterSelected, programs, follow);
    // No filterSelected signal comes for the initial filter, so the first state is set by hand.
    follow(dialog->selectedNameFilter());
    return dialog;
}

} // namespace tarvonel
