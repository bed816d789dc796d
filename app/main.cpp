#include "error.h"
#include "services.h"
#include "vessik_lumbra.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QIcon>
#include <QStandardPaths>

#include <exception>

namespace {

QString defaultDataFolder()
{
#ifdef _WIN32
    return QStringLiteral("c:\\Davovi");
#else
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("davovi"));
#endif
}

}  // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("vessik-lumbra"));
    QApplication::setApplicationVersion(QStringLiteral(VL_VERSION));
#ifdef Q_OS_WIN
    // A PNG there: Qt for Windows may come without the SVG module.
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/vessik-lumbra.png")));
#else
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/vessik-lumbra.svg")));
#endif
    QGuiApplication::setDesktopFileName(QStringLiteral("vessik-lumbra"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Vessik Lumbra watches the plain-text logs of up to eight servers.\n\n"
                       "The data folder holds the server table \"Setup2.cfg\" and the help "
                       "document \"index2.htm\".\nDefault data folder: %1\n(on Windows c:\\Davovi; "
                       "elsewhere $XDG_CONFIG_HOME/davovi, normally ~/.config/davovi)")
            .arg(QDir::toNativeSeparators(defaultDataFolder())));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption dirOption(QStringList {QStringLiteral("d"), QStringLiteral("dir")},
        QStringLiteral("Use FOLDER as the data folder."), QStringLiteral("FOLDER"),
        defaultDataFolder());
    const QCommandLineOption screenshotOption(QStringLiteral("screenshot"),
        QStringLiteral("Render the window at start-up to the PNG file FILE, then quit."),
        QStringLiteral("FILE"));
    parser.addOption(dirOption);
    parser.addOption(screenshotOption);
    parser.process(app);

    Vessik_Lumbra_ window(parser.value(dirOption));
    try {
        window.Form_Load();
    } catch (const rt::RuntimeError& error) {
        rt::services().messageBox(error.message(), QString());
        return 1;
    } catch (const std::exception& error) {
        rt::services().messageBox(QString::fromLocal8Bit(error.what()), QString());
        return 1;
    }
    window.show();

    if (parser.isSet(screenshotOption)) {
        QApplication::processEvents();
        return window.grab().save(parser.value(screenshotOption), "PNG") ? 0 : 1;
    }
    return QApplication::exec();
}
