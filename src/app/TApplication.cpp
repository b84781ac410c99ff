#include "app/TApplication.h"

#include <QHelpEvent>
#include <QProxyStyle>
#include <QToolTip>
#include <QWidget>

namespace tarvonel {

namespace {

class HintTimingStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == SH_ToolTip_WakeUpDelay)
            return TApplication::hintPause;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

} // namespace

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName("tarvonel");
    setApplicationDisplayName("tarvonel");
    setQuitOnLastWindowClosed(false); // the main window's close ends the program, hidden or not
    setStyle(new HintTimingStyle);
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
