// vessik-lumbra-check: one log checked as a board's slot would see it, answered as a monitoring
// plugin (Icinga 2, Nagios, Naemon, Checkmk, NSClient++).
#include "boundedrun.h"
#include "checkoptions.h"
#include "checkresult.h"
#include "checkrun.h"
#include "platform/platform.h"
#include "platform/standardoutput.h"
#include "services/coreservices.h"

#include <QCoreApplication>
#include <QDateTime>

#include <chrono>
#include <cstdlib>

namespace {

// UTF-8 unless the command line asks for the system's code page: monitoring engines read
// plugin output as UTF-8, and a code page has no room for most server names' letters.
rt::OutputEncoding outputEncoding = rt::OutputEncoding::Utf8;

void print(const QString& text) { rt::writeStandardOutput(text, outputEncoding); }

int answer(const CheckResult& result)
{
    print(outputLine(result));
    return exitStatus(result.status);
}

}  // namespace

int main(int argc, char* argv[])
{
    // No box has anybody to answer it: the check's services decline them, whatever the default.
    static rt::CoreServices own;
    rt::setProgramServices(own);
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vessik-lumbra-check"));
    QCoreApplication::setApplicationVersion(QStringLiteral(VL_VERSION));

    // The arguments as given: a file name that is not UTF-8 keeps its bytes.
    const ParsedOptions parsed = parseCheckOptions(rt::programArguments(argc, argv));
    outputEncoding = parsed.options.outputEncoding;
    if (!parsed.ok())
        return answer({CheckStatus::Unknown, parsed.error + QStringLiteral("; see --help"), {}});
    if (parsed.options.help) {
        print(checkHelpText());
        return EXIT_SUCCESS;
    }
    if (parsed.options.version) {
        print(QStringLiteral("vessik-lumbra-check " VL_VERSION "\n"));
        return EXIT_SUCCESS;
    }

    CheckRun run(parsed.options);
    const BoundedAnswer bounded = runWithinLimit(
        run, QDateTime::currentDateTime(), std::chrono::seconds(parsed.options.timeoutSeconds));
    if (bounded.late) {
        // Nothing is left to wait for: the run apart may still hang in a read.
        print(outputLine(bounded.result));
        std::_Exit(exitStatus(bounded.result.status));
    }
    return answer(bounded.result);
}
