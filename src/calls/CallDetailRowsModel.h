#pragma once

// The rows of a backend call's detail for one lazy ListView: the loading
// line, the sections (commitments, what mattered, questions, coverage,
// follow-up), the transcript label, the transcript lines with their guidance
// cards, and the row under the transcript (more to load, nothing captured, or
// a failed load). Transcript pages arrive as inserted rows.

#include "calls/KeyedRows.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>
#include <QVariantList>

namespace ph::calls {

struct DetailRow
{
    QString key; // "whatMattered", "line-12", "guidance-12", ...
    QString kind; // loading, commitments, section, questions, covered, followUp, transcriptLabel,
                  // line, guidance, more, noTranscript, transcriptFailed, partsFailed
    QString title;
    QString text;
    QVariantList items;
    QString speaker; // lines that start a turn
    bool startsTurn = false;
    bool isUser = false;
    bool highlighted = false;
    qint64 lineId = 0;

    friend bool operator==(const DetailRow &, const DetailRow &) = default;
};

class CallDetailRowsModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by a backend call's detail")
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
    PH_KEYED_ROWS_ACCESS
public:
    enum Role {
        KeyRole = Qt::UserRole + 1,
        KindRole,
        TitleRole,
        TextRole,
        ItemsRole,
        SpeakerRole,
        StartsTurnRole,
        IsUserRole,
        HighlightedRole,
        LineIdRole,
    };

    explicit CallDetailRowsModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void update(QList<DetailRow> rows);
    const QList<DetailRow> &rows() const { return m_rows.rows(); }
    Q_INVOKABLE int indexOfKey(const QString &key) const;

signals:
    void countChanged();

private:
    static QString keyOf(const DetailRow &row) { return row.key; }
    KeyedRows<DetailRow, QString (*)(const DetailRow &)> m_rows {&CallDetailRowsModel::keyOf};
};

} // namespace ph::calls
