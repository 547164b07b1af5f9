#include "core/BoundedNetwork.h"

#include <QNetworkReply>
#include <QQmlEngine>
#include <QTimer>

#include <algorithm>

namespace ph {
namespace {

// The limits a request carries, as request attributes.
constexpr auto kMaxBytesAttribute = QNetworkRequest::Attribute(QNetworkRequest::User + 0x150);
constexpr auto kDeadlineAttribute = QNetworkRequest::Attribute(QNetworkRequest::User + 0x151);
constexpr auto kSilenceAttribute = QNetworkRequest::Attribute(QNetworkRequest::User + 0x152);
constexpr auto kReadBufferAttribute = QNetworkRequest::Attribute(QNetworkRequest::User + 0x153);
constexpr qint64 kReadBufferMargin = 256 * 1024;
constexpr const char *kCutProperty = "ph_replyCut";
constexpr const char *kBoundedProperty = "ph_replyBounded";

ReplyLimits limitsOf(const QNetworkRequest &request, const ReplyLimits &defaults)
{
    const QVariant maxBytes = request.attribute(kMaxBytesAttribute);
    if (!maxBytes.isValid())
        return defaults;
    return ReplyLimits {maxBytes.toLongLong(),
                        std::chrono::milliseconds(request.attribute(kDeadlineAttribute).toLongLong()),
                        std::chrono::milliseconds(request.attribute(kSilenceAttribute).toLongLong()),
                        request.attribute(kReadBufferAttribute).toLongLong()};
}

// Watches one reply while it arrives and aborts it past its limits. Lives
// as the reply's child. Waiting costs nothing: two single-shot timers, and
// a few comparisons when bytes come.
class ReplyBounds : public QObject
{
public:
    ReplyBounds(QNetworkReply *reply, const ReplyLimits &limits)
        : QObject(reply)
        , m_reply(reply)
        , m_maxBytes(limits.maxBytes)
        , m_silenceLimit(limits.silence)
        , m_readBuffer(limits.readBuffer > 0 ? limits.readBuffer : limits.maxBytes + kReadBufferMargin)
    {
        // Qt stops reading from the connection once this much waits unread,
        // so a reply read only when it ends never holds much more than its
        // bound, chunked or not. (Qt may stop a little short of the buffer's
        // size and wait for a read: the margin lets what waits pass the bound
        // all the same, so the reply is cut at once.) Qt hands the size
        // to the connection only once the transfer has begun (one set on a
        // request still waiting to go out, as a body waits, is not passed
        // on), so it is set again as the connection opens and the request
        // leaves, always before the answer.
        const auto limitReadBuffer = [this] {
            m_reply->setReadBufferSize(m_readBuffer);
        };
        limitReadBuffer();
        connect(reply, &QNetworkReply::socketStartedConnecting, this, limitReadBuffer);
        connect(reply, &QNetworkReply::requestSent, this, limitReadBuffer);
        m_deadline.setSingleShot(true);
        m_silence.setSingleShot(true);
        connect(&m_deadline, &QTimer::timeout, this, [this] { cut(ReplyCut::TooSlow); });
        connect(&m_silence, &QTimer::timeout, this, [this] { cut(ReplyCut::TooSlow); });
        m_deadline.start(limits.deadline);
        m_silence.start(m_silenceLimit);
        // An announced length is refused before the body comes; any other
        // reply (chunked, or ended by closing the connection) as soon as
        // what has arrived passes the bound. Progress reports are
        // rate-limited, so the waiting bytes are counted as they come too.
        connect(reply, &QNetworkReply::metaDataChanged, this, [this] {
            const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
            if (length.isValid())
                arrived(length.toLongLong());
        });
        connect(reply, &QNetworkReply::readyRead, this, [this] { arrived(m_reply->bytesAvailable()); });
        connect(reply, &QNetworkReply::downloadProgress, this,
                [this](qint64 received, qint64 total) { arrived(std::max(received, total)); });
        // A body still going out is not silence.
        connect(reply, &QNetworkReply::uploadProgress, this, [this] { m_silence.start(m_silenceLimit); });
        connect(reply, &QNetworkReply::finished, this, [this] {
            m_deadline.stop();
            m_silence.stop();
        });
    }

private:
    void arrived(qint64 size)
    {
        m_silence.start(m_silenceLimit);
        if (size > m_maxBytes)
            cut(ReplyCut::TooLarge);
    }

    void cut(ReplyCut why)
    {
        m_deadline.stop();
        m_silence.stop();
        cutReply(*m_reply, why);
    }

    QNetworkReply *m_reply;
    qint64 m_maxBytes;
    std::chrono::milliseconds m_silenceLimit;
    qint64 m_readBuffer;
    QTimer m_deadline;
    QTimer m_silence;
};

} // namespace

void cutReply(QNetworkReply &reply, ReplyCut why)
{
    if (reply.isFinished() || reply.property(kCutProperty).isValid())
        return;
    reply.setProperty(kCutProperty, int(why));
    reply.abort();
}

void boundReply(QNetworkReply &reply, const ReplyLimits &limits)
{
    if (reply.property(kBoundedProperty).toBool())
        return;
    reply.setProperty(kBoundedProperty, true);
    new ReplyBounds(&reply, limits);
}

BoundedNetworkAccessManager::BoundedNetworkAccessManager(ReplyLimits defaults, QObject *parent)
    : QNetworkAccessManager(parent)
    , m_defaults(defaults)
{ }

void BoundedNetworkAccessManager::setLimits(QNetworkRequest &request, const ReplyLimits &limits)
{
    request.setAttribute(kMaxBytesAttribute, limits.maxBytes);
    request.setAttribute(kDeadlineAttribute, qint64(limits.deadline.count()));
    request.setAttribute(kSilenceAttribute, qint64(limits.silence.count()));
    request.setAttribute(kReadBufferAttribute, limits.readBuffer);
}

ReplyCut BoundedNetworkAccessManager::cutOf(const QNetworkReply &reply)
{
    const QVariant cut = reply.property(kCutProperty);
    return cut.isValid() ? ReplyCut(cut.toInt()) : ReplyCut::None;
}

QNetworkReply *BoundedNetworkAccessManager::createRequest(Operation op, const QNetworkRequest &request,
                                                          QIODevice *outgoingData)
{
    QNetworkReply *reply = QNetworkAccessManager::createRequest(op, request, outgoingData);
    boundReply(*reply, limitsOf(request, m_defaults));
    return reply;
}

BoundedNetworkAccessFactory::BoundedNetworkAccessFactory(ReplyLimits limits)
    : m_limits(limits)
{ }

QNetworkAccessManager *BoundedNetworkAccessFactory::create(QObject *parent)
{
    return new BoundedNetworkAccessManager(m_limits, parent);
}

void installBoundedNetworkAccess(QQmlEngine &engine)
{
    static BoundedNetworkAccessFactory factory;
    engine.setNetworkAccessManagerFactory(&factory);
}

} // namespace ph
