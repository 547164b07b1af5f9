#pragma once

#include "core/APIError.h"
#include "records/CallList.h"

#include <QAbstractListModel>
#include <QDateTime>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace ph {
class NetworkClient;
}

namespace ph::dashboard {

// One page of the backend's call list, as the dashboard asks for it.
struct CallPageRequest
{
    qint64 limit = 20;
    qint64 page = 1;
    std::optional<QString> search; // present and not empty, or absent
};

// The answer: the decoded page (calls that did not decode are left out and
// counted) or the error that took its place.
using CallPageResult = APIResult<records::PaginatedCallResponse>;

// Fetches one page and calls back later on the main thread (never before it
// returns). The real one goes through the REST client; tests give their own.
using CallPageFetcher = std::function<void(const CallPageRequest &, std::function<void(CallPageResult)>)>;

// The backend calls as one paged list with its search, for the views: one row
// per call, its fields under the roles below (a value the call lacks reads as
// undefined, so the views can tell it from 0). Main thread only.
//
// Pages come in as inserted rows; a new search empties the list and a fresh
// first page over a filled list replaces it (both are resets). A view asks for
// the next page through canFetchMore/fetchMore once the first page is in.
//
// Loads are numbered: only the newest load's answer is applied, so an older
// page or search that answers late never replaces a newer list. A page that
// failed is asked for again by the next load-more or by retry(), and its
// sentence stays in loadError until a load succeeds: an empty list is only
// one the backend answered (hasLoaded), never one whose load failed.
class CallListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the dashboard state")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(QString searchQuery READ searchQuery NOTIFY searchQueryChanged)
    // The page of the newest load.
    Q_PROPERTY(qint64 page READ page NOTIFY pageChanged)
    Q_PROPERTY(bool hasMore READ hasMore NOTIFY hasMoreChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(QDateTime loadedAt READ loadedAtValue NOTIFY loadedAtChanged)
    // Why the newest load failed, in the client's one sentence; empty once a
    // load succeeds.
    Q_PROPERTY(QString loadError READ loadError NOTIFY loadErrorChanged)
    // The backend answered the first page of this list (its search).
    Q_PROPERTY(bool hasLoaded READ hasLoaded NOTIFY hasLoadedChanged)
public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        TitleRole,
        TimestampRole, // the backend's text, not parsed
        AccountNameRole,
        AccountWebsiteRole,
        CallTypeRole,
        HealthRatingRole,
        HealthOverviewRole,
        StageRole,
        ScheduleRole,
        StartedAtRole, // ISO 8601 text as received
        EndedAtRole,
        SummaryRole,
        PreparationStatusRole,
        PainPointsRole, // a list of texts
        ObjectivesRole, // a list of texts
        FollowUpRole,
        DurationMinutesRole, // whole minutes from start to end
        ScoreRole, // out of 100
    };
    Q_ENUM(Role)

    static constexpr qint64 kPageSize = 20;
    static constexpr qint64 kStaleAfterSeconds = 60;

    explicit CallListModel(QObject *parent = nullptr);
    ~CallListModel() override;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    // The next page, once the first is in, while more may exist and no visible
    // load runs.
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

    int count() const { return int(m_items.size()); }
    const QList<records::CallListItem> &items() const { return m_items; }
    // One row as a map of role names to values, the absent ones left out;
    // empty outside the list.
    Q_INVOKABLE QVariantMap get(int row) const;
    // The row of the call with this id; -1 when it is not in the list.
    int indexOfId(qint64 id) const;
    // The call whose insights open first: the first of the list with a score
    // above 0, else the first; nothing for an empty list.
    std::optional<qint64> firstScoredCallId() const;

    QString searchQuery() const { return m_searchQuery; }
    qint64 page() const { return m_page; }
    bool hasMore() const { return m_hasMore; }
    bool isLoading() const { return m_isLoading; }
    std::optional<QDateTime> loadedAt() const { return m_loadedAt; }
    QString loadError() const { return m_loadError; }
    bool hasLoaded() const { return m_loadedPages > 0; }

    // Sets the service the pages come from; loads nothing.
    void configure(CallPageFetcher fetcher);
    // Pages from the backend's call list through `client`.
    void configure(const NetworkClient &client);
    bool isConfigured() const { return bool(m_fetcher); }

    // Loads page `page` and merges it into the list.
    void load(bool showsLoading);
    // The page after the last one loaded (or the one that failed), when more
    // may exist and no visible load is running.
    Q_INVOKABLE void loadMore();
    // Starts the list over for `text`.
    Q_INVOKABLE void search(const QString &text);
    // Reloads the first page unless the list is younger than 60 s or a visible
    // load runs; shows the loading flag only while the list is empty. True when
    // a load started.
    bool refreshIfStale(const QDateTime &now);
    Q_INVOKABLE bool refreshIfStale();
    // Asks again for the page that failed (the first page when none came),
    // showing the loading flag.
    Q_INVOKABLE void retry();

signals:
    void countChanged();
    void searchQueryChanged();
    void pageChanged();
    void hasMoreChanged();
    void isLoadingChanged();
    void loadedAtChanged();
    void loadErrorChanged();
    void hasLoadedChanged();
    // Every load that ends, applied or failed (not one overtaken by a newer load).
    void loadFinished(bool succeeded);

private:
    QDateTime loadedAtValue() const { return m_loadedAt.value_or(QDateTime()); }
    void setPage(qint64 page);
    void setHasMore(bool hasMore);
    void setIsLoading(bool loading);
    void setLoadedAt(std::optional<QDateTime> at);
    void setLoadError(const QString &error);
    void setLoadedPages(qint64 pages);
    void clear();
    void applyPage(qint64 page, records::PaginatedCallResponse calls);

    CallPageFetcher m_fetcher;
    QList<records::CallListItem> m_items;
    QString m_searchQuery;
    qint64 m_page = 1;
    qint64 m_loadedPages = 0; // pages 1..m_loadedPages are in m_items
    bool m_hasMore = true;
    bool m_isLoading = false;
    std::optional<QDateTime> m_loadedAt;
    QString m_loadError;
    std::optional<qint64> m_failedPage; // the page whose load failed last, until a load succeeds
    quint64 m_loadSerial = 0; // number of the newest load; older answers are dropped
};

} // namespace ph::dashboard
