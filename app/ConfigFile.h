#pragma once
// config.xml: the quote-source servers, the web domains and the service's addresses.
//
// The root element is Settings (any case). Its children are looked up in a fixed order, each search
// running over the children after the element found last, so a child placed before one that comes
// earlier in that order is not found. Unknown children are skipped.
#include "xml/XmlDocument.h"

#include <cstdint>
#include <string>
#include <vector>

struct ServerItem {
    std::string Text;          // host (servers) or web domain (domains)
    std::int32_t Port = 0;     // servers only
    std::int32_t UseCount = 0; // times chosen since config.xml was last read

    bool operator==(const ServerItem&) const = default;
};

using ServerList = std::vector<ServerItem>;

struct ConfigValues {
    ServerList Server;
    ServerList Server1;
    ServerList ServerDX; // used instead of Server when UseProxy is on
    ServerList ServerWT;
    ServerList Domain;
    ServerList Domain1;
    std::string UpdateList;  // program update list
    std::string UpdateList1; // alternative program update list (ZeroZivoUser)
    std::string WebMainUrl;
    std::string UpdateBGPic;          // background picture address
    std::string UpdateBGPicVer = "0"; // version of the picture in place
    std::string UpdateList2;          // service-menu list
    std::string Register;             // registration page
    std::string GetPwd;               // password page
    std::int32_t CloseTmer = 8000;    // pop-up display time, milliseconds
};

inline constexpr const char* ConfigFileName = "config.xml";
inline constexpr const char* DefaultWebMainUrl = "Tessal/Index/Index.aspx";

// Reads a parsed config.xml over `values`. Elements that are missing keep or default their values as
// the file's rules say; every use count is 0 afterwards. False when the root is not Settings or the
// Server element or its Items are missing; `values` may then be partly changed, so callers pass a copy.
bool ReadConfigDocument(CXmlDocument& document, ConfigValues& values);
