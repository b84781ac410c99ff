#include "app/TApplication.h"

#include <QHelpEvent>
#include <QLibraryInfo>
#include <QLocale>
#include <QProxyStyle>
#include <QToolTip>
#include <QTranslator>
#include <QWidget>

#include "BuildInfo.h"
#include "widgets/ImageLibrary.h"

namespace tarvonel {

namespace {

class ProgramStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == SH_ToolTip_WakeUpDelay)
            return TApplication::hintPause;
        if (hint == SH_LineEdit_PasswordCharacter)
            return TApplication::passwordCharacter;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

} // namespace

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName("tarvonel");
    setApplicationVersion(QString::fromUtf8(build::version));
    // No display name: the platform would append it to every caption ("错误 — tarvonel").
    // The launcher's name lets desktops and Wayland compositors match our windows to it.
    setDesktopFileName(QString::fromUtf8(build::appId));
    setWindowIcon(widgets::ImageLibrary::programIcon());
    setQuitOnLastWindowClosed(false); // the main window's close ends the program, hidden or not
    setStyle(new ProgramStyle);
    hasQtTranslation_ = loadQtTranslation();
}

bool TApplication::loadQtTranslation() {
    // Qt's own dialogs (files, printing, colours) speak the program's language, dates and sizes
    // in them included, whatever the session's locale.
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    auto* translator = new QTranslator(this);
    if (translator->load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
        installTranslator(translator))
        return true;
    delete translator;
    return false;
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
    try {
        if (event->type() == QEvent::ToolTip && receiver->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(receiver);
            if (!widget->toolTip().isEmpty()) {
                auto* help = static_cast<QHelpEvent*>(event);
                QToolTip::showText(help->globalPos(), widget->toolTip(), widget, {}, hintHidePause);
                return true;
            }
        }
        return QApplication::notify(receiver, event);
    } catch (...) {
        // The application-wide error handler: discarded without a message.
        return false;
    }
}

} // namespace tarvonel
