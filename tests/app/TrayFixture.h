#pragma once

#include <QApplication>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

#include "app/TCheckPassForm.h"
#include "app/TProcessForm.h"
#include "platform/Os.h"
#include "support/ProgramFolder.h"

// The window on a program folder of its own, its settings written first, and what the tray
// tests ask of it.
struct Setup {
    ProgramFolder folder;
    std::unique_ptr<tarvonel::TProcessForm> form;

    explicit Setup(const QString& settings = {}) {
        if (!settings.isEmpty())
            folder.writeSettings(settings);
        form = std::make_unique<tarvonel::TProcessForm>(tarvonel::platform::systemOs(), folder.dir.path());
    }
    ~Setup() { form->close(); }
    tarvonel::ProgramState& state() { return form->state(); }
    int refreshLines() const {
        int count = 0;
        for (const QString& line : folder.logLines())
            count += line.endsWith(QStringLiteral(" 刷新进程...")) ? 1 : 0;
        return count;
    }
};

// Acts on the password prompt once it is up, as the user would. A prompt that never comes is
// given up after a while, so the wait cannot reach into a later test.
inline void whenPromptOpens(std::function<void(tarvonel::TCheckPassForm*)> act) {
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, act, deadline = QDeadlineTimer(20000)] {
        if (deadline.hasExpired()) {
            poll->stop();
            poll->deleteLater();
            return;
        }
        if (auto* prompt = qobject_cast<tarvonel::TCheckPassForm*>(QApplication::activeModalWidget())) {
            poll->stop();
            poll->deleteLater();
            act(prompt);
            // A failed check inside must not leave the prompt waiting for an answer forever.
            if (QTest::currentTestFailed() && prompt->isVisible())
                prompt->reject();
        }
    });
    poll->start(10);
}

// The prompt opens without a loop of its own: the command returns at once, the answer comes later.
inline bool promptAnswered(tarvonel::TProcessForm& form) { return QTest::qWaitFor([&form] { return !form.openPrompt(); }, 20000); }

inline void typeAndConfirm(tarvonel::TCheckPassForm* prompt, const QString& text) {
    prompt->PasswordEdit->setText(text);
    QTest::keyClick(prompt->PasswordEdit, Qt::Key_Return); // Enter presses the default button
}

