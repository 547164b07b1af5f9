// The widget's meeting cards, loader, call opener and side panel drawn
// offscreen from plain values: pictures of every face in build/screenshots
// (each must show something, and no QML warning or unknown symbol may
// appear), the action each preparation state offers and the signal its click
// sends, the loader's steps and the call opener's bar on a ManualClock, and
// the side panel's tabs over a live-call state.

#include "core/Clock.h"
#include "design/ClockTimer.h"
#include "design/Theme.h"
#include "livecall/LiveCallState.h"
#include "meetings/MeetingModel.h"
#include "records/CalendarEvent.h"
#include "records/MeetingPrediction.h"
#include "shell/AppEvents.h"
#include "support/WindowPictures.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QTest>

#include <optional>
#include <QtQml/qqmlextensionplugin.h>

// Builds small QML scenes around single widget views, drives them with values, mouse events and a
// hand-moved clock, then checks texts, visibility, signals and rendered pictures. Cases go through
// show(), which puts a line of QML into kHost and returns a live window; item(), textOf(), shows()
// and click() then find parts of it by objectName. The fixture shares one clock and one warning
// collector among its cases, set up in initTestCase() before the first view exists. These imports
// register statically linked QML modules; without them the import lines in kHost would have
// nothing to resolve to.
Q_IMPORT_QML_PLUGIN(Parleyhound_DesignPlugin)
Q_IMPORT_QML_PLUGIN(Parleyhound_LiveCallPlugin)
Q_IMPORT_QML_PLUGIN(Parleyhound_WidgetPlugin)

using namespace ph;
using namespace std::chrono_literals;
using ph::test::hasContent;
using ph::test::screenshotDir;

namespace {

// The view on a card of the widget's colours, with room above it for the
// avatars' tooltips. `%1` is the view's QML.
const QString kHost = QStringLiteral(R"(
import QtQuick
import Parleyhound.Design
import Parleyhound.LiveCall
import Parleyhound.Widget

Rectangle {
    color: Theme.phShellBody
    width: card.width + 40
    height: card.height + 80

    PHGlassContainer {
        id: card
        x: 20
        y: 60
        radius: 14
        width: content.implicitWidth
        height: content.implicitHeight

        Item {
            id: content
            implicitWidth: view.implicitWidth
            implicitHeight: view.implicitHeight
            %1
        }
    }
}
)");

// Null and empty names are kept apart: QString() leaves the name field as it was constructed,
// while QStringLiteral("") stores an empty name. sixAttendees() uses both, since the avatar has to
// fall back to the e-mail in either case.
records::MeetingAttendee attendee(const QString &name, const QString &email)
{
    records::MeetingAttendee a;
    a.email = email;
    if (!name.isNull())
        a.name = name;
    return a;
}

// Six attendees, the second the organizer.
records::PredictedMeetingData sixAttendees()
{
    // The stated count and the list are separate fields, so a test that changes one must decide
    // about the other. The third attendee has no name and the fourth an empty one.
    records::PredictedMeetingData meeting;
    meeting.eventId = QStringLiteral("evt-1");
    meeting.title = QStringLiteral("Acme renewal: pricing and rollout");
    meeting.attendeeCount = 6;
    meeting.attendees = QList<records::MeetingAttendee> {
        attendee(QStringLiteral("Dana Whitfield"), QStringLiteral("dana@acme.com")),
        attendee(QStringLiteral("Kim Osei"), QStringLiteral("kim@acme.com")),
        attendee(QString(), QStringLiteral("raj@acme.com")),
        attendee(QStringLiteral(""), QStringLiteral("lee@acme.com")),
        attendee(QStringLiteral("Sam Ortiz"), QStringLiteral("sam@parleyhound.test")),
        attendee(QStringLiteral("Ana Ruiz"), QStringLiteral("ana@acme.com")),
    };
    // The organizer repeats the e-mail and name of the second attendee; attendeesAndLogo() expects
    // the organizer mark at index 1 because of this.
    meeting.organizer = records::MeetingOrganizer {QStringLiteral("kim@acme.com"), QStringLiteral("Kim Osei"), {}};
    return meeting;
}

records::CalendarEvent eventWithStatus(const QString &status)
{
    // An empty status leaves the call envelope unset altogether, so the "no status" row of
    // meetingPanel_data() covers a matched event without a call, not a call with an empty status.
    records::CalendarEvent event;
    event.event_id = QStringLiteral("evt-1");
    event.title = QStringLiteral("Acme renewal");
    if (!status.isEmpty())
        event.parley_hound_call = records::ParleyhoundCallEnvelope {42, status, false};
    return event;
}

QVariant noEvent()
{
    // An invalid QVariant stands for "no matched event". It is a function because a bare {} cannot
    // be an operand of the conditional expression in meetingPanel().
    return {};
}

} // namespace

// Qt Test runs the private slots: initTestCase() once, then init(), the case and cleanup() for
// each data row, and cleanupTestCase() last. A slot ending in _data fills the table for the case
// of the same name. The helpers stay outside the slots section, otherwise those without parameters
// would be run as tests.
class TestMeetingCardViews : public QObject
{
    Q_OBJECT

private:
    // Time moves only through advance(), and it is not set back between cases. Expectations
    // therefore count from the moment a case shows its view, never from an absolute time.
    ManualClock m_clock;

    // The view (objectName "view") of `qml` in its host, with `properties`
    // set before it shows.
    std::unique_ptr<QQuickView> show(const QString &qml, const QVariantMap &properties = {},
                                     const QVariantMap &initial = {})
    {
        auto view = std::make_unique<QQuickView>();
        // Has to come before setData(), which resolves the import lines while it compiles the
        // text.
        view->engine()->addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(view->engine());
        // The URL gives the text a name for error messages and a base for relative paths; no file
        // is read from it.
        component.setData(kHost.arg(qml).toUtf8(), QUrl(QStringLiteral("file:widgethost.qml")));
        if (!component.isReady()) {
            // Prints the QML errors here, because the caller sees just a null pointer and stops at
            // its own QVERIFY(view).
            qWarning("%s", qPrintable(component.errorString()));
            return nullptr;
        }
        // Creation is split in two so that values can be set between beginCreate() and
        // completeCreate(), before the bindings have settled and Component.onCompleted has run.
        QObject *root = component.beginCreate(view->engine()->rootContext());
        if (!root)
            return nullptr;
        // The snippet must carry objectName 'view'; without it there is no object to set
        // properties on and show() returns null.
        QObject *target = root->findChild<QObject *>(QStringLiteral("view"));
        if (!target)
            return nullptr;
        // Values in `initial` are in place when the component completes, while those in
        // `properties` arrive afterwards as changes, overriding what the snippet itself assigned.
        for (auto it = initial.begin(); it != initial.end(); ++it)
            target->setProperty(it.key().toUtf8(), it.value());
        component.completeCreate();
        for (auto it = properties.begin(); it != properties.end(); ++it)
            target->setProperty(it.key().toUtf8(), it.value());
        view->setContent(QUrl(), &component, root);
        // The window takes its size from the host rectangle, which in turn follows the card: a
        // panel 480 wide gives a window 520 wide.
        view->setResizeMode(QQuickView::SizeViewToRootObject);
        view->show();
        // Clicks, hovers and grabbed pictures need a window that is really on screen, so a window
        // that is not exposed in time counts as a failed show().
        if (!QTest::qWaitForWindowExposed(view.get()))
            return nullptr;
        return view;
    }

    // Every item under `root` in the visual tree (repeated ones too).
    static QList<QQuickItem *> itemsUnder(QQuickItem *root)
    {
        // Walks childItems() and not the QObject children, since delegates made by a Repeater hang
        // in the visual tree without being found by findChild(). The order is depth first with a
        // parent ahead of its children, and `root` itself is left out.
        QList<QQuickItem *> items;
        for (QQuickItem *child : root->childItems())
            items << child << itemsUnder(child);
        return items;
    }
    static QQuickItem *item(QQuickView &view, const QString &name)
    {
        // The first match in depth-first order wins, whether visible or not. A name used by
        // several items, such as a tooltip inside each avatar, needs a search under its own parent
        // instead.
        for (QQuickItem *found : itemsUnder(view.rootObject())) {
            if (found->objectName() == name)
                return found;
        }
        return nullptr;
    }
    // Returned as a QObject for QSignalSpy. The signals are declared in QML and have no C++ member
    // pointer, which is why the spies on it use SIGNAL() strings.
    static QObject *viewOf(QQuickView &view) { return item(view, QStringLiteral("view")); }
    static bool shows(QQuickView &view, const QString &name)
    {
        // isVisible() is the effective state, so an item inside a hidden parent counts as hidden.
        // A missing item gives false too: !shows() holds both for a part that is hidden and for
        // one that was never created.
        QQuickItem *found = item(view, name);
        return found && found->isVisible();
    }
    static QString textOf(QQuickView &view, const QString &name)
    {
        QQuickItem *found = item(view, name);
        // The marker text makes a failed comparison name the item that was not found. Visibility
        // is not looked at, so a hidden item still returns its text.
        return found ? found->property("text").toString() : QStringLiteral("<missing %1>").arg(name);
    }
    static void click(QQuickView &view, const QString &name)
    {
        // Asks for a visible target but not for an enabled one, which lets meetingDetectedCard()
        // click buttons that must not react. A failing QVERIFY2 marks the test as failed but
        // leaves just this helper; the calling case runs on.
        QQuickItem *target = item(view, name);
        QVERIFY2(target && target->isVisible(), qPrintable(name));
        // The press lands on the centre of the item, in window coordinates.
        QTest::mouseClick(&view, Qt::LeftButton, {},
                          target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint());
    }

    void snapshot(QQuickView &view, const QString &name)
    {
        // Let the fades end.
        QTest::qWait(500);
        // The wait above passes in real time and does not move m_clock, so a picture can be taken
        // in the middle of a timed sequence. callOpener() does so at half time and still counts
        // exactly 15 seconds.
        const QImage image = view.grabWindow();
        QVERIFY(!image.isNull());
        QVERIFY2(hasContent(image), qPrintable(name + QStringLiteral(" is blank")));
        // The name becomes the file name after "widget-", so two cases sharing a name would
        // overwrite each other's picture.
        QVERIFY(image.save(screenshotDir() + QStringLiteral("/widget-") + name + QStringLiteral(".png")));
    }

private slots:
    void initTestCase()
    {
        // Fonts, clock and collector must be ready before the first view: text would otherwise be
        // drawn in another font, and timers would not follow m_clock.
        QVERIFY(design::registerBundledFonts() > 0);
        Clock::setShared(&m_clock);
        m_warnings.emplace();
    }
    void cleanupTestCase()
    {
        m_warnings.reset();
        // The shared pointer is taken back while m_clock still exists, as the clock is a member
        // and dies with this object.
        Clock::setShared(nullptr);
    }
    // The list of seen warnings outlives a single case, so it is emptied here; otherwise one row's
    // warning would fail the rows after it.
    void init() { test::QmlWarnings::seen().clear(); }
    // Runs after the case has returned and its local view is destroyed, so warnings raised while
    // the view is torn down count as well.
    void cleanup() { QVERIFY2(test::QmlWarnings::seen().isEmpty(), qPrintable(test::QmlWarnings::seen().join(u'\n'))); }

    void meetingDetectedCard_data()
    {
        // `title` is the expected headline: the platform's name without a prediction, "Meeting"
        // when the type is empty too, and the meeting's own title once there is a prediction.
        QTest::addColumn<QString>("picture");
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("predicted");
        QTest::addColumn<bool>("preparing");
        QTest::addColumn<QString>("title");

        QTest::newRow("teams, no prediction") << "card-teams"
                                              << "teams" << false << false << "Microsoft Teams";
        QTest::newRow("no type, no prediction") << "card-unknown"
                                                << "" << false << false << "Meeting";
        QTest::newRow("zoom, predicted") << "card-predicted"
                                         << "zoom" << true << false << "Acme renewal: pricing and rollout";
        QTest::newRow("preparing") << "card-preparing"
                                   << "zoom" << true << true << "Acme renewal: pricing and rollout";
    }
    void meetingDetectedCard()
    {
        QFETCH(QString, picture);
        QFETCH(QString, type);
        QFETCH(bool, predicted);
        QFETCH(bool, preparing);
        QFETCH(QString, title);

        // The type goes through fromRawValue() as a raw string, so the empty string in the second
        // row exercises the unknown type.
        meetings::MicMeetingState state;
        state.micActive = true;
        state.meetingType = meetings::MeetingTypes::fromRawValue(type);
        auto view
            = show(QStringLiteral("MeetingDetectedCard { id: view; objectName: 'view'; width: 500 }"),
                   {{QStringLiteral("meetingState"), QVariant::fromValue(state)},
                    {QStringLiteral("predictedMeeting"), predicted ? QVariant::fromValue(sixAttendees()) : QVariant()},
                    {QStringLiteral("isPreparing"), preparing}});
        QVERIFY(view);
        QCOMPARE(textOf(*view, QStringLiteral("cardTitle")), title);
        // Both lines depend on the prediction alone, so the preparing row shows them as well.
        QCOMPARE(shows(*view, QStringLiteral("attendeeLine")), predicted);
        QCOMPARE(shows(*view, QStringLiteral("organizerLine")), predicted);
        snapshot(*view, picture);

        // The join buttons wait while a preparation runs; close never does.
        QObject *card = viewOf(*view);
        // The spies are attached before the first click. In the preparing row the same three
        // clicks must give 0, 0 and 1 signals, with the join buttons still visible, as click()
        // would fail on a hidden one.
        QSignalSpy prepare(card, SIGNAL(prepareAndJoin()));
        QSignalSpy join(card, SIGNAL(joinAnyway()));
        QSignalSpy close(card, SIGNAL(close()));
        click(*view, QStringLiteral("prepareAndJoinButton"));
        click(*view, QStringLiteral("joinAnywayButton"));
        click(*view, QStringLiteral("closeButton"));
        QCOMPARE(prepare.size(), preparing ? 0 : 1);
        QCOMPARE(join.size(), preparing ? 0 : 1);
        QCOMPARE(close.size(), 1);
    }

    void meetingPanel_data()
    {
        // Empty cells carry meaning. An empty `button` says the loader is shown and nothing can be
        // clicked; a filled `button` with an empty `signal` says the click asks for the settings.
        // "token expired" is the one row of the second kind: "Reconnect" without a signal of the
        // panel.
        QTest::addColumn<QString>("picture");
        QTest::addColumn<bool>("matched");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("optimistic");
        QTest::addColumn<QString>("button"); // empty: the loader
        // The cells are wrapped in QByteArray because a plain character literal is stored as a
        // QString, and QFETCH stops on a type that differs from the column's.
        QTest::addColumn<QByteArray>("signal"); // empty: the settings request
        QTest::addColumn<bool>("stalled"); // the calendar holds the preparation stalled

        QTest::newRow("no match") << "panel-no-match" << false << "" << false << "Start Call"
                                  << QByteArray(SIGNAL(startCallNoPrep())) << false;
        QTest::newRow("no status") << "panel-prepare" << true << "" << false << "Prepare"
                                   << QByteArray(SIGNAL(prepare())) << false;
        // A status the panel does not know is treated like none at all: the user can still
        // prepare.
        QTest::newRow("unknown status") << "panel-unknown-status" << true << "s9_later" << false << "Prepare"
                                        << QByteArray(SIGNAL(prepare())) << false;
        QTest::newRow("optimistic") << "panel-optimistic" << true << "" << true << "" << QByteArray() << false;
        // The optimistic flag alone brings up the loader, even before the calendar has an event to
        // match.
        QTest::newRow("optimistic without match")
            << "panel-optimistic-no-match" << false << "" << true << "" << QByteArray() << false;
        QTest::newRow("preparing context")
            << "panel-preparing-context" << true << "s1_preparing_context" << false << "" << QByteArray() << false;
        QTest::newRow("context available")
            << "panel-researching" << true << "s2_context_available" << false << "" << QByteArray() << false;
        QTest::newRow("complete") << "panel-complete" << true << "s3_preparation_complete" << false << "Start Call"
                                  << QByteArray(SIGNAL(startCall())) << false;
        QTest::newRow("failed") << "panel-failed" << true << "failed" << false << "Retry" << QByteArray(SIGNAL(retry()))
                                << false;
        // This action is not a signal of the panel; meetingPanel() looks for the settings event in
        // shell::AppEvents instead.
        QTest::newRow("token expired") << "panel-reconnect" << true << "refresh_token_expired" << false << "Reconnect"
                                       << QByteArray() << false;
        // Same label as after a complete preparation but another signal: startCallNoPrep() here,
        // startCall() there.
        QTest::newRow("call anyway") << "panel-call-anyway" << true << "call_anyway" << false << "Start Call"
                                     << QByteArray(SIGNAL(startCallNoPrep())) << false;
        // Same status as the "preparing context" row; the stalled flag alone turns the loader into
        // a Retry button with a note.
        QTest::newRow("stalled") << "panel-stalled" << true << "s1_preparing_context" << false << "Retry"
                                 << QByteArray(SIGNAL(retry())) << true;
    }
    void meetingPanel()
    {
        QFETCH(QString, picture);
        QFETCH(bool, matched);
        QFETCH(QString, status);
        QFETCH(bool, optimistic);
        QFETCH(QString, button);
        QFETCH(QByteArray, signal);
        QFETCH(bool, stalled);

        auto view = show(
            QStringLiteral("MeetingPanel { id: view; objectName: 'view'; width: 480 }"),
            {{QStringLiteral("meeting"), QVariant::fromValue(sixAttendees())},
             {QStringLiteral("meetingType"), QVariant::fromValue(meetings::MeetingType::Zoom)},
             {QStringLiteral("matchedEvent"), matched ? QVariant::fromValue(eventWithStatus(status)) : noEvent()},
             {QStringLiteral("isPreparingOptimistically"), optimistic},
             {QStringLiteral("isStalled"), stalled}});
        QVERIFY(view);
        // The loader replaces the whole face: title and close button are expected exactly when the
        // loader is absent, while the logo stays in both.
        const bool preparing = button.isEmpty();
        QCOMPARE(shows(*view, QStringLiteral("preparingLoader")), preparing);
        QCOMPARE(shows(*view, QStringLiteral("closeButton")), !preparing);
        QCOMPARE(shows(*view, QStringLiteral("meetingTitle")), !preparing);
        // The note has two sources, a failed status that is not covered by an optimistic start,
        // and a stall whatever the status says.
        QCOMPARE(shows(*view, QStringLiteral("actionNote")), (status == u"failed" && !optimistic) || stalled);
        if (status == u"failed" && !optimistic)
            QCOMPARE(textOf(*view, QStringLiteral("actionNote")), QStringLiteral("Prep failed"));
        if (stalled)
            QCOMPARE(textOf(*view, QStringLiteral("actionNote")), QStringLiteral("Prep is taking too long"));
        QVERIFY(shows(*view, QStringLiteral("logoImage")));
        if (preparing) {
            // Only s2_context_available changes the caption. The optimistic rows have no status
            // and so expect "Preparing context…".
            QCOMPARE(textOf(*view, QStringLiteral("preparingCaption")),
                     status == u"s2_context_available" ? QStringLiteral("Researching prospect\u2026")
                                                       : QStringLiteral("Preparing context\u2026"));
            // The first step is certain here because m_clock has not moved since the view was
            // shown.
            QCOMPARE(textOf(*view, QStringLiteral("loaderStep")), QStringLiteral("Started preparing..."));
        } else {
            QCOMPARE(item(*view, QStringLiteral("actionButton"))->property("accessibleName").toString(), button);
            // Five avatars and "+1".
            QCOMPARE(textOf(*view, QStringLiteral("attendeeOverflow")), QStringLiteral("+1"));
        }
        snapshot(*view, picture);
        // The loader face offers neither action nor close button, so the clicks below would fail.
        if (preparing)
            return;

        QObject *panel = viewOf(*view);
        QSignalSpy close(panel, SIGNAL(close()));
        // The event hub is shared by the whole process; a spy made for this row counts just what
        // is posted from here on.
        QSignalSpy settings(&shell::AppEvents::instance(), &shell::AppEvents::posted);
        // Held by pointer so that a row without a signal makes no spy, rather than one on an empty
        // signature.
        std::unique_ptr<QSignalSpy> action;
        if (!signal.isEmpty())
            action = std::make_unique<QSignalSpy>(panel, signal.constData());
        click(*view, QStringLiteral("actionButton"));
        if (action)
            QCOMPARE(action->size(), 1);
        // A spy is a list of argument lists, so this looks for a post whose one argument is
        // openWidgetSettings. The comparison below works both ways: rows with their own signal
        // must not ask for the settings.
        const bool asksForSettings = settings.contains({shell::AppEvents::openWidgetSettings});
        QCOMPARE(asksForSettings, signal.isEmpty());
        click(*view, QStringLiteral("closeButton"));
        QCOMPARE(close.size(), 1);
    }

    // The organizer's outline and star, an attendee without a usable name,
    // the logo's fallback and the tooltip's side.
    void attendeesAndLogo()
    {
        records::PredictedMeetingData meeting = sixAttendees();
        // Shortens the list but leaves attendeeCount at 6. No overflow label may appear, so the
        // "+1" has to come from the listed attendees and not from the stated count.
        meeting.attendees->resize(5);
        // The type is given as a string here and as the enum in meetingPanel(), and the panel has
        // to take both. This one has no logo picture, so the symbol steps in.
        auto view = show(QStringLiteral("MeetingPanel { id: view; objectName: 'view'; width: 480 }"),
                         {{QStringLiteral("meeting"), QVariant::fromValue(meeting)},
                          {QStringLiteral("meetingType"), QStringLiteral("gotomeeting")}});
        QVERIFY(view);
        QVERIFY(!shows(*view, QStringLiteral("attendeeOverflow")));
        QVERIFY(!shows(*view, QStringLiteral("logoImage")));
        QVERIFY(shows(*view, QStringLiteral("logoSymbol")));
        QList<QQuickItem *> avatars;
        for (QQuickItem *found : itemsUnder(view->rootObject())) {
            // property() gives an invalid QVariant for a name the item does not have, so carrying
            // both properties identifies an avatar without relying on its type name.
            if (found->property("isOrganizer").isValid() && found->property("totalCount").isValid())
                avatars << found;
        }
        // Sorted by the avatars' own position, so that the index checks below do not depend on the
        // order of the visual tree.
        std::sort(avatars.begin(), avatars.end(), [](QQuickItem *a, QQuickItem *b) {
            return a->property("position").toInt() < b->property("position").toInt();
        });
        QCOMPARE(avatars.size(), 5);
        const QStringList initials {"D", "K", "R", "L", "S"};
        for (int i = 0; i < avatars.size(); ++i) {
            QCOMPARE(avatars[i]->property("initial").toString(), initials[i]);
            QCOMPARE(avatars[i]->property("isOrganizer").toBool(), i == 1);
        }
        QCOMPARE(avatars[3]->property("displayName").toString(), QStringLiteral("lee"));

        // The first opens to the right, the others centre over themselves.
        QTest::mouseMove(view.get(), avatars[0]->mapToScene(QPointF(18, 18)).toPoint());
        // Hover reaches the item through the event loop some time after the move, so the check is
        // retried.
        QTRY_VERIFY(avatars[0]->property("isHovered").toBool());
        const auto tooltipOf = [](QQuickItem *avatar) {
            // Searches below one avatar, because item() would return the first tooltip of the
            // window whichever avatar is hovered.
            for (QQuickItem *found : itemsUnder(avatar)) {
                if (found->objectName() == u"avatarTooltip")
                    return found;
            }
            // The cast gives both returns of the lambda the same type; a bare nullptr would not
            // match QQuickItem * when the return type is deduced.
            return static_cast<QQuickItem *>(nullptr);
        };
        QQuickItem *tip = tooltipOf(avatars[0]);
        // At x 0 the tooltip starts at the avatar's left edge and grows to the right.
        QCOMPARE(tip->x(), 0.0);
        snapshot(*view, QStringLiteral("panel-tooltip"));
        QTest::mouseMove(view.get(), avatars[2]->mapToScene(QPointF(18, 18)).toPoint());
        QTRY_VERIFY(avatars[2]->property("isHovered").toBool());
        tip = tooltipOf(avatars[2]);
        // The value turns negative for a tooltip wider than its avatar: with widths of 100 and 36,
        // for instance, it would start at -32.
        QCOMPARE(tip->x(), (avatars[2]->width() - tip->width()) / 2);
    }

    // Without attendees the action keeps to the trailing edge; a long title
    // takes two lines at most, on the card and on the panel.
    void noAttendeesAndLongTitles()
    {
        records::PredictedMeetingData meeting;
        meeting.title = QStringLiteral("Quarterly business review with the regional procurement, legal, finance and "
                                       "security teams about the renewal, the expansion and the new rollout plan, "
                                       "then the pricing of the second year, the support terms and the next steps");
        // The list is present but empty, which must hide the attendee section just as having
        // nobody to show would.
        meeting.attendees = QList<records::MeetingAttendee>();
        // Without a name the organizer line has the address to fall back on, long enough to need
        // cutting; the card must still show the line.
        meeting.organizer = records::MeetingOrganizer {
            QStringLiteral("a.very.long.organizer.address.that.goes.on.and.on.and.on.and.on.and.on@example.com"),
            std::nullopt,
            {}};
        auto panel = show(QStringLiteral("MeetingPanel { id: view; objectName: 'view'; width: 480 }"),
                          {{QStringLiteral("meeting"), QVariant::fromValue(meeting)}});
        QVERIFY(panel);
        QVERIFY(!shows(*panel, QStringLiteral("attendeeSection")));
        QQuickItem *button = item(*panel, QStringLiteral("actionButton"));
        QQuickItem *view = item(*panel, QStringLiteral("view"));
        // Mapped into the panel's own coordinates, since the button's x is relative to its parent.
        // With the width of 480 the right edge is expected at 464, a margin of 16.
        const QPointF buttonEnd = button->mapToItem(view, QPointF(button->width(), 0));
        QCOMPARE(buttonEnd.x(), view->width() - 16);
        QQuickItem *title = item(*panel, QStringLiteral("meetingTitle"));
        // Two lines alone could also be a title that happens to fit; together with `truncated`
        // they prove that the text was limited and cut.
        QCOMPARE(title->property("lineCount").toInt(), 2);
        QVERIFY(title->property("truncated").toBool());

        auto card = show(QStringLiteral("MeetingDetectedCard { id: view; objectName: 'view'; width: 500 }"),
                         {{QStringLiteral("predictedMeeting"), QVariant::fromValue(meeting)}});
        QVERIFY(card);
        QCOMPARE(item(*card, QStringLiteral("cardTitle"))->property("lineCount").toInt(), 2);
        QVERIFY(item(*card, QStringLiteral("cardTitle"))->property("truncated").toBool());
        QVERIFY(shows(*card, QStringLiteral("organizerLine")));
        snapshot(*card, QStringLiteral("card-long-title"));
    }

    // A host that writes its values in QML hands over JavaScript objects with
    // the backend's keys.
    void valuesWrittenInQml()
    {
        // The object literals stand in parentheses because QML would read a bare brace as a block
        // of statements. The empty title must give way to meeting_title, and attendee_count alone,
        // without a list, is enough for the attendee line.
        auto card
            = show(QStringLiteral("MeetingDetectedCard { id: view; objectName: 'view'; width: 500;"
                                  " meetingState: ({ meetingType: 'teams' });"
                                  " predictedMeeting: ({ title: '', meeting_title: 'Written in QML', attendee_count: 1,"
                                  "                      organizer: { email: 'kim@acme.com', name: 'Kim' } }) }"));
        QVERIFY(card);
        QCOMPARE(textOf(*card, QStringLiteral("cardTitle")), QStringLiteral("Written in QML"));
        QCOMPARE(item(*card, QStringLiteral("platformSymbol"))->property("name").toString(),
                 QStringLiteral("person.2.fill"));
        QVERIFY(shows(*card, QStringLiteral("attendeeLine")));

        // The status sits two levels down in the plain object; "Retry" shows that it was read
        // through the backend's key names.
        auto panel = show(QStringLiteral(
            "MeetingPanel { id: view; objectName: 'view'; width: 480; meetingType: 'webex';"
            " meeting: ({ title: 'Sync', attendees: [{ email: 'a@x.org' }, { email: 'b@x.org', name: 'Bea' }] });"
            " matchedEvent: ({ event_id: 'e1', parley_hound_call: { call_id: 3,"
            "   call_preparation_status: 'failed', please_wait_lock: false } }) }"));
        QVERIFY(panel);
        QCOMPARE(item(*panel, QStringLiteral("actionButton"))->property("accessibleName").toString(),
                 QStringLiteral("Retry"));
        QVERIFY(shows(*panel, QStringLiteral("attendeeSection")));
        QVERIFY(shows(*panel, QStringLiteral("logoImage")));
    }

    // An attendee whose name is empty and who has no e-mail draws no initial.
    void avatarWithoutText()
    {
        // The name is empty and the e-mail null, so neither source can supply a letter. The
        // property must be an empty string and the text item hidden.
        auto view = show(QStringLiteral("AttendeeAvatarView { id: view; objectName: 'view' }"),
                         {{QStringLiteral("attendee"), QVariant::fromValue(attendee(QStringLiteral(""), QString()))}});
        QVERIFY(view);
        QVERIFY(!shows(*view, QStringLiteral("avatarInitial")));
        QCOMPARE(viewOf(*view)->property("initial").toString(), QString());
    }

    void preparingLoader()
    {
        auto view = show(QStringLiteral("PreparingLoader { id: view; objectName: 'view'; width: 300;"
                                        " steps: MeetingCardRules.standardSteps() }"));
        QVERIFY(view);
        const QStringList steps {"Started preparing...", "Searching for attendee details...",
                                 "Scanning prospect company...", "Finalizing notes for call..."};
        QCOMPARE(textOf(*view, QStringLiteral("loaderStep")), steps[0]);
        snapshot(*view, QStringLiteral("loader"));
        QQuickItem *loader = item(*view, QStringLiteral("view"));
        // Fetched as the typed timer so that isRunning() can be asked, which the shown text alone
        // cannot tell.
        const auto *clock = loader->findChild<design::ClockTimer *>(QStringLiteral("loaderClock"));
        QVERIFY(clock);
        // Steps change every 5 seconds: after 5, 10 and 15 s the loader is at index 1, 2 and 3.
        // The fourth round, at 20 s, checks that it stays on the last step and does not wrap
        // around.
        for (int i = 1; i <= 4; ++i) {
            m_clock.advance(5s);
            QCOMPARE(textOf(*view, QStringLiteral("loaderStep")), steps[std::min(i, 3)]);
        }
        // On the last step nothing is left to move: it does not wake again.
        QVERIFY(!clock->isRunning());
        // Off screen it stops; back on screen it starts over.
        loader->setVisible(false);
        // Long enough to reach the last step, so finding the first one after the return proves a
        // restart and not a resumed run. The 5 s that follow show that the timer is going again.
        m_clock.advance(20s);
        loader->setVisible(true);
        QCOMPARE(textOf(*view, QStringLiteral("loaderStep")), steps[0]);
        m_clock.advance(5s);
        QCOMPARE(textOf(*view, QStringLiteral("loaderStep")), steps[1]);
        // Its window hidden, nobody sees it: it stops there too, and starts
        // over once the window shows again.
        view->hide();
        QVERIFY(!clock->isRunning());
        m_clock.advance(5s);
        // The text stays where it was while the window is hidden; the reset belongs to showing it
        // again.
        QCOMPARE(textOf(*view, QStringLiteral("loaderStep")), steps[1]);
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        // The window's visibility may reach the loader a little later than the exposure, hence the
        // retry before the text is read.
        QTRY_VERIFY(clock->isRunning());
        QCOMPARE(textOf(*view, QStringLiteral("loaderStep")), steps[0]);
    }

    void preparingLoaderOfFewSteps()
    {
        auto one = show(QStringLiteral("PreparingLoader { id: view; objectName: 'view'; steps: ['Only step'] }"));
        QVERIFY(one);
        // Time for several changes passes, yet a single step has nothing to move on to and must
        // stay.
        m_clock.advance(20s);
        QCOMPARE(textOf(*one, QStringLiteral("loaderStep")), QStringLiteral("Only step"));

        // No steps: no step text, and nothing read past the list.
        auto none = show(QStringLiteral("PreparingLoader { id: view; objectName: 'view'; steps: [] }"));
        QVERIFY(none);
        QVERIFY(!shows(*none, QStringLiteral("loaderStep")));
        m_clock.advance(5s);
        QVERIFY(!shows(*none, QStringLiteral("loaderStep")));
    }

    void callOpener()
    {
        auto view
            = show(QStringLiteral("CallOpenerPanelView { id: view; objectName: 'view'; width: 480; timeout: 15 }"),
                   {{QStringLiteral("message"),
                     QStringLiteral("Thanks for making time, Dana. Before we dig into pricing, what would make "
                                    "this rollout a clear win for your team by the end of the quarter?")}});
        QVERIFY(view);
        QObject *panel = viewOf(*view);
        QSignalSpy dismiss(panel, SIGNAL(dismiss()));
        QVERIFY(textOf(*view, QStringLiteral("openerText")).startsWith(QChar(0x201C)));
        // Half of the 15 s timeout, so the progress is 7.5 / 15 = 0.5.
        m_clock.advance(7500ms);
        QCOMPARE(panel->property("progress").toDouble(), 0.5);
        snapshot(*view, QStringLiteral("call-opener"));
        // Brings the total to 14.9 s, just short of the timeout; the next 100 ms reach 15 s
        // exactly and must send the signal.
        m_clock.advance(7400ms);
        QCOMPARE(dismiss.size(), 0);
        m_clock.advance(100ms);
        QCOMPARE(dismiss.size(), 1);
        QCOMPARE(panel->property("progress").toDouble(), 1.0);
        // Well past the end, to check that dismiss() is sent once and not repeated while the view
        // stays open.
        m_clock.advance(30s);
        QCOMPARE(dismiss.size(), 1);
    }

    void callOpenerLeavingEarly()
    {
        auto view = show(QStringLiteral("CallOpenerPanelView { id: view; objectName: 'view'; width: 480; timeout: 15;"
                                        " message: '\"Quoted\" already' }"));
        QVERIFY(view);
        // The view adds its curly quotes without looking at the message, so straight quotes inside
        // are kept.
        QCOMPARE(textOf(*view, QStringLiteral("openerText")), QStringLiteral("\u201C\"Quoted\" already\u201D"));
        QObject *panel = viewOf(*view);
        QSignalSpy dismiss(panel, SIGNAL(dismiss()));
        m_clock.advance(5s);
        // Hidden at 5 s of 15. The 30 s after that pass the timeout, and a view that has already
        // left must not send dismiss().
        item(*view, QStringLiteral("view"))->setVisible(false);
        m_clock.advance(30s);
        QCOMPARE(dismiss.size(), 0);
    }

    void sidePanel()
    {
        // Declared before the view, which holds a pointer to it: locals are destroyed in reverse
        // order, so the state outlives the window that reads it.
        livecall::LiveCallState state(&m_clock);
        auto view = show(QStringLiteral("PanelView { id: view; objectName: 'view' }"),
                         {{QStringLiteral("liveCallState"), QVariant::fromValue(&state)}});
        QVERIFY(view);
        QQuickItem *panel = item(*view, QStringLiteral("view"));
        QCOMPARE(panel->width(), 550.0);
        QCOMPARE(panel->height(), 350.0);
        QCOMPARE(textOf(*view, QStringLiteral("liveAssistText")), QStringLiteral("Listening for insights..."));
        snapshot(*view, QStringLiteral("side-liveassist"));
        // An insight changes the placeholder, but the insight's own text is not what this label
        // shows. Clearing the call data brings the first placeholder back.
        state.upsertLiveCoachInsight(QStringLiteral("Ask about their timeline."), QStringLiteral("c1"));
        QCOMPARE(textOf(*view, QStringLiteral("liveAssistText")),
                 QStringLiteral("Real-time insights will appear here"));
        state.clearCallData();
        QCOMPARE(textOf(*view, QStringLiteral("liveAssistText")), QStringLiteral("Listening for insights..."));

        // Set while another tab is open, so the progression tab has to pick up the stage that is
        // already there. It is the fifth of six stages, index 4, and no other may be marked.
        state.setCurrentCallStage(QStringLiteral("process_timeline"));
        click(*view, QStringLiteral("tab1"));
        QCOMPARE(panel->height(), 400.0);
        QVERIFY(shows(*view, QStringLiteral("progressionContent")));
        for (int i = 0; i < 6; ++i)
            QCOMPARE(item(*view, QStringLiteral("stage%1").arg(i))->property("current").toBool(), i == 4);
        snapshot(*view, QStringLiteral("side-progression"));
        // Stage names are matched with their case: the same name in capitals marks no stage at
        // all.
        state.setCurrentCallStage(QStringLiteral("PROCESS_TIMELINE"));
        for (int i = 0; i < 6; ++i)
            QVERIFY(!item(*view, QStringLiteral("stage%1").arg(i))->property("current").toBool());

        click(*view, QStringLiteral("tab2"));
        QCOMPARE(panel->height(), 500.0);
        QVERIFY(shows(*view, QStringLiteral("qaContent")));
        snapshot(*view, QStringLiteral("side-qa"));
        // A second click on the open tab keeps it selected; tabs do not toggle.
        click(*view, QStringLiteral("tab2"));
        QCOMPARE(panel->property("selectedTab").toInt(), 2);
        click(*view, QStringLiteral("tab0"));
        // The height follows the tab, 350, 400 and 500 for tabs 0 to 2, and must shrink again on
        // the way back, with the width unchanged.
        QCOMPARE(panel->height(), 350.0);
        QCOMPARE(panel->width(), 550.0);
    }

private:
    // QML warnings and unknown symbols fail the case they happen in.
    std::optional<test::QmlWarnings> m_warnings;
};

// Supplies main() with the application object the windows need. The moc include that follows is
// required because the Q_OBJECT class is defined in a .cpp file, and it has to come after the
// class.
QTEST_MAIN(TestMeetingCardViews)
#include "tst_meetingcardviews.moc"
