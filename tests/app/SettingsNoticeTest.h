/*
 * Declares a data-driven Qt test whose slots run through the meta-object system.
 */
#pragma once

#include <QObject>

class SettingsNoticeTest : public QObject {
    Q_OBJECT
private slots:
    void unreadableSettingsAreToldAtStartAndAtClose_data();
    void unreadableSettingsAreToldAtStartAndAtClose();
};
