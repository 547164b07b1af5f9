/*
 * Fetches the release feed, checks its JSON field by field and turns the outcome into one
 * UpdateCheckResult. A check starts from the user or from the timer, and both go through start(),
 * which ends in finish() either at once for a refused address or later from the exchange's
 * callback. finish() stores the time, and schedule() reads it back to set the next check. m_reply
 * doubles as the busy flag: while it is set, no second check starts and no timer is armed.
 */
#include "core/SoftwareUpdaterFeed.h"

#include "core/Clock.h"
#include "core/Json.h"
#include "core/Loopback.h"
#include "core/NetworkClient.h"
#include "platform/UserDefaults.h"

#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>

#include <algorithm>

Q_LOGGING_CATEGORY(lcUpdates, "com.Tarnwick.Mirel.core.SoftwareUpdater", QtInfoMsg)

namespace ph {
namespace {

using platform::UpdateCheckResult;

const QString kAutomaticChecks = QStringLiteral("automaticallyChecksForUpdates");
const QString kLastCheck = QStringLiteral("lastUpdateCheck"); // milliseconds since 1970, UTC

// A launch is left in peace before an overdue daily check runs.
constexpr std::chrono::minutes kFirstCheckDelay {5};
constexpr qsizetype kMaxVersionCharacters = 32;
constexpr qsizetype kMaxURLCharacters = 2048;

// One sentence for each way a reply can be refused; the user is not told which field was wrong.
const QString kUnreadable = QStringLiteral("The update server's reply could not be read.");

// Takes one to four groups of one to nine digits, so no group can overflow the conversion: "1.10"
// gives {1, 10}, while "1.2-beta" gives nothing. Four full groups with their dots would be 39
// characters, so the length limit also refuses some strings the pattern alone would take.
std::optional<QList<quint64>> versionParts(const QString &version)
{
    static const QRegularExpression pattern(QStringLiteral("^[0-9]{1,9}(\\.[0-9]{1,9}){0,3}$"));
    if (version.size() > kMaxVersionCharacters || !pattern.match(version).hasMatch())
        return std::nullopt;
    QList<quint64> parts;
    for (const QString &part : version.split(u'.'))
        parts.append(part.toULongLong());
    return parts;
}

// The text of `key`, absent when missing; a value of another type or past
// `maxCharacters` is refused.
Expected<std::optional<QString>, QString> textField(const Json &object, const char *key, qsizetype maxCharacters)
{
    const auto it = object.find(key);
    // An explicit JSON null counts as a missing field, not as a wrong type.
    if (it == object.end() || it->is_null())
        return std::optional<QString>();
    if (!it->is_string())
        return kUnreadable;
    const QString text = QString::fromStdString(it->get<std::string>());
    // Counted in UTF-16 units after conversion, not in the bytes of the reply.
    if (text.size() > maxCharacters)
        return kUnreadable;
    return std::optional<QString>(text);
}

UpdateCheckResult failure(bool userInitiated, const QString &why)
{
    return {UpdateCheckResult::Kind::Failed, userInitiated, QStringLiteral("Couldn't check for updates"), why, {}, {}};
}

} // namespace

namespace ReleaseFeed {

Expected<Release, QString> decode(QByteArrayView body)
{
    // Tested before parsing, so an oversized body costs no parse.
    if (body.size() > kMaxReplyBytes)
        return kUnreadable;
    const std::optional<Json> parsed = ph::json::parse(body);
    if (!parsed || !parsed->is_object())
        return kUnreadable;
    const auto version = textField(*parsed, "version", kMaxVersionCharacters);
    const auto notes = textField(*parsed, "notes", kMaxNotesCharacters);
    const auto url = textField(*parsed, "url", kMaxURLCharacters);
    // Each field has two layers: the outer one fails on a bad type or length, the inner one is
    // empty when the field is absent. The order matters, as the outer must be known good before
    // the inner is read. Missing notes are let through and become an empty string below.
    if (!version || !notes || !url || !*version || !*url || !versionParts(**version))
        return kUnreadable;
    // Strict mode makes a malformed address invalid, where the tolerant default would try to
    // repair it.
    const QUrl page(**url, QUrl::StrictMode);
    if (!isAllowedWebAddress(page))
        return kUnreadable;
    return Release {**version, notes->value_or(QString()).trimmed(), page};
}

std::optional<int> compareVersions(const QString &a, const QString &b)
{
    const auto left = versionParts(a);
    const auto right = versionParts(b);
    if (!left || !right)
        return std::nullopt;
    // value() gives 0 past the end of the shorter list, so "1.2" equals "1.2.0". Parts compare as
    // numbers, not text: "1.10" against "1.9" compares 10 with 9 and gives 1.
    for (qsizetype i = 0; i < std::max(left->size(), right->size()); ++i) {
        const quint64 x = left->value(i);
        const quint64 y = right->value(i);
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

} // namespace ReleaseFeed

ReleaseFeedUpdates::ReleaseFeedUpdates(const QUrl &feed, QString currentVersion, platform::UserDefaults &defaults,
                                       Clock &clock, QObject *parent)
    : ReleaseFeedUpdates([feed] { return feed; }, std::move(currentVersion), defaults, clock, parent)
{ }

ReleaseFeedUpdates::ReleaseFeedUpdates(std::function<QUrl()> feed, QString currentVersion,
                                       platform::UserDefaults &defaults, Clock &clock, QObject *parent)
    : SoftwareUpdates(parent)
    , m_feed(std::move(feed))
    , m_currentVersion(std::move(currentVersion))
    , m_defaults(defaults)
    , m_clock(clock)
    , m_timer(clock.createTimer())
{
    // Must come before schedule(), which reads this switch to decide whether to arm the timer.
    m_defaults.registerDefaults({{kAutomaticChecks, true}});
    m_timer->setSingleShot(true);
    connect(m_timer.get(), &Timer::timeout, this, [this] { start(false); });
    schedule();
}

ReleaseFeedUpdates::~ReleaseFeedUpdates()
{
    // Ends a running exchange while the members, the network manager among them, still exist.
    if (m_reply)
        m_reply->abort();
}

bool ReleaseFeedUpdates::canCheckForUpdates() const
{
    return !m_reply;
}

void ReleaseFeedUpdates::checkForUpdates()
{
    start(true);
}

bool ReleaseFeedUpdates::automaticallyChecksForUpdates() const
{
    return m_defaults.boolValue(kAutomaticChecks);
}

void ReleaseFeedUpdates::setAutomaticallyChecksForUpdates(bool enabled)
{
    // Stored first because schedule() reads the switch back. Switching off clears the pending
    // check but leaves a running one to finish.
    m_defaults.set(kAutomaticChecks, enabled);
    schedule();
}

std::optional<QDateTime> ReleaseFeedUpdates::nextScheduledCheck() const
{
    return m_nextCheck;
}

// Rebuilds the timer from the stored time on each call. With a last check at 10:00 yesterday, a
// call at 09:00 waits one hour; a call at 12:00 finds the day already over and waits until 12:05.
// During an exchange it arms nothing, since finish() calls it again.
void ReleaseFeedUpdates::schedule()
{
    m_timer->stop();
    m_nextCheck.reset();
    if (!automaticallyChecksForUpdates() || m_reply)
        return;
    const QDateTime now = m_clock.now();
    const qint64 last = m_defaults.integer(kLastCheck);
    QDateTime due = QDateTime::fromMSecsSinceEpoch(last, Qt::UTC)
                        .addMSecs(std::chrono::milliseconds(ReleaseFeed::kInterval).count());
    // An overdue check, or a last check in the future (the clock was set
    // back), waits out the launch instead.
    if (last <= 0 || due <= now || QDateTime::fromMSecsSinceEpoch(last, Qt::UTC) > now)
        due = now.addMSecs(std::chrono::milliseconds(kFirstCheckDelay).count());
    m_nextCheck = due;
    // The cases above leave `due` after `now` and at most 24 hours ahead, so the wait is positive.
    m_timer->start(std::chrono::milliseconds(now.msecsTo(due)));
}

void ReleaseFeedUpdates::start(bool userInitiated)
{
    if (m_reply)
        return;
    m_timer->stop();
    const QUrl feed = m_feed();
    if (!isAllowedWebAddress(feed)) {
        // This path reports before start() returns and without a "cannot check" signal first;
        // SoftwareUpdater drops the repeated "can check" that follows.
        finish(failure(userInitiated, QStringLiteral("The update address is not a secure (https) address.")));
        return;
    }
    QNetworkRequest request(feed);
    // A redirect from https to plain http is not followed.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(3);
    request.setRawHeader("Accept", "application/json");
    const NetworkClient::Limits limits {std::chrono::duration_cast<std::chrono::milliseconds>(ReleaseFeed::kTimeout),
                                        ReleaseFeed::kMaxReplyBytes};
    if (!m_network)
        m_network = std::make_unique<QNetworkAccessManager>();
    // The callback can outlive this object, so it holds a guarded pointer and does nothing once
    // that is null.
    QPointer<ReleaseFeedUpdates> self(this);
    m_reply = NetworkClient::exchange(*m_network, request, "GET", std::nullopt, limits,
                                      [self, userInitiated](NetworkClient::Transfer transfer) {
                                          if (!self)
                                              return;
                                          UpdateCheckResult result;
                                          if (transfer.transportError)
                                              result = failure(userInitiated,
                                                               transfer.cutShort ? kUnreadable
                                                                                 : QStringLiteral("The update server "
                                                                                                  "could not be "
                                                                                                  "reached."));
                                          else if (transfer.status < 200 || transfer.status > 299)
                                              result = failure(userInitiated,
                                                               QStringLiteral("The update server answered with "
                                                                              "status %1.")
                                                                   .arg(transfer.status));
                                          else
                                              result = self->resultOf(transfer.body, userInitiated);
                                          // Cleared before finish(): with the reply still set,
                                          // schedule() would arm nothing and canCheckForUpdates()
                                          // would still answer false to those being told
                                          // otherwise.
                                          self->m_reply = nullptr;
                                          self->finish(std::move(result));
                                      });
    emit canCheckForUpdatesChanged(false);
}

UpdateCheckResult ReleaseFeedUpdates::resultOf(const QByteArray &body, bool userInitiated) const
{
    const auto release = ReleaseFeed::decode(body);
    if (!release)
        return failure(userInitiated, release.error());
    // The release's version was checked by decode(), so the order is empty only when the running
    // version is not dotted numbers. That case, like an equal or older release, falls through to
    // the up-to-date result.
    const auto order = ReleaseFeed::compareVersions(release->version, m_currentVersion);
    if (order && *order > 0) {
        return {UpdateCheckResult::Kind::Available,
                userInitiated,
                QStringLiteral("Parleyhound %1 is available").arg(release->version),
                QStringLiteral("You have version %1. Install the new version with your package manager or from "
                               "its download page.")
                    .arg(m_currentVersion),
                release->notes,
                release->downloadPage};
    }
    return {UpdateCheckResult::Kind::UpToDate,
            userInitiated,
            QStringLiteral("You're up to date"),
            QStringLiteral("Parleyhound %1 is the newest version available.").arg(m_currentVersion),
            {},
            {}};
}

void ReleaseFeedUpdates::finish(UpdateCheckResult result)
{
    qCInfo(lcUpdates, "update check finished: %s",
           result.kind == UpdateCheckResult::Kind::Available      ? "newer release"
               : result.kind == UpdateCheckResult::Kind::UpToDate ? "up to date"
                                                                  : "failed");
    // Failed checks are stored too, so the next automatic try comes a day later, and a check by
    // the user also moves the daily one. The time must be written before schedule() reads it, and
    // checking is allowed again before the result is announced.
    m_defaults.set(kLastCheck, m_clock.now().toMSecsSinceEpoch());
    schedule();
    emit canCheckForUpdatesChanged(true);
    emit checkFinished(result);
}

} // namespace ph

#include "moc_SoftwareUpdaterFeed.cpp"
