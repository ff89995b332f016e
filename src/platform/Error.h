#pragma once

#include <QString>

#include <optional>
#include <utility>
#include <variant>

// A failure as a value: what went wrong in words a user can read, plus the
// platform code where one exists (the iCloud download relies on code 1005).
struct Error {
    Error() = default;
    explicit Error(QString message, int code = 0, QString domain = {})
        : message(std::move(message))
        , code(code)
        , domain(std::move(domain)) {}

    QString message;
    int code = 0;
    QString domain;
};

// Either a value or an Error; nothing in the engine throws. A result is looked at: a
// caller that means to ignore one says so with std::ignore.
template <typename T> class [[nodiscard]] Result {
public:
    Result(T value) : m_state(std::move(value)) {}
    Result(Error error) : m_state(std::move(error)) {}

    bool ok() const { return m_state.index() == 0; }
    explicit operator bool() const { return ok(); }
    const T &value() const { return std::get<0>(m_state); }
    T &value() { return std::get<0>(m_state); }
    const T &operator*() const { return value(); }
    const T *operator->() const { return &value(); }
    const Error &error() const { return std::get<1>(m_state); }

private:
    std::variant<T, Error> m_state;
};

// Success or an Error, for operations without a value.
template <> class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Error error)
        : m_error(std::move(error)) {}

    bool ok() const { return !m_error; }
    explicit operator bool() const { return ok(); }
    // On success an empty Error, so that a message can be read without asking first.
    const Error &error() const {
        static const Error none;
        return m_error ? *m_error : none;
    }

private:
    std::optional<Error> m_error;
};
using Status = Result<void>;
