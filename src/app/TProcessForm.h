#pragma once

#include <QIcon>
#include <QMainWindow>
#include <QPointer>

#include <memory>
#include <optional>

#include "app/IniFile.h"
#include "app/MainMenu.h"
#include "app/ProgramFolders.h"
#include "app/ProgramState.h"
#include "app/StoredSettings.h"
#include "eventlog/EventLog.h"
#include "lists/MonitorList.h"
#include "lists/UpdateList.h"
#include "platform/Error.h"
#include "processes/ProcessListModel.h"
#include "processes/ProcessWalker.h"

class QFileDialog;
class QLabel;
class QSystemTrayIcon;
class QTabWidget;

namespace tarvonel {

class DesktopTrayMenu;
class LogPage;
class MonitorPage;
class MonitorWatch;
class ProcessPage;
class ProgramPage;
class ReportCommands;
class TrayMenu;
struct PageContext;
class SetupPage;
class TCheckPassForm;
class WindowKeeper;

// The main window: owns the program-wide state, the lists, the settings file and the log from
// its creation to its close, and composes one page per tab.
class TProcessForm : public QMainWindow {
    Q_OBJECT
public:
    // When the pages, the tabs and the status bar are made: at once, or when first needed (the
    // window is shown, a command needs a page, a page's timer is on in the settings).
    enum class PageBuilding { AtStart, WhenFirstNeeded };

    // `folders` say where PROC.INI, logo.txt and the help live (an install's, or a test's).
    TProcessForm(platform::Os& os, ProgramFolders folders, PageBuilding building, QWidget* parent = nullptr);
    // With every page made at once.
    TProcessForm(platform::Os& os, ProgramFolders folders, QWidget* parent = nullptr);
    // Everything in one folder, as a portable copy keeps it.
    TProcessForm(platform::Os& os, const QString& programFolder, QWidget* parent = nullptr);
    ~TProcessForm() override;

    // The pages and what sits on them; null until buildPages() has run.
    QTabWidget* PageControl = nullptr;
    ProcessPage* ProcTabSheet = nullptr;
    MonitorPage* ControlTabSheet = nullptr;
    ProgramPage* ProgramTabSheet = nullptr;
    LogPage* LogTabSheet = nullptr;
    SetupPage* SetupTabSheet = nullptr;
    QWidget* CloseTabSheet = nullptr;
    // The monitor's timer and pass, there from the start, with or without the monitor page.
    MonitorWatch* Watch = nullptr;
    QSystemTrayIcon* TrayIcon = nullptr;
    TrayMenu* TrayPopupMenu = nullptr;
    DesktopTrayMenu* DesktopMenu = nullptr; // what a StatusNotifier desktop shows for the tray menu
    WindowKeeper* Keeper = nullptr;         // the window's life: tray, hiding, restoring, the prompt
    QLabel* MenuImage = nullptr; // never seen: holds the tray menu's side banner
    QFileDialog* OpenDialog = nullptr; // shared by the monitor and program pages; made by openDialog()
    ReportCommands* Report = nullptr;
    MainMenu Menu;

    ProgramState& state() { return state_; }
    MonitorList& monitorList() { return MonitorList_; }
    UpdateList& updateList() { return UpdateList_; }
    EventLog& eventLog() { return EventLog_; }
    ProcessListModel& processList() { return ProcessList_; }
    QString settingsPath() const;
    bool hasClosed() const { return closed_; }

    // Makes the pages, the tabs and the status bar unless they exist; what a page would have shown
    // meanwhile (the settings, the lists, the log) is on it once made.
    void buildPages();
    // In the status bar, or kept for it until it is made.
    void showStatusMessage(const QString& text, int timeout = 0);
    // Nothing is shown before its pages exist.
    void setVisible(bool visible) override;

    // The open dialog of the monitor and program pages, made on first use.
    QFileDialog* openDialog();
    // The small icon of a file; none when it is not an existing file.
    QIcon GetIco(const QString& fileName) const;
    // Selects a page without running PageControlChange, as the menu commands do.
    void selectPage(QWidget* page);

    void PageControlChange();
    void X1Click();
    void FormClose();
    // The close the system or the session asks for: the usual close, but nothing waits for the
    // user then; settings that cannot be saved are reported on the standard error stream.
    void closeOnRequest();

    void RestoreForm();
    void N5Click();
    void C1Click();
    void N4Click();
    void N8Click();
    void S1Click();
    void SetTop();
    void procminize();
    // Where no notification area is: shows the window, or with the lock on asks for the password
    // first and meanwhile keeps the window minimised, showing nothing of itself.
    void startWithoutTray();
    // The password prompt while it is open.
    TCheckPassForm* openPrompt() const;
    // The tray menu opens on a right click exactly while UnlockedFlag is set.
    void applyTrayMenuPopup();
    // True where the desktop's tray is a StatusNotifier host, which shows the menu itself.
    bool trayIsStatusNotifier() const { return trayIsStatusNotifier_; }
    void TrayIconActivated(int reason);

    // Commands whose work belongs to the process viewer, the version window and the help menu.
    void RefreshButtonClick();
    void KillButtonClick();
    void DelItemClick();
    void SaveBitBtnClick();
    void PrintBitBtnClick();
    void PrintSetupBitBtnClick();
    void P4Click();
    void N13Click();
    void M2Click();
    void U1Click();
    void A2Click();

signals:
    // FormClose has run: the program ends.
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;

private:
    void FormCreate(PageBuilding building);
    void buildFrame();
    void wireMenu();
    void applySettings(const StoredSettings& settings);
    void applyPageSettings();
    StoredSettings collectSettings() const;
    void writeSettingsFile();
    void showLogWritableNotice(bool writable);
    void desktopMenuChoice(QAction* drawnItem);
    void coverContents(bool covered);
    void reportUnsavedSettings(const OsError& error);
    void reportUnreadableSettings(const OsError& error);
    void showHint(const QString& hint);

    platform::Os& os_;
    ProgramFolders folders_;
    // Declared before the pages' state: the walks they asked for are dropped before they go.
    ProcessWalker Walker_;
    ProcessListModel ProcessList_;
    ProgramState state_;
    std::optional<IniFile> SettingsFile;
    EventLog EventLog_;
    MonitorList MonitorList_;
    UpdateList UpdateList_;
    // As read at start: what the pages start with, and what pages never made save at close.
    StoredSettings storedSettings_;
    struct {
        QString text;
        int timeout = 0;
    } pendingStatusMessage_;
    std::unique_ptr<PageContext> pageContext_;
    QLabel* hintPanel_ = nullptr;
    QLabel* noticePanel_ = nullptr;
    bool selectingPageFromCode_ = false;
    bool trayIsStatusNotifier_ = false;
    bool closed_ = false;
    bool closingOnRequest_ = false;
};

} // namespace tarvonel
