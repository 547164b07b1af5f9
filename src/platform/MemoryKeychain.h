#pragma once

// The in-memory keychain, for tests and benchmarks: its own library
// (ph_platform_fake), which only they link, so the application carries none
// of it.

#include "platform/Keychain.h"

#include <QHash>
#include <QList>
#include <QPointer>

namespace ph::platform {

// A keychain held in memory; it can play an unavailable store, and a store
// that holds operations unanswered (a locked keyring) until the test answers
// them. Completions follow the interface's rules: queued, in order, skipped
// when their context is gone.
class MemoryKeychain final : public Keychain
{
    Q_OBJECT
public:
    using Keychain::Keychain;

    void save(const QString &service, const QString &account, const QByteArray &data, QObject *context,
              ChangeDone done) override;
    void load(const QString &service, const QString &account, QObject *context, LoadDone done) override;
    void remove(const QString &service, const QString &account, QObject *context, ChangeDone done) override;

    void setAvailable(bool available) { m_available = available; }
    bool contains(const QString &service, const QString &account) const;
    QByteArray value(const QString &service, const QString &account) const;
    void setValue(const QString &service, const QString &account, const QByteArray &data);
    int loadCount() const { return m_loads; }

    // While holding, an operation neither takes effect nor completes until
    // answer() lets it; operations keep their order.
    void setHolding(bool holding) { m_holding = holding; }
    qsizetype heldCount() const { return m_held.size(); }
    // Runs the first `count` held operations (every one when negative).
    void answer(qsizetype count = -1);

private:
    template<typename Result>
    void finish(const QPointer<QObject> &guard, bool hasContext, std::function<void(const Result &)> done,
                Result result);
    // Runs `operation` now, or later when holding.
    void run(std::function<void()> operation);

    QHash<QString, QByteArray> m_items; // "service\naccount" -> bytes
    bool m_available = true;
    bool m_holding = false;
    int m_loads = 0;
    QList<std::function<void()>> m_held;
};

} // namespace ph::platform
