#pragma once

#include "dashboard/DashboardTab.h"
#include "records/CallList.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace ph {
class NetworkClient;
}

namespace ph::dashboard {

struct NavigationEntry;

// One page of the backend's call list, as the dashboard asks for it.
struct CallPageRequest
{
    qint64 limit = 20;
    qint64 page = 1;
    std::optional<QString> search; // present and not empty, or absent
};

// The answer: the decoded page (calls that did not decode are left out and
// counted) or an error sentence.
struct CallPageResult
{
    std::optional<records::PaginatedCallResponse> page;
    QString error;
};

// Fetches one page and calls back on the main thread. The real one goes
// through the REST client; tests give their own.
using CallPageFetcher = std::function<void(const CallPageRequest &, std::function<void(CallPageResult)>)>;

// The observable state of the main window's dashboard: the open tab, the
// selected call and brief, the open settings page or dialog, the chat's unsent
// text, and the backend calls as one paged list with its search. Nothing of it
// is saved. Main thread only.
//
// Loads are numbered: only the newest load's answer is applied, so an older
// page or search that answers late never replaces a newer list. A page that
// failed is asked for again by the next load-more.
class DashboardState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the dashboard shell")
    Q_PROPERTY(ph::dashboard::DashboardTabs::Tab tab READ tab WRITE setTab NOTIFY tabChanged)
    Q_PROPERTY(QString searchQuery READ searchQuery NOTIFY searchQueryChanged)
    Q_PROPERTY(
        QVariant selectedCallId READ selectedCallIdValue WRITE setSelectedCallIdValue NOTIFY selectedCallIdChanged)
    Q_PROPERTY(QVariant selectedBriefCallId READ selectedBriefCallIdValue WRITE setSelectedBriefCallIdValue NOTIFY
                   selectedBriefCallIdChanged)
    Q_PROPERTY(bool showIntegrations READ showIntegrations WRITE setShowIntegrations NOTIFY showIntegrationsChanged)
    Q_PROPERTY(
        bool showWidgetSettings READ showWidgetSettings WRITE setShowWidgetSettings NOTIFY showWidgetSettingsChanged)
    Q_PROPERTY(bool showDictationSettings READ showDictationSettings WRITE setShowDictationSettings NOTIFY
                   showDictationSettingsChanged)
    Q_PROPERTY(bool showNewCall READ showNewCall WRITE setShowNewCall NOTIFY showNewCallChanged)
    Q_PROPERTY(bool showOrvoSettings READ showOrvoSettings WRITE setShowOrvoSettings NOTIFY showOrvoSettingsChanged)
    Q_PROPERTY(bool showWorkMemory READ showWorkMemory WRITE setShowWorkMemory NOTIFY showWorkMemoryChanged)
    Q_PROPERTY(bool showSyncSettings READ showSyncSettings WRITE setShowSyncSettings NOTIFY showSyncSettingsChanged)
    Q_PROPERTY(QString chatDraft READ chatDraft WRITE setChatDraft NOTIFY chatDraftChanged)
    // One map per call for the views (see callRow), in list order.
    Q_PROPERTY(QVariantList allCalls READ allCallRows NOTIFY allCallsChanged)
    Q_PROPERTY(qint64 allCallsPage READ allCallsPage NOTIFY allCallsPageChanged)
    Q_PROPERTY(bool hasMoreAllCalls READ hasMoreAllCalls NOTIFY hasMoreAllCallsChanged)
    Q_PROPERTY(bool isLoadingAllCalls READ isLoadingAllCalls NOTIFY isLoadingAllCallsChanged)
    Q_PROPERTY(QDateTime allCallsLoadedAt READ allCallsLoadedAtValue NOTIFY allCallsLoadedAtChanged)
public:
    static constexpr qint64 kPageSize = 20;
    static constexpr qint64 kStaleAfterSeconds = 60;

    explicit DashboardState(QObject *parent = nullptr);
    ~DashboardState() override;

    DashboardTab tab() const { return m_tab; }
    void setTab(DashboardTab tab);
    QString searchQuery() const { return m_searchQuery; }
    std::optional<qint64> selectedCallId() const { return m_selectedCallId; }
    void setSelectedCallId(std::optional<qint64> id);
    std::optional<qint64> selectedBriefCallId() const { return m_selectedBriefCallId; }
    void setSelectedBriefCallId(std::optional<qint64> id);
    bool showIntegrations() const { return m_showIntegrations; }
    void setShowIntegrations(bool show);
    bool showWidgetSettings() const { return m_showWidgetSettings; }
    void setShowWidgetSettings(bool show);
    bool showDictationSettings() const { return m_showDictationSettings; }
    void setShowDictationSettings(bool show);
    bool showNewCall() const { return m_showNewCall; }
    void setShowNewCall(bool show);
    bool showOrvoSettings() const { return m_showOrvoSettings; }
    void setShowOrvoSettings(bool show);
    bool showWorkMemory() const { return m_showWorkMemory; }
    void setShowWorkMemory(bool show);
    bool showSyncSettings() const { return m_showSyncSettings; }
    void setShowSyncSettings(bool show);
    QString chatDraft() const { return m_chatDraft; }
    void setChatDraft(const QString &draft);

    const QList<records::CallListItem> &allCalls() const { return m_allCalls; }
    QVariantList allCallRows() const { return m_allCallRows; }
    qint64 allCallsPage() const { return m_allCallsPage; }
    bool hasMoreAllCalls() const { return m_hasMoreAllCalls; }
    bool isLoadingAllCalls() const { return m_isLoadingAllCalls; }
    std::optional<QDateTime> allCallsLoadedAt() const { return m_allCallsLoadedAt; }

    // The call whose insights open first: the first of the list with a score
    // above 0, else the first; nothing for an empty list.
    std::optional<qint64> firstScoredCallId() const;
    // What the views show of one call: its fields under their record names,
    // absent ones left out, plus the derived "durationMinutes" and "callScore".
    static QVariantMap callRow(const records::CallListItem &call);

    // Sets the flag of one settings sub-page key to true; false for an
    // unknown key (nothing changes).
    bool openSubPage(const QString &key);
    // Writes a history place into the state: tab, call, brief, and exactly the
    // sub-page flag the entry names. The new-call dialog, the draft and the
    // list stay as they are.
    void apply(const NavigationEntry &entry);
    // Clears the selected call and brief and every sub-page flag (a tab was
    // chosen in the sidebar).
    void clearSelection();

    // Sets the service the call pages come from; loads nothing.
    void configure(CallPageFetcher fetcher);
    // Pages from the backend's call list through `client`.
    void configure(const NetworkClient &client);
    bool isConfigured() const { return bool(m_fetcher); }

    // Loads page `allCallsPage` and merges it into the list.
    void loadAllCalls(bool showsLoading);
    // The page after the last one loaded (or the one that failed), when more
    // may exist and no visible load is running.
    Q_INVOKABLE void loadMoreAllCalls();
    // Starts the list over for `text`.
    Q_INVOKABLE void searchAllCalls(const QString &text);
    // Reloads the first page unless the list is younger than 60 s or a visible
    // load runs; shows the loading flag only while the list is empty. True when
    // a load started.
    bool refreshAllCallsIfStale(const QDateTime &now);
    Q_INVOKABLE bool refreshAllCallsIfStale();

signals:
    void tabChanged();
    void searchQueryChanged();
    void selectedCallIdChanged();
    void selectedBriefCallIdChanged();
    void showIntegrationsChanged();
    void showWidgetSettingsChanged();
    void showDictationSettingsChanged();
    void showNewCallChanged();
    void showOrvoSettingsChanged();
    void showWorkMemoryChanged();
    void showSyncSettingsChanged();
    void chatDraftChanged();
    void allCallsChanged();
    void allCallsPageChanged();
    void hasMoreAllCallsChanged();
    void isLoadingAllCallsChanged();
    void allCallsLoadedAtChanged();
    // Every load that ends, applied or failed (not one overtaken by a newer load).
    void allCallsLoadFinished(bool succeeded);

private:
    QVariant selectedCallIdValue() const;
    void setSelectedCallIdValue(const QVariant &value);
    QVariant selectedBriefCallIdValue() const;
    void setSelectedBriefCallIdValue(const QVariant &value);
    QDateTime allCallsLoadedAtValue() const { return m_allCallsLoadedAt.value_or(QDateTime()); }

    void setAllCalls(QList<records::CallListItem> calls);
    void setAllCallsPage(qint64 page);
    void setHasMoreAllCalls(bool hasMore);
    void setIsLoadingAllCalls(bool loading);
    void setAllCallsLoadedAt(std::optional<QDateTime> at);
    void applyPage(qint64 page, const records::PaginatedCallResponse &calls);

    DashboardTab m_tab = DashboardTab::Calls;
    QString m_searchQuery;
    std::optional<qint64> m_selectedCallId;
    std::optional<qint64> m_selectedBriefCallId;
    bool m_showIntegrations = false;
    bool m_showWidgetSettings = false;
    bool m_showDictationSettings = false;
    bool m_showNewCall = false;
    bool m_showOrvoSettings = false;
    bool m_showWorkMemory = false;
    bool m_showSyncSettings = false;
    QString m_chatDraft;

    CallPageFetcher m_fetcher;
    QList<records::CallListItem> m_allCalls;
    QVariantList m_allCallRows; // m_allCalls as the views read it
    qint64 m_allCallsPage = 1;
    qint64 m_loadedPages = 0; // pages 1..m_loadedPages are in m_allCalls
    bool m_hasMoreAllCalls = true;
    bool m_isLoadingAllCalls = false;
    std::optional<QDateTime> m_allCallsLoadedAt;
    quint64 m_loadSerial = 0; // number of the newest load; older answers are dropped
};

} // namespace ph::dashboard
