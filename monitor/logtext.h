#pragma once

#include "scanfacts.h"

#include <QString>

#include <string_view>

// The text of a log's line from the bytes the search handed on: UTF-8 for a log that began
// with a byte order mark (its UTF-16 already turned into UTF-8), else the system code page.
QString logText(std::string_view bytes, bool utf8);
// The text of a line the board keeps.
QString markText(const LineMark& mark);
