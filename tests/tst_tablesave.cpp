/*
 * Runs table::save and table::saveEntry against real conditions of the operating system, and
 * checks the bytes, the identity of the file and what else lies in its folder. Where a test needs
 * fewer rights or a second program, it forks a child that makes the save and hands its error
 * number back as exit status, while the parent does the checking. PausingServices shows whether a
 * save waited for a lock and lets the other side finish at that moment. Tests a platform can't run
 * skip themselves, and cleanup() removes cfg() after each row.
 */
#include "filefaults.h"
#include "fileroom.h"
#include "fixtures.h"
#include "platform/replacefile.h"
#include "platform/textfiles.h"
#include "runtime/error.h"
#include "servertable/tablefile.h"
#include "services/services.h"
#include "tablefixture.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <cstdlib>
#include <functional>

#ifdef Q_OS_WIN
#include "platform/filelock.h"

#include <windows.h>
#endif

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

// What a save does around the table's bytes: a full disk, a folder that may not be written,
// the owner of the file, another program saving at the same time.

namespace {

#ifdef Q_OS_UNIX
// Entries long enough that the table is several write buffers long.
void fillLong(table::Texts& names, table::Texts& logs, int length)
{
    // With length 5, entry 3 gets /srv/ppppp/log3.txt. A length of 1000 makes the paths of the 40
    // entries alone more than 40 000 bytes; a length of 0 leaves two slashes in a row. Element 0
    // stays empty.
    for (int i = 1; i <= table::Entries; ++i) {
        names(i) = QStringLiteral("Server %1").arg(i);
        logs(i) = QStringLiteral("/srv/%1/log%2.txt").arg(QString(length, QLatin1Char('p'))).arg(i);
    }
}

#endif

// Gives the file a second name; false when the file system cannot.
bool hardLink(const QString& existing, const QString& link)
{
#ifdef Q_OS_WIN
    // CreateHardLinkW takes the new name first and the existing one second, the other way round
    // from link() below. It returns nonzero on success, where link() returns 0.
    return CreateHardLinkW(reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(link).utf16()),
        reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(existing).utf16()), nullptr);
#else
    return ::link(QFile::encodeName(existing).constData(), QFile::encodeName(link).constData())
        == 0;
#endif
}

// Services for a save that waits for a lock: its first pause runs atFirstPause, which lets the
// other program finish.
class PausingServices final : public rt::Services
{
public:
    explicit PausingServices(std::function<void()> atFirstPause)
        : m_atFirstPause(std::move(atFirstPause))
    {
    }
    QDateTime now() override { return {}; }
    // This clock moves only when a pause is asked for, so waiting by it costs a test no real time.
    double monotonic() override { return m_clock; }
    void sleep(double seconds) override
    {
        // Counted before the early return, so that later pauses move the clock as well, though
        // they no longer run the callback.
        m_clock += seconds;
        if (m_paused)
            return;
        // Set before the call, so that a pause made from within the callback returns at once and
        // does not run it a second time.
        m_paused = true;
        m_atFirstPause();
    }
    void pumpEvents() override { }
    // A wait that serves the window pauses as well.
    void pumpEventsFor(double seconds) override { sleep(seconds); }
    rt::InputAnswer inputBox(const QString&, const QString&, const QString&) override
    {
        return {QString(), true};
    }
    void messageBox(const QString&, const QString&) override { }
    bool question(const QString&, const QString&) override { return false; }
    void beep() override { }
    QString openDocument(QWidget*, const QString&) override { return {}; }
    // Must not return, as [[noreturn]] promises. _Exit ends the process without destructors or
    // exit handlers.
    [[noreturn]] void end(int status) override { std::_Exit(status); }
    // False after a save means that it went ahead without waiting.
    bool paused() const { return m_paused; }

private:
    std::function<void()> m_atFirstPause;
    // In seconds, the sum of the pauses asked for so far.
    double m_clock = 0;
    bool m_paused = false;
};

}  // namespace

// QSKIP returns from the test at run time only, so code for another platform also has to sit
// behind #else, where it is not compiled.
class TestTableSave : public QObject, protected TableFolder
{
    Q_OBJECT

private slots:
    // A test that changes modes or attributes, or makes files besides cfg(), has to undo that
    // itself.
    void cleanup()
    {
        rt::closeAll();
        QFile::remove(cfg());
    }

    void fullDiskKeepsOldFile_data()
    {
        QTest::addColumn<qint64>("room");  // bytes a file may hold; negative: short of the table
        const auto buffer = qint64(rt::FileReplacement::BufferSize);
        QTest::newRow("less than the write buffer") << buffer / 4;
        QTest::newRow("between the write buffer and the table") << buffer + 1000;
        // Leaves out just the CR LF of the last name. With -1 only the LF is missing, so the
        // failure comes at the latest possible moment.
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
        // Keeps the rows true to their names. If the table fitted into one buffer, no limit could
        // lie between the buffer and the table.
        QVERIFY(expected.size() > 2 * qsizetype(rt::FileReplacement::BufferSize));
        // A negative room counts back from the end of the table: for a table of 42 000 bytes, -2
        // gives a limit of 41 998.
        const qint64 limit = room >= 0 ? room : expected.size() + room;
        QVERIFY(limit >= 0 && limit < expected.size());
        QCOMPARE(errorWithRoom(limit, [&] { table::save(cfg(), names, logFiles); }),
            int(rt::DeviceIoError));
        QCOMPARE(readFile(cfg()), old);
        QCOMPARE(rt::freeFile(), std::int16_t(1));
        QCOMPARE(folderEntries(), QStringList {"Setup2.cfg"});
        // With room again, the same save goes through.
        table::save(cfg(), names, logFiles);
        QCOMPARE(readFile(cfg()), expected);
#endif
    }

    // No new file can be made in such a folder, so the save has to write into the existing one
    // and, when that fails, put the old content back.
    void readOnlyFolderSavesInPlace_data()
    {
        QTest::addColumn<int>("length");   // of each path of the new table
        QTest::addColumn<qint64>("room");  // file size limit; 0 none, negative short of the table
        QTest::addColumn<int>("fileMode");
        QTest::addColumn<int>("error");
        QTest::newRow("a longer table") << 500 << qint64(0) << 0666 << 0;
        // The old paths have 250 letters and these none, so the old file's tail must be cut off.
        QTest::newRow("a shorter table") << 0 << qint64(0) << 0666 << 0;
        // The old table is over 10 000 bytes and the new one over 20 000, so a limit of 8000 lies
        // inside the old content. The limit of the next row lies past the old end, one byte short
        // of the new table.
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
        // The extra lines belong to the old content too: a successful save must drop them, and a
        // failed one must leave them in place.
        const QByteArray old = bytesOf(oldNames, oldLogs) + "lines past the table\r\n";
        writeFile(table, old);
        struct stat before
        {
        };
        QCOMPARE(::stat(QFile::encodeName(table).constData(), &before), 0);
        // Set outright, since the umask may have reduced the mode at creation. The child may run
        // as another user than the file's owner and still has to write it.
        QCOMPARE(::chmod(QFile::encodeName(table).constData(), mode_t(fileMode)), 0);
        // QTemporaryDir makes its folder for the owner alone, and a child with another user id
        // could not pass through it.
        QCOMPARE(::chmod(QFile::encodeName(m_dir.path()).constData(), 0755), 0);
        QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 0555), 0);
        table::Texts names, logFiles;
        fillLong(names, logFiles, length);
        const QByteArray expected = bytesOf(names, logFiles);

        // Giving up root can't be undone within a process, so a child does it. The parent keeps
        // its rights for the checks and for clearing up.
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            // The group goes first, because setgid() would no longer be allowed once the user id
            // is changed. A process that is not root keeps its identity, as mode 0555 stops it
            // anyway. Status 97 reports that the change failed.
            if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
                ::_exit(97);
            // Three cases: 8000 is taken as it is, -1 becomes one byte less than the new table,
            // and 0 means no limit.
            const qint64 limit = room > 0 ? room : room < 0 ? expected.size() + room : 0;
            // The child leaves by _exit(), so destructors and exit handlers do not run in it and
            // the temporary folder stays for the parent. The error number becomes the exit status,
            // of which eight bits arrive.
            const auto save = [&] { table::save(table, names, logFiles); };
            ::_exit(limit > 0 ? errorWithRoom(limit, save) : errorOf(save));
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        ::chmod(QFile::encodeName(folder).constData(), 0755);
        ::chmod(QFile::encodeName(m_dir.path()).constData(), 0700);
        // The folders got their modes back before the result is checked, so that a failing check
        // can still be cleared up after.
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), error);
        QCOMPARE(readFile(table), error == 0 ? expected : old);
        // Hidden files are listed too, so that a leftover whose name starts with a dot is noticed.
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList {"Setup2.cfg"});
        struct stat after
        {
        };
        QCOMPARE(::stat(QFile::encodeName(table).constData(), &after), 0);
        // The same inode shows that the file was written in place and not replaced, after a failed
        // save as well.
        QCOMPARE(after.st_ino, before.st_ino);
        // cleanup() removes cfg() only, and the next row needs a fresh file under this name.
        QVERIFY(QFile::remove(table));
#endif
    }

    // The numeric ids need no matching accounts, since chown() takes any number from root.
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
        // Every row sets at least a group, so without root the whole test is skipped.
        if ((owner != -1 || group != -1) && ::geteuid() != 0)
            QSKIP("only root gives a file to another owner or group");
        writeFile(cfg(), tableBytes(QStringLiteral("/old")));
        const QByteArray name = QFile::encodeName(cfg());
        // A value of -1, cast to uid_t, tells chown() to leave the owner unchanged.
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
        // The mask drops the file type from st_mode and keeps the permission bits together with
        // set-user-ID, set-group-ID and sticky.
        QCOMPARE(int(after.st_mode & 07777), mode);
        // Compared with the file's state before the save and not with the row, where the owner may
        // be -1.
        QCOMPARE(after.st_uid, before.st_uid);
        QCOMPARE(after.st_gid, before.st_gid);
        QCOMPARE(readFile(cfg()), bytesOf(names, logFiles));
#endif
    }

    void saveKeepsAttributes_data()
    {
        QTest::addColumn<int>("attributes");
#ifdef Q_OS_WIN
        QTest::newRow("hidden") << int(FILE_ATTRIBUTE_HIDDEN);
        QTest::newRow("hidden and system") << int(FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
#endif
    }
    void saveKeepsAttributes()
    {
#ifndef Q_OS_WIN
        QSKIP("Windows file attributes");
#else
        QFETCH(int, attributes);
        writeFile(cfg(), tableBytes(QStringLiteral("/old")));
        const std::wstring name = QDir::toNativeSeparators(cfg()).toStdWString();
        QVERIFY(SetFileAttributesW(name.c_str(), DWORD(attributes)));
        // Read back, because a file system may accept the call and still not keep the attributes.
        if ((GetFileAttributesW(name.c_str()) & DWORD(attributes)) != DWORD(attributes))
            QSKIP("the file system keeps no such attributes");
        table::Texts names, logFiles;
        fill(names, logFiles, QStringLiteral("new"));
        table::save(cfg(), names, logFiles);
        // Only the row's own bits are compared; others, such as the archive bit, may be set as
        // well.
        QCOMPARE(int(GetFileAttributesW(name.c_str()) & DWORD(attributes)), attributes);
        QCOMPARE(readFile(cfg()), bytesOf(names, logFiles));
        QCOMPARE(folderEntries(), QStringList {"Setup2.cfg"});
        // Returns the file to ordinary attributes before cleanup() removes it.
        QVERIFY(SetFileAttributesW(name.c_str(), FILE_ATTRIBUTE_NORMAL));
#endif
    }

    // For a symbolic link the save must replace the file at its end and leave the link alone. For
    // a hard link it must write into the shared file, as a replacement would separate the two
    // names.
    void saveKeepsLinksLinked_data()
    {
        QTest::addColumn<QString>("link");  // how the table's name leads to the file
        QTest::newRow("a symbolic link beside its file") << "symbolic, same folder";
        QTest::newRow("a relative symbolic link into another folder") << "symbolic, relative";
        QTest::newRow("an absolute symbolic link") << "symbolic, absolute";
        QTest::newRow("a chain of two symbolic links") << "symbolic, chain";
        QTest::newRow("a second hard link") << "hard";
    }
    void saveKeepsLinksLinked()
    {
        QFETCH(QString, link);
        const bool symbolic = link.startsWith(QLatin1String("symbolic"));
#ifndef Q_OS_UNIX
        if (symbolic)
            QSKIP("Qt makes shortcuts, not symbolic links, here");
#endif
        // The file the table's name leads to, and the folder it lies in.
        const QString other = m_dir.filePath(QStringLiteral("shared"));
        QVERIFY(QDir().mkpath(other));
        // In the first row the real file lies beside cfg(); in the others it lies in the folder
        // "shared", so that a save working in the link's folder would be noticed.
        const QString file = link == QLatin1String("symbolic, same folder")
            ? m_dir.filePath(QStringLiteral("real.cfg"))
            : other + QStringLiteral("/real.cfg");
        writeFile(file, tableBytes(QStringLiteral("/old")));
        // A relative target is resolved from the folder the link lies in, so "real.cfg" means the
        // file beside cfg().
        if (link == QLatin1String("symbolic, same folder"))
            QVERIFY(QFile::link(QStringLiteral("real.cfg"), cfg()));
        else if (link == QLatin1String("symbolic, relative"))
            QVERIFY(QFile::link(QStringLiteral("shared/real.cfg"), cfg()));
        else if (link == QLatin1String("symbolic, absolute"))
            QVERIFY(QFile::link(file, cfg()));
        else if (link == QLatin1String("symbolic, chain")) {
            // The way leads from cfg() to shared/middle.cfg and on to shared/real.cfg. A save that
            // followed one step only would replace the middle link.
            QVERIFY(QFile::link(file, other + QStringLiteral("/middle.cfg")));
            QVERIFY(QFile::link(QStringLiteral("shared/middle.cfg"), cfg()));
        } else if (!hardLink(file, cfg()))
            QSKIP("no hard links on this file system");
        const QString linkText = QFileInfo(cfg()).symLinkTarget();
        QStringList entriesDuringWrite;
        // Lists the real file's folder at the first write, while the save is still under way;
        // afterwards a temporary file would be gone.
        rt::testing::callAtWrite(
            1, [&] { entriesDuringWrite = QDir(QFileInfo(file).path()).entryList(QDir::Files); });
        table::Texts names, logFiles;
        fill(names, logFiles, QStringLiteral("new"));
        table::save(cfg(), names, logFiles);
        // The callback refers to local variables of this test, so it must be taken out before they
        // go.
        rt::testing::callAtWrite(0, {});

        const QByteArray expected = bytesOf(names, logFiles);
        QCOMPARE(readFile(file), expected);
        QCOMPARE(readFile(cfg()), expected);
        if (symbolic) {
            // The name must still be a link with the same target: replacing cfg() itself would
            // have left a plain file here and the old content in the real one.
            QVERIFY(QFileInfo(cfg()).isSymLink());
            QCOMPARE(QFileInfo(cfg()).symLinkTarget(), linkText);
            // The new file was made beside the one it replaced.
            QVERIFY2(entriesDuringWrite.size() > (link == QLatin1String("symbolic, chain") ? 2 : 1),
                qPrintable(entriesDuringWrite.join(u' ')));
        } else {
#ifdef Q_OS_UNIX
            // Both names must still lead to one inode with a link count of 2. If the file had been
            // replaced under one name, the inodes would differ and each count would be 1.
            struct stat a
            {
            }, b {};
            QCOMPARE(::stat(QFile::encodeName(file).constData(), &a), 0);
            QCOMPARE(::stat(QFile::encodeName(cfg()).constData(), &b), 0);
            QCOMPARE(a.st_ino, b.st_ino);
            QCOMPARE(a.st_nlink, nlink_t(2));
#endif
        }
        // In the first row the real file is listed as well, ahead of Setup2.cfg; otherwise this
        // folder holds just the table's name.
        QCOMPARE(folderEntries(),
            QStringList {link == QLatin1String("symbolic, same folder") ? "real.cfg" : "Setup2.cfg"}
                + (link == QLatin1String("symbolic, same folder") ? QStringList {"Setup2.cfg"}
                                                                  : QStringList {}));
        QStringList others {"real.cfg"};
        if (link == QLatin1String("symbolic, chain"))
            others.prepend(QStringLiteral("middle.cfg"));
        if (link != QLatin1String("symbolic, same folder"))
            QCOMPARE(QDir(other).entryList(QDir::Files | QDir::Hidden | QDir::System), others);
        // cleanup() removes only cfg(). A middle link left behind would make QFile::link() fail
        // when its name is needed again; where there is none, remove() merely returns false.
        QFile::remove(file);
        QFile::remove(other + QStringLiteral("/middle.cfg"));
    }

    void mergeReadOfAnEntrySave_data()
    {
        // What the file holds when an entry's save reads it to merge with: only a file that is
        // no table at all may be replaced by the table in memory; a read that fails says nothing
        // of what the file holds, and must leave it as it is (with another program's edits).
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("exists");
        QTest::addColumn<int>("failingRead");  // 0: none
        QTest::addColumn<int>("error");        // 0: saved from memory
        // The name in entry 5 stands for another program's edit, which would be lost if a failed
        // read led to the file being replaced from memory.
        const QByteArray table = tableBytes(
            QStringLiteral("/theirs"), {"Server1", "Server2", "Server3", "Server4", "Theirs"});
        QTest::newRow("missing") << QByteArray() << false << 0 << 0;
        QTest::newRow("empty") << QByteArray() << true << 0 << 0;
        // Cut in the middle, so it can be read without an error but does not hold all entries.
        QTest::newRow("short") << table.left(table.size() / 2) << true << 0 << 0;
        QTest::newRow("a line too long")
            << QByteArray(table::MaxLineBytes + 10, 'x') + "\r\n" + table << true << 0 << 0;
        QTest::newRow("read fails at once") << table << true << 1 << int(rt::DeviceIoError);
        // The first line is long but ten bytes under the limit, so it is not the reason for the
        // failure. The first read succeeds and the second one fails.
        QTest::newRow("read fails later") << QByteArray(table::MaxLineBytes - 10, 'x') + "\r\n"
                + table << true << 2 << int(rt::DeviceIoError);
    }
    void mergeReadOfAnEntrySave()
    {
        QFETCH(QByteArray, file);
        QFETCH(bool, exists);
        QFETCH(int, failingRead);
        QFETCH(int, error);
        table::Texts names, logFiles;
        fill(names, logFiles, QStringLiteral("mine"));
        // Kept from before the call, to show that a failed save changes nothing in memory and to
        // build the expected file of a successful one.
        const table::Texts namesBefore = names;
        const table::Texts logsBefore = logFiles;
        if (exists)
            writeFile(cfg(), file);
        const table::EntryTexts edit {QStringLiteral("Edited"), QStringLiteral("/srv/edited.log")};

        rt::testing::failReadAt(failingRead);
        // Starts with a value other than Saved, so the check below can't pass on the initial
        // value.
        table::EntrySave saved = table::EntrySave::Changed;
        const int got = errorOf([&] {
            // Entry 2 is passed with the texts it had in memory, the edit, and both whole tables,
            // from which the file is made when there is no table to merge with.
            saved = table::saveEntry(cfg(), 2, {names(2), logFiles(2)}, edit, names, logFiles);
        });
        // Disarmed before the test reads the file itself.
        rt::testing::failReadAt(0);

        QCOMPARE(got, error);
        if (error != 0) {
            QCOMPARE(readFile(cfg()), file);
            for (int i = 1; i <= table::Entries; ++i) {
                QCOMPARE(names(i), namesBefore(i));
                QCOMPARE(logFiles(i), logsBefore(i));
            }
            QCOMPARE(folderEntries(), QStringList {QFileInfo(cfg()).fileName()});
            return;
        }
        QCOMPARE(saved, table::EntrySave::Saved);
        // The table in memory with entry 2 edited, and nothing from the file: in the row "short"
        // none of the paths under /theirs may appear.
        table::Texts expectedNames = namesBefore;
        table::Texts expectedLogs = logsBefore;
        expectedNames(2) = edit.serverName;
        expectedLogs(2) = edit.logFile;
        QCOMPARE(readFile(cfg()), bytesOf(expectedNames, expectedLogs));
    }

    void saveWaitsForAnotherSave()
    {
#ifdef Q_OS_WIN
        // This program read the table; another (here a lock of this program's own) holds the
        // file's lock while it writes its own edit of entry 5 in place, in two steps.
        writeFile(cfg(), tableBytes(logs()));
        table::Texts names, logFiles;
        table::load(cfg(), names, logFiles);
        rt::FileLock held;
        QCOMPARE(held.tryLock(
                     QDir::toNativeSeparators(cfg()).toStdWString(), rt::FileLock::Mode::Exclusive),
            rt::FileLock::Result::Locked);
        // The other program is half-way: a save that read the file now would find too few lines
        // and write its own table over the edit to come.
        writeFile(cfg(), tableBytes(logs()).left(500));
        QStringList theirs {"Server1", "Server2", "Server3", "Server4", "Theirs"};
        // The whole table is written first and the lock given up after it, so the waiting save
        // never gets the lock with half a table in the file.
        PausingServices services([&] {
            writeFile(cfg(), tableBytes(logs(), theirs));
            held.unlock();
        });
        rt::setServices(&services);
        const int error = errorOf([&] {
            table::saveEntry(cfg(), 2, {names(2), logFiles(2)},
                {QStringLiteral("Mine"), QStringLiteral("/srv/mine.log")}, names, logFiles);
        });
        // Taken out before the checks, since a failing one returns and the services object would
        // be gone while still registered.
        rt::setServices(nullptr);
        QVERIFY2(services.paused(), "the save did not wait for the lock");
        QCOMPARE(error, 0);
        // Index 1 is entry 2. The expected file has both edits, "Mine" in entry 2 and "Theirs" in
        // entry 5, which this program's memory did not hold when the save began.
        theirs[1] = QStringLiteral("Mine");
        QStringList paths {
            QStringLiteral("%1/log1.txt").arg(logs()), QStringLiteral("/srv/mine.log")};
        QCOMPARE(readFile(cfg()), tableBytes(logs(), theirs, paths));
#elif !defined(Q_OS_UNIX)
        QSKIP("needs fork() or Windows");
#else
        // This program read the table; another holds the file's lock while it writes its own
        // edit of entry 5 in place, in two steps.
        writeFile(cfg(), tableBytes(logs()));
        table::Texts names, logFiles;
        table::load(cfg(), names, logFiles);
        const int held = ::open(QFile::encodeName(cfg()).constData(), O_RDONLY | O_CLOEXEC);
        QVERIFY(held >= 0);
        // A flock() lock belongs to the open file, which a forked child shares through its copy of
        // the descriptor. The child therefore closes its copy; otherwise the lock would last
        // beyond the parent's close. The lock is advisory, so writeFile() can still write.
        QCOMPARE(::flock(held, LOCK_EX), 0);
        writeFile(cfg(), tableBytes(logs()).left(500));

        // One pipe for each direction, with [0] for reading and [1] for writing. Each side closes
        // the ends it does not use.
        int toParent[2], fromParent[2];
        QCOMPARE(::pipe(toParent), 0);
        QCOMPARE(::pipe(fromParent), 0);
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            ::close(held);  // the lock belongs to the other program, not to this save
            ::close(toParent[0]);
            ::close(fromParent[1]);
            // The first pause tells the parent, over a pipe, and lasts until it answers.
            PausingServices services([&] {
                char w = 'w';
                char answer = 0;
                // The write tells the parent that the save is waiting, and the read blocks until
                // the parent has finished its edit. Status 96 reports a broken pipe conversation.
                if (::write(toParent[1], &w, 1) != 1 || ::read(fromParent[0], &answer, 1) != 1)
                    ::_exit(96);
            });
            // Need not be taken out again, as the child ends by _exit() with the services object
            // still alive.
            rt::setServices(&services);
            ::_exit(errorOf([&] {
                table::saveEntry(cfg(), 2, {names(2), logFiles(2)},
                    {QStringLiteral("Mine"), QStringLiteral("/srv/mine.log")}, names, logFiles);
            }));
        }
        ::close(toParent[1]);
        ::close(fromParent[0]);
        char c = 0;
        // Returns 1 byte when the child pauses. If the child ends without pausing, no writer is
        // left, because the parent has closed its own end, and read() returns 0 instead of
        // blocking for good.
        const bool waited = ::read(toParent[0], &c, 1) == 1;
        QStringList theirs {"Server1", "Server2", "Server3", "Server4", "Theirs"};
        // Completes the edit while the lock is still held; closing the descriptor afterwards
        // releases it, and only then does the child get its answer.
        writeFile(cfg(), tableBytes(logs(), theirs));
        ::close(held);
        // If the child never paused it may have ended already, and writing to a pipe without a
        // reader would kill this process with SIGPIPE.
        if (waited)
            QCOMPARE(::write(fromParent[1], "g", 1), ssize_t(1));
        ::close(fromParent[1]);
        ::close(toParent[0]);
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        // Checked only after waitpid(), so that the child has been collected even when this fails.
        QVERIFY2(waited, "the save did not wait for the lock");
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 0);
        // As on Windows above, the file must hold both edits: entry 2 from the child and entry 5
        // from the parent.
        theirs[1] = QStringLiteral("Mine");
        QStringList paths {
            QStringLiteral("%1/log1.txt").arg(logs()), QStringLiteral("/srv/mine.log")};
        QCOMPARE(readFile(cfg()), tableBytes(logs(), theirs, paths));
#endif
    }
};

QTEST_GUILESS_MAIN(TestTableSave)
#include "tst_tablesave.moc"
