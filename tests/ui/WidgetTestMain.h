#pragma once

#include "TestEnvironment.h"

#include <QApplication>

// Like ORVANE_TEST_MAIN, with a widget application (offscreen under ctest). The locale is
// English so grouped numbers read 1,234.
#define ORVANE_WIDGET_TEST_MAIN(TestClass)                                                                   \
    int main(int argc, char **argv) {                                                                        \
        isolateUserFolders();                                                                                \
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));                               \
        QApplication app(argc, argv);                                                                        \
        TestClass test;                                                                                      \
        QTEST_SET_MAIN_SOURCE_PATH                                                                           \
        return QTest::qExec(&test, argc, argv);                                                              \
    }
