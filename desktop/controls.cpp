#include "controls.h"

#include "qtcolour.h"

#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

namespace rt {

namespace {

// The system window colour, the default back of a text box.
Colour windowBackColour()
{
    return fromQColor(QApplication::palette().color(QPalette::Active, QPalette::Base));
}

// The same back colour in every colour group, so that a disabled or unfocused box shows it too.
// On the display colours the text is black, which reads well on white, green, yellow and red;
// on the desktop's own window colour it is the desktop's text colour, dark theme or not.
void applyBack(QWidget* widget, Colour colour)
{
    const QColor text = colour == windowBackColour()
        ? QApplication::palette().color(QPalette::Active, QPalette::Text)
        : QColor(Qt::black);
    QPalette p = widget->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        p.setColor(group, QPalette::Base, toQColor(colour));
        p.setColor(group, QPalette::Text, text);
    }
    widget->setPalette(p);
}

}  // namespace

// ---- TextBox --------------------------------------------------------------------------------

TextBox::TextBox(QWidget* parent)
    : QLineEdit(parent)
{
    setFrame(true);
    // Pinned from the start, so that a box disabled in its default colour is not greyed out.
    setBackColour(windowBackColour());
}

void TextBox::setText(const QString& text)
{
    QLineEdit::setText(text);
    setCursorPosition(0);
}

void TextBox::setBackColour(Colour colour)
{
    m_back = colour;
    applyBack(this, colour);
}

// ---- MultiLineTextBox -----------------------------------------------------------------------

MultiLineTextBox::MultiLineTextBox(QWidget* parent)
    : QPlainTextEdit(parent)
{
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Tab moves to the next control, as in every other box of the window.
    setTabChangesFocus(true);
    setBackColour(windowBackColour());
}

QString MultiLineTextBox::text() const { return toPlainText(); }

void MultiLineTextBox::setText(const QString& text) { setPlainText(text); }

void MultiLineTextBox::setBackColour(Colour colour)
{
    m_back = colour;
    applyBack(this, colour);
}

// ---- CheckBox, CommandButton ----------------------------------------------------------------

CheckBox::CheckBox(QWidget* parent)
    : QCheckBox(parent)
{
}

CommandButton::CommandButton(QWidget* parent)
    : QPushButton(parent)
{
    setAutoDefault(false);
}

// ---- VScrollBar -----------------------------------------------------------------------------

VScrollBar::VScrollBar(QWidget* parent)
    : QScrollBar(Qt::Vertical, parent)
    , m_reported(value())
{
    setSingleStep(1);
    setPageStep(1);
    // Arrow keys move the bar, so it takes part in the tab order.
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &QAbstractSlider::valueChanged, this, [this] {
        if (!isSliderDown())
            report();
    });
    connect(this, &QAbstractSlider::sliderReleased, this, &VScrollBar::report);
}

void VScrollBar::paintEvent(QPaintEvent* event)
{
    QScrollBar::paintEvent(event);
    if (!hasFocus())
        return;
    QPainter painter(this);
    QStyleOptionFocusRect frame;
    frame.initFrom(this);
    frame.rect = rect().adjusted(1, 1, -1, -1);
    frame.backgroundColor = palette().color(QPalette::Window);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &frame, &painter, this);
}

void VScrollBar::report()
{
    if (value() == m_reported)
        return;
    m_reported = value();
    emit change();
}

// ---- Shape ----------------------------------------------------------------------------------

Shape::Shape(Kind kind, QWidget* parent)
    : QWidget(parent)
    , m_kind(kind)
    , m_back(0xFFFFFF)
{
    // A drawing only: clicks go to whatever lies beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void Shape::setBackColour(Colour colour)
{
    m_back = colour;
    update();
    emit backColourChanged();
}

void Shape::setTransparent(bool transparent)
{
    m_transparent = transparent;
    update();
}

QRect Shape::figure() const
{
    if (m_kind == Kind::Rectangle)
        return rect();
    const int side = qMin(width(), height());
    return QRect((width() - side) / 2, (height() - side) / 2, side, side);
}

void Shape::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(palette().color(QPalette::WindowText), 1));
    if (m_transparent)
        painter.setBrush(Qt::NoBrush);
    else
        painter.setBrush(toQColor(m_back));
    // Half a pixel in, so that the one-pixel outline falls inside the box.
    const QRectF box = QRectF(figure()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (m_kind == Kind::Circle)
        painter.drawEllipse(box);
    else
        painter.drawRect(box);
}

// ---- Line -----------------------------------------------------------------------------------

Line::Line(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void Line::setEnds(QPoint from, QPoint to)
{
    m_from = from;
    m_to = to;
    // Both end points belong to the line, so that the edges of a frame meet at the corners.
    setGeometry(QRect(QPoint(qMin(from.x(), to.x()), qMin(from.y(), to.y())),
        QPoint(qMax(from.x(), to.x()), qMax(from.y(), to.y()))));
}

void Line::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::WindowText));
}

}  // namespace rt
