#pragma once

// The readiness list: which coaching abilities are switched on, derived from
// the onboarding report and three facts of this computer. Pure functions.

#include "records/OnboardingReport.h"

#include <QList>
#include <QString>

#include <optional>

namespace ph::onboarding {

struct Capability
{
    enum class Kind { Partial, Armed, NotYet };
    struct State
    {
        Kind kind = Kind::NotYet;
        qint64 have = 0; // Partial only
        qint64 want = 0;
        friend bool operator==(const State &, const State &) = default;
    };

    QString id; // "hearing", "names", "business", "objections", "buyers"
    QString name;
    QString promise;
    State state;
    std::optional<QString> unlock; // the one step that moves it on

    bool isArmed() const { return state.kind == Kind::Armed; }
    friend bool operator==(const Capability &, const Capability &) = default;

    static State partial(qint64 have, qint64 want) { return {Kind::Partial, have, want}; }
    static State armed() { return {Kind::Armed, 0, 0}; }
    static State notYet() { return {Kind::NotYet, 0, 0}; }

    // The five capabilities in the order hearing, names, business,
    // objections, buyers.
    static QList<Capability> build(const std::optional<records::OnboardingReport> &report, bool micGranted,
                                   bool systemAudioGranted, bool dictionarySeeded);
    // The first in the order hearing, business, objections, buyers, names that
    // is not armed and offers a step.
    static std::optional<Capability> nextToUnlock(const QList<Capability> &capabilities);
    static qsizetype armedCount(const QList<Capability> &capabilities);
};

// "armed", "partial" or "notYet".
QString stateKey(Capability::Kind kind);

} // namespace ph::onboarding
