// Writes the tests' busy calendar to a file, for measuring the application
// over it by hand: busy_calendar <file.ics> <days> <meetings a day> [first
// day, yyyy-MM-dd; ten days ago when not given].

#include "support/BusyCalendar.h"

#include <QDate>
#include <QString>

#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s <file.ics> <days> <meetings a day> [first day yyyy-MM-dd]\n", argv[0]);
        return 2;
    }
    const QDate first = argc > 4 ? QDate::fromString(QString::fromLocal8Bit(argv[4]), Qt::ISODate)
                                 : QDate::currentDate().addDays(-10);
    if (!first.isValid()) {
        std::fprintf(stderr, "the first day is no date\n");
        return 2;
    }
    return ph::test::writeBusyCalendar(QString::fromLocal8Bit(argv[1]), first, std::atoi(argv[2]), std::atoi(argv[3]))
        ? 0
        : 1;
}
