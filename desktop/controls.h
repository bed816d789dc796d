#pragma once

#include "runtime/palette.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QWidget>

namespace rt {

// A single-line text box whose back colour shows also while it is disabled, with text that
// stays readable on any of the display colours.
class TextBox : public QLineEdit
{
    Q_OBJECT
public:
    explicit TextBox(QWidget* parent = nullptr);
    // Sets the text with the cursor before its first character, so that a text too long for
    // the box shows its start.
    void setText(const QString& text);
    void setBackColour(Colour colour);
    Colour backColour() const { return m_back; }

private:
    Colour m_back;
};

// A multi-line text box; long texts wrap.
class MultiLineTextBox : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit MultiLineTextBox(QWidget* parent = nullptr);
    QString text() const;
    void setText(const QString& text);
    void setBackColour(Colour colour);
    Colour backColour() const { return m_back; }

private:
    Colour m_back;
};

// A check box whose value is 1 when ticked and 0 otherwise.
class CheckBox : public QCheckBox
{
    Q_OBJECT
public:
    explicit CheckBox(QWidget* parent = nullptr);
    int value() const { return isChecked() ? 1 : 0; }
    void setValue(int value) { setChecked(value == 1); }
};

// A command button; value() is its pressed state.
class CommandButton : public QPushButton
{
    Q_OBJECT
public:
    explicit CommandButton(QWidget* parent = nullptr);
    bool value() const { return isDown(); }
};

// A vertical scroll bar that reports change() when its value changes: after an arrow, trough
// or key step, at the end of a thumb drag (not during it), or when code sets a different value.
class VScrollBar : public QScrollBar
{
    Q_OBJECT
public:
    explicit VScrollBar(QWidget* parent = nullptr);

signals:
    void change();

protected:
    // Scroll bars of most styles show no focus; this one draws the style's focus frame.
    void paintEvent(QPaintEvent* event) override;

private:
    void report();
    int m_reported;
};

// A shape: a circle (of the box's smaller side, centred in the box) or a rectangle, with a
// thin outline and a back colour that fills it unless the back is transparent.
class Shape : public QWidget
{
    Q_OBJECT
public:
    enum class Kind { Rectangle, Circle };
    explicit Shape(Kind kind, QWidget* parent = nullptr);

    Kind kind() const { return m_kind; }
    void setBackColour(Colour colour);
    Colour backColour() const { return m_back; }
    void setTransparent(bool transparent);
    bool isTransparent() const { return m_transparent; }
    // Where the shape is drawn inside its box, in the widget's coordinates.
    QRect figure() const;

signals:
    // The back colour was set (to a new value or the same one).
    void backColourChanged();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Kind m_kind;
    Colour m_back;
    bool m_transparent = false;
};

// A thin solid line from one point to another, given in the parent's pixels; only vertical
// and horizontal lines are needed.
class Line : public QWidget
{
    Q_OBJECT
public:
    explicit Line(QWidget* parent = nullptr);
    void setEnds(QPoint from, QPoint to);
    QPoint from() const { return m_from; }
    QPoint to() const { return m_to; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPoint m_from;
    QPoint m_to;
};

}  // namespace rt
