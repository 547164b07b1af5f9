// The live-call state's list models in a QML view: a ListView bound to the
// newest-first insights through the Parleyhound.LiveCall module draws a row
// per insight in that order, and a streamed word updates its row in place:
// the other rows keep their delegates and what the user expanded.

#include "core/Clock.h"
#include "livecall/InsightModels.h"
#include "livecall/LiveCallState.h"
#include "Replay.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QRegularExpression>
#include <QTest>

#include <memory>

using ph::ManualClock;
using ph::livecall::LiveCallState;
using ph::test::guidanceFrame;

namespace {

const QByteArray kInsightList = R"(
import QtQuick
import Parleyhound.LiveCall

ListView {
    required property LiveCallState liveCall
    width: 320
    height: 480
    model: liveCall.latestInsightsNewestFirst
    delegate: Rectangle {
        required property string insightId
        required property string kind
        required property var text
        property bool expanded: false
        objectName: insightId
        width: ListView.view.width
        height: expanded ? 60 : 24
        Text { objectName: "label"; text: parent.text ?? "" }
    }
}
)";

// The canvas's cue cards as the canvas lays them out: a repeater whose
// delegates read their roles through the whole `model` object.
const QByteArray kCueCards = R"(
import QtQuick
import Parleyhound.LiveCall

Item {
    id: root
    required property LiveCallState liveCall
    width: 320
    height: 480
    Repeater {
        model: root.liveCall.canvas.cues
        Rectangle {
            id: card
            required property var model
            objectName: "card-" + model.cueId
            property var frame: ({ id: card.model.cueId, pill: card.model.pill, text: card.model.text })
            width: 300
            height: 40
        }
    }
}
)";

// Handlers on the plain insight list that read the newest-first list, as a
// panel that listened to the wrong list would: QML handlers run before the
// newest-first list's own connection to its source.
const QByteArray kEarlyReader = R"(
import QtQuick
import Parleyhound.LiveCall

Item {
    id: root
    required property LiveCallState liveCall
    required property int kindRole
    property var countsAtReset: []
    property var kindsAtRemoval: []
    Connections {
        target: root.liveCall.latestInsights
        function onModelReset() {
            root.countsAtReset.push(root.liveCall.latestInsightsNewestFirst.count);
        }
        function onRowsRemoved() {
            const list = root.liveCall.latestInsightsNewestFirst;
            for (let row = 0; row < list.count; ++row)
                root.kindsAtRemoval.push(list.data(list.index(row, 0), root.kindRole));
        }
    }
}
)";

} // namespace

class TestLiveCallViews : public QObject
{
    Q_OBJECT

private:
    // The delegates the list shows, top to bottom.
    static QList<QQuickItem *> rows(QQuickItem *list)
    {
        QList<QQuickItem *> items;
        const auto *content = list->property("contentItem").value<QQuickItem *>();
        for (QQuickItem *child : content->childItems()) {
            if (!child->objectName().isEmpty() && child->isVisible())
                items << child;
        }
        std::sort(items.begin(), items.end(), [](QQuickItem *a, QQuickItem *b) { return a->y() < b->y(); });
        return items;
    }

    static QStringList names(const QList<QQuickItem *> &items)
    {
        QStringList list;
        for (const QQuickItem *item : items)
            list << item->objectName();
        return list;
    }

    static QString label(QQuickItem *row)
    {
        return row->findChild<QQuickItem *>(QStringLiteral("label"))->property("text").toString();
    }

private slots:
    void listViewDrawsTheNewestFirstInsights()
    {
        // The models' index checks stay quiet through the end of the call.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("QModelIndex|is not valid")));
        ManualClock clock; // 2025-01-06 09:00:00 UTC
        LiveCallState state(&clock);
        state.setCallIds(QStringLiteral("1"), {}, {});
        state.handleWebSocketMessage(guidanceFrame("older", "2025-01-06T08:00:00Z", "\"respond\":\"Ask who signs\""));
        state.handleWebSocketMessage(guidanceFrame("newer", "2025-01-06T08:30:00Z", "\"respond\":\"Ask when\""));

        QQuickView view;
        view.engine()->addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(view.engine());
        component.setData(kInsightList, QUrl(QStringLiteral("file:insights.qml")));
        QVERIFY2(component.isReady(), qPrintable(component.errorString()));
        std::unique_ptr<QObject> root(
            component.createWithInitialProperties({{QStringLiteral("liveCall"), QVariant::fromValue(&state)}}));
        auto *list = qobject_cast<QQuickItem *>(root.get());
        QVERIFY2(list, qPrintable(component.errorString()));
        view.setContent(QUrl(), &component, root.release());
        view.resize(320, 480);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));

        QTRY_COMPARE(names(rows(list)), QStringList({"newer", "older"}));
        QCOMPARE(label(rows(list).first()), QStringLiteral("Ask when"));
        QQuickItem *older = rows(list).last();
        older->setProperty("expanded", true);

        // A streamed draft comes in on top; each further word changes its row.
        state.applyLiveCoachDelta(QStringLiteral("Ask about "));
        QTRY_COMPARE(names(rows(list)), QStringList({"livecoach-draft", "newer", "older"}));
        QQuickItem *draft = rows(list).first();
        state.applyLiveCoachDelta(QStringLiteral("the budget"));
        QTRY_COMPARE(label(draft), QStringLiteral("Ask about the budget"));
        QCOMPARE(rows(list).first(), draft);
        QCOMPARE(rows(list).last(), older);
        QVERIFY(older->property("expanded").toBool());

        state.clearCallData();
        QTRY_VERIFY(rows(list).isEmpty());
        QCOMPARE(list->property("count").toInt(), 0);
    }

    // The newest-first list read from a handler of its source's signals,
    // before it has caught up: a row the source no longer holds gives
    // nothing and no index warning, and during the source's reset the list
    // is empty.
    void aReaderAheadOfTheNewestFirstListGetsNoStaleRow()
    {
        QTest::failOnWarning(QRegularExpression(QStringLiteral("QModelIndex|is not valid")));
        ManualClock clock;
        LiveCallState state(&clock);
        state.setCallIds(QStringLiteral("1"), {}, {});
        state.handleWebSocketMessage(guidanceFrame("older", "2025-01-06T08:00:00Z", "\"respond\":\"Ask who signs\""));
        state.handleWebSocketMessage(guidanceFrame("newer", "2025-01-06T08:30:00Z", "\"respond\":\"Ask when\""));
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(&engine);
        component.setData(kEarlyReader, QUrl(QStringLiteral("file:reader.qml")));
        QVERIFY2(component.isReady(), qPrintable(component.errorString()));
        std::unique_ptr<QObject> root(
            component.createWithInitialProperties({{QStringLiteral("liveCall"), QVariant::fromValue(&state)},
                                                   {QStringLiteral("kindRole"), int(ph::livecall::KindRole)}}));
        QVERIFY2(root, qPrintable(component.errorString()));

        // The oldest insight withdrawn: the row after it moves up in the source.
        state.handleWebSocketMessage(
            guidanceFrame("update", "2025-01-06T08:40:00Z", "\"respond\":\"Ask now\",\"remove_uuid\":\"older\""));
        const QVariantList kinds = root->property("kindsAtRemoval").toList();
        QCOMPARE(kinds.size(), 1);
        QVERIFY(!kinds.first().isValid() || kinds.first().toString() == QStringLiteral("guidance"));

        state.clearCallData();
        const QVariantList counts = root->property("countsAtReset").toList();
        QCOMPARE(counts.size(), 1);
        QCOMPARE(counts.first().toInt(), 0);
    }

    // Ending the call clears the canvas's cue cards: the leaving delegates
    // read their roles once more, and no model complains about the index.
    void endingACallLeavesNoIndexWarning()
    {
        QTest::failOnWarning(QRegularExpression(QStringLiteral("QModelIndex|is not valid")));
        ManualClock clock;
        LiveCallState state(&clock);
        state.setCallIds(QStringLiteral("1"), {}, {});
        for (const char *id : {"cue-1", "cue-2", "cue-3"})
            state.applyCueFrame(ph::livecoach::CueFrame {QString::fromLatin1(id),
                                                         QStringLiteral("question"),
                                                         QStringLiteral("Ask"),
                                                         QStringLiteral("who signs"),
                                                         {},
                                                         {},
                                                         {}});
        QQuickView view;
        view.engine()->addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(view.engine());
        component.setData(kCueCards, QUrl(QStringLiteral("file:cards.qml")));
        QVERIFY2(component.isReady(), qPrintable(component.errorString()));
        std::unique_ptr<QObject> root(
            component.createWithInitialProperties({{QStringLiteral("liveCall"), QVariant::fromValue(&state)}}));
        QVERIFY2(root, qPrintable(component.errorString()));
        const auto cards = [&] {
            QList<QQuickItem *> items;
            for (QQuickItem *item : qobject_cast<QQuickItem *>(root.get())->childItems())
                if (item->objectName().startsWith(u"card-"))
                    items << item;
            return items;
        };
        QCOMPARE(cards().size(), 3);
        QCOMPARE(cards().first()->property("frame").toMap().value("pill"), QVariant(QStringLiteral("Ask")));

        state.clearCallData();
        QTRY_VERIFY(cards().isEmpty());
    }
};

QTEST_MAIN(TestLiveCallViews)
#include "tst_livecallviews.moc"
