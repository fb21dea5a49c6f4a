/*
 * Collects trace lines for a test: the constructor points the platform trace sink at a
 * mutex-guarded vector, the destructor sets an empty sink, and Take hands over the lines so far
 * while emptying the store. Copying is deleted because the sink holds this object's address.
 */
#pragma once
// Collects the trace lines written while it lives.
#include "platform/Trace.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class TraceCapture {
public:
    TraceCapture() {
        plat::SetTraceSink([this](std::string_view line) {
            std::lock_guard lock(Mutex);
            Lines.emplace_back(line);
        });
    }
    ~TraceCapture() { plat::SetTraceSink({}); }
    TraceCapture(const TraceCapture&) = delete;
    TraceCapture& operator=(const TraceCapture&) = delete;

    std::vector<std::string> Take() {
        std::lock_guard lock(Mutex);
        return std::exchange(Lines, {});
    }

    bool Contains(std::string_view line) {
        std::lock_guard lock(Mutex);
        return std::find(Lines.begin(), Lines.end(), line) != Lines.end();
    }

    bool AnyStartsWith(std::string_view prefix) {
        std::lock_guard lock(Mutex);
        return std::any_of(Lines.begin(), Lines.end(),
                           [&](const std::string& l) { return l.starts_with(prefix); });
    }

private:
    std::mutex Mutex; // lines may come from any thread
    std::vector<std::string> Lines;
};
