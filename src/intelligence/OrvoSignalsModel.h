#pragma once

// The chips of a running recording as a list for views: at most two rows,
// the competitor named first, then the price. It follows a list of transcript
// lines (the recording coordinator's `lines`) and a competitor list, and
// reads each new line once: only the lines that arrive are searched, so a
// long meeting costs no rescans. A reset of the lines or new competitors
// start over. Main thread.

#include "intelligence/OrvoSignal.h"

#include <QAbstractListModel>
#include <QPointer>

namespace ph::recorder {
class OrvoTranscriptionCoordinator;
}

namespace ph::intelligence {

class OrvoSignalsModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role { IdRole = Qt::UserRole + 1, KindRole, TextRole };

    explicit OrvoSignalsModel(QObject *parent = nullptr);

    // The coordinator's one model, made on first use as its child, following
    // its lines and its session's competitors.
    static OrvoSignalsModel &of(recorder::OrvoTranscriptionCoordinator &coordinator);

    // Follows these lines (rows with TranscriptLinesModel's text role); none
    // clears the signals.
    void setLines(QAbstractItemModel *lines);
    void setCompetitors(const QStringList &competitors);
    QStringList competitors() const { return m_competitors; }

    QList<OrvoSignal> signalList() const { return m_signals; }
    int count() const { return int(m_signals.size()); }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();

private:
    void rescan();
    void appendRows(int first, int last);
    void appendText(const QString &text);
    void publish();
    void setRow(int row, const std::optional<OrvoSignal> &before, const std::optional<OrvoSignal> &after);

    QPointer<QAbstractItemModel> m_lines;
    QStringList m_competitors;
    QStringList m_needles; // the competitors as matched

    // What the lines said so far.
    int m_lineCount = 0;
    QString m_joined; // the texts joined with single spaces
    QString m_haystack; // the same without spaces, lower case
    int m_competitor = -1; // the first listed competitor named, or -1
    qsizetype m_priceAt = -1; // where the first price starts in m_joined, or -1
    QString m_price;

    QList<OrvoSignal> m_signals;
};

} // namespace ph::intelligence
