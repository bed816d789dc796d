/*
 * Exercises file access by number: opening for input or output, reading and writing lines or raw
 * bytes, and ending with close, discard or closeAll. Output is held back until close puts it in
 * place of the old file in one step, so many tests compare the target before and after, and list
 * the folder to catch leftovers. Failures are checked by error number, usually followed by
 * freeFile() to see whether the number was given back. The open files and the armed faults are
 * shared by the whole process, so cleanup() resets both between tests. The last tests cover the
 * conversion between bytes and text.
 */
#include "exclusivefile.h"
#include "filefaults.h"
#include "fixtures.h"
#include "platform/bytetext.h"
#include "platform/linereader.h"
#include "platform/textfiles.h"
#include "runtime/error.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <map>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

class TestTextFiles : public QObject
{
    Q_OBJECT

private:
    // One folder serves the whole run; cleanup() empties it, so a test finds only what it wrote
    // itself.
    QTemporaryDir m_dir;
    QString path(const QString& name) const { return m_dir.filePath(name); }
    // Writes a fixed two-line file and returns its path. Tests that read from it expect "one" as
    // the first line.
    QString existing(const QString& name = QStringLiteral("in.txt"))
    {
        writeFile(path(name), "one\r\ntwo\r\n");
        return path(name);
    }
    // Only the file itself: no temporary file left behind beside it.
    QStringList folderEntries() const
    {
        // Hidden and system entries are included so that a temporary file with a dot name shows up
        // too. The names come sorted, which the comparisons with lists rely on.
        return QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    }

private slots:
    // If 1 is not free, an earlier test left a file open and the numbers expected below would be
    // off.
    void init() { QCOMPARE(rt::freeFile(), std::int16_t(1)); }
    void cleanup()
    {
        // The faults are disarmed first, so they cannot hit later work. The files are closed
        // before the folder is removed because Windows does not remove open files. The folder is
        // then made again under the same path, since m_dir creates it just once.
        rt::testing::failWriteAfter(0);
        rt::testing::failMemoryAfter(0);
        rt::closeAll();
        QDir(m_dir.path()).removeRecursively();
        QDir().mkpath(m_dir.path());
    }

    // With 1 to 3 open the next number is 4. Closing 2 makes 2 the answer, and once 2 is taken
    // again, closing 1 makes it 1: gaps are filled from the bottom, whatever the order of closing.
    void lowestFreeNumber()
    {
        const QString in = existing();
        // Taking a number does not reserve it; only opening does.
        QCOMPARE(rt::freeFile(), std::int16_t(1));
        QCOMPARE(rt::freeFile(), std::int16_t(1));
        rt::openInput(1, in);
        rt::openInput(2, in);
        rt::openOutput(3, path("out.txt"));
        QCOMPARE(rt::freeFile(), std::int16_t(4));
        rt::close(2);
        QCOMPARE(rt::freeFile(), std::int16_t(2));
        rt::openInput(2, in);
        rt::close(1);
        QCOMPARE(rt::freeFile(), std::int16_t(1));
    }

    void tooManyFiles()
    {
        const QString in = existing();
        // The same file may be open for input under many numbers at once, so one file is enough to
        // use them up.
        for (int n = 1; n <= rt::MaxFileNumber; ++n)
            rt::openInput(rt::freeFile(), in);
        QCOMPARE(errorOf([] { rt::freeFile(); }), int(rt::TooManyFiles));
        // A gap in the middle, so the search has to find 200 with the numbers below and above it
        // taken.
        rt::close(200);
        QCOMPARE(rt::freeFile(), std::int16_t(200));
    }

    void alreadyOpen_data()
    {
        QTest::addColumn<bool>("firstForOutput");
        QTest::addColumn<bool>("secondForOutput");
        QTest::newRow("input then input") << false << false;
        QTest::newRow("input then output") << false << true;
        QTest::newRow("output then input") << true << false;
        QTest::newRow("output then output") << true << true;
    }
    void alreadyOpen()
    {
        QFETCH(bool, firstForOutput);
        QFETCH(bool, secondForOutput);
        const QString in = existing();
        // Input and output use different files under the same number 5, so the clash comes from
        // the number and not from the path.
        auto open = [&](bool output) {
            output ? rt::openOutput(5, path("out.txt")) : rt::openInput(5, in);
        };
        open(firstForOutput);
        QCOMPARE(errorOf([&] { open(secondForOutput); }), int(rt::FileAlreadyOpen));
        // The first file is still the one open under the number.
        if (firstForOutput)
            rt::printLine(5, QStringLiteral("still here"));
        else
            QCOMPARE(rt::lineInput(5), QStringLiteral("one"));
    }

    // Each operation is tried on three numbers with no file behind them, then the ones that need a
    // certain direction on a file opened the other way. close has no such row because it fits both
    // directions.
    void notOpen_data()
    {
        QTest::addColumn<int>("fileNo");
        QTest::addColumn<int>("openAs");  // 0 nothing, 1 input, 2 output
        QTest::addColumn<QString>("operation");
        const QStringList all = {"eof", "lineInput", "reader", "printLine", "close"};
        for (const QString& op : all) {
            QTest::addRow("%s on a number never opened", qPrintable(op)) << 7 << 0 << op;
            QTest::addRow("%s on number 0", qPrintable(op)) << 0 << 0 << op;
            QTest::addRow("%s on number 256", qPrintable(op)) << 256 << 0 << op;
        }
        QTest::newRow("eof on a file open for output") << 7 << 2 << "eof";
        QTest::newRow("lineInput on a file open for output") << 7 << 2 << "lineInput";
        QTest::newRow("reader on a file open for output") << 7 << 2 << "reader";
        QTest::newRow("printLine on a file open for input") << 7 << 1 << "printLine";
    }
    void notOpen()
    {
        QFETCH(int, fileNo);
        QFETCH(int, openAs);
        QFETCH(QString, operation);
        // The rows that open a file all use number 7, so it is fixed here.
        if (openAs == 1)
            rt::openInput(7, existing());
        if (openAs == 2)
            rt::openOutput(7, path("out.txt"));
        // 256 fits in 16 bits and arrives as 256. Cut down to 8 bits it would turn into 0, which
        // has a row of its own.
        const auto n = static_cast<std::int16_t>(fileNo);
        // Lets a data row pick the call by name. at() throws for a name that is not listed, so a
        // misspelt row cannot pass unnoticed.
        const std::map<QString, std::function<void()>> operations = {
            {"eof", [n] { rt::eof(n); }},
            {"lineInput", [n] { rt::lineInput(n); }},
            {"reader", [n] { rt::reader(n); }},
            {"printLine", [n] { rt::printLine(n, QStringLiteral("x")); }},
            {"close", [n] { rt::close(n); }},
        };
        QCOMPARE(errorOf(operations.at(operation)), int(rt::BadFileNameOrNumber));
    }

    void openInputFails_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("error");
        // Which error is due depends on the folder: if it exists and the file does not,
        // FileNotFound; if the folder part itself cannot be followed, PathNotFound.
        QTest::newRow("missing file") << "missing.txt" << int(rt::FileNotFound);
        QTest::newRow("missing folder") << "nofolder/log.txt" << int(rt::PathNotFound);
        QTest::newRow("missing folders") << "no/folder/log.txt" << int(rt::PathNotFound);
        QTest::newRow("a file as folder") << "in.txt/log.txt" << int(rt::PathNotFound);
        QTest::newRow("a folder") << "sub" << int(rt::PathFileAccessError);
        QTest::newRow("empty path") << "" << int(rt::BadFileNameOrNumber);
#ifdef Q_OS_UNIX
        // Opening it would wait for a writer for ever.
        QTest::newRow("a named pipe") << "pipe" << int(rt::PathFileAccessError);
#endif
#ifdef Q_OS_WIN
        // The way a Windows server locks its log: open for writing, sharing nothing.
        QTest::newRow("held by its writer with no sharing")
            << "held.txt" << int(rt::PathFileAccessError);
#endif
    }
    void openInputFails()
    {
        QFETCH(QString, target);
        QFETCH(int, error);
        // The targets are set up for each row, whichever one it uses: in.txt also serves as the
        // file wrongly used as a folder.
        existing();
        QDir(m_dir.path()).mkdir(QStringLiteral("sub"));
#ifdef Q_OS_UNIX
        QCOMPARE(::mkfifo(QFile::encodeName(path("pipe")).constData(), 0644), 0);
#endif
        // Has to live until the open below has been tried, since the held.txt row depends on the
        // file being held at that moment.
        ExclusiveFile writer(path(QStringLiteral("held.txt")));
        // path() of an empty name would give the test folder itself, and the row would then test
        // opening a folder.
        const QString where = target.isEmpty() ? QString() : path(target);
        // Caught here rather than through errorOf(), because the path and the message are checked
        // as well as the number.
        try {
            rt::openInput(1, where);
            QFAIL("opened");
        } catch (const rt::RuntimeError& e) {
            QCOMPARE(e.number(), error);
            QCOMPARE(e.path(), where);
            // What a message box shows names the file with the system's own separators.
            if (!where.isEmpty())
                QCOMPARE(e.message(),
                    e.description() + QStringLiteral(": ") + QDir::toNativeSeparators(where));
        }
        // A failed open must not use up its number.
        QCOMPARE(rt::freeFile(), std::int16_t(1));
    }

    void openOutputFails_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("error");
        QTest::newRow("missing folder") << "nofolder/out.txt" << int(rt::PathNotFound);
        QTest::newRow("a folder") << "sub" << int(rt::PathFileAccessError);
        QTest::newRow("empty path") << "" << int(rt::BadFileNameOrNumber);
    }
    void openOutputFails()
    {
        QFETCH(QString, target);
        QFETCH(int, error);
        QDir(m_dir.path()).mkdir(QStringLiteral("sub"));
        const QString where = target.isEmpty() ? QString() : path(target);
        // A missing target file is no error for output, unlike for input; only its folder has to
        // exist.
        QCOMPARE(errorOf([&] { rt::openOutput(1, where); }), error);
        QCOMPARE(rt::freeFile(), std::int16_t(1));
        // The missing folder must not be created on the way to the error.
        QVERIFY(!QFileInfo::exists(m_dir.filePath(QStringLiteral("nofolder"))));
    }

    void devicesAreNotLogs_data()
    {
        QTest::addColumn<QString>("device");
        // Reading it would never end a line.
        QTest::newRow("endless zeros") << "/dev/zero";
        // Empty, but no more a log than the others.
        QTest::newRow("the null device") << "/dev/null";
    }
    void devicesAreNotLogs()
    {
        QFETCH(QString, device);
        // The paths are Unix ones, so the rows skip where the system has no such device.
        if (!QFileInfo::exists(device))
            QSKIP("no such device here");
        QCOMPARE(errorOf([&] { rt::openInput(1, device); }), int(rt::PathFileAccessError));
        QCOMPARE(rt::freeFile(), std::int16_t(1));
    }

    void readOnlyTargetIsKept_data()
    {
        // On Windows each of these is the file's read-only attribute.
        using P = QFileDevice;
        QTest::addColumn<QFileDevice::Permissions>("mode");
        QTest::newRow("read-only for everyone")
            << (P::ReadOwner | P::ReadUser | P::ReadGroup | P::ReadOther);
        QTest::newRow("readable by the owner only") << (P::ReadOwner | P::ReadUser);
#ifdef Q_OS_UNIX
        // Windows has no file that the owner may not even read.
        QTest::newRow("no permissions at all") << QFileDevice::Permissions();
#endif
    }
    void readOnlyTargetIsKept()
    {
        QFETCH(QFileDevice::Permissions, mode);
        const QString out = path("out.txt");
        const QByteArray old("old\r\n");
        writeFile(out, old);
        QVERIFY(QFile::setPermissions(out, mode));
        // Also as root, who may write anyway: the flag is the owner's word.
        QCOMPARE(errorOf([&] { rt::openOutput(1, out); }), int(rt::PathFileAccessError));
        QCOMPARE(rt::freeFile(), std::int16_t(1));
        // Access is given back before reading, as the row without permissions would otherwise
        // leave the file unreadable to its owner.
        QVERIFY(QFile::setPermissions(out, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        QCOMPARE(readFile(out), old);
        QCOMPARE(folderEntries(), QStringList {"out.txt"});
    }

    // Discard has to drop the new content whether or not anything was written, and for input it
    // simply ends the reading. The new-file row has no old content to keep, so there the target
    // must not appear at all.
    void discardKeepsOldFile_data()
    {
        QTest::addColumn<int>("openAs");  // 1 input, 2 output, 3 output of a new file
        QTest::addColumn<int>("lines");   // written before the discard
        QTest::newRow("output with lines written") << 2 << 3;
        QTest::newRow("output with nothing written") << 2 << 0;
        QTest::newRow("new file with lines written") << 3 << 2;
        QTest::newRow("input") << 1 << 0;
    }
    void discardKeepsOldFile()
    {
        QFETCH(int, openAs);
        QFETCH(int, lines);
        const QString out = path("out.txt");
        const QByteArray old("old one\r\nold two\r\n");
        if (openAs != 3)
            writeFile(out, old);
        // Another file stays open under its own number.
        rt::openInput(1, existing());
        if (openAs == 1)
            rt::openInput(2, out);
        else
            rt::openOutput(2, out);
        for (int i = 0; i < lines; ++i)
            rt::printLine(2, QStringLiteral("new"));
        rt::discard(2);
        // Number 1 is still open, so 2 is the lowest free number only if discard gave it back.
        QCOMPARE(rt::freeFile(), std::int16_t(2));
        if (openAs == 3) {
            QVERIFY(!QFileInfo::exists(out));
            QCOMPARE(folderEntries(), QStringList {"in.txt"});
        } else {
            QCOMPARE(readFile(out), old);
            QCOMPARE(folderEntries(), (QStringList {"in.txt", "out.txt"}));
        }
        // To close(), a discarded number is the same as one never opened.
        QCOMPARE(errorOf([] { rt::close(2); }), int(rt::BadFileNameOrNumber));
        // Reading "one" shows that the other file is still open and at its first line.
        QCOMPARE(rt::lineInput(1), QStringLiteral("one"));
    }

    // Unlike close(), which reports BadFileNameOrNumber for 7, 0 and 256, discard accepts a number
    // without a file and leaves the other files alone. Cleanup code can call it without knowing
    // whether the open succeeded.
    void discardOfNoFileIsHarmless_data()
    {
        QTest::addColumn<int>("fileNo");
        QTest::newRow("a number never opened") << 7;
        QTest::newRow("number 0") << 0;
        QTest::newRow("a negative number") << -1;
        QTest::newRow("number 256") << 256;
    }
    void discardOfNoFileIsHarmless()
    {
        QFETCH(int, fileNo);
        rt::openInput(1, existing());
        rt::discard(static_cast<std::int16_t>(fileNo));
        QCOMPARE(rt::freeFile(), std::int16_t(2));
        QCOMPARE(rt::lineInput(1), QStringLiteral("one"));
    }

    void readLines()
    {
        // Three lines: one with bytes beyond ASCII, an empty one, and one that stops at the end of
        // the file without a line end. The last still counts as a line, and eof() turns true only
        // after it.
        writeFile(path("in.txt"), "caf\xc3\xa9\r\n\r\nlast");
        rt::openInput(1, path("in.txt"));
        QVERIFY(!rt::eof(1));
        // Decoded by Qt in the same way, so the expectation holds on whatever code page the system
        // uses.
        QCOMPARE(rt::lineInput(1), QString::fromLocal8Bit("caf\xc3\xa9"));
        QCOMPARE(rt::lineInput(1), QString());
        QCOMPARE(rt::lineInput(1), QStringLiteral("last"));
        QVERIFY(rt::eof(1));
        // Reading on at the end raises an error instead of returning an empty line, which could
        // not be told from the real empty line above.
        QCOMPARE(errorOf([] { rt::lineInput(1); }), int(rt::InputPastEndOfFile));
    }

    void emptyFileIsAtEndAtOnce()
    {
        writeFile(path("in.txt"), {});
        rt::openInput(1, path("in.txt"));
        QVERIFY(rt::eof(1));
    }

    void writeLines_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("plain") << QStringList {"one", "two"};
        // Three empty lines must give three line ends, 6 bytes in all.
        QTest::newRow("empty lines") << QStringList {"", "", ""};
        QTest::newRow("blanks kept") << QStringList {"  a  ", "\t"};
        QTest::newRow("non-ASCII") << QStringList {QStringLiteral("Gr\u00fc\u00dfe"), "x"};
        // Opening and closing without a line still replaces the old content, here with an empty
        // file.
        QTest::newRow("nothing") << QStringList {};
    }
    void writeLines()
    {
        QFETCH(QStringList, lines);
        const QString out = path("out.txt");
        writeFile(out, "old\r\n");
        rt::openOutput(1, out);
        QByteArray expected;
        for (const QString& line : lines) {
            rt::printLine(1, line);
            expected += line.toLocal8Bit() + "\r\n";
        }
        // Nothing reaches the file before close: it is replaced in one step.
        QCOMPARE(readFile(out), QByteArray("old\r\n"));
        rt::close(1);
        QCOMPARE(readFile(out), expected);
        QCOMPARE(folderEntries(), QStringList {"out.txt"});
    }

    void writeBytesAsTheyAre()
    {
        // No code page and no line end: LF lines, a CR alone and bytes that are no UTF-8.
        const QString out = path("out.txt");
        // The NUL is added as a single char because a QByteArray made from a plain literal stops
        // at the first NUL. The total is 16 bytes.
        const QByteArray bytes = QByteArray("one\ntwo\r\xff\xfe") + '\0' + "three";
        writeFile(out, "old\r\n");
        rt::openOutput(1, out);
        // Split after "one\n", so the two calls also show that nothing is put between the pieces.
        rt::printBytes(1, bytes.left(4));
        rt::printBytes(1, bytes.mid(4));
        QCOMPARE(readFile(out), QByteArray("old\r\n"));
        rt::close(1);
        QCOMPARE(readFile(out), bytes);
        // Written through the same fault device as a line.
        writeFile(out, "old\r\n");
        rt::openOutput(1, out);
        // The count is in writes: "a\n" is the first and passes, "b\n" is the second and fails.
        rt::testing::failWriteAfter(2);
        rt::printBytes(1, "a\n");
        QCOMPARE(errorOf([] { rt::printBytes(1, "b\n"); }), int(rt::DeviceIoError));
        // The close reports the earlier failure again but still frees the number. That is why the
        // next write gets BadFileNameOrNumber and no longer DeviceIoError.
        QCOMPARE(errorOf([] { rt::close(1); }), int(rt::DeviceIoError));
        QCOMPARE(readFile(out), QByteArray("old\r\n"));
        QCOMPARE(errorOf([] { rt::printBytes(1, "c\n"); }), int(rt::BadFileNameOrNumber));
    }

    void createsMissingFile()
    {
        rt::openOutput(1, path("new.txt"));
        rt::printLine(1, QStringLiteral("x"));
        rt::close(1);
        QCOMPARE(readFile(path("new.txt")), QByteArray("x\r\n"));
    }

    void failedWriteKeepsOldFile_data()
    {
        QTest::addColumn<int>("failAt");
        QTest::newRow("first line") << 1;
        QTest::newRow("second line") << 2;
        QTest::newRow("fifth line") << 5;
    }
    void failedWriteKeepsOldFile()
    {
        QFETCH(int, failAt);
        const QString out = path("out.txt");
        const QByteArray old("old one\r\nold two\r\n");
        writeFile(out, old);
        rt::openOutput(1, out);
        rt::testing::failWriteAfter(failAt);
        // Writes the lines before the failing one: for failAt 5 four lines succeed and the fifth,
        // below, raises the error. For failAt 1 the loop does nothing.
        for (int i = 1; i < failAt; ++i)
            rt::printLine(1, QStringLiteral("new"));
        QCOMPARE(errorOf([] { rt::printLine(1, QStringLiteral("new")); }), int(rt::DeviceIoError));
        // The file that missed a line takes no more and never replaces the old one.
        QCOMPARE(errorOf([] { rt::printLine(1, QStringLiteral("more")); }), int(rt::DeviceIoError));
        // This is where the old file would be replaced, so the close has to remember the failed
        // line, give up the new content and remove its temporary file.
        QCOMPARE(errorOf([] { rt::close(1); }), int(rt::DeviceIoError));
        QCOMPARE(readFile(out), old);
        QCOMPARE(rt::freeFile(), std::int16_t(1));
        QCOMPARE(folderEntries(), QStringList {"out.txt"});
    }

    // Here the writes succeed and the last step fails, when the new file should take its place.
    // The number must be free afterwards, or a caller could not open it again.
    void failedCommitFreesNumber()
    {
#ifdef Q_OS_WIN
        // Another program holds the old file open, so the new one cannot take its place.
        const QString out = path("out.txt");
        writeFile(out, "old\r\n");
        QFile holder(out);
        QVERIFY(holder.open(QIODevice::ReadOnly));
        rt::openOutput(1, out);
        rt::printLine(1, QStringLiteral("x"));
        QCOMPARE(errorOf([] { rt::close(1); }), int(rt::PathFileAccessError));
        QCOMPARE(rt::freeFile(), std::int16_t(1));
        holder.close();
        QCOMPARE(readFile(out), QByteArray("old\r\n"));
        QCOMPARE(folderEntries(), QStringList {"out.txt"});
#else
        // The folder vanishes before close, so the new file cannot be put in place. (Windows
        // removes no folder with an open file in it.)
        const QString folder = path("sub");
        QDir().mkpath(folder);
        rt::openOutput(1, folder + QStringLiteral("/out.txt"));
        rt::printLine(1, QStringLiteral("x"));
        QDir(folder).removeRecursively();
        // Any error will do here; the test does not fix which one is reported for a folder that
        // has vanished.
        QVERIFY(errorOf([] { rt::close(1); }) != 0);
        QCOMPARE(rt::freeFile(), std::int16_t(1));
        // The close must not bring the folder back in order to save the file.
        QVERIFY(!QFileInfo::exists(folder));
#endif
    }

    // Unlike close(), closeAll() puts no output in place: out.txt keeps its old line and fresh.txt
    // never appears. The files open for input are closed with the rest, so eof(1) then fails.
    void closeAllDiscardsOutput()
    {
        const QString out = path("out.txt");
        writeFile(out, "old\r\n");
        rt::openInput(1, existing());
        rt::openOutput(2, out);
        rt::printLine(2, QStringLiteral("new"));
        rt::openOutput(3, path("fresh.txt"));
        rt::closeAll();
        QCOMPARE(readFile(out), QByteArray("old\r\n"));
        QVERIFY(!QFileInfo::exists(path("fresh.txt")));
        QCOMPARE(rt::freeFile(), std::int16_t(1));
        QCOMPARE(errorOf([] { rt::eof(1); }), int(rt::BadFileNameOrNumber));
        QCOMPARE(folderEntries(), (QStringList {"in.txt", "out.txt"}));
    }

    void readerGivesRawBytes()
    {
        // The length is given because the literal contains a NUL: the bytes are FF, 00, 'x' and
        // LF.
        writeFile(path("in.txt"), QByteArray("\xff\0x\n", 4));
        rt::openInput(1, path("in.txt"));
        // The view does not own its bytes, so they are copied for the comparison before the reader
        // is used again. Its length is 3: the NUL does not end the line, and the LF is not part of
        // it.
        const std::string_view line = rt::reader(1).readLine();
        QCOMPARE(QByteArray(line.data(), qsizetype(line.size())), QByteArray("\xff\0x", 3));
        QVERIFY(rt::eof(1));
    }

    void bytesComeBackUnchanged_data()
    {
        // What the bytes read as depends on the system code page: UTF-8 on Linux, usually an
        // 8-bit code page such as Windows-1252 on Windows. Empty: not checked there.
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("utf8");
        QTest::addColumn<QString>("windows1252");
        QTest::newRow("empty") << QByteArray() << QString() << QString();
        QTest::newRow("valid text")
            << QByteArray("Gr\xC3\xBC\xC3\x9F\xE2\x82\xAC")
            << QStringLiteral("Gr\u00fc\u00df\u20ac")
            << QStringLiteral("Gr\u00c3\u00bc\u00c3\u0178\u00e2\u201a\u00ac");
        // Valid input may contain U+FFFD, so finding it in decoded text does not prove that a byte
        // was bad.
        QTest::newRow("a replacement character itself") << QByteArray(
            "\xEF\xBF\xBD") << QStringLiteral("\ufffd") << QStringLiteral("\u00ef\u00bf\u00bd");
        // In UTF-8, E9 starts a sequence of three bytes, but the text ends right after it.
        QTest::newRow("an 8-bit code page")
            << QByteArray("Caf\xE9") << QString() << QStringLiteral("Caf\u00e9");
        // C3 announces a second byte, which '(' cannot be. The '(' must survive as a character of
        // its own.
        QTest::newRow("a lead byte before ASCII")
            << QByteArray("\xC3(") << QString() << QStringLiteral("\u00c3(");
        // Read as UTF-8 without a check for surrogates this gives U+DC80, the escape for a stray
        // byte 80. Three bytes would then come back as one.
        QTest::newRow("an encoded surrogate")
            << QByteArray("\xED\xB2\x80") << QString() << QString();
        // The bits add up to 0x110000, one more than the highest code point.
        QTest::newRow("beyond U+10FFFF")
            << QByteArray("\xF4\x90\x80\x80") << QString() << QString();
        // 254 bytes in rising order. CR and LF are left out because the test also writes the bytes
        // as a single line.
        QTest::newRow("every byte but the line ends") << [] {
            QByteArray all;
            for (int b = 0; b < 256; ++b)
                if (b != '\r' && b != '\n')
                    all.append(char(b));
            return all;
        }() << QString() << QString();
        // Given with its length, since the NUL is part of the data and must not be dropped as a
        // terminator.
        QTest::newRow("a trailing NUL") << QByteArray("x\0", 2) << QStringLiteral("x") + QChar(0)
                                        << QStringLiteral("x") + QChar(0);
        // Valid characters beside bytes that are not text: the characters read as themselves
        // (a name box shows them), only the stray bytes as escapes U+DC80 to U+DCFF.
        QTest::newRow("a guard emoji before a stray byte")
            << QByteArray("guard \xF0\x9F\x92\x82 \xFF")
            << QStringLiteral("guard \U0001F482 ") + QChar(0xDCFF)
            << QStringLiteral("guard \u00f0\u0178\u2019\u201a \u00ff");
        QTest::newRow("a stray byte before a guard emoji")
            << QByteArray("\x80guard \xF0\x9F\x92\x82")
            << QChar(0xDC80) + QStringLiteral("guard \U0001F482")
            << QStringLiteral("\u20acguard \u00f0\u0178\u2019\u201a");
        QTest::newRow("umlauts around a lone lead byte")
            << QByteArray("K\xC3\xB6ln \xC3 \xC3\xA9")
            << QStringLiteral("K\u00f6ln ") + QChar(0xDCC3) + QStringLiteral(" \u00e9")
            << QStringLiteral("K\u00c3\u00b6ln \u00c3 \u00c3\u00a9");
        // F2 82 82 82 is U+82082, in UTF-16 the pair D9C8 DC82. Its second half equals the escape
        // for byte 82, and a real escape DC82 follows directly. Going back to bytes, the pair has
        // to be taken as a whole before single units are read as escapes.
        QTest::newRow("plane 8, its low half like an escape, before bad bytes")
            << QByteArray("\xF2\x82\x82\x82\x82\xFF")
            << QStringLiteral("\U00082082") + QChar(0xDC82) + QChar(0xDCFF)
            << QStringLiteral("\u00f2\u201a\u201a\u201a\u201a\u00ff");
    }
    void bytesComeBackUnchanged()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, utf8);
        QFETCH(QString, windows1252);
        const QString decoded = rt::fromBytes(bytes);
        // The code page is told by what it makes of the euro sign's bytes.
        const QString euro = QString::fromLocal8Bit("\xE2\x82\xAC");
        // On a code page that is neither of the two, the text itself goes unchecked and only the
        // way back to bytes is tested.
        if (euro == QStringLiteral("\u20ac") && !utf8.isEmpty())
            QCOMPARE(decoded, utf8);
        if (euro == QStringLiteral("\u00e2\u201a\u00ac") && !windows1252.isEmpty())
            QCOMPARE(decoded, windows1252);
        // On every code page the bytes come back unchanged.
        QCOMPARE(rt::toBytes(decoded), bytes);
        // Written and read as a line, too.
        rt::openOutput(1, path("out.txt"));
        rt::printLine(1, decoded);
        rt::close(1);
        // The file has to hold the original bytes plus the line end, so printLine must turn the
        // escapes back into bytes too.
        QCOMPARE(readFile(path("out.txt")), bytes + "\r\n");
        rt::openInput(1, path("out.txt"));
        QCOMPARE(rt::lineInput(1), decoded);
    }

    void fromLocal8Bit_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("ASCII") << QByteArray("Server 1");
        QTest::newRow("non-ASCII") << QByteArray("\xc3\xa9t\xc3\xa9");
    }
    void fromLocal8Bit()
    {
        QFETCH(QByteArray, bytes);
        // The length is passed along with the pointer, and Qt's own conversion of the same bytes
        // is the reference, which keeps the test independent of the code page.
        QCOMPARE(rt::fromLocal8Bit(std::string_view(bytes.constData(), std::size_t(bytes.size()))),
            QString::fromLocal8Bit(bytes));
    }
};

QTEST_GUILESS_MAIN(TestTextFiles)
#include "tst_textfiles.moc"
