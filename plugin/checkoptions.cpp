#include "checkoptions.h"

#include <QCommandLineParser>

namespace {

struct Options
{
    QCommandLineOption log {
        QStringLiteral("log"), QStringLiteral("Check the log file PATH."), QStringLiteral("PATH")};
    QCommandLineOption dir {QStringList {QStringLiteral("d"), QStringLiteral("dir")},
        QStringLiteral("Take the log from the server table \"Setup2.cfg\" in FOLDER (with "
                       "--entry)."),
        QStringLiteral("FOLDER")};
    QCommandLineOption entry {QStringList {QStringLiteral("e"), QStringLiteral("entry")},
        QStringLiteral("The table entry N (1 to 40) whose server name and log path to take."),
        QStringLiteral("N")};
    QCommandLineOption fresh {QStringLiteral("fresh-minutes"),
        QStringLiteral("A \"#2\" stamp younger than N minutes is fresh (default 7)."),
        QStringLiteral("N"), QStringLiteral("7")};
    QCommandLineOption timeout {QStringList {QStringLiteral("t"), QStringLiteral("timeout")},
        QStringLiteral("Answer UNKNOWN when the check takes longer than SECONDS (default 10)."),
        QStringLiteral("SECONDS"), QStringLiteral("10")};
    QCommandLineOption state {QStringLiteral("state"),
        QStringLiteral("Keep where the scan stopped in FILE, so the next run reads only what was "
                       "appended."),
        QStringLiteral("FILE")};
    QCommandLineOption stamps {QStringLiteral("stamps"),
        QStringLiteral("Read the \"#2\" stamp as RULE: locale (the locale's short date and a "
                       "12-hour time, the default), iso (an ISO 8601 date and a 24-hour time, "
                       "zone optional) or any (either)."),
        QStringLiteral("RULE"), QStringLiteral("locale")};
    QCommandLineOption encoding {QStringLiteral("output-encoding"),
        QStringLiteral("Write the answer in utf-8 (the default) or in the system's code page "
                       "(system: the ANSI code page on Windows, for agents that read that)."),
        QStringLiteral("ENCODING"), QStringLiteral("utf-8")};
    QCommandLineOption newLines {QStringLiteral("new"),
        QStringLiteral("Judge only the lines appended since the last run (needs --state): a new "
                       "\"#2\" CRITICAL, a new \"#1\" WARNING, none OK. The first run sets the "
                       "baseline and answers OK. After a rotation the rest of the old file is "
                       "read first when it is found by its identity among PATH.1, PATH-* and "
                       "--archive's files; compressed copies are not read.")};
    QCommandLineOption archive {QStringLiteral("archive"),
        QStringLiteral("With --new: look for the rotated log also among the files GLOB names "
                       "(wildcards in its file name, as \"/var/log/old/web01.log.*\")."),
        QStringLiteral("GLOB")};
    QCommandLineOption warning {QStringList {QStringLiteral("w"), QStringLiteral("warning")},
        QStringLiteral("With --new: WARNING when the count of new \"#1\" lines lies outside "
                       "RANGE (the plugins' range syntax: 10, 10:, ~:10, 10:20, @10:20; default "
                       "0)."),
        QStringLiteral("RANGE")};
    QCommandLineOption critical {QStringList {QStringLiteral("c"), QStringLiteral("critical")},
        QStringLiteral("With --new: CRITICAL when the count of new \"#2\" lines lies outside "
                       "RANGE (default 0)."),
        QStringLiteral("RANGE")};
    QCommandLineOption verbose {QStringList {QStringLiteral("v"), QStringLiteral("verbose")},
        QStringLiteral("Add a long answer after the first line: the lines that raised the state "
                       "and where the scan began (resumed at a byte, or read whole and why).")};
    QCommandLineOption help {QStringList {QStringLiteral("h"), QStringLiteral("help")},
        QStringLiteral("Show this help.")};
    QCommandLineOption version {QStringList {QStringLiteral("V"), QStringLiteral("version")},
        QStringLiteral("Show the version.")};

    QList<QCommandLineOption> all() const
    {
        return {log, dir, entry, fresh, timeout, state, stamps, encoding, newLines, archive,
            warning, critical, verbose, help, version};
    }
};

void describe(QCommandLineParser& parser, const Options& o)
{
    parser.setApplicationDescription(QStringLiteral(
        "Checks one log as a Vessik Lumbra slot watching it would after a whole read (with --new: "
        "only the lines\nappended since the last run), and answers as a monitoring plugin:\nexit 0 "
        "OK (green: no \"#1\" or \"#2\"), 1 WARNING (yellow), 2 "
        "CRITICAL (red), 3 UNKNOWN (the log cannot be\nread, a bad argument, the time limit "
        "passed), with one line of text and performance data.\n\n"
        "Examples:\n  vessik-lumbra-check --log /var/log/web01.log\n"
        "  vessik-lumbra-check --dir /etc/davovi --entry 3 --state /var/tmp/entry3.state\n"
        "  vessik-lumbra-check --log /var/log/web01.log --new --state /var/tmp/web01.state -w 5"));
    parser.addOptions(o.all());
}

// The first option given more than once; empty when none is. The last of two would win
// unseen, which may not be the one meant.
QString repeatedOption(const QCommandLineParser& parser, const Options& o)
{
    for (const QCommandLineOption& option : o.all())
        if (!option.valueName().isEmpty() && parser.values(option).size() > 1)
            return option.names().constLast();
    return {};
}

// Qt's parser ends its errors with a full stop; here they are a clause of the answer.
QString clause(QString text)
{
    while (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

// A whole number from min to max; false for anything else.
bool number(const QString& text, int min, int max, int& out)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    if (!ok || n < min || n > max)
        return false;
    out = n;
    return true;
}

// The encoding an --output-encoding value names; false for an unknown one.
bool outputEncoding(const QString& name, rt::OutputEncoding& out)
{
    if (name.compare(QLatin1String("utf-8"), Qt::CaseInsensitive) == 0
        || name.compare(QLatin1String("utf8"), Qt::CaseInsensitive) == 0)
        out = rt::OutputEncoding::Utf8;
    else if (name.compare(QLatin1String("system"), Qt::CaseInsensitive) == 0)
        out = rt::OutputEncoding::System;
    else
        return false;
    return true;
}

// The options that only --new gives a meaning; false with the error for one given without it.
bool newOptions(const QCommandLineParser& parser, const Options& o, ParsedOptions& parsed)
{
    CheckOptions& c = parsed.options;
    c.newOnly = parser.isSet(o.newLines);
    c.archiveGlob = parser.value(o.archive);
    for (const QCommandLineOption* option : {&o.archive, &o.warning, &o.critical})
        if (parser.isSet(*option) && !c.newOnly) {
            parsed.error = QStringLiteral("--%1 goes with --new").arg(option->names().constLast());
            return false;
        }
    if (c.newOnly && !parser.isSet(o.state)) {
        parsed.error = QStringLiteral("--new needs --state FILE, where the last run stopped");
        return false;
    }
    if (parser.isSet(o.archive) && c.archiveGlob.isEmpty()) {
        parsed.error = QStringLiteral("--archive needs a glob");
        return false;
    }
    const auto range = [&](const QCommandLineOption& option, ThresholdRange& out) {
        if (!parser.isSet(option))
            return true;
        if (const auto parsedRange = ThresholdRange::parse(parser.value(option))) {
            out = *parsedRange;
            return true;
        }
        parsed.error = QStringLiteral("--%1 %2: not a range (10, 10:, ~:10, 10:20 or @10:20)")
                           .arg(option.names().constLast(), parser.value(option));
        return false;
    };
    return range(o.warning, c.thresholds.warning) && range(o.critical, c.thresholds.critical);
}

}  // namespace

ParsedOptions parseCheckOptions(const QStringList& arguments)
{
    QCommandLineParser parser;
    const Options o;
    describe(parser, o);
    ParsedOptions parsed;
    CheckOptions& c = parsed.options;
    if (!parser.parse(arguments)) {
        parsed.error = clause(parser.errorText());
        return parsed;
    }
    c.help = parser.isSet(o.help);
    c.version = parser.isSet(o.version);
    if (c.help || c.version)
        return parsed;

    if (!parser.positionalArguments().isEmpty()) {
        parsed.error = QStringLiteral("unexpected argument \"%1\"")
                           .arg(parser.positionalArguments().first());
        return parsed;
    }
    if (const QString repeated = repeatedOption(parser, o); !repeated.isEmpty()) {
        parsed.error = QStringLiteral("--%1 given more than once").arg(repeated);
        return parsed;
    }
    c.verbosity = int(parser.optionNames().count(QStringLiteral("v"))
        + parser.optionNames().count(QStringLiteral("verbose")));
    if (!newOptions(parser, o, parsed))
        return parsed;
    c.log = parser.value(o.log);
    c.dir = parser.value(o.dir);
    c.stateFile = parser.value(o.state);
    if (parser.isSet(o.log) == parser.isSet(o.dir))
        parsed.error = QStringLiteral("give either --log PATH or --dir FOLDER with --entry N");
    else if (parser.isSet(o.log) && c.log.isEmpty())
        parsed.error = QStringLiteral("--log needs a path");
    else if (parser.isSet(o.dir) && !parser.isSet(o.entry))
        parsed.error = QStringLiteral("--dir needs --entry N");
    else if (parser.isSet(o.log) && parser.isSet(o.entry))
        parsed.error = QStringLiteral("--entry goes with --dir, not with --log");
    else if (parser.isSet(o.entry) && !number(parser.value(o.entry), 1, 40, c.entry))
        parsed.error
            = QStringLiteral("--entry %1: not a table entry (1 to 40)").arg(parser.value(o.entry));
    else if (!number(parser.value(o.fresh), 0, 32767, c.freshMinutes))
        parsed.error = QStringLiteral("--fresh-minutes %1: not a number of minutes (0 to 32767)")
                           .arg(parser.value(o.fresh));
    else if (!number(parser.value(o.timeout), 1, 86400, c.timeoutSeconds))
        parsed.error = QStringLiteral("--timeout %1: not a number of seconds (1 to 86400)")
                           .arg(parser.value(o.timeout));
    else if (parser.isSet(o.state) && c.stateFile.isEmpty())
        parsed.error = QStringLiteral("--state needs a file");
    else if (!outputEncoding(parser.value(o.encoding), c.outputEncoding))
        parsed.error = QStringLiteral("--output-encoding %1: not utf-8 or system")
                           .arg(parser.value(o.encoding));
    else if (const auto rule = stampRuleNamed(parser.value(o.stamps)))
        c.stamps = *rule;
    else
        parsed.error = stampRuleRefusal(parser.value(o.stamps));
    return parsed;
}

QString checkHelpText()
{
    QCommandLineParser parser;
    const Options o;
    describe(parser, o);
    return parser.helpText();
}
