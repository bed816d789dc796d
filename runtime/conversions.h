#pragma once

#include <QString>

#include <cstdint>

namespace rt {

// Number to text with the sign position: a blank before zero and positive numbers (" 12", "-3").
QString str(std::int32_t number);
// Number to text without the sign position ("12", "-3").
QString plainNumber(std::int32_t number);

// Text to 16-bit integer: blanks around the number allowed, a fraction rounded to the nearest
// whole number and a half to the even one. "Type mismatch" for empty or non-numeric text,
// "Overflow" out of range.
std::int16_t cint(const QString& text);

// Text functions; lengths and positions count characters (code points, so a character
// outside the Basic Multilingual Plane is one, not two UTF-16 units) from 1.
int len(const QString& text);
// Substring from start (1-based), empty past the end, cut at the end; length < 0: to the end.
QString mid(const QString& text, int start, int length = -1);
QString left(const QString& text, int length);
QString ucase(const QString& text);
// True when the text is a single digit 0 to 9.
bool isDigit(const QString& oneCharacter);

}  // namespace rt
