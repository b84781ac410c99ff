#pragma once

#include <QTreeView>
#include <QTreeWidget>

namespace tarvonel::widgets {

// A report-style list that lays out its header and scroll bars only while it can be seen; the
// resize that comes with its first show lays it out. Hidden in the tray, a list that follows the
// process walk would otherwise measure its labels on every rebuild, and load the window's fonts
// for nobody.
template <class View>
class LaidOutWhenShown : public View {
public:
    using View::View;

protected:
    void updateGeometries() override {
        if (this->isVisible())
            View::updateGeometries();
    }
};

using ReportListView = LaidOutWhenShown<QTreeView>;
using ReportListWidget = LaidOutWhenShown<QTreeWidget>;

} // namespace tarvonel::widgets
