#include "processes/ProcessPage.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "widgets/Controls.h"
#include "widgets/ErrorGuard.h"
#include "widgets/ImageLibrary.h"
#include "widgets/SpinEdit.h"
#include "widgets/TimedControls.h"

namespace tarvonel {

using namespace widgets;

namespace {

QTreeWidget* makeListView(QWidget* parent, const char* name, const QString& firstCaption) {
    auto* view = new QTreeWidget(parent);
    view->setObjectName(QString::fromLatin1(name));
    view->setRootIsDecorated(false);
    view->setUniformRowHeights(true);
    view->setSortingEnabled(false);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setHeaderLabels({firstCaption, QStringLiteral("ID"), QStringLiteral("路径")});
    view->header()->setStretchLastSection(false);
    view->header()->setSectionsMovable(false);
    view->setColumnWidth(0, 100);
    view->setColumnWidth(1, 95);
    view->setColumnWidth(2, 200);
    view->setFixedWidth(250);
    return view;
}

QPushButton* makeGlyphButton(QWidget* parent, const char* name, int image, const QString& hint) {
    auto* button = makeButton(parent, name, QString(), hint);
    button->setIcon(ImageLibrary::icon(image));
    button->setFixedSize(28, 26);
    return button;
}

} // namespace

ProcessPage::ProcessPage(QWidget* parent) : QWidget(parent) {
    setObjectName("ProcessPage");

    ProcListView = makeListView(this, "ProcListView", QStringLiteral("进程"));
    setHint(ProcListView, QStringLiteral("按Del键或双击鼠标左键杀进程"));
    DllListView = makeListView(this, "DllListView", QStringLiteral("链接库"));

    auto* panel = new QWidget(this);
    panel->setObjectName("Panel1");
    panel->setFixedHeight(38);
    KillButton = makeButton(panel, "KillButton", QStringLiteral("杀进程(&K)"));
    KillButton->setIcon(ImageLibrary::icon(ImageClose));
    RefreshButton = makeButton(panel, "RefreshButton", QStringLiteral("刷新(&R)"));
    RefreshButton->setIcon(ImageLibrary::icon(ImageRefresh));
    SaveBitBtn = makeGlyphButton(panel, "SaveBitBtn", ImageSave, QStringLiteral("保存进程"));
    PrintBitBtn = makeGlyphButton(panel, "PrintBitBtn", ImagePrint, QStringLiteral("打印"));
    PrintSetupBitBtn = makeGlyphButton(panel, "PrintSetupBitBtn", ImageSettings, QStringLiteral("打印设置"));
    TimeCheckBox = makeCheckBox(panel, "TimeCheckBox", QStringLiteral("定时刷新"), QStringLiteral("定时刷新进程"));
    TimeEdit = new SpinEdit(1, 10000, 10, panel);
    TimeEdit->setObjectName("TimeEdit");
    setHint(TimeEdit, QStringLiteral("1-10000秒"));
    installAppEditKeyPress(TimeEdit);
    TimeEdit->setFixedWidth(64);
    TimeEdit->setEnabled(false);
    SecondL = makeLabel(panel, "SecondL", QStringLiteral("秒"));
    SecondL->setEnabled(false);

    auto* panelLayout = new QHBoxLayout(panel);
    panelLayout->setContentsMargins(4, 4, 4, 4);
    panelLayout->setSpacing(4);
    for (QWidget* control : std::initializer_list<QWidget*>{KillButton, RefreshButton, SaveBitBtn, PrintBitBtn,
                                                            PrintSetupBitBtn})
        panelLayout->addWidget(control);
    panelLayout->addStretch(1);
    panelLayout->addWidget(TimeCheckBox);
    panelLayout->addWidget(TimeEdit);
    panelLayout->addWidget(SecondL);

    RichEdit = new QTextEdit(this);
    RichEdit->setObjectName("RichEdit");
    RichEdit->hide();

    auto* lists = new QHBoxLayout;
    lists->setContentsMargins(0, 0, 0, 0);
    lists->addWidget(ProcListView);
    lists->addStretch(1);
    lists->addWidget(DllListView);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(lists, 1);
    layout->addWidget(panel);

    setTabOrder(KillButton, RefreshButton);
    setTabOrder(RefreshButton, SaveBitBtn);
    setTabOrder(SaveBitBtn, PrintBitBtn);
    setTabOrder(PrintBitBtn, PrintSetupBitBtn);
    setTabOrder(PrintSetupBitBtn, TimeCheckBox);
    setTabOrder(TimeCheckBox, TimeEdit);

    Timer = new QTimer(this);
    Timer->setObjectName("Timer");
    Timer->setInterval(10000);

    connectGuarded(TimeCheckBox, &QCheckBox::toggled, this, [this](bool) { TimeCheckBoxClick(); });
    connectGuarded(TimeEdit, &SpinEdit::textChanged, this, [this](const QString&) { TimeEditChange(); });
    connectGuarded(Timer, &QTimer::timeout, this, [this] { emit refreshRequested(); });
    connectGuarded(RefreshButton, &QPushButton::clicked, this, [this] { emit refreshRequested(); });
}

void ProcessPage::TimeCheckBoxClick() { applyTimedControls(TimeCheckBox, TimeEdit, SecondL, Timer); }

void ProcessPage::TimeEditChange() {
    if (!correctIntervalText(TimeEdit))
        TimeCheckBoxClick();
}

} // namespace tarvonel
