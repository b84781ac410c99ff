#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <optional>

#include "support/ScopedEnv.h"

// A stand-in for the desktop's opener: an "xdg-open" script first on PATH for the life of the
// object. It records each argument it is given, then runs `answer` (shell lines that end it with
// the opener's exit status: 0 opened, 3 or 4 no program for the file). With no answer there is
// no opener on PATH at all.
class DesktopOpener {
public:
    explicit DesktopOpener(std::optional<QByteArray> answer)
        : path_("PATH", dir_.path().toUtf8() + (answer ? QByteArray(":/usr/bin:/bin") : QByteArray())) {
        if (!answer)
            return;
        QFile script(dir_.filePath("xdg-open"));
        script.open(QIODevice::WriteOnly);
        script.write("#!/bin/sh\nprintf '%s\\0' \"$@\" >> \"$0.calls\"\n" + *answer + "\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // The arguments of every call, in order (one per call when the path reached it whole).
    QStringList arguments() const {
        QFile calls(dir_.filePath("xdg-open.calls"));
        if (!calls.open(QIODevice::ReadOnly))
            return {};
        QStringList result;
        for (const QByteArray& argument : calls.readAll().split('\0'))
            result << QFile::decodeName(argument);
        result.removeLast(); // after the last NUL
        return result;
    }
    QString folder() const { return dir_.path(); }

private:
    QTemporaryDir dir_;
    ScopedEnv path_;
};
