/*
 * Reads and writes the bound software list as an XML document with an OutSoft root element. Each
 * entry is an Item child whose text is the name and whose Path attribute is the path.
 */
#include "outsoft/OutSoftList.h"

#include "xml/XmlDocument.h"

bool LoadOutSoft(const std::filesystem::path& file, OutSoftList& list) {
    CXmlDocument document;
    if (!document.LoadFile(file) || !document.FindElement() || document.TagName() != "OutSoft")
        return false;
    // An Item without a Path attribute becomes an entry with an empty path.
    while (document.FindChild("Item"))
        list.push_back({document.ChildText(), document.ChildAttribute("Path").value_or("")});
    return true;
}

plat::Status SaveOutSoft(const std::filesystem::path& file, const OutSoftList& list) {
    CXmlDocument document;
    document.SetDeclaration("utf-8");
    bool built = document.AddElement("OutSoft");
    // Once built is false, && skips every later call, so the first failure stops the building.
    for (const OutSoftEntry& entry : list)
        built =
            built && document.AddChild("Item", entry.Name) && document.SetChildAttribute("Path", entry.Path);
    // Nothing is written when building failed, so the file keeps its old contents.
    if (!built)
        return plat::Error{"cannot build the bound software document"};
    return document.SaveFile(file);
}
