#pragma once

// Work-habit notes: the sites and windows where the user keeps working on
// deals, conversations and learning, each with how often and on how many
// days it was seen, written as a short block that frames them as
// observations. Personal, ambient and unclassified activity never shows.
// Pure functions over the visits; any thread.

#include "workmemory/WorkMemoryDigest.h"

#include <QList>
#include <QString>
#include <QTimeZone>

namespace ph::intelligence::AideNotes {

constexpr int kMaxNotes = 6;
constexpr int kMinDays = 2;
constexpr int kMinCaptures = 20;

struct Note
{
    enum class Kind { Observed, Stated };

    QString text; // what was seen and its class: "crm.example (deal evidence)"
    Kind kind = Kind::Observed;
    QString evidence; // "3 days, 42 captures"

    // "observed" or "stated".
    static QString kindText(Kind kind);
    friend bool operator==(const Note &, const Note &) = default;
};

// The visits' key: the trimmed domain, else the window title without
// spinners, media and unread suffixes, browser profiles and markers.
QString cleanedWindowTitle(const QString &title);

// The keys seen on two days or more with 20 captures or more, most captures
// first (then most days), at most six. Days are calendar days in `zone`.
QList<Note> tally(const QList<workmemory::WorkMemoryDigest::Visit> &visits,
                  const QTimeZone &zone = QTimeZone::systemTimeZone());

// Three framing sentences and one bullet per note; empty without notes.
QString render(const QList<Note> &notes);

} // namespace ph::intelligence::AideNotes
