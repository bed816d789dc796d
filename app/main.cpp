#include "board/metricsexport.h"
#include "board/shiftchoices.h"
#include "desktop/console.h"
#include "desktop/desktopservices.h"
#include "desktop/tooltippalette.h"
#include "platform/platform.h"
#include "runtime/error.h"
#include "services/services.h"
#include "services/termination.h"
#include "window/assignatstart.h"
#include "window/assignlist.h"
#include "window/boarddesk.h"
#include "window/startatshow.h"
#include "window/vessik_lumbra.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QIcon>

#include <cstdlib>
#include <exception>

namespace {

void nameProgram()
{
    QCoreApplication::setApplicationName(QStringLiteral("vessik-lumbra"));
    QCoreApplication::setApplicationVersion(QStringLiteral(VL_VERSION));
}

// The program's own options; help and version come with the parser.
struct Options
{
    QCommandLineOption dir {QStringList {QStringLiteral("d"), QStringLiteral("dir")},
        QStringLiteral("Use FOLDER as the data folder."), QStringLiteral("FOLDER"),
        rt::defaultDataFolder()};
    QCommandLineOption screenshot {QStringLiteral("screenshot"),
        QStringLiteral("Render the window at start-up to the PNG file FILE, then quit."),
        QStringLiteral("FILE")};
    QCommandLineOption assign {QStringLiteral("assign"),
        QStringLiteral("Give the slots table entries at start, slot 1 first: up to eight entry "
                       "numbers 1 to 40, separated by commas (for example 3,7,12); 0 or an "
                       "empty place leaves a slot unassigned and unticked, so that it is not "
                       "scanned."),
        QStringLiteral("LIST")};
    QCommandLineOption start {QStringLiteral("start"),
        QStringLiteral("Start the scan cycle as soon as the window shows, as Start would.")};
    QCommandLineOption metrics {QStringLiteral("metrics"),
        QStringLiteral("After every scan write the board's state in the Prometheus text format "
                       "to FILE (replaced whole, for a node exporter's textfile collector)."),
        QStringLiteral("FILE")};
    QCommandLineOption until {QStringLiteral("until"),
        QStringLiteral("A pass that ends at TIME (HH:MM, 24-hour) or later ends the program; "
                       "\"never\" keeps the board running through the night. Default: 20:00."),
        QStringLiteral("TIME"), QStringLiteral("20:00")};
    QCommandLineOption skipFailing {QStringLiteral("skip-failing"),
        QStringLiteral("A log that cannot be opened or read is reported and its slot's turn "
                       "ends at once; it is tried again at the next pass, and no failure limit "
                       "ends the program. Without it the log is retried about once a second "
                       "and the 301st failure of one scan ends the program.")};
    QCommandLineOption stamps {QStringLiteral("stamps"),
        QStringLiteral("The timestamps the freshness test reads: \"locale\" (the locale's short "
                       "date and a 12-hour time, the default), \"iso\" (ISO 8601: "
                       "2026-12-22 10:00:00 or 2026-12-22T10:00:00, a fraction and a zone "
                       "such as Z or +01:00 optional) or \"any\" (either)."),
        QStringLiteral("RULE"), QStringLiteral("locale")};
    QCommandLineOption noNotify {QStringLiteral("no-notify"),
        QStringLiteral("Send no desktop notifications (the tray icon stays).")};
};

void describe(QCommandLineParser& parser, const Options& options)
{
    parser.setApplicationDescription(
        QStringLiteral("Vessik Lumbra watches the plain-text logs of up to eight servers.\n\n"
                       "The data folder holds the server table \"Setup2.cfg\" and the help "
                       "document \"index2.htm\".\nDefault data folder: %1\n(on Windows c:\\Davovi; "
                       "elsewhere $XDG_CONFIG_HOME/davovi, normally ~/.config/davovi)\n\n"
                       "When the server table does not exist, the program offers to create it\n"
                       "with 40 entries named \"Server 1\" to \"Server 40\" and no log paths. Fill "
                       "them\nin with Modify (pick the entry with the scroll bar at the bottom "
                       "right), then\ntick a slot and move its scroll bar to the entry: a new "
                       "table starts with\nevery slot unticked.\nThe file is plain text: 160 lines "
                       "ended by CR LF, four per entry\n"
                       "(\";Log file name\", the log's full path, \";Server Name\", the server "
                       "name).\n\n"
                       "Example: vessik-lumbra --assign 1,2,3,4,5,6,7,8\n"
                       "A whole shift: vessik-lumbra --until never --skip-failing --stamps any\n"
                       "Unattended: vessik-lumbra --assign 1,2,3 --start --metrics "
                       "FOLDER/vessik-lumbra.prom")
            .arg(QDir::toNativeSeparators(rt::defaultDataFolder())));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOption(options.dir);
    parser.addOption(options.screenshot);
    parser.addOption(options.assign);
    parser.addOption(options.start);
    parser.addOption(options.metrics);
    parser.addOption(options.until);
    parser.addOption(options.skipFailing);
    parser.addOption(options.stamps);
    parser.addOption(options.noNotify);
}

// Answers --help and --version without a window platform, so that they work with no display
// at all (over ssh, in scripts, in package checks); returns when neither is asked for. Qt's own
// options (-platform, -style) are unknown here: read as long options they are passed over and
// cannot be taken for -h or -v. True when --help-all is left to the window application, started
// offscreen.
bool answerWithoutDisplay(int& argc, char* argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    QCommandLineParser parser;
    const Options options;
    describe(parser, options);
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.parse(arguments);
    if (parser.isSet(QStringLiteral("help-all"))) {
        // Qt's window options are listed only by a window application; offscreen needs no
        // display.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return true;
    }
    if (!parser.isSet(QStringLiteral("version")) && !parser.isSet(QStringLiteral("help")))
        return false;
    QCoreApplication core(argc, argv);
    nameProgram();
    if (parser.isSet(QStringLiteral("version")))
        parser.showVersion();
    parser.showHelp(EXIT_SUCCESS);
}

// Refuses the command line before any window opens, where the operator will see it.
int refuse(const QString& message)
{
    rt::tellRefusal(message);
    return EXIT_FAILURE;
}

}  // namespace

int main(int argc, char* argv[])
{
    // Refusals, boxes and the end go through the desktop's services from the first line on.
    rt::useDesktopServices();
    // On Windows --help and --version need the window application's message box.
    const bool helpOnly = !rt::WindowsDesktop && answerWithoutDisplay(argc, argv);
    QApplication app(argc, argv);
    rt::makeToolTipsReadable();
    // A request to end (SIGTERM, a closed console) ends the program, never in a save; once the
    // board is there, through its own end, which its observers hear of.
    Vessik_Lumbra_* board = nullptr;
    const rt::EndOnSignals endOnSignals([&board](int status) {
        if (board)
            board->model().end(status);
        rt::services().end(status);
    });
    nameProgram();
    QApplication::setWindowIcon(QIcon(rt::windowIconResource()));
    QGuiApplication::setDesktopFileName(QStringLiteral("vessik-lumbra"));

    QCommandLineParser parser;
    const Options options;
    describe(parser, options);
    // An option Qt's parser refuses is told as a refused list is; help and version are then
    // answered by process().
    // The arguments as given: a folder or file name that is not UTF-8 keeps its bytes.
    const QStringList arguments = rt::programArguments(argc, argv);
    if (!parser.parse(arguments))
        return refuse(parser.errorText());
    parser.process(arguments);
    // Started offscreen for the help text only: never a window nobody can see.
    if (helpOnly)
        parser.showHelp(EXIT_FAILURE);

    const AssignList assignment = parseAssignList(parser.value(options.assign));
    if (!assignment.ok())
        return refuse(
            QStringLiteral("--assign %1: %2").arg(parser.value(options.assign), assignment.error));

    Vessik_Lumbra_ window(parser.value(options.dir));
    if (const QString refused = takeShiftChoices(window.model(), parser.value(options.until),
            parser.value(options.stamps), parser.isSet(options.skipFailing));
        !refused.isEmpty())
        return refuse(refused);
    board = &window;
    try {
        window.load();
        if (parser.isSet(options.assign))
            assignAtStart(window, assignment);
    } catch (const rt::RuntimeError& error) {
        rt::services().messageBox(error.message(), QString());
        return 1;
    } catch (const std::exception& error) {
        rt::services().messageBox(QString::fromLocal8Bit(error.what()), QString());
        return 1;
    }
    if (parser.isSet(options.metrics))
        new MetricsExport(window.model(), parser.value(options.metrics));
    window.show();
    const BoardDesk desk(window, !parser.isSet(options.noNotify));

    if (parser.isSet(options.screenshot)) {
        QApplication::processEvents();
        return window.grab().save(parser.value(options.screenshot), "PNG") ? 0 : 1;
    }
    if (parser.isSet(options.start))
        startWhenShown(window);
    return QApplication::exec();
}
