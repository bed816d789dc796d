/*
 * Turns stamp rules into option names and back through one table, which also supplies the names
 * listed in the refusal.
 */
#include "stamprule.h"

#include <array>
#include <utility>

namespace {

// A rule without an entry here gets an empty name from stampRuleName and cannot be chosen by name.
constexpr std::array<std::pair<StampRule, const char*>, 3> Names {{
    {StampRule::Locale, "locale"},
    {StampRule::Iso, "iso"},
    {StampRule::Any, "any"},
}};

}  // namespace

std::optional<StampRule> stampRuleNamed(const QString& name)
{
    for (const auto& [rule, text] : Names) {
        // The comparison is case-sensitive: "ISO" names no rule.
        if (name == QLatin1String(text))
            return rule;
    }
    return std::nullopt;
}

QString stampRuleName(StampRule rule)
{
    for (const auto& [named, text] : Names) {
        if (named == rule)
            return QLatin1String(text);
    }
    return {};
}

QStringList stampRuleNames()
{
    QStringList names;
    for (const auto& entry : Names)
        names << QLatin1String(entry.second);
    return names;
}

QString stampRuleRefusal(const QString& given)
{
    // Both arguments go in at once, so a "%2" inside the given text stays as typed.
    return QStringLiteral("--stamps %1: not a stamp rule (%2)")
        .arg(given, stampRuleNames().join(QStringLiteral(", ")));
}
