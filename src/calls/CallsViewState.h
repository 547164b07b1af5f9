#pragma once

// The calls list's state: the search text with its debounced backend search,
// the filter, the selection and what the detail pane shows, the pending
// deletion of a stored meeting, and the list models the view draws (rows,
// account and person menus). The rows come from the dashboard's loaded
// backend calls and the stored meetings. Main thread only.

#include "calls/CallsListModel.h"
#include "calls/MeetingFilter.h"
#include "core/Clock.h"
#include "recorder/OrvoTranscriptFormatter.h"

#include <QDate>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <QUrl>

#include <memory>

namespace ph {
class AuthManager;
}
namespace ph::dashboard {
class DashboardState;
}
namespace ph::platform {
class UserDefaults;
}

namespace ph::calls {

class BackendCallDetail;
struct MeetingRequest;

class CallsViewState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The dashboard's state and the session, as QML hands them over.
    Q_PROPERTY(QObject *dashboard READ dashboardObject WRITE setDashboardObject NOTIFY dashboardChanged)
    Q_PROPERTY(QObject *session READ sessionObject WRITE setSessionObject NOTIFY sessionChanged)
    Q_PROPERTY(bool needsSignIn READ needsSignIn WRITE setNeedsSignIn NOTIFY needsSignInChanged)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(ph::calls::CallsListModel *rows READ rows CONSTANT)
    Q_PROPERTY(ph::calls::OptionListModel *accounts READ accounts CONSTANT)
    Q_PROPERTY(ph::calls::OptionListModel *people READ people CONSTANT)
    // The empty state: no stored meeting, no backend call and no search, and
    // the backend answered (or there is none to ask): a failed or running
    // load is never shown as emptiness.
    Q_PROPERTY(bool hasNoCalls READ hasNoCalls NOTIFY listChanged)
    // Nothing to list because the backend calls failed to load: the failure
    // with its retry in place of the empty state.
    Q_PROPERTY(bool showsLoadFailure READ showsLoadFailure NOTIFY listChanged)
    // Nothing to list yet while the first page of backend calls loads.
    Q_PROPERTY(bool isLoadingCalls READ isLoadingCalls NOTIFY listChanged)
    // Why the backend calls failed to load, one sentence; empty otherwise.
    Q_PROPERTY(QString callsLoadError READ callsLoadError NOTIFY listChanged)
    Q_PROPERTY(QString noMatchMessage READ noMatchMessage NOTIFY listChanged)
    Q_PROPERTY(bool hasMoreCalls READ hasMoreCalls NOTIFY pagingChanged)
    Q_PROPERTY(bool isLoadingMoreCalls READ isLoadingMoreCalls NOTIFY pagingChanged)
    // The filter bar.
    Q_PROPERTY(bool filterActive READ filterActive NOTIFY filterChanged)
    Q_PROPERTY(int preset READ preset NOTIFY filterChanged) // index into presetLabels; -1 while a day is chosen
    Q_PROPERTY(bool dateActive READ dateActive NOTIFY filterChanged)
    Q_PROPERTY(QString dateLabel READ dateLabel NOTIFY filterChanged)
    Q_PROPERTY(QDate pickerDate READ pickerDate NOTIFY filterChanged)
    // The date picker's field: the chosen day or today, date only, in the locale's short form.
    Q_PROPERTY(QString pickerDateText READ pickerDateText NOTIFY filterChanged)
    // The picker's month (0 = January, as the month grid counts) and year.
    Q_PROPERTY(int pickerMonth READ pickerMonth NOTIFY filterChanged)
    Q_PROPERTY(int pickerYear READ pickerYear NOTIFY filterChanged)
    Q_PROPERTY(int pickerDay READ pickerDay NOTIFY filterChanged)
    Q_PROPERTY(int source READ source NOTIFY filterChanged)
    Q_PROPERTY(QString sourceLabel READ sourceLabelText NOTIFY filterChanged)
    Q_PROPERTY(QString account READ account NOTIFY filterChanged)
    Q_PROPERTY(QString participant READ participant NOTIFY filterChanged)
    Q_PROPERTY(QStringList presetLabels READ presetLabels CONSTANT)
    Q_PROPERTY(QStringList sourceLabels READ sourceLabels CONSTANT)
    // The selection and the detail pane: "none", "local" or "backend".
    Q_PROPERTY(QString selectedRowId READ selectedRowId NOTIFY selectionChanged)
    Q_PROPERTY(QString detailKind READ detailKind NOTIFY selectionChanged)
    Q_PROPERTY(QString detailMeetingTitle READ detailMeetingTitle NOTIFY selectionChanged)
    // The stored meeting the detail pane shows (its id without braces), or empty.
    Q_PROPERTY(QString detailMeetingId READ detailMeetingId NOTIFY selectionChanged)
    Q_PROPERTY(ph::calls::BackendCallDetail *backendDetail READ backendDetail NOTIFY backendDetailChanged)
    // Deleting a stored meeting.
    Q_PROPERTY(bool deletePending READ deletePending NOTIFY deleteChanged)
    Q_PROPERTY(QString deleteMessage READ deleteMessage NOTIFY deleteChanged)
    Q_PROPERTY(QString deleteError READ deleteError NOTIFY deleteChanged)
    Q_MOC_INCLUDE("dashboard/DashboardState.h")
    Q_MOC_INCLUDE("core/AuthManager.h")
    Q_MOC_INCLUDE("calls/BackendCallDetail.h")
public:
    static constexpr std::chrono::milliseconds kSearchDelay {500};

    explicit CallsViewState(QObject *parent = nullptr);
    ~CallsViewState() override;

    // Seams: the clock of the debounce and the midnight redraw, the calendar,
    // the stored meetings, the settings and the detail's backend address.
    void setClock(Clock &clock);
    void setCalendar(CalendarContext calendar);
    void setMeetingSource(MeetingSource *source);
    void setUserDefaults(platform::UserDefaults *defaults);
    void setDetailBaseUrl(QUrl url) { m_detailBaseUrl = std::move(url); }
    // The source the application's lists use unless given another.
    static void setDefaultMeetingSource(MeetingSource *source);
    static MeetingSource *defaultMeetingSource();

    dashboard::DashboardState *dashboard() const;
    QObject *dashboardObject() const;
    void setDashboardObject(QObject *object);
    QObject *sessionObject() const;
    void setSessionObject(QObject *object);
    void setDashboard(dashboard::DashboardState *dashboard);
    AuthManager *session() const;
    void setSession(AuthManager *session);
    bool needsSignIn() const { return m_needsSignIn; }
    void setNeedsSignIn(bool needs);
    QString query() const { return m_query; }
    void setQuery(const QString &query);

    CallsListModel *rows() const { return m_rowsModel.get(); }
    OptionListModel *accounts() const { return m_accounts.get(); }
    OptionListModel *people() const { return m_people.get(); }
    const QList<MeetingRow> &allRows() const { return m_allRows; }
    const MeetingFilter &filter() const { return m_filter; }
    void setFilter(const MeetingFilter &filter);

    bool hasNoCalls() const;
    bool showsLoadFailure() const;
    bool isLoadingCalls() const;
    QString callsLoadError() const;
    QString noMatchMessage() const;
    bool hasMoreCalls() const;
    bool isLoadingMoreCalls() const;
    bool filterActive() const { return m_filter.isActive(); }
    int preset() const;
    bool dateActive() const { return m_filter.day || m_filter.preset != MeetingFilter::Preset::AnyTime; }
    QString dateLabel() const;
    QDate pickerDate() const;
    QString pickerDateText() const;
    int pickerMonth() const { return pickerDate().month() - 1; }
    int pickerYear() const { return pickerDate().year(); }
    int pickerDay() const { return pickerDate().day(); }
    int source() const { return int(m_filter.source); }
    QString sourceLabelText() const { return sourceLabel(m_filter.source); }
    QString account() const { return m_filter.account.value_or(QString()); }
    QString participant() const { return m_filter.participant.value_or(QString()); }
    QStringList presetLabels() const;
    QStringList sourceLabels() const;

    QString selectedRowId() const;
    QString detailKind() const;
    QString detailMeetingTitle() const;
    QString detailMeetingId() const;
    BackendCallDetail *backendDetail() const { return m_detail.get(); }
    std::optional<QUuid> localSelection() const { return m_localSelection; }

    bool deletePending() const { return m_pendingDelete.has_value(); }
    QString deleteMessage() const;
    QString deleteError() const { return m_deleteError; }

    Q_INVOKABLE void clearQuery() { setQuery(QString()); }
    Q_INVOKABLE void choosePreset(int index);
    Q_INVOKABLE void chooseDay(const QDate &day);
    // Picks the day `days` from the one the picker shows (its arrow keys).
    Q_INVOKABLE void stepDay(int days) { chooseDay(pickerDate().addDays(days)); }
    Q_INVOKABLE void chooseSource(int index);
    // An empty text clears the field.
    Q_INVOKABLE void chooseAccount(const QString &account);
    Q_INVOKABLE void chooseParticipant(const QString &participant);
    Q_INVOKABLE void clearFilter();

    Q_INVOKABLE void select(const QString &rowId);
    // The visible row `delta` rows from the selected one.
    Q_INVOKABLE void moveSelection(int delta);
    Q_INVOKABLE void loadMore();
    // Asks the backend again for the page of calls that failed.
    Q_INVOKABLE void retryCalls();
    // The tab came on screen: reload the backend calls when stale.
    Q_INVOKABLE void appeared();
    // The signed-out empty state's button: "ph.orvoOpenSignIn".
    Q_INVOKABLE void requestSignIn();

    Q_INVOKABLE void askToDelete(const QString &rowId);
    Q_INVOKABLE void cancelDelete();
    Q_INVOKABLE void confirmDelete();
    Q_INVOKABLE void dismissDeleteError();
    Q_INVOKABLE void copyTranscript(const QString &rowId);
    Q_INVOKABLE void copySummary(const QString &rowId);

    void openRequestedMeeting(const MeetingRequest &request);
    // The stored meetings and backend calls changed, or the day did.
    void rebuildRows();

signals:
    void dashboardChanged();
    void sessionChanged();
    void needsSignInChanged();
    void queryChanged();
    void listChanged();
    void pagingChanged();
    void filterChanged();
    void selectionChanged();
    void backendDetailChanged();
    void deleteChanged();
    // The debounced search went to the backend with this text.
    void searchSent(const QString &text);
    void copied(const QString &text);

private:
    void refreshList();
    void updateDetail();
    void scheduleMidnight();
    // No row at all (stored or backend) and no search narrowing the list.
    bool hasNothingToList() const;
    // The backend said what its calls are, or there is no backend to ask.
    bool backendAnswered() const;
    std::optional<LocalMeeting> storedMeeting(const QUuid &id) const;
    std::optional<QUuid> meetingIdOfRow(const QString &rowId) const;
    recorder::OrvoTranscriptFormatter::Footer exportFooter() const;
    ListRow listRow(const MeetingRow &row, Bucket bucket);

    Clock *m_clock;
    CalendarContext m_calendar = CalendarContext::system();
    QPointer<MeetingSource> m_source;
    QPointer<dashboard::DashboardState> m_dashboard;
    QPointer<AuthManager> m_session;
    platform::UserDefaults *m_defaults = nullptr;
    QUrl m_detailBaseUrl;
    bool m_needsSignIn = false;
    QString m_query;
    MeetingFilter m_filter;
    std::optional<QUuid> m_localSelection;
    std::optional<LocalMeeting> m_pendingDelete;
    QString m_deleteError;
    QList<MeetingRow> m_allRows;
    QList<LocalMeeting> m_meetings;
    QHash<QString, ListRow> m_rowCache; // drawn rows by id, until the rows or the day change
    std::unique_ptr<CallsListModel> m_rowsModel;
    std::unique_ptr<OptionListModel> m_accounts;
    std::unique_ptr<OptionListModel> m_people;
    std::unique_ptr<Timer> m_searchTimer;
    std::unique_ptr<Timer> m_midnightTimer;
    std::unique_ptr<BackendCallDetail> m_detail;
    QList<QMetaObject::Connection> m_dashboardConnections;
    QMetaObject::Connection m_sourceConnection;
};

} // namespace ph::calls
