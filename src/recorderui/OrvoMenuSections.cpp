/*
 * Turns the recorder's ranked items and the nudged meeting into data the menu's QML can bind to.
 * Both models compare new values with what they hold and stay silent when nothing differs, so
 * frequent refreshes do not redraw the view.
 */
#include "recorderui/OrvoMenuSections.h"

#include "recorderui/RecorderText.h"

namespace ph::recorderui {

OrvoAideItemsModel::OrvoAideItemsModel(QObject *parent)
    : QAbstractListModel(parent)
{ }

void OrvoAideItemsModel::setItems(const QList<recorder::RankedItem> &items)
{
    if (items == m_items)
        return;
    // Taken before m_items is overwritten; a change of wording alone resets the rows but leaves
    // the count unannounced.
    const bool countChanges = items.size() != m_items.size();
    beginResetModel();
    m_items = items;
    endResetModel();
    if (countChanges)
        emit countChanged();
}

int OrvoAideItemsModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: rows have no children, so a valid parent gets 0.
    return parent.isValid() ? 0 : int(m_items.size());
}

QVariant OrvoAideItemsModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const recorder::RankedItem &item = m_items.at(index.row());
    switch (role) {
    case TextRole: return item.text;
    case EvidenceRole: return item.evidence;
    default: return {};
    }
}

QHash<int, QByteArray> OrvoAideItemsModel::roleNames() const
{
    return {{TextRole, "text"}, {EvidenceRole, "evidence"}};
}

// The row model is a child of this object and is never replaced, only refilled, so the pointer QML
// reads stays valid as long as this object does.
OrvoNextMeetingModel::OrvoNextMeetingModel(QObject *parent)
    : QObject(parent)
    , m_threadRows(new design::TextRowsModel(this))
{ }

QList<recorder::OrvoThread> OrvoNextMeetingModel::openThreads(const recorder::OrvoBrief &brief)
{
    QList<recorder::OrvoThread> open;
    for (const recorder::OrvoThread &thread : brief.openThreads) {
        if (thread.state == recorder::OrvoThread::State::Open)
            open.append(thread);
    }
    return open;
}

QString OrvoNextMeetingModel::headerFor(const recorder::OrvoNudge &nudge, const QDateTime &now)
{
    // Both values go into one arg() call, so a company name that itself contains "%2" is not
    // filled in by the minutes.
    return QStringLiteral("Next: %1 in %2 min")
        .arg(nudge.companyName, QString::number(RecorderText::minutesUntil(nudge.startsAt, now)));
}

void OrvoNextMeetingModel::show(const std::optional<recorder::OrvoNudge> &nudge, const QDateTime &now)
{
    bool shown = false;
    QString header;
    QString meetingCount;
    QStringList threads;
    QString recap;
    // Without a nudge the values stay empty, which also clears what an earlier meeting left
    // behind.
    if (nudge) {
        shown = true;
        header = headerFor(*nudge, now);
        meetingCount = RecorderText::ordinal(nudge->brief.meetingOrdinal) + QStringLiteral(" meeting");
        for (const recorder::OrvoThread &thread : openThreads(nudge->brief)) {
            // The limit counts open threads only: with one closed and three open, the first two
            // open ones are shown.
            if (threads.size() == kMaxThreads)
                break;
            threads.append(thread.text);
        }
        if (!nudge->brief.lastRecap.isEmpty())
            recap = nudge->brief.lastRecap.first();
    }
    // The header holds the minutes, so passing from 14 to 13 min counts as a change even for the
    // same meeting.
    if (shown == m_shown && header == m_header && meetingCount == m_meetingCount && threads == m_threads
        && recap == m_recap)
        return;
    m_shown = shown;
    m_header = header;
    m_meetingCount = meetingCount;
    m_threads = threads;
    // Refilled before changed() goes out, so listeners find the rows and the other values in step.
    m_threadRows->setTexts(m_threads);
    m_recap = recap;
    emit changed();
}

} // namespace ph::recorderui

#include "moc_OrvoMenuSections.cpp"
