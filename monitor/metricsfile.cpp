/*
 * Renders the board's metrics as text and replaces the metrics file with it. The text opens with
 * two figures for the whole board, then walks a table of per-slot families, where each row carries
 * its name, its help, its rules for leaving slots out and a function that formats the value.
 * Writing composes the complete text first, then hands it line by line to the runtime's file
 * functions. A runtime error becomes a false return and a kept description; other exceptions pass
 * to the caller.
 */
#include "metricsfile.h"

#include "platform/textfiles.h"
#include "runtime/error.h"

#include <functional>

namespace {

// Label values are quoted; backslash, double quote and line feed are escaped.
QByteArray labelValue(const QString& value)
{
    QByteArray out;
    // Going byte by byte is enough: in UTF-8 every byte of a multi-byte character is 0x80 or
    // above, so none can equal one of the three escaped characters. A path C:\log comes out as
    // C:\\log.
    for (const char c : value.toUtf8()) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '"')
            out += "\\\"";
        else if (c == '\n')
            out += "\\n";
        else
            out += c;
    }
    return out;
}

QByteArray labels(const SlotMetrics& s)
{
    // Entry 0 gives an empty label value, which Prometheus treats like a missing label.
    return "{slot=\"" + QByteArray::number(s.slot) + "\",entry=\""
        + (s.entry > 0 ? QByteArray::number(s.entry) : QByteArray()) + "\",server=\""
        + labelValue(s.server) + "\",log=\"" + labelValue(s.log) + "\"}";
}

QByteArray seconds(const QDateTime& at)
{
    // Milliseconds become seconds with three decimals: 1500 gives 1.500.
    return QByteArray::number(static_cast<double>(at.toMSecsSinceEpoch()) / 1000.0, 'f', 3);
}

struct Family
{
    const char* name;
    const char* type;
    const char* help;
    bool needsScan;     // only for slots that watch a log and were scanned
    bool whileFailing;  // also for a slot whose scans of its log failed before any read it
    std::function<QByteArray(const SlotMetrics&)> value;
};

}  // namespace

MetricsFile::MetricsFile(const QString& path)
    : m_path(path)
{
}

QByteArray MetricsFile::text(const BoardMetrics& metrics)
{
    QByteArray out;
    const auto head = [&](const char* name, const char* type, const char* help) {
        out += QByteArray("# HELP ") + name + ' ' + help + "\n# TYPE " + name + ' ' + type + '\n';
    };
    head("vessik_lumbra_up", "gauge",
        "1 while the board runs; the file is written after each scan and 0 when it ends.");
    out += QByteArray("vessik_lumbra_up ") + (metrics.up ? '1' : '0') + '\n';
    head("vessik_lumbra_metrics_written_timestamp_seconds", "gauge",
        "When the board wrote this file, in seconds since 1970.");
    out += "vessik_lumbra_metrics_written_timestamp_seconds " + seconds(metrics.written) + '\n';

    const Family families[] = {
        {"vessik_lumbra_slot_watching", "gauge",
            "1 when the slot is ticked and watches a log; 0 when it watches nothing.", false, false,
            [](const SlotMetrics& s) { return QByteArray(s.watching ? "1" : "0"); }},
        {"vessik_lumbra_slot_lamp", "gauge", "The slot's lamp: 0 green, 1 yellow, 2 red.", true,
            false, [](const SlotMetrics& s) { return QByteArray::number(s.lamp); }},
        {"vessik_lumbra_slot_number_box_red", "gauge",
            "1 when the number box is red: the log ends in a fresh timestamp after a \"#2\".", true,
            false, [](const SlotMetrics& s) { return QByteArray(s.numberBoxRed ? "1" : "0"); }},
        {"vessik_lumbra_slot_last_scan_end_timestamp_seconds", "gauge",
            "When the slot's last scan ended, in seconds since 1970.", true, false,
            [](const SlotMetrics& s) { return seconds(s.scanEnd); }},
        {"vessik_lumbra_slot_scan_failures", "gauge",
            "Failures to open or read the log counted in the slot's last scan.", true, true,
            [](const SlotMetrics& s) { return QByteArray::number(s.failures); }},
        {"vessik_lumbra_slot_scan_duration_seconds", "gauge", "How long the slot's last scan took.",
            true, false,
            [](const SlotMetrics& s) { return QByteArray::number(s.scanSeconds, 'f', 6); }},
        {"vessik_lumbra_slot_log_size_bytes", "gauge",
            "Size of the log at the end of the slot's last scan.", true, false,
            [](const SlotMetrics& s) { return QByteArray::number(s.logBytes); }},
        {"vessik_lumbra_slot_log_lines", "gauge",
            "Lines of the log at the end of the slot's last scan.", true, false,
            [](const SlotMetrics& s) { return QByteArray::number(s.logLines); }},
    };
    for (const Family& f : families) {
        // Written before the slots are filtered, so a family that no slot qualifies for still
        // shows its HELP and TYPE lines, without samples.
        head(f.name, f.type, f.help);
        for (const SlotMetrics& s : metrics.perSlot) {
            // A watching slot that failed before any scan read its log (scanned false, failing
            // true) passes only for families with whileFailing, here the failure count. A slot
            // that watches nothing is left out of every needsScan family, even if scanned is still
            // set.
            if (f.needsScan && !(s.watching && (s.scanned || (f.whileFailing && s.failing))))
                continue;
            out += f.name + labels(s) + ' ' + f.value(s) + '\n';
        }
    }
    return out;
}

bool MetricsFile::write(const BoardMetrics& metrics)
{
    const QByteArray bytes = text(metrics);
    std::int16_t fileNo = 0;
    try {
        fileNo = rt::freeFile();
        // The runtime's replacement: the new text goes to a temporary file beside the old one,
        // which a full disk or any failed write leaves as it was.
        rt::openOutput(fileNo, m_path);
        for (qsizetype begin = 0; begin < bytes.size();) {
            // Each line text() builds ends in a line feed, and labelValue() escapes those inside
            // values, so indexOf() finds one here. Without it, end would be 0 and the loop would
            // not advance.
            const qsizetype end = bytes.indexOf('\n', begin) + 1;
            rt::printBytes(fileNo, bytes.sliced(begin, end - begin));
            begin = end;
        }
        rt::close(fileNo);
    } catch (const rt::RuntimeError& error) {
        rt::discard(fileNo);
        m_error = error.description();
        return false;
    } catch (...) {
        // Anything but a runtime error also gives up the file number before it travels on; m_error
        // then keeps its earlier value.
        rt::discard(fileNo);
        throw;
    }
    m_error.clear();
    return true;
}
