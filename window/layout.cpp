#include "desktop/twips.h"
#include "vessik_lumbra.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>

#include <algorithm>
#include <array>
#include <vector>

namespace {

// The client area of the window, in twips.
constexpr int ClientWidth = 9120;
constexpr int ClientHeight = 7845;

// Position and size in twips, relative to the parent widget.
struct Box
{
    int left, top, width, height;
};

// Where the controls of one slot panel lie; the irregular places are the design's own.
struct SlotPlaces
{
    int nameLeft, nameTop;      // name box, 1695 x 495
    int numberLeft, numberTop;  // number box, 615 x 555
    Box check;
    int barLeft, barTop;  // scroll bar, 375 x 1095
    Box busy;
    // Indexes into the red, yellow and green arrays. No number serves twice across the three: slot
    // 4 has 10, 0 and 11, so its yellow lamp is yellow(0).
    int redIndex, yellowIndex, greenIndex;
    int lampLeft, lampTop;  // red lamp; yellow and green follow 600 twips below each other
    int frameLeft, frameTop, frameRight, frameBottom;
};

// clang-format off
constexpr std::array<SlotPlaces, 8> slotPlaces = {{
    {480, 360, 1560, 960, {1440, 2520, 255, 255}, 1800, 1680, {1440, 1800, 255, 375}, 1, 2, 3,
     600, 960, 480, 960, 1200, 2760},
    {2640, 360, 3720, 960, {3600, 2400, 255, 495}, 3960, 1680, {3600, 1800, 255, 255}, 4, 5, 6,
     2760, 960, 2640, 960, 3360, 2760},
    {4800, 360, 5880, 960, {5760, 2520, 255, 255}, 6120, 1680, {5760, 1800, 255, 255}, 7, 8, 9,
     4920, 960, 4800, 960, 5520, 2760},
    {6960, 360, 8040, 960, {7920, 2640, 255, 255}, 8280, 1680, {7920, 1800, 255, 375}, 10, 0, 11,
     7080, 960, 6960, 960, 7680, 2760},
    {480, 3360, 1560, 3960, {1320, 5520, 255, 255}, 1800, 4680, {1320, 4800, 255, 255}, 12, 13, 14,
     600, 3960, 480, 3960, 1200, 5760},
    {2640, 3360, 3720, 3960, {3480, 5520, 255, 375}, 3960, 4680, {3480, 4800, 375, 255}, 15, 16, 17,
     2760, 3960, 2640, 3960, 3360, 5760},
    {4800, 3360, 5880, 3960, {5640, 5520, 255, 255}, 6120, 4680, {5640, 4800, 255, 375}, 18, 19, 20,
     4920, 3960, 4800, 3960, 5520, 5760},
    {6960, 3360, 8040, 3960, {7800, 5520, 255, 255}, 8280, 4680, {7800, 4800, 375, 255}, 21, 22, 23,
     7080, 3960, 6960, 3960, 7680, 5760},
}};
// clang-format on

constexpr int LampWidth = 495;
constexpr int LampHeight = 615;
// Less than LampHeight, so neighbouring lamps overlap by 15 twips: in slot 1 they start at 960,
// 1560 and 2160.
constexpr int LampPitch = 600;

// "MS Sans Serif" where the desktop has it, else the nearest sans-serif face.
QFont sansFont(double points, bool bold)
{
    QFont font;
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"),
        QStringLiteral("DejaVu Sans")});
    font.setStyleHint(QFont::SansSerif);
    // The fractional setter keeps sizes such as 8.25, which setPointSize would cut to whole
    // points.
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

// The number in these names is the point size without its fraction: f13 is 13.5 points and f8 is
// 8.25.
QFont f18() { return sansFont(18, false); }
QFont f13() { return sansFont(13.5, true); }
QFont f9() { return sansFont(9.75, true); }
QFont f8() { return sansFont(8.25, false); }

rt::Colour colourOf(QPalette::ColorRole role)
{
    // rgb() carries the alpha byte on top; the mask leaves 0xRRGGBB, so opaque white, 0xFFFFFFFF,
    // gives 0xFFFFFF.
    return static_cast<rt::Colour>(
        QApplication::palette().color(QPalette::Active, role).rgb() & 0xFFFFFFu);
}

// Makes a control as a child of parent, which then owns it, so the caller must not delete the
// pointer it gets. Control needs a constructor that takes the parent alone.
template <typename Control>
Control* place(QWidget* parent, const QString& name, const Box& box)
{
    auto* control = new Control(parent);
    control->setObjectName(name);
    control->setGeometry(rt::twipsRect(box.left, box.top, box.width, box.height));
    return control;
}

// Does for shapes what place does for controls; it is separate because the constructor takes the
// kind before the parent.
rt::Shape* placeShape(QWidget* parent, rt::Shape::Kind kind, const QString& name, const Box& box)
{
    auto* shape = new rt::Shape(kind, parent);
    shape->setObjectName(name);
    shape->setGeometry(rt::twipsRect(box.left, box.top, box.width, box.height));
    return shape;
}

rt::TextBox* textBox(
    QWidget* parent, int number, const Box& box, const QFont& font, const QString& text)
{
    auto* t = place<rt::TextBox>(parent, QStringLiteral("Text%1").arg(number), box);
    t->setFont(font);
    t->setText(text);
    return t;
}

rt::CommandButton* button(
    QWidget* parent, const QString& name, const Box& box, const QString& caption, const QFont& font)
{
    auto* b = place<rt::CommandButton>(parent, name, box);
    b->setText(caption);
    b->setFont(font);
    return b;
}

rt::VScrollBar* scrollBar(QWidget* parent, int number, const Box& box, int minimum, int value)
{
    auto* bar = place<rt::VScrollBar>(parent, QStringLiteral("VScroll%1").arg(number), box);
    // The range comes first, so that the value is set against its final limits. Slot 1's bar and
    // VScroll9 run from 1, the bars of slots 2 to 8 from 0.
    bar->setRange(minimum, 40);
    bar->setValue(value);
    return bar;
}

}  // namespace

void Vessik_Lumbra_::createControls()
{
    setWindowTitle(QStringLiteral("Vessik Lumbra"));

    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    client->setFont(f18());
    // System colour 10 (active border) has no role of its own in Qt; the desktop's window
    // colour is the nearest, and follows the desktop's scheme as the original colour does.
    client->setAutoFillBackground(true);
    QPalette back = client->palette();
    back.setColor(QPalette::Window, QApplication::palette().color(QPalette::Window));
    client->setPalette(back);
    setCentralWidget(client);

    // Shapes and lines are drawings, so they are made first and lie beneath the boxes.
    rt::Shape* decoration = placeShape(
        client, rt::Shape::Kind::Rectangle, QStringLiteral("Shape1"), {3960, 3480, 1215, 495});
    decoration->setTransparent(true);
    decoration->setAccessibleName(QStringLiteral("Decoration"));

    // The slots' drawings first: busy marks, lamps and the frames' lines.
    for (int n = 1; n <= 8; ++n) {
        const SlotPlaces& s = slotPlaces[static_cast<std::size_t>(n - 1)];
        SlotControls& c = m_slots[static_cast<std::size_t>(n - 1)];

        c.busy = placeShape(
            client, rt::Shape::Kind::Circle, QStringLiteral("Shape%1").arg(n + 1), s.busy);
        // System colour 6 (window frame) for the first row; the others keep the shape default.
        if (n <= 4)
            c.busy->setBackColour(colourOf(QPalette::WindowText));

        auto lamp = [&](const char* colour, int index, int row) {
            return placeShape(client, rt::Shape::Kind::Circle,
                QStringLiteral("%1(%2)").arg(QLatin1String(colour)).arg(index),
                {s.lampLeft, s.lampTop + row * LampPitch, LampWidth, LampHeight});
        };
        c.redLamp = lamp("red", s.redIndex, 0);
        c.yellowLamp = lamp("yellow", s.yellowIndex, 1);
        c.greenLamp = lamp("green", s.greenIndex, 2);

        // The frame's edges in the order left, top, right, bottom: Line1 to Line32.
        const QPoint topLeft(rt::px(s.frameLeft), rt::px(s.frameTop));
        const QPoint topRight(rt::px(s.frameRight), rt::px(s.frameTop));
        const QPoint bottomLeft(rt::px(s.frameLeft), rt::px(s.frameBottom));
        const QPoint bottomRight(rt::px(s.frameRight), rt::px(s.frameBottom));
        const std::array<std::pair<QPoint, QPoint>, 4> edges = {{{topLeft, bottomLeft},
            {topLeft, topRight}, {topRight, bottomRight}, {bottomLeft, bottomRight}}};
        int number = (n - 1) * 4;
        for (const auto& [from, to] : edges) {
            auto* line = new rt::Line(client);
            line->setObjectName(QStringLiteral("Line%1").arg(++number));
            line->setAccessibleName(QStringLiteral("Slot %1 lamp frame").arg(n));
            line->setEnds(from, to);
        }
    }

    // Then the slots' boxes and bars.
    for (int n = 1; n <= 8; ++n) {
        const SlotPlaces& s = slotPlaces[static_cast<std::size_t>(n - 1)];
        SlotControls& c = m_slots[static_cast<std::size_t>(n - 1)];

        c.name = textBox(
            client, n, {s.nameLeft, s.nameTop, 1695, 495}, f9(), QStringLiteral("Server%1").arg(n));
        const int numberHeight = n == 7 ? 615 : 555;
        c.number = textBox(client, n + 8, {s.numberLeft, s.numberTop, 615, numberHeight}, f18(),
            QString::number(n));
        c.check = place<rt::CheckBox>(client, QStringLiteral("Check%1").arg(n), s.check);
        c.check->setFont(f8());
        c.check->setValue(1);
        c.bar = scrollBar(client, n, {s.barLeft, s.barTop, 375, 1095}, n == 1 ? 1 : 0, n);
    }

    // Each caption underlines a letter of its own, none the menu bar or its menus use (F, H, Q,
    // A, I), so Alt and that letter always reach the one control.
    m_start = button(
        client, QStringLiteral("Start"), {480, 6000, 1212, 615}, QStringLiteral("&Start"), f13());
    m_stop = button(
        client, QStringLiteral("StopProg"), {1800, 6000, 852, 612}, QStringLiteral("S&top"), f13());
    m_stop->setEnabled(false);

    m_sound = place<rt::CheckBox>(client, QStringLiteral("Sound"), {2760, 6000, 1572, 432});
    m_sound->setText(QStringLiteral("S&ound"));
    m_sound->setFont(f9());
    m_sound->setValue(1);
    m_continuous
        = place<rt::CheckBox>(client, QStringLiteral("Continious"), {2760, 6360, 1572, 372});
    m_continuous->setText(QStringLiteral("&Continious"));
    m_continuous->setFont(f9());
    m_continuous->setValue(1);

    m_quit = button(
        client, QStringLiteral("Quit"), {4440, 6000, 852, 615}, QStringLiteral("Q&uit"), f13());

    m_browserName = textBox(client, 17, {5400, 6120, 2055, 555}, f9(), QString());
    m_browserEntry = textBox(client, 18, {7560, 6120, 615, 555}, f13(), QStringLiteral("00"));
    m_browserBar = scrollBar(client, 9, {8280, 6120, 375, 1215}, 1, 1);

    m_statusLine
        = place<rt::MultiLineTextBox>(client, QStringLiteral("Text19"), {480, 6840, 4815, 555});
    m_statusLine->setFont(f8());

    m_modify = button(client, QStringLiteral("Command1"), {5400, 6840, 2775, 555},
        QStringLiteral("&Modify"), f18());
}

void Vessik_Lumbra_::createMenus()
{
    QMenu* fileMenu = menuBar()->addMenu(QStringLiteral("&File"));
    fileMenu->setObjectName(QStringLiteral("Filemnu"));
    m_fileQuit = fileMenu->addAction(QStringLiteral("&Quit"));
    m_fileQuit->setObjectName(QStringLiteral("Filemnuqt"));

    QMenu* helpMenu = menuBar()->addMenu(QStringLiteral("&Help"));
    helpMenu->setObjectName(QStringLiteral("Helpmnu"));
    m_about = helpMenu->addAction(QStringLiteral("&About"));
    m_about->setObjectName(QStringLiteral("HelpmnuAbt"));
    m_helpIndex = helpMenu->addAction(QStringLiteral("Help &Index"));
    m_helpIndex->setObjectName(QStringLiteral("HelpmnuNdx"));

    // The client area below the menu bar opens at its design size; the layout stays fixed.
    // The menu bar gets the height the main window's layout gives it, which is its height for
    // the window's width: on Windows that includes the line the style leaves below the bar,
    // which its size hint leaves out.
    const int width = rt::px(ClientWidth);
    int barHeight = menuBar()->heightForWidth(std::max(width, menuBar()->minimumWidth()));
    if (barHeight < 0)
        barHeight = menuBar()->sizeHint().height();
    resize(width, rt::px(ClientHeight) + barHeight);
}

void Vessik_Lumbra_::setTabOrder()
{
    std::vector<QWidget*> order;
    for (const SlotControls& c : m_slots)
        order.push_back(c.name);
    for (const SlotControls& c : m_slots)
        order.push_back(c.check);
    order.insert(order.end(), {m_start, m_quit});
    for (const SlotControls& c : m_slots)
        order.push_back(c.number);
    for (const SlotControls& c : m_slots)
        order.push_back(c.bar);
    order.insert(order.end(),
        {m_browserName, m_browserBar, m_modify, m_browserEntry, m_statusLine, m_continuous, m_stop,
            m_sound});
    for (std::size_t i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

SlotControls Vessik_Lumbra_::slotControls(int n) const
{
    if (n < 1 || n > 8)
        rt::raise(rt::SubscriptOutOfRange);
    return m_slots[static_cast<std::size_t>(n - 1)];
}
