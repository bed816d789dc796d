#pragma once

namespace rt {

// The processors this program may run on now: those its affinity allows (taskset, a job
// object's mask), at least 1.
unsigned usableProcessors();

// Keeps the calling thread, and the threads and programs it starts from now on, to the first
// count of the processors it was allowed at the first call, as `taskset` does; 0 gives it all of
// them again.
// False when the system refuses.
bool keepToProcessors(unsigned count);

}  // namespace rt
