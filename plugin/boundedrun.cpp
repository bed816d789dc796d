/*
 * Runs the check as separate work under a time limit and carries its progress and its answer back
 * as byte messages. The work sends a progress message at each change and one answer at the end;
 * the waiting side copies progress into its own CheckRun, so that its timedOut() text can name
 * what the check was busy with. Writer and reader of a message must keep to the same field order.
 */
#include "boundedrun.h"

#include "platform/apartwork.h"

#include <QDataStream>
#include <QIODevice>

namespace {

// The first byte of a message tells its kind, so these values must match on both sides.
enum Kind : quint8 { ProgressKind = 1, AnswerKind = 2 };

QDataStream& prepared(QDataStream& s)
{
    // A fixed stream version keeps the encoding the same for writer and reader.
    s.setVersion(QDataStream::Qt_6_0);
    return s;
}

}  // namespace

QByteArray progressMessage(const CheckRun::Progress& progress)
{
    QByteArray bytes;
    QDataStream s(&bytes, QIODevice::WriteOnly);
    prepared(s) << quint8(ProgressKind) << progress.server << progress.log << progress.step;
    return bytes;
}

QByteArray answerMessage(const CheckResult& result)
{
    QByteArray bytes;
    QDataStream s(&bytes, QIODevice::WriteOnly);
    prepared(s) << quint8(AnswerKind) << qint32(result.status) << result.text
                << result.figures.has_value() << result.perfData << result.details;
    // Written only when the flag above is true; readMessage() looks at that flag before it reads
    // these four.
    if (const auto& f = result.figures)
        s << quint64(f->lines) << quint64(f->bytes) << f->scanSeconds << quint64(f->bytesRead);
    return bytes;
}

bool readMessage(const QByteArray& message, std::optional<CheckRun::Progress>& progress,
    std::optional<CheckResult>& answer)
{
    QDataStream s(message);
    quint8 kind = 0;
    prepared(s) >> kind;
    if (kind == ProgressKind) {
        CheckRun::Progress p;
        s >> p.server >> p.log >> p.step;
        // A message cut short leaves the caller's progress as it was.
        if (s.status() == QDataStream::Ok)
            progress = p;
    } else if (kind == AnswerKind) {
        CheckResult r;
        qint32 status = 0;
        bool figures = false;
        s >> status >> r.text >> figures >> r.perfData >> r.details;
        // Keeps a number outside the enum from becoming a status: 7 turns into 3, Unknown.
        r.status = CheckStatus(qBound(0, status, 3));
        if (figures) {
            quint64 lines = 0, bytes = 0, bytesRead = 0;
            double seconds = 0;
            s >> lines >> bytes >> seconds >> bytesRead;
            r.figures = CheckFigures {lines, bytes, seconds, bytesRead};
        }
        if (s.status() == QDataStream::Ok)
            answer = r;
    }
    return s.status() == QDataStream::Ok && (kind == ProgressKind || kind == AnswerKind);
}

BoundedAnswer runWithinLimit(CheckRun& run, const QDateTime& now, std::chrono::milliseconds limit)
{
    const auto work = [&run, now](rt::ApartReports& reports) {
        // The handler must be set before run() starts, or the first steps go unreported.
        run.onProgress([&] { reports.send(progressMessage(run.progress())); });
        reports.send(answerMessage(run.run(now)));
    };
    std::optional<CheckResult> answer;
    const auto received = [&](const QByteArray& message) {
        std::optional<CheckRun::Progress> progress;
        readMessage(message, progress, answer);
        if (progress)
            run.setProgress(*progress);
        // True once an answer has been decoded; progress alone gives false.
        return answer.has_value();
    };
    if (rt::runApart(limit, work, received) && answer)
        return {*answer, false};
    return {run.timedOut(), true};
}
