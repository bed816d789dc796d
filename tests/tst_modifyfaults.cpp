#include "fakeservices.h"
#include "fixtures.h"
#include "modifyfixture.h"
#include "runtime/error.h"
#include "runtime/textfiles.h"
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
};

void TestModifyFaults::init() { startWindow(); }

void TestModifyFaults::cleanup() { stopWindow(); }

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

void TestModifyFaults::lineBreakIsAskedAgain()
{
    QFETCH(int, box);
    QFETCH(QString, answer);

    m_w->VScroll9->setValue(12);
    if (box == 1)
        m_services->answer(QStringLiteral("New name"));
    m_services->answer(answer);
    m_services->cancel();  // at the box asked again: nothing may have been saved meanwhile
    modify();

    QCOMPARE(m_services->messages.size(), 1);
    const QString message = m_services->messages.first();
    QVERIFY2(message.contains(QLatin1String("line break")), qPrintable(message));
    QCOMPARE(m_services->asked.size(), box + 2);
    const FakeServices::Asked& first = m_services->asked[box];
    const FakeServices::Asked& again = m_services->asked[box + 1];
    QCOMPARE(again.prompt, first.prompt);
    QCOMPARE(again.title, first.title);
    QCOMPARE(again.prompt, box == 0 ? NamePrompt : PathPrompt);
    QString withoutBreak = answer;
    withoutBreak.remove(QLatin1Char('\r'));
    withoutBreak.remove(QLatin1Char('\n'));
    QCOMPARE(again.defaultText, withoutBreak);
    expectTableUnchanged();
}

void TestModifyFaults::lineBreakRemovedAnswerIsSaved()
{
    m_w->VScroll9->setValue(12);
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
    QCOMPARE(m_w->nTimeout, std::int16_t(9));
}

void TestModifyFaults::otherScannersEditsAreKept_data()
{
    // clang-format off
    QTest::addColumn<QString>("change");  // what happens to the file after this scanner read it
    QTest::addColumn<bool>("saved");

    QTest::newRow("another scanner edits another entry") << "other entry" << true;
    QTest::newRow("rewritten by hand with other labels") << "by hand" << true;
    QTest::newRow("the file is deleted") << "deleted" << false;
    QTest::newRow("the file is cut short") << "short" << false;
    QTest::newRow("a line of the file is too long") << "long line" << false;
    // clang-format on
}

void TestModifyFaults::otherScannersEditsAreKept()
{
    QFETCH(QString, change);
    QFETCH(bool, saved);

    QStringList names = tableNames();
    QStringList paths = tablePaths();
    QByteArray current;
    if (change == QLatin1String("other entry")) {
        // A second scanner, started on the same file, edits it in its own window.
        const auto other = loadedWindow(m_dir->path(), readFile(tablePath()));
        const int entry = 2;
        other->VScroll9->setValue(entry);
        m_services->answer(QStringLiteral("Theirs"));
        m_services->answer(QStringLiteral("/srv/theirs.log"));
        m_services->answer(QStringLiteral("5"));
        other->Command1_Click();
        names[entry - 1] = QStringLiteral("Theirs");
        paths[entry - 1] = QStringLiteral("/srv/theirs.log");
    } else if (change == QLatin1String("by hand")) {
        names[30] = QStringLiteral("By hand");
        current = tableBytes(m_dir->path(), names, paths).replace(";Server Name", ";name");
        writeFile(tablePath(), current + "a note past the table\r\n");
    } else if (change == QLatin1String("deleted")) {
        QVERIFY(QFile::remove(tablePath()));
    } else if (change == QLatin1String("short")) {
        current = tableBytes(m_dir->path(), names, paths).left(1000);
        writeFile(tablePath(), current);
    } else if (change == QLatin1String("long line")) {
        current = tableBytes(m_dir->path(), names, paths)
                      .replace("Server7\r\n", QByteArray(70000, 'x') + "\r\n");
        writeFile(tablePath(), current);
    }
    if (current.isEmpty())
        current = readFile(tablePath());

    m_services->asked.clear();
    m_services->answer(QStringLiteral("Mine"));
    m_services->answer(QStringLiteral("/srv/mine.log"));
    m_services->answer(QStringLiteral("12"));
    modify();

    if (!saved) {
        QCOMPARE(m_services->messages.size(), 1);
        QVERIFY(m_services->messages.first().startsWith(QLatin1String("The server table could")));
        QCOMPARE(readFile(tablePath()), current);
        expectTableInMemoryUnchanged();
        return;
    }
    QVERIFY(m_services->messages.isEmpty());
    names[0] = QStringLiteral("Mine");
    paths[0] = QStringLiteral("/srv/mine.log");
    QCOMPARE(readFile(tablePath()), tableBytes(m_dir->path(), names, paths));
    // The table in memory is the file's.
    for (int i = 1; i <= 40; ++i) {
        QCOMPARE(m_w->sServerName(i), names[i - 1]);
        QCOMPARE(m_w->sLogFile(i), paths[i - 1]);
    }
    QCOMPARE(m_w->nTimeout, std::int16_t(12));
}

QTEST_MAIN(TestModifyFaults)
#include "tst_modifyfaults.moc"
