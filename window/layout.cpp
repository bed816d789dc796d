/*
 * Builds the window in code: eight similar slot panels from one table of positions, the buttons
 * and boxes below them, then the menus, the opening size and the tab order. Positions are in twips
 * and become pixels through rt::px and rt::twipsRect. createControls fills the numbered members
 * and also m_slots, from which slotControls hands out one panel's controls by number. It must run
 * before setTabOrder or slotControls, as both use the stored pointers.
 */
#include "runtime/twips.h"
#include "vessik_lumbra.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>

#include <algorithm>
#include <array>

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
    Shape1 = placeShape(
        client, rt::Shape::Kind::Rectangle, QStringLiteral("Shape1"), {3960, 3480, 1215, 495});
    Shape1->setTransparent(true);

    // These tables hold the addresses of the members, so that the loops can assign them by index.
    // Entry n - 1 belongs to slot n; a changed order would put a control in another slot's member.
    rt::TextBox** names[] = {&Text1, &Text2, &Text3, &Text4, &Text5, &Text6, &Text7, &Text8};
    rt::TextBox** numbers[]
        = {&Text9, &Text10, &Text11, &Text12, &Text13, &Text14, &Text15, &Text16};
    rt::CheckBox** checks[]
        = {&Check1, &Check2, &Check3, &Check4, &Check5, &Check6, &Check7, &Check8};
    rt::VScrollBar** bars[]
        = {&VScroll1, &VScroll2, &VScroll3, &VScroll4, &VScroll5, &VScroll6, &VScroll7, &VScroll8};
    rt::Shape** busy[] = {&Shape2, &Shape3, &Shape4, &Shape5, &Shape6, &Shape7, &Shape8, &Shape9};
    // Four to a slot, in the order of the edges below: Line5 to Line8 belong to slot 2.
    rt::Line** frameLines[] = {&Line1, &Line2, &Line3, &Line4, &Line5, &Line6, &Line7, &Line8,
        &Line9, &Line10, &Line11, &Line12, &Line13, &Line14, &Line15, &Line16, &Line17, &Line18,
        &Line19, &Line20, &Line21, &Line22, &Line23, &Line24, &Line25, &Line26, &Line27, &Line28,
        &Line29, &Line30, &Line31, &Line32};

    // The slots are gone through twice, first for the drawings and then for the boxes. Qt stacks
    // later siblings on top, so a single loop would put slot 2's drawings above slot 1's boxes.
    for (int n = 1; n <= 8; ++n) {
        const SlotPlaces& s = slotPlaces[static_cast<std::size_t>(n - 1)];
        const auto i = static_cast<std::size_t>(n - 1);

        // Shape1 is the rectangle above, so the numbering is one ahead of the slot: slot 1 has
        // Shape2 and slot 8 has Shape9.
        rt::Shape* mark = placeShape(
            client, rt::Shape::Kind::Circle, QStringLiteral("Shape%1").arg(n + 1), s.busy);
        // System colour 6 (window frame) for the first row; the others keep the shape default.
        if (n <= 4)
            mark->setBackColour(colourOf(QPalette::WindowText));
        *busy[i] = mark;

        // Makes one lamp and files it in its colour's array under the index from the table, by
        // which the second loop finds it again. The row, not the index, decides its height in the
        // panel.
        auto lamp
            = [&](rt::ControlArray<rt::Shape>& array, const char* colour, int index, int row) {
                  rt::Shape* shape = placeShape(client, rt::Shape::Kind::Circle,
                      QStringLiteral("%1(%2)").arg(QLatin1String(colour)).arg(index),
                      {s.lampLeft, s.lampTop + row * LampPitch, LampWidth, LampHeight});
                  array.add(index, shape);
              };
        lamp(red, "red", s.redIndex, 0);
        lamp(yellow, "yellow", s.yellowIndex, 1);
        lamp(green, "green", s.greenIndex, 2);

        // The frame's edges in the order left, top, right, bottom.
        const QPoint topLeft(rt::px(s.frameLeft), rt::px(s.frameTop));
        const QPoint topRight(rt::px(s.frameRight), rt::px(s.frameTop));
        const QPoint bottomLeft(rt::px(s.frameLeft), rt::px(s.frameBottom));
        const QPoint bottomRight(rt::px(s.frameRight), rt::px(s.frameBottom));
        // The edges share the converted corners, so two that meet end on the very same point.
        const std::array<std::pair<QPoint, QPoint>, 4> edges = {{{topLeft, bottomLeft},
            {topLeft, topRight}, {topRight, bottomRight}, {bottomLeft, bottomRight}}};
        // Carries on from the slots before: slot 3 starts at 8, and the increment in the name
        // below makes Line9 to Line12, stored at entries 8 to 11.
        int number = (n - 1) * 4;
        for (const auto& [from, to] : edges) {
            auto* line = new rt::Line(client);
            line->setObjectName(QStringLiteral("Line%1").arg(++number));
            line->setEnds(from, to);
            *frameLines[number - 1] = line;
        }
    }

    for (int n = 1; n <= 8; ++n) {
        const SlotPlaces& s = slotPlaces[static_cast<std::size_t>(n - 1)];
        const auto i = static_cast<std::size_t>(n - 1);

        *names[i] = textBox(
            client, n, {s.nameLeft, s.nameTop, 1695, 495}, f9(), QStringLiteral("Server%1").arg(n));
        // Slot 7's number box is 60 twips taller than the others; the table has no field for it.
        const int numberHeight = n == 7 ? 615 : 555;
        *numbers[i] = textBox(client, n + 8, {s.numberLeft, s.numberTop, 615, numberHeight}, f18(),
            QString::number(n));

        rt::CheckBox* check
            = place<rt::CheckBox>(client, QStringLiteral("Check%1").arg(n), s.check);
        check->setFont(f8());
        // 1 is ticked, the value Robot tests for, so each slot starts switched on.
        check->setValue(1);
        *checks[i] = check;

        *bars[i] = scrollBar(client, n, {s.barLeft, s.barTop, 375, 1095}, n == 1 ? 1 : 0, n);

        // These are borrowed pointers: the client widget owns the controls. The lamps are looked
        // up under the indexes they were added with, so the first loop must have run. The values
        // must stay in the order of SlotControls' members.
        m_slots[i] = {*names[i], *numbers[i], *checks[i], *bars[i], *busy[i], &red(s.redIndex),
            &yellow(s.yellowIndex), &green(s.greenIndex)};
    }

    // Each caption underlines a letter of its own, none the menu bar or its menus use (F, H, Q,
    // A, I), so Alt and that letter always reach the one control.
    Start = button(
        client, QStringLiteral("Start"), {480, 6000, 1212, 615}, QStringLiteral("&Start"), f13());
    StopProg = button(
        client, QStringLiteral("StopProg"), {1800, 6000, 852, 612}, QStringLiteral("S&top"), f13());
    StopProg->setEnabled(false);

    Sound = place<rt::CheckBox>(client, QStringLiteral("Sound"), {2760, 6000, 1572, 432});
    Sound->setText(QStringLiteral("S&ound"));
    Sound->setFont(f9());
    Sound->setValue(1);
    Continious = place<rt::CheckBox>(client, QStringLiteral("Continious"), {2760, 6360, 1572, 372});
    Continious->setText(QStringLiteral("&Continious"));
    Continious->setFont(f9());
    Continious->setValue(1);

    Quit = button(
        client, QStringLiteral("Quit"), {4440, 6000, 852, 615}, QStringLiteral("Q&uit"), f13());

    Text17 = textBox(client, 17, {5400, 6120, 2055, 555}, f9(), QString());
    Text18 = textBox(client, 18, {7560, 6120, 615, 555}, f13(), QStringLiteral("00"));
    VScroll9 = scrollBar(client, 9, {8280, 6120, 375, 1215}, 1, 1);

    // A scan shows its recent log line and its failure reports here.
    Text19 = place<rt::MultiLineTextBox>(client, QStringLiteral("Text19"), {480, 6840, 4815, 555});
    Text19->setFont(f8());

    Command1 = button(client, QStringLiteral("Command1"), {5400, 6840, 2775, 555},
        QStringLiteral("&Modify"), f18());
}

// The actions are kept as members because bindHandlers connects to them, so this has to run before
// it.
void Vessik_Lumbra_::createMenus()
{
    Filemnu = menuBar()->addMenu(QStringLiteral("&File"));
    Filemnu->setObjectName(QStringLiteral("Filemnu"));
    Filemnuqt = Filemnu->addAction(QStringLiteral("&Quit"));
    Filemnuqt->setObjectName(QStringLiteral("Filemnuqt"));

    Helpmnu = menuBar()->addMenu(QStringLiteral("&Help"));
    Helpmnu->setObjectName(QStringLiteral("Helpmnu"));
    HelpmnuAbt = Helpmnu->addAction(QStringLiteral("&About"));
    HelpmnuAbt->setObjectName(QStringLiteral("HelpmnuAbt"));
    HelpmnuNdx = Helpmnu->addAction(QStringLiteral("Help &Index"));
    HelpmnuNdx->setObjectName(QStringLiteral("HelpmnuNdx"));

    // The client area below the menu bar opens at its design size; the layout stays fixed.
    // The menu bar gets the height the main window's layout gives it, which is its height for
    // the window's width: on Windows that includes the line the style leaves below the bar,
    // which its size hint leaves out.
    const int width = rt::px(ClientWidth);
    // The bar is measured at no less than its minimum width, even if the design width is smaller.
    int barHeight = menuBar()->heightForWidth(std::max(width, menuBar()->minimumWidth()));
    // A negative result means the height does not depend on the width, so the size hint decides.
    if (barHeight < 0)
        barHeight = menuBar()->sizeHint().height();
    // ClientHeight leaves the bar out; without the addition the bar would take its height from the
    // client area.
    resize(width, rt::px(ClientHeight) + barHeight);
}

void Vessik_Lumbra_::setTabOrder()
{
    // A new control that takes the focus belongs in this list; left out, its place in the order is
    // not set here.
    QWidget* const order[] = {
        Text1,
        Text2,
        Text3,
        Text4,
        Text5,
        Text6,
        Text7,
        Text8,
        Check1,
        Check2,
        Check3,
        Check4,
        Check5,
        Check6,
        Check7,
        Check8,
        Start,
        Quit,
        Text9,
        Text10,
        Text11,
        Text12,
        Text13,
        Text14,
        Text15,
        Text16,
        VScroll1,
        VScroll2,
        VScroll3,
        VScroll4,
        VScroll5,
        VScroll6,
        VScroll7,
        VScroll8,
        Text17,
        VScroll9,
        Command1,
        Text18,
        Text19,
        Continious,
        StopProg,
        Sound,
    };
    // Each call puts one widget right after another, so the pairs must run from first to last:
    // Text1 to Text2, then Text2 to Text3. The qualified name is needed because this member hides
    // QWidget's static function.
    for (std::size_t i = 1; i < std::size(order); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

// Slots count from 1. The result is a copy, but it holds pointers, so changes made through it
// reach the real controls.
Vessik_Lumbra_::SlotControls Vessik_Lumbra_::slotControls(int n) const
{
    if (n < 1 || n > 8)
        rt::raise(rt::SubscriptOutOfRange);
    // n is 1 to 8 here, giving 0 to 7; without the test above, n = 0 would become a huge unsigned
    // index.
    return m_slots[static_cast<std::size_t>(n - 1)];
}
