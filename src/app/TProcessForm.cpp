#include "app/TProcessForm.h"

#include <QCheckBox>
#include <QCursor>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QTimer>
#include <QUrl>
#include <QCoreApplication>
#include <QDir>
#include <QCloseEvent>
#include <QFileDialog>
#include <QToolButton>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenuBar>
#include <QRadioButton>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QSystemTrayIcon>
#include <QTabWidget>

#include <cstdio>

#include "BuildInfo.h"
#include "app/DesktopTrayMenu.h"
#include "app/HelpTopics.h"
#include "app/ProgramOpenDialog.h"
#include "app/SettingsStore.h"
#include "app/SetupPage.h"
#include "app/TAbout.h"
#include "app/TCheckPassForm.h"
#include "app/TrayMenu.h"
#include "app/WindowKeeper.h"
#include "eventlog/LogPage.h"
#include "eventlog/LogReader.h"
#include "monitor/MonitorPage.h"
#include "monitor/MonitorWatch.h"
#include "platform/ExecuteFile.h"
#include "processes/ProcessPage.h"
#include "processes/ReportCommands.h"
#include "text/IntervalText.h"
#include "updater/ProgramPage.h"
#include "updater/UpdatePass.h"
#include "versioninfo/FileVersionCommand.h"
#include "widgets/ErrorGuard.h"
#include "widgets/Fonts.h"
#include "widgets/ImageLibrary.h"
#include "widgets/MessageBox.h"
#include "widgets/OwnerDrawnListBox.h"
#include "widgets/PageContext.h"
#include "widgets/ShortcutRouter.h"
#include "widgets/SpinEdit.h"

namespace tarvonel {

using namespace widgets;

namespace {

constexpr int clientWidth = 535;
constexpr int clientHeight = 377;
const QString programName = QStringLiteral("tarvonel");

// Qt shows the tray icon as a StatusNotifier item when, as it starts, a watcher on the session bus
// has a host: the same question, asked once.
bool statusNotifierHostRegistered() {
    const QString watcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
    QDBusConnection bus = QDBusConnection::sessionBus();
    QDBusConnectionInterface* names = bus.interface();
    if (!names || !names->isServiceRegistered(watcherService))
        return false;
    QDBusInterface watcher(watcherService, QStringLiteral("/StatusNotifierWatcher"), watcherService, bus);
    return watcher.isValid() && watcher.property("IsStatusNotifierHostRegistered").toBool();
}

} // namespace

TProcessForm::TProcessForm(platform::Os& os, ProgramFolders folders, PageBuilding building, QWidget* parent)
    : QMainWindow(parent), os_(os), folders_(std::move(folders)), Walker_(os),
      EventLog_(os, folders_.log + "/logo.txt") {
    setObjectName("ProcessForm");
    buildFrame();
    EventLog_.onWritableChanged([this](bool writable) { showLogWritableNotice(writable); });
    runGuarded([this, building] { FormCreate(building); });
}

TProcessForm::TProcessForm(platform::Os& os, ProgramFolders folders, QWidget* parent)
    : TProcessForm(os, std::move(folders), PageBuilding::AtStart, parent) {}

TProcessForm::TProcessForm(platform::Os& os, const QString& programFolder, QWidget* parent)
    : TProcessForm(os, ProgramFolders::beside(programFolder), parent) {}

TProcessForm::~TProcessForm() = default;

QString TProcessForm::settingsPath() const { return folders_.settings + "/PROC.INI"; }

QFileDialog* TProcessForm::openDialog() {
    // Made when first needed: a file dialog costs memory and a folder watcher from the moment it exists.
    if (!OpenDialog)
        OpenDialog = makeProgramOpenDialog(this, os_);
    return OpenDialog;
}

void TProcessForm::buildFrame() {
    setWindowTitle(programName);
    setWindowIcon(ImageLibrary::programIcon());
    setFont(windowFont());
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);

    Menu = MainMenu::build(menuBar());

    pageContext_.reset(new PageContext{os_, EventLog_, this, {}, {}, {}, {}});
    pageContext_->openDialog = [this] { return openDialog(); };
    pageContext_->iconOf = [this](const QString& fileName) { return GetIco(fileName); };
    pageContext_->isClosing = [this] { return closed_; };
    // The monitor watches from the tray with no page made: its rebuilds go to the list alone
    // until the process page exists.
    auto showWalk = [this](const ProcessSnapshot& walk) {
        if (ProcTabSheet)
            ProcTabSheet->showWalkOfMonitor(walk);
        else
            ProcessPage::showInList(ProcessList_, EventLog_, walk);
    };
    Watch = new MonitorWatch(MonitorList_, *pageContext_, {ProcessList_, Walker_, showWalk}, this);

    MenuImage = new QLabel(this);
    MenuImage->setObjectName("MenuImage");
    MenuImage->hide();

    TrayIcon = new QSystemTrayIcon(ImageLibrary::programIcon(), this);
    TrayIcon->setObjectName("TrayIcon");
    TrayIcon->setToolTip(programName);
    TrayPopupMenu = new TrayMenu(this);
    // The banner is drawn when the menu first opens, not at start: the program idles in the tray.
    connect(TrayPopupMenu, &QMenu::aboutToShow, MenuImage, [this] {
        if (MenuImage->pixmap().isNull())
            MenuImage->setPixmap(ImageLibrary::menuBanner());
    });
    DesktopMenu = new DesktopTrayMenu(*TrayPopupMenu, this);
    DesktopMenu->chosen = [this](QAction* drawnItem) { desktopMenuChoice(drawnItem); };
    trayIsStatusNotifier_ = statusNotifierHostRegistered();
    if (trayIsStatusNotifier_)
        TrayIcon->setContextMenu(DesktopMenu);
    connectGuarded(TrayIcon, &QSystemTrayIcon::activated, this,
                   [this](QSystemTrayIcon::ActivationReason reason) { TrayIconActivated(reason); });
    WindowKeeper::Host host;
    host.restoreForm = [this] { RestoreForm(); };
    host.selectProcessPage = [this] {
        buildPages();
        selectPage(ProcTabSheet);
    };
    host.coverContents = [this](bool covered) { coverContents(covered); };
    host.offerTrayMenu = [this] { applyTrayMenuPopup(); };
    host.popupTrayMenu = [this] { TrayPopupMenu->popup(QCursor::pos()); };
    Keeper = new WindowKeeper(*this, *TrayIcon, state_, trayIsStatusNotifier_, std::move(host));
    // Active from the start; without any tray yet, it shows up when one appears.
    TrayIcon->show();

    wireMenu();
    const struct {
        QAction* item;
        void (TProcessForm::*handler)();
    } trayItems[] = {
        {TrayPopupMenu->N5, &TProcessForm::N5Click}, {TrayPopupMenu->C1, &TProcessForm::C1Click},
        {TrayPopupMenu->N4, &TProcessForm::N4Click}, {TrayPopupMenu->N8, &TProcessForm::N8Click},
        {TrayPopupMenu->S1, &TProcessForm::S1Click}, {TrayPopupMenu->A2, &TProcessForm::A2Click},
        {TrayPopupMenu->X1, &TProcessForm::X1Click},
    };
    for (const auto& entry : trayItems) {
        auto handler = entry.handler;
        connectGuarded(entry.item, &QAction::triggered, this, [this, handler](bool) { (this->*handler)(); });
    }
}

void TProcessForm::wireMenu() {
    const struct {
        QAction* item;
        void (TProcessForm::*handler)();
    } items[] = {
        {Menu.P1, &TProcessForm::N5Click},
        {Menu.C3, &TProcessForm::C1Click},
        {Menu.A4, &TProcessForm::N4Click},
        {Menu.L1, &TProcessForm::N8Click},
        {Menu.X2, &TProcessForm::X1Click},
        {Menu.R2, &TProcessForm::RefreshButtonClick},
        {Menu.K1, &TProcessForm::KillButtonClick},
        {Menu.D3, &TProcessForm::DelItemClick},
        {Menu.S4, &TProcessForm::SaveBitBtnClick},
        {Menu.P3, &TProcessForm::PrintBitBtnClick},
        {Menu.P6, &TProcessForm::P4Click},
        {Menu.S3, &TProcessForm::S1Click},
        {Menu.P2, &TProcessForm::PrintSetupBitBtnClick},
        {Menu.N13, &TProcessForm::N13Click},
        {Menu.M2, &TProcessForm::M2Click},
        {Menu.U1, &TProcessForm::U1Click},
        {Menu.A5, &TProcessForm::A2Click},
    };
    for (const auto& entry : items) {
        auto handler = entry.handler;
        connectGuarded(entry.item, &QAction::triggered, this, [this, handler](bool) {
            buildPages();
            (this->*handler)();
        });
    }
    connectGuarded(Menu.C4, &QAction::triggered, this, [this](bool) {
        buildPages();
        LogTabSheet->ClearBitbtnClick();
    });
    connectGuarded(Menu.E1, &QAction::triggered, this, [this](bool) {
        buildPages();
        LogTabSheet->OutBitBtnClick();
    });
}

// Everything that lays out text lives here: the pages, the tabs, the status bar and the window's
// size, which depends on the menu bar's. A window in the tray that has never been shown lays out
// nothing, which keeps the CJK font's face and glyphs out of memory until someone looks.
void TProcessForm::buildPages() {
    if (PageControl)
        return;
    PageControl = new QTabWidget(this);
    PageControl->setObjectName("PageControl");
    PageControl->tabBar()->setCursor(Qt::PointingHandCursor);
    PageControl->tabBar()->setMouseTracking(true);
    ProcTabSheet = new ProcessPage(os_, EventLog_, ProcessList_, Walker_, PageControl);
    ControlTabSheet = new MonitorPage(MonitorList_, *pageContext_, *Watch, PageControl);
    ProgramTabSheet = new ProgramPage(UpdateList_, *pageContext_, PageControl);
    LogTabSheet = new LogPage(os_, EventLog_, state_.CleanFlag, PageControl);
    pageContext_->reloadLogPage = [this] { LogTabSheet->ReBitBtnClick(); };
    Report = new ReportCommands(*ProcTabSheet, os_, this);
    SetupTabSheet = new SetupPage(state_, PageControl);
    CloseTabSheet = new QWidget(PageControl);
    const struct {
        QWidget* page;
        const char* name;
        const char* caption;
        int image;
    } pages[] = {
        {ProcTabSheet, "ProcTabSheet", "进程", ImageProcesses},     {ControlTabSheet, "ControlTabSheet", "监控", ImageMonitor},
        {ProgramTabSheet, "ProgramTabSheet", "程序", ImageProgram}, {LogTabSheet, "LogTabSheet", "日志", ImageLog},
        {SetupTabSheet, "SetupTabSheet", "设置", ImageSettings},    {CloseTabSheet, "CloseTabSheet", "退出", ImageExit},
    };
    for (const auto& page : pages) {
        page.page->setObjectName(QString::fromLatin1(page.name));
        PageControl->addTab(page.page, ImageLibrary::icon(page.image), QString::fromUtf8(page.caption));
    }
    setCentralWidget(PageControl);

    auto* bar = new QStatusBar(this);
    bar->setObjectName("StatusBar");
    bar->setSizeGripEnabled(false);
    hintPanel_ = new QLabel(bar);
    hintPanel_->setObjectName("HintPanel");
    hintPanel_->setFixedWidth(250);
    hintPanel_->setTextFormat(Qt::PlainText);
    noticePanel_ = new QLabel(QStringLiteral("%1 版权所有").arg(QString::fromUtf8(build::makerName)), bar);
    noticePanel_->setObjectName("NoticePanel");
    noticePanel_->setAlignment(Qt::AlignCenter);
    bar->addWidget(hintPanel_);
    bar->addWidget(noticePanel_, 1);
    setStatusBar(bar);
    // One line, whatever hint shows: the pages never move.
    bar->setFixedHeight(bar->sizeHint().height());

    if (!pendingStatusMessage_.text.isEmpty())
        bar->showMessage(pendingStatusMessage_.text, pendingStatusMessage_.timeout);
    pendingStatusMessage_ = {};

    LogTabSheet->attachCleanMenuItem(Menu.N18);
    SetupTabSheet->attachMenuItems(Menu.R4, Menu.T2, Menu.N20, [this] { SetTop(); });
    SetupTabSheet->lockChanged = [this] { Keeper->lockChanged(); };

    connectGuarded(PageControl, &QTabWidget::currentChanged, this, [this](int) {
        if (!selectingPageFromCode_)
            PageControlChange();
    });
    ProcTabSheet->reloadLogPage = [this] { LogTabSheet->ReBitBtnClick(); };
    connectGuarded(ProcTabSheet, &ProcessPage::fileVersionRequested, this, [this] { P4Click(); });

    auto* router = new ShortcutRouter(this);
    router->setObjectName("ShortcutRouter");
    ProcTabSheet->routeShortcuts(*router);
    ControlTabSheet->routeShortcuts(*router);
    ProgramTabSheet->routeShortcuts(*router);
    connectGuarded(ProcTabSheet->SaveBitBtn, &QToolButton::clicked, this, [this] { SaveBitBtnClick(); });
    connectGuarded(ProcTabSheet->PrintBitBtn, &QToolButton::clicked, this, [this] { PrintBitBtnClick(); });
    connectGuarded(ProcTabSheet->PrintSetupBitBtn, &QToolButton::clicked, this, [this] { PrintSetupBitBtnClick(); });
    for (QAction* item : {Menu.X2, Menu.R2, Menu.K1, Menu.D3})
        router->addMainMenuItem(item);

    // The client area below the menu is fixed; the status bar lives inside it.
    setFixedSize(clientWidth, clientHeight + menuBar()->sizeHint().height());
    move(279, 141);

    runGuarded([this] { applyPageSettings(); });
}

void TProcessForm::FormCreate(PageBuilding building) {
    std::optional<OsError> unreadable;
    SettingsFile.emplace(loadSettingsFile(os_, settingsPath(), &unreadable));
    if (unreadable)
        reportUnreadableSettings(*unreadable);
    const StoredSettings& settings = storedSettings_ =
        readSettings(*SettingsFile, [this](const QString& path) { return os_.isExistingFile(path); });
    applySettings(settings);
    setWindowTitle(programName);

    for (MonitorEntry entry : settings.monitor) {
        entry.icon = GetIco(entry.path);
        MonitorList_.append(std::move(entry));
    }
    for (UpdateEntry entry : settings.updates) {
        entry.icon = GetIco(entry.source);
        UpdateList_.append(std::move(entry));
    }

    // What a write cut short by a crash left beside the files the program writes goes at each start.
    removeStaleTemporaries(os_, UpdateList_, {settingsPath(), EventLog_.path()});
    Watch->applyStoredTimer(settings.monitorTimer, settings.monitorInterval);
    // The timers of the process list and the updater live on their pages: a timer that is on
    // needs its page in the tray. The monitor's does not: a program on guard lays out no text.
    if (building == PageBuilding::AtStart || settings.processTimer || settings.updateTimer)
        buildPages();
    if (LogTabSheet) {
        LogTabSheet->openLogAtStart();
    } else {
        // The page made later reads the log afresh when it is first shown.
        LogReader reader(os_, EventLog_.path());
        EventLog_.openAtStart(reader);
    }
}

// Setting a control runs its handler just as the user's change would: that is what switches the
// timers on and mirrors the flags into the menu's check marks.
void TProcessForm::applySettings(const StoredSettings& s) {
    state_.PasswordDigest = s.passwordDigest;
    state_.LockFlag = s.lock;
    state_.StayAtTopFlag = s.stayAtTop; // applied at the first restore
    state_.UnlockedFlag = !state_.LockFlag;
    state_.TrayMenuOpensOnRightClick = state_.UnlockedFlag;
    applyTrayMenuPopup();
    state_.CleanFlag = s.cleanLogOnExit;
    state_.StartFlag = s.startWithSystem;
    Menu.N18->setChecked(state_.CleanFlag);
    Menu.R4->setChecked(state_.StartFlag);
    Menu.N20->setChecked(state_.LockFlag);
    Menu.T2->setChecked(state_.StayAtTopFlag);
}

// The pages start as the settings file left them, and the flags as they are now: the program
// may have run a while in the tray before its pages are made.
void TProcessForm::applyPageSettings() {
    for (QLineEdit* edit : {ControlTabSheet->AppEdit, ControlTabSheet->TextEdit, ProgramTabSheet->AppSEdit,
                            ProgramTabSheet->AppDEdit, ProgramTabSheet->TagEdit, SetupTabSheet->OldPassEdit,
                            SetupTabSheet->NewPassEdit, SetupTabSheet->RepPassEdit})
        edit->clear();
    // Emptying the edits at start counts as a change of their text: the monitor page's change
    // handler enables CancelButton, which the page itself leaves disabled.
    ControlTabSheet->AppEditChange();

    const StoredSettings& s = storedSettings_;
    ProcTabSheet->TimeCheckBox->setChecked(s.processTimer);
    ProcTabSheet->TimeEdit->setText(s.processInterval);
    // The watch runs the monitor's timer as the file said from the start; its page only shows it.
    ControlTabSheet->showTimerSettings(s.monitorTimer, s.monitorInterval);
    ProgramTabSheet->RemindRadioButton->setChecked(s.remindBeforeOverwrite);
    ProgramTabSheet->NoRemindRadioButton->setChecked(!ProgramTabSheet->RemindRadioButton->isChecked());
    ProgramTabSheet->RunAppCheckBox->setChecked(s.runAfterCopy);
    ProgramTabSheet->AppTimeCheckBox->setChecked(s.updateTimer);
    ProgramTabSheet->AppTimeEdit->setText(s.updateInterval);
    // A box already in the state runs no handler; the menu's marks follow the flags anyway.
    SetupTabSheet->OpenPassCheckBox->setChecked(state_.LockFlag);
    LogTabSheet->CleanCheckBox->setChecked(state_.CleanFlag);
    SetupTabSheet->StartCheckBox->setChecked(state_.StartFlag);

    if (MonitorList_.count() > 0)
        ControlTabSheet->showEntry(0);
    if (UpdateList_.count() > 0)
        ProgramTabSheet->showEntry(0);
    selectPage(ProcTabSheet);
}

StoredSettings TProcessForm::collectSettings() const {
    // Pages never made still hold what the file said, the intervals as their edits would correct them.
    StoredSettings s = storedSettings_;
    for (QString* interval : {&s.processInterval, &s.monitorInterval, &s.updateInterval})
        *interval = text::correctedInterval(*interval);
    if (PageControl) {
        s.processTimer = ProcTabSheet->TimeCheckBox->isChecked();
        s.processInterval = ProcTabSheet->TimeEdit->text();
        s.monitorTimer = ControlTabSheet->AppRunTimeCheckBox->isChecked();
        s.monitorInterval = ControlTabSheet->AppRunTimeEdit->text();
        s.remindBeforeOverwrite = ProgramTabSheet->RemindRadioButton->isChecked();
        s.runAfterCopy = ProgramTabSheet->RunAppCheckBox->isChecked();
        s.updateTimer = ProgramTabSheet->AppTimeCheckBox->isChecked();
        s.updateInterval = ProgramTabSheet->AppTimeEdit->text();
    }
    s.startWithSystem = state_.StartFlag;
    s.cleanLogOnExit = state_.CleanFlag;
    s.monitor = MonitorList_.rows();
    s.updates = UpdateList_.rows();
    s.stayAtTop = state_.StayAtTopFlag;
    s.lock = state_.LockFlag;
    s.passwordDigest = state_.PasswordDigest;
    return s;
}

void TProcessForm::writeSettingsFile() {
    if (!folders_.portable)
        os_.makeFolder(folders_.settings); // the user may have removed it meanwhile
    // Read afresh: whatever another program wrote to the file meanwhile is kept.
    saveSettingsFile(os_, settingsPath(), collectSettings());
}

// Each step is guarded on its own: a settings file that cannot be written must not cost the
// log its close line, and the program ends whatever failed.
void TProcessForm::FormClose() {
    if (closed_)
        return;
    closed_ = true;
    // No tick may land between the close and the program's end.
    Watch->AppRunTimer->stop();
    if (PageControl) {
        for (QTimer* timer : {ProcTabSheet->Timer, ProgramTabSheet->AppTimer})
            timer->stop();
        // A copy still running ends first, so the list and the log record what it did.
        runGuarded([this] { ProgramTabSheet->endPassAtClose(); });
    }
    runGuarded([this] {
        try {
            writeSettingsFile();
        } catch (const OsError& error) {
            reportUnsavedSettings(error);
        }
    });
    runGuarded([this] {
        os_.setStartWithSystem(programName, QCoreApplication::applicationFilePath(), state_.StartFlag);
    });
    if (state_.CleanFlag)
        runGuarded([this] { EventLog_.empty(); });
    runGuarded([this] {
        SettingsFile.reset();
        EventLog_.closeAtExit();
    });
    Keeper->closed();
    emit closed();
}

// Lines that cannot be written are lost alone; the user hears of it once, and once when it mends.
void TProcessForm::showLogWritableNotice(bool writable) {
    const QString text = writable ? QStringLiteral("日志文件logo.txt又可以写入了。")
                                  : QStringLiteral("日志文件logo.txt无法写入，日志行将丢失。");
    showStatusMessage(text, 15000);
    if (!isVisible())
        TrayIcon->showMessage(programName, text, writable ? QSystemTrayIcon::Information : QSystemTrayIcon::Warning);
}

void TProcessForm::closeOnRequest() {
    closingOnRequest_ = true;
    if (!closed_)
        close();
}

// Told at start, not only at close: a whole run on defaults must not pass unseen. The message stays
// in the status bar; a hidden window says it from the tray, once the tray has the icon.
void TProcessForm::reportUnreadableSettings(const OsError& error) {
    const QString text = unreadableSettingsMessage(settingsPath(), error);
    showStatusMessage(text);
    QTimer::singleShot(0, this, [this, text] {
        if (!isVisible() && TrayIcon && TrayIcon->isVisible())
            TrayIcon->showMessage(programName, text, QSystemTrayIcon::Warning);
    });
}

// Never a silent loss: the user learns that this run's changes are gone, and why.
void TProcessForm::reportUnsavedSettings(const OsError& error) {
    const QString text = unsavedSettingsMessage(settingsPath(), error);
    if (closingOnRequest_) {
        std::fprintf(stderr, "tarvonel: %s\n", text.toLocal8Bit().constData());
        return;
    }
    showMessage(this, text, QStringLiteral("错误"), BoxIcon::Error);
}

void TProcessForm::showStatusMessage(const QString& text, int timeout) {
    if (PageControl)
        statusBar()->showMessage(text, timeout);
    else
        pendingStatusMessage_ = {text, timeout}; // shown by the status bar once it is made
}

void TProcessForm::setVisible(bool visible) {
    if (visible)
        buildPages();
    QMainWindow::setVisible(visible);
}

void TProcessForm::closeEvent(QCloseEvent* event) {
    FormClose();
    event->accept();
}

bool TProcessForm::event(QEvent* event) {
    if (event->type() == QEvent::StatusTip) {
        if (hintPanel_)
            showHint(static_cast<QStatusTipEvent*>(event)->tip());
        return true;
    }
    return QMainWindow::event(event);
}

// The panel holds one line: the lines of a longer hint follow each other, cut at the panel's edge.
void TProcessForm::showHint(const QString& hint) {
    const QString oneLine = hint.split('\n', Qt::SkipEmptyParts).join(QLatin1Char(' '));
    hintPanel_->setText(
        hintPanel_->fontMetrics().elidedText(oneLine, Qt::ElideRight, hintPanel_->contentsRect().width()));
}

QIcon TProcessForm::GetIco(const QString& fileName) const {
    if (!os_.isExistingFile(fileName))
        return {};
    static QFileIconProvider provider;
    const QIcon icon = provider.icon(QFileInfo(fileName));
    return QIcon(icon.pixmap(16, 16));
}

void TProcessForm::selectPage(QWidget* page) {
    selectingPageFromCode_ = true;
    PageControl->setCurrentWidget(page);
    selectingPageFromCode_ = false;
}

void TProcessForm::PageControlChange() {
    QWidget* page = PageControl->currentWidget();
    if (page == CloseTabSheet) {
        close();
    } else if (page == ControlTabSheet) {
        runGuarded([this] {
            ControlTabSheet->AppListBox->selectRow(0);
        });
    } else if (page == LogTabSheet) {
        LogTabSheet->ReBitBtnClick();
    } else if (page == SetupTabSheet) {
        SetupTabSheet->OpenPassCheckBox->setChecked(state_.LockFlag);
    }
}

void TProcessForm::X1Click() { close(); }

void TProcessForm::startWithoutTray() { Keeper->startedWithoutTray(); }

// A window that cannot hide shows nothing of itself while the lock holds it: no page, no menu.
void TProcessForm::coverContents(bool covered) {
    buildPages();
    centralWidget()->setVisible(!covered);
    menuBar()->setVisible(!covered);
    statusBar()->setVisible(!covered);
}

void TProcessForm::procminize() { Keeper->minimised(); }

void TProcessForm::applyTrayMenuPopup() {
    // A StatusNotifier desktop shows the menu itself, and keeps showing the last one it was given.
    DesktopMenu->offerCommands(state_.TrayMenuOpensOnRightClick);
}

void TProcessForm::desktopMenuChoice(QAction* drawnItem) {
    // A desktop that kept an older menu may still send its commands: while locked, or while a
    // modal window waits for its answer, they only bring the window (or the prompt) back.
    if (!Keeper->commandMayRun()) {
        N5Click();
        return;
    }
    drawnItem->trigger();
}

void TProcessForm::TrayIconActivated(int reason) { Keeper->trayActivated(reason); }

// The window is made visible by the keeper; the rest brings it up to date.
void TProcessForm::RestoreForm() {
    buildPages();
    Keeper->showWindow();
    SetupTabSheet->StayAtTopCheckBox->setChecked(state_.StayAtTopFlag);
    RefreshButtonClick();
}

TCheckPassForm* TProcessForm::openPrompt() const { return Keeper->openPrompt(); }

void TProcessForm::N5Click() { Keeper->processCommand(); }

void TProcessForm::C1Click() {
    Keeper->pageCommand([this] {
        buildPages();
        selectPage(ControlTabSheet);
    });
}

void TProcessForm::N4Click() {
    Keeper->pageCommand([this] {
        buildPages();
        selectPage(ProgramTabSheet);
    });
}

void TProcessForm::N8Click() {
    Keeper->pageCommand([this] {
        buildPages();
        selectPage(LogTabSheet);
    });
}

void TProcessForm::S1Click() {
    Keeper->pageCommand([this] {
        buildPages();
        selectPage(SetupTabSheet);
        SetupTabSheet->OpenPassCheckBox->setChecked(state_.LockFlag);
    });
}

void TProcessForm::SetTop() {
    Keeper->changeWindowFlag(Qt::WindowStaysOnTopHint, state_.StayAtTopFlag);
}

void TProcessForm::RefreshButtonClick() { ProcTabSheet->RefreshButtonClick(); }
void TProcessForm::KillButtonClick() { ProcTabSheet->KillButtonClick(); }
void TProcessForm::DelItemClick() { ProcTabSheet->DelItemClick(); }
void TProcessForm::SaveBitBtnClick() { Report->SaveBitBtnClick(); }
void TProcessForm::PrintBitBtnClick() { Report->PrintBitBtnClick(); }
void TProcessForm::PrintSetupBitBtnClick() { Report->PrintSetupBitBtnClick(); }
void TProcessForm::P4Click() { openFileVersionWindow(this, os_, ProcTabSheet->fileForVersionWindow()); }
void TProcessForm::N13Click() {
    if (const std::optional<QString> message = openHelpTopics(os_, folders_.help + "/ProcHelp.chm"))
        showMessage(this, *message, QStringLiteral("错误"), BoxIcon::Error);
}

void TProcessForm::M2Click() {
    QUrl mail(QStringLiteral("mailto:") + QString::fromUtf8(build::mailAddress));
    mail.setQuery(QStringLiteral("Subject=tarvonel用户反馈"));
    os_.openAddress(mail.toString(QUrl::FullyEncoded));
}

void TProcessForm::U1Click() {
    os_.openAddress(QUrl(QString::fromUtf8(build::homePage)).toString(QUrl::FullyEncoded));
}

void TProcessForm::A2Click() {
    // Each use opens another box; the window owns them all until it goes.
    auto* about = new TAbout(this);
    about->show();
}

} // namespace tarvonel
