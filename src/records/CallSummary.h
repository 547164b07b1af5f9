#pragma once

// The live-coach service's summary of a finished call: the call_summary
// frame (wrapped in an envelope) and the replies of
// "api/coach/sessions/<id>/summary/" and "api/coach/calls/<id>/live-summary/".
// camelCase keys, except "commitments_state". Every member may be missing or
// null; a member of the wrong type fails the whole summary.

#include "records/Wire.h"

namespace ph::records {

struct CallSummary
{
    struct MainPain
    {
        std::optional<QString> finding; // "finding"
        std::optional<QString> cost; // "cost"
        std::optional<qint64> severity; // "severity"

        static MainPain fromJson(const Json &value);
        Json toJson() const;
        friend bool operator==(const MainPain &, const MainPain &) = default;
    };

    struct Commitment
    {
        QString action; // "action"
        QString party; // "party"
        QString partyName; // "party_name"
        QString dueText; // "due_text"
        QString quote; // "quote"
        bool evidenced = false; // "evidenced"
        bool hedged = false; // "hedged"

        // "party|action|quote"
        QString id() const { return party + u'|' + action + u'|' + quote; }

        static Commitment fromJson(const Json &value);
        Json toJson() const;
        friend bool operator==(const Commitment &, const Commitment &) = default;
    };

    struct Context
    {
        std::optional<QString> callStage; // "callStage"
        QStringList discoveredPainPoints; // "discoveredPainPoints"
        QStringList objectionsFaced; // "objectionsFaced"
        QMap<QString, QString> qualificationData; // "qualificationData"
        std::optional<qint64> turnCount; // "turnCount"
        QStringList keyFindings; // "keyFindings"
        std::optional<MainPain> mainPain; // "mainPain"
        QStringList covered; // "covered"
        QStringList notCovered; // "notCovered"
        QStringList unansweredQuestions; // "unansweredQuestions"
        QStringList nextSteps; // "nextSteps"
        std::optional<QString> recapSource; // "recapSource"
        QList<Commitment> commitments; // "commitments"
        std::optional<QString> commitmentsState; // "commitments_state"

        static Context fromJson(const Json &value);
        Json toJson() const;
        friend bool operator==(const Context &, const Context &) = default;
    };

    std::optional<QString> duration; // "duration", the backend's formatted text
    std::optional<qint64> durationSec; // "durationSec"
    std::optional<qint64> transcriptionCount; // "transcriptionCount"
    std::optional<QString> startedAt; // "startedAt", not parsed
    QStringList lastExchanges; // "lastExchanges"
    std::optional<Context> callContext; // "callContext"

    // Worth showing: a context with pains, objections, qualification answers,
    // findings, open questions, next steps or a non-empty stage.
    bool hasContent() const;

    static CallSummary fromJson(const Json &value);
    Json toJson() const;
    friend bool operator==(const CallSummary &, const CallSummary &) = default;
};

// The call_summary frame; "summary" is required, other members are ignored.
struct CallSummaryEnvelope
{
    CallSummary summary;

    static CallSummaryEnvelope fromJson(const Json &value);
    Json toJson() const;
};

} // namespace ph::records
