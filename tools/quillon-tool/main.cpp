/*
 * Dispatches the command line to the registered command named by the first argument, which gets
 * the remaining arguments, and prints a name-sorted usage table for help or errors.
 */
#include "tools/quillon-tool/ToolCommand.h"

#include <algorithm>
#include <cstdio>

std::vector<ToolCommand>& ToolCommands() {
    // A function-local static is built on first use, so registrars in other files can add to it
    // during static initialisation, in whatever order they run.
    static std::vector<ToolCommand> commands;
    return commands;
}

namespace {

int Usage(FILE* out) {
    std::fputs("usage: quillon-tool COMMAND [ARGS...]\n", out);
    std::vector<ToolCommand> commands = ToolCommands();
    std::sort(commands.begin(), commands.end(), [](auto& a, auto& b) { return a.Name < b.Name; });
    for (const ToolCommand& command : commands)
        std::fprintf(out, "  %s\n", command.Usage.c_str());
    return out == stdout ? 0 : 2;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty())
        return Usage(stderr);
    if (args[0] == "help" || args[0] == "--help")
        return Usage(stdout);
    for (const ToolCommand& command : ToolCommands())
        if (command.Name == args[0])
            return command.Run(std::span<const std::string>(args).subspan(1));
    std::fprintf(stderr, "quillon-tool: unknown command '%s'\n", args[0].c_str());
    return Usage(stderr);
}
