#pragma once
// The event log: one UTF-8 line for every change a person could see (a window shown, a message box,
// a balloon, the tray icon, a status-bar pane, a navigation, a program started, ...). The headless
// backend prints the lines and its script waits on them; tests capture them. docs/headless.md gives
// every line's form; those forms are a stable interface.
#include "platform/Clock.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

// Emits one line (UTF-8, no line end) to every sink, in order. Thread-safe; sinks are called with
// no platform lock held except the log's own, so a sink must not emit.
void LogEvent(std::string_view utf8Line);

// A GBK text as a log field: converted to UTF-8 (bytes that do not convert as \xNN), in double
// quotes, with \ " and control characters escaped (\\ \" \n \r \t \xNN).
std::string QuoteText(std::string_view gbk);
// The same for a text that is UTF-8 already (file paths).
std::string QuoteUtf8(std::string_view utf8);

using EventSink = std::function<void(std::string_view utf8Line)>;
using EventSinkId = std::uint64_t;
EventSinkId AddEventSink(EventSink sink);
void RemoveEventSink(EventSinkId id);

// Keeps every line emitted while it exists and lets a reader wait for the next line that matches.
// Reading has a cursor: a match consumes the lines up to and including it, so a wait never sees a
// line twice and never misses one emitted before the wait began.
class EventRecorder {
public:
    EventRecorder();
    ~EventRecorder();
    EventRecorder(const EventRecorder&) = delete;
    EventRecorder& operator=(const EventRecorder&) = delete;

    // The first unread line that matches (searched anywhere in the line), waiting up to `timeoutMs`
    // on the installed clock; nullopt on time-out.
    std::optional<std::string> WaitFor(const std::regex& pattern, std::uint32_t timeoutMs);
    // Every line so far, read or not.
    std::vector<std::string> Lines() const;
    bool Contains(const std::regex& pattern) const;
    // Ends the current wait and every later one at once (nullopt), for a reader that is stopping.
    void Interrupt();

private:
    void Add(std::string_view line);

    mutable std::mutex Mutex; // guards Recorded, Cursor and Interrupted
    std::condition_variable Changed;
    std::vector<std::string> Recorded;
    std::size_t Cursor = 0;
    bool Interrupted = false;
    EventSinkId Sink;
};

} // namespace plat
