#pragma once

// A valid and busy calendar as a desktop calendar exports it: `perDay`
// meetings on each of `days` days from `first`, spread evenly over the day
// (so some are always running or next), half an hour each, in a time zone
// the file carries, with a description, a conference link, an organizer and
// three attendees: about 680 bytes a meeting. 45,000 meetings over 30 days
// make a file of some 30 MB, 8,000 one of some 5.4 MB.

#include <QByteArray>
#include <QDate>
#include <QFile>
#include <QString>

namespace ph::test {

inline QByteArray busyCalendar(const QDate &first, int days, int perDay)
{
    QByteArray text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Parleyhound tests//Busy calendar//EN\r\n"
                      "BEGIN:VTIMEZONE\r\nTZID:Europe/Berlin\r\n"
                      "BEGIN:DAYLIGHT\r\nTZOFFSETFROM:+0100\r\nTZOFFSETTO:+0200\r\nTZNAME:CEST\r\n"
                      "DTSTART:19700329T020000\r\nRRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU\r\nEND:DAYLIGHT\r\n"
                      "BEGIN:STANDARD\r\nTZOFFSETFROM:+0200\r\nTZOFFSETTO:+0100\r\nTZNAME:CET\r\n"
                      "DTSTART:19701025T030000\r\nRRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU\r\nEND:STANDARD\r\n"
                      "END:VTIMEZONE\r\n";
    text.reserve(qsizetype(days) * perDay * 700);
    const auto stamp = [](const QDateTime &moment) {
        return moment.toString(QStringLiteral("yyyyMMdd'T'HHmmss")).toLatin1();
    };
    for (int day = 0; day < days; ++day) {
        const QDateTime midnight(first.addDays(day), QTime(0, 0), Qt::UTC);
        for (int i = 0; i < perDay; ++i) {
            const QByteArray n = QByteArray::number(qint64(day) * perDay + i);
            const QDateTime start = midnight.addSecs(qint64(i) * 86'400 / perDay / 60 * 60);
            text += "BEGIN:VEVENT\r\nUID:busy-" + n + "@calendar.example\r\nDTSTAMP:20250101T000000Z\r\n"
                + "DTSTART;TZID=Europe/Berlin:" + stamp(start)
                + "\r\nDTEND;TZID=Europe/Berlin:" + stamp(start.addSecs(1800)) + "\r\nSUMMARY:Pipeline review " + n
                + " with Northwind Traders\r\nDESCRIPTION:Agenda: pricing\\, the rollout plan and next steps. "
                + "Join: https://zoom.us/j/9" + n + "\r\nLOCATION:https://zoom.us/j/9" + n
                + "\r\nORGANIZER;CN=Dana Lee:mailto:dana.lee@seller.example\r\n"
                + "ATTENDEE;CN=Dana Lee;ROLE=CHAIR;PARTSTAT=ACCEPTED:mailto:dana.lee@seller.example\r\n"
                + "ATTENDEE;CN=Sam Ortiz;PARTSTAT=NEEDS-ACTION;RSVP=TRUE:mailto:sam.ortiz@customer.example\r\n"
                + "ATTENDEE;CN=Kim Novak;PARTSTAT=TENTATIVE:mailto:kim.novak@customer.example\r\n"
                + "STATUS:CONFIRMED\r\nEND:VEVENT\r\n";
        }
    }
    return text + "END:VCALENDAR\r\n";
}

// Writes busyCalendar() to `path`; whether it was written whole.
inline bool writeBusyCalendar(const QString &path, const QDate &first, int days, int perDay)
{
    const QByteArray text = busyCalendar(first, days, perDay);
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size() && file.flush();
}

} // namespace ph::test
