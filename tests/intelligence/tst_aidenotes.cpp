// Work-habit notes: which keys are noted (class, thresholds, keys from sites
// or cleaned window titles), their order, and the rendered block.

#include "intelligence/AideNotes.h"

#include <QTest>

using namespace ph::intelligence;
using ph::workmemory::WorkMemoryDigest;
using Visit = WorkMemoryDigest::Visit;
using Visits = QList<Visit>;
using Notes = QList<AideNotes::Note>;

namespace {

QDateTime dayAt(int day, int hour = 10, int minute = 0)
{
    return QDateTime(QDate(2025, 3, day), QTime(hour, minute), Qt::UTC);
}

Visit site(int day, const QString &domain, int represents, const QString &app = QStringLiteral("Firefox"))
{
    return Visit {dayAt(day), app, QStringLiteral("Some page"), domain, represents};
}

Visit window(int day, const QString &app, const QString &title, int represents,
             std::optional<QString> domain = std::nullopt)
{
    return Visit {dayAt(day), app, title, std::move(domain), represents};
}

// An expected note as tally() should build it: kind Observed, and evidence that gives distinct
// days first and summed captures second.
AideNotes::Note note(const QString &text, int days, int captures)
{
    return {text, AideNotes::Note::Kind::Observed, QStringLiteral("%1 days, %2 captures").arg(days).arg(captures)};
}

// `captures` spread evenly over `days` days from the first of the month.
Visits spread(const QString &domain, int days, int captures)
{
    Visits visits;
    // One visit a day, with the remainder going to the first days: 19 captures over 5 days become
    // 4, 4, 4, 4 and 3.
    for (int d = 0; d < days; ++d)
        visits.append(site(1 + d, domain, captures / days + (d < captures % days ? 1 : 0)));
    return visits;
}

} // namespace

// Must stay at global scope, because the macro specialises a template in Qt's own namespace.
Q_DECLARE_METATYPE(AideNotes::Note)

class TestAideNotes : public QObject
{
    Q_OBJECT

private slots:
    void tally_data()
    {
        // The column names and types here must agree with the QFETCH lines in tally(), which look
        // the values up by name when the test runs.
        QTest::addColumn<Visits>("visits");
        QTest::addColumn<QTimeZone>("zone");
        QTest::addColumn<Notes>("notes");
        const QTimeZone utc(Qt::UTC);

        QTest::newRow("no visits") << Visits() << utc << Notes();
        // Every key here has at least 60 captures on two or more days, well past both thresholds,
        // so its class alone keeps it out.
        QTest::newRow("personal, ambient and unclassified never count")
            << spread("www.youtube.com", 3, 60) + spread("www.amazon.com", 3, 60) + spread("crm.example", 3, 60)
                + Visits {window(1, "Spotify", "Focus", 40), window(2, "Spotify", "Focus", 40)}
            << utc << Notes();
        // One capture short. The five days are more than enough, so this row pins the capture
        // threshold by itself.
        QTest::newRow("19 captures over five days") << spread("app.hubspot.com", 5, 19) << utc << Notes();
        // Exactly 20 captures on exactly 2 days, 10 on each, so both lower bounds are inclusive.
        QTest::newRow("20 captures over two days")
            << spread("app.hubspot.com", 2, 20) << utc << Notes {note("app.hubspot.com (deal evidence)", 2, 20)};
        // Many captures do not make up for a missing second day.
        QTest::newRow("100 captures on one day") << spread("app.hubspot.com", 1, 100) << utc << Notes();
        // Each spelling brings 10 captures on one day. The note appears only if the trimmed and
        // the plain domain are summed under one key.
        QTest::newRow("domain trimmed of blanks")
            << Visits {site(1, " app.slack.com\t", 10), site(2, "app.slack.com", 10)} << utc
            << Notes {note("app.slack.com (conversation)", 2, 20)};
        // The placeholder domain is not used as a key. The first title loses its item count,
        // matches the second, and 10 + 10 reaches the threshold.
        QTest::newRow("newtab is keyed by the window title")
            << Visits {window(1, "Slack", "Pipeline - 3 new items", 10, "newtab"), window(2, "Slack", "Pipeline", 10)}
            << utc << Notes {note("Pipeline (conversation)", 2, 20)};
        // Four titles with 5 captures each: all of them must clean to the same key, since any
        // three would stop at 15.
        QTest::newRow("titles that differ only in noise share a key")
            << Visits {window(1, "Slack", "\u25d0 Acme deal", 5), window(1, "Slack", "Acme deal - Audio playing", 5),
                       window(2, "Slack", "Acme deal - Google Chrome - Work", 5), window(2, "Slack", "!! Acme deal", 5)}
            << utc << Notes {note("Acme deal (conversation)", 2, 20)};
        // 90 captures on three days would pass both thresholds, but each title cleans to nothing
        // and so leaves no key to note.
        QTest::newRow("an empty key is passed over")
            << Visits {window(1, "Slack", " - ", 30), window(2, "Slack", "\u25d0", 30), window(3, "Slack", {}, 30)}
            << utc << Notes();
        Visits zeros;
        // Visits alternate between day 1 and day 2. Counted as one each, the 20 zeros give 20
        // captures over 2 days; taken literally they would sum to 0.
        for (int i = 0; i < 20; ++i)
            zeros.append(site(1 + i % 2, "en.wikipedia.org", 0));
        QTest::newRow("represents 0 counts as one")
            << zeros << utc << Notes {note("en.wikipedia.org (learning)", 2, 20)};
        // Each application was seen on one day only. Both fall in the same class, so the shared
        // title joins them into 2 days and 15 + 15 captures.
        QTest::newRow("a title key over two applications")
            << Visits {window(1, "Microsoft Teams", "Acme deal", 15), window(2, "Slack", "Acme deal", 15)} << utc
            << Notes {note("Acme deal (conversation)", 2, 30)};
        // The key with fewer days is listed first in the input, so the expected order cannot come
        // from input order.
        QTest::newRow("equal captures: more days first")
            << spread("app.hubspot.com", 2, 30) + spread("app.slack.com", 3, 30) << utc
            << Notes {note("app.slack.com (conversation)", 3, 30), note("app.hubspot.com (deal evidence)", 2, 30)};
        Visits seven;
        const QStringList domains {"app.hubspot.com", "app.slack.com", "en.wikipedia.org", "stackoverflow.com",
                                   "zoom.us",         "gong.io",       "notion.so"};
        // Captures rise from 40 to 100 in steps of 10, each total split over two days. The first
        // domain, with 40, passes the thresholds but is cut as the seventh, and the rest come out
        // in reverse.
        for (int i = 0; i < domains.size(); ++i)
            seven += spread(domains.at(i), 2, 40 + 10 * i);
        QTest::newRow("seven keys: the six with most captures")
            << seven << utc
            << Notes {note("notion.so (learning)", 2, 100),       note("gong.io (deal evidence)", 2, 90),
                      note("zoom.us (conversation)", 2, 80),      note("stackoverflow.com (learning)", 2, 70),
                      note("en.wikipedia.org (learning)", 2, 60), note("app.slack.com (conversation)", 2, 50)};
        // One hour apart, on either side of midnight in UTC.
        const Visits aroundMidnight {Visit {dayAt(1, 23, 30), "Firefox", {}, "app.hubspot.com", 10},
                                     Visit {dayAt(2, 0, 30), "Firefox", {}, "app.hubspot.com", 10}};
        QTest::newRow("days in the given zone: two")
            << aroundMidnight << utc << Notes {note("app.hubspot.com (deal evidence)", 2, 20)};
        // Two hours ahead of UTC the visits fall at 01:30 and 02:30 on the same date. That leaves
        // one day, which is below the minimum of two.
        QTest::newRow("days in the given zone: one") << aroundMidnight << QTimeZone(2 * 3600) << Notes();
    }

    void tally()
    {
        QFETCH(Visits, visits);
        QFETCH(QTimeZone, zone);
        QFETCH(Notes, notes);
        QCOMPARE(AideNotes::tally(visits, zone), notes);
    }

    void cleanedTitles_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("cleaned");
        QTest::newRow("terminal size") << QStringLiteral("vim notes.txt \u2014 80\u00d724") << "vim notes.txt";
        // The warning contains a separator of its own, so both trailing parts must go, not just
        // the last one.
        QTest::newRow("memory warning") << QStringLiteral("Inbox - High memory usage - 1.2 GB") << "Inbox";
        QTest::newRow("camera status") << QStringLiteral("Call - Camera and microphone recording") << "Call";
        // The marker glyph inside the last part is what condemns it; the cut is made at the dash
        // before it.
        QTest::newRow("marked suffix") << QStringLiteral("Doc \u2014 Notes \u25c2 side") << "Doc";
        QTest::newRow("star marker") << QStringLiteral("* Draft") << "Draft";
        // The leading glyph goes, and the middle dot with the blanks around it shrinks to a single
        // space.
        QTest::newRow("status glyphs and spaces") << QStringLiteral("\u2733  Build \u00b7 log") << "Build log";
        QTest::newRow("dashes trimmed") << QStringLiteral(" \u2014 Title - ") << "Title";
    }

    void cleanedTitles()
    {
        QFETCH(QString, title);
        QFETCH(QString, cleaned);
        QCOMPARE(AideNotes::cleanedWindowTitle(title), cleaned);
    }

    void render()
    {
        // Without notes there is no heading either, so the result is empty.
        QCOMPARE(AideNotes::render({}), QString());
        // The second note is Stated but gets the same kind of bullet as the Observed one: the
        // block does not show the kind. The text ends without a line break.
        QCOMPARE(AideNotes::render({note("app.hubspot.com (deal evidence)", 2, 20),
                                    {"Pipeline (conversation)", AideNotes::Note::Kind::Stated, "3 days, 40 captures"}}),
                 QStringLiteral("How this seller works, observed from their own screen activity.\n"
                                "These are observations with their evidence, not preferences the seller stated,\n"
                                "and not a judgement of performance. Personal activity is excluded by design.\n"
                                "\u2022 app.hubspot.com (deal evidence) - 2 days, 20 captures\n"
                                "\u2022 Pipeline (conversation) - 3 days, 40 captures"));
        QCOMPARE(AideNotes::Note::kindText(AideNotes::Note::Kind::Stated), QStringLiteral("stated"));
    }
};

// Runs with a QCoreApplication, so no display is needed. The .moc include must follow because the
// Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestAideNotes)
#include "tst_aidenotes.moc"
