#pragma once

#include "core/APIEndpoint.h"
#include "core/Json.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

namespace ph {

class AuthManager;
class Clock;

// One usage event as sent.
struct TelemetryEventPayload
{
    QString name;
    QString clientTs; // UTC, whole seconds: 2025-03-01T14:05:09Z
    QString appVersion; // the application's version, "0.0.0" when unknown
    bool operator==(const TelemetryEventPayload &) const = default;
};
void to_json(Json &j, const TelemetryEventPayload &event);

namespace TelemetryEndpoints {
// One batch of usage events; the body is the JSON array of the batch.
APIEndpoint events(const QList<TelemetryEventPayload> &batch);
} // namespace TelemetryEndpoints

// Usage events in a bounded in-memory queue, posted in batches to the backend
// while a user is signed in. Best effort: a failed batch goes back to the
// front of the queue and is retried with the next tracked event; nothing is
// written to disk and the caller never waits or sees an error. Main thread.
class TelemetryClient : public QObject
{
    Q_OBJECT
public:
    static constexpr qsizetype kMaxQueued = 100;

    explicit TelemetryClient(Clock *clock = nullptr, QObject *parent = nullptr);

    static TelemetryClient &shared();

    void track(const QString &name);
    // Sends through this session from now on (held weakly) and flushes.
    void attach(AuthManager *authManager);
    void flush();

    const QList<TelemetryEventPayload> &queue() const { return m_queue; }
    bool isFlushing() const { return m_flushing; }

    static QString appVersion();

signals:
    // A batch was delivered or put back (tests and diagnostics).
    void batchFinished(bool delivered);

private:
    void trimQueue();

    Clock *m_clock;
    QList<TelemetryEventPayload> m_queue;
    QPointer<AuthManager> m_authManager;
    bool m_flushing = false;
};

} // namespace ph
