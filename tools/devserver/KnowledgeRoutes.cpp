/*
 * Serves an in-memory list of knowledge files over HTTP and plays the storage host that their
 * uploads go to. The list, create, update and remove handlers first pass through refused, then
 * work on one JSON array kept newest first. Creating a file hands out an upload form; its URL
 * names either the dev server or, once discardStorageBodies has succeeded, a separate raw TCP
 * listener. That listener parses just enough HTTP to count a body's bytes and answer. The status
 * switches are read while a request is being answered, so changing one affects later requests
 * without registering routes again.
 */
#include "devserver/KnowledgeRoutes.h"

#include "devserver/Backend.h"
#include "devserver/JsonReplies.h"

#include <QDateTime>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrlQuery>

#include <memory>

namespace ph::devserver {

using nlohmann::json;

namespace { } // namespace

KnowledgeRoutes::KnowledgeRoutes(DevServer &server, Backend &backend, QObject *parent)
    : QObject(parent)
    , m_server(server)
    , m_backend(backend)
{
    const QString root = QStringLiteral("/api/knowledge/");
    server.route("GET", root, [this](const Request &request) { return list(request); });
    server.route("POST", root, [this](const Request &request) { return create(request); });
    server.route("PATCH", root + u'*', [this](const Request &request) { return update(request); });
    server.route("DELETE", root + u'*', [this](const Request &request) { return remove(request); });
    // Storage posts skip refused, so they need no bearer; the status is read per request.
    server.route("POST", QString::fromLatin1(kStoragePath),
                 [this](const Request &) { return Reply::empty(m_storageStatus); });
}

QString KnowledgeRoutes::addFile(const QString &fileName, bool indexed)
{
    // The counter only goes up, so a removed file's uuid is not handed out again: after k-1 and
    // k-2, deleting k-2 still makes the next one k-3.
    const QString uuid = QStringLiteral("k-%1").arg(m_nextId++);
    // Inserting at the front keeps the list newest first, and create relies on it when it takes
    // the new file from index 0.
    m_files.insert(m_files.begin(),
                   json {{"knowledge_uuid", uuid.toStdString()},
                         {"knowledge_type", "ask_ai"},
                         {"file_name", json::array({fileName.toStdString()})},
                         {"is_uploaded", true},
                         {"is_indexed", indexed},
                         {"timestamp", QDateTime::currentDateTimeUtc().toString(Qt::ISODate).toStdString()}});
    return uuid;
}

Reply KnowledgeRoutes::list(const Request &request) const
{
    if (auto refusal = refused(request, m_listStatus))
        return *refusal;
    const QUrlQuery query(request.query);
    // A missing or non-numeric parameter converts to 0 and is raised to 1, so a request without a
    // limit gets pages of a single file.
    const int page = std::max(1, query.queryItemValue(QStringLiteral("page")).toInt());
    const int limit = std::max(1, query.queryItemValue(QStringLiteral("limit")).toInt());
    // Full decoding turns percent escapes back into characters, so a name with spaces or accents
    // can match.
    const QString search = query.queryItemValue(QStringLiteral("file_name__icontains"), QUrl::FullyDecoded);
    json matching = json::array();
    for (const json &file : m_files) {
        const QString name = QString::fromStdString(
            file["file_name"].empty() ? std::string() : file["file_name"][0].get<std::string>());
        if (search.isEmpty() || name.contains(search, Qt::CaseInsensitive))
            matching.push_back(file);
    }
    json data = json::array();
    // Pages count from 1: page 2 with limit 10 covers indexes 10 to 19. A page past the end gives
    // an empty data array, not an error.
    for (int i = (page - 1) * limit; i < page * limit && i < int(matching.size()); ++i)
        data.push_back(matching[size_t(i)]);
    // The count covers the matches on all pages, so a client can tell whether more remain.
    return jsonReply(200, json {{"count", matching.size()}, {"size", limit}, {"data", data}});
}

Reply KnowledgeRoutes::create(const Request &request)
{
    if (auto refusal = refused(request, m_createStatus))
        return *refusal;
    // With exceptions off, a body that does not parse becomes a discarded value, which is not an
    // object and so ends in the 400 below.
    const json body = json::parse(request.body.toStdString(), nullptr, false);
    if (!body.is_object() || !body.value("file_name", json()).is_string())
        return Reply::json(400, R"({"detail":"file_name"})");
    const QString name = QString::fromStdString(body["file_name"].get<std::string>());
    const QString uuid = addFile(name, false);
    // addFile marks files as uploaded; a created one stays unmarked until the client's PATCH says
    // the storage post is done.
    m_files[0]["is_uploaded"] = false;
    json fields = {{"key", "knowledge/" + uuid.toStdString() + "/upload"},
                   {"policy", "cG9saWN5"},
                   {"x-amz-signature", "c2lnbmF0dXJl"}};
    // An apostrophe inside a value keeps the form valid JSON, but breaks a reader that blindly
    // turns apostrophes into quotes.
    if (m_quotes == FormQuotes::DoubleWithApostrophe)
        fields["x-amz-meta-note"] = "Bob's notes";
    const QUrl storageBase
        = m_sink ? QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(m_sink->serverPort())) : m_server.baseUrl();
    // The leading slash is dropped so that the path resolves relative to the base URL.
    const std::string url
        = storageBase.resolved(QUrl(QString::fromLatin1(kStoragePath).mid(1))).toString().toStdString();
    // The form travels as a string inside the reply, so the client has to parse it a second time.
    std::string form = json {{"url", url}, {"fields", fields}}.dump();
    if (m_quotes == FormQuotes::Single)
        std::replace(form.begin(), form.end(), '"', '\'');
    return jsonReply(201, json {{"knowledge", m_files[0]}, {"upload_presigned_url", form}});
}

bool KnowledgeRoutes::discardStorageBodies()
{
    // Later calls keep the first listener, so forms already handed out stay valid.
    if (m_sink)
        return true;
    auto *sink = new QTcpServer(this);
    // No port is given, so the system picks a free one; create reads it back through serverPort.
    if (!sink->listen(QHostAddress::LocalHost)) {
        delete sink;
        return false;
    }
    connect(sink, &QTcpServer::newConnection, this, [this, sink] {
        // One signal may stand for several waiting connections, hence the loop until none is left.
        while (QTcpSocket *socket = sink->nextPendingConnection())
            sinkConnection(socket);
    });
    m_sink = sink;
    return true;
}

// One connection to the storage listener: a request head, then the body's
// bytes counted and dropped as they arrive, then the answer; the connection
// closes after it.
void KnowledgeRoutes::sinkConnection(QTcpSocket *socket)
{
    // Shared by the lambdas below, which are copied into the socket's connections and outlive this
    // call.
    struct State
    {
        QByteArray head;
        qint64 remaining = -1; // -1 while the head is being read
        bool answered = false;
    };
    auto state = std::make_shared<State>();
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    const auto answer = [socket, state](int status) {
        // Set before writing, so the read loop stops feeding consume once an answer has been
        // chosen.
        state->answered = true;
        socket->write("HTTP/1.1 " + QByteArray::number(status)
                      + " Storage\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        socket->disconnectFromHost();
    };
    // Little at a time: what has arrived stays in the kernel's buffers until
    // it is read, not in this process.
    constexpr qint64 kChunk = 64 * 1024;
    socket->setReadBufferSize(kChunk);
    const auto consume = [this, state, answer](QByteArray data) {
        if (state->remaining < 0) {
            state->head += data;
            // The blank line may be split between two reads, so the search runs over the whole
            // head gathered so far.
            const qsizetype end = state->head.indexOf("\r\n\r\n");
            if (end < 0) {
                if (state->head.size() > kChunk)
                    answer(431);
                return;
            }
            // What follows the blank line in the same read is already body and falls through to
            // the counting below.
            data = state->head.mid(end + 4);
            bool known = false;
            for (const QByteArray &line : state->head.left(end).split('\n')) {
                const qsizetype colon = line.indexOf(':');
                if (colon > 0 && line.left(colon).trimmed().toLower() == "content-length")
                    state->remaining = line.mid(colon + 1).trimmed().toLongLong(&known);
            }
            state->head.clear();
            // A missing, unreadable or negative length gets 411, which includes a chunked post
            // without Content-Length.
            if (!known || state->remaining < 0) {
                answer(411);
                return;
            }
        }
        // Bytes beyond the announced length are not counted.
        const qint64 taken = std::min<qint64>(state->remaining, data.size());
        state->remaining -= taken;
        m_discardedBytes += taken;
        // A length of 0 is answered as soon as the head is complete.
        if (state->remaining == 0)
            answer(m_storageStatus);
    };
    connect(socket, &QTcpSocket::readyRead, socket, [socket, state, consume] {
        // Reading goes on after the answer, with the data dropped, so that late body bytes do not
        // pile up in the socket's buffer.
        while (socket->bytesAvailable() > 0) {
            const QByteArray data = socket->read(kChunk);
            if (!state->answered)
                consume(data);
        }
    });
}

std::optional<Reply> KnowledgeRoutes::refused(const Request &request, int status) const
{
    // The bearer check comes first, so a switched-on error shows only to a signed-in caller.
    if (!m_backend.bearerEmail(request))
        return Reply::json(401, R"({"detail":"unauthorized"})");
    if (status)
        return Reply::json(status, R"({"detail":"failed"})");
    return std::nullopt;
}

QString KnowledgeRoutes::uuidOf(const Request &request) const
{
    // In "/api/knowledge/k-3/" section 0 is the empty text before the first slash, which makes k-3
    // section 3.
    return request.path.section(u'/', 3, 3);
}

// The index holds only until the next insertion or removal, since both shift the files behind
// them.
int KnowledgeRoutes::indexOf(const QString &uuid) const
{
    for (size_t i = 0; i < m_files.size(); ++i) {
        if (m_files[i]["knowledge_uuid"] == uuid.toStdString())
            return int(i);
    }
    return -1;
}

Reply KnowledgeRoutes::update(const Request &request)
{
    if (auto refusal = refused(request, m_markStatus))
        return *refusal;
    const int index = indexOf(uuidOf(request));
    if (index < 0)
        return Reply::json(404, R"({"detail":"not found"})");
    const json body = json::parse(request.body.toStdString(), nullptr, false);
    // A body without a boolean "is_uploaded" changes nothing and still gets the file back with
    // 200.
    if (body.is_object() && body.value("is_uploaded", json()).is_boolean()) {
        // Setting the mark to false leaves "is_indexed" as it was.
        m_files[size_t(index)]["is_uploaded"] = body["is_uploaded"];
        // The backend indexes what was uploaded; here at once, so the next
        // reload of the list reports it.
        if (body["is_uploaded"].get<bool>())
            m_files[size_t(index)]["is_indexed"] = true;
    }
    return jsonReply(200, m_files[size_t(index)]);
}

Reply KnowledgeRoutes::remove(const Request &request)
{
    if (auto refusal = refused(request, m_deleteStatus))
        return *refusal;
    const int index = indexOf(uuidOf(request));
    if (index < 0)
        return Reply::json(404, R"({"detail":"not found"})");
    m_files.erase(m_files.begin() + index);
    return Reply::empty(204);
}

} // namespace ph::devserver

#include "moc_KnowledgeRoutes.cpp"
