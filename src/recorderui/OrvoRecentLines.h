#pragma once

// The newest few lines of a transcript for the expanded recorder card: a
// window over the end of the recording coordinator's lines model that keeps
// each line's own id. A new line that pushes the oldest shown one out is one
// removal at the top and one insertion at the bottom; the rows that stay are
// the same rows, so their views neither rebuild nor replay their entrance.
// However long the transcript grows, only the last `limit` rows are read.
// Main thread.

#include <QAbstractListModel>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace ph::recorderui {

class OrvoRecentLines : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role { LineIdRole = Qt::UserRole + 1, SpeakerRole, TextRole, MeRole };

    explicit OrvoRecentLines(QObject *parent = nullptr);

    // Rows with the roles "id", "speaker" ("You" or "Them") and "text".
    QAbstractItemModel *source() const { return m_source; }
    void setSource(QAbstractItemModel *source);
    int limit() const { return m_limit; }
    void setLimit(int limit);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void sourceChanged();
    void limitChanged();
    void countChanged();

private:
    struct Row
    {
        QString id;
        QString speaker; // "You" or "Them"
        QString text;
    };

    void follow();
    QList<Row> tail() const;

    QPointer<QAbstractItemModel> m_source;
    int m_limit = 4;
    int m_idRole = -1;
    int m_speakerRole = -1;
    int m_textRole = -1;
    QList<Row> m_rows;
};

// The newest four lines for QML: the window above over `source` (the
// coordinator's lines model), as `rows`. Both are plain objects here, since
// QML's tools know no item model type.
class OrvoTranscriptTail : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject *source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(QObject *rows READ rows CONSTANT)
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    explicit OrvoTranscriptTail(QObject *parent = nullptr);

    QObject *source() const { return m_rows->source(); }
    void setSource(QObject *source);
    OrvoRecentLines *rows() const { return m_rows; }
    int count() const { return m_rows->rowCount(); }

signals:
    void sourceChanged();
    void countChanged();

private:
    OrvoRecentLines *m_rows;
};

} // namespace ph::recorderui
