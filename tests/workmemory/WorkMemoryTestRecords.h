#pragma once

// A capture as the store keeps it, for tests that lay out the store's
// contents themselves: the editor's window, stored once the typing stopped.

#include "workmemory/WorkMemoryRecord.h"

#include <QDateTime>
#include <QString>
#include <QUuid>

namespace ph::test {

// `text` captured at `at` (to the second, in UTC) from the editor's window
// titled `title`.
inline workmemory::WorkMemoryRecord storedRecord(const QDateTime &at, const QString &text, const QString &title)
{
    workmemory::WorkMemoryRecord made;
    made.id = QUuid::createUuid();
    made.capturedAt = QDateTime::fromSecsSinceEpoch(at.toSecsSinceEpoch(), Qt::UTC);
    made.bundleId = QStringLiteral("org.example.Editor");
    made.appName = QStringLiteral("Editor");
    made.windowTitle = title;
    made.text = text;
    made.trigger = QStringLiteral("quiet");
    made.contentHash = workmemory::sha256Hex(text);
    made.nodes = 3;
    return made;
}

// The same, its window titled with the text.
inline workmemory::WorkMemoryRecord storedRecord(const QDateTime &at, const QString &text)
{
    return storedRecord(at, text, text);
}

} // namespace ph::test
