#pragma once

// The application's software-update mechanism on Linux: a release feed read
// over HTTPS (plain http only on this computer, the development backend).
// The feed is one JSON object naming the newest release:
//
//     {"version": "0.2.0", "notes": "What changed.", "url": "https://.../download"}
//
// "notes" may be left out. A check compares "version" with the running
// build's and reports the release with its notes and download page, "You're
// up to date", or the sentence of what failed. Nothing is installed: the
// user updates through their package manager or the download page.
//
// Checks run on demand and, while the automatic-check switch is on, once a
// day: one timer waits for the day to pass (the last check's time is kept in
// the settings, so a restart does not check again sooner). The reply is
// bounded while it arrives (size, time, JSON depth) and every field checked.

#include "core/Expected.h"
#include "platform/SoftwareUpdates.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

namespace ph::platform {
class UserDefaults;
}

namespace ph {

class Clock;
class Timer;

namespace ReleaseFeed {

inline constexpr qint64 kMaxReplyBytes = 64 * 1024;
inline constexpr qsizetype kMaxNotesCharacters = 4000;
inline constexpr std::chrono::seconds kTimeout {30};
inline constexpr std::chrono::hours kInterval {24};

struct Release
{
    QString version;
    QString notes;
    QUrl downloadPage;
};

// The feed's release, or the reason it is refused (not JSON, nested too
// deeply, a field missing, of the wrong type, too long, a version that is not
// dotted numbers, a download page that is not https or loopback http).
Expected<Release, QString> decode(QByteArrayView body);

// Dotted numeric versions ("0.2.0", "1.10"): negative, zero or positive as
// `a` is older, the same or newer; missing parts count as 0. Nothing when
// either is not a version.
std::optional<int> compareVersions(const QString &a, const QString &b);

} // namespace ReleaseFeed

class ReleaseFeedUpdates final : public platform::SoftwareUpdates
{
    Q_OBJECT
public:
    // Keeps the switch under "automaticallyChecksForUpdates" (default on) and
    // the last check's time under "lastUpdateCheck" of `defaults`. `feed` is
    // asked for the address at each check (the configuration's, which tests
    // change while the process runs).
    ReleaseFeedUpdates(std::function<QUrl()> feed, QString currentVersion, platform::UserDefaults &defaults,
                       Clock &clock, QObject *parent = nullptr);
    ReleaseFeedUpdates(const QUrl &feed, QString currentVersion, platform::UserDefaults &defaults, Clock &clock,
                       QObject *parent = nullptr);
    ~ReleaseFeedUpdates() override;

    bool canCheckForUpdates() const override;
    void checkForUpdates() override;
    bool automaticallyChecksForUpdates() const override;
    void setAutomaticallyChecksForUpdates(bool enabled) override;

    // When the next scheduled check is due; nothing while the switch is off.
    std::optional<QDateTime> nextScheduledCheck() const;

private:
    void start(bool userInitiated);
    void finish(platform::UpdateCheckResult result);
    platform::UpdateCheckResult resultOf(const QByteArray &body, bool userInitiated) const;
    void schedule();

    std::function<QUrl()> m_feed;
    QString m_currentVersion;
    platform::UserDefaults &m_defaults;
    Clock &m_clock;
    std::unique_ptr<Timer> m_timer;
    std::unique_ptr<QNetworkAccessManager> m_network;
    QPointer<QNetworkReply> m_reply;
    std::optional<QDateTime> m_nextCheck;
};

} // namespace ph
