#include "intelligence/AideNotes.h"

#include "intelligence/CleanupRules.h"
#include "workmemory/WorkMemorySurfaceClass.h"

#include <QDate>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <array>

namespace ph::intelligence::AideNotes {

using workmemory::WorkMemoryDigest;
using workmemory::WorkMemorySurfaceClass;

namespace {

// What window titles carry besides what the window is about, in the order
// they are taken off. Built once; a pattern that does not compile is skipped.
const QList<QRegularExpression> &titleNoise()
{
    static const QList<QRegularExpression> expressions = [] {
        const std::array<QString, 8> patterns {
            QStringLiteral("[\u25d0\u25d1\u25d2\u25d3\u25d4\u25d5\u2733\u273b\u23fa\u00b7]"), // spinners, status glyphs
            QStringLiteral("\\s*\u2014\\s*\\d{2,3}\u00d7\\d{2,3}\\s*$"), // a terminal's size
            QStringLiteral("\\s*-\\s*High memory usage - [\\d.]+ GB"), // a browser's memory warning
            QStringLiteral("\\s*-\\s*(Microphone recording|Audio playing|Camera and microphone recording)"),
            QStringLiteral("\\s*-\\s*\\d+ new items"), // unread counters
            QStringLiteral("\\s*-\\s*Google Chrome\\s*-\\s*\\S+\\s*$"), // the browser and its profile
            QStringLiteral("\\s*\u2014\\s*[^\u2014]*\u25c2[^\u2014]*$"), // a suffix marked with "◂"
            QStringLiteral("^\\s*[!*]+\\s+"), // leading markers
        };
        QList<QRegularExpression> compiled;
        for (const QString &pattern : patterns) {
            QRegularExpression expression(pattern, QRegularExpression::UseUnicodePropertiesOption);
            if (!expression.isValid())
                continue;
            expression.optimize();
            compiled.append(expression);
        }
        return compiled;
    }();
    return expressions;
}

bool counted(WorkMemorySurfaceClass surface)
{
    return surface == WorkMemorySurfaceClass::DealEvidence || surface == WorkMemorySurfaceClass::Conversation
        || surface == WorkMemorySurfaceClass::Learning;
}

bool isTitleTrim(QChar c)
{
    return c == u' ' || c == u'-' || c == u'\u2014';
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
    QString text = title;
    for (const QRegularExpression &expression : titleNoise())
        text.replace(expression, QStringLiteral(" "));
    text = text.split(u' ', Qt::SkipEmptyParts).join(u' ');
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isTitleTrim(text.at(begin)))
        ++begin;
    while (end > begin && isTitleTrim(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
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
