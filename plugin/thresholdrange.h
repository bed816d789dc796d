#pragma once

#include <QString>

#include <optional>

// A threshold in the range syntax of the Monitoring Plugins guidelines: "10" (alert outside 0 to
// 10), "10:" (below 10), "~:10" (above 10), "10:20" (outside 10 to 20), "@10:20" (inside 10 to
// 20, both ends included).
struct ThresholdRange
{
    double start = 0;
    double end = 0;
    bool startless = false;  // "~": no lower end
    bool endless = false;    // "10:": no upper end
    bool inside = false;     // "@": alert inside the range rather than outside it
    QString text;            // as given, for the performance data

    // Whether value raises the alert.
    bool alerts(double value) const;

    // The range text names; none when it is not one.
    static std::optional<ThresholdRange> parse(const QString& text);
};
