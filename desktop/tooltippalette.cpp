#include "tooltippalette.h"

#include "qtcolour.h"
#include "runtime/contrast.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

namespace rt {

namespace {

constexpr double ReadableContrast = 4.5;

// The label of each tooltip is given its colours when it is polished and again whenever its
// palette changes: under the Windows style the platform's tooltip palette arrives after the
// polish (light grey on white under Wine).
class ToolTipMender : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if ((type == QEvent::Polish || type == QEvent::PaletteChange)
            && watched->inherits("QTipLabel")) {
            auto* label = static_cast<QWidget*>(watched);
            const QPalette readable = readableToolTipPalette(label->palette());
            if (readable != label->palette())
                label->setPalette(readable);
        }
        return false;
    }
};

}  // namespace

QPalette readableToolTipPalette(const QPalette& palette)
{
    const QColor base = palette.color(QPalette::Active, QPalette::ToolTipBase);
    QColor text = palette.color(QPalette::Active, QPalette::ToolTipText);
    if (contrastRatio(fromQColor(text), fromQColor(base)) < ReadableContrast)
        text = toQColor(clearestOn(fromQColor(base)));
    QPalette readable = palette;
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        readable.setColor(group, QPalette::ToolTipBase, base);
        readable.setColor(group, QPalette::ToolTipText, text);
    }
    return readable;
}

void makeToolTipsReadable() { qApp->installEventFilter(new ToolTipMender(qApp)); }

}  // namespace rt
