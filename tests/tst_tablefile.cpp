#include "filefaults.h"
#include "fixtures.h"
#include "platform/textfiles.h"
#include "runtime/error.h"
#include "servertable/tablefile.h"
#include "tablefixture.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <new>

// Qt Test runs the private slots as tests, takes a slot named x_data as the source of rows for x,
// and calls cleanup() after each row. A helper has to stay outside that section, or it would be
// run as a test itself.
class TestTableFile : public QObject, protected TableFolder
{
    Q_OBJECT

private:
    // Checks entries 1 to table::Entries against the default texts: entry 3 must be Server3 with
    // the path log3.txt under logs(). Element 0 is left to the caller. A failed QCOMPARE returns
    // from this helper alone, so the caller still runs on.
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
        // A test that stops early may leave its fault armed, and the fault would then strike in
        // the next test.
        rt::testing::failWriteAfter(0);
        rt::testing::failMemoryAfter(0);
        // Closing comes before removing, because Windows may refuse to delete a file that is still
        // open.
        rt::closeAll();
        // readOnlyTableIsKept() leaves the file without write permission, which on Windows can
        // block its removal.
        QFile::setPermissions(cfg(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QFile::remove(cfg());
    }

    // The lists may be shorter than the table: entries past their end get the default texts. The
    // first row gives no texts of its own and so tests the defaults throughout.
    void roundTrip_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("paths");
        QTest::newRow("standard") << QStringList {} << QStringList {};
        // Blanks and tabs belong to the text, so neither save nor load may trim them.
        QTest::newRow("leading and trailing blanks") << QStringList {"  Server A", "Server B  ",
            " ", "\tTab\t"} << QStringList {" /var/log/a.log", "c:\\logs\\b.log  ", "  ", "\t"};
        // An empty text still takes up its line; were it dropped, the lines after it would move up
        // into the wrong entries.
        QTest::newRow("empty names and paths")
            << QStringList {"", "Second", ""} << QStringList {"", "", "/x"};
        // Load must tell labels from data by their position, since here the data reads just like a
        // label.
        QTest::newRow("label texts as data") << QStringList {";Server Name", ";Log file name"}
                                             << QStringList {";Log file name", ";Server Name"};
        QTest::newRow("non-ASCII") << QStringList {QStringLiteral("K\u00f6ln"), "#1"}
                                   << QStringList {QStringLiteral("/srv/\u00e9t\u00e9.log"), "#2"};
    }
    void roundTrip()
    {
        QFETCH(QStringList, names);
        QFETCH(QStringList, paths);
        // The expected bytes come from the fixture and not from table::save, so a mistake made
        // alike in save and load can't cancel itself out.
        const QByteArray expected = tableBytes(logs(), names, paths);
        table::Texts sourceNames, sourceLogs;
        fill(sourceNames, sourceLogs, QStringLiteral("zero"));  // element 0 must stay out
        for (int i = 1; i <= table::Entries; ++i) {
            // The list counts from 0 and the table from 1. With three names given, entry 3 takes
            // names[2] and entry 4 falls back to Server4.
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
        // The saved tables held a "zero" text in element 0. Empty strings here show that it did
        // not travel through the file and that load left element 0 alone.
        QCOMPARE(loadedNames(0), QString());
        QCOMPARE(loadedLogs(0), QString());
        // freeFile() gives the lowest number not in use, so 1 means that save and load have both
        // given theirs back.
        QCOMPARE(rt::freeFile(), std::int16_t(1));
        // A temporary file left by the save would show up as a second entry.
        QCOMPARE(folderEntries(), QStringList {"Setup2.cfg"});
    }

    // Each row is a different spelling of the same table, and loadVariants() expects the default
    // texts from every one of them.
    void loadVariants_data()
    {
        QTest::addColumn<QByteArray>("content");
        const QByteArray standard = tableBytes(logs());
        QList<QByteArray> lines = splitLines(standard);
        lines.removeLast();  // after the last CR LF
        QTest::newRow("standard") << standard;
        QTest::newRow("lines after the 160th ignored")
            << standard + "junk\r\n;Log file name\r\nmore junk";
        // Cuts the two bytes CR LF at the end. The last name is then ended by the end of the file
        // and must still count as a line.
        QTest::newRow("160th line without line end") << standard.left(standard.size() - 2);
        QList<QByteArray> anyLabels = lines, emptyLabels = lines;
        // Counted from 0, the even lines are the labels; paths and names lie on the odd ones and
        // stay untouched.
        for (qsizetype i = 0; i < lines.size(); i += 2) {
            anyLabels[i] = "label " + QByteArray::number(i) + " with any text";
            emptyLabels[i].clear();
        }
        QTest::newRow("labels of any text") << joinLines(anyLabels);
        QTest::newRow("empty labels") << joinLines(emptyLabels);
        QTest::newRow("LF line ends") << lines.join('\n');
        QTest::newRow("CR line ends") << lines.join('\r');
    }
    // A table written with CR LF ends a line at CR LF only: a lone LF or CR (a hand edit) is
    // part of its line, and shifts no entry. A file without CR LF ends lines as before.
    void lineEndsOfTheFilesOwn_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("line");         // 1 to 160, the line that holds a stray end; 0 none
        QTest::addColumn<QByteArray>("text");  // that line's text
        QList<QByteArray> lines = splitLines(tableBytes(logs()));
        lines.removeLast();
        // Takes a line number counted from 1 and changes a copy, so that one row's stray byte does
        // not get into the next row.
        const auto with = [&](int line, const QByteArray& text) {
            QList<QByteArray> changed = lines;
            changed[line - 1] = text;
            return joinLines(changed);
        };
        QTest::newRow("a lone LF inside entry 5's name")
            << with(20, "Ser\nver5") << 20 << QByteArray("Ser\nver5");
        // The file has LF CR LF here. The first LF belongs to the name, and the pair after it ends
        // the line.
        QTest::newRow("a lone LF ending entry 5's name")
            << with(20, "Server5\n") << 20 << QByteArray("Server5\n");
        QTest::newRow("a lone CR inside entry 7's path")
            << with(26, logs().toUtf8() + "/a\rb.log") << 26 << logs().toUtf8() + "/a\rb.log";
        // A label's text is not kept, so this row shows only that the entries after it do not
        // shift and that save writes the usual label again.
        QTest::newRow("a lone LF in the first label")
            << with(1, ";Log\nfile name") << 1 << QByteArray(";Log\nfile name");
        QTest::newRow("LF line ends only, as a script writes them")
            << lines.join('\n') << 0 << QByteArray();
        // The first CR LF lies where the look for one reads in two steps.
        const QByteArray stray = "Ser\nver5";
        for (const int firstLine : {65534, 65535, 65536}) {
            QList<QByteArray> changed = lines;
            // The long line replaces a label, so its length changes no entry.
            changed[0] = QByteArray(firstLine, 'x');
            changed[19] = stray;
            QTest::addRow("the first CR LF at byte %d", firstLine)
                << joinLines(changed) << 20 << stray;
        }
    }
    void lineEndsOfTheFilesOwn()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, line);
        QFETCH(QByteArray, text);
        writeFile(cfg(), content);
        table::Texts names, logFiles;
        table::load(cfg(), names, logFiles);
        for (int i = 1; i <= table::Entries; ++i) {
            const QString name = QStringLiteral("Server%1").arg(i);
            const QString path = QStringLiteral("%1/log%2.txt").arg(logs()).arg(i);
            QCOMPARE(names(i), line == 4 * i ? QString::fromUtf8(text) : name);
            QCOMPARE(logFiles(i), line == 4 * i - 2 ? QString::fromUtf8(text) : path);
        }
        // Saved again unchanged, every entry keeps its lines; labels are written as always.
        table::save(cfg(), names, logFiles);
        QList<QByteArray> expected = splitLines(tableBytes(logs()));
        expected.removeLast();
        // Only even lines hold entry texts. For a stray byte in a label, and for the file with LF
        // ends, the saved file must equal the default table with CR LF.
        if (line % 2 == 0 && line > 0)
            expected[line - 1] = text;
        QCOMPARE(readFile(cfg()), joinLines(expected));
    }

    void loadVariants()
    {
        QFETCH(QByteArray, content);
        writeFile(cfg(), content);
        table::Texts names, logFiles;
        // Filled beforehand, so that an entry load failed to set would show its old text, and so
        // that element 0 has something to keep.
        fill(names, logFiles, QStringLiteral("before"));
        table::load(cfg(), names, logFiles);
        verifyStandardTable(names, logFiles);
        QCOMPARE(names(0), QStringLiteral("before name 0"));
        QCOMPARE(logFiles(0), QStringLiteral("before log 0"));
        QCOMPARE(rt::freeFile(), std::int16_t(1));
    }

    // Load stores as it reads, and a label passes through the same element as the text after it.
    // After three lines the log element holds its new path, while the name element holds the label
    // ";Server Name". "LOG" stands for the entry's new path, which depends on logs() and is put in
    // by shortFile().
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
        // 158 lines are 39 whole entries of four lines, plus the label and path of entry 40.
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
        // The entry at which the lines ran out. With 158 lines it is entry 40, and the last loop
        // below has nothing left to check; with an empty file it is entry 1.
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
        // Starts at 0, unlike the other loops: a load that finds no file may not touch any
        // element.
        for (int i = 0; i <= table::Entries; ++i) {
            QCOMPARE(names(i), QStringLiteral("before name %1").arg(i));
            QCOMPARE(logFiles(i), QStringLiteral("before log %1").arg(i));
        }
        QCOMPARE(rt::freeFile(), std::int16_t(1));
    }

    // The number is the write that fails, counted by lines of the table. 81 is 4 * 20 + 1, the
    // first label of entry 21, so twenty whole entries come before it.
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
        // The new texts differ from the old ones, so a file that was partly replaced can't pass
        // for the old table.
        fill(names, logFiles, QStringLiteral("new"));
        rt::testing::failWriteAfter(failAt);
        QCOMPARE(errorOf([&] { table::save(cfg(), names, logFiles); }), int(rt::DeviceIoError));
        QCOMPARE(readFile(cfg()), old);
        QCOMPARE(rt::freeFile(), std::int16_t(1));
        // The failed save must also take away whatever it had written beside the table.
        QCOMPARE(folderEntries(), QStringList {"Setup2.cfg"});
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
        // The exception must come out of save as std::bad_alloc and not be turned into a runtime
        // error number, and the clean-up checked below must happen on that way out too.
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
        // Without write permission for anyone. cleanup() gives it back to the owner before it
        // removes the file.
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
        // The table in memory held "new name 1" until now, so this text can only have come from
        // the file.
        QCOMPARE(names(1), QStringLiteral("Server1"));
    }

    void saveIntoMissingFolder()
    {
        const QString path = m_dir.filePath(QStringLiteral("nofolder/Setup2.cfg"));
        table::Texts names, logFiles;
        QCOMPARE(errorOf([&] { table::save(path, names, logFiles); }), int(rt::PathNotFound));
        // The save reports the missing folder and must not create it.
        QVERIFY(!QFileInfo::exists(m_dir.filePath(QStringLiteral("nofolder"))));
        QCOMPARE(rt::freeFile(), std::int16_t(1));
    }

    void numbersInUseElsewhere()
    {
        // The table takes the lowest free number and gives it back; others stay open.
        const QString other = m_dir.filePath(QStringLiteral("other.txt"));
        writeFile(other, "first\r\nsecond\r\n");
        writeFile(cfg(), tableBytes(logs()));
        // Takes number 1, so load and save have to work with another number.
        rt::openInput(1, other);
        table::Texts names, logFiles;
        table::load(cfg(), names, logFiles);
        table::save(cfg(), names, logFiles);
        verifyStandardTable(names, logFiles);
        // Number 1 is still in use and the table's number is free again, which makes 2 the lowest.
        QCOMPARE(rt::freeFile(), std::int16_t(2));
        // The first line is still the next one to read, so the table's calls neither closed number
        // 1 nor moved its position.
        QCOMPARE(rt::lineInput(1), QStringLiteral("first"));
        rt::close(1);
        QFile::remove(other);
    }

    void saveWhileTableHeldOpen()
    {
        // The program's own number 1 reads the table while it is saved. Its reader shares the
        // file's deletion, so on every platform the new file takes the old one's place and the
        // reader goes on in the old one. (Another program that shares nothing makes the save
        // fail on Windows: tst_faults.)
        const QByteArray old = tableBytes(logs());
        writeFile(cfg(), old);
        rt::openInput(1, cfg());
        table::Texts names, logFiles;
        fill(names, logFiles, QStringLiteral("new"));
        QCOMPARE(errorOf([&] { table::save(cfg(), names, logFiles); }), 0);
        QVERIFY(readFile(cfg()) != old);
        QCOMPARE(rt::freeFile(), std::int16_t(2));
#ifndef Q_OS_WIN
        QCOMPARE(folderEntries(), QStringList {"Setup2.cfg"});
#endif
        // The label is the same in both files; it is the path on the second line that tells them
        // apart, since the new file has "new log 1" there.
        QCOMPARE(rt::lineInput(1), QStringLiteral(";Log file name"));
        QCOMPARE(rt::lineInput(1), QStringLiteral("%1/log1.txt").arg(logs()));
        rt::close(1);
        // Windows removes the old file when its last reader closes it.
        QCOMPARE(folderEntries(), QStringList {"Setup2.cfg"});
        // Saved again with no reader.
        table::save(cfg(), names, logFiles);
        table::Texts loadedNames, loadedLogs;
        table::load(cfg(), loadedNames, loadedLogs);
        QCOMPARE(loadedNames(1), QStringLiteral("new name 1"));
        QCOMPARE(loadedLogs(table::Entries), QStringLiteral("new log %1").arg(table::Entries));
    }
};

// Needs no window, so the main function runs with a QCoreApplication. The moc file is included
// after the class because a Q_OBJECT class declared in a .cpp file needs its generated code in the
// same unit.
QTEST_GUILESS_MAIN(TestTableFile)
#include "tst_tablefile.moc"
