#include "runtime/conversions.h"
#include "services/services.h"
#include "vessik_lumbra.h"

#include <QDir>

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

// The shell opens the guide with the program associated with it, on behalf of this window
// (Module1::ShellOpen); what it makes of it is not examined.
void Vessik_Lumbra_::helpIndexChosen()
{
    // Where the desktop cannot open it, the operator is told where the guide lies and why.
    const QString guide = helpDocumentPath();
    const QString why = rt::services().openDocument(this, guide);
    if (!why.isEmpty())
        rt::services().messageBox(QStringLiteral("The guide %1 could not be opened: %2.")
                                      .arg(QDir::toNativeSeparators(guide), why),
            QString());
}
