/*
 * Checks how the age of a log line is judged. The rows feed lines to timestampText(), which cuts
 * date and time out by character position, and to freshnessCode(), which weighs a line against a
 * given moment, a timeout in minutes and a locale. The expected codes are 1 for fresh, 0 for stale
 * and 2 for a line with no usable timestamp or with a date before the given day. Together they pin
 * the layout edges, the strict time limit, the day rule and regional date orders.
 */
#include "fakeservices.h"
#include "monitor/freshness.h"

#include <QTest>

namespace {

// Positions count from 1: the month is at 2, the time at 9 to 16 and the M of AM at 19. In LineB
// the hour has one digit, so its M is at 18 and ends the line.
const QString LineA = QStringLiteral(" 3/5/99 10:15:23 AM job 17 ended");
const QString LineB = QStringLiteral(" 3/5/99 1:15:23 PM");

// Fixes the month to March 1999, that of both sample lines, so a row gives just the day and the
// time.
QDateTime at(int day, int h, int m, int s, int ms = 0)
{
    return QDateTime(QDate(1999, 3, day), QTime(h, m, s, ms));
}

}  // namespace

class TestFreshness : public QObject
{
    Q_OBJECT

private slots:
    void timestampText_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("expected");
        // The cut runs from position 2 to one past the deciding M, here 2 to 20, which takes in
        // the blank.
        QTest::newRow("M at 19, blank taken along") << LineA << "3/5/99 10:15:23 AM ";
        QTest::newRow("M at 18 ends the line") << LineB << "3/5/99 1:15:23 PM";
        QTest::newRow("M at 22, line ends") << " 12/31/1999 1:15:23 PM"
                                            << "12/31/1999 1:15:23 PM";
        // A capital M stands at 19 and again at 21. The last one up to 22 decides, so the cut ends
        // at 22, with the "i".
        QTest::newRow("later M wins") << " 3/5/99 10:15:23 AM Mike"
                                      << "3/5/99 10:15:23 AM Mi";
        // The one capital M is at 24, beyond the last position looked at, so nothing is cut.
        QTest::newRow("M past 22 is not read") << " 3/5/99 10:15:23 xx xxxM"
                                               << "";
        QTest::newRow("lowercase m does not count") << " 3/5/99 10:15:23 am x"
                                                    << "";
        QTest::newRow("no M at all") << " 75 records written to file"
                                     << "";
        QTest::newRow("shorter than 18") << " 3/5/99 10:15"
                                         << "";
        QTest::newRow("empty line") << ""
                                    << "";
    }
    void timestampText()
    {
        QFETCH(QString, line);
        QFETCH(QString, expected);
        // The "::" is needed: inside the class the plain name finds this slot, which hides the
        // free function.
        QCOMPARE(::timestampText(line), expected);
    }

    void freshness_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<int>("timeout");
        QTest::addColumn<QString>("localeName");
        QTest::addColumn<int>("code");

        const QString us = QStringLiteral("en_US");
        const QDateTime morning = at(5, 10, 19, 40);

        // The worked examples.
        QTest::newRow("13 characters") << "1234567890123" << morning << 7 << us << 2;
        QTest::newRow("asterisk at position 2")
            << "*** job 17 aborted by operator" << morning << 7 << us << 2;
        QTest::newRow("A: 4 min 17 s old") << LineA << morning << 7 << us << 1;
        // From 10:15:23 to 10:22:23 is 420 s, exactly 7 * 60. Fresh means less than the timeout,
        // so this gives 0, and the next row, at 419 s, gives 1.
        QTest::newRow("A: exactly 7 min old") << LineA << at(5, 10, 22, 23) << 7 << us << 0;
        QTest::newRow("A: 6 min 59 s old") << LineA << at(5, 10, 22, 22) << 7 << us << 1;
        QTest::newRow("A: tested the next day") << LineA << at(6, 10, 19, 40) << 7 << us << 2;
        // The line is dated 5 March and the clock says 4 March. A later date is not refused: the
        // times of day are compared, 4 min 17 s apart.
        QTest::newRow("A: tested the day before") << LineA << at(4, 10, 19, 40) << 7 << us << 1;
        // The gap counts in both directions: 13:15:23 is 300 s ahead of 13:10:23, under the 420 s
        // allowed.
        QTest::newRow("B: 5 min in the future") << LineB << at(5, 13, 10, 23) << 7 << us << 1;
        // A digit at 2 is not enough; without a capital M there is no text to read as a date.
        QTest::newRow("digit at 2, no timestamp")
            << " 75 records written to file" << morning << 7 << us << 2;

        // Edges of the layout.
        QTest::newRow("15 characters") << " 3/5/99 10:15:2" << morning << 7 << us << 2;
        QTest::newRow("16 digit characters") << "1234567890123456" << morning << 7 << us << 2;
        QTest::newRow("17 digit characters") << "12345678901234567" << morning << 7 << us << 2;
        // The cut ends in "AM Mi", which does not read as a time, although the stamp itself is 4
        // min 17 s old.
        QTest::newRow("A followed by Mike")
            << " 3/5/99 10:15:23 AM Mike" << morning << 7 << us << 2;
        QTest::newRow("lowercase designator")
            << " 3/5/99 10:15:23 am job 17 ended" << morning << 7 << us << 2;
        QTest::newRow("24-hour time") << " 3/5/99 10:15:23 job 17 ended" << morning << 7 << us << 2;
        QTest::newRow("four-digit year, M at 21")
            << " 3/5/1999 10:15:23 AM ok" << morning << 7 << us << 1;
        // Rolling this date over to 1 March would match the clock's day and give 1. It must be
        // refused instead.
        QTest::newRow("February 29 of a common year")
            << " 2/29/99 10:15:23 AM job" << at(1, 10, 19, 40) << 7 << us << 2;
        QTest::newRow("any first character") << "x3/5/99 10:15:23 AM" << morning << 7 << us << 1;

        // The boundary and the day rule.
        QTest::newRow("milliseconds do not count")
            << LineA << at(5, 10, 22, 22, 999) << 7 << us << 1;
        QTest::newRow("exactly 7 min in the future") << LineA << at(5, 10, 8, 23) << 7 << us << 0;
        QTest::newRow("6 min 59 s in the future") << LineA << at(5, 10, 8, 24) << 7 << us << 1;
        // The two moments are four minutes apart, yet the code is 2: an earlier date outweighs a
        // small gap.
        QTest::newRow("yesterday 11:58 PM tested at 0:02")
            << " 3/4/99 11:58:00 PM" << at(5, 0, 2, 0) << 7 << us << 2;
        QTest::newRow("a year later")
            << LineA << QDateTime(QDate(2000, 3, 5), QTime(10, 19, 40)) << 7 << us << 2;
        QTest::newRow("dated later: only times compared")
            << " 3/9/99 10:15:23 AM" << at(5, 10, 19, 40) << 7 << us << 1;
        // The gap is 0 s, and 0 is not less than 0.
        QTest::newRow("timeout 0 never fresh") << LineA << at(5, 10, 15, 23) << 0 << us << 0;
        QTest::newRow("negative timeout never fresh") << LineA << morning << -1 << us << 0;
        // The gap is 86399 s. 1440 minutes are 86400 s, so it is fresh; 1439 minutes are 86340 s,
        // so the next row is stale.
        QTest::newRow("timeout 1440, hours apart")
            << " 3/5/99 12:00:00 AM" << at(5, 23, 59, 59) << 1440 << us << 1;
        QTest::newRow("timeout 1439, hours apart")
            << " 3/5/99 12:00:00 AM" << at(5, 23, 59, 59) << 1439 << us << 0;
        QTest::newRow("timeout 1440, yesterday") << LineA << at(6, 10, 19, 40) << 1440 << us << 2;

        // Other regional settings.
        const QString gb = QStringLiteral("en_GB");
        const QString de = QStringLiteral("de_DE");
        QTest::newRow("GB: fresh") << " 05/03/99 10:15:23 AM ok" << morning << 7 << gb << 1;
        QTest::newRow("GB: stale")
            << " 05/03/99 10:15:23 AM ok" << at(5, 10, 30, 0) << 7 << gb << 0;
        QTest::newRow("GB: 3/5 is 3 May")
            << " 3/5/99 10:15:23 AM ok" << QDateTime(QDate(1999, 5, 3), QTime(10, 19, 40)) << 7
            << gb << 1;
        // Day first, this is 5 March, an earlier date on 3 May, hence 2. Read month first it would
        // be 3 May and give 1.
        QTest::newRow("GB: tested on 3 May")
            << " 05/03/99 10:15:23 AM ok" << QDateTime(QDate(1999, 5, 3), QTime(10, 19, 40)) << 7
            << gb << 2;
        QTest::newRow("de: fresh") << " 05.03.99 10:15:23 AM" << morning << 7 << de << 1;
        QTest::newRow("de: tested on 3 May")
            << " 05.03.99 10:15:23 AM" << QDateTime(QDate(1999, 5, 3), QTime(10, 19, 40)) << 7 << de
            << 2;
        QTest::newRow("de: 24-hour has no M")
            << " 05.03.1999 10:15:23 Uhr" << morning << 7 << de << 2;

        // A two-digit year is placed by the clock's year.
        QTest::newRow("2030: two-digit year is this year")
            << " 3/5/30 10:15:23 AM ok" << QDateTime(QDate(2030, 3, 5), QTime(10, 19, 40)) << 7
            << us << 1;
    }
    void freshness()
    {
        QFETCH(QString, line);
        QFETCH(QDateTime, now);
        QFETCH(int, timeout);
        QFETCH(QString, localeName);
        QFETCH(int, code);
        // The clock of the services is the one the line is tested against.
        FakeServices fake;
        // Set before the call, so that both clocks agree. In the 2030 row the year "30" must
        // become 2030: taken as 1930 it would be an earlier date and give 2.
        fake.clock = now;
        // The columns hold plain ints, so the timeout is narrowed for the call and the code
        // converted for the comparison.
        QCOMPARE(int(freshnessCode(line, now, std::int16_t(timeout), QLocale(localeName))), code);
    }

    void positionsCountCharacters_data()
    {
        // An emoji is one character, though it takes two UTF-16 units.
        const QString emoji = QStringLiteral("\U0001F600");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<int>("code");
        // The emoji takes the place of the leading blank. Counted in UTF-16 units, the digit would
        // slip to 3 and a cut from 2 would begin with half the emoji.
        QTest::newRow("emoji first, digit at 2") << emoji + LineA.mid(1) << at(5, 10, 19, 40) << 1;
        QTest::newRow("emoji first, M at 18 ends the line")
            << emoji + LineB.mid(1) << at(5, 13, 10, 23) << 1;
        // The emoji stands at 21, so the word's capital M is at 22 and decides.
        QTest::newRow("emoji before a later M")
            << " 3/5/99 10:15:23 AM " + emoji + "Mike" << at(5, 10, 19, 40) << 2;
    }
    // In the last row, counting UTF-16 units would put the M of "Mike" at 23, out of reach. The M
    // at 19 would then decide and the code would be 1, not 2.
    void positionsCountCharacters()
    {
        QFETCH(QString, line);
        QFETCH(QDateTime, now);
        QFETCH(int, code);
        QCOMPARE(int(freshnessCode(line, now, 7, QLocale(QStringLiteral("en_US")))), code);
    }
};

// Runs the slots under a QCoreApplication, which is enough for tests on text, dates and locales.
QTEST_GUILESS_MAIN(TestFreshness)
#include "tst_freshness.moc"
