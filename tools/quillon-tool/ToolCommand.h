#pragma once
// The support command line is a table of commands; each command lives in a file of its own and
// registers itself here.
#include <span>
#include <string>
#include <vector>

struct ToolCommand {
    std::string Name;
    std::string Usage; // one line, shown by `quillon-tool help`
    int (*Run)(std::span<const std::string> args);
};

std::vector<ToolCommand>& ToolCommands();

struct ToolCommandRegistrar {
    explicit ToolCommandRegistrar(ToolCommand command) { ToolCommands().push_back(std::move(command)); }
};
