#include "module1.h"
#include "runtime/conversions.h"
#include "runtime/services.h"
#include "vessik_lumbra.h"

void Vessik_Lumbra_::quitClicked()
{
    const rt::InputAnswer answer = rt::services().inputBox(
        QStringLiteral("Do you realy want to shut dowm the scanner "), QString(), QString());
    if (rt::ucase(answer.text) == QLatin1String("YES"))
        m_model.end(0);
}

void Vessik_Lumbra_::fileQuitChosen() { quitClicked(); }

void Vessik_Lumbra_::aboutChosen()
{
    rt::services().messageBox(
        QStringLiteral("Vessik Lumbra %1\n\n"
                       "Watches the logs of up to eight servers and shows each one's state "
                       "as a three-lamp signal.")
            .arg(QStringLiteral(VL_VERSION)),
        QString());
}

void Vessik_Lumbra_::helpIndexChosen() { Module1::ShellOpen(*this, helpDocumentPath()); }
