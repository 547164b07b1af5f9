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

// The trimmed, lower-cased domain in the domain table (an empty domain or
// "newtab" is not looked up), else the lower-cased application name in the
// application table, else Unclassified.
WorkMemorySurfaceClass classifySurface(const std::optional<QString> &domain, const QString &appName);

} // namespace ph::workmemory
