#pragma once

// The words of the work memory pane and the tray menu's work-memory block:
// the delete ranges with their labels and confirmations, the pane's counts,
// a capture row's lines and its redaction chips. Pure functions.

#include "workmemory/WorkMemoryCapture.h"

#include <QDateTime>
#include <QString>
#include <QStringView>

#include <optional>

namespace ph::workmemoryui {

// A span of captures the user can delete at once.
enum class DeleteRange { Hour, Day, Everything };
inline constexpr DeleteRange kAllDeleteRanges[] = {DeleteRange::Hour, DeleteRange::Day, DeleteRange::Everything};

namespace WorkMemoryText {

// "hour", "day", "everything"; none for any other text.
QString rangeKey(DeleteRange range);
std::optional<DeleteRange> rangeFromKey(QStringView key);
// "Last hour", "Last day", "Everything".
QString rangeLabel(DeleteRange range);
// "Delete everything captured in the last hour?", ... "Delete every capture on this computer?".
QString rangeConfirmation(DeleteRange range);
// The seconds before the confirmation that the range reaches back; none for everything.
std::optional<qint64> rangeSeconds(DeleteRange range);

// "Pause for 5 minutes", "Pause for 1 hour", "Pause until I quit".
QString pauseLabel(workmemory::WorkMemoryPause::Duration duration);

// A size as files are measured: "Zero KB", "512 bytes", "12 KB", "1.2 MB", "3.45 GB" (powers of 1000).
QString byteCount(qint64 bytes);
// "Nothing", "1 capture, 2 KB", "2 captures, 5 KB".
QString kept(qsizetype onDisk, qint64 bytes);
// "Showing the most recent 10 of 11 captures. Delete below removes all of them, not only the ones listed here."
QString listedFooter(qsizetype listed, qsizetype onDisk);

// A chip: "Earlier scrollback, 40 lines" for "Scrollback", else "Credit Card Number x2".
QString redactionLabel(const workmemory::RedactionRecord &record);
// "1 characters", "1234 characters": the text's length in characters, no grouping.
QString characterCount(const QString &text);
// A time of day in the user's locale, hours and minutes.
QString timeOfDay(const QDateTime &at);
// "Captured on focus".
QString capturedOn(const QString &trigger);

} // namespace WorkMemoryText

} // namespace ph::workmemoryui
