#ifndef PLATFORM_PROCESSORS_H_
#define PLATFORM_PROCESSORS_H_

namespace platform {

// How many processors this process may run on (at least 1): those of its
// affinity mask, which a task set or a container may hold below the
// machine's own count.
unsigned UsableProcessors();

}  // namespace platform

#endif  // PLATFORM_PROCESSORS_H_
