/*
 * Loads and saves the server names and log files through one table file.
 */
#include "servertable/tablefile.h"
#include "vessik_lumbra.h"

void Vessik_Lumbra_::LoadCFG() { table::load(tableFilePath(), sServerName, sLogFile); }

void Vessik_Lumbra_::SaveCFG() { table::save(tableFilePath(), sServerName, sLogFile); }
