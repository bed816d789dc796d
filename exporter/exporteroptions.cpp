/*
 * Turns the command line into checked ExporterOptions or a single error text. One description of
 * the options serves both the parser and the help text, so the two cannot drift apart. The parser
 * splits the arguments first; a chain of checks then converts the values and stops at the first
 * bad one. After an error the options may be only partly filled, so the caller has to look at ok()
 * before using them.
 */
#include "exporteroptions.h"

#include <QCommandLineParser>

namespace {

// The last text of an option is its default, which the parser returns when the option is absent.
// Defaults thus pass the same checks as given values and replace those of ExporterOptions, so a
// changed default has to be changed in the description beside it as well.
struct Options
{
    QCommandLineOption dir {QStringList {QStringLiteral("d"), QStringLiteral("dir")},
        QStringLiteral("Watch every log the server table \"Setup2.cfg\" in FOLDER names; the "
                       "table is read again when it changes and on SIGHUP."),
        QStringLiteral("FOLDER")};
    QCommandLineOption log {QStringLiteral("log"),
        QStringLiteral("Watch the log PATH under the server name NAME (repeatable)."),
        QStringLiteral("NAME=PATH")};
    QCommandLineOption interval {QStringList {QStringLiteral("i"), QStringLiteral("interval")},
        QStringLiteral("Scan every log once every SECONDS (default 30)."),
        QStringLiteral("SECONDS"), QStringLiteral("30")};
    QCommandLineOption listen {QStringList {QStringLiteral("l"), QStringLiteral("listen")},
        QStringLiteral("Serve /metrics at ADDRESS:PORT (default 127.0.0.1:%1).")
            .arg(DefaultExporterPort),
        QStringLiteral("ADDRESS:PORT"), QStringLiteral("127.0.0.1:%1").arg(DefaultExporterPort)};
    QCommandLineOption fresh {QStringLiteral("fresh-minutes"),
        QStringLiteral("A \"#2\" stamp younger than N minutes is fresh (default 7)."),
        QStringLiteral("N"), QStringLiteral("7")};
    QCommandLineOption stamps {QStringLiteral("stamps"),
        QStringLiteral("Read the \"#2\" stamp as RULE: locale (the locale's short date and a "
                       "12-hour time, the default), iso (an ISO 8601 date and a 24-hour time, "
                       "zone optional) or any (either)."),
        QStringLiteral("RULE"), QStringLiteral("locale")};
    QCommandLineOption help {QStringList {QStringLiteral("h"), QStringLiteral("help")},
        QStringLiteral("Show this help.")};
    QCommandLineOption version {QStringList {QStringLiteral("V"), QStringLiteral("version")},
        QStringLiteral("Show the version.")};
};

void describe(QCommandLineParser& parser, const Options& o)
{
    parser.setApplicationDescription(QStringLiteral(
        "Scans logs as Vessik Lumbra slots watching them would, every interval, and serves what "
        "it found\nfor Prometheus at http://ADDRESS:PORT/metrics. Runs until SIGTERM or SIGINT.\n\n"
        "Examples:\n  vessik-lumbra-exporter --dir /etc/davovi\n"
        "  vessik-lumbra-exporter --log web01=/var/log/web01.log --interval 15"));
    // An option missing from this list is refused as unknown, even if it has a member in Options.
    parser.addOptions({o.dir, o.log, o.interval, o.listen, o.fresh, o.stamps, o.help, o.version});
}

// Reads a whole number within min and max, both included. Spaces around it are accepted; empty
// text, a fraction or a value too large for int fails. On failure out keeps what it held, so the
// field's earlier value survives.
bool number(const QString& text, int min, int max, int& out)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    if (!ok || n < min || n > max)
        return false;
    out = n;
    return true;
}

// HOST:PORT with a port from 0 (any free one) to 65535; the host may be an IPv6 address in
// brackets.
bool goodListen(const QString& text)
{
    // The last colon is taken because an IPv6 host has colons of its own: "[::1]:9854" splits
    // before 9854. A colon at position 0 means an empty host and is refused. The port is only
    // checked here; the text is handed on whole.
    const qsizetype colon = text.lastIndexOf(QLatin1Char(':'));
    int port = 0;
    return colon > 0 && number(text.mid(colon + 1), 0, 65535, port);
}

QString parseLogs(const QStringList& values, std::vector<NamedLog>& logs)
{
    for (const QString& value : values) {
        // The first equals sign separates the two, so a path may contain more of them but a name
        // may not: "web01=/var/a=b.log" gives web01 and /var/a=b.log. An empty name or an empty
        // path is refused.
        const qsizetype equals = value.indexOf(QLatin1Char('='));
        if (equals <= 0 || equals == value.size() - 1)
            return QStringLiteral("--log %1: give NAME=PATH").arg(value);
        logs.push_back({value.left(equals), value.mid(equals + 1)});
    }
    return {};
}

}  // namespace

ParsedExporterOptions parseExporterOptions(const QStringList& arguments)
{
    QCommandLineParser parser;
    Options o;
    describe(parser, o);
    ParsedExporterOptions parsed;
    // parse() reports a bad option back here, where process() would print a message and end the
    // program itself.
    if (!parser.parse(arguments)) {
        parsed.error = parser.errorText();
        return parsed;
    }
    ExporterOptions& e = parsed.options;
    e.help = parser.isSet(o.help);
    e.version = parser.isSet(o.version);
    // Leaves before the checks below, so that --help works without --dir or --log and beside a bad
    // value.
    if (e.help || e.version)
        return parsed;
    e.dir = parser.value(o.dir);
    e.listen = parser.value(o.listen);
    // The conditions also store their results: parseLogs() fills e.logs, which the test for
    // nothing to watch needs, and number() sets the interval and the freshness. A new check has to
    // keep the chain going when it succeeds, or the fields after it stay at their defaults without
    // an error.
    if (!parser.positionalArguments().isEmpty())
        parsed.error
            = QStringLiteral("unexpected argument %1").arg(parser.positionalArguments()[0]);
    else if (parser.isSet(o.dir) && e.dir.isEmpty())
        parsed.error = QStringLiteral("--dir needs a folder");
    else if (const QString bad = parseLogs(parser.values(o.log), e.logs); !bad.isEmpty())
        parsed.error = bad;
    else if (e.dir.isEmpty() && e.logs.empty())
        parsed.error = QStringLiteral("give --dir FOLDER or --log NAME=PATH");
    else if (!number(parser.value(o.interval), 1, 86400, e.intervalSeconds))
        parsed.error = QStringLiteral("--interval %1: give 1 to 86400 seconds")
                           .arg(parser.value(o.interval));
    else if (!number(parser.value(o.fresh), 0, 32767, e.freshMinutes))
        parsed.error
            = QStringLiteral("--fresh-minutes %1: give 0 to 32767").arg(parser.value(o.fresh));
    else if (!goodListen(e.listen))
        parsed.error = QStringLiteral("--listen %1: give ADDRESS:PORT").arg(e.listen);
    else if (const auto rule = stampRuleNamed(parser.value(o.stamps)))
        e.stamps = *rule;
    else
        parsed.error = stampRuleRefusal(parser.value(o.stamps));
    return parsed;
}

QString exporterHelpText()
{
    QCommandLineParser parser;
    Options o;
    describe(parser, o);
    return parser.helpText();
}
