#include "intelligence/AideNotes.h"

#include "intelligence/CleanupRules.h"
#include "workmemory/WorkMemorySurfaceClass.h"

#include <QDate>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <array>

namespace ph::intelligence::AideNotes {

using workmemory::WorkMemoryDigest;
using workmemory::WorkMemorySurfaceClass;

namespace {

bool counted(WorkMemorySurfaceClass surface)
{
    return surface == WorkMemorySurfaceClass::DealEvidence || surface == WorkMemorySurfaceClass::Conversation
        || surface == WorkMemorySurfaceClass::Learning;
}

struct Tally
{
    QSet<QDate> days;
    qint64 represented = 0;
    WorkMemorySurfaceClass klass = WorkMemorySurfaceClass::Unclassified;
};

} // namespace

QString Note::kindText(Kind kind)
{
    return kind == Kind::Observed ? QStringLiteral("observed") : QStringLiteral("stated");
}

QString cleanedWindowTitle(const QString &title)
{
    return WorkMemoryDigest::cleanTitle(title);
}

QList<Note> tally(const QList<WorkMemoryDigest::Visit> &visits, const QTimeZone &zone)
{
    QHash<QString, Tally> tallies;
    for (const WorkMemoryDigest::Visit &visit : visits) {
        const WorkMemorySurfaceClass surface = workmemory::classifySurface(visit.domain, visit.appName);
        if (!counted(surface))
            continue;
        QString key;
        if (visit.domain) {
            key = trimSpacesAndTabs(*visit.domain);
            if (key == QLatin1String("newtab"))
                key.clear();
        }
        if (key.isEmpty())
            key = cleanedWindowTitle(visit.windowTitle.value_or(QString()));
        if (key.isEmpty())
            continue;
        Tally &entry = tallies[key];
        entry.days.insert(visit.capturedAt.toTimeZone(zone).date());
        entry.represented += std::max(visit.represents, 1);
        entry.klass = surface;
    }

    struct Candidate
    {
        QString key;
        const Tally *tally;
    };
    QList<Candidate> candidates;
    for (auto it = tallies.cbegin(); it != tallies.cend(); ++it) {
        if (it->days.size() >= kMinDays && it->represented >= kMinCaptures)
            candidates.append({it.key(), &it.value()});
    }
    // Equal in both keeps no defined order; the key makes it repeatable.
    std::sort(candidates.begin(), candidates.end(), [](const Candidate &a, const Candidate &b) {
        if (a.tally->represented != b.tally->represented)
            return a.tally->represented > b.tally->represented;
        if (a.tally->days.size() != b.tally->days.size())
            return a.tally->days.size() > b.tally->days.size();
        return a.key < b.key;
    });

    QList<Note> notes;
    for (const Candidate &candidate : std::as_const(candidates)) {
        if (notes.size() >= kMaxNotes)
            break;
        notes.append(
            Note {candidate.key + QStringLiteral(" (") + workmemory::surfaceClassText(candidate.tally->klass) + u')',
                  Note::Kind::Observed,
                  QStringLiteral("%1 days, %2 captures")
                      .arg(candidate.tally->days.size())
                      .arg(candidate.tally->represented)});
    }
    return notes;
}

QString render(const QList<Note> &notes)
{
    if (notes.isEmpty())
        return {};
    QStringList lines {
        QStringLiteral("How this seller works, observed from their own screen activity."),
        QStringLiteral("These are observations with their evidence, not preferences the seller stated,"),
        QStringLiteral("and not a judgement of performance. Personal activity is excluded by design."),
    };
    for (const Note &note : notes)
        lines.append(QStringLiteral("\u2022 ") + note.text + QStringLiteral(" - ") + note.evidence);
    return lines.join(u'\n');
}

} // namespace ph::intelligence::AideNotes
