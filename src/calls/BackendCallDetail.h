#pragma once

// The detail of one backend call: the header at once from the list's row,
// then the call, its insights, the first transcript page, its guidance and
// its recap, asked for together and applied in that order; further
// transcript pages through one pager (in order, each line once, a failed page
// asked for again); the jump from an insight to its moment; and the copy
// actions with their confirmation. One object per call id, with its own
// network client. Main thread only.

#include "calls/CallDetailRowsModel.h"
#include "calls/CallDetailText.h"
#include "calls/CopyMenuModel.h"
#include "core/APIError.h"
#include "core/Clock.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

namespace ph {
class AuthManager;
class NetworkClient;
} // namespace ph

namespace ph::calls {

class BackendCallDetail : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the calls view state")
    Q_PROPERTY(qint64 callId READ callId CONSTANT)
    Q_PROPERTY(QString headerTitle READ headerTitleText NOTIFY contentChanged)
    Q_PROPERTY(QString headerMeta READ headerMetaText NOTIFY contentChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY contentChanged)
    // "Loading call…" in place of the body: loading without any row yet.
    Q_PROPERTY(bool showsLoadingView READ showsLoadingView NOTIFY contentChanged)
    Q_PROPERTY(bool isLoadingMore READ isLoadingMore NOTIFY contentChanged)
    Q_PROPERTY(bool hasMoreTranscripts READ hasMoreTranscripts NOTIFY contentChanged)
    Q_PROPERTY(ph::calls::CallDetailRowsModel *rows READ rows CONSTANT)
    Q_PROPERTY(QVariant highlightedGuidanceId READ highlightedValue NOTIFY highlightChanged)
    Q_PROPERTY(QString copied READ copied NOTIFY copiedChanged)
    // The copy menu: [{ text, enabled, action }].
    Q_PROPERTY(ph::calls::CopyMenuModel *copyMenu READ copyMenu CONSTANT)
public:
    static constexpr int kPageSize = 50;
    static constexpr int kLastSearchedPage = 20;
    static constexpr std::chrono::milliseconds kHighlightFor {2'000};
    static constexpr std::chrono::milliseconds kHighlightDelay {300};
    static constexpr std::chrono::milliseconds kCopiedFor {1'800};

    BackendCallDetail(qint64 callId, std::optional<records::CallListItem> seed, AuthManager *session, QUrl baseUrl = {},
                      Clock &clock = Clock::shared(), CalendarContext calendar = CalendarContext::system(),
                      QObject *parent = nullptr);
    ~BackendCallDetail() override;

    // Service attachment point: the developer preview harness installs the
    // recap its fixture screens show. When the source answers (a fixture
    // screen is open), load() sends nothing and the detail shows the seed
    // with that recap (possibly none); unset, there is none.
    using FixtureRecap = std::function<std::optional<std::optional<records::CallSummary>>()>;
    static void setFixtureRecap(FixtureRecap source);

    // Sends the five requests (once).
    Q_INVOKABLE void load();

    qint64 callId() const { return m_callId; }
    const CallDetailData &data() const { return m_data; }
    QString headerTitleText() const { return headerTitle(m_data); }
    QString headerMetaText() const { return headerMeta(m_data, m_calendar); }
    bool isLoading() const { return m_isLoading; }
    bool showsLoadingView() const { return m_isLoading && !m_data.current(); }
    bool isLoadingMore() const { return m_pageInFlight.has_value(); }
    bool hasMoreTranscripts() const { return m_hasMoreTranscripts; }
    bool transcriptFailed() const { return m_transcriptFailed; }
    int transcriptPage() const { return m_transcriptPage; }
    CallDetailRowsModel *rows() const { return m_rows.get(); }
    std::optional<qint64> highlightedGuidanceId() const { return m_highlighted; }
    QString copied() const { return m_copied; }
    CopyMenuModel *copyMenu() const { return m_copyMenu.get(); }
    // The copy menu's entries as { text, action, enabled }, in menu order.
    QVariantList copyItems() const;

    // The progress row under the transcript came into view.
    Q_INVOKABLE void loadMoreTranscripts();
    // After a failed first transcript page: ask for it again.
    Q_INVOKABLE void retryTranscript();
    // Loads the whole call again once a part of it failed (the row that
    // says so offers it).
    Q_INVOKABLE void reload();
    // Highlights the guidance card of a transcript line, loading pages (up to
    // the 20th) until the line is in.
    Q_INVOKABLE void jumpToTranscriptMoment(qint64 transcriptId);
    // One of the copy menu's actions ("everything", "transcript",
    // "commitments", "covered", "summary", "followUp", "questions"); the
    // follow-up's "Copy draft" is "followUp".
    Q_INVOKABLE void copy(const QString &action);
    // Puts a non-empty text on the clipboard and confirms it for 1.8 s.
    void copyToClipboard(const QString &text, const QString &confirmation);
    QString copyText(const QString &action) const;

signals:
    void contentChanged();
    void highlightChanged();
    void copiedChanged();
    // Every transcript page applied (tests and benchmarks wait on it).
    void pageApplied(int page);
    void loadFinished();

private:
    enum Slot { CallSlot, InsightsSlot, TranscriptSlot, GuidanceSlot, RecapSlot, SlotCount };

    void applyReady();
    void applySlot(int slot);
    void requestPage(int page);
    void pageArrived(int page, const APIResult<records::CallTranscriptResponse> &reply);
    void appendLines(const QList<records::CallTranscriptMessage> &lines);
    void pumpSearch();
    void highlight(qint64 transcriptId);
    void rebuildRows();
    QList<CopyMenuModel::Entry> copyEntries() const;
    QVariant highlightedValue() const { return m_highlighted ? QVariant(*m_highlighted) : QVariant(); }

    const qint64 m_callId;
    Clock &m_clock;
    CalendarContext m_calendar;
    std::unique_ptr<NetworkClient> m_client;
    CallDetailData m_data;
    std::unique_ptr<CallDetailRowsModel> m_rows;
    std::unique_ptr<CopyMenuModel> m_copyMenu;
    bool m_started = false;
    bool m_isLoading = true;
    int m_applied = 0; // slots applied so far, in order
    std::array<std::function<void()>, SlotCount> m_ready; // replies waiting for the earlier ones
    QSet<qint64> m_lineIds;
    int m_transcriptPage = 1; // the last page applied
    bool m_hasMoreTranscripts = true;
    bool m_transcriptFailed = false;
    QStringList m_failedParts; // what did not load, besides the transcript
    std::optional<int> m_pageInFlight;
    std::optional<qint64> m_searchTarget;
    std::optional<qint64> m_highlighted;
    std::unique_ptr<Timer> m_highlightTimer;
    QString m_copied;
    std::unique_ptr<Timer> m_copiedTimer;
};

} // namespace ph::calls
