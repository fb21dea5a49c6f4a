/*
 * Keeps a list of sinks that LogEvent calls one after another under LogMutex, and formats quoted
 * text for log lines. EventRecorder is a sink that stores every line and lets a waiter search
 * forward from a cursor. The waiter sleeps on the installed clock until a matching line arrives,
 * the deadline passes or Interrupt is called.
 */
#include "platform/EventLog.h"

#include "platform/Text.h"

#include <algorithm>
#include <cstdio>
#include <memory>

namespace plat {
namespace {

std::mutex LogMutex; // guards Sinks and serialises the lines: every sink sees them in one order
std::vector<std::pair<EventSinkId, std::shared_ptr<EventSink>>> Sinks;
EventSinkId NextSinkId = 1;

} // namespace

void LogEvent(std::string_view utf8Line) {
    // Sinks run with LogMutex held, so a sink must not log, or add or remove sinks, itself.
    std::lock_guard lock(LogMutex);
    for (const auto& [id, sink] : Sinks)
        (*sink)(utf8Line);
}

std::string QuoteText(std::string_view gbk) {
    return QuoteUtf8(GbkToUtf8Lossy(gbk));
}

std::string QuoteUtf8(std::string_view utf8) {
    std::string quoted = "\"";
    for (char c : utf8) {
        switch (c) {
        case '"':
            quoted += "\\\"";
            break;
        case '\\':
            quoted += "\\\\";
            break;
        case '\n':
            quoted += "\\n";
            break;
        case '\r':
            quoted += "\\r";
            break;
        case '\t':
            quoted += "\\t";
            break;
        default:
            // Other control bytes become hex escapes, so byte 1 gives \x01; bytes from 0x80 up, as
            // in UTF-8 sequences, pass unchanged.
            if (static_cast<unsigned char>(c) < 0x20) {
                char escape[8];
                std::snprintf(escape, sizeof escape, "\\x%02X", static_cast<unsigned char>(c));
                quoted += escape;
            } else {
                quoted += c;
            }
        }
    }
    return quoted + "\"";
}

EventSinkId AddEventSink(EventSink sink) {
    std::lock_guard lock(LogMutex);
    EventSinkId id = NextSinkId++;
    Sinks.emplace_back(id, std::make_shared<EventSink>(std::move(sink)));
    return id;
}

void RemoveEventSink(EventSinkId id) {
    std::lock_guard lock(LogMutex);
    // An unknown id removes nothing.
    std::erase_if(Sinks, [&](const auto& entry) { return entry.first == id; });
}

EventRecorder::EventRecorder() : Sink(AddEventSink([this](std::string_view line) { Add(line); })) {}

EventRecorder::~EventRecorder() {
    // Taking LogMutex here means no sink call into this recorder is still running once this
    // returns.
    RemoveEventSink(Sink);
}

void EventRecorder::Add(std::string_view line) {
    {
        std::lock_guard lock(Mutex);
        Recorded.emplace_back(line);
    }
    Changed.notify_all();
}

std::optional<std::string> EventRecorder::WaitFor(const std::regex& pattern, std::uint32_t timeoutMs) {
    const Millis deadline = GetClock().Now() + timeoutMs;
    std::unique_lock lock(Mutex);
    std::size_t next = Cursor; // a wait that times out consumes nothing
    for (;;) {
        for (; next < Recorded.size(); ++next) {
            if (std::regex_search(Recorded[next], pattern)) {
                // Only a match moves the cursor, to just past that line, so the next wait starts
                // after it.
                Cursor = next + 1;
                return Recorded[next];
            }
        }
        // Interrupted stays set, so every later wait returns as soon as it has scanned the lines
        // already recorded.
        if (Interrupted || GetClock().Now() >= deadline)
            return std::nullopt;
        GetClock().WaitUntil(Changed, lock, deadline);
    }
}

void EventRecorder::Interrupt() {
    {
        std::lock_guard lock(Mutex);
        Interrupted = true;
    }
    Changed.notify_all();
}

std::vector<std::string> EventRecorder::Lines() const {
    std::lock_guard lock(Mutex);
    return Recorded;
}

bool EventRecorder::Contains(const std::regex& pattern) const {
    std::lock_guard lock(Mutex);
    return std::any_of(Recorded.begin(), Recorded.end(),
                       [&](const std::string& line) { return std::regex_search(line, pattern); });
}

} // namespace plat
