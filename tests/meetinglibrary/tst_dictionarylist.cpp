// The dictionary list of the settings page: rows in the store's order, a
// removal written at once (one row out, in place), a removal the file
// cannot take kept in the list, the store, and the file alike, with the
// message; a list replaced elsewhere shown whole. And the store's own report.

#include "support/ReadOnlyFolder.h"

#include "meetinglibrary/OrvoDictionaryModel.h"
#include "recorder/OrvoStores.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace ph;
using ph::meetinglibrary::OrvoDictionaryModel;

namespace {

// Renders each row as heard text, ">" and written text, with a closing "*" when AnyCaseRole is
// true. One comparison of string lists then checks order, both texts and the flag: "parley hound"
// with "Parleyhound" and true reads "parley hound>Parleyhound*".
QStringList rows(const OrvoDictionaryModel &model)
{
    QStringList texts;
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex index = model.index(row);
        texts.append(index.data(OrvoDictionaryModel::HeardRole).toString() + u'>'
                     + index.data(OrvoDictionaryModel::WrittenRole).toString()
                     + (index.data(OrvoDictionaryModel::AnyCaseRole).toBool() ? QStringLiteral("*") : QString()));
    }
    return texts;
}

} // namespace

// The test functions share one temporary folder, so each opens its stores under a subfolder name
// of its own. Reusing a name would let one function's entries show up in another's counts.
class TestDictionaryList : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void removes()
    {
        const QString root = m_dir.filePath(QStringLiteral("removes"));
        recorder::OrvoDictionaryStore store(root);
        QVERIFY(store.add(QStringLiteral("parley hound"), QStringLiteral("Parleyhound"), true));
        QVERIFY(store.add(QStringLiteral("cooper netties"), QStringLiteral("Kubernetes"), false));
        QVERIFY(store.add(QStringLiteral("sales force"), QStringLiteral("Salesforce"), false));
        OrvoDictionaryModel model(store);
        // Watches the model's signals until the function ends and turns a broken row-change
        // sequence into a test failure. It has to exist before the first removal.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // The last entry added stands first: "sales force" is row 0 and "parley hound" row 2.
        QCOMPARE(rows(model),
                 QStringList({"sales force>Salesforce", "cooper netties>Kubernetes", "parley hound>Parleyhound*"}));
        // Created before the removal, so the zero below shows that the row left through row
        // signals. A reset would make an attached view rebuild every row.
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QVERIFY(model.remove(1));
        QCOMPARE(rows(model), QStringList({"sales force>Salesforce", "parley hound>Parleyhound*"}));
        QCOMPARE(resets.count(), 0);
        // Two rows are left, so row 5 does not exist. The answer is false as for a failed write,
        // but no error message is set.
        QVERIFY(!model.remove(5));
        QVERIFY(model.error().isEmpty());
        // A second store opened on the same folder reads what was written, independently of the
        // first store's memory.
        QCOMPARE(recorder::OrvoDictionaryStore(root).correctedTerms(), QStringList({"Salesforce", "Parleyhound"}));
        // Row 0 twice: once the first is gone, the remaining entry moves up to row 0.
        QVERIFY(model.remove(0));
        QVERIFY(model.remove(0));
        QCOMPARE(model.count(), 0);
    }

    // Before: the row went from the list while the file kept it, so it came
    // back after a restart.
    void removalTheFileCannotTake()
    {
        const QString root = m_dir.filePath(QStringLiteral("readonly"));
        recorder::OrvoDictionaryStore store(root);
        QVERIFY(store.add(QStringLiteral("sales force"), QStringLiteral("Salesforce"), false));
        OrvoDictionaryModel model(store);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        {
            // The guard stands in its own block so that the folder takes writes again before the
            // retry further down.
            const test::ReadOnlyFolder readOnly(root);
            QVERIFY(!model.remove(0));
            QCOMPARE(model.error(), QStringLiteral("Couldn't save that change"));
            QCOMPARE(model.count(), 1);
            QCOMPARE(store.correctedTerms(), QStringList({"Salesforce"}));
            // The store itself reports the failure too. The entry is still there, which is what
            // makes first() valid here.
            QVERIFY(!store.remove(store.entries().first().id));
        }
        QCOMPARE(recorder::OrvoDictionaryStore(root).correctedTerms(), QStringList({"Salesforce"}));
        // The same removal succeeds once the folder can be written, and success clears the message
        // left by the failed attempt.
        QVERIFY(model.remove(0));
        QVERIFY(model.error().isEmpty());
        QCOMPARE(model.count(), 0);
    }

    void followsTheStore()
    {
        recorder::OrvoDictionaryStore store(m_dir.filePath(QStringLiteral("elsewhere")));
        recorder::OrvoDictionaryStore other(m_dir.filePath(QStringLiteral("other")));
        QVERIFY(other.add(QStringLiteral("x"), QStringLiteral("Y"), false));
        OrvoDictionaryModel model(store);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // The entry goes to the store directly, not through the model. The count is compared
        // without waiting, so the model must have followed by the time add() returns.
        QVERIFY(store.add(QStringLiteral("sales force"), QStringLiteral("Salesforce"), false));
        QCOMPARE(model.count(), 1);
        QCOMPARE(model.index(0).data(OrvoDictionaryModel::WrittenRole).toString(), QStringLiteral("Salesforce"));
        // After the switch only the other store's row is listed; nothing of "sales force" may
        // remain.
        model.setStoreObject(&other);
        QCOMPARE(rows(model), QStringList({"x>Y"}));
    }

    // The decision store reports a verdict it could not write and keeps what
    // the file holds (before, the verdict stayed in memory until a restart).
    void decisionWriteFailure()
    {
        const QString root = m_dir.filePath(QStringLiteral("decisions"));
        const QUuid meeting = QUuid::createUuid();
        recorder::OrvoDecisionStore store(root);
        // Recorded while the folder is still writable, so there is one verdict on disk for the
        // failing writes to leave untouched. record() answers with the state that results, here
        // Open.
        QCOMPARE(store.record(meeting, QStringLiteral("Send the deck"), recorder::OrvoCommitmentVerdict::Accept),
                 std::optional(recorder::OrvoCommitmentState::Open));
        // Created after the successful record, so it counts only what the two failing ones emit.
        QSignalSpy changes(&store, &recorder::OrvoDecisionStore::decisionsChanged);
        {
            const test::ReadOnlyFolder readOnly(root);
            // An empty optional means the verdict was not kept, which no commitment state could
            // express.
            QCOMPARE(store.record(meeting, QStringLiteral("Send the deck"), recorder::OrvoCommitmentVerdict::Complete),
                     std::optional<recorder::OrvoCommitmentState>());
            // The second attempt is for a meeting without any verdict yet, so a first write is
            // covered as well as a further one.
            QCOMPARE(
                store.record(QUuid::createUuid(), QStringLiteral("Other"), recorder::OrvoCommitmentVerdict::Accept),
                std::optional<recorder::OrvoCommitmentState>());
        }
        QCOMPARE(changes.count(), 0);
        // Only the accept is left. It was recorded as "Send the deck" and is found in lower case,
        // so the lookup ignores case.
        QCOMPARE(store.verdicts(meeting, QStringLiteral("send the deck")).size(), 1);
        // One meeting, not two: the failed verdict for the new id left no entry behind.
        QCOMPARE(store.byMeeting().size(), 1);
        QCOMPARE(recorder::OrvoDecisionStore(root).verdicts(meeting, QStringLiteral("send the deck")).size(), 1);
    }
};

// No GUI application is needed for stores and a list model. The moc include after it is required
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestDictionaryList)
#include "tst_dictionarylist.moc"
