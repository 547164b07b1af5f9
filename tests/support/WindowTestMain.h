#pragma once

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// The main of a test that drives a real window on the X server, with data and
// settings folders of its own (stored meetings, saved flags), removed after.
#define PH_REAL_WINDOW_TEST_MAIN(TestClass)                                                                            \
    int main(int argc, char **argv)                                                                                    \
    {                                                                                                                  \
        qputenv("QT_QPA_PLATFORM", "xcb");                                                                             \
        QTemporaryDir home;                                                                                            \
        if (!home.isValid())                                                                                           \
            return 1;                                                                                                  \
        qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath(QStringLiteral("data"))));                            \
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral("config"))));                        \
        QApplication app(argc, argv);                                                                                  \
        TestClass test;                                                                                                \
        return QTest::qExec(&test, argc, argv);                                                                        \
    }
