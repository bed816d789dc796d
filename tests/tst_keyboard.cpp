// The window from the keyboard and through a screen reader: shortcuts, accessible names, lamps
// that say whether they are lit, and focus that shows.
#include "fakeservices.h"
#include "fixtures.h"
#include "window/vessik_lumbra.h"
#include "windowfixture.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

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
    m_w.reset();
    m_dir.reset();
    m_services.reset();
}

void TestKeyboard::showActive()
{
    m_w->show();
    QApplication::setActiveWindow(m_w.get());
    QVERIFY(QTest::qWaitForWindowActive(m_w.get()));
}

void TestKeyboard::shortcutsReachTheirHandlers_data()
{
    // clang-format off
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("questions");  // Quit's question asked
    QTest::addColumn<int>("documents");  // the guide asked to be opened

    QTest::newRow("Ctrl+Q runs File, Quit")      << int(Qt::Key_Q)  << int(Qt::ControlModifier) << 1 << 0;
    QTest::newRow("F1 runs Help, Help Index")    << int(Qt::Key_F1) << int(Qt::NoModifier)      << 0 << 1;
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
    writeFile(guide, "<html><body>guide</body></html>\r\n");
    showActive();
    // The answer no keeps the program running, so nothing unwinds through Qt's dispatch.
    m_services->answer(QStringLiteral("no"));
    QTest::keyClick(m_w.get(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));

    QCOMPARE(m_services->asked.size(), questions);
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
    const QList<QWidget*> controls
        = m_w->centralWidget()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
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
    QTest::newRow("slot 3 red lamp")     << "red(7)"     << "Slot 3 red lamp";
    QTest::newRow("slot 4 yellow lamp")  << "yellow(0)"  << "Slot 4 yellow lamp";
    QTest::newRow("slot 5 red lamp")     << "red(12)"    << "Slot 5 red lamp";
    QTest::newRow("slot 8 green lamp")   << "green(23)"  << "Slot 8 green lamp";
    QTest::newRow("slot 6 check box")    << "Check6"     << "Slot 6 watched";
    QTest::newRow("slot 7 scroll bar")   << "VScroll7"   << "Slot 7 table entry picker";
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

    QWidget* widget = m_w->findChild<QWidget*>(control);
    QVERIFY(widget);
    QCOMPARE(widget->accessibleName(), name);
}

void TestKeyboard::lampsSayOnOrOff_data()
{
    // clang-format off
    QTest::addColumn<int>("slot");
    QTest::addColumn<bool>("ticked");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("red");
    QTest::addColumn<QString>("yellow");
    QTest::addColumn<QString>("green");

    QTest::newRow("slot 3 green")             << 3 << true  << 0 << "off" << "off" << "on";
    QTest::newRow("slot 4 yellow")            << 4 << true  << 1 << "off" << "on"  << "off";
    QTest::newRow("slot 5 red")               << 5 << true  << 2 << "on"  << "off" << "off";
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
    const Vessik_Lumbra_::SlotControls c = w.slotControls(slot);
    // Start-up left every lamp dark.
    for (rt::Shape* lamp : {c.redLamp, c.yellowLamp, c.greenLamp})
        QCOMPARE(lamp->accessibleDescription(), QStringLiteral("off"));

    c.check->setValue(ticked ? 1 : 0);
    w.Sound->setValue(0);
    w.nMode = static_cast<std::int16_t>(mode);
    w.nSlot = static_cast<std::int16_t>(slot);
    w.Robot();
    QCOMPARE(c.redLamp->accessibleDescription(), red);
    QCOMPARE(c.yellowLamp->accessibleDescription(), yellow);
    QCOMPARE(c.greenLamp->accessibleDescription(), green);

    // A busy mark says the same as it turns green and black again.
    QCOMPARE(c.busy->accessibleDescription(), QStringLiteral("off"));
    c.busy->setBackColour(w.vGreen.toInt());
    QCOMPARE(c.busy->accessibleDescription(), QStringLiteral("on"));
    c.busy->setBackColour(w.vBlack.toInt());
    QCOMPARE(c.busy->accessibleDescription(), QStringLiteral("off"));
}

void TestKeyboard::focusIsVisible()
{
    showActive();
    // Styles show focus once the keyboard has moved it, so the focus goes round by Tab. Every
    // control it reaches looks different while it has the focus.
    m_w->Check1->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(m_w->Check1, Qt::Key_Tab);
    QStringList reached;
    for (QWidget* widget = QApplication::focusWidget();
         widget && !reached.contains(widget->objectName()); widget = QApplication::focusWidget()) {
        reached << widget->objectName();
        const QImage with = widget->grab().toImage();
        QTest::keyClick(widget, Qt::Key_Tab);
        QVERIFY(QApplication::focusWidget() != widget);
        const QImage without = widget->grab().toImage();
        QVERIFY2(with != without, qPrintable(widget->objectName()));
    }
    // The slot check boxes and bars, the command row, the browser, Modify and the status box.
    QCOMPARE(reached.size(), 25);
}

QTEST_MAIN(TestKeyboard)
#include "tst_keyboard.moc"
