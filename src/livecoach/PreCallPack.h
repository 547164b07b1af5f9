/*
 * Holds the decoded pack as plain value types: small structs for people, pains, objections and
 * plan entries, gathered into sections, which the outer struct gathers in turn. A frame comes in
 * through read(), can be tested with isEmpty() and goes back to JSON through toJson(). Copies
 * share no mutable state, and equality compares member by member through all the nested levels.
 */
#pragma once

// The pre-call pack ("precall_pack"): the preparation assembled for the
// meeting, shown as canvas tiles. No key is required; arrays read as empty
// when missing or null; a value of the wrong JSON kind anywhere fails the
// whole pack (DecodeError).

#include "core/Json.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace ph::livecoach {

struct PreCallPackFrame
{
    struct Pain
    {
        std::optional<QString> headline;
        std::optional<QString> dollarize;

        static Pain fromJson(const Json &object);
        Json toJson() const;
        bool operator==(const Pain &) const = default;
    };
    // Used in two places: the persona's objections and the pack's own likely questions.
    struct Objection
    {
        std::optional<QString> q;
        std::optional<QString> a;

        static Objection fromJson(const Json &object);
        Json toJson() const;
        bool operator==(const Objection &) const = default;
    };
    struct Persona
    {
        QList<Pain> topPains;
        QList<Objection> objections;
        QStringList discovery;

        static Persona fromJson(const Json &object);
        Json toJson() const;
        bool operator==(const Persona &) const = default;
    };
    struct Battlecard
    {
        QStringList competitors;
        QStringList differentiators;
        QStringList proofPoints;

        static Battlecard fromJson(const Json &object);
        Json toJson() const;
        bool operator==(const Battlecard &) const = default;
    };
    struct Person
    {
        std::optional<QString> name;
        std::optional<QString> email;
        std::optional<QString> domain;
        // Three states: true, false and not given. Testing the optional itself asks whether the
        // key was given, not whether the person organizes the meeting, so read it with
        // value_or(false) or compare it with true.
        std::optional<bool> isOrganizer;

        static Person fromJson(const Json &object);
        Json toJson() const;
        bool operator==(const Person &) const = default;
    };
    struct BuyingCommittee
    {
        QList<Person> prospectSide;
        QList<Person> sellerSide;
        // May be absent while prospectSide has entries, or differ from its size; nothing in this
        // struct keeps the two in step.
        std::optional<qint64> prospectCount;

        static BuyingCommittee fromJson(const Json &object);
        Json toJson() const;
        bool operator==(const BuyingCommittee &) const = default;
    };
    struct PlanItem
    {
        std::optional<QString> text;
        std::optional<QString> source;

        static PlanItem fromJson(const Json &object);
        Json toJson() const;
        bool operator==(const PlanItem &) const = default;
    };
    // Carries preparation text and a source in place of the answer that Objection has, so the two
    // types stay separate.
    struct PlanObjection
    {
        std::optional<QString> text;
        std::optional<QString> prep;
        std::optional<QString> source;

        static PlanObjection fromJson(const Json &object);
        Json toJson() const;
        bool operator==(const PlanObjection &) const = default;
    };
    struct Quality
    {
        std::optional<QString> judge;
        std::optional<bool> passed;
        std::optional<double> score;

        static Quality fromJson(const Json &object);
        Json toJson() const;
        // The score takes part as an exact double comparison, with no tolerance: 0.8 and 0.8000001
        // make two plans unequal.
        bool operator==(const Quality &) const = default;
    };
    struct CallPlan
    {
        QList<PlanItem> goals;
        QList<PlanItem> questions;
        QList<PlanObjection> objections;
        std::optional<QString> generatedBy;
        // Empty when the plan came without a quality object, which is not the same as a failed
        // one: that has a value whose passed is false.
        std::optional<Quality> quality;
        std::optional<bool> llmRejected;

        static CallPlan fromJson(const Json &object);
        Json toJson() const;
        bool operator==(const CallPlan &) const = default;
    };
    struct ProbablePain
    {
        std::optional<QString> text;
        std::optional<QString> basis;
        std::optional<QString> dollarize;
        std::optional<bool> displayOnly;

        static ProbablePain fromJson(const Json &object);
        Json toJson() const;
        bool operator==(const ProbablePain &) const = default;
    };

    // Optional like the rest, so a frame without its type or version still decodes; check before
    // dereferencing.
    std::optional<QString> type;
    std::optional<qint64> v;
    std::optional<QString> id;
    std::optional<Persona> persona;
    std::optional<QString> personaCoaching;
    QList<Objection> likelyQuestions;
    std::optional<Battlecard> battlecard;
    QStringList technicalQuestions;
    std::optional<BuyingCommittee> buyingCommittee;
    std::optional<CallPlan> callPlan;
    QList<ProbablePain> icpProbablePains;
    std::optional<QString> preparedAt;
    std::optional<QString> researchedCompany;

    static PreCallPackFrame read(const Json &object);
    Json toJson() const;
    // Also compares id, preparedAt and the other descriptive members, so two packs with the same
    // content but different times are unequal. List order counts, and an absent string differs
    // from a present empty one.
    bool operator==(const PreCallPackFrame &) const = default;

    // True when there is nothing to show beyond coaching text, a time or a
    // company name.
    bool isEmpty() const;
};

} // namespace ph::livecoach
