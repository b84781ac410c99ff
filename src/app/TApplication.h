#pragma once

#include <QApplication>

namespace tarvonel {

// The application object: its name, icon and launcher, its hint timing and password character,
// Qt's own texts in Chinese, and the one error handler that discards whatever a handler let
// escape, so no exception ever crosses the event loop.
class TApplication : public QApplication {
    Q_OBJECT
public:
    TApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    // True when Qt's Chinese translation (qtbase_zh_CN.qm) was found and is in use.
    bool hasQtTranslation() const { return hasQtTranslation_; }

    static constexpr int hintPause = 200;      // ms before a hint shows
    static constexpr int hintHidePause = 5000; // ms a hint stays
    static constexpr char16_t passwordCharacter = u'*';

private:
    bool loadQtTranslation();

    bool hasQtTranslation_ = false;
};

} // namespace tarvonel
