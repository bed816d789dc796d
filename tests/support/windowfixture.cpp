/*
 * Starts a main window on a given table and finds its controls by object name. Single lookups go
 * through windowControl(), which aborts on a miss, so callers get no null. slotControls() turns a
 * slot number into eight names, and slotPart() repeats that for slots 1 to 8 to list one kind of
 * control; lamps() matches a name pattern instead.
 */
#include "windowfixture.h"

#include "fixtures.h"
#include "runtime/error.h"
#include "servertable/tablefile.h"

#include <QRegularExpression>

#include <cstdio>
#include <cstdlib>

std::unique_ptr<Vessik_Lumbra_> loadedWindow(const QString& dataFolder, const QByteArray& table)
{
    writeFile(table::fileIn(dataFolder), table);
    auto window = std::make_unique<Vessik_Lumbra_>(dataFolder);
    window->load();
    return window;
}

QObject* windowControl(const QObject& window, const QString& name, const QMetaObject& type)
{
    const QList<QObject*> found = window.findChildren<QObject*>(name);
    // Objects of other types may bear the same name, so the first that casts wins. This check is
    // what makes the template's static_cast valid.
    for (QObject* o : found)
        if (type.cast(o))
            return o;
    std::fprintf(stderr, "the window has no %s named %s\n", type.className(), qPrintable(name));
    std::abort();
}

SlotControls slotControls(const Vessik_Lumbra_& w, int n)
{
    if (n < 1 || n > 8)
        rt::raise(rt::SubscriptOutOfRange);
    const auto i = static_cast<std::size_t>(n - 1);
    const auto lamp = [&](const char* colour, int index) {
        return windowControl<rt::Shape>(
            w, QStringLiteral("%1(%2)").arg(QLatin1String(colour)).arg(index));
    };
    // Filled by position, so the order must stay that of SlotControls. Slot 3 gives Text3, Text11,
    // Check3, VScroll3, Shape4, red(7), yellow(8) and green(9).
    return {windowControl<rt::TextBox>(w, QStringLiteral("Text%1").arg(n)),
        windowControl<rt::TextBox>(w, QStringLiteral("Text%1").arg(n + 8)),
        windowControl<rt::CheckBox>(w, QStringLiteral("Check%1").arg(n)),
        windowControl<rt::VScrollBar>(w, QStringLiteral("VScroll%1").arg(n)),
        windowControl<rt::Shape>(w, QStringLiteral("Shape%1").arg(n + 1)), lamp("red", RedIndex[i]),
        lamp("yellow", YellowIndex[i]), lamp("green", GreenIndex[i])};
}

rt::ControlArray<rt::Shape> lamps(const Vessik_Lumbra_& w, const QString& colour)
{
    rt::ControlArray<rt::Shape> array;
    // Anchored at both ends, with the colour escaped: "red(12)" matches and captures 12.
    const QRegularExpression name(
        QStringLiteral("^%1\\((\\d+)\\)$").arg(QRegularExpression::escape(colour)));
    for (rt::Shape* shape : w.findChildren<rt::Shape*>()) {
        const QRegularExpressionMatch m = name.match(shape->objectName());
        if (m.hasMatch())
            array.add(m.captured(1).toInt(), shape);
    }
    return array;
}

namespace {

template <typename Control>
QList<Control*> slotPart(const Vessik_Lumbra_& w, Control* SlotControls::*part)
{
    QList<Control*> out;
    for (int n = 1; n <= 8; ++n)
        out << slotControls(w, n).*part;
    return out;
}

}  // namespace

QList<rt::TextBox*> nameBoxes(const Vessik_Lumbra_& w) { return slotPart(w, &SlotControls::name); }

QList<rt::TextBox*> numberBoxes(const Vessik_Lumbra_& w)
{
    return slotPart(w, &SlotControls::number);
}

QList<rt::CheckBox*> checkBoxes(const Vessik_Lumbra_& w)
{
    return slotPart(w, &SlotControls::check);
}

QList<rt::VScrollBar*> slotBars(const Vessik_Lumbra_& w) { return slotPart(w, &SlotControls::bar); }

QList<rt::Shape*> busyMarks(const Vessik_Lumbra_& w) { return slotPart(w, &SlotControls::busy); }
