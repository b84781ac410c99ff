#pragma once

#include <QObject>

class OwnerDrawnListBoxTest : public QObject {
    Q_OBJECT
private slots:
    void rowLabelsStayWholeInsideTheirRows_data();
    void rowLabelsStayWholeInsideTheirRows();
};
