#include "vessik_lumbra.h"

#include "accessibility.h"
#include "runtime/services.h"
#include "slotboard.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdlib>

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
{
    createControls();
    createMenus();
    setTabOrder();
    bindHandlers();
    equipForKeyboardAndReaders(*this);
    new SlotBoard(*this);
}

Vessik_Lumbra_::~Vessik_Lumbra_() = default;

QString Vessik_Lumbra_::tableFilePath() const
{
    return QDir(m_dataFolder).filePath(QStringLiteral("Setup2.cfg"));
}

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

void Vessik_Lumbra_::setBoardNotice(const QString& notice)
{
    if (notice == m_boardNotice)
        return;
    m_boardNotice = notice;
    emit boardNoticeChanged();
}

void Vessik_Lumbra_::endProgram(int exitStatus)
{
    emit ending();
    rt::services().end(exitStatus);
    std::abort();  // end() never returns; the compiler cannot tell through the virtual call
}

void Vessik_Lumbra_::closeEvent(QCloseEvent* event)
{
    // A handler still running (a scan cycle, a box) cannot be unwound from here: end at once.
    if (m_handlerDepth > 0 || m_cycleRunning)
        endProgram(0);
    event->accept();
}
