// How the window looks and what it tells: the status bar, password edits, names of picture
// buttons, the start without a tray, Qt's own texts, the program filter, unsaved settings.
#include "app/LooksTest.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QSvgRenderer>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include "app/ProgramEntry.h"
#include "support/ProcessListRows.h"
#include "app/SetupPage.h"
#include "app/TApplication.h"
#include "app/TCheckPassForm.h"
#include "app/TProcessForm.h"
#include "monitor/MonitorPage.h"
#include "platform/Os.h"
#include "processes/ProcessPage.h"
#include "support/MessageBoxAnswerer.h"
#include "support/ProgramFolder.h"
#include "updater/ProgramPage.h"
#include "widgets/ImageLibrary.h"
#include "widgets/SpinEdit.h"

using namespace tarvonel;

// "秒" stands clear of its spin edit on every page.
void LooksTest::secondsLabelsKeepTheirDistance() {
    ProgramFolder folder;
    TProcessForm form(platform::systemOs(), folder.dir.path());
    form.show();
    // One entry for each page that has a seconds label: the page to select, its edit, and the
    // label beside it.
    const struct {
        QWidget* page;
        QWidget* edit;
        QLabel* seconds;
    } rows[] = {{form.ProcTabSheet, form.ProcTabSheet->TimeEdit, form.ProcTabSheet->SecondL},
                {form.ControlTabSheet, form.ControlTabSheet->AppRunTimeEdit, form.ControlTabSheet->AppRunTimeL},
                {form.ProgramTabSheet, form.ProgramTabSheet->AppTimeEdit, form.ProgramTabSheet->ApptimeL}};
    for (const auto& row : rows) {
        form.selectPage(row.page);
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // Edit and label are both mapped to the form's coordinates, which makes their positions
        // comparable whatever parents they have.
        const QRect edit(row.edit->mapTo(&form, QPoint(0, 0)), row.edit->size());
        const QPoint labelAt = row.seconds->mapTo(&form, QPoint(0, 0));
        const int textLeft = labelAt.x() + row.seconds->contentsRect().left();
        // right() is the edit's last column, so a difference of 4 leaves three free columns: an
        // edit ending at 99 and a text at 103 leave 100 to 102.
        QVERIFY2(textLeft - edit.right() >= 4,
                 qPrintable(QStringLiteral("%1: the edit ends at %2, 秒 begins at %3 (label %4 wide, wants %5)")
                                .arg(row.page->objectName())
                                .arg(edit.right())
                                .arg(textLeft)
                                .arg(row.seconds->width())
                                .arg(row.seconds->sizeHint().width())));
        // Distance alone is not enough: a label pushed past the window's edge, or made narrower
        // than its size hint, would keep the gap but lose part of its text.
        QVERIFY2(labelAt.x() + row.seconds->width() <= form.width(), qPrintable(row.page->objectName()));
        QVERIFY2(row.seconds->width() >= row.seconds->sizeHint().width(), qPrintable(row.page->objectName()));
    }
}

// The hint of a chosen process has two lines; the status bar shows them on its one line and the
// page above it does not move.
void LooksTest::statusBarKeepsOneLineWithTheLongHint() {
    ProgramFolder folder;
    TProcessForm form(platform::systemOs(), folder.dir.path());
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // The list has to be filled before a row can be selected, and the click handler is called
    // directly because the selection helper stands in for the mouse. The hint is read from the
    // list afterwards.
    form.RefreshButtonClick();
    QTreeView* processes = form.ProcTabSheet->ProcListView;
    QVERIFY(process_list::count(form.ProcTabSheet) > 0);
    process_list::select(form.ProcTabSheet, 0);
    form.ProcTabSheet->ProcListViewClick();
    const QString hint = processes->statusTip();
    // With a hint of one line the checks below would pass without testing anything.
    QVERIFY2(hint.contains('\n'), qPrintable(hint));

    auto* panel = form.findChild<QLabel*>("HintPanel");
    // The sizes are taken before the hint is shown and compared with those after it, so the test
    // needs no fixed pixel values.
    const int barHeight = form.statusBar()->height();
    const int panelHeight = panel->height();
    const QRect page = form.PageControl->geometry();
    // Qt sends this event when the pointer enters a widget with a status tip. Sending it by hand
    // makes the test independent of the pointer's place.
    QStatusTipEvent tip(hint);
    QCoreApplication::sendEvent(processes, &tip);
    // Lets pending layout requests run; without it the sizes could still be the old ones although
    // the bar was about to grow.
    QCoreApplication::processEvents();
    // Only the first eight characters of the first line are compared, which leaves the panel free
    // to shorten or join the rest.
    QVERIFY(panel->text().startsWith(hint.section('\n', 0, 0).left(8)));
    QVERIFY(!panel->text().contains('\n'));
    QCOMPARE(form.statusBar()->height(), barHeight);
    QCOMPARE(form.PageControl->geometry(), page);
    QCOMPARE(panel->height(), panelHeight);
}

// Qt takes its usual mask character from the style, so the star has to be checked. displayText()
// gives the masked text without showing the form or the prompt; two Chinese and two Latin
// characters must give four stars, one for each character and not for each byte.
void LooksTest::passwordEditsEchoStars() {
    ProgramFolder folder;
    TProcessForm form(platform::systemOs(), folder.dir.path());
    ProgramState state;
    TCheckPassForm prompt(state);
    for (QLineEdit* edit : {form.SetupTabSheet->OldPassEdit, form.SetupTabSheet->NewPassEdit,
                            form.SetupTabSheet->RepPassEdit, prompt.PasswordEdit}) {
        edit->setText(QStringLiteral("密码ab"));
        QCOMPARE(edit->displayText(), QStringLiteral("****"));
    }
}

void LooksTest::pictureOnlyButtonsHaveNames() {
    ProgramFolder folder;
    TProcessForm form(platform::systemOs(), folder.dir.path());
    int pictureButtons = 0;
    for (QToolButton* button : form.findChildren<QToolButton*>()) {
        // Qt's own (the menu bar's overflow arrow) are Qt's to name.
        if (!button->text().isEmpty() || button->icon().isNull() || button->objectName().startsWith("qt_"))
            continue;
        // Counted because the loop would also pass if it found no button at all; the check after
        // it demands at least six.
        ++pictureButtons;
        QVERIFY2(!button->accessibleName().isEmpty(), qPrintable(button->objectName()));
        // A screen reader must announce the same words that the tooltip shows, so a change to one
        // needs the same change to the other.
        QCOMPARE(button->accessibleName(), button->toolTip());
    }
    QVERIFY(pictureButtons >= 6);
}

void LooksTest::promptHasTheProgramsIcon() {
    ProgramState state;
    TCheckPassForm prompt(state, nullptr);
    // QIcon has no comparison of its own, so both icons are drawn at 32 pixels and the images
    // compared.
    QCOMPARE(prompt.windowIcon().pixmap(32).toImage(), widgets::ImageLibrary::programIcon().pixmap(32).toImage());
    QVERIFY(!(prompt.windowFlags() & Qt::WindowMaximizeButtonHint));
    // Equal minimum and maximum sizes are what keeps the prompt from being resized.
    QCOMPARE(prompt.minimumSize(), prompt.maximumSize());
}

// Without a tray the window comes up as every restore brings it: the list filled, the stored
// stay-on-top applied, and both of its mirrors showing it.
void LooksTest::startWithoutTrayGoesThroughRestore() {
    ProgramFolder folder;
    folder.writeSettings(QStringLiteral("[StayAtTop]\nTop=1\n"));
    TProcessForm form(platform::systemOs(), folder.dir.path());
    // Building the form must not show it; otherwise the visibility check after the call would
    // prove nothing.
    QVERIFY(!form.isVisible());
    form.startWithoutTray();
    QVERIFY(form.isVisible());
    QVERIFY(process_list::count(form.ProcTabSheet) > 0);
    QVERIFY(form.windowFlags() & Qt::WindowStaysOnTopHint);
    QVERIFY(form.SetupTabSheet->StayAtTopCheckBox->isChecked());
    QVERIFY(form.Menu.T2->isChecked());
    // The refresh must be the last line logged, so nothing in this start may write to the log
    // after it.
    QVERIFY(folder.logLines().last().endsWith(QStringLiteral(" 刷新进程...")));
    QCOMPARE(form.PageControl->currentWidget(), form.ProcTabSheet);
}

void LooksTest::qtsOwnDialogsSpeakChinese() {
    // The cast relies on the test's main having created a TApplication. A missing Qt translation
    // is reported here by name, before it could show up as a wrong button text.
    QVERIFY2(static_cast<TApplication*>(qApp)->hasQtTranslation(), "qtbase_zh_CN.qm is not installed");
    ProgramFolder folder;
    TProcessForm form(platform::systemOs(), folder.dir.path());
    form.openDialog()->setDirectory(folder.dir.path());
    form.openDialog()->open();
    auto* buttons = form.openDialog()->findChild<QDialogButtonBox*>();
    QVERIFY(buttons);
    QCOMPARE(buttons->button(QDialogButtonBox::Cancel)->text(), QStringLiteral("取消"));
    // Only the beginning is compared, since the button's text may carry a shortcut letter after
    // the word.
    QVERIFY(buttons->button(QDialogButtonBox::Open)->text().startsWith(QStringLiteral("打开")));
    form.openDialog()->reject();
}

// The filter texts stay the program's own; the program filter lists folders, the files this user
// may run and the names it shows, and a chosen program keeps its name.
void LooksTest::programFilterListsWhatMayRun() {
    ProgramFolder folder;
    const QString program = folder.makeFile("runnable");
    // The execute bit is what gets this file listed, as its name has no matching ending. setup.exe
    // matches the pattern by name, sub is a folder, and notes.txt must stay out.
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    folder.makeFile("notes.txt");
    folder.makeFile("setup.exe");
    QDir(folder.dir.path()).mkdir("sub");
    TProcessForm form(platform::systemOs(), folder.dir.path());
    QFileDialog* dialog = form.openDialog();
    QCOMPARE(dialog->nameFilters(), QStringList({QStringLiteral("程序(*.EXE *.exe)"), QStringLiteral("所有文件(*)")}));
    dialog->setDirectory(folder.dir.path());
    dialog->open();
    auto* list = dialog->findChild<QListView*>("listView");
    QVERIFY(list);
    // Reads the names under the folder the view currently shows, sorted so that the model's own
    // order does not matter.
    auto shownNames = [list] {
        QStringList names;
        for (int row = 0; row < list->model()->rowCount(list->rootIndex()); ++row)
            names << list->model()->index(row, 0, list->rootIndex()).data().toString();
        names.sort();
        return names;
    };
    // The file system model fills itself in the background, so the list is polled until it
    // matches.
    QTRY_COMPARE(shownNames(), QStringList({"runnable", "setup.exe", "sub"}));
    auto* types = dialog->findChild<QComboBox*>("fileTypeCombo");
    // Setting the index from code does not send the signals of a user's choice, so they are
    // emitted by hand. Without them the dialog would not apply the other filter.
    types->setCurrentIndex(1);
    emit types->activated(1);
    emit types->textActivated(types->itemText(1));
    QTRY_VERIFY(shownNames().contains("notes.txt"));
    // Going back to the first filter shows that it is applied again and hides notes.txt, not just
    // when the dialog opens.
    types->setCurrentIndex(0);
    emit types->activated(0);
    emit types->textActivated(types->itemText(0));
    QTRY_COMPARE(shownNames(), QStringList({"runnable", "setup.exe", "sub"}));

    dialog->findChild<QLineEdit*>("fileNameEdit")->setText("runnable");
    // The typed name must come back as the file's full path with no ending such as .exe added.
    QCOMPARE(dialog->selectedFiles(), QStringList({program}));
    dialog->reject();
}

void LooksTest::settingsThatCannotBeSavedAreReported() {
    ProgramFolder folder;
    const QString blocked = folder.makeFile("config-is-a-file");
    // The settings folder would have to be made below a plain file, which cannot work. The log
    // folder is a usable one, so the close line can still be written and checked.
    ProgramFolders folders{blocked + "/tarvonel", folder.dir.path(), folder.dir.path(), false};
    TProcessForm form(platform::systemOs(), folders);
    MessageBoxAnswerer answerer;
    // Has to be arranged before close(), which does not return while its message box waits for an
    // answer.
    answerer.answerNextBox(QMessageBox::Ok);
    form.close();
    QVERIFY(form.hasClosed());
    // Checked before the box is indexed below; it also rules out a second report of the same loss.
    QCOMPARE(answerer.boxes().size(), size_t(1));
    QCOMPARE(answerer.boxes()[0].caption, QStringLiteral("错误"));
    QCOMPARE(answerer.boxes()[0].icon, QMessageBox::Critical);
    QVERIFY2(answerer.boxes()[0].text.contains(QStringLiteral("【%1/tarvonel/PROC.INI】").arg(blocked)),
             qPrintable(answerer.boxes()[0].text));
    QVERIFY(answerer.boxes()[0].text.contains(QStringLiteral("没有保存")));
    QVERIFY(answerer.boxes()[0].text.contains(QStringLiteral("（路径中有一个文件挡住了文件夹）")));
    // The log still got its close line.
    QVERIFY(folder.logLines().last().endsWith(QStringLiteral(" 关闭〖tarvonel〗。")));
}

// The system's request to end waits for nobody: the loss goes to the standard error stream.
void LooksTest::closeOnRequestAsksNothing() {
    ProgramFolder folder;
    const QString blocked = folder.makeFile("config-is-a-file");
    TProcessForm form(platform::systemOs(), ProgramFolders{blocked, folder.dir.path(), folder.dir.path(), false});
    MessageBoxAnswerer answerer;
    // No box is expected, yet an answer is prepared: an unwanted box is then closed and fails the
    // last check instead of stopping the test.
    answerer.answerNextBox(QMessageBox::Ok);
    form.closeOnRequest();
    QVERIFY(form.hasClosed());
    QVERIFY(answerer.boxes().empty());
}

// The icons an install ships are drawn by the program's own code, the scalable one included.
void LooksTest::installedIconsAreTheProgramsOwn() {
    const QString folder = QStringLiteral(TARVONEL_ICON_FOLDER);
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const QImage installed(QStringLiteral("%1/%2x%2/apps/tarvonel.png").arg(folder).arg(size));
        // A missing or unreadable file loads as a null image of size 0 by 0 and fails here. For
        // size 16 the path contains 16x16.
        QCOMPARE(installed.size(), QSize(size, size));
        if (size <= 64) // the sizes the window and the tray use
            QCOMPARE(installed.convertToFormat(QImage::Format_ARGB32_Premultiplied),
                     widgets::ImageLibrary::programIcon().pixmap(size).toImage().convertToFormat(
                         QImage::Format_ARGB32_Premultiplied));
    }
    QSvgRenderer svg(folder + "/scalable/apps/tarvonel.svg");
    QVERIFY(svg.isValid());
    const QImage bitmap = QImage(folder + "/256x256/apps/tarvonel.png").convertToFormat(QImage::Format_ARGB32);
    QImage drawn(256, 256, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, and the parts the drawing leaves free must be
    // transparent, as in the bitmap.
    drawn.fill(Qt::transparent);
    QPainter painter(&drawn);
    svg.render(&painter);
    painter.end();
    // Antialiasing differs a little between the two renderers; shapes and colours do not.
    qint64 difference = 0;
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            const QRgb a = bitmap.pixel(x, y), b = drawn.pixel(x, y);
            difference += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
                          std::abs(qBlue(a) - qBlue(b)) + std::abs(qAlpha(a) - qAlpha(b));
        }
    // The mean difference for each of the 256 * 256 * 4 = 262144 channel values, on a scale of 0
    // to 255. The limit of 2.0 means that the sum must stay below 524288.
    const double perChannel = double(difference) / (256.0 * 256.0 * 4.0);
    QVERIFY2(perChannel < 2.0, qPrintable(QString::number(perChannel)));
}
