#pragma once

#include <QString>

#include <memory>

class QInputDialog;
class QWidget;

namespace rt {

// The input box of the desktop services, not yet shown: prompt, title and default answer, and
// wide enough that a title bar shows the whole title beside its buttons and the box the whole
// default answer (up to a width that still fits a small screen).
std::unique_ptr<QInputDialog> makeInputDialog(
    QWidget* parent, const QString& prompt, const QString& title, const QString& defaultText);

}  // namespace rt
