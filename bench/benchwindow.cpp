#include "benchwindow.h"

#include "servertable/tablefile.h"

#include <QApplication>
#include <QDir>

#include <fstream>
#include <string>

namespace bench {

namespace {

// The 160 lines of a server table whose every entry points at a log that need not exist.
void writeTable(const QString& dataFolder)
{
    std::string text;
    for (int i = 1; i <= 40; ++i)
        text += ";Log file name\r\n"
            + QDir(dataFolder).filePath(QStringLiteral("log%1.txt").arg(i)).toStdString()
            + "\r\n;Server Name\r\nServer" + std::to_string(i) + "\r\n";
    std::ofstream(table::fileIn(dataFolder).toStdString(), std::ios::binary) << text;
}

}  // namespace

QString folderTemplate(const QString& dir)
{
    return dir.isEmpty() ? QDir::tempPath() + QStringLiteral("/vl-bench-XXXXXX")
                         : dir + QStringLiteral("/vl-bench-XXXXXX");
}

std::unique_ptr<Vessik_Lumbra_> shownWindow(const QString& dataFolder)
{
    writeTable(dataFolder);
    auto w = std::make_unique<Vessik_Lumbra_>(dataFolder);
    w->load();
    w->show();
    QApplication::processEvents();
    return w;
}

}  // namespace bench
