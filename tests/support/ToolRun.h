#pragma once
// Runs the support command line as it ships (QUILLON_TOOL names the built binary) and collects its
// exit status and standard output lines.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace testsupport {

struct ToolRun {
    int Status = -1;
    std::vector<std::string> Lines;
};

// `arguments` is shell text; `input` goes to the command's standard input through a temporary file.
inline ToolRun RunTool(const std::string& arguments, const std::string& input = {}) {
    const auto path = std::filesystem::temp_directory_path() / ("quillon-tool-input-" + std::to_string(getpid()));
    std::ofstream(path, std::ios::binary) << input;
    const std::string command = std::string(QUILLON_TOOL) + " " + arguments + " < " + path.string() + " 2>/dev/null";
    ToolRun run;
    FILE* out = popen(command.c_str(), "r");
    if (out) {
        std::string text;
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, out)) > 0;)
            text.append(buffer, n);
        const int status = pclose(out);
        run.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
            run.Lines.push_back(text.substr(start, end - start));
    }
    std::filesystem::remove(path);
    return run;
}

} // namespace testsupport
