#include "fakeservices.h"
#include "filefaults.h"
#include "fixtures.h"
#include "modifyfixture.h"
#include "platform/bytetext.h"
#include "platform/filelock.h"
#include "platform/textfiles.h"
#include "runtime/error.h"
#include "window/vessik_lumbra.h"
#include "windowfixture.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// Modify where the table file could be lost: a line break in an answer, and other scanners
// that save the same file.
class TestModifyFaults : public QObject, protected ModifyFixture
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void lineBreakIsAskedAgain_data();
    void lineBreakIsAskedAgain();
    void lineBreakRemovedAnswerIsSaved();
    void otherScannersEditsAreKept_data();
    void otherScannersEditsAreKept();
    void sameEntryChangedElsewhereIsShown_data();
    void sameEntryChangedElsewhereIsShown();
    void waitForTheLockServesTheWindow();
    void characterTheCodePageLacksIsAskedAgain_data();
    void characterTheCodePageLacksIsAskedAgain();
    void charactersOfTheCodePageAreSaved_data();
    void charactersOfTheCodePageAreSaved();
    void strayLineFeedShiftsNoEntry();

private:
    void refusedAndAskedAgain(int box, const QString& answer);
};

void TestModifyFaults::init() { startWindow(); }

void TestModifyFaults::cleanup()
{
    stopWindow();
    rt::testing::useCodePage(QByteArray());
}

namespace {

// Puts a single-byte code page in force for the rest of the test. Windows has its own, set by
// the system (under Wine by its locale); elsewhere the runtime converts as such a system would.
// Empty when it is in force, otherwise why not.
QString useCodePage(const QByteArray& name)
{
#ifdef Q_OS_WIN
    // What byte 0xC0 stands for tells the code pages of these tests apart.
    const QString c0 = rt::fromBytes(QByteArray("\xC0"));
    const bool inForce = (name == "windows-1252" && c0 == QStringLiteral("\u00C0"))
        || (name == "windows-1251" && c0 == QStringLiteral("\u0410"));
    return inForce ? QString() : QStringLiteral("the system's code page is not %1").arg(name);
#else
    return rt::testing::useCodePage(name)
        ? QString()
        : QStringLiteral("no converter for %1 here").arg(QString::fromLatin1(name));
#endif
}

}  // namespace

void TestModifyFaults::lineBreakIsAskedAgain_data()
{
    QTest::addColumn<int>("box");  // 0 the name, 1 the path
    QTest::addColumn<QString>("answer");

    const QList<std::pair<const char*, QString>> breaks {{"CR", QStringLiteral("\r")},
        {"LF", QStringLiteral("\n")}, {"CR LF", QStringLiteral("\r\n")}};
    for (int box = 0; box <= 1; ++box) {
        const QString text = box == 0 ? QStringLiteral("New name") : QStringLiteral("/srv/new.log");
        for (const auto& [label, lineBreak] : breaks) {
            const char* boxName = box == 0 ? "name" : "path";
            QTest::addRow("%s, %s at the start", boxName, label) << box << lineBreak + text;
            QTest::addRow("%s, %s in the middle", boxName, label)
                << box << text.left(4) + lineBreak + text.mid(4);
            QTest::addRow("%s, %s at the end", boxName, label) << box << text + lineBreak;
        }
    }
}

// Modify with box (0 the name, 1 the path) answered so and Cancel where it is asked again: one
// message, and the same box asked again; the caller checks what the message and box say.
void TestModifyFaults::refusedAndAskedAgain(int box, const QString& answer)
{
    windowControl<rt::VScrollBar>(*m_w, "VScroll9")->setValue(12);
    if (box == 1)
        m_services->answer(QStringLiteral("New name"));
    m_services->answer(answer);
    m_services->cancel();  // at the box asked again: nothing may have been saved meanwhile
    modify();

    QCOMPARE(m_services->messages.size(), 1);
    QCOMPARE(m_services->asked.size(), box + 2);
    const FakeServices::Asked& first = m_services->asked[box];
    const FakeServices::Asked& again = m_services->asked[box + 1];
    QCOMPARE(again.prompt, first.prompt);
    QCOMPARE(again.title, first.title);
    QCOMPARE(again.prompt, box == 0 ? NamePrompt : PathPrompt);
}

void TestModifyFaults::lineBreakIsAskedAgain()
{
    QFETCH(int, box);
    QFETCH(QString, answer);

    refusedAndAskedAgain(box, answer);
    if (QTest::currentTestFailed())
        return;
    const QString message = m_services->messages.first();
    QVERIFY2(message.contains(QLatin1String("line break")), qPrintable(message));
    const FakeServices::Asked& again = m_services->asked[box + 1];
    QString withoutBreak = answer;
    withoutBreak.remove(QLatin1Char('\r'));
    withoutBreak.remove(QLatin1Char('\n'));
    QCOMPARE(again.defaultText, withoutBreak);
    expectTableUnchanged();
}

void TestModifyFaults::lineBreakRemovedAnswerIsSaved()
{
    windowControl<rt::VScrollBar>(*m_w, "VScroll9")->setValue(12);
    m_services->answer(QStringLiteral("New\r\nname"));
    m_services->answer(QStringLiteral("Newname"));
    m_services->answer(QStringLiteral("/srv/new.log\n"));
    m_services->answer(QStringLiteral("/srv/new.log"));
    m_services->answer(QStringLiteral("9"));
    modify();

    QCOMPARE(m_services->messages.size(), 2);
    QCOMPARE(m_services->asked.size(), 5);
    QStringList names = tableNames();
    QStringList paths = tablePaths();
    names[11] = QStringLiteral("Newname");
    paths[11] = QStringLiteral("/srv/new.log");
    QCOMPARE(readFile(tablePath()), tableBytes(m_dir->path(), names, paths));
    QCOMPARE(m_w->model().limit(), std::int16_t(9));
}

void TestModifyFaults::otherScannersEditsAreKept_data()
{
    // clang-format off
    QTest::addColumn<QString>("change");  // what happens to the file after this scanner read it

    QTest::newRow("another scanner edits another entry") << "other entry";
    QTest::newRow("rewritten by hand with other labels") << "by hand";
    // A file that is no table: the table in memory is saved, as when no other program saves.
    QTest::newRow("the file is deleted") << "deleted";
    QTest::newRow("the file is cut short") << "short";
    QTest::newRow("a line of the file is too long") << "long line";
    // clang-format on
}

void TestModifyFaults::otherScannersEditsAreKept()
{
    QFETCH(QString, change);

    QStringList names = tableNames();
    QStringList paths = tablePaths();
    if (change == QLatin1String("other entry")) {
        // A second scanner, started on the same file, edits it in its own window.
        const auto other = loadedWindow(m_dir->path(), readFile(tablePath()));
        const int entry = 2;
        windowControl<rt::VScrollBar>(*other, "VScroll9")->setValue(entry);
        m_services->answer(QStringLiteral("Theirs"));
        m_services->answer(QStringLiteral("/srv/theirs.log"));
        m_services->answer(QStringLiteral("5"));
        other->modifyClicked();
        names[entry - 1] = QStringLiteral("Theirs");
        paths[entry - 1] = QStringLiteral("/srv/theirs.log");
    } else if (change == QLatin1String("by hand")) {
        names[30] = QStringLiteral("By hand");
        writeFile(tablePath(),
            tableBytes(m_dir->path(), names, paths).replace(";Server Name", ";name")
                + "a note past the table\r\n");
    } else if (change == QLatin1String("deleted")) {
        QVERIFY(QFile::remove(tablePath()));
    } else if (change == QLatin1String("short")) {
        writeFile(tablePath(), tableBytes(m_dir->path(), names, paths).left(1000));
    } else if (change == QLatin1String("long line")) {
        writeFile(tablePath(),
            tableBytes(m_dir->path(), names, paths)
                .replace("Server7\r\n", QByteArray(70000, 'x') + "\r\n"));
    }

    m_services->asked.clear();
    m_services->answer(QStringLiteral("Mine"));
    m_services->answer(QStringLiteral("/srv/mine.log"));
    m_services->answer(QStringLiteral("12"));
    modify();

    QVERIFY2(m_services->messages.isEmpty(), qPrintable(m_services->messages.join(u'\n')));
    names[0] = QStringLiteral("Mine");
    paths[0] = QStringLiteral("/srv/mine.log");
    QCOMPARE(readFile(tablePath()), tableBytes(m_dir->path(), names, paths));
    // The table in memory is the file's.
    for (int i = 1; i <= 40; ++i) {
        QCOMPARE(m_w->model().serverName(i), names[i - 1]);
        QCOMPARE(m_w->model().logFile(i), paths[i - 1]);
    }
    QCOMPARE(m_w->model().limit(), std::int16_t(12));
}

void TestModifyFaults::sameEntryChangedElsewhereIsShown_data()
{
    // clang-format off
    QTest::addColumn<QString>("theirName");  // what the other scanner saved in entry 1
    QTest::addColumn<QString>("theirPath");
    QTest::addColumn<QString>("myName");     // what this scanner answers the first time
    QTest::addColumn<QString>("myPath");

    QTest::newRow("they set the name, I set the path")
        << "Theirs" << logOf(1) << "Server1" << "/srv/mine.log";
    QTest::newRow("they set the path, I set the name")
        << "Server1" << "/srv/theirs.log" << "Mine" << logOf(1);
    QTest::newRow("both set the name")
        << "Theirs" << logOf(1) << "Mine" << logOf(1);
    QTest::newRow("they set both, I confirm the boxes")
        << "Theirs" << "/srv/theirs.log" << "Server1" << logOf(1);
    // clang-format on
}

void TestModifyFaults::sameEntryChangedElsewhereIsShown()
{
    QFETCH(QString, theirName);
    QFETCH(QString, theirPath);
    QFETCH(QString, myName);
    QFETCH(QString, myPath);

    // Another scanner saves entry 1 after this one read the table.
    const auto other = loadedWindow(m_dir->path(), readFile(tablePath()));
    m_services->answer(theirName);
    m_services->answer(theirPath);
    m_services->answer(QStringLiteral("5"));
    other->modifyClicked();
    QStringList names = tableNames();
    QStringList paths = tablePaths();
    names[0] = theirName;
    paths[0] = theirPath;
    const QByteArray theirs = tableBytes(m_dir->path(), names, paths);
    QCOMPARE(readFile(tablePath()), theirs);

    m_services->asked.clear();
    m_services->answer(myName);
    m_services->answer(myPath);
    m_services->answer(QStringLiteral("12"));
    m_services->cancel();  // the boxes asked again: nothing may have been saved meanwhile
    modify();

    QCOMPARE(m_services->messages.size(), 1);
    const QString message = m_services->messages.first();
    QVERIFY2(message.contains(QLatin1String("another program")), qPrintable(message));
    QVERIFY2(message.contains(theirName) && message.contains(theirPath), qPrintable(message));
    QCOMPARE(readFile(tablePath()), theirs);
    QCOMPARE(m_w->model().serverName(1), theirName);
    QCOMPARE(m_w->model().logFile(1), theirPath);
    QCOMPARE(m_w->model().limit(), std::int16_t(7));
    // Asked again: what this operator changed, and the other program's text elsewhere.
    QCOMPARE(m_services->asked.size(), 4);
    QCOMPARE(m_services->asked[3].prompt, NamePrompt);
    QCOMPARE(
        m_services->asked[3].defaultText, myName == QLatin1String("Server1") ? theirName : myName);

    // Confirmed now, the edit is saved over the entry as the operator has seen it.
    m_services->answers.clear();
    m_services->asked.clear();
    m_services->messages.clear();
    const QString name = myName == QLatin1String("Server1") ? theirName : myName;
    const QString path = myPath == logOf(1) ? theirPath : myPath;
    m_services->answer(name);
    m_services->answer(path);
    m_services->answer(QStringLiteral("12"));
    modify();
    QVERIFY(m_services->messages.isEmpty());
    QCOMPARE(m_services->asked[0].defaultText, theirName);
    QCOMPARE(m_services->asked[1].defaultText, theirPath);
    names[0] = name;
    paths[0] = path;
    QCOMPARE(readFile(tablePath()), tableBytes(m_dir->path(), names, paths));
    QCOMPARE(m_w->model().limit(), std::int16_t(12));
}

void TestModifyFaults::waitForTheLockServesTheWindow()
{
    // Another program holds the table's lock for a while (here a lock of this program's own).
#ifdef _WIN32
    const rt::NativeName name = QDir::toNativeSeparators(tablePath()).toStdWString();
#else
    const rt::NativeName name = QFile::encodeName(tablePath()).toStdString();
#endif
    rt::FileLock held;
    QCOMPARE(held.tryLock(name, rt::FileLock::Mode::Exclusive), rt::FileLock::Result::Locked);
    const double started = m_services->mono;
    bool modifyOffered = false;
    bool startOffered = false;
    m_services->onPump = [&] {
        // The operator may use the window meanwhile, but not start a second save or a cycle.
        modifyOffered
            = modifyOffered || windowControl<rt::CommandButton>(*m_w, "Command1")->isEnabled();
        startOffered = startOffered || windowControl<rt::CommandButton>(*m_w, "Start")->isEnabled();
        if (m_services->mono - started >= 3.0)
            held.unlock();
    };
    windowControl<rt::VScrollBar>(*m_w, "VScroll9")->setValue(4);
    m_services->answer(QStringLiteral("New name"));
    m_services->answer(QStringLiteral("/srv/new.log"));
    m_services->answer(QStringLiteral("9"));
    modify();
    m_services->onPump = nullptr;

    QVERIFY2(m_services->messages.isEmpty(), qPrintable(m_services->messages.join(u'\n')));
    // Served at the pace of a read wait, as long as the lock was held.
    QVERIFY2(m_services->pumps >= 30, qPrintable(QString::number(m_services->pumps)));
    QVERIFY(m_services->mono - started < 4.0);
    QVERIFY(!modifyOffered);
    QVERIFY(!startOffered);
    QVERIFY(windowControl<rt::CommandButton>(*m_w, "Command1")->isEnabled());
    QVERIFY(windowControl<rt::CommandButton>(*m_w, "Start")->isEnabled());
    QStringList names = tableNames();
    QStringList paths = tablePaths();
    names[3] = QStringLiteral("New name");
    paths[3] = QStringLiteral("/srv/new.log");
    QCOMPARE(readFile(tablePath()), tableBytes(m_dir->path(), names, paths));
}

void TestModifyFaults::characterTheCodePageLacksIsAskedAgain_data()
{
    // clang-format off
    QTest::addColumn<QByteArray>("codePage");
    QTest::addColumn<int>("box");  // 0 the name, 1 the path
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("character");  // the first one the code page lacks

    QTest::newRow("1252, a Cyrillic name") << QByteArray("windows-1252") << 0
        << QStringLiteral("Фокстрот") << QStringLiteral("Ф");
    QTest::newRow("1252, a Cyrillic path") << QByteArray("windows-1252") << 1
        << QStringLiteral("C:\\Протокол\\лог.txt") << QStringLiteral("П");
    QTest::newRow("1252, Greek after letters it has") << QByteArray("windows-1252") << 0
        << QStringLiteral("Café Ω") << QStringLiteral("Ω");
    QTest::newRow("1252, a character beyond 16 bits") << QByteArray("windows-1252") << 0
        << QStringLiteral("guard 💂") << QStringLiteral("💂");
    QTest::newRow("1251, a Latin accent") << QByteArray("windows-1251") << 0
        << QStringLiteral("Фокстрот café") << QStringLiteral("é");
    QTest::newRow("1251, a Chinese path") << QByteArray("windows-1251") << 1
        << QStringLiteral("C:\\日志\\a.log") << QStringLiteral("日");
    // clang-format on
}

void TestModifyFaults::characterTheCodePageLacksIsAskedAgain()
{
    QFETCH(QByteArray, codePage);
    QFETCH(int, box);
    QFETCH(QString, answer);
    QFETCH(QString, character);
    if (const QString why = useCodePage(codePage); !why.isEmpty())
        QSKIP(qPrintable(why));

    refusedAndAskedAgain(box, answer);
    if (QTest::currentTestFailed())
        return;
    const QString message = m_services->messages.first();
    QVERIFY2(message.contains(QStringLiteral("\"%1\"").arg(character)), qPrintable(message));
    const FakeServices::Asked& again = m_services->asked[box + 1];
    QCOMPARE(again.defaultText, answer);
    expectTableUnchanged();
}

void TestModifyFaults::charactersOfTheCodePageAreSaved_data()
{
    // clang-format off
    QTest::addColumn<QByteArray>("codePage");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("stored");  // the name's bytes in the file

    QTest::newRow("1252") << QByteArray("windows-1252")
        << QStringLiteral("Café Übersee €") << QByteArray("Caf\xE9 \xDC" "bersee \x80");
    QTest::newRow("1251") << QByteArray("windows-1251")
        << QStringLiteral("Фокстрот €") << QByteArray("\xD4\xEE\xEA\xF1\xF2\xF0\xEE\xF2 \x88");
    // clang-format on
}

void TestModifyFaults::charactersOfTheCodePageAreSaved()
{
    QFETCH(QByteArray, codePage);
    QFETCH(QString, name);
    QFETCH(QByteArray, stored);
    if (const QString why = useCodePage(codePage); !why.isEmpty())
        QSKIP(qPrintable(why));

    windowControl<rt::VScrollBar>(*m_w, "VScroll9")->setValue(12);
    m_services->answer(name);
    m_services->answer(logOf(12));
    m_services->answer(QStringLiteral("7"));
    modify();

    QVERIFY2(m_services->messages.isEmpty(), qPrintable(m_services->messages.join(u'\n')));
    QCOMPARE(m_w->model().serverName(12), name);
    const QByteArray file = readFile(tablePath());
    QCOMPARE(file.split('\n').value(4 * 11 + 3), stored + '\r');
}

void TestModifyFaults::strayLineFeedShiftsNoEntry()
{
    // A hand edit left a bare LF inside entry 5's name of a table whose lines end with CR LF.
    const QByteArray edited = startFile(m_dir->path()).replace("Server5\r\n", "Ser\nver5\r\n");
    m_w = loadedWindow(m_dir->path(), edited);
    QCOMPARE(m_w->model().serverName(5), QStringLiteral("Ser\nver5"));
    QCOMPARE(m_w->model().serverName(6), QStringLiteral("Server6"));
    QCOMPARE(m_w->model().logFile(40), logOf(40));

    // A Modify that changes nothing keeps every entry's name and path.
    windowControl<rt::VScrollBar>(*m_w, "VScroll9")->setValue(12);
    m_services->answer(QStringLiteral("Server12"));
    m_services->answer(logOf(12));
    m_services->answer(QStringLiteral("7"));
    modify();
    QVERIFY(m_services->messages.isEmpty());
    QStringList names = tableNames();
    names[4] = QStringLiteral("Ser\nver5");
    QCOMPARE(readFile(tablePath()), tableBytes(m_dir->path(), names, tablePaths()));
}

QTEST_MAIN(TestModifyFaults)
#include "tst_modifyfaults.moc"
