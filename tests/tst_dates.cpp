/*
 * Checks the conversion between calendar dates and day numbers held in a double, whose fraction is
 * the time of day, and the reading of such values from text in a given locale. Most tests are
 * tables of rows run through the rt functions. Where the result depends on the current date, a
 * FakeServices object supplies the clock and must be in place before the call. Text is always
 * given to the date reader and the time reader alike: each picks out its own part, but both must
 * refuse text that is wrong anywhere.
 */
#include "fakeservices.h"
#include "fixtures.h"
#include "runtime/error.h"
#include "services/dates.h"

#include <QTest>

#include <cmath>
#include <functional>

namespace {

QLocale locale(const QString& name) { return QLocale(name); }

// For example, 10:15:23 gives 36000 + 900 + 23 = 36923.
int seconds(int h, int m, int s) { return h * 3600 + m * 60 + s; }

// The seconds a time reading gave, exact since every reading is a whole number of seconds.
int secondsOf(rt::OleDate time) { return static_cast<int>(std::lround(time * 86400.0)); }

}  // namespace

class TestDates : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs the slots in the order of their declaration, so missing locale data shows up
    // here first and not as a row of puzzling date failures further down.
    void localesAreBuiltIn()
    {
        // The readings rely on Qt's own locale data, not on what the system has installed.
        QCOMPARE(locale("en_US").dateFormat(QLocale::ShortFormat).indexOf(u'M'), 0);
        QVERIFY(locale("de_DE").dateFormat(QLocale::ShortFormat).startsWith(u'd'));
    }

    void dayNumbers_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<int>("day");
        QTest::newRow("epoch") << QDate(1899, 12, 30) << 0;
        QTest::newRow("day before the epoch") << QDate(1899, 12, 29) << -1;
        QTest::newRow("first of 1900") << QDate(1900, 1, 1) << 2;
        // Day 2 plus 31 days of January and 28 of February makes 61: 1900 was not a leap year.
        QTest::newRow("first of March 1900") << QDate(1900, 3, 1) << 61;
        QTest::newRow("5 March 1999") << QDate(1999, 3, 5) << 36224;
        QTest::newRow("first of 2000") << QDate(2000, 1, 1) << 36526;
    }
    void dayNumbers()
    {
        QFETCH(QDate, date);
        QFETCH(int, day);
        QCOMPARE(rt::dayNumber(date), day);
        // At midnight the fraction is zero, so the value is the bare day number.
        QCOMPARE(rt::toOleDate(QDateTime(date, QTime(0, 0))), double(day));
    }

    void oleDateWithTime_data()
    {
        QTest::addColumn<QDateTime>("dateTime");
        QTest::addColumn<double>("expected");
        QTest::newRow("noon after the epoch")
            << QDateTime(QDate(1899, 12, 31), QTime(12, 0)) << 1.5;
        // Before the epoch the time is added to the magnitude, not to the value: day -1 with a
        // quarter of a day is -1.25, where plain addition would give -0.75.
        QTest::newRow("6 o'clock before the epoch")
            << QDateTime(QDate(1899, 12, 29), QTime(6, 0)) << -1.25;
        QTest::newRow("evening in 1999") << QDateTime(QDate(1999, 3, 5), QTime(18, 0)) << 36224.75;
    }
    void oleDateWithTime()
    {
        QFETCH(QDateTime, dateTime);
        QFETCH(double, expected);
        QCOMPARE(rt::toOleDate(dateTime), expected);
    }

    void clock()
    {
        FakeServices fake;
        fake.clock = QDateTime(QDate(1999, 3, 5), QTime(10, 19, 40, 900));
        QCOMPARE(rt::today(), 36224.0);
        // The milliseconds are dropped, not rounded up to the next second.
        QCOMPARE(secondsOf(rt::timeNow()), seconds(10, 19, 40));
        // secondsOf rounds, so it would hide a leftover of less than half a second. This compares
        // the unrounded value with 37180 and shows that no fraction of a second remains.
        QCOMPARE(rt::timeNow() * 86400.0, double(seconds(10, 19, 40)));
    }

    void timeParts_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("hour");
        QTest::addColumn<int>("minute");
        QTest::addColumn<int>("secondsOfDay");
        QTest::newRow("midnight") << 0.0 << 0 << 0 << 0;
        QTest::newRow("noon of a date") << 36224.5 << 12 << 0 << seconds(12, 0, 0);
        QTest::newRow("4 min 17 s") << seconds(0, 4, 17) / 86400.0 << 0 << 4 << 257;
        // The sign is ignored, so a negative difference reads as the same length of time: -300
        // seconds is 0:05, not 23:55.
        QTest::newRow("negative 5 min by magnitude") << -300 / 86400.0 << 0 << 5 << 300;
        QTest::newRow("negative 6 min 59 s by magnitude") << -419 / 86400.0 << 0 << 6 << 419;
        QTest::newRow("negative 10:15 by magnitude")
            << -seconds(10, 15, 0) / 86400.0 << 10 << 15 << seconds(10, 15, 0);
        // The whole day is dropped and the quarter that remains is 6:00.
        QTest::newRow("negative with a whole day") << -1.25 << 6 << 0 << seconds(6, 0, 0);
        QTest::newRow("last second of the day")
            << seconds(23, 59, 59) / 86400.0 << 23 << 59 << seconds(23, 59, 59);
        QTest::newRow("rounds to the nearest second") << 0.9999 / 86400.0 << 0 << 0 << 1;
        // 0.2 seconds before midnight rounds to 86400 seconds, which must wrap to 0. The hour and
        // minute have to come from the rounded value as well, or they would read 23:59.
        QTest::newRow("rounds up to midnight") << 1.0 - 0.2 / 86400.0 << 0 << 0 << 0;
    }
    void timeParts()
    {
        QFETCH(double, value);
        QFETCH(int, hour);
        QFETCH(int, minute);
        QFETCH(int, secondsOfDay);
        QCOMPARE(rt::secondsOfDay(value), secondsOfDay);
        QCOMPARE(rt::hourOf(value), hour);
        QCOMPARE(rt::minuteOf(value), minute);
    }

    void readings_data()
    {
        QTest::addColumn<QString>("localeName");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("date");   // null: the text holds no date
        QTest::addColumn<int>("seconds");  // -1: the text holds no time

        const QDate fifthOfMarch(1999, 3, 5);
        const QString us = QStringLiteral("en_US");
        const QString gb = QStringLiteral("en_GB");
        const QString de = QStringLiteral("de_DE");

        QTest::newRow("US timestamp with trailing blank")
            << us << "3/5/99 10:15:23 AM " << fifthOfMarch << seconds(10, 15, 23);
        QTest::newRow("US afternoon")
            << us << "3/5/99 1:15:23 PM" << fifthOfMarch << seconds(13, 15, 23);
        // In the 12-hour clock 12 PM is noon and stays 12, while 12 AM in the next row is midnight
        // and becomes 0.
        QTest::newRow("US noon") << us << "3/5/99 12:00 PM" << fifthOfMarch << seconds(12, 0, 0);
        QTest::newRow("US midnight") << us << "3/5/99 12:00:00 AM" << fifthOfMarch << 0;
        QTest::newRow("US designator lowercase")
            << us << "3/5/99 10:15 am" << fifthOfMarch << seconds(10, 15, 0);
        QTest::newRow("US designator without blank")
            << us << "3/5/99 10:15:23PM" << fifthOfMarch << seconds(22, 15, 23);
        QTest::newRow("US 24-hour time")
            << us << "3/5/99 22:15" << fifthOfMarch << seconds(22, 15, 0);
        QTest::newRow("US blanks around")
            << us << "  03/05/1999\t 10:15 \t" << fifthOfMarch << seconds(10, 15, 0);
        // The separator does not matter to the reading; the locale settles only the order of day
        // and month.
        QTest::newRow("US dashes") << us << "3-5-99" << fifthOfMarch << -1;
        QTest::newRow("US points") << us << "3.5.99" << fifthOfMarch << -1;
        QTest::newRow("US time only") << us << "10:15:23 AM" << QDate() << seconds(10, 15, 23);
        QTest::newRow("US leap day") << us << "2/29/2000" << QDate(2000, 2, 29) << -1;

        // A four-digit year in front fixes the order as year, month, day, whatever the locale; the
        // British and German rows show the same.
        QTest::newRow("year first")
            << us << "1999-03-05 10:15:23" << fifthOfMarch << seconds(10, 15, 23);
        QTest::newRow("year first with slashes") << gb << "1999/3/5" << fifthOfMarch << -1;
        QTest::newRow("year first under German order") << de << "1999-03-05" << fifthOfMarch << -1;

        QTest::newRow("two-digit year 29 in the 2000s")
            << us << "3/5/29" << QDate(2029, 3, 5) << -1;
        QTest::newRow("two-digit year 00") << us << "3/5/00" << QDate(2000, 3, 5) << -1;
        QTest::newRow("four-digit year kept") << us << "3/5/2029" << QDate(2029, 3, 5) << -1;

        QTest::newRow("GB day first")
            << gb << "05/03/1999 10:15" << fifthOfMarch << seconds(10, 15, 0);
        QTest::newRow("GB 12-hour")
            << gb << "05/03/99 10:15:23 AM" << fifthOfMarch << seconds(10, 15, 23);
        // The same text is refused under en_US in rejected_data: a month of 13 is an error and
        // does not make the reader swap day and month.
        QTest::newRow("GB day above 12") << gb << "13/1/99" << QDate(1999, 1, 13) << -1;

        QTest::newRow("German points")
            << de << "05.03.1999 22:15:00" << fifthOfMarch << seconds(22, 15, 0);
        QTest::newRow("German slashes")
            << de << "5/3/99 10:15:23 AM" << fifthOfMarch << seconds(10, 15, 23);
    }
    void readings()
    {
        QFETCH(QString, localeName);
        QFETCH(QString, text);
        QFETCH(QDate, date);
        // From here on the name means the row's value and hides the helper function seconds.
        QFETCH(int, seconds);
        // Two-digit years are placed by the clock's year: 2026 here.
        FakeServices fake;
        const QLocale loc = locale(localeName);
        // A missing part is not an error but reads as zero. Midnight reads as zero too, so the
        // result alone does not tell whether the text held a time.
        QCOMPARE(rt::dateFromText(text, loc), date.isNull() ? 0.0 : double(rt::dayNumber(date)));
        QCOMPARE(secondsOf(rt::timeFromText(text, loc)), seconds < 0 ? 0 : seconds);
    }

    void twoDigitYears_data()
    {
        // A two-digit year lies in the 100 years that end 19 years after the clock's year.
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("date");
        // For 2026 the span runs from 1946 to 2045, so 30 and 45 fall in the 2000s, while 46 would
        // be 1946.
        QTest::newRow("2026: 30 is 2030") << QDate(2026, 3, 5) << "3/5/30" << QDate(2030, 3, 5);
        QTest::newRow("2026: 45 is 2045, the last year")
            << QDate(2026, 3, 5) << "3/5/45" << QDate(2045, 3, 5);
        QTest::newRow("2030: 30 is this year")
            << QDate(2030, 3, 5) << "3/5/30" << QDate(2030, 3, 5);
        QTest::newRow("2030: 49 is 2049") << QDate(2030, 3, 5) << "3/5/49" << QDate(2049, 3, 5);
        // For 1999 the span is 1919 to 2018, so 19 can only be the first year of it.
        QTest::newRow("1999: 19 is 1919, the first year")
            << QDate(1999, 3, 5) << "3/5/19" << QDate(1919, 3, 5);
        QTest::newRow("2090: 09 is 2109, the last year")
            << QDate(2090, 3, 5) << "3/5/09" << QDate(2109, 3, 5);
        // One year later the span is 1947 to 2046, so 46 now belongs to the 2000s.
        QTest::newRow("new year 2027 moves 46 to 2046")
            << QDate(2027, 1, 1) << "1/1/46" << QDate(2046, 1, 1);
    }
    void twoDigitYears()
    {
        QFETCH(QDate, today);
        QFETCH(QString, text);
        QFETCH(QDate, date);
        FakeServices fake;
        // Set before the reading, which takes the century from the clock's year.
        fake.clock = QDateTime(today, QTime(0, 0));
        QCOMPARE(rt::dateFromText(text, locale("en_US")), double(rt::dayNumber(date)));
    }

    void rejected_data()
    {
        QTest::addColumn<QString>("localeName");
        QTest::addColumn<QString>("text");
        const QString us = QStringLiteral("en_US");
        const QString gb = QStringLiteral("en_GB");
        const QString de = QStringLiteral("de_DE");
        QTest::newRow("empty") << us << "";
        QTest::newRow("blanks only") << us << "   ";
        QTest::newRow("words") << us << "records written";
        QTest::newRow("a lone number") << us << "75";
        QTest::newRow("US February 30") << us << "2/30/99";
        QTest::newRow("US month 13") << us << "13/1/99";
        QTest::newRow("GB month 13") << gb << "1/13/99";
        QTest::newRow("German month 13") << de << "01.13.1999";
        // No fake clock is set for these rows and none is needed: a year ending in 99 is not a
        // leap year in any century.
        QTest::newRow("February 29 outside a leap year") << us << "2/29/99";
        QTest::newRow("February 29 of 1900") << us << "2/29/1900";
        QTest::newRow("day zero") << us << "3/0/99";
        QTest::newRow("year below 100") << us << "3/5/099";
        QTest::newRow("only two parts") << us << "3/5";
        QTest::newRow("four parts") << us << "3/5/99/1";
        QTest::newRow("mixed with a letter") << us << "3/5/99x";
        QTest::newRow("hour 25") << us << "3/5/99 25:00";
        QTest::newRow("hour 24") << us << "24:00";
        // With a designator the hour must lie from 1 to 12, so 13 PM is refused and so is 0 AM in
        // the next row, though both hours are valid without one.
        QTest::newRow("13 PM") << us << "3/5/99 13:00 PM";
        QTest::newRow("0 AM") << us << "0:30 AM";
        QTest::newRow("minute 60") << us << "10:60";
        QTest::newRow("second 60") << us << "10:15:60";
        QTest::newRow("one-digit minutes") << us << "10:5";
        QTest::newRow("hour without minutes") << us << "10:";
        QTest::newRow("unknown designator") << us << "10:15 XM";
        QTest::newRow("designator with no time") << us << "3/5/99 AM";
        QTest::newRow("date and time without blank") << us << "3/5/9910:15";
        QTest::newRow("text after the designator") << us << "3/5/99 10:15:23 AM Mi";
        QTest::newRow("text after the time") << us << "3/5/99 10:15:23 job";
        QTest::newRow("time before date") << us << "10:15 3/5/99";
    }
    void rejected()
    {
        QFETCH(QString, localeName);
        QFETCH(QString, text);
        const QLocale loc = locale(localeName);
        // Both readers must refuse the whole text even if their own part is sound: "3/5/99 25:00"
        // holds a good date, yet dateFromText fails on its hour.
        QCOMPARE(errorOf([&] { rt::dateFromText(text, loc); }), int(rt::TypeMismatch));
        QCOMPARE(errorOf([&] { rt::timeFromText(text, loc); }), int(rt::TypeMismatch));
    }

    void localeDesignators()
    {
        // A locale's own designator texts count as well as AM and PM.
        const QLocale loc(QLocale::Chinese, QLocale::China);
        const QString text = QStringLiteral("1999/3/5 10:15 ") + loc.pmText();
        // If the locale's text were simply PM, the reading below would prove nothing about a
        // locale's own designators.
        QVERIFY(loc.pmText() != QLatin1String("PM"));
        QCOMPARE(secondsOf(rt::timeFromText(text, loc)), seconds(22, 15, 0));
    }
};

// The date functions need no window, so an application object without a GUI is enough.
QTEST_GUILESS_MAIN(TestDates)
#include "tst_dates.moc"
