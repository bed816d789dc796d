#include "textfiles.h"

#include "bytetext.h"
#include "filehooks.h"
#include "inputfile.h"
#include "linereader.h"
#include "platform.h"
#include "replacefile.h"
#include "runtime/error.h"

#include <array>
#include <functional>
#include <memory>

namespace rt {

namespace {

struct Slot
{
    std::unique_ptr<LineReader> input;
    std::unique_ptr<FileReplacement> output;
    QString path;
    bool isOpen() const { return input || output; }
};

struct Files
{
    std::array<Slot, MaxFileNumber + 1> numbers;  // slot 0 is never used
};

// One table for the process, like the file numbers of the runtime it stands in for.
Files& files()
{
    static Files instance;
    return instance;
}

Slot& openSlot(std::int16_t fileNo)
{
    if (fileNo < 1 || fileNo > MaxFileNumber)
        raise(BadFileNameOrNumber);
    Slot& slot = files().numbers[static_cast<std::size_t>(fileNo)];
    if (!slot.isOpen())
        raise(BadFileNameOrNumber);
    return slot;
}

Slot& closedSlot(std::int16_t fileNo, const QString& path)
{
    if (fileNo < 1 || fileNo > MaxFileNumber)
        raise(BadFileNameOrNumber, path);
    Slot& slot = files().numbers[static_cast<std::size_t>(fileNo)];
    if (slot.isOpen())
        raise(FileAlreadyOpen, path);
    if (path.isEmpty())
        raise(BadFileNameOrNumber);
    return slot;
}

LineReader& inputOf(std::int16_t fileNo)
{
    Slot& slot = openSlot(fileNo);
    if (!slot.input)
        raise(BadFileNameOrNumber, slot.path);
    return *slot.input;
}

}  // namespace

[[noreturn]] void raiseFileFault(const FileFault& fault, const QString& path)
{
    std::int32_t number = PathFileAccessError;
    if (fault.kind == FileFault::FolderMissing)
        number = PathNotFound;
    else if (fault.kind == FileFault::Io)
        number = DeviceIoError;
    QString description = standardDescription(number);
    if (fault.kind == FileFault::TooLarge)
        description += QStringLiteral(" (too large to rewrite in place)");
    else if (fault.code != 0)
        description += QStringLiteral(" (%1)").arg(qt_error_string(fault.code));
    throw RuntimeError(number, description, path);
}

namespace {

// The slot of a file open for writing, once the hooks let its next write through.
Slot& writingSlot(std::int16_t fileNo)
{
    Slot& slot = openSlot(fileNo);
    if (!slot.output)
        raise(BadFileNameOrNumber, slot.path);
    if (fileHooks().writeFails(slot.path)) {
        // A file that missed a line must never replace the old one, whoever closes it.
        slot.output->cancel();
        raise(DeviceIoError, slot.path);
    }
    return slot;
}

void put(Slot& slot, const QByteArray& bytes)
{
    if (const FileFault fault
        = slot.output->write(bytes.constData(), static_cast<std::size_t>(bytes.size())))
        raiseFileFault(fault, slot.path);
}

}  // namespace

std::int16_t freeFile()
{
    const Files& all = files();
    for (int n = 1; n <= MaxFileNumber; ++n)
        if (!all.numbers[static_cast<std::size_t>(n)].isOpen())
            return static_cast<std::int16_t>(n);
    raise(TooManyFiles);
}

void openInput(std::int16_t fileNo, const QString& path)
{
    Slot& slot = closedSlot(fileNo, path);
    slot.input = std::make_unique<LineReader>(std::make_unique<InputFile>(path));
    slot.path = path;
}

void openInputInBackground(std::int16_t fileNo, const QString& path, ReadWatcher& watcher,
    std::size_t chunkSize, std::function<void(InputFile&)> prepare)
{
    Slot& slot = closedSlot(fileNo, path);
    slot.input = std::make_unique<LineReader>(path, watcher, chunkSize, std::move(prepare));
    slot.path = path;
}

void openOutput(std::int16_t fileNo, const QString& path)
{
    Slot& slot = closedSlot(fileNo, path);
    auto file = std::make_unique<FileReplacement>();
    const NativeName name = systemName(path);
    // The new text goes to a temporary file beside the old one and replaces it only at close;
    // a read-only file is kept, also for root, who could write it anyway.
    if (const FileFault fault = file->open(name))
        raiseFileFault(fault, path);
    slot.output = std::move(file);
    slot.path = path;
}

bool eof(std::int16_t fileNo) { return inputOf(fileNo).atEnd(); }

QString lineInput(std::int16_t fileNo) { return fromBytes(inputOf(fileNo).readLine()); }

LineReader& reader(std::int16_t fileNo) { return inputOf(fileNo); }

void printLine(std::int16_t fileNo, const QString& text)
{
    Slot& slot = writingSlot(fileNo);
    put(slot, toBytes(text) + "\r\n");
}

void printBytes(std::int16_t fileNo, const QByteArray& bytes) { put(writingSlot(fileNo), bytes); }

void close(std::int16_t fileNo)
{
    Slot& slot = openSlot(fileNo);
    // The number is free again whatever the commit says.
    std::unique_ptr<FileReplacement> output = std::move(slot.output);
    const QString path = slot.path;
    slot.input.reset();
    slot.path.clear();
    if (output)
        if (const FileFault fault = output->commit())
            raiseFileFault(fault, path);
}

void discard(std::int16_t fileNo) noexcept
{
    if (fileNo < 1 || fileNo > MaxFileNumber)
        return;
    Slot& slot = files().numbers[static_cast<std::size_t>(fileNo)];
    // Never committed: the temporary file goes and the old file stays as it was.
    if (slot.output)
        slot.output->cancel();
    slot.output.reset();
    slot.input.reset();
    slot.path.clear();
}

void closeAll()
{
    for (int n = 1; n <= MaxFileNumber; ++n)
        discard(static_cast<std::int16_t>(n));
}

QString fromLocal8Bit(std::string_view bytes)
{
    return QString::fromLocal8Bit(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

}  // namespace rt
