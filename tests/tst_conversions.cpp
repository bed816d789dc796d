/*
 * Checks the rt text and number conversions row by row: signed number text, parsing to a 16-bit
 * integer, substring cuts, length, upper case and a digit test. Qt Test pairs a slot with the
 * function of the same name plus _data, runs the slot once per row, and QFETCH reads the row's
 * columns by name. Tests that expect a failure hand a callable to errorOf and compare the number
 * it returns, with 0 standing for success. No fixture state passes between tests; the locale test
 * changes a process-wide setting and puts it back through a scope object.
 */
#include "fixtures.h"
#include "runtime/conversions.h"
#include "runtime/error.h"

#include <QLocale>
#include <QTest>

#include <functional>

namespace {

// Puts a default locale in force for one test and restores the one before it.
class DefaultLocale
{
public:
    // The initialisation of m_saved runs before this body, and a default-constructed QLocale takes
    // the default in force at that moment. The old locale is therefore already held when
    // setDefault replaces it; capturing it after setDefault would save the new one.
    explicit DefaultLocale(const QLocale& locale) { QLocale::setDefault(locale); }
    ~DefaultLocale() { QLocale::setDefault(m_saved); }
    // A copy would restore the saved locale a second time, when its own scope ends, so copying is
    // ruled out.
    DefaultLocale(const DefaultLocale&) = delete;
    DefaultLocale& operator=(const DefaultLocale&) = delete;

private:
    QLocale m_saved;
};

}  // namespace

// Rows stream their values in the order of the addColumn calls and with matching types, so a new
// column needs a new value in each row of its table.
class TestConversions : public QObject
{
    Q_OBJECT

private slots:
    void numberText_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("signPosition");
        QTest::addColumn<QString>("plain");
        // str keeps the first character for the sign, a blank when the number is not negative,
        // while plainNumber leaves that blank out: 12 gives " 12" and "12".
        QTest::newRow("zero has the blank") << 0 << " 0"
                                            << "0";
        QTest::newRow("positive has the blank") << 12 << " 12"
                                                << "12";
        QTest::newRow("negative has its sign") << -3 << "-3"
                                               << "-3";
        QTest::newRow("largest 16-bit") << 32767 << " 32767"
                                        << "32767";
        QTest::newRow("beyond 16 bits") << 1000000 << " 1000000"
                                        << "1000000";
        // The smallest int has no positive counterpart, since 2147483648 does not fit, so code
        // that negates first and then prints the digits would break on this row.
        QTest::newRow("smallest 32-bit") << int(INT32_MIN) << "-2147483648"
                                         << "-2147483648";
    }
    void numberText()
    {
        QFETCH(int, number);
        QFETCH(QString, signPosition);
        QFETCH(QString, plain);
        QCOMPARE(rt::str(number), signPosition);
        QCOMPARE(rt::plainNumber(number), plain);
    }

    void cint_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("expected");
        QTest::addColumn<int>("error");
        QTest::newRow("plain digits") << "15" << 15 << 0;
        QTest::newRow("blanks around") << " 15 " << 15 << 0;
        QTest::newRow("tabs around") << "\t7\t" << 7 << 0;
        QTest::newRow("sign-position text") << " 7" << 7 << 0;
        QTest::newRow("plus sign") << "+8" << 8 << 0;
        QTest::newRow("minus sign") << "-8" << -8 << 0;
        QTest::newRow("leading zeros") << "007" << 7 << 0;
        // An exact half goes to the even neighbour, 2.5 to 2 and 3.5 to 4, and likewise below
        // zero. Adding 0.5 and cutting off the fraction would fail here.
        QTest::newRow("half to even below") << "2.5" << 2 << 0;
        QTest::newRow("half to even above") << "3.5" << 4 << 0;
        QTest::newRow("negative half to even") << "-2.5" << -2 << 0;
        QTest::newRow("negative half away") << "-3.5" << -4 << 0;
        QTest::newRow("half of one to zero") << "0.5" << 0 << 0;
        QTest::newRow("above half rounds up") << "2.51" << 3 << 0;
        QTest::newRow("below half rounds down") << "2.49" << 2 << 0;
        QTest::newRow("no digits before point") << ".6" << 1 << 0;
        QTest::newRow("no digits after point") << "4." << 4 << 0;
        QTest::newRow("exponent") << "1e2" << 100 << 0;
        // 25E-1 is 2.5, so the exponent is applied before rounding and the half goes to the even
        // 2.
        QTest::newRow("capital exponent, sign") << "25E-1" << 2 << 0;
        QTest::newRow("largest") << "32767" << 32767 << 0;
        QTest::newRow("smallest") << "-32768" << -32768 << 0;
        QTest::newRow("rounds down into range") << "32767.4" << 32767 << 0;
        // The range applies to the rounded value. -32768.5 goes to the even -32768 and fits, while
        // 32767.5 goes to 32768 and overflows.
        QTest::newRow("half rounds to even in range") << "-32768.5" << -32768 << 0;
        QTest::newRow("one past largest") << "32768" << 0 << int(rt::Overflow);
        QTest::newRow("one below smallest") << "-32769" << 0 << int(rt::Overflow);
        QTest::newRow("rounds up out of range") << "32767.5" << 0 << int(rt::Overflow);
        QTest::newRow("huge exponent") << "1e400" << 0 << int(rt::Overflow);
        // The value is 1e309, still beyond the largest double of about 1.8e308 after the leading
        // zeros have used up part of the exponent.
        QTest::newRow("huge exponent on a fraction") << "0.001e312" << 0 << int(rt::Overflow);
        // Too small for a double is still a valid number: it rounds to zero.
        QTest::newRow("underflow") << "1e-400" << 0 << 0;
        QTest::newRow("negative underflow") << "-1e-400" << 0 << 0;
        QTest::newRow("underflow with digits on both sides") << "123.456e-500" << 0 << 0;
        QTest::newRow("underflow of a fraction") << ".000001e-399" << 0 << 0;
        // Twenty nines do not fit a 64-bit integer either, so the outcome has to follow from the
        // exponent's sign: minus gives zero, plus gives Overflow.
        QTest::newRow("underflow, exponent beyond any int") << "7e-99999999999999999999" << 0 << 0;
        QTest::newRow("overflow, exponent beyond any int")
            << "7e99999999999999999999" << 0 << int(rt::Overflow);
        // Zero digits stay zero whatever the exponent, so a large exponent alone must not count as
        // overflow.
        QTest::newRow("zero with a huge exponent") << "0e99999" << 0 << 0;
        // The smallest double above zero is about 4.9e-324, and 2e-324 is less than half of it, so
        // it rounds to zero without an error.
        QTest::newRow("below the smallest subnormal") << "2e-324" << 0 << 0;
        // From here on the text as a whole is not a number. A readable start is not enough:
        // "12abc" gives TypeMismatch, not 12.
        QTest::newRow("letters") << "abc" << 0 << int(rt::TypeMismatch);
        QTest::newRow("empty") << "" << 0 << int(rt::TypeMismatch);
        QTest::newRow("blanks only") << "   " << 0 << int(rt::TypeMismatch);
        QTest::newRow("sign only") << "-" << 0 << int(rt::TypeMismatch);
        QTest::newRow("point only") << "." << 0 << int(rt::TypeMismatch);
        QTest::newRow("trailing letters") << "12abc" << 0 << int(rt::TypeMismatch);
        QTest::newRow("blank inside") << "1 2" << 0 << int(rt::TypeMismatch);
        QTest::newRow("exponent without digits") << "1e" << 0 << int(rt::TypeMismatch);
        QTest::newRow("two points") << "1.2.3" << 0 << int(rt::TypeMismatch);
    }
    void cint()
    {
        QFETCH(QString, text);
        QFETCH(int, expected);
        QFETCH(int, error);
        int value = 0;
        // The result leaves through the captured variable because errorOf hands back the error
        // number. After an error the value is not compared, so the 0 under expected in the failing
        // rows is a filler.
        QCOMPARE(errorOf([&] { value = rt::cint(text); }), error);
        if (error == 0)
            QCOMPARE(value, expected);
    }

    void cintLocaleDecimal_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("expected");
        // German text puts a comma before the decimals: 2,5 is an exact half and goes to 2, while
        // 2,7 goes to 3. A point is still read as a decimal point, so 3.5 gives 4 and not 35.
        QTest::newRow("comma is the decimal separator") << "2,5" << 2;
        QTest::newRow("comma, above half") << "2,7" << 3;
        QTest::newRow("point still accepted") << "3.5" << 4;
    }
    void cintLocaleDecimal()
    {
        QFETCH(QString, text);
        QFETCH(int, expected);
        // The guard has to outlive the conversion. A failing QCOMPARE returns from the function,
        // and the destructor still puts the old locale back for later tests.
        DefaultLocale german(QLocale(QLocale::German, QLocale::Germany));
        QCOMPARE(int(rt::cint(text)), expected);
    }

    void mid_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("expected");
        // Positions count from 1, so start 2 gives b. Running beyond the text is no error: start 5
        // with length 10 gives the two characters left, and start 7 gives an empty text.
        QTest::newRow("one character") << "abcdef" << 2 << 1 << "b";
        QTest::newRow("from the first") << "abcdef" << 1 << 3 << "abc";
        QTest::newRow("cut at the end") << "abcdef" << 5 << 10 << "ef";
        QTest::newRow("last character") << "abcdef" << 6 << 1 << "f";
        QTest::newRow("just past the end") << "abcdef" << 7 << 1 << "";
        QTest::newRow("far past the end") << "abcdef" << 100 << 3 << "";
        QTest::newRow("zero length") << "abcdef" << 3 << 0 << "";
        // A negative length asks for the rest of the text, just as leaving the length out does in
        // midWithoutLength.
        QTest::newRow("negative length runs to the end") << "abcdef" << 3 << -1 << "cdef";
        QTest::newRow("empty text") << "" << 1 << 1 << "";
    }
    void mid()
    {
        QFETCH(QString, text);
        QFETCH(int, start);
        QFETCH(int, length);
        QFETCH(QString, expected);
        QCOMPARE(rt::mid(text, start, length), expected);
    }

    void midWithoutLength()
    {
        QCOMPARE(rt::mid(QStringLiteral("abcdef"), 4), QStringLiteral("def"));
    }

    void invalidArguments_data()
    {
        // The rows hold whole calls rather than arguments, since mid with a length, mid without
        // one and left take different parameters.
        QTest::addColumn<std::function<void()>>("step");
        QTest::newRow("mid from position 0")
            << std::function<void()>([] { rt::mid(QStringLiteral("abc"), 0, 1); });
        QTest::newRow("mid from a negative position")
            << std::function<void()>([] { rt::mid(QStringLiteral("abc"), -2); });
        // A negative length is an error for left, unlike for mid, where it asks for the rest.
        QTest::newRow("left of negative length")
            << std::function<void()>([] { rt::left(QStringLiteral("abc"), -1); });
    }
    void invalidArguments()
    {
        QFETCH(std::function<void()>, step);
        QCOMPARE(errorOf(step), 5);
    }

    void left_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("expected");
        QTest::newRow("marker prefix") << "#2 failed" << 2 << "#2";
        QTest::newRow("longer than the text") << "#1" << 5 << "#1";
        QTest::newRow("zero") << "abc" << 0 << "";
        QTest::newRow("empty text") << "" << 2 << "";
    }
    void left()
    {
        QFETCH(QString, text);
        QFETCH(int, length);
        QFETCH(QString, expected);
        QCOMPARE(rt::left(text, length), expected);
    }

    void lengthAndCase_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("upper");
        QTest::newRow("empty") << "" << 0 << "";
        QTest::newRow("mixed") << "Job 17 ended" << 12 << "JOB 17 ENDED";
        // The sharp s becomes two letters, so 5 characters turn into 6 and a one-to-one mapping
        // would fail. The length column belongs to the source text, not to the upper-case one.
        QTest::newRow("non-ASCII letters")
            << QStringLiteral("grüße") << 5 << QStringLiteral("GRÜSSE");
    }
    void lengthAndCase()
    {
        QFETCH(QString, text);
        QFETCH(int, length);
        QFETCH(QString, upper);
        QCOMPARE(rt::len(text), length);
        QCOMPARE(rt::ucase(text), upper);
    }

    void countsCharactersNotUnits_data()
    {
        // A character outside the Basic Multilingual Plane takes two UTF-16 units.
        const QString emoji = QStringLiteral("\U0001F600");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("part");      // mid(text, start, count)
        QTest::addColumn<QString>("leftPart");  // left(text, 2)
        QTest::newRow("one emoji") << emoji << 1 << 1 << 1 << emoji << emoji;
        // Counted in units, start 2 would be the second half of the emoji. Counted in characters
        // it is the a.
        QTest::newRow("emoji before the start")
            << emoji + "ab" << 3 << 2 << 1 << "a" << emoji + "a";
        QTest::newRow("emoji inside the part") << "a" + emoji + "bc" << 4 << 2 << 2 << emoji + "b"
                                               << "a" + emoji;
        // The text has 4 units but 2 characters, so start 3 lies past the end and gives an empty
        // text instead of the second emoji.
        QTest::newRow("past the end counted in characters")
            << emoji + emoji << 2 << 3 << 1 << "" << emoji + emoji;
        QTest::newRow("emoji at the end, to the end")
            << "ab" + emoji << 3 << 3 << -1 << emoji << "ab";
    }
    void countsCharactersNotUnits()
    {
        QFETCH(QString, text);
        QFETCH(int, length);
        QFETCH(int, start);
        QFETCH(int, count);
        QFETCH(QString, part);
        QFETCH(QString, leftPart);
        QCOMPARE(rt::len(text), length);
        QCOMPARE(rt::mid(text, start, count), part);
        QCOMPARE(rt::left(text, 2), leftPart);
    }

    void isDigit_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("expected");
        QTest::newRow("zero") << "0" << true;
        QTest::newRow("nine") << "9" << true;
        QTest::newRow("letter") << "a" << false;
        QTest::newRow("blank") << " " << false;
        QTest::newRow("asterisk") << "*" << false;
        // The slash and the colon are the direct neighbours of 0 and 9 in ASCII, so these two rows
        // catch a range check that is off by one.
        QTest::newRow("slash before zero") << "/" << false;
        QTest::newRow("colon after nine") << ":" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("two digits") << "12" << false;
        // Unicode classes this character as a decimal digit, so a check built on QChar::isDigit
        // would accept it; here it has to be refused.
        QTest::newRow("Arabic-Indic digit") << QString(QChar(0x0663)) << false;
        QTest::newRow("superscript two") << QString(QChar(0x00B2)) << false;
    }
    void isDigit()
    {
        QFETCH(QString, text);
        QFETCH(bool, expected);
        QCOMPARE(rt::isDigit(text), expected);
    }
};

// Nothing here needs a window, so this main creates a QCoreApplication. The moc file is included
// below because the class with Q_OBJECT is defined in a source file.
QTEST_GUILESS_MAIN(TestConversions)
#include "tst_conversions.moc"
