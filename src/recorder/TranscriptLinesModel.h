#pragma once

// The lines of a recording as a list for views, one row per line keyed by the
// line's own id: lines that arrive are inserted, so what is shown stays put;
// any other change (a new recording, cleared lines) resets the list.

#include "recorder/TranscriptLine.h"

#include <QAbstractListModel>
#include <QList>

namespace ph::recorder {

class TranscriptLinesModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role { IdRole = Qt::UserRole + 1, SpeakerRole, TextRole, StartMsRole, EndMsRole };

    using QAbstractListModel::QAbstractListModel;

    void setLines(const QList<TranscriptLine> &lines);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QList<TranscriptLine> m_lines;
};

} // namespace ph::recorder
