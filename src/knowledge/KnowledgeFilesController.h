#pragma once

#include "dashboard/AppShell.h"
#include "knowledge/KnowledgeFileListModel.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <QUrl>

#include <memory>
#include <optional>

namespace ph {
class AuthManager;
class Clock;
class NetworkClient;
class Timer;
} // namespace ph

namespace ph::knowledge {

// The state of the Files screen: the listed files with their paging, the
// search (0.5 s after the last edit), the upload and the file awaiting the
// delete confirmation.
//
// One page request runs at a time; a new search drops the running one, so an
// older search's reply never replaces or extends a newer one. A page that
// failed is asked for again by the next loadMore, never skipped. Every reply
// lands on the controller only while it exists; the upload it started
// finishes (or cleans up) on its own.
class KnowledgeFilesController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ph::dashboard::AppShell *shell READ shell WRITE setShell NOTIFY shellChanged)
    Q_PROPERTY(ph::knowledge::KnowledgeFileListModel *files READ files CONSTANT)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY listStateChanged)
    Q_PROPERTY(bool hasMore READ hasMore NOTIFY listStateChanged)
    // Why the last page failed to load, in the client's sentence; empty once
    // a page loads. An empty list is only one the backend answered.
    Q_PROPERTY(QString loadError READ loadError NOTIFY listStateChanged)
    Q_PROPERTY(QString searchQuery READ searchQuery WRITE setSearchQuery NOTIFY searchQueryChanged)
    Q_PROPERTY(bool isUploading READ isUploading NOTIFY uploadChanged)
    Q_PROPERTY(QString uploadError READ uploadError NOTIFY uploadChanged)
    Q_PROPERTY(bool hasPendingDelete READ hasPendingDelete NOTIFY pendingDeleteChanged)
    Q_PROPERTY(QString pendingDeleteName READ pendingDeleteName NOTIFY pendingDeleteChanged)
    // Where the file picker opens: the user's home folder, never the folder
    // the application happened to start in.
    Q_PROPERTY(QUrl pickerFolder READ pickerFolder CONSTANT)
public:
    static constexpr int kPageSize = 10;
    static constexpr std::chrono::milliseconds kSearchDelay {500};

    explicit KnowledgeFilesController(QObject *parent = nullptr);
    // Tests: a session and a clock of their own.
    KnowledgeFilesController(AuthManager *session, Clock &clock, QObject *parent = nullptr);
    ~KnowledgeFilesController() override;

    dashboard::AppShell *shell() const { return m_shell; }
    void setShell(dashboard::AppShell *shell);
    void setSession(AuthManager *session);

    KnowledgeFileListModel *files() const { return m_files.get(); }
    bool isLoading() const { return m_pageRequest != nullptr; }
    bool hasMore() const { return m_hasMore; }
    QString loadError() const { return m_loadError; }
    QString searchQuery() const { return m_searchQuery; }
    void setSearchQuery(const QString &query);
    bool isUploading() const { return m_isUploading; }
    QString uploadError() const { return m_uploadError; }
    bool hasPendingDelete() const { return m_pendingDelete.has_value(); }
    QString pendingDeleteName() const;
    QUrl pickerFolder() const;
    // The last page shown of the current search (0: none yet).
    int loadedPage() const { return m_loadedPage; }

    // The screen came on screen: page 1 of the list.
    Q_INVOKABLE void appeared();
    // The next page, unless one is loading or the last one arrived.
    Q_INVOKABLE void loadMore();
    // Page 1 of the current search, replacing the rows when it arrives.
    Q_INVOKABLE void reload();
    // A file the picker chose; ignored while an upload runs.
    Q_INVOKABLE void uploadFile(const QUrl &file);
    Q_INVOKABLE void requestDelete(int row);
    Q_INVOKABLE void cancelDelete();
    Q_INVOKABLE void confirmDelete();

signals:
    void shellChanged();
    void listStateChanged();
    void searchQueryChanged();
    void uploadChanged();
    void pendingDeleteChanged();

private:
    std::optional<NetworkClient> client() const;
    void requestPage(int page);
    void setUploading(bool uploading, const QString &error);

    QPointer<dashboard::AppShell> m_shell;
    QPointer<AuthManager> m_session;
    Clock &m_clock;
    std::unique_ptr<Timer> m_searchTimer;
    std::unique_ptr<KnowledgeFileListModel> m_files;
    // The running page request's context: dropping it drops its reply.
    std::unique_ptr<QObject> m_pageRequest;
    int m_loadedPage = 0;
    bool m_hasMore = true;
    QString m_searchQuery;
    bool m_isUploading = false;
    QString m_uploadError;
    QString m_loadError;
    std::optional<records::KnowledgeItem> m_pendingDelete;
};

} // namespace ph::knowledge
