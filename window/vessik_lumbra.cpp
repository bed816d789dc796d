#include "vessik_lumbra.h"

#include "servertable/tablefile.h"
#include "slotboard.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

// The install puts the program in bin/ and the guide in share/vessik-lumbra/ of one prefix.
QString guideFolderBesideProgram()
{
    if (!QCoreApplication::instance())
        return {};
    return QDir::cleanPath(
        QCoreApplication::applicationDirPath() + QStringLiteral("/../share/vessik-lumbra"));
}

}  // namespace

Vessik_Lumbra_::Vessik_Lumbra_(const QString& dataFolder, QWidget* parent)
    : QMainWindow(parent)
    , m_dataFolder(dataFolder)
    , m_guideFolder(guideFolderBesideProgram())
    , m_model(table::fileIn(dataFolder))
{
    createControls();
    createMenus();
    setTabOrder();
    bindHandlers();
    followModel();
    equipForKeyboardAndReaders();
    new SlotBoard(centralWidget(), m_model, m_slots);
}

Vessik_Lumbra_::~Vessik_Lumbra_() = default;

QString Vessik_Lumbra_::tableFilePath() const { return m_model.tableFile(); }

QString Vessik_Lumbra_::helpDocumentPath() const
{
    const QString own = QDir(m_dataFolder).filePath(QStringLiteral("index2.htm"));
    if (QFileInfo::exists(own))
        return own;
    const QString installed = installedGuidePath();
    return QFileInfo::exists(installed) ? installed : own;
}

QString Vessik_Lumbra_::installedGuidePath() const
{
    if (m_guideFolder.isEmpty())
        return {};
    return QDir(m_guideFolder).filePath(QStringLiteral("index2.htm"));
}

void Vessik_Lumbra_::closeEvent(QCloseEvent* event)
{
    // A handler still running (a scan cycle, a box) cannot be unwound from here: end at once.
    if (m_handlerDepth > 0 || m_model.cycleRunning())
        m_model.end(0);
    event->accept();
}
