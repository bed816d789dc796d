#include "vessik_lumbra.h"

#include "accessibility.h"
#include "services.h"
#include "slotboard.h"

#include <QCloseEvent>
#include <QDir>

Vessik_Lumbra_::Vessik_Lumbra_(const QString& dataFolder, QWidget* parent)
    : QMainWindow(parent)
    , m_dataFolder(dataFolder)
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
    return QDir(m_dataFolder).filePath(QStringLiteral("index2.htm"));
}

void Vessik_Lumbra_::closeEvent(QCloseEvent* event)
{
    // A handler still running (a scan cycle, a box) cannot be unwound from here: end at once.
    if (m_handlerDepth > 0 || m_cycleRunning)
        rt::services().end(0);
    event->accept();
}
