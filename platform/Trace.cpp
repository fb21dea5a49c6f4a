/*
 * Routes trace lines to one replaceable sink. Trace copies the shared_ptr under the mutex and
 * calls the sink outside it, so a slow sink does not hold the lock. SetTraceSink can then swap the
 * sink while a line is still being written with the old one.
 */
#include "platform/Trace.h"

#include "platform/Text.h"

#include <cstdio>
#include <memory>
#include <mutex>

namespace plat {
namespace {

std::mutex SinkMutex; // guards Sink; trace lines come from every thread
std::shared_ptr<const TraceSink> Sink;

} // namespace

void Trace(std::string_view gbkLine) {
    std::shared_ptr<const TraceSink> sink;
    {
        std::lock_guard lock(SinkMutex);
        sink = Sink;
    }
    if (sink)
        (*sink)(gbkLine);
}

void SetTraceSink(TraceSink sink) {
    std::lock_guard lock(SinkMutex);
    Sink = sink ? std::make_shared<const TraceSink>(std::move(sink)) : nullptr;
}

TraceSink StandardErrorTraceSink() {
    return [](std::string_view gbkLine) {
        std::string line = GbkToUtf8Lossy(gbkLine);
        // A newline is added only when the line lacks one.
        if (line.empty() || line.back() != '\n')
            line += '\n';
        std::fputs(("trace: " + line).c_str(), stderr);
    };
}

} // namespace plat
