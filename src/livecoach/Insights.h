#pragma once

// Relayed insight messages ("ai_objection", "ai_response",
// "ai_guidance_coach", "call_opener"): the envelope every frame is first read
// into, the four insight records and `AnyInsight`, which holds any of them.
// Records decode whole or fail (DecodeError); nothing is repaired.

#include "core/Json.h"
#include "livecoach/CallStage.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <optional>
#include <variant>

namespace ph::livecoach {

struct WSMessageEnvelope
{
    QString type;
    std::optional<QString> conversationUUID;
    std::optional<QString> timestamp;

    static WSMessageEnvelope read(const Json &object);
};

struct ObjectionResponse
{
    std::optional<bool> handleNow;
    std::optional<QString> objectionType;
    std::optional<QString> objectionStage;
    std::optional<QString> statement;
    std::optional<QString> respond;
    std::optional<QString> reason;
    bool isVisited = false;
    std::optional<bool> useSummary;

    static ObjectionResponse read(const Json &object);
    Json toJson() const;
};

struct GuidanceResponse
{
    std::optional<QString> term;
    std::optional<QString> summary;
    std::optional<QString> strength;
    std::optional<QString> respond;
    std::optional<QStringList> followUpQuestions;
    std::optional<QString> updateUUID;
    std::optional<QString> removeUUID;
    std::optional<bool> useSummary;
    std::optional<QString> updatedStrength;
    std::optional<QString> updatedSummary;
    std::optional<QString> statement;
    std::optional<QList<KeywordItem>> keywords;
    bool isVisited = false;

    static GuidanceResponse read(const Json &object);
    Json toJson() const;
};

struct GuidanceCoachResponse
{
    std::optional<QString> currentStage;
    std::optional<QString> nextStage;
    std::optional<QString> guidanceMessage;
    std::optional<QString> statement;
    std::optional<bool> offTopicDetected;

    static GuidanceCoachResponse read(const Json &object);
    Json toJson() const;
};

struct CallOpenerResponse
{
    std::optional<QStringList> opener;
    bool isVisited = false;

    static CallOpenerResponse read(const Json &object);
    Json toJson() const;
};

// type, conversation_uuid, timestamp and data are all required; data needs
// its "response".
template<typename Response> struct Insight
{
    struct Data
    {
        std::optional<QString> status;
        Response response;
    };

    QString type;
    QString conversationUUID;
    QString timestamp; // as sent
    Data data;

    QString id() const { return conversationUUID; }
    static Insight read(const Json &object);
    Json toJson() const;
};

using ObjectionInsight = Insight<ObjectionResponse>;
using GuidanceInsight = Insight<GuidanceResponse>;
using GuidanceCoachInsight = Insight<GuidanceCoachResponse>;
using CallOpenerInsight = Insight<CallOpenerResponse>;

extern template struct Insight<ObjectionResponse>;
extern template struct Insight<GuidanceResponse>;
extern template struct Insight<GuidanceCoachResponse>;
extern template struct Insight<CallOpenerResponse>;

struct AnyInsight
{
    enum class Kind { Objection, Guidance, Coach, CallOpener };
    std::variant<ObjectionInsight, GuidanceInsight, GuidanceCoachInsight, CallOpenerInsight> value;

    Kind kind() const { return Kind(value.index()); }
    const QString &id() const;
    const QString &timestamp() const;
    Json toJson() const;
    // Sets isVisited on the response of every kind that has it (not coach).
    void markVisited();

    template<typename T> const T *get() const { return std::get_if<T>(&value); }
};

// Insights are listed newest first. Timestamps are compared as the times they
// name, not as texts, so "…T09:00:00+02:00" is older than "…T08:00:00Z";
// a timestamp that names no time sorts after every dated one, by its text.
// Equal times keep their order.
struct TimestampKey
{
    bool dated = false;
    qint64 msecs = 0;
    QString text;

    static TimestampKey of(const QString &timestamp);
    bool isNewerThan(const TimestampKey &other) const
    {
        if (dated != other.dated)
            return dated;
        return dated ? msecs > other.msecs : text > other.text;
    }
};

template<typename T, typename Timestamp> void sortNewestFirst(QList<T> &list, Timestamp timestampOf)
{
    QList<std::pair<TimestampKey, qsizetype>> keys;
    keys.reserve(list.size());
    for (qsizetype i = 0; i < list.size(); ++i)
        keys.append({TimestampKey::of(timestampOf(list.at(i))), i});
    std::stable_sort(keys.begin(), keys.end(),
                     [](const auto &a, const auto &b) { return a.first.isNewerThan(b.first); });
    QList<T> sorted;
    sorted.reserve(list.size());
    for (const auto &key : keys)
        sorted.append(list.at(key.second));
    list = std::move(sorted);
}

} // namespace ph::livecoach
