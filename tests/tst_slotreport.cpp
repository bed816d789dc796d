// A slot's explanation of a timestamp it could not read names the readings the scan tried: the
// locale's, ISO 8601's or both. Qt Core only.
#include "window/slotreport.h"

#include <QTest>

class TestSlotReport : public QObject
{
    Q_OBJECT

private slots:
    void unreadableStampNamesTheRule_data();
    void unreadableStampNamesTheRule();
};

void TestSlotReport::unreadableStampNamesTheRule_data()
{
    // clang-format off
    QTest::addColumn<StampRule>("rule");
    QTest::addColumn<QString>("says");
    // Text the report must not contain. An empty value means there is nothing to rule out.
    QTest::addColumn<QString>("never");

    const QString iso = "as ISO 8601 (YYYY-MM-DD hh:mm[:ss], zone optional)";
    QTest::newRow("locale") << StampRule::Locale
        << "Timestamp not readable in the scanner's locale en_US: tried \"" << iso;
    // A + binds tighter than <<, so the joined pieces form one value for the "says" column and
    // "locale" goes to "never".
    QTest::newRow("iso") << StampRule::Iso
        << "Timestamp not readable " + iso + ": tried \"" << "locale";
    // Both readings were tried and both are named, so no text is forbidden here.
    QTest::newRow("any") << StampRule::Any
        << "Timestamp not readable in the scanner's locale en_US nor " + iso + ": tried \"" << "";
    // clang-format on
}

void TestSlotReport::unreadableStampNamesTheRule()
{
    QFETCH(StampRule, rule);
    QFETCH(QString, says);
    QFETCH(QString, never);

    SlotView view;
    view.slot = 1;
    view.assigned = true;
    view.entry = 1;
    view.name = QStringLiteral("web01");
    view.log = QStringLiteral("/srv/web01.log");
    view.lamp = SlotLamp::Red;
    // The en_US in the expected texts comes from this locale, set here so that the machine's own
    // does not matter.
    view.locale = QLocale(QLocale::English, QLocale::UnitedStates);
    view.now = QDateTime(QDate(2026, 3, 5), QTime(10, 0, 0));
    ScanFacts& facts = view.facts;
    facts.scanned = true;
    facts.endedAt = view.now;
    facts.lineCount = 3;
    facts.red = {2, "#2 disk full", false};
    facts.tested = true;
    facts.testedLine = {3, " 75 records written to file", false};
    facts.testedIsLast = true;
    facts.dateTest = 2;
    facts.stampRule = rule;

    const SlotReport report = slotReport(view);

    QVERIFY(report.stampUnreadable);
    // On failure the whole report is printed, which shows the wording that was found instead.
    QVERIFY2(report.text.contains(says), qPrintable(report.text));
    if (!never.isEmpty())
        QVERIFY2(!report.text.contains(never), qPrintable(report.text));
}

QTEST_GUILESS_MAIN(TestSlotReport)
#include "tst_slotreport.moc"
