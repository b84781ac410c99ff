#pragma once

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

#include <memory>

#include "app/TProcessForm.h"
#include "lists/UpdateList.h"
#include "platform/Os.h"
#include "support/ProgramFolder.h"
#include "updater/ProgramPage.h"
#include "widgets/OwnerDrawnListBox.h"
#include "updater/UpdaterFiles.h"

// The real window on a program folder of its own, with the program page at hand.
struct ProgramSetup {
    ProgramFolder folder;
    std::unique_ptr<tarvonel::TProcessForm> form;
    tarvonel::ProgramPage* page = nullptr;

    ProgramSetup() {
        form = std::make_unique<tarvonel::TProcessForm>(tarvonel::platform::systemOs(), folder.dir.path());
        page = form->ProgramTabSheet;
    }
    ~ProgramSetup() {
        form->state().CleanFlag = false;
        form->close();
    }

    tarvonel::UpdateList& list() const { return form->updateList(); }
    QString file(const QString& name, const QByteArray& bytes, time_t modified) const {
        const QString path = folder.path(name);
        updater_test::writeFile(path, bytes);
        updater_test::setModifiedAt(path, modified);
        return path;
    }
    QString makeFolder(const QString& name) const {
        QDir(folder.dir.path()).mkpath(name);
        return folder.path(name);
    }
    void addRow(const QString& source, const QString& destination, const QString& label = {}) const {
        list().append({source, destination, label.isEmpty() ? source : label, form->GetIco(source)});
    }
    // The messages of the log's lines after the first `skip`, each from its leading blank on.
    QStringList messages(int skip = 0) const {
        QStringList result;
        const QStringList lines = folder.logLines();
        for (int i = skip; i < lines.size(); ++i) {
            // The date and the time come first, each without blanks of their own in this locale.
            const qsizetype afterDate = lines[i].indexOf(QLatin1Char(' '));
            const qsizetype afterTime = afterDate < 0 ? -1 : lines[i].indexOf(QLatin1Char(' '), afterDate + 1);
            result << (afterTime < 0 ? lines[i] : lines[i].mid(afterTime));
        }
        return result;
    }
    int logSize() const { return static_cast<int>(folder.logLines().size()); }

    // One pass as its timer runs it, waited for to its end: its copies run on their own thread.
    void runPass() const {
        page->AppTimerTimer();
        QTRY_VERIFY_WITH_TIMEOUT(!page->updatePassRunning(), 20000);
    }

    // Shows the window on the program page, so the list has its size and rows their places.
    void showPage() const {
        form->show();
        form->selectPage(page);
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        page->AppListBox1->doItemsLayout();
    }
    QPoint rowCenter(int row) const { return page->AppListBox1->visualRect(list().index(row)).center(); }
    void mouse(QEvent::Type type, const QPoint& at, Qt::MouseButton button = Qt::NoButton) const {
        QWidget* viewport = page->AppListBox1->viewport();
        QMouseEvent event(type, at, viewport->mapToGlobal(at), button,
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::MouseButtons(button), Qt::NoModifier);
        QApplication::sendEvent(viewport, &event);
    }
};
