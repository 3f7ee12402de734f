// The main() of every window test: the offscreen platform unless one is set.
#pragma once

#include <QApplication>
#include <QStandardPaths>
#include <QtTest>

#define VANTILE_QTEST_MAIN(TestClass)                                                           \
    int main(int argc, char* argv[]) {                                                          \
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen"); \
        /* The chooser keeps its folder and column widths in the user's settings; */           \
        /* the tests keep theirs apart from them. */                                            \
        QStandardPaths::setTestModeEnabled(true);                                               \
        QApplication application(argc, argv);                                                   \
        TestClass test;                                                                          \
        return QTest::qExec(&test, argc, argv);                                                 \
    }
