// The progression tab's term accordions, offscreen over a live-call state fed
// guidance frames: the last listed term opens on first showing, a click on a
// header opens that term and closes the one open, a click on the open one
// closes it, a newly listed term leaves the open one open, and a change of
// the listed terms with nothing open opens the last. A header click only
// asks: the accordion follows `isExpanded`, never the click.

#include "canvas/CanvasMotion.h"
#include "core/Clock.h"
#include "livecall/LiveCallState.h"
#include "livecall/Replay.h"
#include "ViewHost.h"

using ph::ManualClock;
using ph::livecall::LiveCallState;
using ph::test::centreOf;
using ph::test::find;
using ph::test::findItem;
using ph::test::guidanceFrame;
using ph::test::shown;
using ph::test::showQml;

namespace {

const QByteArray kTab = R"(
import QtQuick
import Parleyhound.Design
import Parleyhound.LiveCall
import Parleyhound.Canvas
Rectangle {
    required property LiveCallState liveCall
    color: Theme.phShellCard
    ProgressionTabView { objectName: "progression"; width: parent.width; liveCallState: parent.liveCall }
}
)";

const QByteArray kAccordion = R"(
import QtQuick
import Parleyhound.Design
import Parleyhound.Canvas
Rectangle {
    color: Theme.phShellCard
    property int toggles: 0
    TermAccordionView {
        objectName: "term-champion"
        width: 400
        isExpanded: false
        termGroup: ({ term: "champion", title: "Internal Support", items: [{ id: "g-1", summary: "Dana pushes for it" }] })
        onToggle: parent.toggles += 1
    }
}
)";

// A guidance insight the coach summarised for a term.
QByteArray gathered(const char *id, const char *term, const char *summary)
{
    const QByteArray response = QByteArray("\"term\":\"") + term + "\",\"summary\":\"" + summary
        + "\",\"strength\":\"medium\",\"use_summary\":true";
    return guidanceFrame(id, "2025-01-06T09:00:05Z", response.constData());
}

// "open"/"closed", the chevron and the number of items shown; "absent" when
// the accordion is not on screen.
QString accordion(QQuickView &view, const QString &term)
{
    QQuickItem *item = find(view, QStringLiteral("term-") + term);
    if (!shown(item))
        return QStringLiteral("absent");
    int items = 0;
    const std::function<void(QQuickItem *)> count = [&](QQuickItem *from) {
        for (QQuickItem *child : from->childItems()) {
            if (child->objectName() == u"termItem" && shown(child))
                ++items;
            count(child);
        }
    };
    count(item);
    return QStringLiteral("%1 %2 %3")
        .arg(item->property("isExpanded").toBool() ? QStringLiteral("open") : QStringLiteral("closed"),
             findItem(item, QStringLiteral("termChevron"))->property("name").toString())
        .arg(items);
}

} // namespace

class TestProgressionTab : public QObject
{
    Q_OBJECT

    ManualClock m_clock;
    std::unique_ptr<ph::test::QmlWarnings> m_warnings;

    static void clickHeader(QQuickView &view, const QString &term)
    {
        QQuickItem *header = findItem(find(view, QStringLiteral("term-") + term), QStringLiteral("termHeader"));
        QVERIFY(shown(header));
        QTest::mouseClick(&view, Qt::LeftButton, {}, centreOf(header));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(ph::design::registerBundledFonts() > 0);
        ph::canvas::CanvasMotionObject::setSharedTimeScale(0);
    }

    void init()
    {
        ph::Clock::setShared(&m_clock);
        ph::test::QmlWarnings::seen().clear();
        m_warnings = std::make_unique<ph::test::QmlWarnings>();
    }

    void cleanup()
    {
        m_warnings.reset();
        ph::Clock::setShared(nullptr);
        const QStringList warnings = ph::test::QmlWarnings::seen();
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(u'\n')));
    }

    void oneTermOpenAtATime()
    {
        LiveCallState state(&m_clock);
        state.setCallIds(QStringLiteral("7"), std::nullopt, std::nullopt);
        state.handleWebSocketMessage(gathered("g-1", "decision_criteria", "Security review comes first"));
        state.handleWebSocketMessage(gathered("g-2", "economic_buyer", "The CFO signs"));
        state.handleWebSocketMessage(gathered("g-3", "economic_buyer", "Budget is set in Q3"));
        state.handleWebSocketMessage(gathered("g-4", "decision_process", "Legal, then procurement"));
        state.setCurrentCallStage(QStringLiteral("stakeholders"));
        auto view = showQml(kTab, {{"liveCall", QVariant::fromValue(&state)}}, {460, 720});
        QVERIFY(view);
        QObject *tab = find(*view, QStringLiteral("progression"));
        const auto open = [&] {
            return tab->property("expandedTermId").toString();
        };

        // First showing: the last listed term is open; the later stage's
        // term is not listed.
        QCOMPARE(open(), QStringLiteral("economic_buyer"));
        QCOMPARE(accordion(*view, "decision_criteria"), QStringLiteral("closed chevron.down 0"));
        QCOMPARE(accordion(*view, "economic_buyer"), QStringLiteral("open chevron.up 2"));
        QCOMPARE(accordion(*view, "decision_process"), QStringLiteral("absent"));

        // Opening one closes the other.
        clickHeader(*view, QStringLiteral("decision_criteria"));
        QTRY_COMPARE(open(), QStringLiteral("decision_criteria"));
        QTRY_COMPARE(accordion(*view, "decision_criteria"), QStringLiteral("open chevron.up 1"));
        QCOMPARE(accordion(*view, "economic_buyer"), QStringLiteral("closed chevron.down 0"));

        // A newly listed term leaves the open one open.
        state.handleWebSocketMessage(gathered("g-5", "champion", "Dana pushes for it"));
        QTRY_COMPARE(accordion(*view, "champion"), QStringLiteral("closed chevron.down 0"));
        QCOMPARE(open(), QStringLiteral("decision_criteria"));

        // The open one, clicked, closes: nothing is open.
        clickHeader(*view, QStringLiteral("decision_criteria"));
        QTRY_COMPARE(accordion(*view, "decision_criteria"), QStringLiteral("closed chevron.down 0"));
        QCOMPARE(open(), QString());
        for (const char *term : {"economic_buyer", "champion"})
            QCOMPARE(accordion(*view, term), QStringLiteral("closed chevron.down 0"));

        // With nothing open, a change of the listed terms opens the last.
        state.setCurrentCallStage(QStringLiteral("process_timeline"));
        QTRY_COMPARE(open(), QStringLiteral("decision_process"));
        QTRY_COMPARE(accordion(*view, "decision_process"), QStringLiteral("open chevron.up 1"));
        QCOMPARE(accordion(*view, "champion"), QStringLiteral("absent"));
    }

    // The header only asks its owner: without an answer nothing changes.
    void aHeaderClickOnlyAsks()
    {
        auto view = showQml(kAccordion, {}, {420, 200});
        QVERIFY(view);
        QCOMPARE(accordion(*view, "champion"), QStringLiteral("closed chevron.down 0"));
        clickHeader(*view, QStringLiteral("champion"));
        QTRY_COMPARE(view->rootObject()->property("toggles").toInt(), 1);
        QCOMPARE(accordion(*view, "champion"), QStringLiteral("closed chevron.down 0"));
    }
};

QTEST_MAIN(TestProgressionTab)
#include "tst_progressiontab.moc"
