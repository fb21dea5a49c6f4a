#pragma once
// CHQManager: the quote manager, the worker that would hand the quote records of ".SRPT" nodes to
// its subscribers. Nothing in the program starts it yet, so it refuses every block.
#include <string_view>

namespace quote {

class CHQManager {
public:
    // Queues one block of quote records (type 3: whole 128-byte records laid end to end) for the
    // worker; false, and nothing queued, while the worker is not running. Any thread.
    bool SendThreadData(std::string_view records);
};

// The process's quote manager, created on first use.
CHQManager& GetHQManager();

} // namespace quote
