#pragma once

// Qt's network access, bounded: every reply through it, whether an upload's
// answer, a cloud dictation exchange or an image a QML `Image` loads, is cut
// while it arrives once it passes its size bound, goes silent for too long
// or outlasts its deadline. The QML engines get it through
// installBoundedNetworkAccess(); the dictation and upload paths through
// NetworkClient::sharedNetwork(). (The REST client's own requests and the
// local model server's go over core/HttpExchange.h, which counts the
// headers too.)

#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QQmlNetworkAccessManagerFactory>

#include <chrono>

class QNetworkReply;
class QQmlEngine;

namespace ph {

// What one reply may take while it arrives.
struct ReplyLimits
{
    qint64 maxBytes = 64 * 1024 * 1024; // the body, as it arrives
    std::chrono::milliseconds deadline {60'000}; // the whole exchange
    std::chrono::milliseconds silence {30'000}; // the longest wait for the next byte either way
    // What Qt holds unread at most: 0 for a reader that takes the reply only
    // when it ends (the bound and a margin); a reader that takes it as it
    // arrives gives a small one, so the reply is held once, in its own copy.
    qint64 readBuffer = 0;
};

// Logos, favicons and the calendar's day logo: small pictures, so a few
// megabytes are far beyond any of them.
inline constexpr ReplyLimits kImageReplyLimits {4 * 1024 * 1024, std::chrono::milliseconds(30'000),
                                                std::chrono::milliseconds(15'000), 0};

// Why a reply was cut short, if it was.
enum class ReplyCut { None, TooLarge, TooSlow };

// Bounds one reply of any manager by `limits` unless it is bounded already;
// to be called as soon as it is made. Bounded managers do it for every reply
// they make (by the limits its request carries), so a caller that sets the
// request's limits and calls this gets the same bounds from any manager.
void boundReply(QNetworkReply &reply, const ReplyLimits &limits);

// Aborts `reply` as cut for `why` (what cutOf tells afterwards), for a
// reader that counts what it takes itself; nothing once it has ended.
void cutReply(QNetworkReply &reply, ReplyCut why);

class BoundedNetworkAccessManager : public QNetworkAccessManager
{
public:
    // `defaults` apply to every request that carries no limits of its own.
    explicit BoundedNetworkAccessManager(ReplyLimits defaults = {}, QObject *parent = nullptr);

    const ReplyLimits &defaultLimits() const { return m_defaults; }

    // Gives `request` its own limits in place of the manager's.
    static void setLimits(QNetworkRequest &request, const ReplyLimits &limits);
    // Why `reply` was aborted by its bounds (None when it was not).
    static ReplyCut cutOf(const QNetworkReply &reply);

protected:
    QNetworkReply *createRequest(Operation op, const QNetworkRequest &request, QIODevice *outgoingData) override;

private:
    ReplyLimits m_defaults;
};

// The managers of QML engines: one per engine thread (Qt asks from the image
// loader's thread too), each bounded like the rest of the process.
class BoundedNetworkAccessFactory : public QQmlNetworkAccessManagerFactory
{
public:
    explicit BoundedNetworkAccessFactory(ReplyLimits limits = kImageReplyLimits);
    QNetworkAccessManager *create(QObject *parent) override;

private:
    ReplyLimits m_limits;
};

// Gives `engine` the bounded network access (image limits); to be called
// before it loads anything. Every engine shares one factory, kept for the
// life of the process.
void installBoundedNetworkAccess(QQmlEngine &engine);

} // namespace ph
