#pragma once

#include <QHeaderView>

namespace tarvonel::widgets {

// The column header of a report-style list. Qt measures every header label in the bold face in
// case it is drawn highlighted; these never are, and measuring them so loads the bold CJK face
// (megabytes resident) in a program that mostly idles in the tray, window hidden.
class ListHeader : public QHeaderView {
    Q_OBJECT
public:
    // The narrowest a column may be, fixed: left to Qt it is measured in the font at once.
    explicit ListHeader(QWidget* parent = nullptr) : QHeaderView(Qt::Horizontal, parent) { setMinimumSectionSize(20); }

protected:
    QSize sectionSizeFromContents(int logicalIndex) const override;
};

} // namespace tarvonel::widgets
