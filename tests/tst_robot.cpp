/*
 * Checks what painting one slot of the window does to its colours, its name texts and the beep
 * count. Before each test a window is loaded, its eight slots are named, and the controls a paint
 * may touch are marked with a colour and a text that no paint produces. A test then sets its
 * inputs, calls paint() with a slot and a mode, and reads the controls back, so a control that was
 * left alone can be told from one that was painted. Beeps are counted by the fake services.
 */
#include "fakeservices.h"
#include "fixtures.h"
#include "runtime/error.h"
#include "window/vessik_lumbra.h"
#include "windowfixture.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// Colours are written as red, green and blue bytes, so yellow is red and green together.
constexpr int Red = 0xFF0000;
constexpr int Green = 0x00FF00;
constexpr int Yellow = 0xFFFF00;
constexpr int Black = 0x000000;
constexpr int White = 0xFFFFFF;
// A colour no paint uses, so that a control left alone is told from one painted dark.
constexpr int Untouched = 0x123456;

// Every colour a paint may touch: per slot the name box, the red, yellow and green lamp and
// the number box, slot by slot.
QList<int> allColours(const Vessik_Lumbra_& w)
{
    QList<int> out;
    // The lamps are not numbered in slot order, hence the index tables: slot 4 has red 10, yellow
    // 0 and green 11, while slot 6 has 15, 16 and 17.
    for (int i = 0; i < 8; ++i)
        out << nameBoxes(w)[i]->backColour() << lamps(w, "red")(RedIndex[i]).backColour()
            << lamps(w, "yellow")(YellowIndex[i]).backColour()
            << lamps(w, "green")(GreenIndex[i]).backColour() << numberBoxes(w)[i]->backColour();
    return out;
}

QList<QString> nameTexts(const Vessik_Lumbra_& w)
{
    QList<QString> out;
    for (rt::TextBox* box : nameBoxes(w))
        out << box->text();
    return out;
}

}  // namespace

// Qt Test calls init() and cleanup() around every data row as well as every plain test, so the
// beep count starts from zero and no paint carries over.
class TestRobot : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void paint_data();
    void paint();
    void slotFourYellowLightsYellowZeroOnly();
    void slotOutsideTheRangeRewritesTextsOnly_data();
    void slotOutsideTheRangeRewritesTextsOnly();
    void paintRewritesEveryNameText();
    void negativeModeOnTickedSlotFails();
    void negativeModeOnUntickedSlotPaintsNeutral();

private:
    // Every colour that a paint may touch set to Untouched, and each name box showing a text
    // that differs from its slot's name.
    void markEverything();

    std::unique_ptr<FakeServices> m_services;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<Vessik_Lumbra_> m_w;
};

void TestRobot::init()
{
    m_services = std::make_unique<FakeServices>();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_w = loadedWindow(m_dir->path(), tableBytes(m_dir->path()));
    for (int n = 1; n <= 8; ++n)
        m_w->model().setSlotName(n, QStringLiteral("name of slot %1").arg(n));
    // Marking comes last, so that nothing which loading or naming wrote to the controls can pass
    // for the work of a paint.
    markEverything();
}

void TestRobot::cleanup()
{
    // The window goes first, while the directory it was loaded from and the services still exist.
    m_w.reset();
    m_dir.reset();
    m_services.reset();
}

// Marks the same five controls per slot that allColours() reads. The two must stay in step, or a
// control read but not marked would fail the checks for untouched colours.
void TestRobot::markEverything()
{
    Vessik_Lumbra_& w = *m_w;
    for (int i = 0; i < 8; ++i) {
        nameBoxes(w)[i]->setBackColour(Untouched);
        nameBoxes(w)[i]->setText(QStringLiteral("stale"));
        numberBoxes(w)[i]->setBackColour(Untouched);
        lamps(w, "red")(RedIndex[i]).setBackColour(Untouched);
        lamps(w, "yellow")(YellowIndex[i]).setBackColour(Untouched);
        lamps(w, "green")(GreenIndex[i]).setBackColour(Untouched);
    }
}

// Modes 0, 1 and 2 are green, yellow and red. A ticked slot gets the mode's colour on its name box
// and on one lamp; an unticked one gets a white name box and three dark lamps. The number box
// turns red for a date test of 1 and white for 0 or 2, ticked or not. Modes 1 and 2 beep once when
// Sound is on, even for an unticked slot.
void TestRobot::paint_data()
{
    // clang-format off
    QTest::addColumn<int>("slot");
    QTest::addColumn<bool>("ticked");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("sound");
    QTest::addColumn<int>("dateTest");
    QTest::addColumn<int>("nameColour");
    QTest::addColumn<int>("redLamp");
    QTest::addColumn<int>("yellowLamp");
    QTest::addColumn<int>("greenLamp");
    QTest::addColumn<int>("numberColour");
    QTest::addColumn<int>("beeps");

    //                                                     slot ticked mode sound date  name    red    yellow  green  number beeps
    QTest::newRow("ticked green, sound")                  << 1 << true  << 0 << true  << 0 << Green  << Black << Black  << Green << White << 0;
    QTest::newRow("ticked green, silent")                 << 7 << true  << 0 << false << 0 << Green  << Black << Black  << Green << White << 0;
    QTest::newRow("ticked yellow, sound")                 << 4 << true  << 1 << true  << 0 << Yellow << Black << Yellow << Black << White << 1;
    QTest::newRow("ticked yellow, silent")                << 6 << true  << 1 << false << 0 << Yellow << Black << Yellow << Black << White << 0;
    QTest::newRow("ticked red, sound")                    << 3 << true  << 2 << true  << 0 << Red    << Red   << Black  << Black << White << 1;
    QTest::newRow("ticked red, silent")                   << 8 << true  << 2 << false << 0 << Red    << Red   << Black  << Black << White << 0;
    QTest::newRow("ticked red, fresh timestamp")          << 5 << true  << 2 << true  << 1 << Red    << Red   << Black  << Black << Red   << 1;
    QTest::newRow("ticked green, fresh timestamp")        << 2 << true  << 0 << true  << 1 << Green  << Black << Black  << Green << Red   << 0;
    QTest::newRow("ticked red, stale timestamp")          << 5 << true  << 2 << true  << 0 << Red    << Red   << Black  << Black << White << 1;
    QTest::newRow("ticked red, timestamp not tested")     << 5 << true  << 2 << true  << 2 << Red    << Red   << Black  << Black << White << 1;
    QTest::newRow("unticked green, sound")                << 7 << false << 0 << true  << 0 << White  << Black << Black  << Black << White << 0;
    QTest::newRow("unticked yellow, sound")               << 1 << false << 1 << true  << 0 << White  << Black << Black  << Black << White << 1;
    QTest::newRow("unticked red, sound")                  << 2 << false << 2 << true  << 0 << White  << Black << Black  << Black << White << 1;
    QTest::newRow("unticked red, silent")                 << 2 << false << 2 << false << 0 << White  << Black << Black  << Black << White << 0;
    QTest::newRow("unticked green, fresh timestamp")      << 8 << false << 0 << false << 1 << White  << Black << Black  << Black << Red   << 0;
    // clang-format on
}

void TestRobot::paint()
{
    QFETCH(int, slot);
    QFETCH(bool, ticked);
    QFETCH(int, mode);
    QFETCH(bool, sound);
    QFETCH(int, dateTest);
    QFETCH(int, nameColour);
    QFETCH(int, redLamp);
    QFETCH(int, yellowLamp);
    QFETCH(int, greenLamp);
    QFETCH(int, numberColour);
    QFETCH(int, beeps);

    Vessik_Lumbra_& w = *m_w;
    const int i = slot - 1;
    checkBoxes(w)[i]->setValue(ticked ? 1 : 0);
    windowControl<rt::CheckBox>(w, "Sound")->setValue(sound ? 1 : 0);
    w.model().setDateTest(std::int16_t(dateTest));

    w.model().paint(std::int16_t(slot), std::int16_t(mode));

    QCOMPARE(nameBoxes(w)[i]->backColour(), nameColour);
    QCOMPARE(lamps(w, "red")(RedIndex[i]).backColour(), redLamp);
    QCOMPARE(lamps(w, "yellow")(YellowIndex[i]).backColour(), yellowLamp);
    QCOMPARE(lamps(w, "green")(GreenIndex[i]).backColour(), greenLamp);
    QCOMPARE(numberBoxes(w)[i]->backColour(), numberColour);
    QCOMPARE(m_services->beeps, beeps);
    QCOMPARE(w.model().paintedMode(), std::int16_t(mode));
    QCOMPARE(w.model().paintedSlot(), std::int16_t(slot));

    // No other slot's colours move.
    const QList<int> colours = allColours(w);
    // The list holds five colours per slot, so k / 5 is the slot's zero-based index. For slot 4
    // the entries 15 to 19 are skipped.
    for (int k = 0; k < colours.size(); ++k)
        if (k / 5 != i)
            QCOMPARE(colours[k], Untouched);
}

// Names the lamp numbers outright instead of using the index tables, so an error in a table cannot
// hide itself. Slot 4 is painted with the tick it has after loading.
void TestRobot::slotFourYellowLightsYellowZeroOnly()
{
    Vessik_Lumbra_& w = *m_w;
    w.model().paint(4, 1);

    QCOMPARE(windowControl<rt::TextBox>(w, "Text4")->backColour(), Yellow);
    QCOMPARE(lamps(w, "yellow")(0).backColour(), Yellow);
    QCOMPARE(lamps(w, "red")(10).backColour(), Black);
    QCOMPARE(lamps(w, "green")(11).backColour(), Black);
    // Of all 24 lamps only slot 4's three were painted.
    for (int i = 0; i < 8; ++i) {
        if (i == 3)
            continue;
        QCOMPARE(lamps(w, "red")(RedIndex[i]).backColour(), Untouched);
        QCOMPARE(lamps(w, "yellow")(YellowIndex[i]).backColour(), Untouched);
        QCOMPARE(lamps(w, "green")(GreenIndex[i]).backColour(), Untouched);
    }
}

// A slot of zero or below still beeps for yellow and red, while one above 8 stays silent. The rows
// do not set Sound, so the counts rest on the state in which the window loads.
void TestRobot::slotOutsideTheRangeRewritesTextsOnly_data()
{
    // clang-format off
    QTest::addColumn<int>("slot");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("beeps");

    QTest::newRow("slot 0, red: beeps") << 0 << 2 << 1;
    QTest::newRow("slot 0, green: silent") << 0 << 0 << 0;
    QTest::newRow("slot -1, yellow: beeps") << -1 << 1 << 1;
    QTest::newRow("slot 9, red: silent") << 9 << 2 << 0;
    QTest::newRow("slot 32767, yellow: silent") << 32767 << 1 << 0;
    // Here the slot is in range and the mode is not: even slot 3's own colours must stay as they
    // were.
    QTest::newRow("slot 3, mode 3: silent") << 3 << 3 << 0;
    // clang-format on
}

void TestRobot::slotOutsideTheRangeRewritesTextsOnly()
{
    QFETCH(int, slot);
    QFETCH(int, mode);
    QFETCH(int, beeps);

    Vessik_Lumbra_& w = *m_w;
    // A date test of 1 would turn the number box red if a slot were painted, so a stray paint
    // would show there too.
    w.model().setDateTest(1);
    w.model().paint(std::int16_t(slot), std::int16_t(mode));

    QCOMPARE(m_services->beeps, beeps);
    for (int colour : allColours(w))
        QCOMPARE(colour, Untouched);
    for (int n = 1; n <= 8; ++n)
        QCOMPARE(nameTexts(w)[n - 1], QStringLiteral("name of slot %1").arg(n));
}

// Painting slot 2 must replace the "stale" text in all eight name boxes, not just in its own.
void TestRobot::paintRewritesEveryNameText()
{
    Vessik_Lumbra_& w = *m_w;
    w.model().paint(2, 2);

    for (int n = 1; n <= 8; ++n)
        QCOMPARE(nameTexts(w)[n - 1], QStringLiteral("name of slot %1").arg(n));
    QCOMPARE(windowControl<rt::TextBox>(w, "Text2")->backColour(), Red);
    // The other name boxes keep their colours.
    for (int n = 1; n <= 8; ++n)
        if (n != 2)
            QCOMPARE(nameBoxes(w)[n - 1]->backColour(), Untouched);
}

void TestRobot::negativeModeOnTickedSlotFails()
{
    // Slot 6 is still ticked from loading. The test after this one clears the tick and expects the
    // same call to succeed, so the failure belongs to ticked slots.
    Vessik_Lumbra_& w = *m_w;
    try {
        w.model().paint(6, -1);
        QFAIL("a negative status on a ticked slot must fail");
    } catch (const rt::RuntimeError& error) {
        QCOMPARE(error.number(), int(rt::SubscriptOutOfRange));
    }
    // The texts were written before the failure; a negative status never beeps.
    QCOMPARE(nameTexts(w)[5], QStringLiteral("name of slot 6"));
    QCOMPARE(m_services->beeps, 0);
}

void TestRobot::negativeModeOnUntickedSlotPaintsNeutral()
{
    Vessik_Lumbra_& w = *m_w;
    // Without the tick the mode is not used to choose a colour, so -1 gives the same white boxes
    // and dark lamps as any unticked slot.
    windowControl<rt::CheckBox>(w, "Check6")->setValue(0);
    w.model().paint(6, -1);

    QCOMPARE(windowControl<rt::TextBox>(w, "Text6")->backColour(), White);
    QCOMPARE(lamps(w, "red")(15).backColour(), Black);
    QCOMPARE(lamps(w, "yellow")(16).backColour(), Black);
    QCOMPARE(lamps(w, "green")(17).backColour(), Black);
    QCOMPARE(windowControl<rt::TextBox>(w, "Text14")->backColour(), White);
    QCOMPARE(m_services->beeps, 0);
}

QTEST_MAIN(TestRobot)
#include "tst_robot.moc"
