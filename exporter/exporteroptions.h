#pragma once

#include "monitor/stamprule.h"

#include <QString>
#include <QStringList>

#include <vector>

// A log given on the command line as NAME=PATH.
struct NamedLog
{
    QString name;
    QString path;
};

// What the exporter is asked to do.
struct ExporterOptions
{
    QString dir;                 // the folder of the server table "Setup2.cfg"; empty: none
    std::vector<NamedLog> logs;  // --log NAME=PATH, in the order given
    int intervalSeconds = 30;    // one pass over the logs this often
    QString listen = QStringLiteral("127.0.0.1:9854");
    int freshMinutes = 7;
    StampRule stamps = StampRule::Locale;  // --stamps: which timestamps the test reads
    bool help = false;
    bool version = false;
};

struct ParsedExporterOptions
{
    ExporterOptions options;
    QString error;  // empty when the arguments were good
    bool ok() const { return error.isEmpty(); }
};

// The port the exporter listens on unless told otherwise, on 127.0.0.1.
inline constexpr int DefaultExporterPort = 9854;

// Reads the program's arguments (the first is the program).
ParsedExporterOptions parseExporterOptions(const QStringList& arguments);
// The text of --help.
QString exporterHelpText();
