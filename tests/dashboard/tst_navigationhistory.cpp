/*
 * Checks the back and forward history of dashboard places, and how DashboardState takes over one
 * such place. The history is driven by short step strings, one character per push or move, and the
 * result is compared as text with the current entry in brackets. Along the way the tests hold the
 * history to its index rule and to one change signal per real change. Nothing here waits: the
 * signals are counted straight after the calls that cause them.
 */
#include "dashboard/DashboardState.h"
#include "dashboard/NavigationHistory.h"

#include <QSignalSpy>
#include <QTest>

using ph::dashboard::DashboardState;
using ph::dashboard::DashboardTab;
using ph::dashboard::NavigationEntry;
using ph::dashboard::NavigationHistory;

namespace {

// Sets the tab and leaves the other fields empty, so two results for the same tab compare equal
// and count as the same place.
NavigationEntry at(DashboardTab tab)
{
    return NavigationEntry {tab, {}, {}, {}};
}

// The history as text, the current entry in brackets: "calls [knowledge] ask".
QString describe(const NavigationHistory &history)
{
    // The entry's tab is used as an index here, so the order must follow the values of
    // DashboardTab, and a new tab needs its name added.
    static const char *names[] = {"calls", "knowledge", "ask", "accounts", "settings"};
    QStringList parts;
    for (int i = 0; i < history.count(); ++i) {
        const NavigationEntry &entry = history.stack()[i];
        QString part = QString::fromLatin1(names[entry.tab]);
        if (entry.subPage)
            part += QLatin1Char(':') + *entry.subPage;
        if (entry.briefCallId)
            part += QStringLiteral(":brief%1").arg(*entry.briefCallId);
        // An empty history has the index -1 and no entries, so the loop does not run and the text
        // is empty.
        parts.append(i == history.currentIndex() ? QLatin1Char('[') + part + QLatin1Char(']') : part);
    }
    return parts.join(QLatin1Char(' '));
}

} // namespace

// One test is driven by a table of step strings; the others check return values, signals and the
// state by hand.
class TestNavigationHistory : public QObject
{
    Q_OBJECT

private slots:
    void sequences_data()
    {
        // Steps: c k a A s = push calls/knowledge/ask/accounts/settings,
        // w = push settings with the widget page, b = push calls with a brief,
        // < = back, > = forward.
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("back and forward on empty change nothing") << "<>"
                                                                  << "";
        QTest::newRow("same entry twice is one place") << "cc"
                                                       << "[calls]";
        QTest::newRow("back at the first place stays") << "ck<<"
                                                       << "[calls] knowledge";
        QTest::newRow("forward at the newest place stays") << "ck>"
                                                           << "calls [knowledge]";
        // After "cka" the current place is ask, and two steps back lead to calls. Pushing accounts
        // there discards knowledge and ask, leaving two entries.
        QTest::newRow("a push after going back drops the forward part") << "cka<<A"
                                                                        << "calls [accounts]";
        // One step back from ask makes knowledge current. Pushing an equal entry then changes
        // nothing, so ask can still be reached by going forward.
        QTest::newRow("pushing the current place again keeps forward") << "cka<k"
                                                                       << "calls [knowledge] ask";
        // A push is compared with the current entry alone. Calls is already at the bottom of the
        // stack, but knowledge is current, so calls is added a second time.
        QTest::newRow("an equal place elsewhere is no reason to skip") << "ckc"
                                                                       << "calls knowledge [calls]";
        QTest::newRow("a sub-page is a different place") << "sw"
                                                         << "settings [settings:widget]";
        QTest::newRow("a brief is a different place") << "cb"
                                                      << "calls [calls:brief7]";
        QTest::newRow("back then forward returns") << "cka<<>>"
                                                   << "calls knowledge [ask]";
    }

    void sequences()
    {
        QFETCH(QString, steps);
        QFETCH(QString, expected);
        NavigationHistory history;
        for (const QChar step : steps) {
            // Moves must leave the number of entries as it was, also when they run into either
            // end. Pushes are not held to this, since they may add, drop or keep entries.
            const int countBefore = history.count();
            switch (step.unicode()) {
            case 'c': history.push(at(DashboardTab::Calls)); break;
            case 'k': history.push(at(DashboardTab::Knowledge)); break;
            case 'a': history.push(at(DashboardTab::Ask)); break;
            case 'A': history.push(at(DashboardTab::Accounts)); break;
            case 's': history.push(at(DashboardTab::Settings)); break;
            case 'w': history.push(NavigationEntry {DashboardTab::Settings, {}, {}, QStringLiteral("widget")}); break;
            case 'b': history.push(NavigationEntry {DashboardTab::Calls, {}, 7, {}}); break;
            case '<':
                history.goBack();
                QCOMPARE(history.count(), countBefore);
                break;
            case '>':
                history.goForward();
                QCOMPARE(history.count(), countBefore);
                break;
            }
            // The invariant: -1 exactly when empty, else inside the stack.
            QVERIFY(history.count() == 0 ? history.currentIndex() == -1
                                         : history.currentIndex() >= 0 && history.currentIndex() < history.count());
        }
        QCOMPARE(describe(history), expected);
        // These hold for the empty history too: with index -1 and count 0, -1 >= 1 and -1 < -1 are
        // both false, so neither direction is open.
        QCOMPARE(history.canGoBack(), history.currentIndex() >= 1);
        QCOMPARE(history.canGoForward(), history.currentIndex() < history.count() - 1);
    }

    void backReturnsThePlaceAndNotifies()
    {
        NavigationHistory history;
        QSignalSpy changed(&history, &NavigationHistory::changed);
        history.push(at(DashboardTab::Calls));
        history.push(at(DashboardTab::Calls));
        // The second push equals the current place and therefore gives no signal. The same goes
        // for the goBack() below, which has nowhere to go and returns no entry.
        QCOMPARE(changed.size(), 1);
        QVERIFY(!history.goBack());
        QCOMPARE(changed.size(), 1);
        history.push(at(DashboardTab::Ask));
        QCOMPARE(history.goBack(), at(DashboardTab::Calls));
        QCOMPARE(history.goForward(), at(DashboardTab::Ask));
        // Two effective pushes, one step back and one forward make four signals.
        QCOMPARE(changed.size(), 4);
    }

    void applyingAPlaceSetsExactlyItsSubPage()
    {
        DashboardState state;
        // The state starts with values that differ from the entry's, so the checks show which of
        // them apply() overwrites.
        state.setSettingsPage(QStringLiteral("integrations"));
        state.setShowNewCall(true);
        state.setSelectedCallId(3);
        QSignalSpy newCall(&state, &DashboardState::showNewCallChanged);
        state.apply(NavigationEntry {DashboardTab::Settings, {}, 9, QStringLiteral("widget")});
        QCOMPARE(state.tab(), DashboardTab::Settings);
        // The entry names no selected call, so the earlier selection of 3 is cleared rather than
        // kept.
        QCOMPARE(state.selectedCallId(), std::nullopt);
        QCOMPARE(state.selectedBriefCallId(), std::optional<qint64>(9));
        QCOMPARE(state.settingsPage(), QStringLiteral("widget"));
        // The new-call flag is not part of a place: apply() leaves it set and sends no signal for
        // it.
        QVERIFY(state.showNewCall());
        QCOMPARE(newCall.size(), 0);

        state.apply(NavigationEntry {DashboardTab::Calls, {}, {}, QStringLiteral("Widget")});
        QCOMPARE(state.settingsPage(), QString()); // an unknown key: the main page
        // Page keys are case-sensitive: "widget" is known, "Widget" is not. apply() falls back
        // quietly, while openSubPage() reports an unknown key by returning false.
        QVERIFY(!state.openSubPage(QStringLiteral("Widget")));
        QCOMPARE(state.settingsPage(), QString());
        QVERIFY(state.openSubPage(QStringLiteral("orvo")));
        QCOMPARE(state.settingsPage(), QStringLiteral("orvo"));
    }
};

// No window is made here, so an application object without GUI support is enough and the test
// needs no display.
QTEST_GUILESS_MAIN(TestNavigationHistory)
#include "tst_navigationhistory.moc"
