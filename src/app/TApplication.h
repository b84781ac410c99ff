#pragma once

#include <QApplication>

namespace tarvonel {

// The application object: its title, its hint timing, and the one error handler that discards
// whatever a handler let escape, so no exception ever crosses the event loop.
class TApplication : public QApplication {
    Q_OBJECT
public:
    TApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    static constexpr int hintPause = 200;      // ms before a hint shows
    static constexpr int hintHidePause = 5000; // ms a hint stays
};

} // namespace tarvonel
