#pragma once

#include "scanfacts.h"

#include <QString>

#include <string_view>

// The text of a log's line from the bytes the search handed on: UTF-8 for a log that began
// with a byte order mark (its UTF-16 already turned into UTF-8), else the system code page.
QString logText(std::string_view bytes, bool utf8);
// The text of a line the board keeps.
QString markText(const LineMark& mark);

// How many characters of a line the board and the check quote.
constexpr int QuoteCharacters = 120;
// The start of a line's text as the board and the check quote it: QuoteCharacters characters,
// cut at a character (a pair of UTF-16 units is never split), an ellipsis where it was cut.
QString quoteStart(const QString& text);
