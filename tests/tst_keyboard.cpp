// The window from the keyboard and through a screen reader: shortcuts, mnemonics, accessible
// names, lamps that say whether they are lit, and focus that shows with a frame that stands out.
#include "fakeservices.h"
#include "fixtures.h"
#include "window/vessik_lumbra.h"
#include "windowfixture.h"

#include <QApplication>
#include <QDir>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <memory>

namespace {

// The contrast ratio of two colours, as the accessibility guidelines reckon it.
double contrast(QColor a, QColor b)
{
    // Relative luminance, from 0 for black to 1 for white: the three weights add up to 1.
    const auto lum = [](QColor c) {
        // Undoes the sRGB curve for one channel in the range 0 to 1, which is straight near black
        // and a power above that.
        const auto lin = [](double v) {
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * lin(c.redF()) + 0.7152 * lin(c.greenF()) + 0.0722 * lin(c.blueF());
    };
    const double x = lum(a);
    const double y = lum(b);
    // The lighter colour goes on top, so the order of the arguments does not matter. Equal colours
    // give 1, and white on black gives 1.05 / 0.05 = 21.
    return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

}  // namespace

// Each test starts with a freshly loaded window that is not yet shown. Tests that send keys or
// follow the focus call showActive first; the others read names, captions and descriptions from
// the hidden window. Expected texts are written out in the data rows, so a changed caption or
// accessible name has to be changed here too.
class TestKeyboard : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void shortcutsReachTheirHandlers_data();
    void shortcutsReachTheirHandlers();
    void everyControlHasAnAccessibleName();
    void accessibleNames_data();
    void accessibleNames();
    void lampsSayOnOrOff_data();
    void lampsSayOnOrOff();
    void focusIsVisible();
    void mnemonics_data();
    void mnemonics();
    void mnemonicsAreDistinct();
    void mnemonicReachesItsControl_data();
    void mnemonicReachesItsControl();
    void focusFrameStandsOut();

private:
    void showActive();

    std::unique_ptr<FakeServices> m_services;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<Vessik_Lumbra_> m_w;
};

void TestKeyboard::init()
{
    m_services = std::make_unique<FakeServices>();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_w = loadedWindow(m_dir->path(), tableBytes(m_dir->path()));
}

void TestKeyboard::cleanup()
{
    // The window goes first, while the folder and the services it was loaded with still exist.
    m_w.reset();
    m_dir.reset();
    m_services.reset();
}

void TestKeyboard::showActive()
{
    m_w->show();
    // Shortcuts and keyboard focus work only in the active window, and activation may arrive late
    // from the window system, so the helper asks for it and then waits.
    QApplication::setActiveWindow(m_w.get());
    QVERIFY(QTest::qWaitForWindowActive(m_w.get()));
}

void TestKeyboard::shortcutsReachTheirHandlers_data()
{
    // clang-format off
    QTest::addColumn<int>("key");
    // Key and modifiers travel as int, which needs no meta-type declaration, and are cast back
    // when the key is sent.
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("questions");  // Quit's question asked
    QTest::addColumn<int>("documents");  // the guide asked to be opened

    QTest::newRow("Ctrl+Q runs File, Quit")      << int(Qt::Key_Q)  << int(Qt::ControlModifier) << 1 << 0;
    QTest::newRow("F1 runs Help, Help Index")    << int(Qt::Key_F1) << int(Qt::NoModifier)      << 0 << 1;
    // The counterpart of the first row: without Ctrl the same key must ask nothing and open
    // nothing.
    QTest::newRow("Q alone runs nothing")        << int(Qt::Key_Q)  << int(Qt::NoModifier)      << 0 << 0;
    // clang-format on
}

void TestKeyboard::shortcutsReachTheirHandlers()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, questions);
    QFETCH(int, documents);

    const QString guide = QDir(m_dir->path()).filePath(QStringLiteral("index2.htm"));
    // The guide has to be on disk before F1 is pressed, as the test expects exactly this path to
    // be opened.
    writeFile(guide, "<html><body>guide</body></html>\r\n");
    showActive();
    // The answer no keeps the program running, so nothing unwinds through Qt's dispatch.
    m_services->answer(QStringLiteral("no"));
    // Sent to the window and not to a control, so the shortcut must work wherever the focus
    // happens to be.
    QTest::keyClick(m_w.get(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));

    QCOMPARE(m_services->asked.size(), questions);
    // first() needs a list that is not empty, so the text is compared only in rows that expect a
    // question.
    if (questions)
        QCOMPARE(m_services->asked.first().prompt,
            QStringLiteral("Do you realy want to shut dowm the scanner "));
    QCOMPARE(m_services->opened.size(), documents);
    if (documents)
        QCOMPARE(m_services->opened.first(), guide);
    QVERIFY(m_services->messages.isEmpty());
}

void TestKeyboard::everyControlHasAnAccessibleName()
{
    // Direct children only: widgets that a control builds inside itself need no name of their own
    // here.
    const QList<QWidget*> controls
        = m_w->centralWidget()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    // Guards the loop below, which would pass without checking anything if the search came back
    // empty.
    QVERIFY(controls.size() > 100);
    for (QWidget* control : controls)
        QVERIFY2(!control->accessibleName().isEmpty(), qPrintable(control->objectName()));
}

void TestKeyboard::accessibleNames_data()
{
    // clang-format off
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("name");

    QTest::newRow("slot 3 name box")     << "Text3"      << "Slot 3 server name";
    QTest::newRow("slot 3 number box")   << "Text11"     << "Slot 3 table entry";
    // Lamp indexes follow no single rule. Counting three to a slot from 0, red(12) is the first of
    // slot 5 and green(23) the last of slot 8, but red(7) is the second of slot 3 and yellow(0)
    // belongs to slot 4. A name worked out from the index would therefore go wrong.
    QTest::newRow("slot 3 red lamp")     << "red(7)"     << "Slot 3 red lamp";
    QTest::newRow("slot 4 yellow lamp")  << "yellow(0)"  << "Slot 4 yellow lamp";
    QTest::newRow("slot 5 red lamp")     << "red(12)"    << "Slot 5 red lamp";
    QTest::newRow("slot 8 green lamp")   << "green(23)"  << "Slot 8 green lamp";
    QTest::newRow("slot 6 check box")    << "Check6"     << "Slot 6 watched";
    QTest::newRow("slot 7 scroll bar")   << "VScroll7"   << "Slot 7 table entry picker";
    // Control numbers do not follow the slots either: Shape2 belongs to slot 1 and Line5 to slot
    // 2.
    QTest::newRow("slot 1 busy mark")    << "Shape2"     << "Slot 1 busy mark";
    QTest::newRow("slot 2 frame")        << "Line5"      << "Slot 2 lamp frame";
    QTest::newRow("Stop")                << "StopProg"   << "Stop";
    QTest::newRow("Modify")              << "Command1"   << "Modify";
    QTest::newRow("Continious")          << "Continious" << "Continious";
    QTest::newRow("browser name")        << "Text17"     << "Table browser server name";
    QTest::newRow("browser number")      << "Text18"     << "Table browser entry number";
    QTest::newRow("browser bar")         << "VScroll9"   << "Table browser entry picker";
    QTest::newRow("status box")          << "Text19"     << "Status";
    // clang-format on
}

void TestKeyboard::accessibleNames()
{
    QFETCH(QString, control);
    QFETCH(QString, name);

    // Looked up as a plain QWidget, because the rows mix boxes, lamps, bars and buttons.
    QWidget* widget = m_w->findChild<QWidget*>(control);
    QVERIFY(widget);
    QCOMPARE(widget->accessibleName(), name);
}

void TestKeyboard::lampsSayOnOrOff_data()
{
    // clang-format off
    QTest::addColumn<int>("slot");
    QTest::addColumn<bool>("ticked");
    // Handed to paint: 0 lights green, 1 yellow and 2 red, provided the slot is ticked.
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("red");
    QTest::addColumn<QString>("yellow");
    QTest::addColumn<QString>("green");

    QTest::newRow("slot 3 green")             << 3 << true  << 0 << "off" << "off" << "on";
    QTest::newRow("slot 4 yellow")            << 4 << true  << 1 << "off" << "on"  << "off";
    QTest::newRow("slot 5 red")               << 5 << true  << 2 << "on"  << "off" << "off";
    // The same mode as the row above, but an unticked slot keeps all three lamps dark.
    QTest::newRow("slot 2 unticked, red")     << 2 << false << 2 << "off" << "off" << "off";
    // clang-format on
}

void TestKeyboard::lampsSayOnOrOff()
{
    QFETCH(int, slot);
    QFETCH(bool, ticked);
    QFETCH(int, mode);
    QFETCH(QString, red);
    QFETCH(QString, yellow);
    QFETCH(QString, green);

    Vessik_Lumbra_& w = *m_w;
    const SlotControls c = slotControls(w, slot);
    // Start-up left every lamp dark.
    for (rt::Shape* lamp : {c.redLamp, c.yellowLamp, c.greenLamp})
        QCOMPARE(lamp->accessibleDescription(), QStringLiteral("off"));

    // The tick is set before painting because the result depends on it: mode 2 gives red "on" for
    // ticked slot 5 and "off" for unticked slot 2.
    c.check->setValue(ticked ? 1 : 0);
    windowControl<rt::CheckBox>(w, "Sound")->setValue(0);
    w.model().paint(static_cast<std::int16_t>(slot), static_cast<std::int16_t>(mode));
    QCOMPARE(c.redLamp->accessibleDescription(), red);
    QCOMPARE(c.yellowLamp->accessibleDescription(), yellow);
    QCOMPARE(c.greenLamp->accessibleDescription(), green);

    // A busy mark says the same as it turns green and black again.
    QCOMPARE(c.busy->accessibleDescription(), QStringLiteral("off"));
    // The colour is set directly, with no call to paint, so the description has to follow the
    // mark's own colour.
    c.busy->setBackColour(w.model().colours().green);
    QCOMPARE(c.busy->accessibleDescription(), QStringLiteral("on"));
    c.busy->setBackColour(w.model().colours().black);
    QCOMPARE(c.busy->accessibleDescription(), QStringLiteral("off"));
}

void TestKeyboard::focusIsVisible()
{
    showActive();
    // Styles show focus once the keyboard has moved it, so the focus goes round by Tab. Every
    // control it reaches looks different while it has the focus.
    windowControl<rt::CheckBox>(*m_w, "Check1")->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(windowControl<rt::CheckBox>(*m_w, "Check1"), Qt::Key_Tab);
    QStringList reached;
    // Starts at the control after Check1 and stops when Tab comes round to a name already seen, so
    // Check1 is looked at last. It also stops if the focus is lost, and the count at the end then
    // shows that the round was cut short.
    for (QWidget* widget = QApplication::focusWidget();
         widget && !reached.contains(widget->objectName()); widget = QApplication::focusWidget()) {
        reached << widget->objectName();
        // Taken before Tab moves the focus on; the second picture shows the same control without
        // it.
        const QImage with = widget->grab().toImage();
        QTest::keyClick(widget, Qt::Key_Tab);
        // Makes sure the focus really left, since otherwise the second picture would be no picture
        // of the unfocused control.
        QVERIFY(QApplication::focusWidget() != widget);
        const QImage without = widget->grab().toImage();
        QVERIFY2(with != without, qPrintable(widget->objectName()));
    }
    // The slot check boxes and bars, the command row, the browser, Modify and the status box.
    QCOMPARE(reached.size(), 25);
}

void TestKeyboard::mnemonics_data()
{
    // clang-format off
    QTest::addColumn<QString>("control");
    // Compared once the ampersand is taken out, so the spelling must match the screen exactly,
    // "Continious" included.
    QTest::addColumn<QString>("caption");  // as the operator reads it
    QTest::addColumn<QString>("letter");

    QTest::newRow("Start")      << "Start"      << "Start"      << "S";
    QTest::newRow("Stop")       << "StopProg"   << "Stop"       << "T";
    QTest::newRow("Quit")       << "Quit"       << "Quit"       << "U";
    QTest::newRow("Modify")     << "Command1"   << "Modify"     << "M";
    QTest::newRow("Sound")      << "Sound"      << "Sound"      << "O";
    QTest::newRow("Continious") << "Continious" << "Continious" << "C";
    // clang-format on
}

void TestKeyboard::mnemonics()
{
    QFETCH(QString, control);
    QFETCH(QString, caption);
    QFETCH(QString, letter);

    // Read as a property, which serves buttons and check boxes alike without a cast.
    const QString text = m_w->findChild<QWidget*>(control)->property("text").toString();
    QCOMPARE(QString(text).remove(QLatin1Char('&')), caption);
    // Exactly one ampersand: a doubled one would show as a character, and a second mark would
    // leave the letter in doubt.
    QCOMPARE(text.count(QLatin1Char('&')), 1);
    // The marked letter need not be the first. Stop is written "S&top" and gives Alt+T, as Alt+S
    // belongs to Start.
    QCOMPARE(QKeySequence::mnemonic(text), QKeySequence(QStringLiteral("Alt+") + letter));
}

void TestKeyboard::mnemonicsAreDistinct()
{
    QStringList captions;
    for (const char* name : {"Start", "StopProg", "Quit", "Command1", "Sound", "Continious"})
        captions << m_w->findChild<QWidget*>(QLatin1String(name))->property("text").toString();
    // The menu bar's titles and its menus' items.
    for (QAction* menu : m_w->menuBar()->actions()) {
        captions << menu->text();
        // Relies on each title in the bar having a menu, as menu() is null for a plain action.
        for (QAction* item : menu->menu()->actions())
            captions << item->text();
    }
    // Six captions from the controls and five from the menu bar. A new menu item changes the sum,
    // so this number has to move with it.
    QCOMPARE(captions.size(), 11);
    QList<QKeySequence> seen;
    for (const QString& caption : captions) {
        const QKeySequence key = QKeySequence::mnemonic(caption);
        // A caption without a mark gives an empty sequence. A menu separator, which has no text,
        // would fail here as well.
        QVERIFY2(!key.isEmpty(), qPrintable(caption));
        // Menu items are held against the window's controls too, so a new item needs a letter that
        // none of the other captions uses.
        QVERIFY2(!seen.contains(key), qPrintable(caption));
        seen << key;
    }
}

void TestKeyboard::mnemonicReachesItsControl_data()
{
    // clang-format off
    QTest::addColumn<int>("key");
    // Each row fills either this column or the next, and the test picks what to wait for by
    // whether this one is empty.
    QTest::addColumn<QString>("prompt");  // the first box the handler asks; empty: none
    QTest::addColumn<QString>("unticks");  // the check box it unticks; empty: none

    QTest::newRow("Alt+U asks Quit's question") << int(Qt::Key_U) << "Do you realy want to shut dowm the scanner " << "";
    QTest::newRow("Alt+M runs Modify")          << int(Qt::Key_M) << "Enter Server Name" << "";
    QTest::newRow("Alt+O unticks Sound")        << int(Qt::Key_O) << "" << "Sound";
    QTest::newRow("Alt+C unticks Continious")   << int(Qt::Key_C) << "" << "Continious";
    // clang-format on
}

void TestKeyboard::mnemonicReachesItsControl()
{
    QFETCH(int, key);
    QFETCH(QString, prompt);
    QFETCH(QString, unticks);

    showActive();
    // "no" keeps the program running; Modify's first box is cancelled.
    if (key == Qt::Key_U)
        m_services->answer(QStringLiteral("no"));
    QTest::keyClick(m_w.get(), Qt::Key(key), Qt::AltModifier);

    // A mnemonic presses its control as a click does: it is released a moment later.
    if (prompt.isEmpty()) {
        // QTRY_COMPARE keeps the event loop running until the value is reached or its time is up;
        // a plain compare would look before the release.
        QTRY_COMPARE(m_w->findChild<rt::CheckBox*>(unticks)->value(), 0);
        QVERIFY(m_services->asked.isEmpty());
    } else {
        QTRY_COMPARE(m_services->asked.size(), 1);
        QCOMPARE(m_services->asked.first().prompt, prompt);
    }
    // Both boxes start ticked and only the one named by the row may change. Alt+O must leave
    // Continious at 1, and Alt+U and Alt+M must leave both at 1.
    for (rt::CheckBox* box : {windowControl<rt::CheckBox>(*m_w, "Sound"),
             windowControl<rt::CheckBox>(*m_w, "Continious")})
        QCOMPARE(box->value(), box->objectName() == unticks ? 0 : 1);
}

void TestKeyboard::focusFrameStandsOut()
{
    showActive();
    QWidget* client = m_w->centralWidget();
    // A widget of its own, found by name, that moves from control to control with the focus.
    auto* frame = client->findChild<QWidget*>(QStringLiteral("focusFrame"));
    QVERIFY(frame);
    windowControl<rt::CheckBox>(*m_w, "Check1")->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(windowControl<rt::CheckBox>(*m_w, "Check1"), Qt::Key_Tab);
    QStringList framed;
    // Counts the controls whose frame could be measured, so that skipping too many of them fails
    // the test at the end.
    int measured = 0;
    // The same round by Tab as in focusIsVisible, again ending at the first name that comes up
    // twice.
    for (QWidget* widget = QApplication::focusWidget();
         widget && !framed.contains(widget->objectName()); widget = QApplication::focusWidget()) {
        framed << widget->objectName();
        QVERIFY2(frame->isVisible(), qPrintable(widget->objectName()));
        // Frame and controls are compared in the client's coordinates. The frame's mask is in its
        // own, so the control is shifted by the frame's corner before that check: with the frame
        // at (100, 50), a control at (103, 53) becomes (3, 3).
        const QRect around = frame->geometry();
        QVERIFY(around.contains(widget->geometry()));
        // With four pixels taken off each side, the frame's area must still meet the control, so
        // the control cannot lie wholly in the outer rim.
        QVERIFY(around.adjusted(4, 4, -4, -4).intersects(widget->geometry()));
        // The frame's colour against the client's background just outside it, both as drawn.
        const QImage shot = client->grab().toImage();
        // The middle of the frame's top row. For a frame whose top is at y = 10 the ring is read
        // at 10 and the background at 9.
        const QPoint ring(around.center().x(), around.top());
        const QPoint outside(around.center().x(), around.top() - 1);
        // Skips a frame that touches the client's top edge, where there is no pixel above, and one
        // with another control just above it, where the pixel would not be background.
        if (outside.y() >= 0 && !client->childAt(outside)) {
            ++measured;
            const double ratio = contrast(shot.pixelColor(ring), shot.pixelColor(outside));
            // The accessibility guidelines ask at least 3 to 1 of parts that are not text.
            QVERIFY2(ratio >= 3.0,
                qPrintable(QStringLiteral("%1: %2").arg(widget->objectName()).arg(ratio)));
        }
        // The frame covers nothing of the control itself.
        QVERIFY(
            !frame->mask().intersects(QRegion(widget->geometry().translated(-around.topLeft()))));
        QTest::keyClick(widget, Qt::Key_Tab);
    }
    QCOMPARE(framed.size(), 25);
    // Most controls have the client's background above them.
    QVERIFY2(measured >= 20, qPrintable(QString::number(measured)));
    // The menu bar lies outside the client, so the frame has nothing to surround and must go away.
    m_w->menuBar()->setFocus(Qt::OtherFocusReason);
    QVERIFY(!frame->isVisible());
}

QTEST_MAIN(TestKeyboard)
#include "tst_keyboard.moc"
