/*
 * Checks firstrun::offerNewTable, which takes the path of the table file and either finds
 * something there, asks whether to make a new table, or fails with an exception. The tests work in
 * a temporary folder, mostly queue a reply in FakeServices before the call, and then compare the
 * outcome, the recorded questions and what is on disk. The data functions vary what stands at the
 * path beforehand, how much of its folder is missing and how the question ends. Failures arrive as
 * rt::RuntimeError and not as an Outcome, so those tests catch it and look at its number and
 * message.
 */
#include "fakeservices.h"
#include "fixtures.h"
#include "monitor/firstrun.h"
#include "platform/bytetext.h"
#include "runtime/error.h"
#include "servertable/tablefile.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <functional>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#include <unistd.h>
#endif

using Prepare = std::function<void(const QString& tablePath)>;
// QTest::addColumn and QFETCH look types up in Qt's meta-type system; this lets a data row carry a
// callable.
Q_DECLARE_METATYPE(Prepare)
Q_DECLARE_METATYPE(firstrun::Outcome)

namespace {

// The exact file of a new table: placeholder names, empty paths.
QByteArray newTableBytes()
{
    QByteArray out;
    // Entries count from 1 and take four CRLF lines each: for entry 1 the log heading, an empty
    // path, the name heading and "Server 1". The names come from the code under test, so
    // yesWritesATableThatLoads also checks two of them as literals.
    for (int i = 1; i <= table::Entries; ++i)
        out += ";Log file name\r\n\r\n;Server Name\r\n" + firstrun::placeholderName(i).toLatin1()
            + "\r\n";
    return out;
}

}  // namespace

class TestFirstRun : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void presentFileIsNeverOffered_data();
    void presentFileIsNeverOffered();
    void yesWritesATableThatLoads_data();
    void yesWritesATableThatLoads();
    void yesKeepsAGuideAlreadyThere();
    void declineWritesNothing_data();
    void declineWritesNothing();
    void folderThatCannotBeMadeFails();
    void dataFolderThatIsAFileIsNamedAtOnce_data();
    void dataFolderThatIsAFileIsNamedAtOnce();
    void folderNameKeepsItsBytes();

private:
    // Made anew for each data row, so queued replies and recorded questions do not carry over.
    std::unique_ptr<FakeServices> m_services;
    // Owns the folder on disk: destroying it deletes what a test left there.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString path(const QString& relative) const { return m_dir->filePath(relative); }
};

void TestFirstRun::init()
{
    m_services = std::make_unique<FakeServices>();
    m_dir = std::make_unique<QTemporaryDir>();
    // When init fails, Qt Test skips the test function, so no test runs without a folder behind
    // its paths.
    QVERIFY(m_dir->isValid());
}

void TestFirstRun::cleanup()
{
    m_dir.reset();
    m_services.reset();
}

void TestFirstRun::presentFileIsNeverOffered_data()
{
    // clang-format off
    QTest::addColumn<Prepare>("prepare");

    QTest::newRow("complete table") << Prepare([](const QString& p) { writeFile(p, tableBytes(QStringLiteral("/logs"))); });
    // Holds only the first half of entry 1. Presence alone decides the outcome, not whether the
    // table is complete.
    QTest::newRow("short table") << Prepare([](const QString& p) { writeFile(p, ";Log file name\r\n/a.log\r\n"); });
    QTest::newRow("empty file") << Prepare([](const QString& p) { writeFile(p, QByteArray()); });
    // A folder where the file should be cannot be read as a table; that stays the load's failure.
    QTest::newRow("a folder in its place") << Prepare([](const QString& p) { QDir().mkpath(p); });
#ifdef Q_OS_UNIX
    // The operator's own arrangement: a save would replace the link with a file.
    QTest::newRow("a link to a missing file") << Prepare([](const QString& p) {
        // QFileInfo::exists follows links and says false for this one, so the link itself has to
        // count as present to give TableFound.
        QVERIFY(QFile::link(QFileInfo(p).path() + QStringLiteral("/elsewhere/Setup2.cfg"), p)); });
#endif
    // clang-format on
}

void TestFirstRun::presentFileIsNeverOffered()
{
    QFETCH(Prepare, prepare);

    const QString table = path(QStringLiteral("data/Setup2.cfg"));
    QVERIFY(QDir().mkpath(path(QStringLiteral("data"))));
    prepare(table);
    const QByteArray before = readFile(table);
    // A yes is waiting, so a question asked by mistake would go on to write a table and the checks
    // below would notice.
    m_services->reply(true);

    QCOMPARE(firstrun::offerNewTable(table), firstrun::Outcome::TableFound);
    QVERIFY(m_services->questions.isEmpty());
    QCOMPARE(readFile(table), before);
    QVERIFY(!QFileInfo::exists(path(QStringLiteral("data/index2.htm"))));
    // QDir leaves broken links out unless System is among the filters; without it the link row
    // would list nothing.
    QCOMPARE(QDir(path(QStringLiteral("data")))
                 .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
        QStringList {QStringLiteral("Setup2.cfg")});
}

void TestFirstRun::yesWritesATableThatLoads_data()
{
    // clang-format off
    QTest::addColumn<QString>("folder");

    QTest::newRow("folder there") << QStringLiteral(".");
    QTest::newRow("folder missing") << QStringLiteral("davovi");
    QTest::newRow("two levels missing") << QStringLiteral("config/davovi");
    // clang-format on
}

void TestFirstRun::yesWritesATableThatLoads()
{
    QFETCH(QString, folder);

    // The "." row gives a path ending in "/.", which cleanPath takes off, so the question is
    // searched for the plain path.
    const QString dataFolder = QDir::cleanPath(path(folder));
    const QString table = QDir(dataFolder).filePath(QStringLiteral("Setup2.cfg"));
    m_services->reply(true);

    QCOMPARE(firstrun::offerNewTable(table), firstrun::Outcome::Created);

    // One question, naming the file the program looks for.
    QCOMPARE(m_services->questions.size(), 1);
    QVERIFY2(m_services->questions[0].contains(QDir::toNativeSeparators(table)),
        qPrintable(m_services->questions[0]));
    QVERIFY(m_services->messages.isEmpty());

    // The bytes are compared before loading, because a loader may accept a file whose line ends or
    // headings differ.
    QCOMPARE(readFile(table), newTableBytes());
    table::Texts names, logs;
    table::load(table, names, logs);
    for (int i = 1; i <= table::Entries; ++i) {
        QVERIFY(!names(i).isEmpty());
        QCOMPARE(logs(i), QString());
    }
    // Literals for the first and last entries, since newTableBytes takes its names from
    // placeholderName and could not notice a change there.
    QCOMPARE(names(1), QStringLiteral("Server 1"));
    QCOMPARE(names(40), QStringLiteral("Server 40"));

    // Only the table: Help finds the installed guide by itself.
    QCOMPARE(QDir(dataFolder).entryList(QDir::Files | QDir::Hidden | QDir::System),
        QStringList {QStringLiteral("Setup2.cfg")});
}

void TestFirstRun::yesKeepsAGuideAlreadyThere()
{
    const QString table = path(QStringLiteral("Setup2.cfg"));
    const QString own = path(QStringLiteral("index2.htm"));
    // Stands beside the table to be made, so creating the table must leave its neighbours alone.
    writeFile(own, "the operator's own notes\r\n");
    m_services->reply(true);

    QCOMPARE(firstrun::offerNewTable(table), firstrun::Outcome::Created);
    QCOMPARE(readFile(own), QByteArray("the operator's own notes\r\n"));
}

void TestFirstRun::declineWritesNothing_data()
{
    // clang-format off
    QTest::addColumn<bool>("closeTheBox");  // otherwise No

    QTest::newRow("No") << false;
    QTest::newRow("box closed") << true;
    // clang-format on
}

void TestFirstRun::declineWritesNothing()
{
    QFETCH(bool, closeTheBox);

    // With no reply queued the question ends as a closed box, which has to count as Declined just
    // as No does.
    if (!closeTheBox)
        m_services->reply(false);
    const QString table = path(QStringLiteral("davovi/Setup2.cfg"));

    QCOMPARE(firstrun::offerNewTable(table), firstrun::Outcome::Declined);
    QCOMPARE(m_services->questions.size(), 1);
    QVERIFY(m_services->messages.isEmpty());
    // Even the folder must wait for a yes, so a decline leaves no empty "davovi" behind.
    QVERIFY(!QFileInfo::exists(path(QStringLiteral("davovi"))));
}

void TestFirstRun::folderThatCannotBeMadeFails()
{
    // A file stands where the folder should be: no folder can be made, whoever runs the test.
    writeFile(path(QStringLiteral("davovi")), "not a folder\r\n");
    const QString table = path(QStringLiteral("davovi/sub/Setup2.cfg"));
    m_services->reply(true);

    // The checks in the handler run only if something is thrown; the flag makes a silent return
    // fail too.
    bool failed = false;
    try {
        firstrun::offerNewTable(table);
    } catch (const rt::RuntimeError& error) {
        failed = true;
        QCOMPARE(error.number(), int(rt::PathFileAccessError));
        // For this path the message carries two paths: the folder wanted, "davovi/sub", and at its
        // end the file "davovi" that blocks it, which dataFolderThatIsAFileIsNamedAtOnce checks.
        QVERIFY2(
            error.message().contains(QDir::toNativeSeparators(path(QStringLiteral("davovi/sub")))),
            qPrintable(error.message()));
    }
    QVERIFY(failed);
    QCOMPARE(readFile(path(QStringLiteral("davovi"))), QByteArray("not a folder\r\n"));
    QVERIFY(!QFileInfo::exists(table));
}

void TestFirstRun::dataFolderThatIsAFileIsNamedAtOnce_data()
{
    // clang-format off
    QTest::addColumn<QString>("table");  // under the plain file "davovi"

    QTest::newRow("the data folder is a file") << QStringLiteral("davovi/Setup2.cfg");
    QTest::newRow("a folder above it is a file") << QStringLiteral("davovi/sub/Setup2.cfg");
    // clang-format on
}

void TestFirstRun::dataFolderThatIsAFileIsNamedAtOnce()
{
    QFETCH(QString, table);

    writeFile(path(QStringLiteral("davovi")), "not a folder\r\n");
    m_services->reply(true);

    // Stays empty when nothing is thrown, and the search for "data folder" then fails the test.
    QString message;
    try {
        firstrun::offerNewTable(path(table));
    } catch (const rt::RuntimeError& error) {
        QCOMPARE(error.number(), int(rt::PathFileAccessError));
        message = error.message();
    }
    // Nothing asked: no answer could make a table there.
    QVERIFY(m_services->questions.isEmpty());
    // The file in the way is named.
    const QString file = QDir::toNativeSeparators(path(QStringLiteral("davovi")));
    QVERIFY2(message.contains(QLatin1String("data folder")), qPrintable(message));
    QVERIFY2(message.endsWith(QStringLiteral(": ") + file), qPrintable(message));
    QCOMPARE(readFile(path(QStringLiteral("davovi"))), QByteArray("not a folder\r\n"));
}

void TestFirstRun::folderNameKeepsItsBytes()
{
#ifdef Q_OS_WIN
    QSKIP("Windows names files in UTF-16");
#else
    // Latin-1 names, not UTF-8, as a data folder given on the command line may be.
    const QByteArray top = QFile::encodeName(m_dir->path());
    // A lone E9 byte is not valid UTF-8. The folder is made with mkdir and fopen, which take the
    // bytes as they are, with no QString between.
    const QByteArray there = top + "/caf\xe9";
    QCOMPARE(::mkdir(there.constData(), 0700), 0);
    FILE* f = std::fopen((there + "/Setup2.cfg").constData(), "wb");
    QVERIFY(f);
    std::fputs(";Log file name\r\n", f);
    std::fclose(f);
    m_services->reply(true);

    // The path travels as a QString, and E9 has to survive the way there and back. If it were
    // lost, the file would not be found and the question would be asked.
    QCOMPARE(firstrun::offerNewTable(rt::fromBytes(there + "/Setup2.cfg")),
        firstrun::Outcome::TableFound);
    QVERIFY(m_services->questions.isEmpty());

    // Two levels are missing here, so the folders that the yes creates must keep the byte as well.
    const QByteArray made = top + "/n\xe9w/davovi";
    QCOMPARE(
        firstrun::offerNewTable(rt::fromBytes(made + "/Setup2.cfg")), firstrun::Outcome::Created);
    QCOMPARE(::access((made + "/Setup2.cfg").constData(), F_OK), 0);
    // U+FFFD is what a plain UTF-8 decoding makes of E9; a folder of that name would show that the
    // byte was replaced on the way.
    QVERIFY(!QFileInfo::exists(path(QStringLiteral("n\uFFFDw"))));

    // Names that Qt's own file calls cannot remove.
    ::unlink((there + "/Setup2.cfg").constData());
    ::rmdir(there.constData());
    ::unlink((made + "/Setup2.cfg").constData());
    ::rmdir(made.constData());
    ::rmdir((top + "/n\xe9w").constData());
#endif
}

QTEST_MAIN(TestFirstRun)
#include "tst_firstrun.moc"
