// The main() of every window test: the offscreen platform unless one is set.
#pragma once

#include <QApplication>
#include <QStandardPaths>
#include <QtTest>

#include "app/deferred_icons.h"
#include "app/no_settings.h"

#define VANTILE_QTEST_MAIN(TestClass)                                                           \
    int main(int argc, char* argv[]) {                                                          \
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen"); \
        /* Test paths for anything else Qt keeps, and no settings at all, as the program: */   \
        /* test programs running side by side must not read each other's chooser state. */      \
        QStandardPaths::setTestModeEnabled(true);                                               \
        QApplication application(argc, argv);                                                   \
        vantile::KeepNoSettings();                                                              \
        vantile::DeferStandardIcons();                                                          \
        TestClass test;                                                                          \
        return QTest::qExec(&test, argc, argv);                                                 \
    }
