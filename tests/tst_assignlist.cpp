// The slot list of the command line, read on its own.
#include "window/assignlist.h"

#include <QTest>

using Entries = QList<int>;

// Feeds one text per row to parseAssignList() and checks either the eight entries or the refusal,
// with no window involved.
class TestAssignList : public QObject
{
    Q_OBJECT

private slots:
    void lists_data();
    void lists();
};

void TestAssignList::lists_data()
{
    // clang-format off
    QTest::addColumn<QString>("text");
    QTest::addColumn<Entries>("entries");  // slots 1 to 8; empty when refused
    // This column alone decides which branch of lists() runs; the entries of a refused row are not
    // looked at.
    QTest::addColumn<QString>("error");    // a part of the refusal; empty when accepted

    QTest::newRow("eight entries")            << "3,7,12,1,40,2,9,9" << Entries {3, 7, 12, 1, 40, 2, 9, 9} << "";
    QTest::newRow("short list")               << "3,7"               << Entries {3, 7, 0, 0, 0, 0, 0, 0} << "";
    QTest::newRow("one entry")                << "17"                << Entries {17, 0, 0, 0, 0, 0, 0, 0} << "";
    QTest::newRow("0 places leave slots")     << "0,5,0,6"           << Entries {0, 5, 0, 6, 0, 0, 0, 0} << "";
    // Five places: empty, 5, empty, 6, empty. The last comma opens a place too, which stays 0 like
    // the slots after it.
    QTest::newRow("empty places leave slots") << ",5,,6,"            << Entries {0, 5, 0, 6, 0, 0, 0, 0} << "";
    QTest::newRow("blanks around numbers")    << " 3 , 7 ,12"        << Entries {3, 7, 12, 0, 0, 0, 0, 0} << "";
    QTest::newRow("leading zeros")            << "03,007"            << Entries {3, 7, 0, 0, 0, 0, 0, 0} << "";
    QTest::newRow("empty list")               << ""                  << Entries {0, 0, 0, 0, 0, 0, 0, 0} << "";
    // Seven commas make eight places, as many as there are slots, so the list is still accepted.
    QTest::newRow("eight empty places")       << ",,,,,,,"           << Entries {0, 0, 0, 0, 0, 0, 0, 0} << "";

    QTest::newRow("41 is out of range")       << "3,41"              << Entries {} << "slot 2: entry 41 is outside the table's entries 1 to 40";
    QTest::newRow("negative is out of range") << "-1"                << Entries {} << "slot 1: entry -1 is outside";
    // Too large for 64 bits, yet it has to be refused as out of range with its digits quoted, not
    // as something that is no number.
    QTest::newRow("huge is out of range")     << "1,2,99999999999999999999" << Entries {} << "slot 3: entry 99999999999999999999 is outside";
    QTest::newRow("nine places")              << "1,2,3,4,5,6,7,8,9" << Entries {} << "9 places given; there are only 8 slots";
    // Eight numbers, but the trailing comma opens a ninth place, and an empty place counts.
    QTest::newRow("nine with a trailing comma") << "1,2,3,4,5,6,7,8," << Entries {} << "9 places given";
    QTest::newRow("letters")                  << "3,x"               << Entries {} << "slot 2: \"x\" is not a table entry number";
    QTest::newRow("digits and letters")       << "3a"                << Entries {} << "slot 1: \"3a\" is not a table entry number";
    QTest::newRow("fraction")                 << "3.5"               << Entries {} << "\"3.5\" is not a table entry number";
    QTest::newRow("plus sign")                << "+3"                << Entries {} << "\"+3\" is not a table entry number";
    QTest::newRow("blank inside a number")    << "1 2"               << Entries {} << "\"1 2\" is not a table entry number";
    QTest::newRow("semicolons")               << "3;7"               << Entries {} << "\"3;7\" is not a table entry number";
    // U+0663 is the Arabic-Indic digit three, a digit to QChar::isDigit(), so a check by that
    // alone would let it through.
    QTest::newRow("non-ASCII digits")         << QString::fromUtf8("\u0663")  << Entries {} << "is not a table entry number";
    // clang-format on
}

void TestAssignList::lists()
{
    QFETCH(QString, text);
    QFETCH(Entries, entries);
    QFETCH(QString, error);

    const AssignList list = parseAssignList(text);
    if (error.isEmpty()) {
        QVERIFY2(list.ok(), qPrintable(list.error));
        // Copied into a QList so that QCOMPARE can name the first index that differs.
        QCOMPARE(Entries(list.entry.begin(), list.entry.end()), entries);
    } else {
        QVERIFY(!list.ok());
        QVERIFY2(list.error.contains(error), qPrintable(list.error));
        // A refused list assigns nothing.
        QCOMPARE(Entries(list.entry.begin(), list.entry.end()), Entries(8, 0));
    }
}

// No GUI application is created, so the test runs without a display.
QTEST_GUILESS_MAIN(TestAssignList)
#include "tst_assignlist.moc"
