#include "startatshow.h"

#include "vessik_lumbra.h"

#include <QTimer>

void startWhenShown(Vessik_Lumbra_& window)
{
    QTimer::singleShot(0, window.Start, &QAbstractButton::click);
}
