#pragma once

#include <QString>
#include <QtTest>

// Every test process gets its own empty home, preferences and data folders, so it
// never reads or writes the user's. Call before the application object exists.
void isolateUserFolders();

// ../shared, or empty when the checkout has no shared material beside it.
QString sharedDirectory();
// A real Photos library from the shared material, or empty when absent.
QString sharedLibrary(const QString &name);

// The real osxphotos 0.67.10 from the shared material (a script that runs it), or empty
// when absent.
QString realOsxphotos();

// Skips the current test function when the real export tool is absent.
#define SKIP_WITHOUT_REAL_OSXPHOTOS(path)                                                                    \
    const QString path = realOsxphotos();                                                                    \
    if (path.isEmpty())                                                                                      \
        QSKIP("the real osxphotos is not beside this checkout (../shared/osxphotos-0.67.10)");

// Skips the current test function when a shared library is absent.
#define SKIP_WITHOUT_SHARED_LIBRARY(path, name)                                                              \
    const QString path = sharedLibrary(name);                                                                \
    if (path.isEmpty())                                                                                      \
        QSKIP("shared Photos libraries are not beside this checkout (../shared/libraries)");

// Like QTEST_GUILESS_MAIN, with isolated user folders.
#define ORVANE_TEST_MAIN(TestClass)                                                                          \
    int main(int argc, char **argv) {                                                                        \
        isolateUserFolders();                                                                                \
        QCoreApplication app(argc, argv);                                                                    \
        TestClass test;                                                                                      \
        QTEST_SET_MAIN_SOURCE_PATH                                                                           \
        return QTest::qExec(&test, argc, argv);                                                              \
    }
