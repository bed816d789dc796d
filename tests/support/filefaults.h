#pragma once

#include <QByteArray>

#include <cstdint>
#include <functional>

// The tests' fault device for the file layer: it fails, holds and counts the opens, reads and
// writes of every file and thread, as the test asks. Installed as the file layer's hooks from
// the start of any test program that uses it.
namespace rt::testing {

// Makes the n-th read from now on, of any file, fail once with "Device I/O error" before it
// reads anything; 0 turns it off.
void failReadAt(int reads);
// Makes the n-th read from now on wait until releaseHeldRead() before it reads; 0 turns it
// off. A read may be held on any thread.
void holdReadAt(int reads);
void releaseHeldRead();
// The same for the n-th opening of a file from now on; releaseHeldRead() releases it too.
void holdOpenAt(int opens);
// True while a read waits for releaseHeldRead().
bool readHeld();
// Bytes that reads have returned, of all files, since the program started.
std::uint64_t bytesRead();
// Input files open now, of all threads.
int openFiles();
// How many readers wait for a chunk of their file right now.
int waitingReaders();

// Makes the n-th line written from now on fail with "Device I/O error"; 0 turns it off.
void failWriteAfter(int writes);
// Makes the n-th line written from now on throw std::bad_alloc before it writes anything, as
// running out of memory would: a failure that is not the file's. 0 turns it off.
void failMemoryAfter(int writes);
// Runs call at the n-th line written from now on, before it writes; 0 turns it off.
void callAtWrite(int writes, std::function<void()> call);

// From now on converts text as a system set to the named code page would (a name Qt's
// converters know, such as "windows-1252"); an empty name goes back to the system's. False, and
// nothing changed, when no converter of that name is at hand.
bool useCodePage(const QByteArray& name);

}  // namespace rt::testing
