// The coordinator's recall operations over a real store on a manual clock:
// the switch that silences them, the time a question names, the digest, the
// cached work-habit notes (cleared by a deletion, made again on a new day)
// and the screen around meetings held after the visits were first loaded.

#include "CoordinatorFixture.h"

#include <QEventLoop>
#include <QTest>

#include <atomic>

using namespace ph;
using namespace ph::workmemory;

namespace {

using Hits = WorkMemoryCoordinator::Hits;

// Makes a stored capture with a fresh id. The id also goes into the content hash, so two records
// with the same text still have different hashes.
WorkMemoryRecord record(const QString &text, const QDateTime &at, const QString &title,
                        std::optional<QString> domain = std::nullopt)
{
    WorkMemoryRecord r;
    r.id = QUuid::createUuid();
    r.capturedAt = at;
    r.bundleId = QStringLiteral("org.example.Editor");
    r.appName = QStringLiteral("Editor");
    r.windowTitle = title;
    r.domain = std::move(domain);
    r.text = text;
    r.trigger = QStringLiteral("quiet");
    r.contentHash = sha256Hex(text + r.id.toString());
    return r;
}

// Waits for one answer of an operation.
template<typename T, typename Start> T await(Start start)
{
    // For a digest or the notes T is itself an optional. The outer optional says that an answer
    // came and the inner one whether it holds any text, so an empty answer ends the wait too.
    std::optional<T> result;
    start([&result](const Expected<T, QString> &value) { result = *value; });
    // Answers may arrive through the event loop, so it is run here until the callback has filled
    // the result. There is no time limit of its own: an operation that never calls back keeps the
    // test waiting.
    while (!result)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    return *result;
}

// Adds the hooks the recall operations need to the base fixture, with the clock standing at 15:00
// UTC on 8 January 2025, and wraps each operation in a blocking call. The lambdas passed to await
// may capture by reference because await returns only after the answer.
struct Harness : ph::test::CoordinatorFixture
{
    Harness()
        : CoordinatorFixture(QDateTime(QDate(2025, 1, 8), QTime(15, 0), QTimeZone::utc()))
    {
        services.embed = [this](const WorkMemoryRecord &r) {
            return embedding.embedRecord(r);
        };
        // UTC makes the day borders and the printed hours the same on every machine.
        services.calendar = [] {
            return WorkMemoryCalendar {QTimeZone::utc(), QStringLiteral("en_US")};
        };
        // The text gives the number of visits the notes were made from, so a test can tell a fresh
        // load from a cached answer. A null string stands for notes with nothing to say.
        services.workHabits = [this](const QList<WorkMemoryDigest::Visit> &visits, const QTimeZone &) {
            ++renders;
            return habits ? QStringLiteral("%1 visits").arg(visits.size()) : QString();
        };
        // Comes last, when the hooks above are in place.
        start();
    }
    // The work-habit notes count into members of this one.
    ~Harness() { stop(); }

    // Stores a capture and its vectors under the same record. The age counts back from the manual
    // clock at the time of the call, so moving the clock afterwards makes the capture older or
    // puts it in the future.
    WorkMemoryRecord add(const QString &text, qint64 secondsAgo, const QString &title = QStringLiteral("Notes"),
                         std::optional<QString> domain = std::nullopt)
    {
        const WorkMemoryRecord r = record(text, clock.now().addSecs(-secondsAgo), title, std::move(domain));
        store->write(r);
        store->appendRecordVectors(r, embedding.embedRecord(r));
        return r;
    }

    Hits retrieve(const QString &query, std::optional<QString> scopeFrom = std::nullopt)
    {
        return await<Hits>([&](auto done) { coordinator->retrieve(query, 5, scopeFrom, nullptr, done); });
    }
    std::optional<QString> digest(const QString &question, std::optional<QString> scopeFrom = std::nullopt)
    {
        return await<std::optional<QString>>(
            [&](auto done) { coordinator->digest(question, clock.now(), scopeFrom, nullptr, done); });
    }
    std::optional<QString> notes()
    {
        return await<std::optional<QString>>([&](auto done) { coordinator->aideNotes(nullptr, done); });
    }
    WorkMemoryCoordinator::Texts screens(const QList<WorkMemoryMeetingJoin::Meeting> &meetings)
    {
        return await<WorkMemoryCoordinator::Texts>(
            [&](auto done) { coordinator->screenAroundMeetings(meetings, nullptr, done); });
    }

    // Atomic, so the count holds whichever thread runs the hook.
    std::atomic<int> renders {0};
    bool habits = true;
};

QList<QUuid> ids(const Hits &hits)
{
    QList<QUuid> result;
    for (const auto &hit : hits)
        result.append(hit.candidate.id);
    return result;
}

} // namespace

class TestWorkMemoryRecall : public QObject
{
    Q_OBJECT

private slots:
    void switchedOff()
    {
        Harness h;
        h.add(QStringLiteral("pricing for acme"), 3600);
        // Set after the capture is stored, so the empty answers below come from the switch and not
        // from an empty store.
        h.defaults.set(QStringLiteral("workMemoryEnabled"), false);
        QVERIFY(h.retrieve(QStringLiteral("pricing")).isEmpty());
        QVERIFY(!h.digest(QStringLiteral("pricing today")));
        QVERIFY(!h.notes());
        // The meeting runs from 13:58:20 to 14:08:20 and the capture stands at 14:00, inside it.
        // Only the switch keeps its screen out.
        const QDateTime start = h.clock.now().addSecs(-3700);
        QVERIFY(h.screens({{"m", "Call", start, start.addSecs(600)}}).isEmpty());
        const auto visits
            = await<WorkMemoryCoordinator::Visits>([&](auto done) { h.coordinator->derivationVisits(nullptr, done); });
        // The visits for derivation do not follow the switch: the one capture is still returned.
        QCOMPARE(visits.size(), 1);
    }

    void timeOfTheQuestion()
    {
        Harness h; // 15:00 on 8 January
        // Twenty hours before 15:00 is 19:00 on 7 January. The next two captures stand at 13:00
        // and 09:00 on the 8th, so each time phrase below picks out one of the three.
        const auto yesterday = h.add(QStringLiteral("pricing sheet for acme"), 20 * 3600);
        const auto today = h.add(QStringLiteral("pricing notes for acme"), 2 * 3600);
        const auto morning = h.add(QStringLiteral("acme pricing call prep"), 6 * 3600);
        QCOMPARE(ids(h.retrieve(QStringLiteral("acme pricing yesterday"))), QList<QUuid>({yesterday.id}));
        // The phrase is not searched: a capture that says "yesterday" is no hit.
        h.add(QStringLiteral("yesterday"), 21 * 3600);
        QCOMPARE(ids(h.retrieve(QStringLiteral("acme pricing yesterday"))), QList<QUuid>({yesterday.id}));
        // The earlier question's time when this one names none.
        QCOMPARE(ids(h.retrieve(QStringLiteral("acme pricing"), QStringLiteral("what about this morning"))),
                 QList<QUuid>({morning.id}));
        // With no time in either question, all three pricing captures match, whatever their day.
        QCOMPARE(h.retrieve(QStringLiteral("acme pricing")).size(), 3);
        // A time without a topic finds nothing, though two captures stand on that day.
        QVERIFY(h.retrieve(QStringLiteral("what about yesterday")).isEmpty());
        Q_UNUSED(today);

        // "This afternoon" asked in the morning matches nothing.
        h.clock.setNow(QDateTime(QDate(2025, 1, 8), QTime(10, 0), QTimeZone::utc()));
        // At 10:00 the afternoon has not begun. The capture at 13:00 now lies ahead of the clock
        // and must not be found either.
        QVERIFY(h.retrieve(QStringLiteral("acme pricing this afternoon")).isEmpty());
    }

    void digestOfATime()
    {
        Harness h;
        h.add(QStringLiteral("one"), 3 * 3600, QStringLiteral("Pricing sheet"));
        h.add(QStringLiteral("two"), 2 * 3600, QStringLiteral("Pricing sheet"));
        // A digest needs a time, from the question or from the earlier one; without it there is
        // none, even with captures in the store.
        QVERIFY(!h.digest(QStringLiteral("what did I do")));
        // The captures at 12:00 and 13:00 share a title and become one line, running from the
        // first to the last.
        QCOMPARE(h.digest(QStringLiteral("what did I do today")),
                 std::optional<QString>(QStringLiteral("Pricing sheet - 12:00\u201313:00, 2 captures (Editor)")));
        QCOMPARE(h.digest(QStringLiteral("and then?"), QStringLiteral("today")).has_value(), true);
    }

    void notesAreCached()
    {
        Harness h;
        h.add(QStringLiteral("one"), 7200);
        QCOMPARE(h.notes(), std::optional<QString>(QStringLiteral("1 visits")));
        h.add(QStringLiteral("two"), 1800);
        QCOMPARE(h.notes(), std::optional<QString>(QStringLiteral("1 visits")));
        QCOMPARE(h.renders.load(), 1);

        // A deletion clears the cache.
        std::optional<qsizetype> removed;
        // Removes the capture of 14:30 and keeps the one of 13:00. The text is therefore "1
        // visits" again, and only the render count shows that the notes were made anew.
        h.coordinator->deleteRange(WorkMemoryCoordinator::DeleteRange::LastHour, nullptr,
                                   [&](const auto &result) { removed = *result; });
        QTRY_VERIFY(removed);
        QCOMPARE(h.notes(), std::optional<QString>(QStringLiteral("1 visits")));
        QCOMPARE(h.renders.load(), 2);

        // The next local day makes them again from a fresh load.
        h.add(QStringLiteral("three"), 600);
        // Ten hours after 15:00 is 01:00 on 9 January. The captures of 13:00 and 14:50 are left,
        // hence two visits.
        h.clock.setNow(h.clock.now().addSecs(10 * 3600));
        QCOMPARE(h.notes(), std::optional<QString>(QStringLiteral("2 visits")));
        QCOMPARE(h.renders.load(), 3);

        // Empty notes give nothing, and are not made again.
        Harness quiet;
        // The hook reads this flag at each call, so it can be changed after the start.
        quiet.habits = false;
        QVERIFY(!quiet.notes());
        QVERIFY(!quiet.notes());
        QCOMPARE(quiet.renders.load(), 1);
    }

    void screenAroundMeetingsSinceLaunch()
    {
        Harness h;
        h.add(QStringLiteral("old"), 5 * 3600, QStringLiteral("Old notes"));
        // The seven-day visits are loaded (as the notes do at launch)...
        QVERIFY(h.notes());
        // ...and a meeting is held after that, with a capture during it.
        h.clock.setNow(h.clock.now().addSecs(2 * 3600));
        // The clock is at 17:00, so this capture stands at 16:40, within the meeting from 16:30 to
        // 16:55. It is missing from the visits loaded at 15:00 and must still be found.
        h.add(QStringLiteral("agenda"), 1200, QStringLiteral("Account plan"));
        // Taken at 16:41:40, also during the meeting, yet the shopping page is left out of the
        // expected text.
        h.add(QStringLiteral("shopping"), 1100, QStringLiteral("Cart"), QStringLiteral("www.amazon.com"));
        const QDateTime start = h.clock.now().addSecs(-1800);
        const auto texts = h.screens({{"m1", "Pipeline review", start, start.addSecs(1500)},
                                      {"m2", "Nothing around", start.addSecs(-20000), start.addSecs(-19000)}});
        // The second meeting, from 10:56:40 to 11:13:20, has no capture in it and gets no entry at
        // all, not an empty text.
        QCOMPARE(texts.size(), 1);
        QCOMPARE(texts.value("m1"), QStringLiteral("Pipeline review - 16:30\u201316:55\n  during: Account plan"));
    }
};

QTEST_GUILESS_MAIN(TestWorkMemoryRecall)
#include "tst_workmemoryrecall.moc"
