#pragma once

// The avatars of the meeting panel's attendee row: the first five attendees
// of a meeting, each with whether it is the organizer and its place in the
// row, and how many attendees are left out. A new meeting replaces the row.

#include "widget/MeetingRules.h"

#include <QAbstractListModel>
#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>
#include <QVariant>

namespace ph::widget {

// The model's base as QML's tools know it.
struct ItemModelForeign
{
    Q_GADGET
    QML_FOREIGN(QAbstractItemModel)
    QML_ANONYMOUS
};

class AttendeeRowModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    // The meeting, as MeetingCardRules takes it.
    Q_PROPERTY(QVariant meeting READ meeting WRITE setMeeting NOTIFY meetingChanged)
    Q_PROPERTY(int count READ count NOTIFY rowsChanged)
    Q_PROPERTY(int overflow READ overflow NOTIFY rowsChanged)

public:
    enum Role { AttendeeRole = Qt::UserRole + 1, IsOrganizerRole, PositionRole };

    explicit AttendeeRowModel(QObject *parent = nullptr);

    QVariant meeting() const { return m_meeting; }
    void setMeeting(const QVariant &meeting);
    int count() const { return int(m_rows.shown.size()); }
    int overflow() const { return m_rows.overflow; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void meetingChanged();
    void rowsChanged();

private:
    QVariant m_meeting;
    AttendeeRows m_rows;
};

} // namespace ph::widget
