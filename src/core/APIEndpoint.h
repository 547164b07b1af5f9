#pragma once

#include "core/Json.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace ph {

// One backend REST operation: its method, its path relative to the backend's
// base URL (never beginning with "/"), its query, its optional JSON body and
// whether it carries the signed-in user's bearer token. Built, handed to
// NetworkClient and dropped.
//
// The factories of each backend area live beside the code that uses them
// (core/AuthEndpoints.h, records/CallEndpoints.h, ...) and take that area's
// request records. Every value that goes into a path is percent-encoded with
// pathSegment() (a "/" inside an id cannot change which resource is named);
// query values are encoded here ("&", "=", "+" and "#" cannot add parameters).
class APIEndpoint
{
public:
    enum class Method { Get, Post, Patch, Delete };
    // Public: a sign-in operation that never carries the bearer token and
    // whose 401 is never answered by a token refresh.
    enum class Access { Bearer, Public };

    // Reply bounds fitted to what a route carries: an acknowledgement, a
    // status or a token; a page of a list or a day of events; a call's
    // detail, a transcript page, a brief, a summary or an answer.
    static constexpr qint64 kSmallReply = qint64(1) * 1024 * 1024;
    static constexpr qint64 kPageReply = qint64(4) * 1024 * 1024;
    static constexpr qint64 kLargeReply = qint64(16) * 1024 * 1024;

    struct QueryItem
    {
        QString name; // plain text: names are never encoded
        QString value;
    };

    APIEndpoint(Method method, QString path, QList<QueryItem> query = {}, std::optional<Json> body = std::nullopt,
                Access access = Access::Bearer)
        : m_method(method)
        , m_path(std::move(path))
        , m_query(std::move(query))
        , m_body(std::move(body))
        , m_access(access)
    { }

    static APIEndpoint get(QString path, QList<QueryItem> query = {})
    {
        return {Method::Get, std::move(path), std::move(query)};
    }
    static APIEndpoint post(QString path, Json body) { return {Method::Post, std::move(path), {}, std::move(body)}; }
    static APIEndpoint patch(QString path, Json body) { return {Method::Patch, std::move(path), {}, std::move(body)}; }
    static APIEndpoint remove(QString path) { return {Method::Delete, std::move(path)}; }

    Method method() const { return m_method; }
    QByteArray methodName() const;
    // The path without the query.
    const QString &path() const { return m_path; }
    const QList<QueryItem> &query() const { return m_query; }
    // The path with the encoded query: what is resolved against the base URL.
    QString target() const;
    const std::optional<Json> &body() const { return m_body; }
    Access access() const { return m_access; }
    bool isPublic() const { return m_access == Access::Public; }
    // The most this route's reply may carry (headers included); nothing:
    // the client's own bound.
    std::optional<qint64> maxReplyBytes() const { return m_maxReplyBytes; }
    APIEndpoint withMaxReplyBytes(qint64 bytes) const
    {
        APIEndpoint bounded = *this;
        bounded.m_maxReplyBytes = bytes;
        return bounded;
    }

    // Percent-encoding of one query value (only unreserved characters and "/"
    // stay) and of one path segment (only unreserved characters stay).
    static QString queryValue(const QString &value);
    static QString pathSegment(const QString &value);

private:
    Method m_method;
    QString m_path;
    QList<QueryItem> m_query;
    std::optional<Json> m_body;
    Access m_access;
    std::optional<qint64> m_maxReplyBytes;
};

} // namespace ph
