#pragma once

#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

#ifdef QT_WIDGETS_LIB
#include <QApplication>
using PhTestApplication = QApplication;
#else
#include <QGuiApplication>
using PhTestApplication = QGuiApplication;
#endif

// Mains of tests that drive the application's screens. Each run keeps its data,
// settings and caches in folders of its own, removed after, so what one test
// saves (a signed-in account, a seller's website, a switch) never reaches the
// tests that run beside or after it.

namespace ph::test {

inline bool useOwnFolders(const QTemporaryDir &home)
{
    if (!home.isValid())
        return false;
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath(QStringLiteral("data"))));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral("config"))));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(home.filePath(QStringLiteral("cache"))));
    return true;
}

} // namespace ph::test

// With the locale the test's texts are written in.
#define PH_OWN_FOLDERS_TEST_MAIN_IN(TestClass, locale)                                                                 \
    int main(int argc, char **argv)                                                                                    \
    {                                                                                                                  \
        QTemporaryDir home;                                                                                            \
        if (!ph::test::useOwnFolders(home))                                                                            \
            return 1;                                                                                                  \
        PhTestApplication app(argc, argv);                                                                             \
        QLocale::setDefault(locale);                                                                                   \
        TestClass test;                                                                                                \
        return QTest::qExec(&test, argc, argv);                                                                        \
    }

#define PH_OWN_FOLDERS_TEST_MAIN(TestClass) PH_OWN_FOLDERS_TEST_MAIN_IN(TestClass, QLocale())

// A test that drives a real window on the X server.
#define PH_REAL_WINDOW_TEST_MAIN(TestClass)                                                                            \
    [[maybe_unused]] static const bool phOnTheXServer = qputenv("QT_QPA_PLATFORM", "xcb");                             \
    PH_OWN_FOLDERS_TEST_MAIN(TestClass)
