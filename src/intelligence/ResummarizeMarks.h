#pragma once

// Meetings whose summary was written from the transcript because the model
// server went away while the model was writing it. They are stored at once,
// with the extractive summary, and marked here; once the server answers
// again, re-summarising replaces their summary and clears the mark. Kept in a
// private file of its own beside the meeting store. Main thread.

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>

namespace ph::intelligence {

class ResummarizeMarks : public QObject
{
    Q_OBJECT
public:
    // The file is read once, here.
    explicit ResummarizeMarks(QString path, QObject *parent = nullptr);

    QList<QUuid> ids() const { return m_ids; }
    bool contains(const QUuid &id) const { return m_ids.contains(id); }
    // How many times the meeting was marked since this object was made: a
    // pass that re-summarises it clears the mark only when no new mark came
    // meanwhile.
    int serial(const QUuid &id) const { return m_serials.value(id); }
    // Written at once; false when the file could not be written (the mark
    // then lasts until quit).
    bool mark(const QUuid &id);
    bool unmark(const QUuid &id);

    QString path() const { return m_path; }

    // "Summaries/resummarize-pending.json" in the application's store.
    static ResummarizeMarks &shared();

signals:
    void marksChanged();

private:
    bool save();

    QString m_path;
    QList<QUuid> m_ids;
    QHash<QUuid, int> m_serials;
};

} // namespace ph::intelligence
