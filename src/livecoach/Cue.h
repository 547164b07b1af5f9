#pragma once

// A coaching cue ("guidance_done" with a cue type) and the cue pill's state
// machine: which cue the call panel shows, when it goes away by itself, and
// when the user's vote must be reported.

#include "core/Json.h"

#include <QString>

#include <chrono>
#include <optional>

namespace ph::livecoach {

// A time of the cue pill: seconds on whatever clock the caller reads.
using CueTime = std::chrono::duration<double>;

struct CueFrame
{
    QString id; // empty when the frame has none
    std::optional<QString> cueType;
    std::optional<QString> pill;
    std::optional<QString> detail;
    std::optional<QString> evidence;
    std::optional<QString> severity;
    std::optional<QString> text;

    // Fails (DecodeError) only when the value is not an object or one of the
    // seven keys holds something other than a string or null.
    static CueFrame read(const Json &object);
    // The same without throwing: nothing where read() fails.
    static std::optional<CueFrame> tryRead(const Json &object);
    Json toJson() const;

    bool isUrgent() const { return severity == QStringLiteral("urgent"); }
    // The wording reported with the user's vote: the pill, else the text,
    // then " - " and the detail when there is one.
    QString feedbackText() const;

    bool operator==(const CueFrame &) const = default;
};

struct CuePillState
{
    CueFrame frame;
    CueTime shownAt {0};
    bool expanded = false;
    std::optional<bool> voted;

    bool operator==(const CuePillState &) const = default;
};

struct CuePillEvent
{
    enum class Kind { Frame, Tick, Clear, Feedback, Tap, Collapse, Dismiss };
    Kind kind = Kind::Tap;
    CueFrame frame; // Frame
    CueTime at {0}; // Frame, Tick
    QString id; // Clear
    bool up = false; // Feedback

    static CuePillEvent cue(const CueFrame &frame, CueTime at) { return {Kind::Frame, frame, at, {}, false}; }
    static CuePillEvent tick(CueTime now) { return {Kind::Tick, {}, now, {}, false}; }
    static CuePillEvent clear(const QString &id) { return {Kind::Clear, {}, {}, id, false}; }
    static CuePillEvent feedback(bool up) { return {Kind::Feedback, {}, {}, {}, up}; }
    static CuePillEvent tap() { return {Kind::Tap, {}, {}, {}, false}; }
    static CuePillEvent collapse() { return {Kind::Collapse, {}, {}, {}, false}; }
    static CuePillEvent dismiss() { return {Kind::Dismiss, {}, {}, {}, false}; }
};

// The one effect: report vote `up` on `frame` to the service.
struct CuePillEffect
{
    bool up = false;
    CueFrame frame;

    bool operator==(const CuePillEffect &) const = default;
};

struct CuePillResult
{
    std::optional<CuePillState> state;
    std::optional<CuePillEffect> effect;
};

// How long a collapsed, non-urgent pill stays.
inline constexpr CueTime kCuePillLifetime {15.0};

// Pure: reads no clock; time comes only with Frame and Tick events.
CuePillResult reduceCuePill(const std::optional<CuePillState> &state, const CuePillEvent &event);

} // namespace ph::livecoach
