#pragma once

namespace rt {

// The processors this program may run on now: those its affinity allows (taskset, a job
// object's mask), at least 1.
unsigned usableProcessors();

}  // namespace rt
