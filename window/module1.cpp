/*
 * Passes a document and its owner window to the runtime services for opening.
 */
#include "module1.h"

#include "runtime/services.h"

#include <QWidget>

namespace Module1 {

void ShellOpen(QWidget& frmOwner, QString sDocument)
{
    rt::services().openDocument(&frmOwner, sDocument);
}

}  // namespace Module1
