/*
 * Sizes a column header from its label in the header's own font, leaving the style to add its
 * margins.
 */
#include "widgets/ListHeader.h"

#include <QStyleOptionHeader>

namespace tarvonel::widgets {

QSize ListHeader::sectionSizeFromContents(int logicalIndex) const {
    QStyleOptionHeader option;
    initStyleOption(&option);
    option.section = logicalIndex;
    // Without a model the label is empty and the style sizes a blank section.
    option.text = model() ? model()->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString() : QString();
    option.fontMetrics = fontMetrics(); // the regular face: the labels are drawn in it
    const QSize text = fontMetrics().size(0, option.text);
    return style()->sizeFromContents(QStyle::CT_HeaderSection, &option, text, this);
}

} // namespace tarvonel::widgets
