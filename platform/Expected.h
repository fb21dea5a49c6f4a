#pragma once
// A value or the reason there is none: the platform's way of reporting failures as values.
#include <string>
#include <utility>
#include <variant>

namespace plat {

struct Error {
    std::string Message; // UTF-8, for traces, logs and the command line
};

template <class T> class Expected {
public:
    Expected(T value) : State(std::in_place_index<0>, std::move(value)) {}
    Expected(Error error) : State(std::in_place_index<1>, std::move(error)) {}

    explicit operator bool() const { return State.index() == 0; }
    bool HasValue() const { return State.index() == 0; }
    T& operator*() & { return std::get<0>(State); }
    const T& operator*() const& { return std::get<0>(State); }
    T&& operator*() && { return std::get<0>(std::move(State)); }
    T* operator->() { return &std::get<0>(State); }
    const T* operator->() const { return &std::get<0>(State); }
    const Error& GetError() const { return std::get<1>(State); }

private:
    std::variant<T, Error> State;
};

// For operations that return nothing on success.
struct Ok {};
using Status = Expected<Ok>;

} // namespace plat
