#pragma once

// Plays a devserver frame script into a live-call state the way the listen
// session does, checkpoint by checkpoint: each frame read once
// (ServerFrame::read, as the socket reads it) and handed to the frame router,
// with the manual clock following the frames' times. Every list model of the
// state runs under QAbstractItemModelTester meanwhile.

#include "core/Clock.h"
#include "devserver/FrameScript.h"
#include "livecall/CanvasStore.h"
#include "livecall/FrameRouter.h"
#include "livecall/LiveCallState.h"

#include <QAbstractItemModelTester>

#include <memory>
#include <vector>

namespace ph::test {

// Checks every list model of a live-call state on every change; a broken
// model contract ends the test run at once.
class ModelTesters
{
public:
    explicit ModelTesters(const livecall::LiveCallState &state)
    {
        for (QAbstractItemModel *model : models(state))
            m_testers.push_back(std::make_unique<QAbstractItemModelTester>(
                model, QAbstractItemModelTester::FailureReportingMode::Fatal));
    }

    static QList<QAbstractItemModel *> models(const livecall::LiveCallState &state)
    {
        return {state.guidanceModel(),       state.guidanceNewestFirstModel(),
                state.latestInsightsModel(), state.latestInsightsNewestFirstModel(),
                state.chatMessagesModel(),   state.cueHistoryModel(),
                state.canvas()->cuesModel()};
    }

private:
    std::vector<std::unique_ptr<QAbstractItemModelTester>> m_testers;
};

inline QStringList ids(const QList<livecoach::AnyInsight> &insights)
{
    QStringList list;
    for (const livecoach::AnyInsight &insight : insights)
        list << insight.id();
    return list;
}

inline QStringList guidanceIds(const livecall::LiveCallState &state)
{
    QStringList list;
    for (const livecoach::GuidanceInsight &insight : state.guidance())
        list << insight.conversationUUID;
    return list;
}

// An "ai_response" frame with the response's members given as JSON text.
inline QByteArray guidanceFrame(const char *id, const char *timestamp, const char *response)
{
    return QByteArray("{\"type\":\"ai_response\",\"conversation_uuid\":\"") + id + "\",\"timestamp\":\"" + timestamp
        + "\",\"data\":{\"status\":\"ok\",\"response\":{" + response + "}}}";
}

class Replay
{
public:
    // `source`: the socket the frames come on.
    Replay(const QString &name, ManualClock &clock, livecall::LiveCallState &state,
           livecall::FrameRouter::Source source = livecall::FrameRouter::Source::LiveCoach)
        : m_clock(clock)
        , m_source(source)
        , m_router(&state)
        , m_testers(state)
    {
        auto script = devserver::FrameScript::named(name);
        if (!script)
            qFatal("%s", qPrintable(script.error()));
        m_script = *script;
    }

    void runTo(const QString &checkpoint)
    {
        const int until = m_script.checkpoint(checkpoint);
        if (until < 0)
            qFatal("no checkpoint %s", qPrintable(checkpoint));
        for (; m_next < until; ++m_next) {
            const devserver::FrameScript::Frame &frame = m_script.frames().at(m_next);
            m_clock.advance(frame.at - m_clock.elapsed());
            if (const auto read = livecoach::ServerFrame::read(frame.json))
                m_router.route(*read, m_source);
            else
                ++m_unreadable;
        }
    }

    const livecall::FrameRouter &router() const { return m_router; }
    // Frames that were not a JSON object with a string "type".
    int unreadableCount() const { return m_unreadable; }

private:
    ManualClock &m_clock;
    livecall::FrameRouter::Source m_source;
    livecall::FrameRouter m_router;
    ModelTesters m_testers;
    devserver::FrameScript m_script;
    int m_next = 0;
    int m_unreadable = 0;
};

} // namespace ph::test
