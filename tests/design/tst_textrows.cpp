// The list model of texts that views repeat: each change of the texts is the
// smallest change of rows (one dataChanged per changed text, an insert or a
// removal at the end), under QAbstractItemModelTester.

#include "design/TextRowsModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using ph::design::TextRowsModel;

class TestTextRows : public QObject
{
    Q_OBJECT

private slots:
    void changesAreTheSmallest()
    {
        TextRowsModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        QSignalSpy count(&model, &TextRowsModel::countChanged);

        model.setTexts({"a", "b"});
        QCOMPARE(inserted.size(), 1);
        QCOMPARE(model.count(), 2);
        QCOMPARE(model.index(1).data(TextRowsModel::TextRole).toString(), QStringLiteral("b"));
        QCOMPARE(model.roleNames().value(TextRowsModel::TextRole), QByteArray("text"));

        model.setTexts({"a", "c", "d"}); // one changed, one added
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.first().at(0).toModelIndex().row(), 1);
        QCOMPARE(inserted.size(), 2);

        model.setTexts({"a", "c", "d"}); // nothing
        QCOMPARE(count.size(), 2);

        model.setTexts({"a"});
        QCOMPARE(removed.size(), 1);
        QCOMPARE(model.texts(), QStringList {"a"});
        QCOMPARE(reset.size(), 0);
    }
};

QTEST_GUILESS_MAIN(TestTextRows)
#include "tst_textrows.moc"
