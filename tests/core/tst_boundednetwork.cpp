// Every reply is bounded while it arrives, whoever asked for it: a picture a
// QML Image loads through an engine with the bounded network access, and a
// backend reply through the REST client. Scripted loopback servers stream a
// gibibyte (announced, unannounced or chunked) until the client lets go, or
// drip a byte at a time, or fall silent.

#include "SessionFixture.h"

#include "core/AuthEndpoints.h"
#include "core/BoundedNetwork.h"

#include <QBuffer>
#include <QDeadlineTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <ctime>
#include <memory>

using namespace ph;
using ph::test::SessionFixture;
using ph::test::waitUntil;

namespace {

constexpr qint64 kGibibyte = qint64(1) << 30;
constexpr qint64 kMebibyte = qint64(1) << 20;

// How a scripted server answers every request.
enum class Shape {
    Announced, // Content-Length: 1 GiB, then the body
    Unannounced, // no length, the body until the connection closes
    Chunked, // Transfer-Encoding: chunked
    Dripping, // no length, one byte every 100 ms
    Silent, // the head, then nothing
};

// A loopback server that answers every request with a body of `length`
// bytes in the given shape. A streamed body is written as the connection
// takes it (never more than a mebibyte waiting), so the server holds little
// and stops when the client goes: `sent()` tells how far it got.
class ScriptedServer : public QTcpServer
{
public:
    explicit ScriptedServer(Shape shape, qint64 length = kGibibyte)
        : m_shape(shape)
        , m_length(length)
    {
        listen(QHostAddress::LocalHost);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = nextPendingConnection())
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { answer(socket); });
        });
    }

    QUrl url(const QString &path = QStringLiteral("logo.png")) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1/%2").arg(serverPort()).arg(path));
    }
    qint64 sent() const { return m_sent; }

private:
    void answer(QTcpSocket *socket)
    {
        if (!socket->readAll().contains("\r\n\r\n") || socket->property("answered").toBool())
            return;
        socket->setProperty("answered", true);
        QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\n";
        if (m_shape == Shape::Announced || m_shape == Shape::Silent)
            head += "Content-Length: " + QByteArray::number(m_length) + "\r\n";
        if (m_shape == Shape::Chunked)
            head += "Transfer-Encoding: chunked\r\n";
        else
            head += "Connection: close\r\n";
        socket->write(head + "\r\n");
        if (m_shape == Shape::Silent)
            return;
        if (m_shape == Shape::Dripping) {
            auto *drip = new QTimer(socket);
            connect(drip, &QTimer::timeout, socket, [this, socket] { m_sent += socket->write("x"); });
            drip->start(100);
            return;
        }
        connect(socket, &QTcpSocket::bytesWritten, socket, [this, socket] { stream(socket); });
        stream(socket);
    }

    void stream(QTcpSocket *socket)
    {
        static const QByteArray block(64 * 1024, '\x89');
        while (socket->state() == QAbstractSocket::ConnectedState && socket->bytesToWrite() < kMebibyte
               && m_sent < m_length) {
            const QByteArray piece = block.left(std::min<qint64>(block.size(), m_length - m_sent));
            if (m_shape == Shape::Chunked)
                socket->write(QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n");
            else
                socket->write(piece);
            m_sent += piece.size();
        }
        if (m_sent >= m_length && !socket->property("ended").toBool()) {
            socket->setProperty("ended", true);
            if (m_shape == Shape::Chunked)
                socket->write("0\r\n\r\n");
            socket->disconnectFromHost();
        }
    }

    Shape m_shape;
    qint64 m_length;
    qint64 m_sent = 0;
};

// The resident memory of this process, from the kernel's own account.
qint64 residentBytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong() * 1024;
    }
    return -1;
}

// The processor time this process has used, every thread counted.
std::chrono::milliseconds processorTime()
{
    timespec now {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return std::chrono::milliseconds(qint64(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000);
}

// Loads `url` in a QML Image of `engine` and waits until it ends; its status.
int imageStatus(QQmlEngine &engine, const QUrl &url)
{
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nImage { source: \"" + url.toEncoded() + "\" }", QUrl());
    std::unique_ptr<QObject> image(component.create());
    if (!image)
        return -1;
    QDeadlineTimer deadline(60'000);
    QTimer tick; // wakes the loop to see the deadline
    tick.start(50);
    // 1: Ready, 2: Loading
    while (image->property("status").toInt() == 2 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents);
    return image->property("status").toInt();
}

APIEndpoint anyBackendCall()
{
    return AuthEndpoints::login({QStringLiteral("x@y.z"), QStringLiteral("pw")});
}

} // namespace

Q_DECLARE_METATYPE(Shape)

class TestBoundedNetwork : public QObject
{
    Q_OBJECT

private slots:
    // A gibibyte picture, announced, unannounced or chunked, fails to load as
    // soon as it passes the picture bound: the server is let go long before
    // the end and this process holds no more than a few megabytes more.
    void hugePicturesAreCutWhileTheyArrive_data()
    {
        QTest::addColumn<Shape>("shape");
        QTest::newRow("announced length") << Shape::Announced;
        QTest::newRow("no length") << Shape::Unannounced;
        QTest::newRow("chunked") << Shape::Chunked;
    }

    void hugePicturesAreCutWhileTheyArrive()
    {
        QFETCH(Shape, shape);
        QQmlEngine engine;
        installBoundedNetworkAccess(engine);
        QVERIFY(engine.networkAccessManagerFactory());
        // The loader's thread and manager exist before the measure starts.
        ScriptedServer small(Shape::Announced, 64);
        QCOMPARE(imageStatus(engine, small.url()), 3); // not a picture: Error
        const qint64 before = residentBytes();
        QVERIFY(before > 0);

        ScriptedServer server(shape);
        QCOMPARE(imageStatus(engine, server.url()), 3);
        const qint64 grown = residentBytes() - before;
        qInfo("sent %lld bytes, resident memory grew by %lld bytes", server.sent(), grown);
        QVERIFY2(server.sent() < 64 * kMebibyte, qPrintable(QString::number(server.sent())));
        QVERIFY2(grown < 16 * kMebibyte, qPrintable(QString::number(grown)));
    }

    // A picture under its bound still loads.
    void smallPicturesStillLoad()
    {
        QQmlEngine engine;
        installBoundedNetworkAccess(engine);
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        QImage picture(16, 16, QImage::Format_ARGB32);
        picture.fill(Qt::red);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(picture.save(&buffer, "PNG"));
        connect(&server, &QTcpServer::newConnection, &server, [&] {
            QTcpSocket *socket = server.nextPendingConnection();
            connect(socket, &QTcpSocket::readyRead, socket, [socket, png] {
                if (!socket->readAll().contains("\r\n\r\n"))
                    return;
                socket->write("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nConnection: close\r\nContent-Length: "
                              + QByteArray::number(png.size()) + "\r\n\r\n" + png);
                socket->disconnectFromHost();
            });
        });
        QCOMPARE(imageStatus(engine, QUrl(QStringLiteral("http://127.0.0.1:%1/logo.png").arg(server.serverPort()))), 1);
    }

    // A backend reply past the client's bound, chunked or not, ends as a
    // reply that could not be read as soon as it passes the bound.
    void hugeRepliesAreCutWhileTheyArrive_data()
    {
        QTest::addColumn<Shape>("shape");
        QTest::newRow("announced length") << Shape::Announced;
        QTest::newRow("no length") << Shape::Unannounced;
        QTest::newRow("chunked") << Shape::Chunked;
    }

    void hugeRepliesAreCutWhileTheyArrive()
    {
        QFETCH(Shape, shape);
        SessionFixture f;
        ScriptedServer server(shape);
        NetworkClient client(f.auth, server.url(QString()));
        client.setLimits({std::chrono::milliseconds(60'000), 4 * kMebibyte});
        const qint64 before = residentBytes();
        std::optional<APIResult<QByteArray>> result;
        client.requestBody(anyBackendCall(), nullptr, [&](const APIResult<QByteArray> &r) { result = r; });
        QVERIFY(waitUntil([&] { return result.has_value(); }));
        const qint64 grown = residentBytes() - before;
        qInfo("sent %lld bytes, resident memory grew by %lld bytes", server.sent(), grown);
        QVERIFY(!*result);
        QCOMPARE(result->error().kind(), APIError::Kind::DecodingError);
        QCOMPARE(result->error().description(),
                 QStringLiteral("We couldn't read the server's response. Please try again."));
        QVERIFY2(server.sent() < 64 * kMebibyte, qPrintable(QString::number(server.sent())));
        QVERIFY2(grown < 32 * kMebibyte, qPrintable(QString::number(grown)));
    }

    // A reply that drips a byte at a time ends at its deadline, one that
    // falls silent after its head at its silence bound; either says the
    // server is too slow, and waiting for it costs next to no processor time.
    void slowRepliesEndAndCostNothingMeanwhile_data()
    {
        QTest::addColumn<Shape>("shape");
        QTest::addColumn<int>("deadlineMs");
        QTest::addColumn<int>("silenceMs");
        QTest::newRow("dripping, past the deadline") << Shape::Dripping << 4000 << 30'000;
        QTest::newRow("silent, past the silence bound") << Shape::Silent << 60'000 << 3000;
    }

    void slowRepliesEndAndCostNothingMeanwhile()
    {
        QFETCH(Shape, shape);
        QFETCH(int, deadlineMs);
        QFETCH(int, silenceMs);
        SessionFixture f;
        ScriptedServer server(shape, 1000);
        NetworkClient client(f.auth, server.url(QString()));
        client.setLimits({std::chrono::milliseconds(deadlineMs), 4 * kMebibyte, std::chrono::milliseconds(silenceMs)});
        const std::chrono::milliseconds before = processorTime();
        std::optional<APIResult<QByteArray>> result;
        client.requestBody(anyBackendCall(), nullptr, [&](const APIResult<QByteArray> &r) { result = r; });
        QVERIFY(waitUntil([&] { return result.has_value(); }));
        const std::chrono::milliseconds spent = processorTime() - before;
        qInfo("the wait cost %lld ms of processor time", qint64(spent.count()));
        QVERIFY(!*result);
        QCOMPARE(result->error().kind(), APIError::Kind::NetworkError);
        QVERIFY(result->error().isTimedOut());
        QCOMPARE(result->error().description(),
                 QStringLiteral("The server is taking too long to answer. Please try again."));
        if (shape == Shape::Dripping)
            QVERIFY(server.sent() > 0);
        // Several seconds of waiting; a busy loop would cost as many seconds
        // of processor time, an idle wait a few milliseconds.
        QVERIFY2(spent < std::chrono::milliseconds(1000), qPrintable(QString::number(spent.count())));
    }
};

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    TestBoundedNetwork test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_boundednetwork.moc"
