#pragma once

// What kind of surface the screen shows: a site or an application sorted
// into deal evidence, conversation, learning, personal or ambient activity
// by two small tables. Pure functions; the tables are built once.

#include <QString>
#include <QStringView>

#include <optional>

namespace ph::workmemory {

enum class WorkMemorySurfaceClass { DealEvidence, Conversation, Learning, Personal, Ambient, Unclassified };

// "deal evidence", "conversation", "learning", "personal", "ambient", "unclassified".
QString surfaceClassText(WorkMemorySurfaceClass surface);
// The class of one of the texts above (exact), or none.
std::optional<WorkMemorySurfaceClass> surfaceClassFromText(QStringView text);

// What a reader is shown for a class: the text above, none for Unclassified.
std::optional<QString> surfaceLabel(WorkMemorySurfaceClass surface);

// The class of the longest listed domain that the lower-case host equals or
// ends with after a dot, or none.
std::optional<WorkMemorySurfaceClass> domainClass(QStringView host);

// A page (a trimmed, lower-cased domain that is neither empty nor "newtab")
// is classified by its domain alone, an unlisted site Unclassified; a window
// without one by its trimmed, lower-cased application name.
WorkMemorySurfaceClass classifySurface(const std::optional<QString> &domain, const QString &appName);

} // namespace ph::workmemory
