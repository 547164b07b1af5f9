// The work memory pane's words and its two lists: every list change under
// QAbstractItemModelTester (new captures inserted where they stand, deleted
// ones removed, changed ones updated, another order replacing the list), the
// open rows kept across snapshots, the refused reads cut at 12, and the
// texts of the counts, the chips and the delete ranges.

#include "workmemoryui/WorkMemoryListModels.h"
#include "workmemoryui/WorkMemoryText.h"

#include <QAbstractItemModelTester>
#include <QLocale>
#include <QSignalSpy>
#include <QTest>

using namespace ph;
using namespace ph::workmemoryui;
using workmemory::RedactionRecord;
using workmemory::WorkMemoryRecord;
using workmemory::WorkMemoryRefusal;

namespace {

// The minute, 0 to 59, sets the age: a higher one is newer. Each call makes a new id, so two
// records are never the same row even with equal text. Title and domain stay unset, which the
// fallback checks rely on.
WorkMemoryRecord record(int minute, const QString &text = QStringLiteral("text"))
{
    WorkMemoryRecord made;
    made.id = QUuid::createUuid();
    made.capturedAt = QDateTime(QDate(2025, 1, 6), QTime(9, minute), Qt::UTC);
    made.bundleId = QStringLiteral("org.example.Editor");
    made.appName = QStringLiteral("Editor");
    made.text = text;
    made.trigger = QStringLiteral("quiet");
    return made;
}

WorkMemoryRefusal refusal(int minute)
{
    return {QUuid::createUuid(), QDateTime(QDate(2025, 1, 6), QTime(9, minute), Qt::UTC), QStringLiteral("KeePassXC"),
            QStringLiteral("Not captured: this app is a password manager.")};
}

// Reads the ids back through the model's role, in row order, to compare with the overload below
// that takes them from the records.
QStringList idsOf(const QAbstractItemModel &model, int role)
{
    QStringList ids;
    for (int row = 0; row < model.rowCount(); ++row)
        ids.append(model.index(row, 0).data(role).toString());
    return ids;
}

QStringList idsOf(const QList<WorkMemoryRecord> &records)
{
    QStringList ids;
    for (const auto &made : records)
        ids.append(made.id.toString(QUuid::WithoutBraces));
    // The form without braces has to match what the model gives for its id role, since the two
    // lists are compared as strings.
    return ids;
}

} // namespace

class TestWorkMemoryModels : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the other slots and their data. The expected decimal points and time
    // formats depend on the default locale, so it is fixed here instead of taken from the machine.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    // A row's roles: the title falls back to the application, the meta
    // parts, the chips in the record's order, the trigger.
    void captureRoles()
    {
        WorkMemoryCaptureModel model;
        // Watches the model from before its first fill and fails the test when a signal and the
        // rows disagree, for example a row count that changed without an insert.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        WorkMemoryRecord untitled = record(1, QStringLiteral("x"));
        // Has a title, a domain and redactions but empty text, the opposite of the record above,
        // so each role is seen both filled and in its fallback.
        WorkMemoryRecord site = record(0, QString());
        site.windowTitle = QStringLiteral("Pipeline review");
        site.domain = QStringLiteral("crm.example.com");
        site.trigger = QStringLiteral("focus");
        site.redactions = {{QStringLiteral("Scrollback"), 40}, {QStringLiteral("Credit Card Number"), 2}};
        model.setRecords({untitled, site});
        QCOMPARE(model.count(), 2);
        const QModelIndex first = model.index(0, 0);
        QCOMPARE(first.data(WorkMemoryCaptureModel::TitleRole).toString(), QStringLiteral("Editor"));
        // The noun stays plural for one character; the text has no singular form.
        QCOMPARE(first.data(WorkMemoryCaptureModel::CharactersRole).toString(), QStringLiteral("1 characters"));
        QCOMPARE(first.data(WorkMemoryCaptureModel::DomainRole).toString(), QString());
        // A record without redactions still gives a model, with no rows, so a reader of this role
        // needs no null check for that case.
        auto *noChips = first.data(WorkMemoryCaptureModel::RedactionsRole).value<design::TextRowsModel *>();
        QVERIFY(noChips);
        QCOMPARE(noChips->count(), 0);
        const QModelIndex second = model.index(1, 0);
        QCOMPARE(second.data(WorkMemoryCaptureModel::TitleRole).toString(), QStringLiteral("Pipeline review"));
        QCOMPARE(second.data(WorkMemoryCaptureModel::CharactersRole).toString(), QStringLiteral("0 characters"));
        QCOMPARE(second.data(WorkMemoryCaptureModel::DomainRole).toString(), QStringLiteral("crm.example.com"));
        QCOMPARE(second.data(WorkMemoryCaptureModel::CapturedOnRole).toString(), QStringLiteral("Captured on focus"));
        auto *chips = second.data(WorkMemoryCaptureModel::RedactionsRole).value<design::TextRowsModel *>();
        // The count is worded by kind: for scrollback it is a number of lines, for a detector a
        // number of finds written as "x2". The order is that of the record, not alphabetical.
        QCOMPARE(
            chips->texts(),
            (QStringList {QStringLiteral("Earlier scrollback, 40 lines"), QStringLiteral("Credit Card Number x2")}));
        // The capture time is stored in UTC and shown in local time. The expected text is
        // converted in the same way, so the check holds in any time zone.
        QCOMPARE(second.data(WorkMemoryCaptureModel::TimeRole).toString(),
                 QLocale().toString(site.capturedAt.toLocalTime().time(), QLocale::ShortFormat));
        QCOMPARE(second.data(WorkMemoryCaptureModel::ExpandedRole).toBool(), false);
    }

    // Snapshots after a capture, a deletion, an edit and a new order: each
    // is the fewest row changes, and the order follows the snapshot.
    void captureSnapshots()
    {
        WorkMemoryCaptureModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // The first is the newest and the last the oldest; snapshots list the newest on top.
        const WorkMemoryRecord a = record(4), b = record(3), c = record(2), d = record(1);
        model.setRecords({b, c, d});
        // The spies are made after the first fill, so that fill is not counted. They are not
        // cleared between the steps below, so every size is a running total.
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);

        // A new capture on top, the oldest gone out of the ten listed (it
        // goes first, from where it stood).
        model.setRecords({a, b, c});
        QCOMPARE(removed.size(), 1);
        // The second signal argument is the first row affected. The oldest stood at row 2 of
        // three; had the new capture been inserted first, it would have been removed from row 3.
        QCOMPARE(removed.at(0).at(1).toInt(), 2);
        QCOMPARE(inserted.size(), 1);
        QCOMPARE(inserted.at(0).at(1).toInt(), 0);
        // One deleted from the middle.
        model.setRecords({a, c});
        QCOMPARE(removed.size(), 2);
        QCOMPARE(removed.at(1).at(1).toInt(), 1);
        // A capture folded into (its text grew): one row changed.
        WorkMemoryRecord grown = c;
        // The copy keeps its id, so the model sees the same row with other content: an update, not
        // a removal and an insert. The text grows from 4 to 13 characters.
        grown.text += QStringLiteral(" and more");
        model.setRecords({a, grown});
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.at(0).at(0).toModelIndex().row(), 1);
        QCOMPARE(model.index(1, 0).data(WorkMemoryCaptureModel::CharactersRole).toString(),
                 QStringLiteral("13 characters"));
        // The same snapshot again changes nothing.
        model.setRecords({a, grown});
        QCOMPARE(changed.size(), 1);
        // Up to here every snapshot was reached by row changes. A reset would discard a view's
        // state for all rows, so it is kept for the reordering below.
        QCOMPARE(reset.size(), 0);
        // Kept rows in another order: the list is replaced.
        model.setRecords({grown, a});
        QCOMPARE(reset.size(), 1);
        // After a reset there are no row signals to check, so the new order is read from the rows
        // themselves.
        QCOMPARE(idsOf(model, WorkMemoryCaptureModel::RecordIdRole), idsOf({grown, a}));
        // Everything deleted.
        model.setRecords({});
        QCOMPARE(model.count(), 0);
    }

    // Open rows belong to the pane: a snapshot keeps them, a row coming back
    // opens again, and only the rows that changed are reported.
    void expandedRows()
    {
        WorkMemoryCaptureModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        const WorkMemoryRecord a = record(3), b = record(2), c = record(1);
        model.setRecords({a, b, c});
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        // Two rows open and two signals come, one for each row, although the rows are next to each
        // other.
        model.setExpanded({b.id, c.id});
        QCOMPARE(changed.size(), 2);
        QVERIFY(model.index(1, 0).data(WorkMemoryCaptureModel::ExpandedRole).toBool());
        QVERIFY(!model.index(0, 0).data(WorkMemoryCaptureModel::ExpandedRole).toBool());
        // The third record leaves the list while its id is still among the open ones. The model
        // has to keep that id, or the row would come back closed in the next snapshot.
        model.setRecords({a, b});
        QVERIFY(model.index(1, 0).data(WorkMemoryCaptureModel::ExpandedRole).toBool());
        model.setRecords({a, b, c});
        QVERIFY(model.index(2, 0).data(WorkMemoryCaptureModel::ExpandedRole).toBool());
        // Starts the count afresh, so only the next call is measured.
        changed.clear();
        model.setExpanded({c.id});
        // The open set goes from two ids to one. The row that stays open is not reported; only the
        // one that closes, at row 1, is.
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.at(0).at(0).toModelIndex().row(), 1);
    }

    // The 12 newest refusals; a new one pushes the oldest shown out.
    void refusals()
    {
        WorkMemoryRefusalModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QList<WorkMemoryRefusal> log;
        // Each refusal is newer than the one before and goes to the front, so the log runs from
        // minute 12 down to minute 0. That is 13 entries, one more than the list shows.
        for (int i = 0; i < 13; ++i)
            log.prepend(refusal(i));
        model.setItems(log);
        QCOMPARE(model.count(), 12);
        QCOMPARE(model.items().constFirst(), log.constFirst());
        // Index 11 is the refusal of minute 1. The one of minute 0 is cut, so the cut falls on the
        // oldest end.
        QCOMPARE(model.items().constLast(), log.at(11));
        QCOMPARE(model.index(0, 0).data(WorkMemoryRefusalModel::ExplanationRole).toString(),
                 QStringLiteral("Not captured: this app is a password manager."));
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        // The log now has 14 entries. The shown part becomes minute 30 and then 12 down to 2: one
        // row inserted and one, minute 1, removed, with the count still at 12.
        log.prepend(refusal(30));
        model.setItems(log);
        QCOMPARE(inserted.size(), 1);
        QCOMPARE(removed.size(), 1);
        QCOMPARE(model.items().constFirst(), log.constFirst());
        model.setItems({});
        QCOMPARE(model.count(), 0);
    }

    // The functions are called while the rows are built, and the slot below only compares strings.
    // A failure is reported under the row's name, and the remaining rows still run. In the
    // graphemes row, six UTF-16 units count as two characters.
    void texts_data()
    {
        QTest::addColumn<QString>("made");
        QTest::addColumn<QString>("expected");
        // Zero captures give a word of their own in place of a count and a size.
        QTest::newRow("nothing kept") << WorkMemoryText::kept(0, 0) << QStringLiteral("Nothing");
        QTest::newRow("one capture") << WorkMemoryText::kept(1, 850) << QStringLiteral("1 capture, 850 bytes");
        // Kilobytes are rounded to whole numbers: 4200 bytes are 4.2 KB and read "4 KB".
        QTest::newRow("two captures") << WorkMemoryText::kept(2, 4200) << QStringLiteral("2 captures, 4 KB");
        QTest::newRow("one byte") << WorkMemoryText::byteCount(1) << QStringLiteral("1 byte");
        QTest::newRow("kilobytes") << WorkMemoryText::byteCount(12'400) << QStringLiteral("12 KB");
        // Units are powers of 1000. 1,260,000 bytes are 1.26 MB, rounded to 1.3; with units of
        // 1024 it would be 1.2.
        QTest::newRow("megabytes") << WorkMemoryText::byteCount(1'260'000) << QStringLiteral("1.3 MB");
        // A trailing zero is dropped: "2 MB", not "2.0 MB".
        QTest::newRow("whole megabytes") << WorkMemoryText::byteCount(2'000'000) << QStringLiteral("2 MB");
        // Gigabytes keep two decimals, where megabytes keep one.
        QTest::newRow("gigabytes") << WorkMemoryText::byteCount(3'450'000'000) << QStringLiteral("3.45 GB");
        QTest::newRow("footer") << WorkMemoryText::listedFooter(10, 11)
                                << QStringLiteral("Showing the most recent 10 of 11 captures. Delete below removes "
                                                  "all of them, not only the ones listed here.");
        // Like the character count, the line count has no singular.
        QTest::newRow("scrollback chip") << WorkMemoryText::redactionLabel({QStringLiteral("Scrollback"), 1})
                                         << QStringLiteral("Earlier scrollback, 1 lines");
        QTest::newRow("detector chip") << WorkMemoryText::redactionLabel({QStringLiteral("Credit Card Number"), 2})
                                       << QStringLiteral("Credit Card Number x2");
        // This kind is worded like a detector's finds; a count of one is still written out as
        // "x1".
        QTest::newRow("password field chip") << WorkMemoryText::redactionLabel({QStringLiteral("Password Field"), 1})
                                             << QStringLiteral("Password Field x1");
        // Characters as the user sees them: one flag, one accented letter.
        QTest::newRow("graphemes") << WorkMemoryText::characterCount(QStringLiteral("🇩🇪e\u0301"))
                                   << QStringLiteral("2 characters");
        // The locale set above would group this number as "1,234", so the count must be written
        // without the locale's separators.
        QTest::newRow("no grouping") << WorkMemoryText::characterCount(QString(1234, u'a'))
                                     << QStringLiteral("1234 characters");
        QTest::newRow("hour") << WorkMemoryText::rangeConfirmation(DeleteRange::Hour)
                              << QStringLiteral("Delete everything captured in the last hour?");
        QTest::newRow("day") << WorkMemoryText::rangeConfirmation(DeleteRange::Day)
                             << QStringLiteral("Delete everything captured in the last day?");
        // Has a sentence of its own, since no span of time limits this deletion.
        QTest::newRow("everything") << WorkMemoryText::rangeConfirmation(DeleteRange::Everything)
                                    << QStringLiteral("Delete every capture on this computer?");
    }
    void texts()
    {
        QFETCH(QString, made);
        QFETCH(QString, expected);
        QCOMPARE(made, expected);
    }

    // Range keys round-trip; any other text is no range.
    void rangeKeys()
    {
        // Goes through the list of all ranges, so a range added to that list is covered here
        // without a change to the test.
        for (const DeleteRange range : kAllDeleteRanges)
            QCOMPARE(WorkMemoryText::rangeFromKey(WorkMemoryText::rangeKey(range)), std::optional(range));
        // Keys match exactly: the empty text, another case, an unknown word and a trailing space
        // are all refused, with no trimming and no default range. A loose match here could start a
        // deletion nobody chose.
        for (const char *other : {"", "Hour", "week", "everything "})
            QVERIFY(!WorkMemoryText::rangeFromKey(QString::fromLatin1(other)));
    }
};

QTEST_GUILESS_MAIN(TestWorkMemoryModels)
#include "tst_workmemorymodels.moc"
