/*
 * Declares the Qt Test slots; the _data slot supplies its namesake's rows.
 */
#pragma once

#include <QObject>

class HelpTest : public QObject {
    Q_OBJECT
private slots:
    void helpOpensTheFileElseItsPages_data();
    void helpOpensTheFileElseItsPages();
    void theBuildPutsThePagesBesideTheHelpFile();
};
