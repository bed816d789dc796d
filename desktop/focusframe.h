#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>

namespace rt {

// A frame drawn around whichever control of its parent has the keyboard focus, two pixels wide
// and one pixel clear of the control, in black or white, whichever stands out more against the
// parent's background (at least 4.5:1). It takes no focus and no mouse, covers only the ring it
// draws, and hides while no control of its parent has the focus.
class FocusFrame : public QWidget
{
    Q_OBJECT

public:
    explicit FocusFrame(QWidget* parent);

    // The control the frame is around; nullptr while it is hidden.
    QWidget* target() const { return m_target; }
    QColor colour() const { return m_colour; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void follow(QWidget* focused);

    QPointer<QWidget> m_target;
    QColor m_colour;
};

}  // namespace rt
