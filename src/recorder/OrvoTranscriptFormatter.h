#pragma once

// A stored meeting as speaker turns and as plain text for copying and export.

#include "recorder/OrvoMeeting.h"
#include "recorder/OrvoVocabulary.h"

#include <QMap>

#include <chrono>

namespace ph::recorder::OrvoTranscriptFormatter {

// Consecutive lines of one voice, merged.
struct Turn
{
    QUuid id; // the first line's
    TranscriptLine::Speaker speaker = TranscriptLine::Speaker::Me;
    QDateTime at; // the first line's
    QString text;
    int fragmentCount = 0;
    std::optional<QString> speakerId;
    friend bool operator==(const Turn &, const Turn &) = default;
};

inline constexpr std::chrono::seconds kTurnGap {45};

// Whether and which footer follows an export.
enum class Footer {
    None,
    Local, // "... - meetings that never leave your computer"
    Synced, // meeting sync is on: only "Recorded with Parleyhound"
};

QList<Turn> turns(const QList<TranscriptLine> &lines, std::chrono::seconds maximumGap = kTurnGap);
// "You", the voice's name, "Speaker <id>", or "Unknown participant".
QString speakerLabel(const Turn &turn, const QMap<QString, QString> &names);
// "0:07", "75:03": from the first line (or the start).
QString offsetLabel(const QDateTime &time, const OrvoMeeting &meeting);
QString transcriptText(const OrvoMeeting &meeting, const QList<OrvoVocabulary::Entry> &corrections);
QString summaryBlock(const OrvoMeeting &meeting);
QString summaryExport(const OrvoMeeting &meeting, Footer footer);
QString actionItemsText(const OrvoMeeting &meeting);
QString fullExport(const OrvoMeeting &meeting, const QList<OrvoVocabulary::Entry> &corrections, Footer footer);
QString footerLine(Footer footer);
// The footer of an export: none when the switch is off; while meeting sync
// is on, the line that makes no claim that meetings stay on this computer.
Footer exportFooter(bool footerOn, bool meetingSyncOn);
QString appendFooter(const QString &text, Footer footer);

} // namespace ph::recorder::OrvoTranscriptFormatter
