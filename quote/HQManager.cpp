/*
 * Provides the process's single quote manager; SendThreadData traces the block size and always
 * returns false.
 */
#include "quote/HQManager.h"

#include "platform/Trace.h"

#include <string>

namespace quote {

bool CHQManager::SendThreadData(std::string_view records) {
    plat::Trace("CHQManager::SendThreadData " + std::to_string(records.size()) + " bytes: not running");
    return false;
}

CHQManager& GetHQManager() {
    static CHQManager manager;
    return manager;
}

} // namespace quote
