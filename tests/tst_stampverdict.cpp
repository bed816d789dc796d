// The board's reading of a tested timestamp line, on its own and against the freshness test.
#include "monitor/freshness.h"
#include "monitor/stampverdict.h"

#include <QTest>

namespace {

using Kind = StampVerdict::Kind;

// 10:00 on 5 March 2026; en_US writes that day as 3/5/26.
const QDateTime Now(QDate(2026, 3, 5), QTime(10, 0, 0));

// The freshness code the test gives for a verdict: only a stamp of today has 0 or 1.
int codeOf(const StampVerdict& v)
{
    switch (v.kind) {
    case Kind::Fresh:
        return 1;
    case Kind::Stale:
        return 0;
    case Kind::NotLast:
        // Not being last leaves the freshness code alone, so the limit decides: under a limit of
        // 7, a stamp 2 minutes old gives 1 and one 10 minutes old gives 0.
        return v.withinLimit ? 1 : 0;
    default:
        // BeforeToday, TooShort, NoDigit and Unreadable all end here. A new kind would too, so one
        // that can describe a stamp of today needs a case of its own.
        return 2;
    }
}

}  // namespace

// Needed for the kind column and its QFETCH; it has to stand outside the unnamed namespace above.
Q_DECLARE_METATYPE(StampVerdict::Kind)

class TestStampVerdict : public QObject
{
    Q_OBJECT

private slots:
    void verdicts_data();
    void verdicts();
};

void TestStampVerdict::verdicts_data()
{
    // clang-format off
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("isLast");
    QTest::addColumn<int>("timeout");
    QTest::addColumn<QString>("localeName");
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<int>("age");       // minutes, or days before today
    // The text the verdict reports as unreadable, which starts after the line's leading space. It
    // is compared for Unreadable rows only and stays empty in the others.
    QTest::addColumn<QString>("tried");

    const QString us = QStringLiteral("en_US");
    QTest::newRow("fresh, 2 minutes")     << " 3/5/26 9:58:00 AM job 17 ended" << true  << 7 << us << Kind::Fresh << 2 << "";
    // Ages are whole minutes, rounded down: 9:53:01 to 10:00:00 is 6 min 59 s, which counts as 6
    // and is below 7. One second more makes it 7, and the limit itself is already stale.
    QTest::newRow("6 min 59 s is fresh")  << " 3/5/26 9:53:01 AM job 17 ended" << true  << 7 << us << Kind::Fresh << 6 << "";
    QTest::newRow("exactly 7 is stale")   << " 3/5/26 9:53:00 AM job 17 ended" << true  << 7 << us << Kind::Stale << 7 << "";
    QTest::newRow("stale, 10 minutes")    << " 3/5/26 9:50:00 AM job 17 ended" << true  << 7 << us << Kind::Stale << 10 << "";
    // The age must be below the limit, and even an age of 0 is not below 0.
    QTest::newRow("limit 0: never fresh") << " 3/5/26 10:00:00 AM job 17 ended" << true << 0 << us << Kind::Stale << 0 << "";
    // The stamp lies 5 minutes ahead of Now; the sign is dropped, so it counts as 5 minutes old
    // and is fresh.
    QTest::newRow("later today counts by its size") << " 3/5/26 10:05:00 AM job" << true << 7 << us << Kind::Fresh << 5 << "";
    QTest::newRow("fresh but not last")   << " 3/5/26 9:58:00 AM job 17 ended" << false << 7 << us << Kind::NotLast << 2 << "";
    QTest::newRow("stale and not last")   << " 3/5/26 9:50:00 AM job 17 ended" << false << 7 << us << Kind::NotLast << 10 << "";
    QTest::newRow("yesterday")            << " 3/4/26 9:58:00 AM job 17 ended" << true  << 7 << us << Kind::BeforeToday << 1 << "";
    // An earlier day outranks not being last. No 29 February lies between the two dates, hence 365
    // days.
    QTest::newRow("last year, not last")  << " 3/5/25 9:58:00 AM job 17 ended" << false << 7 << us << Kind::BeforeToday << 365 << "";
    QTest::newRow("15 characters")        << " 3/5/26 9:58:00"                 << true  << 7 << us << Kind::TooShort << 0 << "";
    QTest::newRow("no digit at 2")        << "*** job 17 aborted by operator"  << true  << 7 << us << Kind::NoDigit << 0 << "";
    QTest::newRow("24-hour time: no M")   << " 3/5/26 10:00:00 job 17 ended"   << true  << 7 << us << Kind::Unreadable << 0 << "3/5/26 10:00:00 job 1";
    QTest::newRow("M of a word, not a time") << " 3/5/26 10:15:23 AM Mike"     << true  << 7 << us << Kind::Unreadable << 0 << "3/5/26 10:15:23 AM Mi";
    // en_US puts the month first, and 15 is no month. The en_GB row below is the mirror image:
    // read day first, 3/15/26 would need a month 15.
    QTest::newRow("month 15 under en_US") << " 15/3/26 9:58:00 AM job 17"      << true  << 7 << us << Kind::Unreadable << 0 << "15/3/26 9:58:00 AM ";
    QTest::newRow("US stamp under the C locale") << " 3/15/26 9:58:00 AM job 17" << true << 7 << "C" << Kind::Unreadable << 0 << "3/15/26 9:58:00 AM ";
    QTest::newRow("US stamp, day-first locale") << " 3/15/26 9:58:00 AM job 17" << true << 7 << "en_GB" << Kind::Unreadable << 0 << "3/15/26 9:58:00 AM ";
    // clang-format on
}

void TestStampVerdict::verdicts()
{
    QFETCH(QString, line);
    QFETCH(bool, isLast);
    QFETCH(int, timeout);
    QFETCH(QString, localeName);
    QFETCH(Kind, kind);
    QFETCH(int, age);
    QFETCH(QString, tried);

    // The locale is passed in by name, so the outcome does not hang on the settings of the machine
    // that runs the test.
    const QLocale locale(localeName);
    const StampVerdict v
        = stampVerdict(line, isLast, Now, static_cast<std::int16_t>(timeout), locale);
    QCOMPARE(int(v.kind), int(kind));
    // Each kind fills its own fields, so only those are compared; the 0 in the age column of the
    // other rows is a filler.
    if (kind == Kind::BeforeToday)
        QCOMPARE(v.daysBefore, age);
    if (kind == Kind::Fresh || kind == Kind::Stale || kind == Kind::NotLast)
        QCOMPARE(v.ageMinutes, age);
    if (kind == Kind::Unreadable) {
        QCOMPARE(v.tried, tried);
        QCOMPARE(v.localeName, localeName);
        // The flag must agree with timestampText: it is set just when that function finds no
        // timestamp text in the line.
        QCOMPARE(v.noDesignator, timestampText(line).isEmpty());
    }
    // The verdict never tells another story than the test's own code.
    QCOMPARE(codeOf(v), int(freshnessCode(line, Now, static_cast<std::int16_t>(timeout), locale)));
}

QTEST_GUILESS_MAIN(TestStampVerdict)
#include "tst_stampverdict.moc"
