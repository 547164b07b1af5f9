#include "onboarding/Reboard.h"

#include "core/AuthManager.h"
#include "core/NetworkClient.h"
#include "onboarding/AccountKeys.h"
#include "platform/UserDefaults.h"
#include "records/BackendServices.h"

#include <QLoggingCategory>

namespace ph::onboarding {
namespace {

Q_LOGGING_CATEGORY(lcReboard, "com.Tarnwick.Mirel.onboarding.Reboard", QtInfoMsg)

} // namespace

struct Reboard::Run
{
    QPointer<AuthManager> session;
    platform::UserDefaults *defaults = nullptr;
    QString account; // whose onboarding it resets
    bool wroteUrl = false;
    std::optional<QVariant> previousUrl; // the key's value before; none: absent
    QPointer<QObject> context;
    bool hasContext = false;
    Done done;
};

Reboard &Reboard::instance()
{
    static Reboard *reboard = new Reboard; // lives as long as the process
    return *reboard;
}

bool Reboard::start(AuthManager &session, platform::UserDefaults &defaults, const std::optional<QString> &website,
                    QObject *context, Done done)
{
    if (m_running || !session.isAuthenticated())
        return false;
    setRunning(true);
    m_sessionGone = connect(&session, &QObject::destroyed, this, [this] { setRunning(false); });

    Run run;
    run.session = &session;
    run.defaults = &defaults;
    run.account = AccountKeys::accountOf(session);
    run.context = context;
    run.hasContext = context != nullptr;
    run.done = std::move(done);
    const QString key = QLatin1String(kReboardUrlKey);
    if (website && !website->isEmpty()) {
        if (defaults.contains(key))
            run.previousUrl = defaults.object(key);
        defaults.set(key, *website);
        run.wroteUrl = true;
    }
    const records::OnboardingService service {NetworkClient(session)};
    // The session is the request's context: the run ends even when the
    // screen that started it has gone.
    service.setStatus<Json>(QStringLiteral("not_started"), &session, [this, run](const APIResult<Json> &reply) {
        finish(run, reply ? std::nullopt : std::optional<APIError>(reply.error()));
    });
    return true;
}

void Reboard::finish(const Run &run, const std::optional<APIError> &error)
{
    const bool sameAccount = run.session && AccountKeys::accountOf(*run.session) == run.account;
    if (error) {
        qCInfo(lcReboard, "Re-analysis not started");
        if (run.wroteUrl) {
            // Take the kept website back where this account's settings are
            // now: in place, or put aside when another account (or none) has
            // signed in meanwhile.
            const QString key = QLatin1String(kReboardUrlKey);
            const QString where = sameAccount || run.account.isEmpty() ? key : AccountKeys::storedKey(run.account, key);
            if (run.previousUrl)
                run.defaults->set(where, *run.previousUrl);
            else
                run.defaults->remove(where);
        }
    } else if (sameAccount) {
        qCInfo(lcReboard, "Re-analysis started; back to onboarding");
        run.session->clearOnboardingComplete();
    } else {
        qCInfo(lcReboard, "Re-analysis ended after the account changed; this session is left as it is");
    }
    setRunning(false);
    if (run.done && (!run.hasContext || run.context))
        run.done(error);
}

void Reboard::setRunning(bool running)
{
    if (!running)
        disconnect(m_sessionGone);
    if (m_running == running)
        return;
    m_running = running;
    emit runningChanged();
}

} // namespace ph::onboarding

#include "moc_Reboard.cpp"
