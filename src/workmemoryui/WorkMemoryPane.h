#pragma once

// The work memory pane's store view: the ten most recent captures with the
// rows the user opened, how many captures and bytes are kept, the search
// index's size, the refused reads, and the deletions (one capture at once,
// a range after its confirmation). Every scan and deletion runs on the
// coordinator's workers; meanwhile the pane is busy and the window stays
// live. The lists change in place when a snapshot arrives. Main thread only.

#include "workmemoryui/WorkMemoryListModels.h"
#include "workmemoryui/WorkMemoryText.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <QUuid>

#include <optional>

namespace ph::workmemory {
class WorkMemoryCoordinator;
}

namespace ph::workmemoryui {

class WorkMemoryPane : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ph::workmemoryui::WorkMemoryCaptureModel *captures READ captures CONSTANT)
    Q_PROPERTY(ph::workmemoryui::WorkMemoryRefusalModel *refusals READ refusals CONSTANT)
    // A load or a deletion is under way.
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    // A snapshot has arrived since the pane was made.
    Q_PROPERTY(bool loaded READ loaded NOTIFY snapshotChanged)
    Q_PROPERTY(int onDisk READ onDisk NOTIFY snapshotChanged)
    // "Kept on this computer": "Nothing", "2 captures, 5 KB".
    Q_PROPERTY(QString keptText READ keptText NOTIFY snapshotChanged)
    // "Search index", shown only while the index holds a byte.
    Q_PROPERTY(bool hasIndex READ hasIndex NOTIFY snapshotChanged)
    Q_PROPERTY(QString indexText READ indexText NOTIFY snapshotChanged)
    // More captures are kept than listed.
    Q_PROPERTY(bool showsFooter READ showsFooter NOTIFY snapshotChanged)
    Q_PROPERTY(QString footerText READ footerText NOTIFY snapshotChanged)
    // The range awaiting confirmation: "hour", "day", "everything" or empty.
    Q_PROPERTY(QString pendingDelete READ pendingDelete NOTIFY pendingDeleteChanged)
    Q_PROPERTY(QString confirmTitle READ confirmTitle NOTIFY pendingDeleteChanged)
    // Why the last load or deletion failed; empty otherwise.
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)
public:
    static constexpr qsizetype kListed = 10;

    explicit WorkMemoryPane(QObject *parent = nullptr);
    ~WorkMemoryPane() override;

    WorkMemoryCaptureModel *captures() const { return m_captures.get(); }
    WorkMemoryRefusalModel *refusals() const { return m_refusals.get(); }
    bool busy() const { return m_loading || m_deleting > 0; }
    bool loaded() const { return m_loaded; }
    int onDisk() const { return int(m_onDisk); }
    QString keptText() const { return WorkMemoryText::kept(m_onDisk, m_bytes); }
    bool hasIndex() const { return m_indexBytes >= 1; }
    QString indexText() const { return WorkMemoryText::byteCount(m_indexBytes); }
    bool showsFooter() const { return m_captures->count() < m_onDisk; }
    QString footerText() const { return WorkMemoryText::listedFooter(m_captures->count(), m_onDisk); }
    QString pendingDelete() const;
    QString confirmTitle() const;
    QString error() const { return m_error; }
    std::optional<DeleteRange> pendingRange() const { return m_pending; }

    // The pane came on screen: the snapshot is read again, and in the
    // expanded preview the newest capture opens.
    Q_INVOKABLE void appear();
    // Reads the store's snapshot again (one read at a time; a read asked
    // for during another follows it).
    Q_INVOKABLE void reload();
    Q_INVOKABLE void toggleExpanded(const QString &recordId);
    // Deletes one capture at once, without a confirmation.
    Q_INVOKABLE void deleteCapture(const QString &recordId);
    // A range button: the range waits for the confirmation.
    Q_INVOKABLE void askDelete(const QString &range);
    // The confirmation's Cancel, or any dismissal.
    Q_INVOKABLE void cancelDelete();
    // The confirmation's Delete.
    Q_INVOKABLE void confirmDelete();

signals:
    void busyChanged();
    void snapshotChanged();
    void pendingDeleteChanged();
    void errorChanged();

private:
    void followRefusals();
    void setError(const QString &error);
    void deletionFinished(bool ok, const QString &error);

    QPointer<workmemory::WorkMemoryCoordinator> m_coordinator;
    std::unique_ptr<WorkMemoryCaptureModel> m_captures;
    std::unique_ptr<WorkMemoryRefusalModel> m_refusals;
    qsizetype m_onDisk = 0;
    qint64 m_bytes = 0;
    qint64 m_indexBytes = 0;
    bool m_loaded = false;
    bool m_loading = false;
    bool m_reloadAgain = false;
    bool m_loadFailed = false;
    bool m_openNewest = false;
    int m_deleting = 0;
    std::optional<DeleteRange> m_pending;
    QString m_error;
};

} // namespace ph::workmemoryui
