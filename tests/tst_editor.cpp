/*
 * Checks the editing of one server table entry from the window: the bar picks an entry, Modify
 * asks for name, path and limit in turn, and the result must show in both the model and the table
 * file. Answers are queued on the fake services before modify() runs, and those services record
 * the boxes asked and the messages shown. The tests then compare that record, the model, the text
 * boxes and the bytes of the file with what the edit should leave. Bad limits, Cancel and failing
 * writes go through the same steps.
 */
#include "fakeservices.h"
#include "filefaults.h"
#include "fileroom.h"
#include "fixtures.h"
#include "modifyfixture.h"
#include "platform/textfiles.h"
#include "runtime/error.h"
#include "window/vessik_lumbra.h"
#include "windowfixture.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// Qt Test calls init() and cleanup() around every data row, not just around every test function,
// so a row never sees the window another row has edited.
class TestEditor : public QObject, protected ModifyFixture
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void browserFollowsTheBar_data();
    void browserFollowsTheBar();
    void modifyEditsTheBrowsedEntry_data();
    void modifyEditsTheBrowsedEntry();
    void confirmingDefaultsRewritesTheFile();
    void cancelChangesNothing_data();
    void cancelChangesNothing();
    void badLimitIsAskedAgain_data();
    void badLimitIsAskedAgain();
    void limitConverts_data();
    void limitConverts();
    void failedSaveKeepsTableAndFile_data();
    void failedSaveKeepsTableAndFile();
    void browserKeepsTheFormerNameUntilTheBarMoves();
    void slotKeepsItsCopyAfterModify();
};

void TestEditor::init() { startWindow(); }

void TestEditor::cleanup() { stopWindow(); }

// The expected numbers carry a leading blank, so entry 2 reads " 2".
void TestEditor::browserFollowsTheBar_data()
{
    // clang-format off
    QTest::addColumn<QList<int>>("moves");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("number");

    QTest::newRow("to entry 2") << QList<int>{2} << "Server2" << " 2";
    QTest::newRow("to the last entry") << QList<int>{40} << "Server40" << " 40";
    // Moves to 9 first so that the return to 1 is a real change of the bar's value; the browser
    // already stands on entry 1 at the start.
    QTest::newRow("away and back to the first") << QList<int>{9, 1} << "Server1" << " 1";
    // Entry 26 has no name here only because the test empties it in the model before it moves the
    // bar.
    QTest::newRow("to an entry without a name") << QList<int>{26} << "" << " 26";
    // clang-format on
}

void TestEditor::browserFollowsTheBar()
{
    QFETCH(QList<int>, moves);
    QFETCH(QString, name);
    QFETCH(QString, number);

    m_w->model().setServerName(26, QString());
    for (int value : moves)
        windowControl<rt::VScrollBar>(*m_w, "VScroll9")->setValue(value);

    QCOMPARE(windowControl<rt::TextBox>(*m_w, "Text17")->text(), name);
    QCOMPARE(windowControl<rt::TextBox>(*m_w, "Text18")->text(), number);
    // Browsing alone must open no input box.
    QVERIFY(m_services->asked.isEmpty());
}

void TestEditor::modifyEditsTheBrowsedEntry_data()
{
    // clang-format off
    QTest::addColumn<int>("bar");  // 0: the bar is never moved
    // Kept apart from bar because an unmoved bar still edits an entry, the first one.
    QTest::addColumn<int>("entry");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("limit");
    // The limit as the model holds it once the typed text is converted: " 7" becomes 7.
    QTest::addColumn<int>("timeout");

    QTest::newRow("entry 17, all three changed")
        << 17 << 17 << "Renamed-17" << "/srv/new/17.log" << "12" << 12;
    QTest::newRow("entry 1 while the bar was never moved")
        << 0 << 1 << "First" << "/srv/first.log" << " 7" << 7;
    QTest::newRow("entry 40 at the bar's end")
        << 40 << 40 << "Last" << "/srv/last.log" << "30" << 30;
    // An empty answer is a valid name and is saved as such; giving up is a separate act, queued
    // with cancel().
    QTest::newRow("name emptied")
        << 5 << 5 << "" << logOf(5) << " 7" << 7;
    // Name and path must come through untrimmed, although blanks around a limit are ignored. The
    // row also shows that a negative limit is accepted.
    QTest::newRow("blanks around name and path kept")
        << 8 << 8 << "  padded name  " << " /srv/with blank.log " << "-2" << -2;
    // clang-format on
}

void TestEditor::modifyEditsTheBrowsedEntry()
{
    QFETCH(int, bar);
    QFETCH(int, entry);
    QFETCH(QString, name);
    QFETCH(QString, path);
    QFETCH(QString, limit);
    QFETCH(int, timeout);

    if (bar != 0)
        windowControl<rt::VScrollBar>(*m_w, "VScroll9")->setValue(bar);
    // Answers are used up in the order the boxes appear, so all three must be queued, name first,
    // before modify() starts asking.
    m_services->answer(name);
    m_services->answer(path);
    m_services->answer(limit);
    modify();

    QCOMPARE(m_services->asked.size(), 3);
    const QList<FakeServices::Asked>& asked = m_services->asked;
    QCOMPARE(asked[0].prompt, NamePrompt);
    QCOMPARE(asked[0].title, NameTitle);
    // Each box offers the entry's present value, which proves that the right entry was picked
    // before anything is written.
    QCOMPARE(asked[0].defaultText, QStringLiteral("Server%1").arg(entry));
    QCOMPARE(asked[1].prompt, PathPrompt);
    QCOMPARE(asked[1].title, PathTitle);
    QCOMPARE(asked[1].defaultText, logOf(entry));
    QCOMPARE(asked[2].prompt, LimitPrompt);
    QCOMPARE(asked[2].title, LimitTitle);
    QCOMPARE(asked[2].defaultText, QStringLiteral(" 7"));
    QVERIFY(m_services->messages.isEmpty());

    QStringList names = tableNames();
    QStringList paths = tablePaths();
    // Entries count from 1 and the lists from 0, so entry 17 is names[16].
    names[entry - 1] = name;
    paths[entry - 1] = path;
    // Exactly the 160 lines of the table, the limit nowhere among them.
    QCOMPARE(readFile(tablePath()), tableBytes(m_dir->path(), names, paths));
    // Goes through all 40 entries, so an edit that spills over into a neighbour is caught too.
    for (int i = 1; i <= 40; ++i) {
        QCOMPARE(m_w->model().serverName(i), names[i - 1]);
        QCOMPARE(m_w->model().logFile(i), paths[i - 1]);
    }
    // The limit is checked in the model because the table file does not hold it.
    QCOMPARE(m_w->model().limit(), std::int16_t(timeout));
}

void TestEditor::confirmingDefaultsRewritesTheFile()
{
    windowControl<rt::VScrollBar>(*m_w, "VScroll9")->setValue(3);
    // The answers repeat the entry's own values, so the expected bytes are built from the unedited
    // lists.
    m_services->answer(QStringLiteral("Server3"));
    m_services->answer(logOf(3));
    m_services->answer(QStringLiteral(" 7"));
    modify();

    QCOMPARE(readFile(tablePath()), tableBytes(m_dir->path(), tableNames(), tablePaths()));
    QCOMPARE(m_w->model().serverName(3), QStringLiteral("Server3"));
    QCOMPARE(m_w->model().limit(), std::int16_t(7));
}

void TestEditor::cancelChangesNothing_data()
{
    // clang-format off
    QTest::addColumn<QStringList>("answers");  // before the Cancel
    // Counts the cancelled box as well, so it is one more than the answers given: three answers
    // make four boxes.
    QTest::addColumn<int>("boxes");

    QTest::newRow("at the name box") << QStringList{} << 1;
    QTest::newRow("at the path box") << QStringList{"New name"} << 2;
    QTest::newRow("at the limit box") << QStringList{"New name", "/srv/new.log"} << 3;
    // "abc" is refused and brings up the limit box again; a Cancel there must still drop the name
    // and path already entered.
    QTest::newRow("at the limit box asked again after a bad limit")
        << QStringList{"New name", "/srv/new.log", "abc"} << 4;
    // clang-format on
}

void TestEditor::cancelChangesNothing()
{
    QFETCH(QStringList, answers);
    QFETCH(int, boxes);

    windowControl<rt::VScrollBar>(*m_w, "VScroll9")->setValue(12);
    for (const QString& text : answers)
        m_services->answer(text);
    m_services->cancel();
    // A spare answer behind the Cancel. If the editor went on asking, it would find this text and
    // the count of boxes would come out too high.
    m_services->answer(QStringLiteral("never asked"));
    modify();

    QCOMPARE(m_services->asked.size(), boxes);
    expectTableUnchanged();
}

void TestEditor::badLimitIsAskedAgain_data()
{
    // clang-format off
    QTest::addColumn<QString>("bad");

    QTest::newRow("not a number") << "abc";
    QTest::newRow("empty") << "";
    // 99999 is a number but exceeds 32767, the most a 16-bit limit can hold.
    QTest::newRow("out of range") << "99999";
    // clang-format on
}

void TestEditor::badLimitIsAskedAgain()
{
    QFETCH(QString, bad);

    windowControl<rt::VScrollBar>(*m_w, "VScroll9")->setValue(12);
    m_services->answer(QStringLiteral("New name"));
    m_services->answer(QStringLiteral("/srv/new.log"));
    m_services->answer(bad);
    m_services->answer(QStringLiteral("9"));
    modify();

    QCOMPARE(m_services->messages.size(), 1);
    const QString message = m_services->messages.first();
    // The message quotes the refused text, so for the empty row it must contain two quotation
    // marks side by side.
    QVERIFY2(message.contains(QLatin1Char('"') + bad + QLatin1Char('"')), qPrintable(message));
    QVERIFY2(message.contains(QLatin1String("-32768")) && message.contains(QLatin1String("32767")),
        qPrintable(message));

    QCOMPARE(m_services->asked.size(), 4);
    QCOMPARE(m_services->asked[3].prompt, LimitPrompt);
    QCOMPARE(m_services->asked[3].title, LimitTitle);
    // The refused text is offered again for correction, not the limit that was in force.
    QCOMPARE(m_services->asked[3].defaultText, bad);

    QStringList names = tableNames();
    QStringList paths = tablePaths();
    // Index 11 is entry 12. Its name and path come from the answers given before the bad limit;
    // only the limit is asked twice.
    names[11] = QStringLiteral("New name");
    paths[11] = QStringLiteral("/srv/new.log");
    QCOMPARE(readFile(tablePath()), tableBytes(m_dir->path(), names, paths));
    QCOMPARE(m_w->model().limit(), std::int16_t(9));
}

void TestEditor::limitConverts_data()
{
    // clang-format off
    QTest::addColumn<QString>("limit");
    QTest::addColumn<int>("timeout");

    QTest::newRow("15 with blanks around") << " 15 " << 15;
    QTest::newRow("zero") << "0" << 0;
    // A half goes to the even neighbour, so 2.5 gives 2 while 3.5 gives 4; rounding halves up
    // would fail the first of these rows, cutting them off the second.
    QTest::newRow("half rounds to even, down") << "2.5" << 2;
    QTest::newRow("half rounds to even, up") << "3.5" << 4;
    QTest::newRow("largest") << "32767" << 32767;
    // clang-format on
}

void TestEditor::limitConverts()
{
    QFETCH(QString, limit);
    QFETCH(int, timeout);

    // The bar is not moved, so this edits entry 1, and name and path are confirmed as they are to
    // leave the limit as the only change.
    m_services->answer(QStringLiteral("Server1"));
    m_services->answer(logOf(1));
    m_services->answer(limit);
    modify();

    QCOMPARE(m_w->model().limit(), std::int16_t(timeout));
    QVERIFY(m_services->messages.isEmpty());
    QCOMPARE(m_services->asked.size(), 3);
}

void TestEditor::failedSaveKeepsTableAndFile_data()
{
    // clang-format off
    QTest::addColumn<int>("failingWrite");  // 0: the disk fills instead
    QTest::addColumn<int>("shortBy");       // bytes of the table that find no room

    QTest::newRow("first line") << 1 << 0;
    QTest::newRow("the edited entry's name") << 4 * 12 << 0;
    // Here 159 lines have gone out before the failure, and the old table must still be intact.
    QTest::newRow("last line") << 160 << 0;
#ifdef Q_OS_UNIX
    QTest::newRow("the disk fills at the last byte") << 0 << 1;
#endif
    // clang-format on
}

void TestEditor::failedSaveKeepsTableAndFile()
{
    QFETCH(int, failingWrite);
    QFETCH(int, shortBy);

    windowControl<rt::VScrollBar>(*m_w, "VScroll9")->setValue(12);
    m_services->answer(QStringLiteral("New name"));
    m_services->answer(QStringLiteral("/srv/new.log"));
    m_services->answer(QStringLiteral("20"));
    // Set just before modify() so that the count covers the save alone. The disk row passes 0,
    // which arms no failure.
    rt::testing::failWriteAfter(failingWrite);
    if (shortBy == 0) {
        modify();
    } else {
#ifdef Q_OS_UNIX
        // Files may grow only so far, as on a full disk; past that a write fails with EFBIG.
        QStringList names = tableNames();
        // The room is measured on the edited table, whose size differs from the old one; with
        // shortBy 1 only its last byte does not fit.
        QStringList paths = tablePaths();
        names[11] = QStringLiteral("New name");
        paths[11] = QStringLiteral("/srv/new.log");
        withFileRoom(tableBytes(m_dir->path(), names, paths).size() - shortBy, [&] { modify(); });
#endif
    }
    // Disarmed before the second Modify below, which has to succeed.
    rt::testing::failWriteAfter(0);

    QCOMPARE(m_services->messages.size(), 1);
    const QString message = m_services->messages.first();
    // A failing write and a full disk are both reported as the same device error, along with the
    // path in the platform's own notation.
    QVERIFY2(message.contains(rt::standardDescription(rt::DeviceIoError)), qPrintable(message));
    QVERIFY2(message.contains(QDir::toNativeSeparators(tablePath())), qPrintable(message));
    expectTableUnchanged();

    // The program goes on: a later Modify saves.
    m_services->answer(QStringLiteral("Second try"));
    // The bar still stands at 12. Giving the entry's first path again leaves the name as the only
    // difference in the expected file.
    m_services->answer(logOf(12));
    m_services->answer(QStringLiteral("20"));
    modify();
    QStringList names = tableNames();
    names[11] = QStringLiteral("Second try");
    QCOMPARE(readFile(tablePath()), tableBytes(m_dir->path(), names, tablePaths()));
    QCOMPARE(m_w->model().limit(), std::int16_t(20));
}

void TestEditor::browserKeepsTheFormerNameUntilTheBarMoves()
{
    windowControl<rt::VScrollBar>(*m_w, "VScroll9")->setValue(17);
    m_services->answer(QStringLiteral("Renamed-17"));
    m_services->answer(logOf(17));
    m_services->answer(QStringLiteral(" 7"));
    modify();

    QCOMPARE(m_w->model().serverName(17), QStringLiteral("Renamed-17"));
    // Modify changes the model but does not refill the browser's boxes; a move of the bar does
    // that.
    QCOMPARE(windowControl<rt::TextBox>(*m_w, "Text17")->text(), QStringLiteral("Server17"));
    QCOMPARE(windowControl<rt::TextBox>(*m_w, "Text18")->text(), QStringLiteral(" 17"));

    // Steps away to 18 and back, since setting the bar to the 17 it already holds would be no
    // move.
    windowControl<rt::VScrollBar>(*m_w, "VScroll9")->setValue(18);
    QCOMPARE(windowControl<rt::TextBox>(*m_w, "Text17")->text(), QStringLiteral("Server18"));
    windowControl<rt::VScrollBar>(*m_w, "VScroll9")->setValue(17);
    QCOMPARE(windowControl<rt::TextBox>(*m_w, "Text17")->text(), QStringLiteral("Renamed-17"));
    QCOMPARE(windowControl<rt::TextBox>(*m_w, "Text18")->text(), QStringLiteral(" 17"));
}

void TestEditor::slotKeepsItsCopyAfterModify()
{
    windowControl<rt::CheckBox>(*m_w, "Check3")->setValue(1);
    windowControl<rt::VScrollBar>(*m_w, "VScroll3")->setValue(17);
    // VScroll3 chooses the entry for slot 3 and VScroll9 the one Modify edits. Both stand at 17,
    // so the edit hits the very entry the slot has taken.
    windowControl<rt::VScrollBar>(*m_w, "VScroll9")->setValue(17);
    m_services->answer(QStringLiteral("Renamed-17"));
    m_services->answer(QStringLiteral("/srv/new/17.log"));
    m_services->answer(QStringLiteral(" 7"));
    modify();

    // The slot holds its own copy of name and log, taken when its bar moved, so the edit does not
    // reach it.
    QCOMPARE(m_w->model().slotName(3), QStringLiteral("Server17"));
    QCOMPARE(m_w->model().slotLog(3), logOf(17));
    QCOMPARE(windowControl<rt::TextBox>(*m_w, "Text3")->text(), QStringLiteral("Server17"));

    // Moving the slot's bar off 17 and back makes it copy the entry again, now with the edited
    // values.
    windowControl<rt::VScrollBar>(*m_w, "VScroll3")->setValue(18);
    windowControl<rt::VScrollBar>(*m_w, "VScroll3")->setValue(17);
    QCOMPARE(m_w->model().slotName(3), QStringLiteral("Renamed-17"));
    QCOMPARE(m_w->model().slotLog(3), QStringLiteral("/srv/new/17.log"));
}

// The class is declared in a source file, so its moc output has to be included here, after the
// class definition.
QTEST_MAIN(TestEditor)
#include "tst_editor.moc"
