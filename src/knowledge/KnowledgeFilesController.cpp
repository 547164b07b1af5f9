#include "knowledge/KnowledgeFilesController.h"

#include "core/AuthManager.h"
#include "core/Clock.h"
#include "core/NetworkClient.h"
#include "dashboard/AppShell.h"
#include "knowledge/KnowledgeService.h"
#include "knowledge/KnowledgeUploader.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>

namespace ph::knowledge {

namespace {
Q_LOGGING_CATEGORY(lcKnowledgeFiles, "com.Tarnwick.Mirel.knowledge.KnowledgeFilesController", QtInfoMsg)
}

KnowledgeFilesController::KnowledgeFilesController(QObject *parent)
    : KnowledgeFilesController(nullptr, Clock::shared(), parent)
{ }

KnowledgeFilesController::KnowledgeFilesController(AuthManager *session, Clock &clock, QObject *parent)
    : QObject(parent)
    , m_session(session)
    , m_clock(clock)
    , m_searchTimer(clock.createTimer())
    , m_files(std::make_unique<KnowledgeFileListModel>())
{
    m_searchTimer->setSingleShot(true);
    connect(m_searchTimer.get(), &Timer::timeout, this, &KnowledgeFilesController::reload);
    m_files->setPaging([this] { return m_hasMore && !isLoading() && m_loadedPage > 0; }, [this] { loadMore(); });
}

KnowledgeFilesController::~KnowledgeFilesController() = default;

void KnowledgeFilesController::setShell(dashboard::AppShell *shell)
{
    if (m_shell == shell)
        return;
    m_shell = shell;
    setSession(shell ? shell->session() : nullptr);
    emit shellChanged();
}

void KnowledgeFilesController::setSession(AuthManager *session)
{
    m_session = session;
}

std::optional<NetworkClient> KnowledgeFilesController::client() const
{
    if (!m_session)
        return std::nullopt;
    return NetworkClient(*m_session);
}

QUrl KnowledgeFilesController::pickerFolder() const
{
    return QUrl::fromLocalFile(QDir::homePath());
}

QString KnowledgeFilesController::pendingDeleteName() const
{
    return m_pendingDelete ? KnowledgeFileListModel::displayName(*m_pendingDelete) : QString();
}

void KnowledgeFilesController::appeared()
{
    if (m_loadedPage == 0 && !isLoading())
        reload();
}

void KnowledgeFilesController::setSearchQuery(const QString &query)
{
    if (m_searchQuery == query)
        return;
    m_searchQuery = query;
    emit searchQueryChanged();
    m_searchTimer->start(kSearchDelay);
}

void KnowledgeFilesController::reload()
{
    m_searchTimer->stop();
    // A new first page: whatever page is on its way belongs to the old list.
    m_pageRequest.reset();
    m_loadedPage = 0;
    m_hasMore = true;
    requestPage(1);
}

void KnowledgeFilesController::loadMore()
{
    if (isLoading() || !m_hasMore || m_loadedPage == 0)
        return;
    requestPage(m_loadedPage + 1);
}

void KnowledgeFilesController::requestPage(int page)
{
    const auto network = client();
    if (!network) {
        qCInfo(lcKnowledgeFiles) << "no session: the list stays as it is";
        emit listStateChanged();
        return;
    }
    m_pageRequest = std::make_unique<QObject>();
    const std::optional<QString> search = m_searchQuery.isEmpty() ? std::nullopt : std::optional(m_searchQuery);
    KnowledgeService::fetchPage(*network, page, search, m_pageRequest.get(),
                                [this, page](const APIResult<records::KnowledgeListResponse> &reply) {
                                    // The context is deleted after this returns: detach it first.
                                    m_pageRequest.release()->deleteLater();
                                    if (!reply) {
                                        // The page is asked for again by the next loadMore.
                                        qCInfo(lcKnowledgeFiles) << "page" << page << "did not load";
                                        m_loadError = reply.error().description();
                                        emit listStateChanged();
                                        return;
                                    }
                                    if (page == 1)
                                        m_files->replace(reply->data);
                                    else
                                        m_files->append(reply->data);
                                    m_loadedPage = page;
                                    m_loadError.clear();
                                    // A full page, counting files that did not decode, may have a successor.
                                    m_hasMore = reply->data.size() + reply->droppedCount >= kPageSize;
                                    emit listStateChanged();
                                });
    emit listStateChanged();
}

void KnowledgeFilesController::uploadFile(const QUrl &file)
{
    if (m_isUploading || !file.isLocalFile())
        return;
    const auto network = client();
    if (!network)
        return;
    setUploading(true, QString());
    KnowledgeUploader::upload(*network, file.toLocalFile(), this, [this](const KnowledgeUploader::Result &result) {
        if (!result) {
            setUploading(false, result.error());
            return;
        }
        setUploading(false, QString());
        m_files->prepend(*result);
        reload();
    });
}

void KnowledgeFilesController::setUploading(bool uploading, const QString &error)
{
    if (m_isUploading == uploading && m_uploadError == error)
        return;
    m_isUploading = uploading;
    m_uploadError = error;
    emit uploadChanged();
}

void KnowledgeFilesController::requestDelete(int row)
{
    m_pendingDelete = m_files->at(row);
    emit pendingDeleteChanged();
}

void KnowledgeFilesController::cancelDelete()
{
    if (!m_pendingDelete)
        return;
    m_pendingDelete.reset();
    emit pendingDeleteChanged();
}

void KnowledgeFilesController::confirmDelete()
{
    if (!m_pendingDelete)
        return;
    const records::KnowledgeItem item = *m_pendingDelete;
    m_pendingDelete.reset();
    emit pendingDeleteChanged();
    m_files->remove(item.knowledgeUuid);
    const auto network = client();
    if (!network)
        return reload();
    KnowledgeService::deleteFile(*network, item.knowledgeUuid, this, [this](const APIResult<void> &result) {
        // What the backend still holds shows again.
        if (!result)
            reload();
    });
}

} // namespace ph::knowledge

#include "moc_KnowledgeFilesController.cpp"
