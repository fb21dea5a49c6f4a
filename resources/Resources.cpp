/*
 * Parses each embedded resource file in turn and installs it, returning the first parse error;
 * files before the failing one are already installed.
 */
#include "resources/Resources.h"

#include "platform/Resources.h"
#include "resources/Embedded.h"

namespace resources {

plat::Status LoadProgramResources() {
    for (const EmbeddedFile& file : EmbeddedFiles()) {
        auto set = plat::ParseResources(
            std::string_view(reinterpret_cast<const char*>(file.Bytes), file.Size), file.Name);
        if (!set)
            return set.GetError();
        plat::InstallResources(std::move(*set));
    }
    return plat::Ok{};
}

} // namespace resources
