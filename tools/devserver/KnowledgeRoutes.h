#pragma once

#include "devserver/DevServer.h"

#include <QObject>
#include <QString>

#include <nlohmann/json.hpp>

#include <atomic>

class QTcpServer;
class QTcpSocket;

namespace ph::devserver {

class Backend;

// The knowledge files as the Files screen meets them: the list
// ("GET /api/knowledge/", pages of `limit`, newest first, narrowed by
// "file_name__icontains"), the creation with its storage upload form
// ("POST /api/knowledge/", the form's URL on this server's
// "/storage/knowledge/"), the upload mark (PATCH, which indexes the file)
// and the deletion (DELETE "/api/knowledge/<uuid>/"). A file's timestamp is
// the moment it was added. The storage route records the posted bodies
// (DevServer::requestsTo) and answers `storageStatus`. Switches make a step
// answer an error, and choose how the form is quoted. For uploads of many
// megabytes, discardStorageBodies moves the storage route to a listener of
// its own that counts the body's bytes and keeps none of them.
class KnowledgeRoutes : public QObject
{
    Q_OBJECT
public:
    enum class FormQuotes {
        Double, // JSON
        Single, // every quote an apostrophe, as a printed dictionary
        DoubleWithApostrophe, // JSON whose field value holds an apostrophe
    };

    static constexpr const char *kStoragePath = "/storage/knowledge/";

    KnowledgeRoutes(DevServer &server, Backend &backend, QObject *parent = nullptr);

    // A file at the top of the list; returns its uuid.
    QString addFile(const QString &fileName, bool indexed = true);
    // The files, newest first, as the backend keeps them.
    const nlohmann::json &files() const { return m_files; }

    void setFormQuotes(FormQuotes quotes) { m_quotes = quotes; }
    // 0: answer normally; else that step answers this status.
    void setCreateStatus(int status) { m_createStatus = status; }
    void setMarkStatus(int status) { m_markStatus = status; }
    void setDeleteStatus(int status) { m_deleteStatus = status; }
    void setListStatus(int status) { m_listStatus = status; }
    void setStorageStatus(int status) { m_storageStatus = status; }

    // From now on the forms name a storage listener (127.0.0.1, a port of
    // its own) that reads each post's body, counts it and drops it: nothing
    // is recorded there. False when it cannot listen. Call it on the server's
    // thread.
    bool discardStorageBodies();
    // The body bytes that listener has read, from any thread.
    qint64 discardedStorageBytes() const { return m_discardedBytes; }

private:
    Reply list(const Request &request) const;
    Reply create(const Request &request);
    Reply update(const Request &request);
    Reply remove(const Request &request);
    // Without a valid bearer 401; else `status` when it is set.
    std::optional<Reply> refused(const Request &request, int status) const;
    int indexOf(const QString &uuid) const;
    QString uuidOf(const Request &request) const;
    void sinkConnection(QTcpSocket *socket);

    DevServer &m_server;
    Backend &m_backend;
    nlohmann::json m_files = nlohmann::json::array();
    FormQuotes m_quotes = FormQuotes::Double;
    int m_createStatus = 0;
    int m_markStatus = 0;
    int m_deleteStatus = 0;
    int m_listStatus = 0;
    int m_storageStatus = 204;
    int m_nextId = 1;
    QTcpServer *m_sink = nullptr;
    std::atomic<qint64> m_discardedBytes {0};
};

} // namespace ph::devserver
