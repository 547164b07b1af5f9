#pragma once

// The two lists of the work memory pane: the most recent captures, each
// with its redaction chips and whether its row is open, and the reads that
// were refused. Both are filled from snapshots the pane loads off the GUI
// thread; a new snapshot changes only the rows that differ.

#include "design/TextRowsModel.h"
#include "workmemory/WorkMemoryRecord.h"
#include "workmemory/WorkMemoryRefusalLog.h"

#include <QAbstractListModel>
#include <QList>
#include <QSet>
#include <QtQml/qqmlregistration.h>
#include <QUuid>

#include <memory>
#include <vector>

namespace ph::workmemoryui {

class WorkMemoryCaptureModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the work memory pane")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role {
        RecordIdRole = Qt::UserRole + 1,
        TitleRole, // the window's title, else the application's name
        AppNameRole,
        CharactersRole, // "12 characters"
        DomainRole, // empty without one
        TextRole,
        RedactionsRole, // a TextRowsModel of the chips' labels
        TimeRole, // the capture's time of day
        CapturedOnRole, // "Captured on focus"
        ExpandedRole,
    };

    explicit WorkMemoryCaptureModel(QObject *parent = nullptr);
    ~WorkMemoryCaptureModel() override;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_rows.size()); }
    // The records, newest first. Rows are matched by id: a record gone is
    // removed, a new one inserted, one whose content changed updated.
    void setRecords(const QList<workmemory::WorkMemoryRecord> &records);
    QList<workmemory::WorkMemoryRecord> records() const;
    // The open rows' ids; ids of records not listed are kept for later.
    void setExpanded(const QSet<QUuid> &ids);
    const QSet<QUuid> &expanded() const { return m_expanded; }

signals:
    void countChanged();

private:
    struct Row
    {
        workmemory::WorkMemoryRecord record;
        std::unique_ptr<design::TextRowsModel> chips;
    };
    Row makeRow(const workmemory::WorkMemoryRecord &record);
    qsizetype rowOf(const QUuid &id) const;

    std::vector<Row> m_rows;
    QSet<QUuid> m_expanded;
};

class WorkMemoryRefusalModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the work memory pane")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    static constexpr qsizetype kShown = 12;

    enum Role { AppNameRole = Qt::UserRole + 1, ExplanationRole, TimeRole };

    explicit WorkMemoryRefusalModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_items.size()); }
    // The log's items, newest first; the first 12 are kept.
    void setItems(const QList<workmemory::WorkMemoryRefusal> &items);
    const QList<workmemory::WorkMemoryRefusal> &items() const { return m_items; }

signals:
    void countChanged();

private:
    QList<workmemory::WorkMemoryRefusal> m_items;
};

} // namespace ph::workmemoryui
