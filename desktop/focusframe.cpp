/*
 * Moves one ring from control to control by listening to the application's focusChanged signal.
 * follow() sizes, masks and raises the frame around the new control, or hides it, and paintEvent()
 * fills what the mask leaves.
 */
#include "focusframe.h"

#include "qtcolour.h"
#include "runtime/contrast.h"

#include <QApplication>
#include <QPainter>

namespace rt {

namespace {

constexpr int Clear = 1;  // pixels between the control and the frame
constexpr int Width = 2;  // the frame's own width
constexpr int Reach = Clear + Width;

}  // namespace

// The parent must not be null: its palette is read here, once, to choose the colour.
FocusFrame::FocusFrame(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("focusFrame"));
    setAccessibleName(QStringLiteral("Focus frame"));
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Black against a light background gives at least 4.58:1, white against a dark one too.
    m_colour = toQColor(clearestOn(fromQColor(parent->palette().color(QPalette::Window))));
    setGeometry(QRect());
    hide();
    connect(
        qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { follow(now); });
}

void FocusFrame::follow(QWidget* focused)
{
    // Only direct children of the parent are framed, as geometry() is in the coordinates of a
    // widget's own parent; focus on a control nested deeper hides the frame.
    if (!focused || focused->parentWidget() != parentWidget() || focused == this) {
        m_target = nullptr;
        hide();
        setGeometry(QRect());
        return;
    }
    m_target = focused;
    // A 100 by 20 control at (10, 10) gives a 106 by 26 frame at (7, 7); the mask's hole is 102 by
    // 22, one pixel clear on each side.
    const QRect outer = focused->geometry().adjusted(-Reach, -Reach, Reach, Reach);
    setGeometry(outer);
    const QRect local(QPoint(0, 0), outer.size());
    // Without the mask the raised frame would cover the control, since paintEvent() fills the
    // whole rectangle.
    setMask(QRegion(local).subtracted(QRegion(local.adjusted(Width, Width, -Width, -Width))));
    raise();
    show();
    update();
}

void FocusFrame::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_colour);
}

}  // namespace rt
