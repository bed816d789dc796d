#include "windowfixture.h"

#include "fixtures.h"

#include <QDir>

std::unique_ptr<Vessik_Lumbra_> loadedWindow(const QString& dataFolder, const QByteArray& table)
{
    writeFile(QDir(dataFolder).filePath(QStringLiteral("Setup2.cfg")), table);
    auto window = std::make_unique<Vessik_Lumbra_>(dataFolder);
    window->Form_Load();
    return window;
}
