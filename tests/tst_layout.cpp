/*
 * Checks a built window against its design: places, sizes, fonts, texts, scroll ranges, menus, tab
 * order and painted pixels. Table-driven tests come in pairs, where a function ending in _data
 * fills rows and Qt Test calls its partner once per row. The tests share the window that
 * initTestCase() builds, except the last one, which builds its own under a changed style. Widgets
 * are found by object name through control() and windowControl(), and lamps through array(), so a
 * renamed control fails here too. Tests that show the shared window hide it again at their end.
 */
#include "fakeservices.h"
#include "window/vessik_lumbra.h"
#include "windowfixture.h"

#include <QMenu>
#include <QMenuBar>
#include <QProxyStyle>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <memory>

namespace {

// The expected pixels, worked out here rather than through the window's own conversion: 15
// twips make a pixel, and every value goes to the nearest one.
int pixels(int twips) { return static_cast<int>(std::lround(twips / 15.0)); }
// Left, top, width and height are rounded separately, so the right edge is rounded left plus
// rounded width. A width of 1212 twips is 80.8 pixels and becomes 81.
QRect twips(int left, int top, int width, int height)
{
    return QRect(pixels(left), pixels(top), pixels(width), pixels(height));
}
QPoint twipsPoint(int x, int y) { return QPoint(pixels(x), pixels(y)); }

// The text a control shows, whatever its kind.
QString shownText(const QWidget* w)
{
    // The text is read as a Qt property, so one helper serves boxes, buttons and check boxes
    // without a cast to each type. A plain text edit has no "text" property and names it
    // "plainText". A widget with neither property would give an empty string.
    return w->property(qobject_cast<const QPlainTextEdit*>(w) ? "plainText" : "text").toString();
}

}  // namespace

class TestLayout : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this once, before the first test. If the temporary folder could not be made,
    // QVERIFY returns here and no window is built, and Qt Test then skips the tests that would use
    // it.
    void initTestCase()
    {
        m_services = std::make_unique<FakeServices>();
        QVERIFY(m_data.isValid());
        // The data folder is empty: building the window must not need the table file.
        m_window = std::make_unique<Vessik_Lumbra_>(m_data.path());
    }

    void geometry_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("rect");

        // In pixels this row expects left 32, top 24, width 113 and height 33.
        QTest::newRow("name box of slot 1") << "Text1" << twips(480, 360, 1695, 495);
        QTest::newRow("name box of slot 8") << "Text8" << twips(6960, 3360, 1695, 495);
        QTest::newRow("number box of slot 1") << "Text9" << twips(1560, 960, 615, 555);
        QTest::newRow("number box of slot 7 is taller") << "Text15" << twips(5880, 3960, 615, 615);
        QTest::newRow("number box of slot 8") << "Text16" << twips(8040, 3960, 615, 555);
        QTest::newRow("check box of slot 1") << "Check1" << twips(1440, 2520, 255, 255);
        QTest::newRow("check box of slot 2 is taller") << "Check2" << twips(3600, 2400, 255, 495);
        QTest::newRow("check box of slot 4") << "Check4" << twips(7920, 2640, 255, 255);
        QTest::newRow("check box of slot 6 is taller") << "Check6" << twips(3480, 5520, 255, 375);
        QTest::newRow("check box of slot 8") << "Check8" << twips(7800, 5520, 255, 255);
        QTest::newRow("scroll bar of slot 1") << "VScroll1" << twips(1800, 1680, 375, 1095);
        QTest::newRow("scroll bar of slot 6") << "VScroll6" << twips(3960, 4680, 375, 1095);
        QTest::newRow("scroll bar of slot 8") << "VScroll8" << twips(8280, 4680, 375, 1095);
        QTest::newRow("busy mark of slot 1") << "Shape2" << twips(1440, 1800, 255, 375);
        QTest::newRow("busy mark of slot 5") << "Shape6" << twips(1320, 4800, 255, 255);
        QTest::newRow("busy mark of slot 6 lies wide") << "Shape7" << twips(3480, 4800, 375, 255);
        QTest::newRow("busy mark of slot 8") << "Shape9" << twips(7800, 4800, 375, 255);
        QTest::newRow("Start") << "Start" << twips(480, 6000, 1212, 615);
        QTest::newRow("Stop") << "StopProg" << twips(1800, 6000, 852, 612);
        // This box covers pixel rows 400 to 428 while the next one starts at row 424, so the two
        // overlap by design and neither row should be changed to part them.
        QTest::newRow("Sound") << "Sound" << twips(2760, 6000, 1572, 432);
        QTest::newRow("Continious") << "Continious" << twips(2760, 6360, 1572, 372);
        QTest::newRow("Quit") << "Quit" << twips(4440, 6000, 852, 615);
        QTest::newRow("browser name box") << "Text17" << twips(5400, 6120, 2055, 555);
        QTest::newRow("browser number box") << "Text18" << twips(7560, 6120, 615, 555);
        QTest::newRow("browser scroll bar") << "VScroll9" << twips(8280, 6120, 375, 1215);
        QTest::newRow("status box") << "Text19" << twips(480, 6840, 4815, 555);
        QTest::newRow("Modify") << "Command1" << twips(5400, 6840, 2775, 555);
        QTest::newRow("decoration rectangle") << "Shape1" << twips(3960, 3480, 1215, 495);
    }

    void geometry()
    {
        QFETCH(QString, name);
        QFETCH(QRect, rect);

        QWidget* w = control(name);
        // geometry() is relative to the parent, so the design values hold only for direct children
        // of the central widget. This check also keeps the menu bar's height out of the numbers.
        QCOMPARE(w->parentWidget(), m_window->centralWidget());
        QCOMPARE(w->geometry(), rect);
    }

    // Builds 24 rows, three lamps for each of eight slots.
    void lamps_data()
    {
        QTest::addColumn<int>("slot");
        QTest::addColumn<QString>("colour");
        QTest::addColumn<int>("index");
        QTest::addColumn<QPoint>("topLeft");  // in twips

        struct Row
        {
            int slot, red, yellow, green, left, top;
        };
        // The three colours share one run of indices, 0 to 23, and each index belongs to one
        // colour only. Slot 4 breaks the pattern: its yellow lamp has index 0, so its green one is
        // 11 rather than 12.
        const Row rows[] = {
            {1, 1, 2, 3, 600, 960},
            {2, 4, 5, 6, 2760, 960},
            {3, 7, 8, 9, 4920, 960},
            {4, 10, 0, 11, 7080, 960},
            {5, 12, 13, 14, 600, 3960},
            {6, 15, 16, 17, 2760, 3960},
            {7, 18, 19, 20, 4920, 3960},
            {8, 21, 22, 23, 7080, 3960},
        };
        const char* const colours[] = {"red", "yellow", "green"};
        for (const Row& r : rows) {
            const int indices[] = {r.red, r.yellow, r.green};
            // The lamps of a slot stand 600 twips apart. For slot 1 red is at 960, yellow at 1560
            // and green at 2160.
            for (int k = 0; k < 3; ++k)
                QTest::addRow("slot %d %s(%d)", r.slot, colours[k], indices[k])
                    << r.slot << QString(colours[k]) << indices[k]
                    << QPoint(r.left, r.top + 600 * k);
        }
    }

    void lamps()
    {
        QFETCH(int, slot);
        QFETCH(QString, colour);
        QFETCH(int, index);
        QFETCH(QPoint, topLeft);

        const auto c = ::slotControls(*m_window, slot);
        rt::Shape* lamp = &array(colour)(index);
        // Pointers are compared, not values: the slot's own record and the colour array must lead
        // to the same lamp object. A mix-up of two lamps with equal looks would fail here.
        QCOMPARE(colour == "red"     ? c.redLamp
                : colour == "yellow" ? c.yellowLamp
                                     : c.greenLamp,
            lamp);
        QCOMPARE(lamp->objectName(), QStringLiteral("%1(%2)").arg(colour).arg(index));
        QCOMPARE(lamp->kind(), rt::Shape::Kind::Circle);
        QVERIFY(!lamp->isTransparent());
        QCOMPARE(lamp->geometry(), twips(topLeft.x(), topLeft.y(), 495, 615));
        // The circle of 495 twips sits 60 twips below the top of its box.
        QCOMPARE(
            lamp->figure().translated(lamp->pos()), twips(topLeft.x(), topLeft.y() + 60, 495, 495));
    }

    // The indices lie just outside the arrays or in their gaps. Red has no 0, and 24 is one past
    // the highest index in use.
    void missingElements_data()
    {
        QTest::addColumn<QString>("array");
        QTest::addColumn<int>("index");

        QTest::newRow("red(0)") << "red" << 0;
        QTest::newRow("red(24)") << "red" << 24;
        QTest::newRow("yellow(24)") << "yellow" << 24;
        // Index 1 exists, but as a red lamp. Indices are not interchangeable between colours, and
        // green(0) below tests the same with yellow's index.
        QTest::newRow("yellow(1)") << "yellow" << 1;
        QTest::newRow("green(24)") << "green" << 24;
        QTest::newRow("green(0)") << "green" << 0;
        QTest::newRow("slot 0") << "slot" << 0;
        QTest::newRow("slot 9") << "slot" << 9;
    }

    void missingElements()
    {
        QFETCH(QString, array);
        QFETCH(int, index);

        try {
            // The row "slot" goes through the window's scroll handler instead of a lamp array, and
            // must fail with the same error number. In the other branch this-> is needed because
            // the local variable hides the member function of the same name.
            if (array == QLatin1String("slot"))
                m_window->slotBarMoved(index);
            else
                this->array(array)(index);
            QFAIL("no failure");
        } catch (const rt::RuntimeError& e) {
            QCOMPARE(e.number(), 9);
        }
        // A failed lookup must not create the element it asked for, so the three arrays still hold
        // 8 lamps each.
        QCOMPARE(::lamps(*m_window, "red").count() + ::lamps(*m_window, "yellow").count()
                + ::lamps(*m_window, "green").count(),
            24);
    }

    void lampFrames_data()
    {
        QTest::addColumn<int>("slot");
        QTest::addColumn<QRect>("frame");  // left, top, right, bottom in twips, as corners

        // Slots stand in two rows of four, so the left edges repeat. Slot 6 takes entry (6 - 1) %
        // 4 = 1, which is 2640, and the lower row's top, 3960.
        const int lefts[] = {480, 2640, 4800, 6960};
        for (int slot = 1; slot <= 8; ++slot) {
            const int left = lefts[(slot - 1) % 4];
            const int top = slot <= 4 ? 960 : 3960;
            // QRect::right() is left + width - 1, so 721 by 1801 makes the far corner lie exactly
            // 720 and 1800 twips away. For slot 1 that is 1200 and 2760.
            QTest::addRow("slot %d", slot) << slot << QRect(QPoint(left, top), QSize(721, 1801));
        }
    }

    void lampFrames()
    {
        QFETCH(int, slot);
        QFETCH(QRect, frame);

        // The corners are converted as points, not as a size, because a line is defined by its two
        // end points.
        const QPoint tl = twipsPoint(frame.left(), frame.top());
        const QPoint tr = twipsPoint(frame.right(), frame.top());
        const QPoint bl = twipsPoint(frame.left(), frame.bottom());
        const QPoint br = twipsPoint(frame.right(), frame.bottom());
        // Edges in the order left, top, right, bottom.
        const std::pair<QPoint, QPoint> edges[] = {{tl, bl}, {tl, tr}, {tr, br}, {bl, br}};
        for (int e = 0; e < 4; ++e) {
            // Each slot owns four consecutive lines, numbered from 1. The top edge of slot 2 is (2
            // - 1) * 4 + 1 + 1, so Line6.
            const int number = (slot - 1) * 4 + e + 1;
            auto* line = m_window->findChild<rt::Line*>(QStringLiteral("Line%1").arg(number));
            QVERIFY(line);
            QCOMPARE(line->objectName(), QStringLiteral("Line%1").arg(number));
            QCOMPARE(line->from(), edges[e].first);
            QCOMPARE(line->to(), edges[e].second);
        }
        // The frame encloses the three circles; the green lamp's box reaches below it, its circle
        // not.
        const auto c = ::slotControls(*m_window, slot);
        // One pixel is taken off at every side so that a circle touching the frame line would
        // fail. Slot 1's frame runs from (32, 64) to (80, 184), which leaves (33, 65) to (79,
        // 183).
        const QRect inside(tl + QPoint(1, 1), br - QPoint(1, 1));
        for (const rt::Shape* lamp : {c.redLamp, c.yellowLamp, c.greenLamp})
            QVERIFY(inside.contains(lamp->figure().translated(lamp->pos())));
        // For slot 1 the green lamp's box covers rows 144 to 184 and meets the bottom line at 184,
        // while its circle ends at row 180.
        QVERIFY(c.greenLamp->geometry().bottom() >= br.y());
        // Shape1 is the decoration rectangle, so the busy marks are numbered one above their slot.
        QCOMPARE(c.busy->objectName(), QStringLiteral("Shape%1").arg(slot + 1));
        QCOMPARE(c.busy->kind(), rt::Shape::Kind::Circle);
        QVERIFY(!c.busy->isTransparent());
    }

    // The row names give only the whole part of the size: F9 is 9.75 points and F13 is 13.5.
    void fonts_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<double>("points");
        QTest::addColumn<bool>("bold");

        QTest::newRow("name box F9") << "Text1" << 9.75 << true;
        QTest::newRow("number box F18") << "Text9" << 18.0 << false;
        QTest::newRow("slot check box F8") << "Check1" << 8.25 << false;
        QTest::newRow("Start F13") << "Start" << 13.5 << true;
        QTest::newRow("Stop F13") << "StopProg" << 13.5 << true;
        QTest::newRow("Quit F13") << "Quit" << 13.5 << true;
        QTest::newRow("Sound F9") << "Sound" << 9.75 << true;
        QTest::newRow("Continious F9") << "Continious" << 9.75 << true;
        QTest::newRow("browser name F9") << "Text17" << 9.75 << true;
        QTest::newRow("browser number F13") << "Text18" << 13.5 << true;
        QTest::newRow("status box F8") << "Text19" << 8.25 << false;
        QTest::newRow("Modify F18") << "Command1" << 18.0 << false;
        QTest::newRow("scroll bar has the window's F18") << "VScroll9" << 18.0 << false;
    }

    void fonts()
    {
        QFETCH(QString, name);
        QFETCH(double, points);
        QFETCH(bool, bold);

        const QFont font = control(name)->font();
        // pointSizeF() is -1 for a font whose size was set in pixels, so this also demands a size
        // set in points.
        QCOMPARE(font.pointSizeF(), points);
        QCOMPARE(font.bold(), bold);
        // This is the family asked for, not the one the system substitutes, so the test does not
        // need the font installed. value(0) gives an empty string for an empty list, where an
        // index would be out of range.
        QCOMPARE(font.families().value(0), QStringLiteral("MS Sans Serif"));
        QCOMPARE(font.styleHint(), QFont::SansSerif);
    }

    void designTexts_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("enabled");

        const auto text = [](int n) { return QStringLiteral("Text%1").arg(n); };
        // Number boxes follow the eight name boxes, hence the offset of 8: slot 3 has its name in
        // Text3 and its number, "3", in Text11.
        for (int n = 1; n <= 8; ++n) {
            QTest::addRow("name box %d", n) << text(n) << QStringLiteral("Server%1").arg(n) << true;
            QTest::addRow("number box %d", n) << text(n + 8) << QString::number(n) << true;
            QTest::addRow("check box %d, no caption", n)
                << QStringLiteral("Check%1").arg(n) << QString() << true;
        }
        QTest::newRow("browser name") << "Text17"
                                      << "" << true;
        QTest::newRow("browser number") << "Text18"
                                        << "00" << true;
        QTest::newRow("status box") << "Text19"
                                    << "" << true;
        // The ampersand marks the shortcut letter. It is part of the stored text, so it has to
        // appear in the expected value.
        QTest::newRow("Start") << "Start"
                               << "&Start" << true;
        QTest::newRow("Stop is disabled") << "StopProg"
                                          << "S&top" << false;
        QTest::newRow("Quit") << "Quit"
                              << "Q&uit" << true;
        QTest::newRow("Modify") << "Command1"
                                << "&Modify" << true;
        QTest::newRow("Sound") << "Sound"
                               << "S&ound" << true;
        QTest::newRow("Continious") << "Continious"
                                    << "&Continious" << true;
    }

    void designTexts()
    {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(bool, enabled);

        const QWidget* w = control(name);
        QCOMPARE(shownText(w), text);
        QCOMPARE(w->isEnabled(), enabled);
        // The cast gives null for other kinds of control, so only rows that name an rt::CheckBox
        // are checked for the value 1.
        if (auto* check = qobject_cast<const rt::CheckBox*>(w))
            QCOMPARE(check->value(), 1);
    }

    void scrollBars_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("minimum");
        QTest::addColumn<int>("value");

        QTest::newRow("slot 1 starts at 1") << "VScroll1" << 1 << 1;
        // Slot 1's bar is the exception with minimum 1. The others start their range at 0 but
        // stand at their slot number, so VScroll5 runs from 0 to 40 and shows 5.
        for (int n = 2; n <= 8; ++n)
            QTest::addRow("slot %d starts at 0", n) << QStringLiteral("VScroll%1").arg(n) << 0 << n;
        QTest::newRow("browser") << "VScroll9" << 1 << 1;
    }

    void scrollBars()
    {
        QFETCH(QString, name);
        QFETCH(int, minimum);
        QFETCH(int, value);

        auto* bar = control<rt::VScrollBar>(name);
        QCOMPARE(bar->minimum(), minimum);
        QCOMPARE(bar->maximum(), 40);
        QCOMPARE(bar->value(), value);
        QCOMPARE(bar->orientation(), Qt::Vertical);
        QVERIFY(bar->isEnabled());
        // Drops the seven letters of "VScroll" to get the number. Number 9 is the browser's bar
        // and belongs to no slot, so the slot check below leaves it out.
        const int n = name.mid(7).toInt();
        if (n <= 8)
            QCOMPARE(::slotControls(*m_window, n).bar, bar);
    }

    void menus()
    {
        QCOMPARE(m_window->windowTitle(), QStringLiteral("Vessik Lumbra"));
        const QList<QAction*> bar = m_window->menuBar()->actions();
        QCOMPARE(bar.size(), 2);
        QCOMPARE(bar[0]->menu(), windowControl<QMenu>(*m_window, "Filemnu"));
        QCOMPARE(bar[1]->menu(), windowControl<QMenu>(*m_window, "Helpmnu"));
        // Comparing whole lists checks the order as well and lets no extra entry, such as a
        // separator, slip in.
        QCOMPARE(windowControl<QMenu>(*m_window, "Filemnu")->actions(),
            QList<QAction*> {windowControl<QAction>(*m_window, "Filemnuqt")});
        // The extra parentheses are needed: the preprocessor does not treat braces as grouping, so
        // the comma between the two actions would otherwise split the macro's arguments.
        QCOMPARE(windowControl<QMenu>(*m_window, "Helpmnu")->actions(),
            (QList<QAction*> {windowControl<QAction>(*m_window, "HelpmnuAbt"),
                windowControl<QAction>(*m_window, "HelpmnuNdx")}));
        // This array, the names and the captions run in parallel, so an entry added to one must be
        // added to all three at the same place, and the loop's bound raised.
        const QObject* items[] = {windowControl<QMenu>(*m_window, "Filemnu"),
            windowControl<QAction>(*m_window, "Filemnuqt"),
            windowControl<QMenu>(*m_window, "Helpmnu"),
            windowControl<QAction>(*m_window, "HelpmnuAbt"),
            windowControl<QAction>(*m_window, "HelpmnuNdx")};
        const QStringList names = {"Filemnu", "Filemnuqt", "Helpmnu", "HelpmnuAbt", "HelpmnuNdx"};
        const QStringList captions = {"&File", "&Quit", "&Help", "&About", "Help &Index"};
        for (int i = 0; i < 5; ++i) {
            QCOMPARE(items[i]->objectName(), names[i]);
            // A menu keeps its caption in the property "title", an action in "text".
            QCOMPARE(items[i]
                         ->property(qobject_cast<const QMenu*>(items[i]) ? "title" : "text")
                         .toString(),
                captions[i]);
        }
    }

    void tabOrder()
    {
        // The order does not follow the numbering or the layout: Quit comes before the number
        // boxes, and the status box before Continious. StopProg is listed although it is disabled,
        // because the walk below looks at the focus policy and not at the enabled state.
        const QStringList expected = {
            "Text1",
            "Text2",
            "Text3",
            "Text4",
            "Text5",
            "Text6",
            "Text7",
            "Text8",
            "Check1",
            "Check2",
            "Check3",
            "Check4",
            "Check5",
            "Check6",
            "Check7",
            "Check8",
            "Start",
            "Quit",
            "Text9",
            "Text10",
            "Text11",
            "Text12",
            "Text13",
            "Text14",
            "Text15",
            "Text16",
            "VScroll1",
            "VScroll2",
            "VScroll3",
            "VScroll4",
            "VScroll5",
            "VScroll6",
            "VScroll7",
            "VScroll8",
            "Text17",
            "VScroll9",
            "Command1",
            "Text18",
            "Text19",
            "Continious",
            "StopProg",
            "Sound",
        };

        // Every control that Tab can reach, in chain order from the first one, once round.
        QStringList chain;
        QWidget* first = control("Text1");
        QWidget* w = first;
        do {
            // The chain also holds widgets that Tab does not stop at, such as plain containers.
            // Those without a Tab policy, those of another window and those that hand their focus
            // to a proxy are left out.
            if ((w->focusPolicy() & Qt::TabFocus) && w->window() == m_window.get()
                && !w->focusProxy())
                chain << w->objectName();
            // The focus chain is a ring, so the walk ends when it comes back to its start.
            // Starting at Text1 fixes where the expected list begins.
            w = w->nextInFocusChain();
        } while (w != first);
        QCOMPARE(chain, expected);
    }

    void tabSkipsDisabledAndLeavesStatusBox()
    {
        m_window->show();
        QApplication::setActiveWindow(m_window.get());
        // QApplication::focusWidget() follows the active window, so the focus checks below would
        // fail if they ran before activation.
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));

        QWidget* status = control("Text19");
        status->setFocus(Qt::TabFocusReason);
        QCOMPARE(QApplication::focusWidget(), status);
        QTest::keyClick(status, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), control("Continious"));
        // A multi-line box may take Tab as a character. The empty text shows that the key moved
        // the focus and left nothing behind.
        QCOMPARE(control<rt::MultiLineTextBox>("Text19")->text(), QString());
        // Stop is disabled in design, so Tab passes over it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), control("Sound"));
        m_window->hide();
    }

    void clientAreaAndStacking()
    {
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        QWidget* client = m_window->centralWidget();
        // Only the central widget is measured, so the menu bar's height is not part of the design
        // size.
        QCOMPARE(client->size(), QSize(608, 523));

        // Shape1's top edge runs under Text6: the box, not the outline, shows there.
        const QImage image = client->grab().toImage();
        // This is pixel (270, 232), on the rectangle's top edge, which spans columns 264 to 344.
        // The later points are (300, 232), on the same edge but clear of the box, and (300, 248),
        // inside the rectangle.
        const QPoint underText6 = twipsPoint(4050, 3480);
        QVERIFY(control("Text6")->geometry().contains(underText6));
        QCOMPARE(
            QColor(image.pixel(underText6)), control("Text6")->palette().color(QPalette::Base));
        // Elsewhere the outline is drawn, and the back of the rectangle lets the client show
        // through.
        QCOMPARE(QColor(image.pixel(twipsPoint(4500, 3480))),
            client->palette().color(QPalette::WindowText));
        QCOMPARE(
            QColor(image.pixel(twipsPoint(4500, 3720))), client->palette().color(QPalette::Window));
        m_window->hide();
    }

    void clientAreaUnderStyleWithLineBelowMenuBar()
    {
        // The Windows style leaves a line below the menu bar that the bar's size hint leaves
        // out; the client area keeps its design size all the same.
        const QString before = QApplication::style()->name();
        QApplication::setStyle(new LineBelowMenuBar);
        // A window of its own is built after the style is set, so that its layout is worked out
        // with the extra line from the start. The shared window was built under the earlier style.
        Vessik_Lumbra_ window(m_data.path());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Shows that the style's line really reached the layout: the bar is 3 pixels higher than
        // its hint. Without this the size check after it could pass with no extra line present.
        QCOMPARE(window.menuBar()->geometry().height(),
            window.menuBar()->sizeHint().height() + LineBelowMenuBar::Line);
        QCOMPARE(window.centralWidget()->size(), QSize(608, 523));
        window.hide();
        QApplication::setStyle(before);
    }

private:
    // A style that, like the Windows style, leaves space below the menu bar.
    class LineBelowMenuBar : public QProxyStyle
    {
    public:
        static constexpr int Line = 3;
        int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
            QStyleHintReturn* returned) const override
        {
            // Only this one hint is changed. The rest go to the base style, so the window
            // otherwise looks and measures as usual.
            if (hint == SH_MainWindow_SpaceBelowMenuBar)
                return Line;
            return QProxyStyle::styleHint(hint, option, widget, returned);
        }
    };

    // Finds a descendant by both object name and type, so a control of the wrong class counts as
    // missing. The result is never null: qFatal ends the whole test program, since QVERIFY can
    // only leave a function that returns nothing.
    template <typename T = QWidget>
    T* control(const QString& name) const
    {
        T* found = m_window->findChild<T*>(name);
        if (!found)
            qFatal("no control %s", qPrintable(name));
        return found;
    }

    rt::ControlArray<rt::Shape> array(const QString& colour) const
    {
        // The leading :: is needed because the test function lamps() hides the free function of
        // that name inside this class.
        return ::lamps(*m_window, colour);
    }

    // Declared so that the window goes before the services it may use.
    std::unique_ptr<FakeServices> m_services;
    // Members are destroyed in reverse order, so the window also goes before the folder it was
    // given is removed.
    QTemporaryDir m_data;
    std::unique_ptr<Vessik_Lumbra_> m_window;
};

// Widgets need a QApplication, which this macro creates before running the tests. The .moc file is
// included because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_MAIN(TestLayout)
#include "tst_layout.moc"
