#include "error.h"
#include "fixtures.h"
#include "replacefile.h"
#include "services.h"
#include "tablefile.h"
#include "textfiles.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <functional>
#include <new>

#ifdef Q_OS_UNIX
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

QList<QByteArray> splitLines(const QByteArray& bytes)
{
    QList<QByteArray> lines = bytes.split('\n');
    for (QByteArray& line : lines)
        if (line.endsWith('\r'))
            line.chop(1);
    return lines;
}

QByteArray joinLines(const QList<QByteArray>& lines)
{
    QByteArray out;
    for (const QByteArray& line : lines)
        out += line + "\r\n";
    return out;
}

void fill(table::Texts& names, table::Texts& logs, const QString& tag)
{
    for (int i = 0; i <= table::Entries; ++i) {
        names(i) = QStringLiteral("%1 name %2").arg(tag).arg(i);
        logs(i) = QStringLiteral("%1 log %2").arg(tag).arg(i);
    }
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool sanitizedBuild = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool sanitizedBuild = true;
#else
constexpr bool sanitizedBuild = false;
#endif
#else
constexpr bool sanitizedBuild = false;
#endif

// Entries long enough that the table is several write buffers long.
void fillLong(table::Texts& names, table::Texts& logs, int length)
{
    for (int i = 1; i <= table::Entries; ++i) {
        names(i) = QStringLiteral("Server %1").arg(i);
        logs(i) = QStringLiteral("/srv/%1/log%2.txt").arg(QString(length, QLatin1Char('p'))).arg(i);
    }
}

QByteArray bytesOf(const table::Texts& names, const table::Texts& logs)
{
    QStringList n, l;
    for (int i = 1; i <= table::Entries; ++i) {
        n << names(i);
        l << logs(i);
    }
    return tableBytes(QString(), n, l);
}

#ifdef Q_OS_UNIX
// Runs step with files limited to room bytes, as a full disk limits them: a write past the
// limit fails with EFBIG instead of raising SIGXFSZ. Restores both afterwards.
int errorWithRoom(rlim_t room, const std::function<void()>& step)
{
    rlimit old {};
    ::getrlimit(RLIMIT_FSIZE, &old);
    rlimit limited = old;
    limited.rlim_cur = room;
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ::setrlimit(RLIMIT_FSIZE, &limited);
    const int error = errorOf(step);
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    return error;
}

// Services for a child that waits for a lock: its first pause tells the parent, over a pipe,
// and lasts until the parent answers.
class WaitingServices final : public rt::Services
{
public:
    WaitingServices(int toParent, int fromParent)
        : m_toParent(toParent)
        , m_fromParent(fromParent)
    {
    }
    QDateTime now() override { return {}; }
    double monotonic() override { return m_clock; }
    void sleep(double seconds) override
    {
        m_clock += seconds;
        if (m_told)
            return;
        m_told = true;
        char c = 'w';
        char answer = 0;
        if (::write(m_toParent, &c, 1) != 1 || ::read(m_fromParent, &answer, 1) != 1)
            ::_exit(96);
    }
    void pumpEvents() override { }
    void pumpEventsFor(double) override { }
    rt::InputAnswer inputBox(const QString&, const QString&, const QString&) override
    {
        return {QString(), true};
    }
    void messageBox(const QString&, const QString&) override { }
    void beep() override { }
    void openDocument(QWidget*, const QString&) override { }
    [[noreturn]] void end(int status) override { ::_exit(status); }

private:
    int m_toParent;
    int m_fromParent;
    double m_clock = 0;
    bool m_told = false;
};
#endif

}  // namespace

class TestTableFile : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString cfg() const { return m_dir.filePath(QStringLiteral("Setup2.cfg")); }
    QString logs() const { return m_dir.filePath(QStringLiteral("logs")); }
    QStringList folderEntries() const
    {
        return QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    }
    void verifyStandardTable(const table::Texts& names, const table::Texts& logFiles)
    {
        for (int i = 1; i <= table::Entries; ++i) {
            QCOMPARE(names(i), QStringLiteral("Server%1").arg(i));
            QCOMPARE(logFiles(i), QStringLiteral("%1/log%2.txt").arg(logs()).arg(i));
        }
    }

private slots:
    void cleanup()
    {
        rt::testing::failWriteAfter(0);
        rt::testing::failMemoryAfter(0);
        rt::closeAll();
        QFile::setPermissions(cfg(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QFile::remove(cfg());
    }

    void roundTrip_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("paths");
        QTest::newRow("standard") << QStringList {} << QStringList {};
        QTest::newRow("leading and trailing blanks") << QStringList {"  Server A", "Server B  ",
            " ", "\tTab\t"} << QStringList {" /var/log/a.log", "c:\\logs\\b.log  ", "  ", "\t"};
        QTest::newRow("empty names and paths")
            << QStringList {"", "Second", ""} << QStringList {"", "", "/x"};
        QTest::newRow("label texts as data") << QStringList {";Server Name", ";Log file name"}
                                             << QStringList {";Log file name", ";Server Name"};
        QTest::newRow("non-ASCII") << QStringList {QStringLiteral("K\u00f6ln"), "#1"}
                                   << QStringList {QStringLiteral("/srv/\u00e9t\u00e9.log"), "#2"};
    }
    void roundTrip()
    {
        QFETCH(QStringList, names);
        QFETCH(QStringList, paths);
        const QByteArray expected = tableBytes(logs(), names, paths);
        table::Texts sourceNames, sourceLogs;
        fill(sourceNames, sourceLogs, QStringLiteral("zero"));  // element 0 must stay out
        for (int i = 1; i <= table::Entries; ++i) {
            sourceNames(i) = i <= names.size() ? names[i - 1] : QStringLiteral("Server%1").arg(i);
            sourceLogs(i) = i <= paths.size() ? paths[i - 1]
                                              : QStringLiteral("%1/log%2.txt").arg(logs()).arg(i);
        }
        // An older, longer file is replaced whole.
        writeFile(cfg(), tableBytes(QStringLiteral("/old")) + "extra\r\nlines\r\n");
        table::save(cfg(), sourceNames, sourceLogs);
        QCOMPARE(readFile(cfg()), expected);

        table::Texts loadedNames, loadedLogs;
        table::load(cfg(), loadedNames, loadedLogs);
        for (int i = 1; i <= table::Entries; ++i) {
            QCOMPARE(loadedNames(i), sourceNames(i));
            QCOMPARE(loadedLogs(i), sourceLogs(i));
        }
        QCOMPARE(loadedNames(0), QString());
        QCOMPARE(loadedLogs(0), QString());
        QCOMPARE(rt::freeFile(), std::int16_t(1));
        QCOMPARE(folderEntries(), QStringList {"Setup2.cfg"});
    }

    void bytesSurviveLoadAndSave_data()
    {
        QTest::addColumn<QByteArray>("bytes");  // entry 7's name and path
        QTest::newRow("an 8-bit code page") << QByteArray("Caf\xE9");
        QTest::newRow("a lone continuation byte") << QByteArray("a\x80z");
        QTest::newRow("a sequence cut short at the end") << QByteArray("euro \xE2\x82");
        QTest::newRow("an overlong slash") << QByteArray("\xC0\xAF");
        QTest::newRow("an encoded surrogate") << QByteArray("\xED\xA0\x80");
        QTest::newRow("bytes never valid") << QByteArray("\xFE\xFF\xF8");
        QTest::newRow("valid and invalid mixed") << QByteArray("K\xC3\xB6ln \xE9 \xEF\xBF\xBD");
        QTest::newRow("a trailing NUL") << QByteArray("name\0", 5);
        QTest::newRow("NUL and high bytes") << QByteArray("\0\xE9\0", 3);
    }
    void bytesSurviveLoadAndSave()
    {
        QFETCH(QByteArray, bytes);
        QList<QByteArray> lines = splitLines(tableBytes(logs()));
        lines.removeLast();
        lines[4 * 6 + 1] = "/srv/" + bytes + ".log";
        lines[4 * 6 + 3] = bytes;
        const QByteArray original = joinLines(lines);
        writeFile(cfg(), original);
        table::Texts names, logFiles;
        table::load(cfg(), names, logFiles);
        table::save(cfg(), names, logFiles);
        QCOMPARE(readFile(cfg()), original);
        // Read again, the same texts.
        table::Texts again, againLogs;
        table::load(cfg(), again, againLogs);
        QCOMPARE(again(7), names(7));
        QCOMPARE(againLogs(7), logFiles(7));
    }

    void logPathOpensTheFileOfThoseBytes_data()
    {
        QTest::addColumn<QByteArray>("fileName");
        QTest::newRow("an 8-bit code page") << QByteArray("caf\xE9.log");
        QTest::newRow("a lone continuation byte") << QByteArray("\x80\x81.log");
        QTest::newRow("valid and invalid mixed") << QByteArray("K\xC3\xB6ln-\xFF.log");
    }
    void logPathOpensTheFileOfThoseBytes()
    {
#ifndef Q_OS_UNIX
        QSKIP("file names are bytes on POSIX only");
#else
        QFETCH(QByteArray, fileName);
        const QByteArray fullName = QFile::encodeName(m_dir.path()) + '/' + fileName;
        FILE* f = std::fopen(fullName.constData(), "wb");
        QVERIFY(f);
        std::fputs("#1 marker\r\n", f);
        std::fclose(f);
        QList<QByteArray> lines = splitLines(tableBytes(logs()));
        lines.removeLast();
        lines[1] = fullName;
        writeFile(cfg(), joinLines(lines));
        table::Texts names, logFiles;
        table::load(cfg(), names, logFiles);
        QCOMPARE(errorOf([&] { rt::openInput(1, logFiles(1)); }), 0);
        QCOMPARE(rt::lineInput(1), QStringLiteral("#1 marker"));
        rt::close(1);
        QVERIFY(std::remove(fullName.constData()) == 0);
#endif
    }

    void longLineIsRefused_data()
    {
        QTest::addColumn<int>("line");       // the long line, 1 to 161
        QTest::addColumn<qint64>("length");  // its length in bytes
        QTest::addColumn<int>("error");      // of the load; 0 when it loads
        const qint64 limit = qint64(table::MaxLineBytes);
        QTest::newRow("3 GiB of NUL bytes as the first path")
            << 2 << (qint64(3) << 30) << int(table::LineTooLong);
        QTest::newRow("a name one byte too long") << 4 << limit + 1 << int(table::LineTooLong);
        QTest::newRow("a label one byte too long") << 157 << limit + 1 << int(table::LineTooLong);
        QTest::newRow("a path of the longest length") << 2 << limit << 0;
        QTest::newRow("3 GiB after the 160th line") << 161 << (qint64(3) << 30) << 0;
    }
    void longLineIsRefused()
    {
#ifndef Q_OS_UNIX
        QSKIP("needs fork() and an address space limit");
#else
        QFETCH(int, line);
        QFETCH(qint64, length);
        QFETCH(int, error);
        // The long line is a hole in a sparse file: NUL bytes that take no disk space.
        QList<QByteArray> lines = splitLines(tableBytes(logs()));
        lines.removeLast();
        lines.append("after the table");
        QByteArray before = joinLines(lines.mid(0, line - 1));
        const QByteArray after = "\r\n" + joinLines(lines.mid(line));
        writeFile(cfg(), before);
        {
            QFile f(cfg());
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.resize(before.size() + length));
            QVERIFY(f.seek(before.size() + length));
            QCOMPARE(f.write(after), after.size());
        }
        // A child with a small address space: a load that kept the whole line fails there.
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            // AddressSanitizer reserves terabytes of address space up front.
            if (!sanitizedBuild) {
                rlimit space {};
                space.rlim_cur = space.rlim_max = rlim_t(2) << 30;
                ::setrlimit(RLIMIT_AS, &space);
            }
            int status = 0;
            try {
                table::Texts names, logFiles;
                table::load(cfg(), names, logFiles);
                if (line == 2 && logFiles(1).size() != length)
                    status = 98;
            } catch (const rt::RuntimeError& e) {
                status = e.number();
            } catch (...) {
                status = 99;
            }
            ::_exit(status);
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), error);
#endif
    }

    void tooLongTextIsNotSaved()
    {
        const QByteArray old = tableBytes(QStringLiteral("/old"));
        writeFile(cfg(), old);
        table::Texts names, logFiles;
        fill(names, logFiles, QStringLiteral("new"));
        names(9) = QString(qsizetype(table::MaxLineBytes) + 1, QLatin1Char('x'));
        QCOMPARE(errorOf([&] { table::save(cfg(), names, logFiles); }), int(table::LineTooLong));
        QCOMPARE(readFile(cfg()), old);
        QCOMPARE(folderEntries(), QStringList {"Setup2.cfg"});
    }

    void loadVariants_data()
    {
        QTest::addColumn<QByteArray>("content");
        const QByteArray standard = tableBytes(logs());
        QList<QByteArray> lines = splitLines(standard);
        lines.removeLast();  // after the last CR LF
        QTest::newRow("standard") << standard;
        QTest::newRow("lines after the 160th ignored")
            << standard + "junk\r\n;Log file name\r\nmore junk";
        QTest::newRow("160th line without line end") << standard.left(standard.size() - 2);
        QList<QByteArray> anyLabels = lines, emptyLabels = lines;
        for (qsizetype i = 0; i < lines.size(); i += 2) {
            anyLabels[i] = "label " + QByteArray::number(i) + " with any text";
            emptyLabels[i].clear();
        }
        QTest::newRow("labels of any text") << joinLines(anyLabels);
        QTest::newRow("empty labels") << joinLines(emptyLabels);
        QTest::newRow("LF line ends") << lines.join('\n');
        QTest::newRow("CR line ends") << lines.join('\r');
    }
    void loadVariants()
    {
        QFETCH(QByteArray, content);
        writeFile(cfg(), content);
        table::Texts names, logFiles;
        fill(names, logFiles, QStringLiteral("before"));
        table::load(cfg(), names, logFiles);
        verifyStandardTable(names, logFiles);
        QCOMPARE(names(0), QStringLiteral("before name 0"));
        QCOMPARE(logFiles(0), QStringLiteral("before log 0"));
        QCOMPARE(rt::freeFile(), std::int16_t(1));
    }

    void shortFile_data()
    {
        QTest::addColumn<int>("lineCount");
        QTest::addColumn<int>("wholeEntries");  // entries that hold their new texts
        QTest::addColumn<QString>("partLog");   // the entry being read; empty: unchanged
        QTest::addColumn<QString>("partName");
        QTest::newRow("empty file") << 0 << 0 << QString() << QString();
        QTest::newRow("one label line") << 1 << 0 << ";Log file name" << QString();
        QTest::newRow("label and path") << 2 << 0 << "LOG" << QString();
        QTest::newRow("three lines") << 3 << 0 << "LOG"
                                     << ";Server Name";
        QTest::newRow("one entry") << 4 << 1 << QString() << QString();
        QTest::newRow("158 lines") << 158 << 39 << "LOG" << QString();
        QTest::newRow("159 lines") << 159 << 39 << "LOG"
                                   << ";Server Name";
    }
    void shortFile()
    {
        QFETCH(int, lineCount);
        QFETCH(int, wholeEntries);
        QFETCH(QString, partLog);
        QFETCH(QString, partName);
        QList<QByteArray> lines = splitLines(tableBytes(logs()));
        writeFile(cfg(), joinLines(lines.mid(0, lineCount)));
        table::Texts names, logFiles;
        fill(names, logFiles, QStringLiteral("before"));
        QCOMPARE(
            errorOf([&] { table::load(cfg(), names, logFiles); }), int(rt::InputPastEndOfFile));
        for (int i = 1; i <= wholeEntries; ++i) {
            QCOMPARE(names(i), QStringLiteral("Server%1").arg(i));
            QCOMPARE(logFiles(i), QStringLiteral("%1/log%2.txt").arg(logs()).arg(i));
        }
        const int part = wholeEntries + 1;
        const QString newLog = QStringLiteral("%1/log%2.txt").arg(logs()).arg(part);
        QCOMPARE(logFiles(part),
            partLog.isEmpty()      ? QStringLiteral("before log %1").arg(part)
                : partLog == "LOG" ? newLog
                                   : partLog);
        QCOMPARE(names(part),
            partName.isEmpty() ? QStringLiteral("before name %1").arg(part) : partName);
        for (int i = part + 1; i <= table::Entries; ++i) {
            QCOMPARE(names(i), QStringLiteral("before name %1").arg(i));
            QCOMPARE(logFiles(i), QStringLiteral("before log %1").arg(i));
        }
        // A failed load must not keep its file number.
        QCOMPARE(rt::freeFile(), std::int16_t(1));
    }

    void missingFileChangesNothing()
    {
        table::Texts names, logFiles;
        fill(names, logFiles, QStringLiteral("before"));
        QCOMPARE(errorOf([&] { table::load(cfg(), names, logFiles); }), int(rt::FileNotFound));
        for (int i = 0; i <= table::Entries; ++i) {
            QCOMPARE(names(i), QStringLiteral("before name %1").arg(i));
            QCOMPARE(logFiles(i), QStringLiteral("before log %1").arg(i));
        }
        QCOMPARE(rt::freeFile(), std::int16_t(1));
    }

    void failedSaveKeepsOldFile_data()
    {
        QTest::addColumn<int>("failAt");
        QTest::newRow("first line") << 1;
        QTest::newRow("a path line") << 2;
        QTest::newRow("middle of the table") << 81;
        QTest::newRow("last line") << 160;
    }
    void failedSaveKeepsOldFile()
    {
        QFETCH(int, failAt);
        const QByteArray old = tableBytes(QStringLiteral("/old"));
        writeFile(cfg(), old);
        table::Texts names, logFiles;
        fill(names, logFiles, QStringLiteral("new"));
        rt::testing::failWriteAfter(failAt);
        QCOMPARE(errorOf([&] { table::save(cfg(), names, logFiles); }), int(rt::DeviceIoError));
        QCOMPARE(readFile(cfg()), old);
        QCOMPARE(rt::freeFile(), std::int16_t(1));
        QCOMPARE(folderEntries(), QStringList {"Setup2.cfg"});
    }

    void fullDiskKeepsOldFile_data()
    {
        QTest::addColumn<qint64>("room");  // bytes a file may hold; negative: short of the table
        const auto buffer = qint64(rt::FileReplacement::BufferSize);
        QTest::newRow("less than the write buffer") << buffer / 4;
        QTest::newRow("between the write buffer and the table") << buffer + 1000;
        QTest::newRow("all but the last line end") << qint64(-2);
        QTest::newRow("all but the last byte") << qint64(-1);
    }
    void fullDiskKeepsOldFile()
    {
#ifndef Q_OS_UNIX
        QSKIP("needs a file size limit");
#else
        QFETCH(qint64, room);
        const QByteArray old = tableBytes(QStringLiteral("/old"));
        writeFile(cfg(), old);
        table::Texts names, logFiles;
        fillLong(names, logFiles, 1000);
        const QByteArray expected = bytesOf(names, logFiles);
        QVERIFY(expected.size() > 2 * qsizetype(rt::FileReplacement::BufferSize));
        const qint64 limit = room >= 0 ? room : expected.size() + room;
        QVERIFY(limit >= 0 && limit < expected.size());
        QCOMPARE(errorWithRoom(rlim_t(limit), [&] { table::save(cfg(), names, logFiles); }),
            int(rt::DeviceIoError));
        QCOMPARE(readFile(cfg()), old);
        QCOMPARE(rt::freeFile(), std::int16_t(1));
        QCOMPARE(folderEntries(), QStringList {"Setup2.cfg"});
        // With room again, the same save goes through.
        table::save(cfg(), names, logFiles);
        QCOMPARE(readFile(cfg()), expected);
#endif
    }

    void readOnlyFolderSavesInPlace_data()
    {
        QTest::addColumn<int>("length");   // of each path of the new table
        QTest::addColumn<qint64>("room");  // file size limit; 0 none, negative short of the table
        QTest::addColumn<int>("fileMode");
        QTest::addColumn<int>("error");
        QTest::newRow("a longer table") << 500 << qint64(0) << 0666 << 0;
        QTest::newRow("a shorter table") << 0 << qint64(0) << 0666 << 0;
        QTest::newRow("the disk fills part-way")
            << 500 << qint64(8000) << 0666 << int(rt::DeviceIoError);
        QTest::newRow("the disk fills at the last byte")
            << 500 << qint64(-1) << 0666 << int(rt::DeviceIoError);
    }
    void readOnlyFolderSavesInPlace()
    {
#ifndef Q_OS_UNIX
        QSKIP("POSIX folder modes");
#else
        QFETCH(int, length);
        QFETCH(qint64, room);
        QFETCH(int, fileMode);
        QFETCH(int, error);
        // The folder is readable and searchable by everyone, writable by no one but root, who
        // the child stops being.
        const QString folder = m_dir.filePath(QStringLiteral("readonly"));
        QVERIFY(QDir().mkpath(folder));
        const QString table = folder + QStringLiteral("/Setup2.cfg");
        table::Texts oldNames, oldLogs;
        fillLong(oldNames, oldLogs, 250);
        const QByteArray old = bytesOf(oldNames, oldLogs) + "lines past the table\r\n";
        writeFile(table, old);
        struct stat before
        {
        };
        QCOMPARE(::stat(QFile::encodeName(table).constData(), &before), 0);
        QCOMPARE(::chmod(QFile::encodeName(table).constData(), mode_t(fileMode)), 0);
        QCOMPARE(::chmod(QFile::encodeName(m_dir.path()).constData(), 0755), 0);
        QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 0555), 0);
        table::Texts names, logFiles;
        fillLong(names, logFiles, length);
        const QByteArray expected = bytesOf(names, logFiles);

        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
                ::_exit(97);
            const qint64 limit = room > 0 ? room : room < 0 ? expected.size() + room : 0;
            const auto save = [&] { table::save(table, names, logFiles); };
            ::_exit(limit > 0 ? errorWithRoom(rlim_t(limit), save) : errorOf(save));
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        ::chmod(QFile::encodeName(folder).constData(), 0755);
        ::chmod(QFile::encodeName(m_dir.path()).constData(), 0700);
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), error);
        QCOMPARE(readFile(table), error == 0 ? expected : old);
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList {"Setup2.cfg"});
        struct stat after
        {
        };
        QCOMPARE(::stat(QFile::encodeName(table).constData(), &after), 0);
        QCOMPARE(after.st_ino, before.st_ino);
        QVERIFY(QFile::remove(table));
#endif
    }

    void saveKeepsOwnerGroupAndMode_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("owner");  // -1: the process's own
        QTest::addColumn<int>("group");
        QTest::newRow("another user's file, group-readable") << 0640 << 1234 << 2345;
        QTest::newRow("another user's file, for everyone") << 0666 << 4321 << 4321;
        QTest::newRow("our own file in another group") << 0660 << -1 << 2345;
    }
    void saveKeepsOwnerGroupAndMode()
    {
#ifndef Q_OS_UNIX
        QSKIP("POSIX owners and modes");
#else
        QFETCH(int, mode);
        QFETCH(int, owner);
        QFETCH(int, group);
        if ((owner != -1 || group != -1) && ::geteuid() != 0)
            QSKIP("only root gives a file to another owner or group");
        writeFile(cfg(), tableBytes(QStringLiteral("/old")));
        const QByteArray name = QFile::encodeName(cfg());
        QCOMPARE(::chown(name.constData(), uid_t(owner), gid_t(group)), 0);
        QCOMPARE(::chmod(name.constData(), mode_t(mode)), 0);
        struct stat before
        {
        };
        QCOMPARE(::stat(name.constData(), &before), 0);
        table::Texts names, logFiles;
        fill(names, logFiles, QStringLiteral("new"));
        table::save(cfg(), names, logFiles);
        struct stat after
        {
        };
        QCOMPARE(::stat(name.constData(), &after), 0);
        QCOMPARE(int(after.st_mode & 07777), mode);
        QCOMPARE(after.st_uid, before.st_uid);
        QCOMPARE(after.st_gid, before.st_gid);
        QCOMPARE(readFile(cfg()), bytesOf(names, logFiles));
#endif
    }

    void saveWaitsForAnotherSave()
    {
#ifndef Q_OS_UNIX
        QSKIP("needs fork()");
#else
        // This program read the table; another holds the file's lock while it writes its own
        // edit of entry 5 in place, in two steps.
        writeFile(cfg(), tableBytes(logs()));
        table::Texts names, logFiles;
        table::load(cfg(), names, logFiles);
        const int held = ::open(QFile::encodeName(cfg()).constData(), O_RDONLY | O_CLOEXEC);
        QVERIFY(held >= 0);
        QCOMPARE(::flock(held, LOCK_EX), 0);
        writeFile(cfg(), tableBytes(logs()).left(500));

        int toParent[2], fromParent[2];
        QCOMPARE(::pipe(toParent), 0);
        QCOMPARE(::pipe(fromParent), 0);
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            ::close(held);  // the lock belongs to the other program, not to this save
            ::close(toParent[0]);
            ::close(fromParent[1]);
            WaitingServices services(toParent[1], fromParent[0]);
            rt::setServices(&services);
            ::_exit(errorOf([&] {
                table::saveEntry(cfg(), 2, QStringLiteral("Mine"), QStringLiteral("/srv/mine.log"),
                    names, logFiles);
            }));
        }
        ::close(toParent[1]);
        ::close(fromParent[0]);
        char c = 0;
        const bool waited = ::read(toParent[0], &c, 1) == 1;
        QStringList theirs {"Server1", "Server2", "Server3", "Server4", "Theirs"};
        writeFile(cfg(), tableBytes(logs(), theirs));
        ::close(held);
        if (waited)
            QCOMPARE(::write(fromParent[1], "g", 1), ssize_t(1));
        ::close(fromParent[1]);
        ::close(toParent[0]);
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY2(waited, "the save did not wait for the lock");
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 0);
        theirs[1] = QStringLiteral("Mine");
        QStringList paths {
            QStringLiteral("%1/log1.txt").arg(logs()), QStringLiteral("/srv/mine.log")};
        QCOMPARE(readFile(cfg()), tableBytes(logs(), theirs, paths));
#endif
    }

    void saveStoppedByOtherFailureKeepsOldFile_data()
    {
        QTest::addColumn<int>("failAt");
        QTest::newRow("first line") << 1;
        QTest::newRow("middle of the table") << 81;
        QTest::newRow("last line") << 160;
    }
    void saveStoppedByOtherFailureKeepsOldFile()
    {
        // Not a failed write: the file itself is fine when the save stops, and still its
        // first lines must not replace the table.
        QFETCH(int, failAt);
        const QByteArray old = tableBytes(QStringLiteral("/old"));
        writeFile(cfg(), old);
        table::Texts names, logFiles;
        fill(names, logFiles, QStringLiteral("new"));
        rt::testing::failMemoryAfter(failAt);
        QVERIFY_THROWS_EXCEPTION(std::bad_alloc, table::save(cfg(), names, logFiles));
        QCOMPARE(readFile(cfg()), old);
        QCOMPARE(rt::freeFile(), std::int16_t(1));
        QCOMPARE(folderEntries(), QStringList {"Setup2.cfg"});
    }

    void readOnlyTableIsKept()
    {
        // The read-only flag holds even for root, who could write the file anyway.
        const QByteArray old = tableBytes(QStringLiteral("/old"));
        writeFile(cfg(), old);
        QVERIFY(QFile::setPermissions(
            cfg(), QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
        table::Texts names, logFiles;
        fill(names, logFiles, QStringLiteral("new"));
        QCOMPARE(
            errorOf([&] { table::save(cfg(), names, logFiles); }), int(rt::PathFileAccessError));
        QCOMPARE(readFile(cfg()), old);
        QCOMPARE(rt::freeFile(), std::int16_t(1));
        QCOMPARE(folderEntries(), QStringList {"Setup2.cfg"});
        // It still loads.
        table::load(cfg(), names, logFiles);
        QCOMPARE(names(1), QStringLiteral("Server1"));
    }

    void saveIntoMissingFolder()
    {
        const QString path = m_dir.filePath(QStringLiteral("nofolder/Setup2.cfg"));
        table::Texts names, logFiles;
        QCOMPARE(errorOf([&] { table::save(path, names, logFiles); }), int(rt::PathNotFound));
        QVERIFY(!QFileInfo::exists(m_dir.filePath(QStringLiteral("nofolder"))));
        QCOMPARE(rt::freeFile(), std::int16_t(1));
    }

    void numbersInUseElsewhere()
    {
        // The table takes the lowest free number and gives it back; others stay open.
        writeFile(cfg(), tableBytes(logs()));
        rt::openInput(1, cfg());
        table::Texts names, logFiles;
        table::load(cfg(), names, logFiles);
        table::save(cfg(), names, logFiles);
        verifyStandardTable(names, logFiles);
        QCOMPARE(rt::freeFile(), std::int16_t(2));
        QCOMPARE(rt::lineInput(1), QStringLiteral(";Log file name"));
    }
};

QTEST_GUILESS_MAIN(TestTableFile)
#include "tst_tablefile.moc"
