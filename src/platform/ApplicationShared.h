#pragma once

#include <QCoreApplication>

#include <utility>

// The one instance of T for the whole process, made by `make` on first use and deleted
// with the application object rather than at static destruction: by then Qt's plugins
// are gone, and a network manager going that late finds no TLS backend.
template <typename T, typename Make> T &applicationShared(Make make) {
    static T *instance = nullptr;
    if (!instance) {
        instance = make();
        qAddPostRoutine([] { delete std::exchange(instance, nullptr); });
    }
    return *instance;
}
