/*
 * Tests a timestamp against the present time and the limit nTimeout.
 */
#include "monitor/freshness.h"
#include "runtime/services.h"
#include "vessik_lumbra.h"

std::int16_t Vessik_Lumbra_::nTestDate(const QString& sString)
{
    return freshnessCode(sString, rt::services().now(), nTimeout);
}
