// The exporter's arguments and its metrics as Prometheus reads them.
#include "exporter/exporteroptions.h"
#include "exporter/logcollector.h"

#include <QTest>

#include <prometheus/text_serializer.h>

// Feeds argument lists to parseExporterOptions and hand-made figures to LogCollector::families,
// and checks the parsed options and the serialized text. The two option tests are table-driven: Qt
// Test runs each _data slot first, then calls the slot of the same name once per row, where QFETCH
// picks columns by name and type. The two metrics tests fill a PassFigures by hand, turn it into
// text through textOf and search that text for lines. No state is shared between the tests, so
// their order does not matter.
class TestExporterParts : public QObject
{
    Q_OBJECT

private slots:
    void options_data();
    void options();
    void stampRules_data();
    void stampRules();
    void metricsText();
    void unscannedLogsShowNoLamp();

private:
    static QByteArray textOf(const PassFigures& figures)
    {
        return QByteArray::fromStdString(
            prometheus::TextSerializer().Serialize(LogCollector::families(figures)));
    }
};

void TestExporterParts::options_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("error");  // the start of the error; empty: good
    QTest::addColumn<int>("logs");
    QTest::addColumn<int>("interval");
    QTest::addColumn<QString>("listen");

    // The address expected when --listen is absent. Rows that expect an error carry it only to
    // fill the column.
    const QString home = QStringLiteral("127.0.0.1:9854");
    QTest::newRow("a table") << QStringList {"--dir", "/etc/davovi"} << QString() << 0 << 30
                             << home;
    // The second value holds two equals signs, and -i must act as the short form of --interval.
    QTest::newRow("logs given twice")
        << QStringList {"--log", "web=/var/log/a.log", "--log", "db=/var/log/b=c.log", "-i", "5"}
        << QString() << 2 << 5 << home;
    QTest::newRow("listen elsewhere") << QStringList {"--dir", "/d", "--listen", "[::1]:9100"}
                                      << QString() << 0 << 30 << QStringLiteral("[::1]:9100");
    QTest::newRow("nothing to watch")
        << QStringList {} << QStringLiteral("give --dir") << 0 << 30 << home;
    // Without an equals sign the value has no name part; the expected error repeats the option
    // with its value.
    QTest::newRow("a log without a name")
        << QStringList {"--log", "/var/log/a.log"} << QStringLiteral("--log /var/log/a.log") << 0
        << 30 << home;
    QTest::newRow("a name without a log")
        << QStringList {"--log", "web="} << QStringLiteral("--log web=") << 0 << 30 << home;
    QTest::newRow("interval zero") << QStringList {"--dir", "/d", "--interval", "0"}
                                   << QStringLiteral("--interval 0") << 0 << 30 << home;
    QTest::newRow("no port") << QStringList {"--dir", "/d", "--listen", "127.0.0.1"}
                             << QStringLiteral("--listen 127.0.0.1") << 0 << 30 << home;
    QTest::newRow("a stray argument")
        << QStringList {"--dir", "/d", "extra"} << QStringLiteral("unexpected argument extra") << 0
        << 30 << home;
}

void TestExporterParts::options()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, error);
    QFETCH(int, logs);
    QFETCH(int, interval);
    QFETCH(QString, listen);
    // The rows leave out the program name, but the parser is given a full argument list with the
    // name in first place.
    arguments.prepend(QStringLiteral("vessik-lumbra-exporter"));
    const ParsedExporterOptions parsed = parseExporterOptions(arguments);
    // An error row ends here, so its logs, interval and listen values are never compared. Only the
    // start of the message is fixed; the rest may be reworded freely.
    if (!error.isEmpty()) {
        QVERIFY2(parsed.error.startsWith(error), qPrintable(parsed.error));
        return;
    }
    QVERIFY2(parsed.ok(), qPrintable(parsed.error));
    QCOMPARE(int(parsed.options.logs.size()), logs);
    QCOMPARE(parsed.options.intervalSeconds, interval);
    QCOMPARE(parsed.options.listen, listen);
    // Only the first equals sign may split name from path: "db=/var/log/b=c.log" gives
    // "/var/log/b=c.log", while a split at the last one would give "c.log". Index 1 also shows
    // that the logs keep the order of the arguments.
    if (logs == 2)
        QCOMPARE(parsed.options.logs[1].path, QStringLiteral("/var/log/b=c.log"));
}

void TestExporterParts::stampRules_data()
{
    QTest::addColumn<QStringList>("given");
    QTest::addColumn<QString>("error");  // the start of the error; empty: good
    QTest::addColumn<int>("rule");       // a StampRule

    QTest::newRow("the locale's by default")
        << QStringList {} << QString() << int(StampRule::Locale);
    QTest::newRow("iso") << QStringList {"--stamps", "iso"} << QString() << int(StampRule::Iso);
    QTest::newRow("any") << QStringList {"--stamps", "any"} << QString() << int(StampRule::Any);
    // The expected text includes the list of valid rules, so a new rule changes this row too.
    QTest::newRow("an unknown rule")
        << QStringList {"--stamps", "rfc"}
        << QStringLiteral("--stamps rfc: not a stamp rule (locale, iso, any)") << 0;
}

void TestExporterParts::stampRules()
{
    QFETCH(QStringList, given);
    QFETCH(QString, error);
    QFETCH(int, rule);
    // A log is always given, because a list with nothing to watch is an error of its own and would
    // hide the result for --stamps.
    const ParsedExporterOptions parsed = parseExporterOptions(
        QStringList {"vessik-lumbra-exporter", "--log", "web=/var/log/a.log"} + given);
    if (!error.isEmpty()) {
        QVERIFY2(parsed.error.startsWith(error), qPrintable(parsed.error));
        return;
    }
    QVERIFY2(parsed.ok(), qPrintable(parsed.error));
    QCOMPARE(int(parsed.options.stamps), rule);
}

void TestExporterParts::metricsText()
{
    PassFigures figures;
    LogFigures red;
    // The quotes in the path are there to test escaping: a label value in the Prometheus text
    // format must write each of them as a backslash and a quote.
    red.log = {3, QStringLiteral("charlie"), QStringLiteral("/var/log/\"c\".log")};
    red.scanned = true;
    red.lamp = 2;
    red.numberBoxRed = true;
    // Built from epoch seconds, so the expected value does not depend on the time zone. The text
    // must show all ten digits, not a rounded or exponent form.
    red.scanEnd = QDateTime::fromSecsSinceEpoch(1798000000);
    red.size = 4096;
    red.lines = 40;
    red.scans = 7;
    // One scan failed, but the failing field is left at its default, so the text must show a
    // failure count of 1 beside a failing gauge of 0.
    red.failures = 1;
    red.bytesRead = 5000;
    // Both counts go into one metric family and differ only in the level label: 2 lines at level
    // 1, 3 at level 2.
    red.markerLines1 = 2;
    red.markerLines2 = 3;
    figures.logs.push_back(red);
    figures.passes = 7;
    const QByteArray text = textOf(figures);
    // In a raw string the backslashes are literal, as they must appear in the output. Label order
    // matters too, since whole lines are compared.
    const QByteArray labels = R"({entry="3",server="charlie",log="/var/log/\"c\".log"})";
    for (const QByteArray& line :
        QList<QByteArray> {
            "vessik_lumbra_log_lamp" + labels + " 2",
            "vessik_lumbra_log_number_box_red" + labels + " 1",
            "vessik_lumbra_log_failing" + labels + " 0",
            "vessik_lumbra_log_last_scan_end_timestamp_seconds" + labels + " 1798000000",
            "vessik_lumbra_log_size_bytes" + labels + " 4096",
            "vessik_lumbra_log_lines" + labels + " 40",
            "vessik_lumbra_log_scans_total" + labels + " 7",
            "vessik_lumbra_log_scan_failures_total" + labels + " 1",
            "vessik_lumbra_log_read_bytes_total" + labels + " 5000",
            R"(vessik_lumbra_log_marker_lines_total{entry="3",server="charlie",log="/var/log/\"c\".log",level="1"} 2)",
            R"(vessik_lumbra_log_marker_lines_total{entry="3",server="charlie",log="/var/log/\"c\".log",level="2"} 3)",
            "vessik_lumbra_exporter_passes_total 7",
            "vessik_lumbra_exporter_logs 1",
            "vessik_lumbra_exporter_table_failing 0",
            "# TYPE vessik_lumbra_log_scans_total counter",
            "# TYPE vessik_lumbra_log_lamp gauge",
        }) {
        // The line feeds on both sides force a match of a whole line; without them a lamp of 2
        // would also match 20.
        QVERIFY2(text.contains('\n' + line + '\n'), line.constData());
    }
}

void TestExporterParts::unscannedLogsShowNoLamp()
{
    PassFigures figures;
    LogFigures waiting;
    // This log keeps scanned at its default, which stands for a log whose first scan has not
    // ended.
    waiting.log = {0, QStringLiteral("new"), QStringLiteral("/var/log/new.log")};
    LogFigures failing;
    failing.log = {1, QStringLiteral("gone"), QStringLiteral("/var/log/gone.log")};
    failing.scanned = true;
    failing.failing = true;
    // One scan and one failure mean that no scan has ever succeeded, so there is no reading to
    // report.
    failing.scans = failing.failures = 1;
    figures.logs = {waiting, failing};
    // A failure text is what turns the table gauge to 1; metricsText leaves it unset and expects
    // 0.
    figures.tableFailure = QStringLiteral("server table: File not found");
    const QByteArray text = textOf(figures);
    QVERIFY(!text.contains("server=\"new\""));
    // A log never read has a lamp and a failure, but no size, lines or time of reading.
    QVERIFY(text.contains("vessik_lumbra_log_failing{entry=\"1\",server=\"gone\""));
    QVERIFY(text.contains("vessik_lumbra_log_lamp{entry=\"1\",server=\"gone\""));
    // The opening brace limits the search to samples, so a HELP or TYPE line for the same metric
    // would not fail the test.
    QVERIFY(!text.contains("vessik_lumbra_log_size_bytes{"));
    QVERIFY(!text.contains("vessik_lumbra_log_last_scan_end_timestamp_seconds{"));
    QVERIFY(text.contains("\nvessik_lumbra_exporter_table_failing 1\n"));
    // The waiting log has no samples of its own but still counts here.
    QVERIFY(text.contains("\nvessik_lumbra_exporter_logs 2\n"));
}

QTEST_GUILESS_MAIN(TestExporterParts)
#include "tst_exporterparts.moc"
