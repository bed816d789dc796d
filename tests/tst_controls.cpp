/*
 * Drives the desktop widgets directly and reads back their signals, geometry, palettes and
 * rendered pixels. Slots ending in _data fill a table, and the slot of the same name runs once per
 * row with objects built afresh, so no widget state passes between rows. Painting is judged on an
 * image filled with magenta beforehand: a pixel that is still magenta was left unpainted. Expected
 * sizes in twips go through the same conversion as the widgets' own geometry. The tooltip label
 * test sets application-wide palettes, so it depends on the order of its steps more than the
 * others do.
 */
#include "desktop/controls.h"
#include "desktop/inputdialog.h"
#include "desktop/qtcolour.h"
#include "desktop/tooltippalette.h"
#include "desktop/twips.h"
#include "runtime/contrast.h"
#include "runtime/palette.h"

#include <QApplication>
#include <QImage>
#include <QInputDialog>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QToolTip>

#include <functional>

// Lets addColumn and QFETCH carry a function as table data. It specialises a Qt template, so it
// has to stand at global scope, outside the unnamed namespace that holds the BarAction alias for
// the same type.
Q_DECLARE_METATYPE(std::function<void(rt::VScrollBar&)>)

namespace {

using BarAction = std::function<void(rt::VScrollBar&)>;

// Reads the colour as 0xRRGGBB and makes it opaque: 0x000080 becomes 0xFF000080. The result can
// then be compared with a QColor made from an image pixel, which is opaque too.
QColor qcolour(rt::Colour c)
{
    return QColor::fromRgb(static_cast<QRgb>(0xFF000000u | static_cast<std::uint32_t>(c)));
}

// A fresh bar as the window's slot bars stand in design: 0 to 40, at 5.
void designBar(rt::VScrollBar& bar)
{
    bar.resize(25, 73);
    bar.setRange(0, 40);
    bar.setValue(5);
}

QImage rendered(QWidget& widget)
{
    QImage image(widget.size(), QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, so the fill is needed for the tests that look for
    // magenta where nothing was painted. No test may use magenta as a widget colour.
    image.fill(Qt::magenta);
    // Children only: a top-level widget would otherwise get the window background first.
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

}  // namespace

class TestControls : public QObject
{
    Q_OBJECT

private slots:
    void inputBoxFitsItsTitle_data();
    void inputBoxFitsItsTitle();
    void scrollBarChange_data();
    void scrollBarChange();
    void scrollBarStepsByOne_data();
    void scrollBarStepsByOne();
    void textBoxBackShowsWhileDisabled_data();
    void textBoxBackShowsWhileDisabled();
    void multiLineTextWraps();
    void circleFigure_data();
    void circleFigure();
    void circleIsFilledWithBackColour();
    void transparentRectangleLeavesInsideUnpainted();
    void lineCoversBothEnds_data();
    void lineCoversBothEnds();
    void toolTipsRead_data();
    void toolTipsRead();
    void toolTipLabelIsMended();
};

void TestControls::scrollBarChange_data()
{
    // clang-format off
    QTest::addColumn<BarAction>("action");
    // How many times the change signal must fire during the action; the starting value is 5 in
    // each row.
    QTest::addColumn<int>("changes");
    QTest::addColumn<int>("value");

    QTest::newRow("code sets a different value")
        << BarAction([](rt::VScrollBar& b) { b.setValue(7); }) << 1 << 7;
    QTest::newRow("code sets the value it has")
        << BarAction([](rt::VScrollBar& b) { b.setValue(5); }) << 0 << 5;
    // 5 lies within both 0 to 40 and 1 to 40, so neither the range calls nor setting 5 again may
    // signal.
    QTest::newRow("new range keeps the value")
        << BarAction([](rt::VScrollBar& b) {
               b.setMaximum(40);
               b.setMinimum(1);
               b.setValue(5);
           })
        << 0 << 5;
    // The value 5 falls below the new minimum and is raised to 10, which counts as a change
    // although nobody called setValue.
    QTest::newRow("new range clamps the value")
        << BarAction([](rt::VScrollBar& b) { b.setMinimum(10); }) << 1 << 10;
    // The step from 5 to 40 is the one change. 99 is clamped to 40, which the bar already has, so
    // it adds none.
    QTest::newRow("value outside the range is clamped to the one it has")
        << BarAction([](rt::VScrollBar& b) {
               b.setValue(40);
               b.setValue(99);
           })
        << 1 << 40;
    // With tracking on, Qt alters the value at each move, to 9 and then to 12. Passing on
    // valueChanged directly would therefore count two changes instead of one.
    QTest::newRow("drag: nothing while the thumb moves, one change at release")
        << BarAction([](rt::VScrollBar& b) {
               b.setSliderDown(true);
               b.setSliderPosition(9);
               b.setSliderPosition(12);
               b.setSliderDown(false);
           })
        << 1 << 12;
    // The value passes through 9 but ends at 5 again, so what counts is the value at release
    // against the value at the start of the drag.
    QTest::newRow("drag: released where it started")
        << BarAction([](rt::VScrollBar& b) {
               b.setSliderDown(true);
               b.setSliderPosition(9);
               b.setSliderPosition(5);
               b.setSliderDown(false);
           })
        << 0 << 5;
    // Without tracking the value stays 5 until the release, when Qt takes over the position 20.
    // The value change and the release come together here and must still give a single signal.
    QTest::newRow("drag without tracking: one change at release")
        << BarAction([](rt::VScrollBar& b) {
               b.setTracking(false);
               b.setSliderDown(true);
               b.setSliderPosition(20);
               b.setSliderDown(false);
           })
        << 1 << 20;
    // The one change is the setValue from 5 to 8. The drag ends at 8 as well, so a bar that still
    // compared with the older 5 would wrongly signal a second time.
    QTest::newRow("code sets a value, then drag returns to it")
        << BarAction([](rt::VScrollBar& b) {
               b.setValue(8);
               b.setSliderDown(true);
               b.setSliderPosition(3);
               b.setSliderPosition(8);
               b.setSliderDown(false);
           })
        << 1 << 8;
    QTest::newRow("arrow step down")
        << BarAction([](rt::VScrollBar& b) { b.triggerAction(QAbstractSlider::SliderSingleStepAdd); })
        << 1 << 6;
    // Moving from 5 to 0 is the one change; the step up is then clamped at the minimum and leaves
    // the value alone.
    QTest::newRow("arrow up at the top: only the move there counts")
        << BarAction([](rt::VScrollBar& b) {
               b.setValue(0);
               b.triggerAction(QAbstractSlider::SliderSingleStepSub);
           })
        << 1 << 0;
    QTest::newRow("down key")
        << BarAction([](rt::VScrollBar& b) { QTest::keyClick(&b, Qt::Key_Down); }) << 1 << 6;
    // clang-format on
}

void TestControls::scrollBarChange()
{
    QFETCH(BarAction, action);
    QFETCH(int, changes);
    QFETCH(int, value);

    rt::VScrollBar bar;
    designBar(bar);
    // Attached after designBar, so that setting up the range and the value 5 is not counted.
    QSignalSpy spy(&bar, &rt::VScrollBar::change);
    action(bar);
    QCOMPARE(spy.count(), changes);
    QCOMPARE(bar.value(), value);
}

void TestControls::scrollBarStepsByOne_data()
{
    // clang-format off
    QTest::addColumn<int>("action");
    QTest::addColumn<int>("value");

    QTest::newRow("arrow up") << int(QAbstractSlider::SliderSingleStepSub) << 4;
    QTest::newRow("arrow down") << int(QAbstractSlider::SliderSingleStepAdd) << 6;
    // A trough click is a page step. Qt's default page step of 10 would give 0 here and 15 in the
    // next row, so 4 and 6 hold only if the page step is 1.
    QTest::newRow("trough above") << int(QAbstractSlider::SliderPageStepSub) << 4;
    QTest::newRow("trough below") << int(QAbstractSlider::SliderPageStepAdd) << 6;
    // clang-format on
}

void TestControls::scrollBarStepsByOne()
{
    QFETCH(int, action);
    QFETCH(int, value);

    rt::VScrollBar bar;
    designBar(bar);
    QCOMPARE(bar.orientation(), Qt::Vertical);
    bar.triggerAction(static_cast<QAbstractSlider::SliderAction>(action));
    QCOMPARE(bar.value(), value);
}

void TestControls::textBoxBackShowsWhileDisabled_data()
{
    // clang-format off
    QTest::addColumn<int>("entry");
    QTest::addColumn<bool>("enabled");

    QTest::newRow("white, disabled") << 15 << false;
    QTest::newRow("green, disabled") << 10 << false;
    QTest::newRow("yellow, disabled") << 14 << false;
    QTest::newRow("red, disabled") << 12 << false;
    QTest::newRow("red, enabled") << 12 << true;
    // clang-format on
}

void TestControls::textBoxBackShowsWhileDisabled()
{
    QFETCH(int, entry);
    QFETCH(bool, enabled);
    const rt::Colour colour = rt::paletteColour(entry);

    rt::TextBox box;
    box.resize(113, 33);
    // Disabled before the colour is set, so the colour has to take effect on a box that is already
    // disabled.
    box.setEnabled(enabled);
    box.setBackColour(colour);
    QCOMPARE(box.backColour(), colour);

    const QImage image = rendered(box);
    // The box holds no text, so its centre, pixel 56,16, shows pure background.
    QCOMPARE(QColor(image.pixel(box.width() / 2, box.height() / 2)), qcolour(colour));
    // Qt keeps separate colours for enabled and disabled widgets. The text must be black in the
    // group that matches the box's state, not the grey that styles commonly use for disabled text.
    const QPalette::ColorGroup group = enabled ? QPalette::Active : QPalette::Disabled;
    QCOMPARE(box.palette().color(group, QPalette::Text), QColor(Qt::black));
}

void TestControls::multiLineTextWraps()
{
    rt::MultiLineTextBox box;
    box.resize(321, 37);
    box.setBackColour(rt::paletteColour(12));
    // The path has no blank to break at. Wrapping at blanks alone would leave it wider than the
    // 321 pixel box and give the horizontal scroll bar a range above 0.
    box.setText(
        QStringLiteral("Opening Input File  Error C:\\logs\\averyveryverylongpathwithoutanyblank"
                       "sothatonlywrappinganywherehelps.txt 53 File not found"));
    QCOMPARE(box.text().left(18), QStringLiteral("Opening Input File"));
    box.show();
    // One paragraph on several lines, and nothing scrolls sideways.
    QCOMPARE(box.document()->blockCount(), 1);
    // Line counts exist only once the document has been laid out at the box's width, which is why
    // the box is shown first.
    QVERIFY(box.document()->firstBlock().layout()->lineCount() > 1);
    QCOMPARE(box.horizontalScrollBar()->maximum(), 0);
    // Four pixels in from the bottom right corner, so a scroll bar covering that corner would fail
    // the check as well.
    QCOMPARE(QColor(rendered(box).pixel(box.width() - 4, box.height() - 4)),
        qcolour(rt::paletteColour(12)));
}

void TestControls::circleFigure_data()
{
    // clang-format off
    QTest::addColumn<QSize>("twips");
    QTest::addColumn<QRect>("figure");  // in twips

    // The circle's diameter is the shorter side, and the rest is split evenly: (615 - 495) / 2 =
    // 60 twips above and below. In the 375 x 255 row the same 60 lies to the left and right
    // instead.
    QTest::newRow("lamp 495 x 615") << QSize(495, 615) << QRect(0, 60, 495, 495);
    QTest::newRow("busy mark 255 x 375") << QSize(255, 375) << QRect(0, 60, 255, 255);
    QTest::newRow("busy mark 375 x 255") << QSize(375, 255) << QRect(60, 0, 255, 255);
    QTest::newRow("square 255 x 255") << QSize(255, 255) << QRect(0, 0, 255, 255);
    // clang-format on
}

void TestControls::circleFigure()
{
    QFETCH(QSize, twips);
    QFETCH(QRect, figure);

    rt::Shape shape(rt::Shape::Kind::Circle);
    // The figure is relative to the shape's own top left corner, so the position 0, 0 has no
    // bearing on the result.
    shape.setGeometry(rt::twipsRect(0, 0, twips.width(), twips.height()));
    QCOMPARE(
        shape.figure(), rt::twipsRect(figure.x(), figure.y(), figure.width(), figure.height()));
}

void TestControls::circleIsFilledWithBackColour()
{
    rt::Shape lamp(rt::Shape::Kind::Circle);
    lamp.setGeometry(rt::twipsRect(0, 0, 495, 615));
    // A new shape starts with palette entry 15, before any colour is set.
    QCOMPARE(lamp.backColour(), rt::paletteColour(15));
    lamp.setBackColour(rt::paletteColour(14));

    const QImage image = rendered(lamp);
    const QColor yellow = qcolour(rt::paletteColour(14));
    // At 15 twips to the pixel the shape is 33 x 41 pixels and the circle covers rows 4 to 36. Row
    // 6 is thus inside it, past the outline, while rows 1 and 39 lie in the bands above and below.
    QCOMPARE(QColor(image.pixel(16, 20)), yellow);  // centre of the circle
    QCOMPARE(QColor(image.pixel(16, 6)), yellow);   // just inside its top
    // Outside the circle the box stays unpainted: the corners and the band above the circle.
    QCOMPARE(QColor(image.pixel(0, 0)), QColor(Qt::magenta));
    QCOMPARE(QColor(image.pixel(16, 1)), QColor(Qt::magenta));
    QCOMPARE(QColor(image.pixel(16, 39)), QColor(Qt::magenta));
}

void TestControls::transparentRectangleLeavesInsideUnpainted()
{
    rt::Shape frame(rt::Shape::Kind::Rectangle);
    frame.setGeometry(rt::twipsRect(3960, 3480, 1215, 495));
    frame.setTransparent(true);
    // Unlike a circle, a rectangle fills the whole widget. Its figure starts at 0, 0 although the
    // widget stands elsewhere.
    QCOMPARE(frame.figure(), QRect(QPoint(0, 0), frame.size()));

    const QImage image = rendered(frame);
    // The shape is 81 x 33 pixels, so 40,16 is its centre and 40,0 the middle of its top edge.
    QCOMPARE(QColor(image.pixel(40, 16)), QColor(Qt::magenta));
    QVERIFY(QColor(image.pixel(40, 0)) != QColor(Qt::magenta));  // the outline
}

void TestControls::lineCoversBothEnds_data()
{
    // clang-format off
    QTest::addColumn<QPoint>("from");
    QTest::addColumn<QPoint>("to");
    QTest::addColumn<QRect>("geometry");

    // Both end points belong to the line, so its length is the difference plus one: 184 - 64 + 1 =
    // 121. A plain difference would lose the last pixel and leave a gap where two lines meet at a
    // corner.
    QTest::newRow("vertical edge") << QPoint(32, 64) << QPoint(32, 184) << QRect(32, 64, 1, 121);
    QTest::newRow("horizontal edge") << QPoint(32, 64) << QPoint(80, 64) << QRect(32, 64, 49, 1);
    // The geometry starts at the smaller coordinate whichever end comes first: x is 32 and the
    // width 80 - 32 + 1 = 49.
    QTest::newRow("drawn right to left") << QPoint(80, 184) << QPoint(32, 184) << QRect(32, 184, 49, 1);
    // clang-format on
}

void TestControls::lineCoversBothEnds()
{
    QFETCH(QPoint, from);
    QFETCH(QPoint, to);
    QFETCH(QRect, geometry);

    QWidget parent;
    parent.resize(200, 200);
    rt::Line line(&parent);
    line.setEnds(from, to);
    QCOMPARE(line.geometry(), geometry);
    // Clicks on the line must reach the widget beneath it.
    QVERIFY(line.testAttribute(Qt::WA_TransparentForMouseEvents));
    QCOMPARE(QColor(rendered(line).pixel(0, 0)), parent.palette().color(QPalette::WindowText));
}

void TestControls::inputBoxFitsItsTitle_data()
{
    // clang-format off
    QTest::addColumn<QString>("prompt");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("answer");

    // The trailing blank of the title, like the leading blank of the answer in the minutes row,
    // must come back unchanged.
    QTest::newRow("server name") << "Enter Server Name" << "Server Name " << "Server 1";
    QTest::newRow("log path")    << "Enter Log File Name" << "Log File Name (Full Path)"
                                 << "/srv/share/logs/backup/nightly-backup-of-the-file-server.log";
    QTest::newRow("minutes")     << "Scanner Timeout" << "Scanner Timeout (Minutes)" << " 7";
    // clang-format on
}

void TestControls::inputBoxFitsItsTitle()
{
    QFETCH(QString, prompt);
    QFETCH(QString, title);
    QFETCH(QString, answer);

    // The dialog has no parent, so the unique pointer alone owns it and deletes it at the end of
    // the row.
    const std::unique_ptr<QInputDialog> dialog
        = rt::makeInputDialog(nullptr, prompt, title, answer);
    dialog->show();
    // The widths below are read only after the window is exposed, when its layout has been
    // applied.
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    QCOMPARE(dialog->windowTitle(), title);
    QCOMPARE(dialog->labelText(), prompt);
    QCOMPARE(dialog->textValue(), answer);
    // The title in a bold title bar font, beside an icon and three buttons of about 30 pixels.
    QFont bold = QApplication::font();
    bold.setBold(true);
    QVERIFY2(dialog->width() >= QFontMetrics(bold).horizontalAdvance(title) + 4 * 30,
        qPrintable(QString::number(dialog->width())));
    auto* edit = dialog->findChild<QLineEdit*>();
    QVERIFY(edit);
    // The whole answer must be visible without scrolling, which the long path in the log path row
    // puts to the test.
    QVERIFY(edit->width() >= edit->fontMetrics().horizontalAdvance(answer));
}

void TestControls::toolTipsRead_data()
{
    QTest::addColumn<QColor>("text");      // the style's, in the active group
    QTest::addColumn<QColor>("disabled");  // the style's, in the disabled group
    QTest::addColumn<QColor>("base");
    QTest::addColumn<QColor>("expected");  // in every group

    // This grey on white has a ratio of about 2.4, under the 4.5 that toolTipsRead asks for, so
    // black replaces it.
    QTest::newRow("light grey on white")
        << QColor(0xA6A6A6) << QColor(0xA6A6A6) << QColor(Qt::white) << QColor(Qt::black);
    QTest::newRow("black on yellow, grey when disabled")
        << QColor(Qt::black) << QColor(0x808080) << QColor(0xFFFFE1) << QColor(Qt::black);
    // The active text is readable and stays. The disabled grey is not, and it gives way to that
    // same dark blue, not to black.
    QTest::newRow("dark blue kept")
        << QColor(0x000080) << QColor(0xC0C0C0) << QColor(Qt::white) << QColor(0x000080);
    // Here the ratio is about 2, and on so dark a base white is the clearer replacement.
    QTest::newRow("grey on dark") << QColor(0x505050) << QColor(0x505050) << QColor(0x202020)
                                  << QColor(Qt::white);
    QTest::newRow("light text on dark kept")
        << QColor(0xE0E0E0) << QColor(0x707070) << QColor(0x2B2B2B) << QColor(0xE0E0E0);
}

void TestControls::toolTipsRead()
{
    QFETCH(QColor, text);
    QFETCH(QColor, disabled);
    QFETCH(QColor, base);
    QFETCH(QColor, expected);
    QPalette style;
    style.setColor(QPalette::ToolTipBase, base);
    style.setColor(QPalette::ToolTipText, text);
    // Must follow the call above, which sets the text colour for all groups and would overwrite
    // this one.
    style.setColor(QPalette::Disabled, QPalette::ToolTipText, disabled);

    const QPalette readable = rt::readableToolTipPalette(style);

    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const QColor shown = readable.color(group, QPalette::ToolTipText);
        QCOMPARE(shown, expected);
        // Only the text may be altered; the style's background stays as it was in each group.
        QCOMPARE(readable.color(group, QPalette::ToolTipBase), base);
        QVERIFY2(rt::contrastRatio(rt::fromQColor(shown), rt::fromQColor(base)) >= 4.5,
            qPrintable(shown.name()));
    }
}

// A style that gives tooltip labels a palette of their own (the Windows style does) does not
// make them unreadable: the shown label's text stands out against its background.
void TestControls::toolTipLabelIsMended()
{
    QPalette grey = QApplication::palette();
    grey.setColor(QPalette::ToolTipBase, QColor(0xFFFFDC));
    grey.setColor(QPalette::ToolTipText, QColor(0xA6A6A6));
    // Set for the label's class by name, this palette takes precedence over the general one when a
    // label is created. It stands in for a style that does the same, with text at a ratio of about
    // 2.4.
    QApplication::setPalette(grey, "QTipLabel");
    rt::makeToolTipsReadable();
    QWidget owner;
    owner.show();

    QToolTip::showText(owner.mapToGlobal(QPoint(5, 5)), QStringLiteral("Slot 1"), &owner);
    // Qt keeps the tooltip label to itself, so it is found by class name among the top-level
    // windows. Hidden ones are passed over, as they may be left from an earlier tip.
    QWidget* label = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->inherits("QTipLabel") && w->isVisible())
            label = w;
    QVERIFY(label);
    // Copied while the label is up, because hiding the tip may delete the label.
    const QPalette shown = label->palette();
    QToolTip::hideText();
    // Replaces the grey class palette with the general one. It comes before the contrast checks
    // because a failed QVERIFY2 returns at once and would skip it.
    QApplication::setPalette(QApplication::palette(), "QTipLabel");

    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        QVERIFY2(rt::contrastRatio(rt::fromQColor(shown.color(group, QPalette::ToolTipText)),
                     rt::fromQColor(shown.color(group, QPalette::ToolTipBase)))
                >= 4.5,
            qPrintable(shown.color(group, QPalette::ToolTipText).name()));
}

// Widgets need a QApplication, which this macro creates before the tests run.
QTEST_MAIN(TestControls)
#include "tst_controls.moc"
