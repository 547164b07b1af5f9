/*
 * Drives an overlay state end to end against a local server, with the desktop side replaced by
 * plain fields. The callbacks given to the state read those fields when called, so a test may
 * change them between steps without rebuilding the rig. A test usually asks a question, waits for
 * a phase, then inspects the request the server received.
 */
#pragma once

// One overlay view over the development backend, signed in, with its front
// application and window reader set by the test.

#include "ask/AskFrontApp.h"
#include "ask/AskOverlaySession.h"
#include "ask/AskOverlayState.h"
#include "ask/AskWindowContext.h"
#include "core/AppConfig.h"
#include "devserver/ChatRoutes.h"

#include "../core/SessionFixture.h"

namespace ph::ask::test {

using devserver::ChatRoutes;
using Step = ChatRoutes::Step;
using State = AskOverlayState;
using ph::test::waitUntil;

inline const AskFrontApp kBrowser {QStringLiteral("Firefox"), QStringLiteral("firefox-esr"), {}, 4242, 7};
inline const AskFrontApp kEditor {QStringLiteral("Text Editor"), QStringLiteral("org.gnome.texteditor"), {}, 5151, 9};

// One overlay view over the development backend, its front application and
// window reader set by the test.
struct Rig
{
    ph::test::SessionFixture backend;
    AskOverlaySession session;
    std::optional<AskFrontApp> front = kBrowser;
    // Separate from front: changing one leaves the other alone, so a test can move the frontmost
    // process away from the application the overlay was summoned over.
    std::optional<qint32> frontmostPid = kBrowser.pid;
    std::optional<AskWindowContext> window;
    int windowReads = 0;
    bool streaming = false;
    // When set, it replaces the window field and must call done itself, which lets a test delay
    // the answer.
    std::function<void(const AskFrontApp &, State::WindowDone)> reader;
    // Declared last so that it is destroyed first, before the session and backend it points to.
    std::unique_ptr<State> state;

    explicit Rig(bool signIn = true)
    {
        if (signIn)
            backend.signIn();
        // This setting is shared through AppConfig and cleared by the destructor, so keep only one
        // rig alive at a time.
        AppConfig::setInfoDictionary({{"API_BASE_URL", backend.server.baseUrl().toString().toStdString()}});
        State::Dependencies deps;
        deps.service.emplace(backend.client());
        deps.auth = &backend.auth;
        deps.currentWindow = [this](const AskFrontApp &app, State::WindowDone done) {
            // Counted before the reader is chosen, so reads that have not finished count too.
            ++windowReads;
            if (reader)
                return reader(app, std::move(done));
            // Answers before the call returns; an unset window reports that nothing was read.
            done(window);
        };
        deps.frontApp = [this] {
            return front;
        };
        deps.frontmostPid = [this] {
            return frontmostPid;
        };
        deps.localInput = [] {
            return chat::ChatSelectionInput();
        };
        deps.useStreaming = [this] {
            return streaming;
        };
        state = std::make_unique<State>(std::move(deps), &session);
    }
    ~Rig() { AppConfig::resetInfoDictionary(); }

    void ask(const QString &question)
    {
        // Returns without waiting for the answer; follow it with waitPhase.
        state->setQuestion(question);
        state->submit();
    }
    bool waitPhase(State::Phase phase)
    {
        return waitUntil([&] { return state->phase() == phase; });
    }
    // The local context of the last REST ask.
    Json lastRestContext()
    {
        const QList<devserver::Request> asks = backend.server.requestsTo(QStringLiteral("/api/chat/"));
        // Null means no request arrived, while an empty array means the last one carried no
        // local_context.
        if (asks.isEmpty())
            return Json();
        return Json::parse(asks.last().body.toStdString()).value("local_context", Json::array());
    }
    QByteArray lastRestBody()
    {
        const QList<devserver::Request> asks = backend.server.requestsTo(QStringLiteral("/api/chat/"));
        return asks.isEmpty() ? QByteArray() : asks.last().body;
    }
};

} // namespace ph::ask::test
