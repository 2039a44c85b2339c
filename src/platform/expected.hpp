// A value or the reason there is none, returned by an operation that can fail.
#pragma once

#include <optional>
#include <utility>
#include <variant>

// Holds a T, or an E saying why there is no T. True when it holds the value.
template <typename T, typename E>
class Expected {
public:
    Expected(T value) : held_(std::in_place_index<0>, std::move(value)) {}
    Expected(E error) : held_(std::in_place_index<1>, std::move(error)) {}

    explicit operator bool() const { return held_.index() == 0; }
    T& operator*() { return std::get<0>(held_); }
    const T& operator*() const { return std::get<0>(held_); }
    T* operator->() { return &std::get<0>(held_); }
    const T* operator->() const { return &std::get<0>(held_); }
    // Only without a value.
    const E& Error() const { return std::get<1>(held_); }

private:
    std::variant<T, E> held_;
};

// Success, or an E saying why it failed.
template <typename E>
class Expected<void, E> {
public:
    Expected() = default;
    Expected(E error) : error_(std::move(error)) {}

    explicit operator bool() const { return !error_; }
    const E& Error() const { return *error_; }

private:
    std::optional<E> error_;
};
