#pragma once

#include <cstddef>

namespace ovrin {

// Asks the system to back a large, not yet touched buffer with huge pages where it can. Filling
// tens of megabytes page by page costs more here than the work done on them; huge pages cut the
// number of page faults about five hundredfold. Harmless where unsupported.
void AdviseHugePages(void* data, std::size_t size);

}  // namespace ovrin
