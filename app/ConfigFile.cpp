#include "app/ConfigFile.h"

#include "xml/Atoi.h"

#include <strings.h>

namespace {

bool IsSettingsRoot(const CXmlDocument& document) {
    return ::strcasecmp(document.TagName().c_str(), "Settings") == 0;
}

// The Item children of the current child, each a server (text) with its Port attribute.
ServerList ReadServerItems(CXmlDocument& document) {
    ServerList list;
    if (!document.Enter())
        return list;
    while (document.FindChild("Item"))
        list.push_back({document.ChildText(), AtoI(document.ChildAttribute("Port").value_or("")), 0});
    document.Leave(); // cannot fail after Enter; the search goes on after this element
    return list;
}

// A server list element other than Server: read when present, otherwise the list stays.
void ReadOptionalServers(CXmlDocument& document, const char* name, ServerList& list) {
    if (document.FindChild(name))
        list = ReadServerItems(document);
}

ServerList ReadDomains(CXmlDocument& document, const char* name) {
    ServerList list;
    while (document.FindChild(name))
        list.push_back({document.ChildText(), 0, 0});
    return list;
}

void ReadOptionalText(CXmlDocument& document, const char* name, std::string& value) {
    if (document.FindChild(name))
        value = document.ChildText();
}

std::string TextOr(CXmlDocument& document, const char* name, const char* otherwise) {
    return document.FindChild(name) ? document.ChildText() : otherwise;
}

void ResetUseCounts(ServerList& list) {
    for (ServerItem& item : list)
        item.UseCount = 0;
}

} // namespace

bool ReadConfigDocument(CXmlDocument& document, ConfigValues& values) {
    document.ResetPos();
    if (!document.FindElement() || !IsSettingsRoot(document))
        return false;
    if (!document.FindChild("Server"))
        return false;
    values.Server = ReadServerItems(document);
    if (values.Server.empty())
        return false;
    ReadOptionalServers(document, "Server1", values.Server1);
    ReadOptionalServers(document, "ServerDX", values.ServerDX);
    ReadOptionalServers(document, "ServerWT", values.ServerWT);
    values.Domain = ReadDomains(document, "Domain");
    values.Domain1 = ReadDomains(document, "Domain1");
    values.UpdateList = TextOr(document, "UpdateList", "");
    values.UpdateList1 = TextOr(document, "UpdateList1", "");
    values.WebMainUrl = TextOr(document, "WebMainUrl", DefaultWebMainUrl);
    if (document.FindChild("UpdateBGPic")) {
        values.UpdateBGPic = document.ChildText();
        values.UpdateBGPicVer = document.ChildAttribute("Ver").value_or("");
    }
    ReadOptionalText(document, "UpdateList2", values.UpdateList2);
    ReadOptionalText(document, "Register", values.Register);
    ReadOptionalText(document, "GetPwd", values.GetPwd);
    values.CloseTmer = document.FindChild("CloseTmer") ? AtoI(document.ChildText()) : 8000;

    if (values.Server1.empty())
        values.Server1 = values.Server;
    if (values.ServerDX.empty())
        values.ServerDX = values.Server;
    if (values.ServerWT.empty())
        values.ServerWT = values.ServerDX;
    if (values.Domain1.empty())
        values.Domain1 = values.Domain;
    if (values.UpdateList1.empty())
        values.UpdateList1 = values.UpdateList;

    // A list kept from an earlier reading (its element is missing now) starts afresh as well: every
    // server may be tried again after each reading, whichever list the selection uses.
    for (ServerList* list : {&values.Server1, &values.ServerDX, &values.ServerWT})
        ResetUseCounts(*list);
    return true;
}
