/*
 * Prepares the data the surface preview shows, using the same readers and writers as real frames.
 * The constructor fills a live call's cue history and derives the summary card from a call summary
 * parsed from constant JSON. The director, business case, deal risk and talk getters instead turn
 * their fixtures back into JSON and then into variants on each call.
 */
#include "harness/preview/boards/SurfacePreviewRootData.h"

#include "core/Json.h"
#include "harness/preview/boards/CanvasFrameFixtures.h"
#include "harness/preview/boards/FixtureCues.h"
#include "intelligence/SummaryCardContent.h"
#include "livecall/CueModels.h"
#include "livecoach/Decode.h"

namespace ph::harness {

namespace BoardFixtures {

namespace {

// The whole envelope, with the summary nested under "summary", because previewCallSummary() reads
// it through CallSummaryEnvelope. The raw string ends at the first closing parenthesis followed by
// a double quote, so no text inside may contain that pair.
constexpr const char *kCallSummary = R"({
    "type": "call_summary",
    "summary": {
        "sessionId": "preview",
        "duration": "13m 45s",
        "transcriptionCount": 107,
        "callContext": {
            "callStage": "qualification",
            "turnCount": 107,
            "keyFindings": [
                "Their one phone admin leaves in Q3 and nobody else can run the system",
                "Reps log every call by hand, about nine hours a week across the team",
                "The Teleon 8800 leaves vendor support in December",
                "They tried Callwise in May and dropped it over desk phones"
            ],
            "mainPain": {
                "finding": "Rollout depends on one admin who is leaving",
                "cost": "About nine hours a week of manual logging",
                "severity": 4
            },
            "objectionsFaced": ["We looked at Callwise twice and it did not stick"],
            "qualificationData": {
                "budget": "About $4,200 a month today",
                "decisionMaker": "Dana Ortiz, procurement, with the CFO",
                "competitors": "Callwise"
            },
            "covered": ["Current system", "Team size", "Pain", "Budget"],
            "notCovered": ["Timeline", "Decision process"],
            "unansweredQuestions": [
                "Who owns the phones after the admin leaves?",
                "Does the CFO need to see the pilot?"
            ],
            "nextSteps": ["Send the pilot plan to Dana by Friday"],
            "recapSource": "synthesis"
        }
    }
})";

} // namespace

// Parsed on the first call and kept for the life of the process; later calls return a reference to
// the same object, so callers need not copy it.
const records::CallSummary &previewCallSummary()
{
    // Through bytes, as a frame off the socket is read.
    static const records::CallSummary summary
        = records::CallSummaryEnvelope::fromJson(Json::parse(QByteArray(kCallSummary).toStdString())).summary;
    return summary;
}

} // namespace BoardFixtures

namespace {

// Works for a frame type whose toJson() gives what livecoach::toVariant() takes. The order of the
// frames is kept, and an empty list gives an empty list.
template<typename Frame> QVariantList variants(const QList<Frame> &frames)
{
    QVariantList out;
    for (const Frame &frame : frames)
        out.append(livecoach::toVariant(frame.toJson()));
    return out;
}

} // namespace

SurfacePreviewRootData::SurfacePreviewRootData(QObject *parent)
    : QObject(parent)
    , m_liveCall(new livecall::LiveCallState(nullptr, this))
    , m_summaryActions(new design::TextRowsModel(this))
{
    // Straight into the history: no cue pill is shown, so all four are
    // earlier cues.
    for (const livecoach::CueFrame &cue : fixtureCueFrames())
        m_liveCall->cueHistoryModel()->append(cue);
    // The card's headline, actions and count of further items all come from this one conversion,
    // so they agree with each other. An edit to the JSON above changes the card without any change
    // here.
    const auto card = intelligence::SummaryCardContent::fromCallSummary(BoardFixtures::previewCallSummary());
    m_summaryHeadline = card.headline;
    m_summaryActions->setTexts(card.actions);
    m_summaryMoreCount = card.moreCount;
}

// Encoded anew on each call, so the caller gets a variant of its own and not a view of the
// fixture.
QVariant SurfacePreviewRootData::director() const
{
    return livecoach::toVariant(BoardFixtures::directorUpdate().toJson());
}

QVariantList SurfacePreviewRootData::businessCases() const
{
    return variants(BoardFixtures::businessCases());
}

QVariantList SurfacePreviewRootData::dealRisks() const
{
    return variants(BoardFixtures::dealRisks());
}

QVariantList SurfacePreviewRootData::talkDynamics() const
{
    return variants(BoardFixtures::talkDynamics());
}

} // namespace ph::harness

#include "moc_SurfacePreviewRootData.cpp"
