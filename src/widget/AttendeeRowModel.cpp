#include "widget/AttendeeRowModel.h"

#include "widget/MeetingCardRules.h"

namespace ph::widget {

AttendeeRowModel::AttendeeRowModel(QObject *parent)
    : QAbstractListModel(parent)
{ }

void AttendeeRowModel::setMeeting(const QVariant &meeting)
{
    m_meeting = meeting;
    const auto record = meetingFrom(meeting);
    AttendeeRows rows = record ? attendeeRows(*record) : AttendeeRows {};
    if (rows.shown != m_rows.shown || rows.overflow != m_rows.overflow) {
        beginResetModel();
        m_rows = std::move(rows);
        endResetModel();
        emit rowsChanged();
    }
    emit meetingChanged();
}

int AttendeeRowModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant AttendeeRowModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const AttendeeRow &row = m_rows.shown[index.row()];
    switch (role) {
    case AttendeeRole: return QVariant::fromValue(row.attendee);
    case IsOrganizerRole: return row.isOrganizer;
    case PositionRole: return row.position;
    default: return {};
    }
}

QHash<int, QByteArray> AttendeeRowModel::roleNames() const
{
    return {{AttendeeRole, "attendee"}, {IsOrganizerRole, "isOrganizer"}, {PositionRole, "position"}};
}

} // namespace ph::widget

#include "moc_AttendeeRowModel.cpp"
