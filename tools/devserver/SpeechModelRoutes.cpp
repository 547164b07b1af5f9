/*
 * Loads a model file into memory while registering, then answers two model paths and a checksum
 * list from that one copy.
 */
#include "devserver/SpeechModelRoutes.h"

#include "devserver/DevServer.h"

#include <QCryptographicHash>
#include <QFile>

#include <memory>

namespace ph::devserver {

QByteArray serveSpeechModels(DevServer &server, const QString &modelFile)
{
    auto bytes = std::make_shared<QByteArray>();
    QFile file(modelFile);
    if (file.open(QIODevice::ReadOnly))
        *bytes = file.readAll();
    // The empty case is kept apart because SHA-256 of no bytes is still a 64-digit digest: without
    // the check an unreadable file would report one, and the checksum route would answer 200.
    const QByteArray digest
        = bytes->isEmpty() ? QByteArray() : QCryptographicHash::hash(*bytes, QCryptographicHash::Sha256).toHex();
    const auto serve = [bytes](const Request &) {
        return bytes->isEmpty() ? Reply::json(404, R"({"detail":"Not found."})") : Reply::file(*bytes);
    };
    server.route("GET", QStringLiteral("/models/ggml-tiny.en.bin"), serve);
    server.route("GET", QStringLiteral("/models/ggml-base.en.bin"), serve);
    server.route("GET", QStringLiteral("/models/SHA256SUMS"), [digest](const Request &) {
        Reply reply = Reply::empty(digest.isEmpty() ? 404 : 200);
        // Both lines carry the same digest because both paths serve the same bytes.
        reply.body = digest + "  ggml-tiny.en.bin\n" + digest + "  ggml-base.en.bin\n";
        reply.headers = {{"Content-Type", "text/plain"}};
        return reply;
    });
    return digest;
}

} // namespace ph::devserver
