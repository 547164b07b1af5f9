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
        std::optional<QString> finding;
        std::optional<QString> cost;
        std::optional<qint64> severity;

        static MainPain fromJson(const Json &value);
        Json toJson() const;
        friend bool operator==(const MainPain &, const MainPain &) = default;
    };

    struct Commitment
    {
        QString action;
        QString party;
        QString partyName;
        QString dueText;
        QString quote;
        bool evidenced = false;
        bool hedged = false;

        // "party|action|quote"
        QString id() const { return party + u'|' + action + u'|' + quote; }

        static Commitment fromJson(const Json &value);
        Json toJson() const;
        friend bool operator==(const Commitment &, const Commitment &) = default;
    };

    struct Context
    {
        std::optional<QString> callStage;
        QStringList discoveredPainPoints;
        QStringList objectionsFaced;
        QMap<QString, QString> qualificationData;
        std::optional<qint64> turnCount;
        QStringList keyFindings;
        std::optional<MainPain> mainPain;
        QStringList covered;
        QStringList notCovered;
        QStringList unansweredQuestions;
        QStringList nextSteps;
        std::optional<QString> recapSource;
        QList<Commitment> commitments;
        std::optional<QString> commitmentsState;

        static Context fromJson(const Json &value);
        Json toJson() const;
        friend bool operator==(const Context &, const Context &) = default;
    };

    std::optional<QString> duration; // the backend's formatted text
    std::optional<qint64> durationSec;
    std::optional<qint64> transcriptionCount;
    std::optional<QString> startedAt; // not parsed
    QStringList lastExchanges;
    std::optional<Context> callContext;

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
