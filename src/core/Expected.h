#pragma once

#include <optional>
#include <utility>
#include <variant>

namespace ph {

// The outcome of a one-shot operation: a value or the error that took its
// place. Every operation that completes once (a request, a start, a save)
// reports through one of these; ongoing events are Qt signals.
template<typename T, typename E> class Expected
{
public:
    Expected(T value)
        : m_value(std::in_place_index<0>, std::move(value))
    { }
    Expected(E error)
        : m_value(std::in_place_index<1>, std::move(error))
    { }

    bool ok() const { return m_value.index() == 0; }
    explicit operator bool() const { return ok(); }
    const T &value() const { return std::get<0>(m_value); }
    T &value() { return std::get<0>(m_value); }
    const T *operator->() const { return &value(); }
    T *operator->() { return &value(); }
    const T &operator*() const { return value(); }
    T &operator*() { return value(); }
    const E &error() const { return std::get<1>(m_value); }

private:
    std::variant<T, E> m_value;
};

// The outcome of an operation that gives no value: success or its error.
template<typename E> class Expected<void, E>
{
public:
    Expected() = default;
    Expected(E error)
        : m_error(std::in_place, std::move(error))
    { }

    bool ok() const { return !m_error.has_value(); }
    explicit operator bool() const { return ok(); }
    const E &error() const { return *m_error; }

private:
    std::optional<E> m_error;
};

} // namespace ph
