#include "inputdialog.h"

#include <QApplication>
#include <QFontMetrics>
#include <QInputDialog>
#include <QLineEdit>

#include <algorithm>

namespace rt {

namespace {

// Room a title bar takes beside its text: the icon and three buttons, with their margins.
constexpr int TitleBarExtras = 180;
// A window manager's title font is often bold and a little larger than the application's.
constexpr double TitleScale = 1.25;
// Room around the answer box inside the dialog.
constexpr int AnswerExtras = 60;
constexpr int WidestAnswer = 900;
// The dialog's own margins either side of the answer box.
constexpr int DialogMargins = 24;

int titleWidth(const QString& title)
{
    QFont font = QApplication::font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * TitleScale);
    return QFontMetrics(font).horizontalAdvance(title) + TitleBarExtras;
}

}  // namespace

std::unique_ptr<QInputDialog> makeInputDialog(
    QWidget* parent, const QString& prompt, const QString& title, const QString& defaultText)
{
    auto dialog = std::make_unique<QInputDialog>(parent);
    dialog->setWindowTitle(title);
    dialog->setLabelText(prompt);
    dialog->setInputMode(QInputDialog::TextInput);
    dialog->setTextEchoMode(QLineEdit::Normal);
    dialog->setTextValue(defaultText);
    // The dialog's layout sets its size from the controls', so the answer box carries it.
    auto* edit = dialog->findChild<QLineEdit*>();
    if (edit) {
        const int answer = std::min(
            edit->fontMetrics().horizontalAdvance(defaultText) + AnswerExtras, WidestAnswer);
        edit->setMinimumWidth(std::max(titleWidth(title) - DialogMargins, answer));
    }
    return dialog;
}

}  // namespace rt
