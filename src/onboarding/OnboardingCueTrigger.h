#pragma once

// The onboarding's sample coaching cue, made from the seller's own report in
// the shape of a live call's cues, and whether the voice enrolment heard the
// competitor's name well enough to fire it. Pure functions.

#include "livecoach/Cue.h"
#include "records/OnboardingReport.h"

#include <QList>

#include <QVariant>

#include <optional>

namespace ph::onboarding {

// What the voice calibration made of one token of its script.
struct EnrollmentMatch
{
    enum class Kind { Hit, Miss };
    Kind kind = Kind::Hit;
    QString token;
    std::optional<QString> heardAs; // Miss only: the word heard in its place

    static EnrollmentMatch hit(QString token) { return {Kind::Hit, std::move(token), std::nullopt}; }
    static EnrollmentMatch miss(QString token, std::optional<QString> heardAs = std::nullopt)
    {
        return {Kind::Miss, std::move(token), std::move(heardAs)};
    }
};

namespace OnboardingCueTrigger {

struct Outcome
{
    enum class Kind { Fire, AwaitingCorrection, None };
    Kind kind = Kind::None;
    QString token;
    QString heardAs;

    static Outcome fire(QString token) { return {Kind::Fire, std::move(token), {}}; }
    static Outcome awaitingCorrection(QString token, QString heardAs)
    {
        return {Kind::AwaitingCorrection, std::move(token), std::move(heardAs)};
    }
    static Outcome none() { return {}; }
    friend bool operator==(const Outcome &, const Outcome &) = default;
};

std::optional<livecoach::CueFrame> competitorCue(const records::OnboardingReport &report);
std::optional<livecoach::CueFrame> problemCue(const records::OnboardingReport &report);
std::optional<livecoach::CueFrame> costQuestionCue(const records::OnboardingReport &report);
// The competitor cue, else the problem cue, else the cost question.
std::optional<livecoach::CueFrame> demoCue(const records::OnboardingReport &report);
// The cue as the canvas's cue pill reads it (frame, shownAt, expanded,
// voted), open or closed; nothing without a cue.
QVariant cuePill(const std::optional<livecoach::CueFrame> &cue, bool expanded);

Outcome outcome(const QList<EnrollmentMatch> &matches, const std::optional<QString> &competitor);

QString clipWords(const QString &text, int limit);
QString firstSentence(const QString &text);
std::optional<QString> firstFilled(const QList<std::optional<QString>> &texts);
int wordCount(const QString &text);

} // namespace OnboardingCueTrigger

} // namespace ph::onboarding
