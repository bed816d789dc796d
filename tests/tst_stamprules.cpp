// The stamps each rule reads: ISO 8601 stamps alone, and the freshness verdicts under the
// locale, ISO 8601 and either rule.
#include "monitor/freshness.h"
#include "monitor/stampverdict.h"
#include "services/isodates.h"

#include <QRegularExpression>
#include <QTest>
#include <QTimeZone>

namespace {

using Kind = StampVerdict::Kind;

// A fixed offset of 3600 seconds east of UTC has no daylight saving and needs neither a time zone
// database nor the machine's own zone, so the expected values below hold anywhere.
const QTimeZone PlusOne(3600);
// 10:00 on 22 December 2026 at UTC+01:00; en_US writes that day as 12/22/26.
const QDateTime Now(QDate(2026, 12, 22), QTime(10, 0, 0), PlusOne);

// Turns a verdict kind into the number freshnessCode() is expected to return for the same line: 1
// for fresh, 0 for stale, and 2 for the remaining kinds. BeforeToday, Unreadable, TooShort and
// NoDigit therefore all share the 2.
int codeOf(Kind kind) { return kind == Kind::Fresh ? 1 : kind == Kind::Stale ? 0 : 2; }

}  // namespace

// The data tables carry these enums in columns, and QFETCH takes them out by type, so both must be
// known to Qt's meta-type system.
Q_DECLARE_METATYPE(StampVerdict::Kind)
Q_DECLARE_METATYPE(StampRule)

class TestStampRules : public QObject
{
    Q_OBJECT

private slots:
    void isoStamps_data();
    void isoStamps();
    void zonesMoveIntoTheClocksZone_data();
    void zonesMoveIntoTheClocksZone();
    void zonedStampAgainstTheLocalClock();
    void verdicts_data();
    void verdicts();
    void ruleNames();
};

// The first block of rows must be read, the second refused. A refused row still fills the last two
// columns, with an empty text and 0, but isoStamps() returns before it compares them.
void TestStampRules::isoStamps_data()
{
    // clang-format off
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("reads");
    QTest::addColumn<QString>("dateTime");  // as the clock at UTC+01:00 shows it
    // Counts the characters the stamp takes up, zone and fraction included, but not the text after
    // it: "2026-12-22 10:07 job" gives 16.
    QTest::addColumn<int>("length");

    QTest::newRow("blank between")        << "2026-12-22 10:00:00 job"       << true << "2026-12-22 10:00:00" << 19;
    QTest::newRow("T between")            << "2026-12-22T10:00:00"           << true << "2026-12-22 10:00:00" << 19;
    QTest::newRow("lowercase t")          << "2026-12-22t10:00:00"           << true << "2026-12-22 10:00:00" << 19;
    QTest::newRow("no seconds")           << "2026-12-22 10:07 job"          << true << "2026-12-22 10:07:00" << 16;
    // The fraction adds to the length but not to the seconds shown: 19 characters, the dot and six
    // digits make 26.
    QTest::newRow("fraction, dot")        << "2026-12-22T10:00:05.123456 x"  << true << "2026-12-22 10:00:05" << 26;
    QTest::newRow("fraction, comma")      << "2026-12-22 10:00:05,9 x"       << true << "2026-12-22 10:00:05" << 21;
    // A comma belongs to the stamp only when a digit follows it. Here it is punctuation, so the
    // length stays 19, against 21 in the row above.
    QTest::newRow("comma after seconds")  << "2026-12-22 10:00:05, x"        << true << "2026-12-22 10:00:05" << 19;
    QTest::newRow("in brackets")          << "2026-12-22 10:00:00] x"        << true << "2026-12-22 10:00:00" << 19;
    QTest::newRow("Z: UTC")               << "2026-12-22T09:00:00Z x"        << true << "2026-12-22 10:00:00" << 20;
    QTest::newRow("same zone as clock")   << "2026-12-22T10:00:00+01:00"     << true << "2026-12-22 10:00:00" << 25;
    // 14:30 less 5:30 is 09:00 UTC, which the clock at +01:00 shows as 10:00. The zone takes five
    // characters without its colon, hence 24.
    QTest::newRow("+0530 without colon")  << "2026-12-22T14:30:00+0530"      << true << "2026-12-22 10:00:00" << 24;
    // West of UTC the offset is added: 04:00 plus 5 hours is 09:00 UTC, again 10:00 on the clock.
    QTest::newRow("-05 hours only")       << "2026-12-22T04:00:00-05 x"      << true << "2026-12-22 10:00:00" << 22;
    QTest::newRow("fraction and zone")    << "2026-12-22T09:00:00.5Z"        << true << "2026-12-22 10:00:00" << 22;
    QTest::newRow("Z moves to next day")  << "2026-12-21T23:30:00Z"          << true << "2026-12-22 00:30:00" << 20;
    // 22:00 plus 5 hours is 03:00 UTC on the 22nd and 04:00 on the clock, so the date has to move
    // along with the time.
    QTest::newRow("- moves to next day")  << "2026-12-21T22:00:00-05:00"     << true << "2026-12-22 04:00:00" << 25;
    // 00:30 less 3 hours is 21:30 UTC on the 21st. The clock's own hour brings it to 22:30, still
    // on the day before.
    QTest::newRow("+ moves to day before")<< "2026-12-22T00:30:00+03:00"     << true << "2026-12-21 22:30:00" << 25;
    QTest::newRow("leap day")             << "2028-02-29 10:00:00"           << true << "2028-02-29 10:00:00" << 19;

    // The designator makes the whole stamp unreadable instead of being left over as text. Taken as
    // a 24-hour time, 10:00:00 PM would be twelve hours off.
    QTest::newRow("12-hour designator")   << "2026-12-22 10:00:00 PM job"    << false << "" << 0;
    QTest::newRow("glued designator")     << "2026-12-22 10:00:00am"         << false << "" << 0;
    QTest::newRow("hour 24")              << "2026-12-22 24:00:00"           << false << "" << 0;
    QTest::newRow("minute 60")            << "2026-12-22 10:60:00"           << false << "" << 0;
    QTest::newRow("second 60")            << "2026-12-22 10:00:60"           << false << "" << 0;
    QTest::newRow("one-digit hour")       << "2026-12-22 9:00:00"            << false << "" << 0;
    // The date has to exist in the calendar, not just have two digits in each place; the leap day
    // of 2028 above is the accepted counterpart.
    QTest::newRow("February 30")          << "2026-02-30 10:00:00"           << false << "" << 0;
    QTest::newRow("month 13")             << "2026-13-01 10:00:00"           << false << "" << 0;
    QTest::newRow("slashes")              << "2026/12/22 10:00:00"           << false << "" << 0;
    QTest::newRow("date alone")           << "2026-12-22 job 17"             << false << "" << 0;
    QTest::newRow("two blanks between")   << "2026-12-22  10:00:00"          << false << "" << 0;
    QTest::newRow("day-month-year")       << "22-12-2026 10:00:00"           << false << "" << 0;
    QTest::newRow("zone hour 24")         << "2026-12-22T10:00:00+24:00"     << false << "" << 0;
    QTest::newRow("zone minute 60")       << "2026-12-22T10:00:00+01:60"     << false << "" << 0;
    // A broken zone refuses the stamp. Falling back to the 19 characters before the sign would
    // pass off a zoned time as the clock's own.
    QTest::newRow("sign without hours")   << "2026-12-22T10:00:00+ x"        << false << "" << 0;
    QTest::newRow("a letter follows")     << "2026-12-22T10:00:00Q"          << false << "" << 0;
    // The seconds must end after two digits; a third one means that the text is something else,
    // not a stamp with a digit left over.
    QTest::newRow("a digit follows")      << "2026-12-22 10:00:001"          << false << "" << 0;
    QTest::newRow("empty")                << ""                              << false << "" << 0;
    // clang-format on
}

void TestStampRules::isoStamps()
{
    QFETCH(QString, text);
    QFETCH(bool, reads);
    QFETCH(QString, dateTime);
    QFETCH(int, length);

    // Now is passed for its zone as well as its time: zoned stamps are converted to UTC+01:00, and
    // the expected texts are written for that zone.
    const std::optional<rt::IsoStamp> stamp = rt::isoStampAt(text, Now);
    QCOMPARE(stamp.has_value(), reads);
    // The comparison above has already returned if the two disagree, so past this point the
    // optional is known to hold a stamp.
    if (!reads)
        return;
    // The date and time are already those of the clock, so they are joined without naming a zone.
    // The format has no milliseconds, so this check does not tell whether a fraction was kept.
    QCOMPARE(QDateTime(stamp->date, stamp->time).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
        dateTime);
    QCOMPARE(int(stamp->length), length);
    // Works out the expected flag from the row itself: past the 19 characters of date and time, an
    // optional fraction may come before a Z or a sign. For ".5Z" that is true, for ", x" false.
    // The row without seconds leaves just "b" there, which is false too.
    QCOMPARE(
        stamp->zoned, text.mid(19).contains(QRegularExpression(QStringLiteral("^[.,0-9]*[Zz+-]"))));
}

// Each row shows one instant, 09:00 UTC, on a different clock. The clock's zone alone decides the
// result.
void TestStampRules::zonesMoveIntoTheClocksZone_data()
{
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QString>("shown");  // 2026-12-22T09:00:00Z as that clock shows it

    QTest::newRow("clock at UTC") << QDateTime(QDate(2026, 12, 22), QTime(9, 0), Qt::UTC)
                                  << "2026-12-22 09:00:00";
    QTest::newRow("clock at UTC+01:00") << Now << "2026-12-22 10:00:00";
    // The offset is -36000 seconds, ten hours: 09:00 less 10 hours is 23:00 on the day before.
    QTest::newRow("clock at UTC-10:00")
        << QDateTime(QDate(2026, 12, 21), QTime(23, 0), QTimeZone(-36000)) << "2026-12-21 23:00:00";
    // A named zone has to be looked up in the system's time zone data. Where that lacks it, the
    // row is left out instead of failing.
    const QTimeZone tokyo("Asia/Tokyo");
    if (tokyo.isValid())
        QTest::newRow("clock in Asia/Tokyo")
            << QDateTime(QDate(2026, 12, 22), QTime(18, 0), tokyo) << "2026-12-22 18:00:00";
}

void TestStampRules::zonesMoveIntoTheClocksZone()
{
    QFETCH(QDateTime, now);
    QFETCH(QString, shown);
    const std::optional<rt::IsoStamp> stamp = rt::isoStampAt(u"2026-12-22T09:00:00Z", now);
    QVERIFY(stamp);
    QCOMPARE(
        QDateTime(stamp->date, stamp->time).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), shown);
}

void TestStampRules::zonedStampAgainstTheLocalClock()
{
    // The board's clock reads local time: a stamp in UTC two minutes before it is fresh
    // whatever the machine's zone, and one without a zone is read as local time.
    const QDateTime now = QDateTime::currentDateTime();
    // 125 seconds leaves room on both sides of the two minutes expected. The texts below drop the
    // milliseconds, so the age can grow to just under 126 seconds, which still counts as 2 whole
    // minutes.
    const QDateTime before = now.addSecs(-125);
    const QString zoned = QStringLiteral(" ")
        + before.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + QStringLiteral("Z");
    const QString plain = QStringLiteral(" ")
        + before.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral(" job");
    // Both texts name the same second, one in UTC and one in local time, so they must get the same
    // verdict and age.
    for (const QString& line : {zoned, plain}) {
        const StampVerdict v = stampVerdict(line, true, now, 7, QLocale::c(), StampRule::Iso);
        // Midnight may lie between the stamp and the clock.
        if (before.date() != now.date()) {
            // The day is judged before the minutes: at 00:01 a stamp of 23:58 counts as
            // BeforeToday although it is about two minutes old.
            QCOMPARE(int(v.kind), int(Kind::BeforeToday));
            continue;
        }
        QCOMPARE(int(v.kind), int(Kind::Fresh));
        QCOMPARE(v.ageMinutes, 2);
    }
}

void TestStampRules::verdicts_data()
{
    // clang-format off
    QTest::addColumn<QString>("line");
    QTest::addColumn<StampRule>("rule");
    QTest::addColumn<bool>("isLast");
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<int>("age");  // minutes, or days before today
    // The piece of the line an Unreadable verdict reports as what it tried to read; empty for the
    // other kinds.
    QTest::addColumn<QString>("tried");

    const QString us12 = QStringLiteral(" 12/22/26 9:58:00 AM job 17 ended");
    const QString iso = QStringLiteral(" 2026-12-22 09:58:00 job 17 ended");
    const QString isoAtStart = QStringLiteral("2026-12-22T09:58:00.250+01:00 web01 job: ended");
    const QString us24 = QStringLiteral(" 12/22/26 09:58:00 job 17 ended");
    const auto L = StampRule::Locale;
    const auto I = StampRule::Iso;
    const auto A = StampRule::Any;

    QTest::newRow("locale: 12-hour")        << us12 << L << true << Kind::Fresh << 2 << "";
    // Under the locale's rule the reported text is the 21 characters after the leading blank,
    // which is why it breaks off inside "job". The iso rows report the rest of the line.
    QTest::newRow("locale: ISO is unread")  << iso  << L << true << Kind::Unreadable << 0 << "2026-12-22 09:58:00 j";
    QTest::newRow("iso: 12-hour is unread") << us12 << I << true << Kind::Unreadable << 0 << "12/22/26 9:58:00 AM job 17 ended";
    QTest::newRow("iso: after one blank")   << iso  << I << true << Kind::Fresh << 2 << "";
    QTest::newRow("iso: at the line start") << isoAtStart << I << true << Kind::Fresh << 2 << "";
    QTest::newRow("iso: in brackets")       << "[2026-12-22 09:58:00] job" << I << true << Kind::Fresh << 2 << "";
    QTest::newRow("iso: no seconds")        << " 2026-12-22 09:53 job 17" << I << true << Kind::Stale << 7 << "";
    // The limit itself is already stale: from 09:53:00 to 10:00:00 is exactly 7 minutes. The next
    // row, under two seconds later, still counts as 6.
    QTest::newRow("iso: exactly 7 stale")   << " 2026-12-22 09:53:00 job 17" << I << true << Kind::Stale << 7 << "";
    QTest::newRow("iso: 6 min 59 s fresh")  << " 2026-12-22 09:53:01.999 job" << I << true << Kind::Fresh << 6 << "";
    // A stamp ahead of the clock is fresh, and its age is the distance without a sign: 10:05
    // against 10:00 gives 5.
    QTest::newRow("iso: later today")       << " 2026-12-22 10:05:00 job 17" << I << true << Kind::Fresh << 5 << "";
    // The same line is fresh as the last one. NotLast replaces that kind but keeps the age of 2
    // minutes.
    QTest::newRow("iso: fresh, not last")   << iso  << I << false << Kind::NotLast << 2 << "";
    QTest::newRow("iso: yesterday")         << " 2026-12-21 09:58:00 job 17" << I << true << Kind::BeforeToday << 1 << "";
    QTest::newRow("iso: UTC, 2 min")        << "2026-12-22T08:58:00Z job" << I << true << Kind::Fresh << 2 << "";
    QTest::newRow("iso: UTC 1 h old")       << "2026-12-22T08:00:00Z job" << I << true << Kind::Stale << 60 << "";
    // 23:30 UTC is 00:30 on the 22nd for the clock, so the stamp counts as today's: 9 hours 30
    // minutes make 570. Comparing the written dates would wrongly give BeforeToday.
    QTest::newRow("iso: UTC yesterday is today") << "2026-12-21T23:30:00Z job" << I << true << Kind::Stale << 570 << "";
    // The opposite case: 00:30 at +03:00 is 22:30 on the 21st for the clock, so the day written as
    // today is yesterday.
    QTest::newRow("iso: today east is yesterday") << "2026-12-22T00:30:00+03:00 job" << I << true << Kind::BeforeToday << 1 << "";
    QTest::newRow("iso: New York, 2 min")   << "2026-12-22T03:58:00-05:00 job" << I << true << Kind::Fresh << 2 << "";
    QTest::newRow("iso: 24-hour US date")   << us24 << I << true << Kind::Unreadable << 0 << "12/22/26 09:58:00 job 17 ended";
    QTest::newRow("iso: designator after")  << " 2026-12-22 09:58:00 PM job" << I << true << Kind::Unreadable << 0 << "2026-12-22 09:58:00 PM job";
    // The shortest stamp, a date with hours and minutes, takes 16 characters; this line has one
    // fewer.
    QTest::newRow("iso: 15 characters")     << "2026-12-22 09:5" << I << true << Kind::TooShort << 0 << "";
    QTest::newRow("iso: no digit at 2")     << "**2026-12-22 09:58:00" << I << true << Kind::NoDigit << 0 << "";
    QTest::newRow("any: 12-hour")           << us12 << A << true << Kind::Fresh << 2 << "";
    QTest::newRow("any: ISO")               << iso  << A << true << Kind::Fresh << 2 << "";
    QTest::newRow("any: ISO with zone")     << isoAtStart << A << true << Kind::Fresh << 2 << "";
    // When neither rule reads the line, the text reported is the 21 characters of the locale's
    // attempt, not the longer rest of the line that the iso rule reports.
    QTest::newRow("any: neither reads")     << us24 << A << true << Kind::Unreadable << 0 << "12/22/26 09:58:00 job";
    QTest::newRow("any: ISO yesterday")     << " 2026-12-21 09:58:00 job 17" << A << true << Kind::BeforeToday << 1 << "";
    // clang-format on
}

void TestStampRules::verdicts()
{
    QFETCH(QString, line);
    QFETCH(StampRule, rule);
    QFETCH(bool, isLast);
    QFETCH(Kind, kind);
    QFETCH(int, age);
    QFETCH(QString, tried);

    const QLocale us(QStringLiteral("en_US"));
    const StampVerdict v = stampVerdict(line, isLast, Now, 7, us, rule);
    QCOMPARE(int(v.kind), int(kind));
    if (kind == Kind::BeforeToday)
        QCOMPARE(v.daysBefore, age);
    // The age column means minutes for these three kinds only. TooShort, NoDigit and Unreadable
    // rows have a 0 there that is not compared.
    if (kind == Kind::Fresh || kind == Kind::Stale || kind == Kind::NotLast)
        QCOMPARE(v.ageMinutes, age);
    if (kind == Kind::Unreadable) {
        QCOMPARE(v.tried, tried);
        QCOMPARE(v.rule, rule);
        QCOMPARE(v.localeName, us.name());
    }
    // freshnessCode() is not told whether the line is the last, so a NotLast row has no
    // counterpart there and is skipped.
    if (isLast)
        QCOMPARE(int(freshnessCode(line, Now, 7, us, rule)), codeOf(kind));
}

void TestStampRules::ruleNames()
{
    QCOMPARE(stampRuleNames(), (QStringList {"locale", "iso", "any"}));
    // Goes from name to rule and back, so a name added to the list without a matching rule fails
    // here.
    for (const QString& name : stampRuleNames())
        QCOMPARE(stampRuleName(stampRuleNamed(name).value()), name);
    // Names are matched with their case: "iso" is a rule, "ISO" is not, and a null name gives no
    // rule instead of the default.
    QVERIFY(!stampRuleNamed(QStringLiteral("ISO")));
    QVERIFY(!stampRuleNamed(QString()));
    // The locale's rule is the default of both tests.
    const QString iso = QStringLiteral(" 2026-12-22 09:58:00 job 17 ended");
    QCOMPARE(int(stampVerdict(iso, true, Now, 7, QLocale(QStringLiteral("en_US"))).kind),
        int(Kind::Unreadable));
    QCOMPARE(int(freshnessCode(iso, Now, 7, QLocale(QStringLiteral("en_US")))), 2);
}

QTEST_GUILESS_MAIN(TestStampRules)
#include "tst_stamprules.moc"
