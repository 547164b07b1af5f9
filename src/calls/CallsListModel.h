#pragma once

// The rows the calls list shows, in list order, each with its day section:
// the filtered stored meetings and backend calls as the list draws them. A
// new page or meeting is an insert, a changed row one dataChanged, so the
// view keeps its scroll position and selection.

#include "calls/KeyedRows.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

namespace ph::calls {

struct ListRow
{
    QString id; // MeetingRow::id
    QString section; // the bucket's label
    QString title;
    QString subtitle;
    QString symbol;
    QString badge; // "Team" for backend calls
    bool local = false;
    qint64 callId = 0; // backend rows
    QString meetingId; // local rows, the UUID without braces
    bool hasSummary = false;

    friend bool operator==(const ListRow &, const ListRow &) = default;
};

class CallsListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the calls view state")
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
    PH_KEYED_ROWS_ACCESS
public:
    enum Role {
        RowIdRole = Qt::UserRole + 1,
        SectionRole,
        TitleRole,
        SubtitleRole,
        SymbolRole,
        BadgeRole,
        LocalRole,
        CallIdRole,
        MeetingIdRole,
        HasSummaryRole,
    };

    explicit CallsListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void update(QList<ListRow> rows);
    const QList<ListRow> &rows() const { return m_rows.rows(); }
    int indexOf(const QString &rowId) const;

signals:
    void countChanged();

private:
    static QString keyOf(const ListRow &row) { return row.id; }
    KeyedRows<ListRow, QString (*)(const ListRow &)> m_rows {&CallsListModel::keyOf};
};

// One menu of texts (accounts, people) with the chosen one checked.
class OptionListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the calls view state")
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
    PH_KEYED_ROWS_ACCESS
public:
    enum Role { TextRole = Qt::UserRole + 1, CheckedRole };

    struct Option
    {
        QString text;
        bool checked = false;
        friend bool operator==(const Option &, const Option &) = default;
    };

    explicit OptionListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void update(const QStringList &options, const std::optional<QString> &chosen);
    QStringList texts() const;
    // One option's values by role name, for menus that build their items.
    Q_INVOKABLE QVariantMap get(int row) const;
    // Every option as { text, checked }; optionsChanged() once per change.
    QVariantList options() const;

signals:
    void countChanged();
    void optionsChanged();

private:
    static QString keyOf(const Option &option) { return option.text; }
    KeyedRows<Option, QString (*)(const Option &)> m_rows {&OptionListModel::keyOf};
};

} // namespace ph::calls
