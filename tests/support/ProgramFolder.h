#pragma once

#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include "app/IniFile.h"
#include "text/Gbk.h"

// A program folder of its own for each test, holding PROC.INI, logo.txt and a few real files.
struct ProgramFolder {
    QTemporaryDir dir;

    QString path(const QString& name) const { return dir.filePath(name); }
    QString makeFile(const QString& name, const QByteArray& bytes = "x") const {
        QFile file(path(name));
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(bytes);
        return path(name);
    }
    void writeSettings(const QString& text) const { makeFile("PROC.INI", tarvonel::text::toGbk(text)); }
    QByteArray bytes(const QString& name) const {
        QFile file(path(name));
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }
    tarvonel::IniFile settings() const { return tarvonel::IniFile(bytes("PROC.INI")); }
    // The log's lines; every line must end in CR LF.
    QStringList logLines() const {
        const QString text = tarvonel::text::fromGbk(bytes("logo.txt"));
        if (!text.endsWith("\r\n"))
            return {QStringLiteral("<log does not end in CR LF>"), text};
        QStringList lines = text.split("\r\n");
        lines.removeLast();
        return lines;
    }
};
