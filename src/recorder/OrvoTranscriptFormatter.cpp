/*
 * Turns a stored meeting into plain text for copying and export. Lines are merged into turns,
 * labelled with a voice and an offset, and corrected with the vocabulary; the summary is laid out
 * separately. The export functions join these blocks and add the footer last. Nothing here changes
 * the meeting.
 */
#include "recorder/OrvoTranscriptFormatter.h"

#include "recorder/SpeakerAttribution.h"

#include <QLocale>

namespace ph::recorder::OrvoTranscriptFormatter {

namespace {

// An empty owner or due text is treated like an absent one. Owner "Sam", task "send the deck" and
// due "Friday" give "- Sam: send the deck (due Friday)".
QString actionItemLine(const OrvoSummary::ActionItem &item)
{
    QString line = QStringLiteral("- ");
    line += item.owner && !item.owner->isEmpty() ? *item.owner + QStringLiteral(": ") + item.task : item.task;
    if (item.due && !item.due->isEmpty())
        line += QStringLiteral(" (due ") + *item.due + u')';
    return line;
}

} // namespace

// A line joins the running turn when speaker and speakerId are equal and the gap is not above the
// maximum. Two absent ids count as equal. Blank lines are skipped and neither end a turn nor move
// its last time.
QList<Turn> turns(const QList<TranscriptLine> &lines, std::chrono::seconds maximumGap)
{
    QList<Turn> result;
    result.reserve(lines.size());
    std::optional<Turn> current;
    QStringList fragments;
    QDateTime lastAt;
    // Text and count are filled in here, from the collected fragments. Nothing is emitted before
    // the first line with text.
    const auto emitCurrent = [&] {
        if (current && !fragments.isEmpty()) {
            current->text = fragments.join(u' ');
            current->fragmentCount = int(fragments.size());
            result.append(*current);
        }
    };
    for (const TranscriptLine &line : lines) {
        const QString text = line.text.trimmed();
        if (text.isEmpty())
            continue;
        const bool continues = current && current->speaker == line.speaker && current->speakerId == line.speakerId
            && lastAt.msecsTo(line.at) <= std::chrono::milliseconds(maximumGap).count();
        if (continues) {
            fragments.append(text);
        } else {
            emitCurrent();
            current = Turn {line.id, line.speaker, line.at, {}, 0, line.speakerId};
            fragments = {text};
        }
        // The gap runs from the latest line, not from the start of the turn: lines at 0, 40 and 80
        // seconds form one turn with a maximum of 45, while a next line at 126 seconds opens
        // another.
        lastAt = line.at;
    }
    emitCurrent();
    return result;
}

QString speakerLabel(const Turn &turn, const QMap<QString, QString> &names)
{
    if (turn.speaker == TranscriptLine::Speaker::Me)
        return QStringLiteral("You");
    if (!turn.speakerId)
        return QStringLiteral("Unknown participant");
    // A voice with an id but no entry in the map falls back to its id, such as "Speaker 2".
    return names.value(*turn.speakerId, QStringLiteral("Speaker ") + *turn.speakerId);
}

QString offsetLabel(const QDateTime &time, const OrvoMeeting &meeting)
{
    const QDateTime origin = meeting.lines.isEmpty() ? meeting.startedAt : meeting.lines.first().at;
    // A time before the origin is shown as 0:00. Minutes are not folded into hours: 4503 seconds
    // give 75 and 3, padded to "75:03".
    const qint64 seconds = std::max<qint64>(0, origin.msecsTo(time) / 1000);
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QChar(u'0'));
}

QString transcriptText(const OrvoMeeting &meeting, const QList<OrvoVocabulary::Entry> &corrections)
{
    const auto company = meeting.company ? std::optional(meeting.company->name) : std::nullopt;
    const QMap<QString, QString> names
        = resolveSpeakerNames(meeting.lines, company, meeting.speakerNames).value_or(QMap<QString, QString>());
    // The vocabulary is compiled once for the whole transcript and applied to merged turns, so a
    // phrase spoken across two lines can still be corrected.
    const OrvoVocabulary::Compiled corrected(corrections);
    QStringList paragraphs;
    for (const Turn &turn : turns(meeting.lines)) {
        paragraphs.append(u'[' + offsetLabel(turn.at, meeting) + QStringLiteral("] ") + speakerLabel(turn, names)
                          + QStringLiteral(": ") + corrected.apply(turn.text));
    }
    return paragraphs.join(QStringLiteral("\n\n"));
}

// The sections keep a fixed order: headline, bullets, next steps, open loops. The last two leave
// out their heading when they have no entries.
QString summaryBlock(const OrvoMeeting &meeting)
{
    if (!meeting.summary)
        return {};
    const OrvoSummary &summary = *meeting.summary;
    QString text = QStringLiteral("Summary - ") + summary.headline + u'\n';
    QStringList bullets;
    for (const QString &bullet : summary.bullets)
        bullets.append(QStringLiteral("\u2022 ") + bullet);
    text += bullets.join(u'\n');
    if (!summary.actionItems.isEmpty())
        text += QStringLiteral("\n\nNext steps\n") + actionItemsText(meeting);
    if (summary.openLoops && !summary.openLoops->isEmpty()) {
        QStringList loops;
        for (const QString &loop : *summary.openLoops)
            loops.append(QStringLiteral("- ") + loop);
        text += QStringLiteral("\n\nStill open\n") + loops.join(u'\n');
    }
    return text;
}

QString actionItemsText(const OrvoMeeting &meeting)
{
    if (!meeting.summary)
        return {};
    QStringList lines;
    for (const OrvoSummary::ActionItem &item : meeting.summary->actionItems)
        lines.append(actionItemLine(item));
    return lines.join(u'\n');
}

QString footerLine(Footer footer)
{
    switch (footer) {
    case Footer::Local: return QStringLiteral("Recorded with Parleyhound - meetings that never leave your computer");
    case Footer::Synced: return QStringLiteral("Recorded with Parleyhound");
    case Footer::None: break;
    }
    return {};
}

Footer exportFooter(bool footerOn, bool meetingSyncOn)
{
    if (!footerOn)
        return Footer::None;
    return meetingSyncOn ? Footer::Synced : Footer::Local;
}

QString appendFooter(const QString &text, Footer footer)
{
    // Empty text stays empty, so exporting the summary of a meeting without one does not yield a
    // lone footer.
    if (footer == Footer::None || text.isEmpty())
        return text;
    return text + QStringLiteral("\n\n") + footerLine(footer);
}

QString summaryExport(const OrvoMeeting &meeting, Footer footer)
{
    return appendFooter(summaryBlock(meeting), footer);
}

QString fullExport(const OrvoMeeting &meeting, const QList<OrvoVocabulary::Entry> &corrections, Footer footer)
{
    // The heading is written even without a summary or lines, so the text is not empty here and a
    // chosen footer is added.
    QString text = meeting.source + QStringLiteral(" - ")
        + QLocale().toString(meeting.startedAt.toLocalTime(), QLocale::ShortFormat) + QStringLiteral(" (")
        + meeting.durationText() + QStringLiteral(")\n\n");
    if (meeting.summary)
        text += summaryBlock(meeting) + QStringLiteral("\n\n---\n\n");
    text += transcriptText(meeting, corrections);
    return appendFooter(text, footer);
}

} // namespace ph::recorder::OrvoTranscriptFormatter
