#ifndef HOST_PROCESSORS_H_
#define HOST_PROCESSORS_H_

namespace host {

// How many processors this process may run on (at least 1): those of its
// affinity mask, which a task set or a container may hold below the
// machine's own count.
unsigned UsableProcessors();

}  // namespace host

#endif  // HOST_PROCESSORS_H_
