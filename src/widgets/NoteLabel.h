#pragma once

#include <QColor>
#include <QLabel>

namespace tarvonel::widgets {

// A label whose colour carries a meaning (a blue note, a red warning) and stays readable: the colour
// is darkened or lightened, keeping its hue, until it stands at least 4.5:1 against the window colour
// of the palette in use and against what is really drawn behind it (a style may paint a group's
// panel lighter than the window), again whenever the palette changes (a dark style of the desktop).
class NoteLabel : public QLabel {
public:
    NoteLabel(const QString& text, const QColor& meaning, QWidget* parent);

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void applyColour();
    void applyColourSoon();
    // The commonest colour the window paints under the label, the label left out; the window
    // colour while the label is not shown.
    QColor colourBehind();

    QColor meaning_;
    bool applying_ = false;
    bool pending_ = false;
    bool readingBehind_ = false; // while set, the label paints nothing
};

} // namespace tarvonel::widgets
