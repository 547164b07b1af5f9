#pragma once

// The rules of a backend call's detail: what its header says, which coverage
// rows are open or covered, who spoke, how guidance cards are titled, how
// "**" marks bold runs, and the plain texts its copy actions put on the
// clipboard. Pure functions of CallDetailData.

#include "calls/MeetingRow.h"
#include "records/CallCoverage.h"
#include "records/CallSummary.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

namespace ph::calls {

struct CallDetailData
{
    std::optional<records::CallListItem> seed;
    std::optional<records::CallListItem> call;
    QList<records::InsightResponseItem> insights;
    bool insightsLoaded = false;
    QList<records::CallTranscriptMessage> transcripts;
    QList<records::CallGuidanceMessage> guidance;
    std::optional<records::CallSummary> recap;
    QSet<qint64> selfRepIds;
    std::optional<QString> firstName; // the signed-in user's

    // The fetched call, else the seed.
    const records::CallListItem *current() const;
};

QString headerTitle(const CallDetailData &data);
QString headerMeta(const CallDetailData &data, const CalendarContext &calendar);

QList<records::CallCoverage::Item> coverageItems(const CallDetailData &data);
QList<records::CallCoverage::Item> questionsToAsk(const CallDetailData &data);
QList<records::CallCoverage::Item> coveredItems(const CallDetailData &data);
QList<records::InsightResponseItem> insightsForTerm(const CallDetailData &data, const QString &term);
// Guidance by the transcript id it follows; the later of two wins.
QHash<qint64, records::CallGuidanceMessage> guidanceByTranscriptId(const CallDetailData &data);

std::optional<QString> followUpText(const CallDetailData &data);
QString whatMatteredText(const CallDetailData &data);
// Empty or made only of blanks and tabs (line breaks count as content).
bool isBlankText(const QString &text);

// The participants whose contact is the user's own ("self_rep"); nobody when
// no contact says so.
QSet<qint64> selfRepParticipantIds(const QList<records::CallParticipantInfo> &participants);
bool isUsersMessage(const CallDetailData &data, const records::CallTranscriptMessage &message);
QString speakerText(const CallDetailData &data, const records::CallTranscriptMessage &message);
// Whether message `index` begins a run of one participant.
bool startsTurn(const QList<records::CallTranscriptMessage> &messages, qsizetype index);

// A text cut into plain and bold runs at pairs of "**"; a lone marker stays.
struct TextRun
{
    QString text;
    bool bold = false;
    friend bool operator==(const TextRun &, const TextRun &) = default;
};
QList<TextRun> markedRuns(const QString &text);
// The runs as rich text for a QML text item (escaped, bold runs in <b>).
QString markedRichText(const QString &text);

bool matchesUserName(const QString &name, const std::optional<QString> &firstName);
std::optional<QString> speakerLabel(const QString &party, const QString &partyName,
                                    const std::optional<QString> &firstName);
QString guidanceKindLabel(const std::optional<QString> &kind);

QString commitmentText(const records::CallSummary::Commitment &commitment);
std::optional<QString> commitmentOwner(const CallDetailData &data, const records::CallSummary::Commitment &commitment);
// What the Commitments card shows: nothing, the listed groups, or one of the
// two sentences.
enum class CommitmentsCard { Hidden, Listed, NonePromised, Unavailable };
CommitmentsCard commitmentsCard(const CallDetailData &data);
QList<records::CallSummary::Commitment> commitments(const CallDetailData &data);

QString commitmentsCopyText(const CallDetailData &data);
QString questionsCopyText(const CallDetailData &data);
QString coveredCopyText(const CallDetailData &data);
QString transcriptCopyText(const CallDetailData &data);
QString wholeCallCopyText(const CallDetailData &data, const CalendarContext &calendar);

} // namespace ph::calls
