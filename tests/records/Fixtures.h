#pragma once

// Reads the small JSON fixtures of tests/models/fixtures.

#include "core/Json.h"

#include <QFile>
#include <QTest>

namespace ph::test {

inline Json fixture(const char *name)
{
    QFile file(qEnvironmentVariable("PH_TEST_DATA") + QStringLiteral("/fixtures/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s (run through ctest)", name);
    const std::optional<Json> value = ph::json::parse(file.readAll());
    if (!value)
        qFatal("fixture %s is not JSON", name);
    return *value;
}

} // namespace ph::test

// Compares JSON values by their text (keys sorted), which QTest can print.
#define PH_COMPARE_JSON(actual, expected) QCOMPARE(ph::json::dump(actual), ph::json::dump(expected))
