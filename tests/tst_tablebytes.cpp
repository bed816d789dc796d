/*
 * Checks that the table file keeps lines of arbitrary bytes and limits how long a line may be.
 * Tables are written to the folder's configuration file with single lines replaced, then loaded
 * into texts and saved or used to open a log. Overlong lines are loaded in a child process with
 * little address space, whose exit status carries the result back. The tests share one folder, so
 * each has to leave it without files of its own.
 */
#include "fixtures.h"
#include "platform/textfiles.h"
#include "runtime/error.h"
#include "servertable/tablefile.h"
#include "tablefixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

#ifdef Q_OS_UNIX
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

// What the table file's lines may hold: bytes that no encoding explains, and lines of any
// length.

namespace {

#if defined(__SANITIZE_ADDRESS__)
// GCC defines the macro tested above, while Clang answers through __has_feature. That test needs
// an #if of its own, since a preprocessor without __has_feature could not parse it in the same
// condition.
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

}  // namespace

class TestTableBytes : public QObject, protected TableFolder
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        // A check that fails between open and close leaves the file number in use, so all are
        // closed before the next row.
        rt::closeAll();
        QFile::remove(cfg());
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
        // The length is given because the constructor would otherwise stop at the NUL and the row
        // would test plain "name".
        QTest::newRow("a trailing NUL") << QByteArray("name\0", 5);
        QTest::newRow("NUL and high bytes") << QByteArray("\0\xE9\0", 3);
        // Characters whose UTF-16 low half lies where escaped bytes are carried.
        QTest::newRow("a guard emoji") << QByteArray("guard \xF0\x9F\x92\x82");
        QTest::newRow("plane 8 before bad bytes") << QByteArray("\xF2\x82\x82\x82\x82\xFF");
    }
    void bytesSurviveLoadAndSave()
    {
        QFETCH(QByteArray, bytes);
        QList<QByteArray> lines = splitLines(tableBytes(logs()));
        lines.removeLast();
        // Each entry takes four lines, so entry 7 starts at index 4 * 6 = 24: its path is at index
        // 25 and its name at index 27.
        lines[4 * 6 + 1] = "/srv/" + bytes + ".log";
        lines[4 * 6 + 3] = bytes;
        const QByteArray original = joinLines(lines);
        writeFile(cfg(), original);
        table::Texts names, logFiles;
        table::load(cfg(), names, logFiles);
        table::save(cfg(), names, logFiles);
        // The whole file is compared, so the lines that were not replaced have to come back byte
        // for byte too.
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
        // Only the folder goes through Qt's encoding; the name is appended as raw bytes and opened
        // with fopen, so no conversion can alter it before the table is loaded.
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
        // The folder lives on for the other tests, and tooLongTextIsNotSaved expects nothing but
        // the table file in it.
        QVERIFY(std::remove(fullName.constData()) == 0);
#endif
    }

    void longLineIsRefused_data()
    {
        QTest::addColumn<int>("line");       // the long line, 1 to 161
        QTest::addColumn<qint64>("length");  // its length in bytes
        QTest::addColumn<int>("error");      // of the load; 0 when it loads
        const qint64 limit = qint64(table::MaxLineBytes);
        // The shift is done in qint64, as 3 << 30 does not fit in a 32-bit int.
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
            // Opened for reading and writing, since WriteOnly alone would empty the file. The
            // block's end closes it and so writes out what is buffered before the child loads it.
            QFile f(cfg());
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.resize(before.size() + length));
            QVERIFY(f.seek(before.size() + length));
            QCOMPARE(f.write(after), after.size());
        }
        // A child with a small address space: a load that kept the whole line fails there.
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        // The child uses no test macros and leaves through _exit, which runs no destructors or
        // exit handlers: the folder stays for the parent and no test output is written twice.
        if (child == 0) {
            // AddressSanitizer reserves terabytes of address space up front.
            if (!sanitizedBuild) {
                rlimit space {};
                // 2 GiB is less than the 3 GiB lines need. The limit is set in the child only, so
                // the parent goes on without it.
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
                // An exit status keeps only the low eight bits, so an error number has to be below
                // 256 to arrive unchanged, and must differ from 98 and 99.
                status = e.number();
            } catch (...) {
                status = 99;
            }
            ::_exit(status);
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        // A child killed by a signal has no exit status to compare.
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
        // Each 'x' is one byte in the file, so this name is exactly one byte over the limit.
        names(9) = QString(qsizetype(table::MaxLineBytes) + 1, QLatin1Char('x'));
        QCOMPARE(errorOf([&] { table::save(cfg(), names, logFiles); }), int(table::LineTooLong));
        QCOMPARE(readFile(cfg()), old);
        // The refused save must not leave a partly written file beside the old table either.
        QCOMPARE(folderEntries(), QStringList {"Setup2.cfg"});
    }
};

QTEST_GUILESS_MAIN(TestTableBytes)
#include "tst_tablebytes.moc"
