#pragma once

#include "monitor/stamprule.h"
#include "newverdict.h"
#include "platform/standardoutput.h"

#include <QString>
#include <QStringList>

// The check's command line.
struct CheckOptions
{
    QString log;    // --log PATH
    QString dir;    // --dir FOLDER: the data folder with the server table
    int entry = 0;  // --entry N, with --dir
    int freshMinutes = 7;
    int timeoutSeconds = 10;
    QString stateFile;                     // empty: every run reads whole
    StampRule stamps = StampRule::Locale;  // --stamps: which timestamps the test reads
    rt::OutputEncoding outputEncoding = rt::OutputEncoding::Utf8;  // --output-encoding
    bool newOnly = false;      // --new: judge only the lines appended since the last run
    QString archiveGlob;       // --archive GLOB: where else rotated copies lie
    NewThresholds thresholds;  // -w, -c
    int verbosity = 0;         // how many -v
    bool help = false;
    bool version = false;
};

struct ParsedOptions
{
    CheckOptions options;
    QString error;  // empty when the command line is sound
    bool ok() const { return error.isEmpty(); }
};

// Reads the arguments (the program's name first). A request for help or the version needs
// nothing else; otherwise exactly one of --log and --dir with --entry names the log.
ParsedOptions parseCheckOptions(const QStringList& arguments);

// What --help prints.
QString checkHelpText();
