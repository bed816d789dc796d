#include "windowfixture.h"

#include "fixtures.h"

#include <QDir>

std::unique_ptr<Vessik_Lumbra_> loadedWindow(const QString& dataFolder, const QByteArray& table)
{
    writeFile(QDir(dataFolder).filePath(QStringLiteral("Setup2.cfg")), table);
    auto window = std::make_unique<Vessik_Lumbra_>(dataFolder);
    window->load();
    return window;
}

QList<rt::TextBox*> nameBoxes(const Vessik_Lumbra_& w)
{
    return {w.Text1, w.Text2, w.Text3, w.Text4, w.Text5, w.Text6, w.Text7, w.Text8};
}

QList<rt::TextBox*> numberBoxes(const Vessik_Lumbra_& w)
{
    return {w.Text9, w.Text10, w.Text11, w.Text12, w.Text13, w.Text14, w.Text15, w.Text16};
}

QList<rt::CheckBox*> checkBoxes(const Vessik_Lumbra_& w)
{
    return {w.Check1, w.Check2, w.Check3, w.Check4, w.Check5, w.Check6, w.Check7, w.Check8};
}

QList<rt::VScrollBar*> slotBars(const Vessik_Lumbra_& w)
{
    return {w.VScroll1, w.VScroll2, w.VScroll3, w.VScroll4, w.VScroll5, w.VScroll6, w.VScroll7,
        w.VScroll8};
}

QList<rt::Shape*> busyMarks(const Vessik_Lumbra_& w)
{
    return {w.Shape2, w.Shape3, w.Shape4, w.Shape5, w.Shape6, w.Shape7, w.Shape8, w.Shape9};
}
