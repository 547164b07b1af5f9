// The meetings recorded on this computer as the calls list reads them: the
// recorder's history store behind the list's meeting source.

#include "calls/CallsViewState.h"
#include "calls/MeetingsRouter.h"
#include "calls/StoredMeetingSource.h"
#include "core/Clock.h"
#include "platform/UserDefaults.h"
#include "recorder/OrvoHistoryStore.h"
#include "recorder/OrvoStores.h"
#include "recorder/OrvoTranscriptFormatter.h"
#include "support/ReadOnlyFolder.h"

#include <QAbstractItemModelTester>
#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace ph;
using namespace ph::calls;
using namespace ph::recorder;
namespace Formatter = ph::recorder::OrvoTranscriptFormatter;

namespace {

// Saves real meetings through the recorder's history store into a temporary folder, then checks
// what the calls list makes of them. Data runs from the store through StoredMeetingSource into
// CallsViewState and its row model. Copy and delete requests run back the other way by row id.
// Each test starts from the same two meetings, rebuilt by init(), and compares the list either
// with fixed texts or with what the recorder's own formatter and search return. The clock,
// calendar and settings are fixed as well, so section names and footers do not depend on the
// machine.
const QDateTime kNow = QDateTime(QDate(2026, 3, 18), QTime(12, 0), QTimeZone::utc());

// Builds a meeting of 187 seconds under a fresh random id, so two calls with equal arguments still
// give two meetings. Both fixture meetings get these same two transcript lines, which is why a
// search for a transcript word finds both, while source, summary and company tell them apart.
OrvoMeeting recorded(const QDateTime &start, const QString &source, std::optional<OrvoSummary> summary = {},
                     std::optional<OrvoCompany> company = {})
{
    const QUuid id = QUuid::createUuid();
    return OrvoMeeting::make(
        id, start, start.addSecs(187), 187, source,
        {TranscriptLine::make(TranscriptLine::Speaker::Me, QStringLiteral("We can ship the pilot next week"),
                              start.addSecs(2)),
         TranscriptLine::make(TranscriptLine::Speaker::Them, QStringLiteral("Send the kubernetes sizing"),
                              start.addSecs(9), std::nullopt, std::nullopt, QStringLiteral("S1"))},
        std::move(summary), std::nullopt, std::nullopt, std::move(company));
}

// The headline, the bullet and the action items share no searched phrase, so a search hit shows
// which field was read. The two people sit on opposite sides, which lets a test see that both
// sides end up in the list's people.
OrvoSummary summaryOf(QList<OrvoSummary::ActionItem> items)
{
    return OrvoSummary {QStringLiteral("Pilot scope"),
                        {QStringLiteral("Pricing: agreed on the seat price")},
                        std::move(items),
                        std::nullopt,
                        QStringLiteral("on-device AI"),
                        std::nullopt,
                        QList<OrvoSummary::Person> {
                            {QStringLiteral("Ana Ruiz"), std::nullopt, OrvoSummary::Person::Side::Theirs, std::nullopt},
                            {QStringLiteral("Sam"), std::nullopt, OrvoSummary::Person::Side::Ours, std::nullopt}},
                        std::nullopt};
}

} // namespace

class StoredMeetingsTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // The stores are declared before the source built on them, so they would also be destroyed
    // after it if cleanup() had not already run.
    QString m_meetings;
    std::unique_ptr<OrvoHistoryStore> m_store;
    std::unique_ptr<OrvoDictionaryStore> m_dictionary;
    std::unique_ptr<StoredMeetingSource> m_source;
    OrvoMeeting m_pilot; // today, with a summary and two action items
    OrvoMeeting m_plain; // two days ago, without summary

    // The list over the store, as the application builds it.
    struct List
    {
        // The order of these members matters: the state is handed the clock and the defaults and
        // so has to go before them, while the tester needs the state's row model at construction
        // and has to go before the state. C++ destroys members in reverse order of declaration.
        ManualClock clock {kNow};
        platform::UserDefaults defaults {platform::UserDefaults::memoryStore()};
        CallsViewState state;
        // Watches the row model for as long as the list lives and turns a broken model signal or
        // index into a test failure, even where a test compares only the resulting rows.
        QAbstractItemModelTester tester;

        explicit List(MeetingSource &source)
            : tester(state.rows(), QAbstractItemModelTester::FailureReportingMode::QtTest)
        {
            state.setClock(clock);
            state.setCalendar({QTimeZone::utc(), QLocale(QStringLiteral("en_GB"))});
            state.setUserDefaults(&defaults);
            // Set last, when clock, calendar and defaults are in place, so rows made from the
            // source can be sorted into days by the fixed time.
            state.setMeetingSource(&source);
        }
        // Reads one role from top to bottom of the model, so a comparison covers the order and the
        // number of rows as well as their values.
        QStringList rows(int role) const
        {
            QStringList values;
            for (int i = 0; i < state.rows()->rowCount(); ++i)
                values << state.rows()->data(state.rows()->index(i), role).toString();
            return values;
        }
    };

    // Repeats the list's id format: the prefix, then the UUID without braces and in capitals. Qt
    // writes UUIDs in lower case, so without toUpper() no row would be found.
    QString rowId(const OrvoMeeting &meeting) const
    {
        return QStringLiteral("local-") + meeting.id.toString(QUuid::WithoutBraces).toUpper();
    }

private slots:
    // Qt Test runs this before each test function and again before each data row, so a search row
    // never sees what another row left behind.
    void init()
    {
        // The router is one instance for the whole process and would otherwise carry state from
        // one test into the next.
        MeetingsRouter::instance().clear();
        // Has to come before the removal: path() is empty when the folder could not be created,
        // and a QDir on an empty path means the current directory.
        QVERIFY(m_dir.isValid());
        // Removes the folder itself along with its contents, so the saves below also show that the
        // store creates the folders it needs.
        QDir(m_dir.path()).removeRecursively();
        m_meetings = m_dir.filePath(QStringLiteral("Meetings"));
        m_store = std::make_unique<OrvoHistoryStore>(m_meetings);
        m_dictionary = std::make_unique<OrvoDictionaryStore>(m_dir.path());
        m_pilot = recorded(
            kNow.addSecs(-3600), QStringLiteral("Zoom"),
            summaryOf({OrvoSummary::ActionItem::make(QStringLiteral("Send the deck"), QStringLiteral("Sam"),
                                                     QStringLiteral("Friday")),
                       OrvoSummary::ActionItem::make(QStringLiteral("Book the demo"), std::nullopt, std::nullopt)}),
            OrvoCompany {QStringLiteral("ruvu.com"), QStringLiteral("Ruvu")});
        m_plain = recorded(kNow.addDays(-2), QStringLiteral("Google Meet"));
        // The older meeting is saved first, yet the tests expect the pilot at index 0: the order
        // comes from the start times and not from the order of saving.
        QVERIFY(m_store->save(m_plain));
        QVERIFY(m_store->save(m_pilot));
        m_source = std::make_unique<StoredMeetingSource>(*m_store, *m_dictionary);
    }

    // Releases in the reverse order of construction, the source before the two stores it was built
    // on.
    void cleanup()
    {
        m_source.reset();
        m_dictionary.reset();
        m_store.reset();
    }

    void meetingsAsTheListReadsThem()
    {
        const QList<LocalMeeting> meetings = m_source->meetings();
        // Guards the at() calls below, which need both indexes to exist; a failing QCOMPARE leaves
        // the function here.
        QCOMPARE(meetings.size(), 2);
        const LocalMeeting &pilot = meetings.at(0);
        QCOMPARE(pilot.id, m_pilot.id);
        QCOMPARE(pilot.startedAt, m_pilot.startedAt);
        QCOMPARE(pilot.companyName, std::optional(QStringLiteral("Ruvu")));
        QCOMPARE(pilot.people, QStringList({QStringLiteral("Ana Ruiz"), QStringLiteral("Sam")}));
        QCOMPARE(pilot.title, m_pilot.displayTitle());
        // 187 seconds are 3 minutes and 7 seconds, with the seconds padded to two digits.
        QCOMPARE(pilot.durationText, QStringLiteral("3m 07s"));
        QCOMPARE(pilot.actionItemCount, 2);
        QVERIFY(pilot.hasSummary);
        const LocalMeeting &plain = meetings.at(1);
        QCOMPARE(plain.id, m_plain.id);
        QCOMPARE(plain.companyName, std::nullopt);
        QVERIFY(plain.people.isEmpty());
        QVERIFY(!plain.hasSummary);
        QCOMPARE(plain.actionItemCount, 0);
    }

    // The list finds a stored meeting exactly where the recorder's own
    // search does: source, bullets, action items, transcript lines.
    void searchMatchesTheRecorders_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("pilot");
        QTest::addColumn<bool>("plain");
        QTest::newRow("empty") << QString() << true << true;
        QTest::newRow("source") << " zoom " << true << false;
        QTest::newRow("bullet") << "SEAT PRICE" << true << false;
        QTest::newRow("action item owner as written") << "sam: send" << true << false;
        QTest::newRow("action item due") << "(due friday)" << true << false;
        QTest::newRow("transcript line") << "kubernetes" << true << true;
        QTest::newRow("company is not searched") << "ruvu" << false << false;
        QTest::newRow("headline is not searched") << "pilot scope" << false << false;
    }

    // One expectation is held against both the list's matches() and the recorder's, so a change to
    // either search alone fails here.
    void searchMatchesTheRecorders()
    {
        QFETCH(QString, query);
        QFETCH(bool, pilot);
        QFETCH(bool, plain);
        const QList<LocalMeeting> meetings = m_source->meetings();
        QCOMPARE(meetings.at(0).matches(query), pilot);
        QCOMPARE(meetings.at(1).matches(query), plain);
        QCOMPARE(m_pilot.matches(query), pilot);
        QCOMPARE(m_plain.matches(query), plain);
    }

    // A meeting the recorder stores while the list is open appears under its
    // day; one removed elsewhere goes.
    void theListFollowsTheStore()
    {
        List list(*m_source);
        QCOMPARE(list.rows(CallsListModel::RowIdRole), QStringList({rowId(m_pilot), rowId(m_plain)}));
        QCOMPARE(list.rows(CallsListModel::SectionRole), QStringList({"Today", "Last 7 days"}));

        // Attached after the list is built, so it counts only the signal from the save below. No
        // event loop runs before the comparisons: signal and rows have to be up to date when
        // save() returns.
        QSignalSpy changed(m_source.get(), &MeetingSource::meetingsChanged);
        // Starts on 17 March, between the other two, so its row has to be inserted in the middle
        // under a section of its own.
        const OrvoMeeting yesterday = recorded(kNow.addDays(-1), QStringLiteral("Teams"));
        QVERIFY(m_store->save(yesterday));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(list.rows(CallsListModel::RowIdRole), QStringList({rowId(m_pilot), rowId(yesterday), rowId(m_plain)}));
        QCOMPARE(list.rows(CallsListModel::SectionRole), QStringList({"Today", "Yesterday", "Last 7 days"}));

        QVERIFY(m_store->remove(m_plain.id));
        QCOMPARE(list.rows(CallsListModel::RowIdRole), QStringList({rowId(m_pilot), rowId(yesterday)}));
    }

    // The copies are the recorder's texts: the transcript with the user's
    // corrections as they stand now, the summary export, the footer by the
    // setting.
    void copiesUseTheRecordersTexts()
    {
        List list(*m_source);
        // With no dictionary entries the text keeps the lower-case word, which gives the later
        // correction something to change.
        QCOMPARE(m_source->transcriptText(m_pilot.id), Formatter::transcriptText(m_pilot, {}));
        QVERIFY(m_source->transcriptText(m_pilot.id).contains(QStringLiteral("kubernetes")));
        QVERIFY(m_dictionary->add(QStringLiteral("kubernetes"), QStringLiteral("Kubernetes"), false));
        const QString corrected = Formatter::transcriptText(m_pilot, m_dictionary->entries());
        QVERIFY(corrected.contains(QStringLiteral("Send the Kubernetes sizing")));
        // The source dates from before the entry was added, so it has to read the dictionary at
        // the time of the call.
        QCOMPARE(m_source->transcriptText(m_pilot.id), corrected);
        QCOMPARE(m_source->summaryText(m_pilot.id), Formatter::summaryExport(m_pilot, Formatter::Footer::None));
        // A meeting without a summary and an id the store does not know both give an empty text.
        QCOMPARE(m_source->summaryText(m_plain.id), QString());
        QCOMPARE(m_source->transcriptText(QUuid::createUuid()), QString());

        list.state.copyTranscript(rowId(m_pilot));
        // With the setting untouched the local footer is added. Once it is false the next copy
        // drops it, although the list was built earlier.
        QCOMPARE(QGuiApplication::clipboard()->text(), Formatter::appendFooter(corrected, Formatter::Footer::Local));
        list.defaults.set(QStringLiteral("orvoExportFooter"), false);
        list.state.copySummary(rowId(m_pilot));
        QCOMPARE(QGuiApplication::clipboard()->text(), Formatter::summaryExport(m_pilot, Formatter::Footer::None));
    }

    // Deleting from the list removes the meeting's files; a folder that
    // cannot be written keeps the row and the list says why.
    void deleteFromTheList()
    {
        OrvoMeeting withAudio = m_pilot;
        withAudio.audioFileName = QStringLiteral("Pilot call.m4a");
        // Saved under the pilot's id, this replaces the stored record instead of adding a third,
        // so the row count below is still 2.
        QVERIFY(m_store->save(withAudio));
        const QString audio = QDir(m_meetings).filePath(QStringLiteral("Pilot call.m4a"));
        {
            // The scope closes the file before anything tries to delete it.
            QFile file(audio);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("audio");
        }
        List list(*m_source);
        list.state.select(rowId(m_pilot));
        {
            // The folder is read-only just inside this block; writing works again after it, as the
            // second deletion needs.
            const test::ReadOnlyFolder readOnly(m_meetings);
            list.state.askToDelete(rowId(m_pilot));
            list.state.confirmDelete();
        }
        // The reason after the colon comes from outside this test, so only the fixed start is
        // compared.
        QVERIFY2(list.state.deleteError().startsWith(QStringLiteral("“") + m_pilot.displayTitle()
                                                     + QStringLiteral("” could not be deleted: ")),
                 qPrintable(list.state.deleteError()));
        QVERIFY(!list.state.deletePending());
        QCOMPARE(list.state.rows()->rowCount(), 2);
        QCOMPARE(list.state.selectedRowId(), rowId(m_pilot));
        // A failed deletion has to leave both the audio and the meeting file, not just one of
        // them.
        QVERIFY(QFile::exists(audio));
        QVERIFY(QFile::exists(m_store->meetingFilePath(m_pilot.id)));

        list.state.dismissDeleteError();
        list.state.askToDelete(rowId(m_pilot));
        list.state.confirmDelete();
        QCOMPARE(list.state.deleteError(), QString());
        QCOMPARE(list.rows(CallsListModel::RowIdRole), QStringList({rowId(m_plain)}));
        QVERIFY(!list.state.localSelection());
        QVERIFY(!QFile::exists(audio));
        QVERIFY(!QFile::exists(m_store->meetingFilePath(m_pilot.id)));
        // A second store on the same folder knows only what is on disk, so this shows the meeting
        // is gone for the next start too.
        QVERIFY(!OrvoHistoryStore(m_meetings).meeting(m_pilot.id));
    }
};

QTEST_MAIN(StoredMeetingsTest)
#include "tst_storedmeetings.moc"
