#pragma once

#include "assignlist.h"

class Vessik_Lumbra_;

// Gives each slot the list names its entry, as moving the slot's scroll bar there would: the bar
// is set to the entry and the slot's assignment runs, also when the bar already stands there.
// Called after Form_Load, only when the command line gives a list; slots the list leaves keep
// their start-up name and path but are unticked, so that no scan opens an empty path. A refused
// list changes nothing.
void assignAtStart(Vessik_Lumbra_& window, const AssignList& list);
