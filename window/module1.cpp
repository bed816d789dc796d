#include "module1.h"

#include "services.h"

#include <QWidget>

#ifdef _WIN32
#include <windows.h>
#include <shellapi.h>
#endif

namespace Module1 {

void ShellOpen(QWidget& frmOwner, QString sDocument)
{
#ifdef _WIN32
    const QByteArray file = sDocument.toLocal8Bit();
    ShellExecuteA(reinterpret_cast<HWND>(frmOwner.winId()), "open", file.constData(), "", "",
                  SW_SHOWNORMAL);
#else
    rt::services().openDocument(&frmOwner, sDocument);
#endif
}

} // namespace Module1
