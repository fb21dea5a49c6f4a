#pragma once
// CPopMsgManager: turns the pop-up message documents the quote source sends into pop-up windows,
// one thread each. For now it only reports what it received.
#include <string_view>

class CPopMsgManager {
public:
    // A pop-up message document (GBK text, root "PopMsg"). Runs on the connection's thread.
    void ShowMessages(std::string_view document);
};

// The process's pop-up manager, created on first use.
CPopMsgManager& GetPopMsgManager();
