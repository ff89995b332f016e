#pragma once

#include <QCoro/QCoroTask>

#include <optional>

// QCoro::waitFor for results that have no default value (Result<T>, optional answers).
template <typename T> T awaitTask(QCoro::Task<T> task) {
    std::optional<T> result;
    QCoro::waitFor([](QCoro::Task<T> running, std::optional<T> &out) -> QCoro::Task<> {
        out.emplace(co_await running);
    }(std::move(task), result));
    return std::move(*result);
}
