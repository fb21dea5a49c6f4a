/*
 * Only traces the size of each pop-up document; the single manager is a static created on first
 * call.
 */
#include "alerts/PopMsgManager.h"

#include "platform/Trace.h"

#include <string>

void CPopMsgManager::ShowMessages(std::string_view document) {
    plat::Trace("CPopMsgManager::ShowMessages " + std::to_string(document.size()) + " bytes");
}

CPopMsgManager& GetPopMsgManager() {
    static CPopMsgManager manager;
    return manager;
}
