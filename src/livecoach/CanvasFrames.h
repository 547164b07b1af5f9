#pragma once

// The live canvas's whole-state frames: talk dynamics, deal risk, business
// case, stage and director. Each decodes whole or not at all (DecodeError):
// a missing key and null read alike, unknown keys are ignored, and a present
// value of the wrong JSON kind fails the frame. Shares are clamped to 0...1
// and counts and durations at zero, so no frame can push a view out of range.

#include "core/Json.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

namespace ph::livecoach {

// "type", "v" and "id", carried by every canvas frame and tested by nothing.
struct FrameEnvelope
{
    std::optional<QString> type;
    std::optional<qint64> v;
    std::optional<QString> id;

    static FrameEnvelope read(const Json &object);
    void write(Json &object) const;
    bool operator==(const FrameEnvelope &) const = default;
};

struct TalkDynamicsUpdate
{
    struct SourceCounts
    {
        std::optional<qint64> rep;
        std::optional<qint64> prospect;
        bool operator==(const SourceCounts &) const = default;
    };

    FrameEnvelope envelope;
    std::optional<double> repShareTotal; // 0...1
    std::optional<double> repShareWindow; // 0...1
    std::optional<double> windowS;
    SourceCounts words;
    SourceCounts turns;

    static TalkDynamicsUpdate read(const Json &object);
    Json toJson() const;
    bool operator==(const TalkDynamicsUpdate &) const = default;
};

struct DealRiskUpdate
{
    struct Predictor
    {
        std::optional<QString> key;
        std::optional<QString> label;
        std::optional<QString> status;
        std::optional<bool> evidenced;
        std::optional<QString> evidence;
        bool operator==(const Predictor &) const = default;
    };

    FrameEnvelope envelope;
    QString status = QStringLiteral("unknown");
    QList<Predictor> predictors;
    QStringList evidencedGaps;

    static DealRiskUpdate read(const Json &object);
    Json toJson() const;
    bool operator==(const DealRiskUpdate &) const = default;
};

struct BusinessCaseUpdate
{
    struct SlotFill
    {
        std::optional<double> value;
        std::optional<QString> quote;
        std::optional<QString> speaker;
        std::optional<bool> inBounds;
        std::optional<bool> ambiguous;
        bool operator==(const SlotFill &) const = default;
    };

    FrameEnvelope envelope;
    QString status = QStringLiteral("collecting");
    QMap<QString, SlotFill> inputs;
    QStringList missing;
    QStringList suspect;
    QStringList required;
    std::optional<double> sunkTotal;
    QString say;

    static BusinessCaseUpdate read(const Json &object);
    Json toJson() const;
    bool operator==(const BusinessCaseUpdate &) const = default;

    // `required` in its order, then the other input keys sorted by code point.
    QStringList orderedSlotKeys() const;
};

// "monthly_spend" -> "Monthly spend".
QString humanizeKey(const QString &key);

struct ChecklistEntry
{
    QString term;
    QString status;
    std::optional<QString> strength;
    std::optional<QString> label;
    std::optional<QString> strengthLabel;
    std::optional<QString> evidence;
    std::optional<QString> nextQuestion;

    static ChecklistEntry read(const Json &object);
    static ChecklistEntry fromJson(const Json &object) { return read(object); }
    Json toJson() const;
    bool operator==(const ChecklistEntry &) const = default;
};

struct OpenQuestionEntry
{
    QString text;
    std::optional<qint64> askedTurnsAgo;

    static OpenQuestionEntry read(const Json &object);
    static OpenQuestionEntry fromJson(const Json &object) { return read(object); }
    Json toJson() const;
    bool operator==(const OpenQuestionEntry &) const = default;
};

struct CapturedSignalEntry
{
    QString kind;
    QString label;
    std::optional<QString> at;

    static CapturedSignalEntry read(const Json &object);
    static CapturedSignalEntry fromJson(const Json &object) { return read(object); }
    Json toJson() const;
    bool operator==(const CapturedSignalEntry &) const = default;
};

struct StageUpdate
{
    QString stage;
    std::optional<QString> stageEnteredAt;
    std::optional<qint64> elapsedInStageSec;
    std::optional<qint64> totalElapsedSec;
    std::optional<qint64> totalBudgetSec;
    std::optional<QString> timeBudgetPressure;
    QList<ChecklistEntry> checklist;
    QList<OpenQuestionEntry> openQuestions;
    QList<CapturedSignalEntry> capturedSignals;
    std::optional<QString> type;

    static StageUpdate read(const Json &object);
    Json toJson() const;
    bool operator==(const StageUpdate &) const = default;
};

struct DirectorUpdate
{
    std::optional<QString> stageFit;
    std::optional<QString> note;
    std::optional<QString> liveSummary;
    std::optional<QString> unaskedQuestion;
    std::optional<QString> type;

    static DirectorUpdate read(const Json &object);
    Json toJson() const;
    bool operator==(const DirectorUpdate &) const = default;
};

enum class PressureToken { Ok, Warning, Over, Unknown };
PressureToken parsePressureToken(const std::optional<QString> &text);
std::optional<PressureToken> pressureTokenFromRaw(const QString &raw);
QString rawValue(PressureToken token);

// "m:ss" with minutes growing past 59; "-" without a value.
QString formatElapsed(const std::optional<qint64> &seconds);
QString checklistStatusSymbol(const QString &status);
QString signalKindSymbol(const QString &kind);

struct NudgeRef
{
    QString text;
    std::optional<qint64> turn;

    static NudgeRef read(const Json &object);
    static NudgeRef fromJson(const Json &object) { return read(object); }
    Json toJson() const;
    bool operator==(const NudgeRef &) const = default;
};

// A short coaching prompt ("coach_nudge"); its "id" is required.
struct CoachNudge
{
    QString id;
    QString severity;
    QString text;
    QString reason;
    std::optional<QList<NudgeRef>> refs;
    std::optional<QString> type;

    static CoachNudge read(const Json &object);
    Json toJson() const;
    bool operator==(const CoachNudge &) const = default;
};

// The call panel's single nudge pill.
namespace NudgeSlot {

enum class Category { Guidance, Objection };

struct Active
{
    QString id;
    QString text; // already limited in words
    Category category = Category::Guidance;
    QDateTime createdAt;
    QDateTime expiresAt;

    bool operator==(const Active &) const = default;
};

inline constexpr int kWordLimit = 10;
inline constexpr std::chrono::seconds kLifetime {13};

inline constexpr int kCharacterLimit = 120;

// Words are separated by U+0020 only; a longer text becomes its first `limit`
// words joined by single spaces followed by "…".
QString truncateWords(const QString &text, int limit);
// A text longer than `limit` characters (user-perceived characters, so an
// emoji or an accented letter is never cut in two) becomes its first
// `limit` - 1 of them followed by "…": one enormous word is bounded too.
QString truncateCharacters(const QString &text, int limit);
// What the nudge slot shows of a nudge's text: at most kWordLimit words and
// kCharacterLimit characters.
QString shorten(const QString &text);

} // namespace NudgeSlot

} // namespace ph::livecoach
