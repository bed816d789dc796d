#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// Which timestamps the freshness test reads.
enum class StampRule {
    Locale,  // the locale's short date with a 12-hour time and its designator
    Iso,     // an ISO 8601 date with a 24-hour time, a fraction and a zone optional
    Any,     // either: the locale's reading first, then ISO 8601
};

// The rule an option names: "locale", "iso" or "any"; nothing for any other text.
std::optional<StampRule> stampRuleNamed(const QString& name);
QString stampRuleName(StampRule rule);
// The names an option takes, in the order the help lists them.
QStringList stampRuleNames();
// The answer of a program without a window to a --stamps that names no rule.
QString stampRuleRefusal(const QString& given);
