/*
 * Checks a file on disk, then sends it through a chain of asynchronous steps in which the handler
 * of one reply starts the next: start(), created(), post(), mark(), finish(). Run carries the
 * state between the steps and is the context of its own requests, so it has to live until the last
 * reply. Once m_item holds the backend's record, a failing step goes through cleanUp(), which
 * needs that record's uuid; earlier failures go straight to finish(). Both ways end in finish(),
 * which reports the result and frees the Run.
 */
#include "knowledge/KnowledgeUploader.h"

#include "core/BoundedNetwork.h"
#include "core/BuildKind.h"
#include "core/Loopback.h"
#include "knowledge/UploadForm.h"
#include "records/KnowledgeEndpoints.h"

#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QLoggingCategory>
#include <QMimeDatabase>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QTimer>
#include <QUuid>

namespace ph::knowledge {

namespace {

Q_LOGGING_CATEGORY(lcKnowledgeUpload, "com.Tarnwick.Mirel.knowledge.KnowledgeUploader", QtInfoMsg)

// The storage service's answer is a short status document. The file may take
// long to go out on a slow line, so the whole exchange may last ten minutes
// and as long again as the file takes at 16 KiB a second (a 25 MB file: 36
// minutes in all); never a minute without progress either way.
ReplyLimits storageLimits(qint64 fileBytes)
{
    constexpr qint64 kSlowLineBytesPerSecond = 16 * 1024;
    // The division drops part seconds: 25,000,000 / 16,384 gives 1525 seconds, so 35 minutes 25
    // seconds with the ten minutes. A file under 16 KiB adds nothing.
    return {1024 * 1024, std::chrono::minutes(10) + std::chrono::seconds(fileBytes / kSlowLineBytesPerSecond),
            std::chrono::seconds(60)};
}

// The name goes in as an argument, here and in the messages built from the result, so a "%1"
// inside a file name stays as it is.
QString quotedName(const QString &fileName)
{
    return QStringLiteral("“%1”").arg(fileName);
}

} // namespace

// Returns the first reason that applies. The type comes last because finding it may mean reading
// the file's content.
std::optional<QString> KnowledgeUploader::refusal(const QString &path)
{
    const QFileInfo info(path);
    const QString name = quotedName(info.fileName());
    // A folder and a path that doesn't exist both fail isFile().
    if (!info.isFile() || !info.isReadable())
        return QObject::tr("Couldn't read %1.").arg(name);
    if (info.size() == 0)
        return QObject::tr("%1 is empty.").arg(name);
    // Exactly 25,000,000 bytes still pass: the limit counts decimal megabytes.
    if (info.size() > kMaxBytes)
        return QObject::tr("%1 is over 25 MB.").arg(name);
    const QMimeType type = QMimeDatabase().mimeTypeForFile(info);
    // inherits() accepts subtypes too, so text formats such as CSV, which the MIME database places
    // under text/plain, pass as well.
    if (!type.inherits(QStringLiteral("application/pdf")) && !type.inherits(QStringLiteral("text/plain")))
        return QObject::tr("Only PDF and text files can be uploaded.");
    return std::nullopt;
}

QString KnowledgeUploader::failureLine(const QString &fileName)
{
    return QObject::tr("Couldn't upload %1.").arg(quotedName(fileName));
}

// One upload, alive until it ends (it deletes itself then).
class KnowledgeUploader::Run : public QObject
{
public:
    // path has been moved from when m_fileName is set, so the name is read from m_path, which must
    // stay declared before it. The context is not made the parent, as the upload would then end
    // with it. A null network selects the shared manager; a passed one is not owned and must still
    // exist when post() runs.
    Run(const NetworkClient &client, QString path, QObject *context, Done done, QNetworkAccessManager *network)
        : m_client(client)
        , m_path(std::move(path))
        , m_fileName(QFileInfo(m_path).fileName())
        , m_context(context)
        , m_done(std::move(done))
        , m_network(network ? network : &NetworkClient::sharedNetwork())
    { }

    void start()
    {
        if (auto line = refusal(m_path)) {
            qCInfo(lcKnowledgeUpload) << "refused a file before sending anything";
            // Completes after the caller's own call returns, as every path does.
            QTimer::singleShot(0, this, [this, line = *line] { finish(line); });
            return;
        }
        qCInfo(lcKnowledgeUpload) << "creating a record for" << QFileInfo(m_path).size() << "bytes";
        m_client.request<records::KnowledgeCreateResponse>(
            records::KnowledgeEndpoints::createKnowledge({records::kAskAIKnowledgeType.toString(), m_fileName}), this,
            [this](const APIResult<records::KnowledgeCreateResponse> &reply) { created(reply); });
    }

private:
    void created(const APIResult<records::KnowledgeCreateResponse> &reply)
    {
        // Without a record there is no uuid to delete by, so this failure and the next skip
        // cleanUp().
        if (!reply) {
            qCInfo(lcKnowledgeUpload) << "creating the record failed:" << int(reply.error().kind())
                                      << reply.error().statusCode();
            return finish(failureLine(m_fileName));
        }
        if (!reply->knowledge) {
            qCInfo(lcKnowledgeUpload) << "the backend created no record";
            return finish(failureLine(m_fileName));
        }
        // Has to be set before the checks below, because cleanUp() takes the uuid from it.
        m_item = *reply->knowledge;
        const auto form = reply->uploadPresignedUrl ? parseUploadForm(*reply->uploadPresignedUrl) : std::nullopt;
        if (!form) {
            qCInfo(lcKnowledgeUpload) << "record" << m_item->knowledgeUuid << "came without a readable upload form";
            return cleanUp();
        }
        // Plain http only to this computer, or in developer builds.
        if (!isAllowedWebAddress(form->url, developerBuild())) {
            qCInfo(lcKnowledgeUpload) << "record" << m_item->knowledgeUuid << "names a storage service without HTTPS";
            return cleanUp();
        }
        post(*form);
    }

    // Ownership is handed up step by step: the file to the multipart, the multipart to the reply,
    // the reply to this Run. Freeing the reply therefore also closes the file.
    void post(const UploadForm &form)
    {
        auto *file = new QFile(m_path);
        if (!file->open(QIODevice::ReadOnly)) {
            delete file;
            qCInfo(lcKnowledgeUpload) << "the file of record" << m_item->knowledgeUuid << "could not be opened";
            return cleanUp();
        }
        // A fresh UUID makes it practically impossible for the file's own bytes to contain the
        // boundary. Its 45 characters stay under the 70 that multipart allows.
        const QByteArray boundary
            = "Boundary-" + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toLatin1();
        auto *multiPart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
        multiPart->setBoundary(boundary);
        for (const auto &[name, value] : form.fields) {
            QHttpPart part;
            part.setRawHeader("Content-Disposition", fieldDisposition(name));
            part.setBody(value.toUtf8());
            multiPart->append(part);
        }
        QHttpPart filePart;
        filePart.setRawHeader("Content-Disposition", fileDisposition(m_fileName));
        filePart.setRawHeader("Content-Type", "application/octet-stream");
        // The part reads from the device while sending and doesn't own it, so the file must stay
        // open until the reply has finished.
        filePart.setBodyDevice(file);
        file->setParent(multiPart);
        multiPart->append(filePart);

        QNetworkRequest request(form.url);
        // Must name the same boundary as setBoundary() above, or the receiver can't split the
        // parts. Qt adds its own Content-Type only where none is set.
        request.setRawHeader("Content-Type", "multipart/form-data; boundary=" + boundary);
        // Measured on the opened file, since its size may have changed after start() checked it.
        const ReplyLimits limits = storageLimits(file->size());
        BoundedNetworkAccessManager::setLimits(request, limits);
        // A redirect may not step down from HTTPS to plain HTTP; created() looked at the form's
        // first address only.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
        qCInfo(lcKnowledgeUpload) << "posting" << file->size() << "bytes and" << form.fields.size() << "fields to"
                                  << form.url.host();
        QNetworkReply *storage = m_network->post(request, multiPart);
        boundReply(*storage, limits);
        multiPart->setParent(storage);
        storage->setParent(this);
        connect(storage, &QNetworkReply::finished, this, [this, storage] {
            // The reply can't be destroyed inside its own signal. It stays readable for the rest
            // of this handler.
            storage->deleteLater();
            const int status = storage->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            // Asked before the status, so that a reply cut short isn't judged by whatever status
            // it had already received.
            if (BoundedNetworkAccessManager::cutOf(*storage) != ReplyCut::None) {
                qCInfo(lcKnowledgeUpload)
                    << "the storage answer for record" << m_item->knowledgeUuid << "was too large or too slow";
                return cleanUp();
            }
            // Qt reports HTTP errors such as 403 here too. A status of 0 means no HTTP answer
            // came, so a 403 falls through to the status check and is logged as such.
            if (storage->error() != QNetworkReply::NoError && status == 0) {
                qCInfo(lcKnowledgeUpload) << "the storage post of record" << m_item->knowledgeUuid
                                          << "failed in transport:" << storage->error();
                return cleanUp();
            }
            if (status < 200 || status > 299) {
                qCInfo(lcKnowledgeUpload)
                    << "the storage service answered" << status << "for record" << m_item->knowledgeUuid;
                return cleanUp();
            }
            mark();
        });
    }

    void mark()
    {
        qCInfo(lcKnowledgeUpload) << "marking record" << m_item->knowledgeUuid << "uploaded";
        m_client.request<records::KnowledgeItem>(
            records::KnowledgeEndpoints::updateKnowledge(m_item->knowledgeUuid, {true}), this,
            [this](const APIResult<records::KnowledgeItem> &reply) {
                if (!reply) {
                    qCInfo(lcKnowledgeUpload) << "marking record" << m_item->knowledgeUuid
                                              << "failed:" << int(reply.error().kind()) << reply.error().statusCode();
                    // The file is already stored at this point, but its record is still deleted
                    // and the upload counts as failed.
                    return cleanUp();
                }
                qCInfo(lcKnowledgeUpload) << "record" << m_item->knowledgeUuid << "uploaded";
                // Passes on the record from created(), not the one in this reply.
                finish(*m_item);
            });
    }

    // Deletes the record that did not get its file, then reports the failure.
    void cleanUp()
    {
        // Requires m_item, which is read without a check; call it only after created() has set it.
        const QString uuid = m_item->knowledgeUuid;
        m_client.send(records::KnowledgeEndpoints::deleteKnowledge(uuid), this,
                      [this, uuid](const APIResult<void> &reply) {
                          if (reply)
                              qCInfo(lcKnowledgeUpload) << "deleted the unfinished record" << uuid;
                          else
                              qCWarning(lcKnowledgeUpload) << "the unfinished record" << uuid
                                                           << "could not be deleted:" << reply.error().statusCode();
                          // Runs whether or not the deletion worked, so the caller hears of the
                          // failure once that attempt is over.
                          finish(failureLine(m_fileName));
                      });
    }

    // The single exit. m_context turns null when the caller's object is destroyed, and `done` is
    // then skipped; a null context from the start has the same effect.
    void finish(const Result &result)
    {
        if (m_context && m_done)
            m_done(result);
        m_done = nullptr;
        // Deferred because finish() runs inside callbacks that belong to this object.
        deleteLater();
    }

    NetworkClient m_client;
    QString m_path;
    QString m_fileName;
    QPointer<QObject> m_context;
    Done m_done;
    QNetworkAccessManager *m_network;
    // Empty until the backend has answered with a record.
    std::optional<records::KnowledgeItem> m_item;
};

// The caller gets no handle to the Run, so a started upload can't be cancelled from here.
void KnowledgeUploader::upload(const NetworkClient &client, const QString &path, QObject *context, Done done,
                               QNetworkAccessManager *network)
{
    (new Run(client, path, context, std::move(done), network))->start();
}

} // namespace ph::knowledge
