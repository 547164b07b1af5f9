// The widget's rules without views: the meeting panel's action and preparing
// state for each preparation status, the attendee row, an avatar's initial and
// name, the meeting card's texts, the loader's step over time, the call
// opener's bar and dismissal, the side panel's tabs and stages, the logos, and
// the values as QML hands them over.

#include "widget/AttendeeRowModel.h"
#include "widget/MeetingCardRules.h"
#include "widget/MeetingRules.h"
#include "widget/PanelRules.h"

#include <QAbstractItemModelTester>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace ph;
using namespace ph::widget;
using namespace std::chrono_literals;
using meetings::MeetingType;
using records::MeetingAttendee;
using records::PredictedMeetingData;

namespace {

// Stands for an absent optional in the text columns. An empty string can't play that part, because
// some rows need to tell an empty name or title from a missing one.
const QString kNone = QStringLiteral("<none>");

// Turns a column's text back into the optional the records hold: the marker becomes nullopt, and
// an empty string stays a present, empty value.
std::optional<QString> optionalText(const QString &text)
{
    return text == kNone ? std::nullopt : std::optional(text);
}

// A calendar event whose call carries `status`; no call for kNone.
records::CalendarEvent eventWithStatus(const QString &status)
{
    records::CalendarEvent event;
    event.event_id = QStringLiteral("e1");
    // Leaving the envelope unset is what "no status" means in the rows: the event exists, but the
    // backend has reported no call for it.
    if (status != kNone)
        event.parley_hound_call = records::ParleyhoundCallEnvelope {7, status, false};
    return event;
}

// Sets the two fields the tests look at and leaves the rest of the record at its defaults, so
// comparisons of whole attendees depend on these alone.
MeetingAttendee attendee(const QString &email, const std::optional<QString> &name = std::nullopt)
{
    MeetingAttendee a;
    a.email = email;
    a.name = name;
    return a;
}

// A meeting of `count` attendees a0@acme.com, a1@acme.com, ...; none when
// `count` is negative.
PredictedMeetingData meetingWith(int count, const QString &organizerEmail = {})
{
    PredictedMeetingData meeting;
    meeting.title = QStringLiteral("Weekly");
    // Zero sets a present but empty list, while a negative count leaves the optional unset; the
    // rows "empty list" and "no list" rely on the difference.
    if (count >= 0) {
        QList<MeetingAttendee> list;
        for (int i = 0; i < count; ++i)
            list << attendee(QStringLiteral("a%1@acme.com").arg(i), QStringLiteral("Person %1").arg(i));
        meeting.attendees = list;
    }
    // The organizer carries just an e-mail, so any mark on an attendee has to come from matching
    // e-mails, not names.
    if (!organizerEmail.isEmpty())
        meeting.organizer = records::MeetingOrganizer {organizerEmail, std::nullopt, std::nullopt};
    return meeting;
}

} // namespace

// Qt Test pairs a slot with the one of the same name plus _data by that name, so the two have to
// be renamed together. Where a rule exists both as a free function and on MeetingCardRules, the
// tests ask both, which keeps the answers QML gets in step with the C++ rules.
class TestMeetingCardRules : public QObject
{
    Q_OBJECT

private slots:
    void meetingPanelAction_data()
    {
        QTest::addColumn<bool>("matched");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("optimistic");
        // Actions travel through the table as int and are cast back in the test, so a row must
        // store int(MeetingAction::...) and not the enumerator itself.
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("caption");

        const auto none = int(MeetingAction::None);
        const QString preparingContext = QStringLiteral("Preparing context\u2026");
        const QString researching = QStringLiteral("Researching prospect\u2026");
        // With matched false no event is built at all, so the status column of this row and the
        // next has no effect.
        QTest::newRow("no match") << false << kNone << false << int(MeetingAction::StartCallNoPrep) << QString();
        QTest::newRow("no match, preparing optimistically") << false << kNone << true << none << preparingContext;
        // A matched event without a call asks for preparation, unlike no match at all, which
        // offers a call without it.
        QTest::newRow("no status") << true << kNone << false << int(MeetingAction::Prepare) << QString();
        QTest::newRow("preparing context") << true << "s1_preparing_context" << false << none << preparingContext;
        QTest::newRow("context available") << true << "s2_context_available" << false << none << researching;
        QTest::newRow("complete") << true << "s3_preparation_complete" << false << int(MeetingAction::StartCall)
                                  << QString();
        QTest::newRow("failed") << true << "failed" << false << int(MeetingAction::Retry) << QString();
        QTest::newRow("token expired") << true << "refresh_token_expired" << false << int(MeetingAction::Reconnect)
                                       << QString();
        QTest::newRow("call anyway") << true << "call_anyway" << false << int(MeetingAction::StartCallNoPrep)
                                     << QString();
        // A status the rules don't know falls back to Prepare, the same as no status, so a new
        // backend value leaves the user with something to press.
        QTest::newRow("unknown status") << true << "s4_ready_soon" << false << int(MeetingAction::Prepare) << QString();
        // Statuses are compared exactly: "FAILED" isn't "failed", so it is treated as unknown and
        // gives Prepare rather than Retry.
        QTest::newRow("status in other case") << true << "FAILED" << false << int(MeetingAction::Prepare) << QString();
        // Waiting for the calendar wins over whatever it reports.
        QTest::newRow("optimistic over failed") << true << "failed" << true << none << preparingContext;
        // Even a finished preparation gives way to the optimistic flag, so the panel shows the
        // loader and not a Start Call button that is about to vanish.
        QTest::newRow("optimistic over complete")
            << true << "s3_preparation_complete" << true << none << preparingContext;
        // The flag decides that the panel waits, but the status still picks the caption:
        // s2_context_available keeps the researching text, where the other optimistic rows get the
        // context one.
        QTest::newRow("optimistic, context available") << true << "s2_context_available" << true << none << researching;
    }
    void meetingPanelAction()
    {
        QFETCH(bool, matched);
        QFETCH(QString, status);
        QFETCH(bool, optimistic);
        QFETCH(int, action);
        QFETCH(QString, caption);
        // An unmatched row passes nullopt, which is a different input from an event without a
        // call.
        const auto event = matched ? std::optional(eventWithStatus(status)) : std::nullopt;
        QCOMPARE(int(panelAction(event, optimistic)), action);
        // None is the one action that means waiting, so the expected preparing state follows from
        // the action column and needs no column of its own.
        const bool preparing = action == int(MeetingAction::None);
        QCOMPARE(isPanelPreparing(event, optimistic), preparing);
        // The caption is checked only while preparing; in the other rows the caption column is
        // empty as filler and says nothing about the function's result.
        if (preparing)
            QCOMPARE(preparingCaption(event), caption);

        // The same through what the views ask, with the event as a record
        // and as the backend's JSON object.
        MeetingCardRules rules;
        // An invalid QVariant is how the views say there is no matched event.
        const QVariant asRecord = event ? QVariant::fromValue(*event) : QVariant();
        // QML gets the action as a name, and the empty name stands for None; a card can therefore
        // show its button exactly when the name isn't empty.
        const QString name = rules.action(asRecord, optimistic);
        QCOMPARE(name.isEmpty(), preparing);
        // Feeding the name back has to lead to the same title as the enumerator, which catches a
        // name that one direction writes and the other can't read.
        QCOMPARE(rules.actionTitle(name), actionTitle(MeetingAction(action)));
        QCOMPARE(rules.isPreparing(asRecord, optimistic), preparing);
        if (event) {
            // Goes through real JSON text, so the record's own key names and value types are
            // tested. The map that comes out is the kind of value QML holds for a JSON object, and
            // it has to give the same action as the record.
            const QVariantMap asObject
                = QJsonDocument::fromJson(QByteArray::fromStdString(event->toJson().dump())).object().toVariantMap();
            QCOMPARE(rules.action(asObject, optimistic), name);
        }
    }

    // A preparation the calendar holds stalled (unmoved for long) is told,
    // with its retry, instead of the loader; while the retry's request runs
    // the panel waits again. A stall names only a preparation under way.
    void stalledPreparation_data()
    {
        // There is no column for the stall itself: the test passes true for every row, and the
        // rows vary what the stall meets.
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("optimistic");
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("note");
        const QString tooLong = QStringLiteral("Prep is taking too long");
        QTest::newRow("preparing context")
            << "s1_preparing_context" << false << int(MeetingAction::RetryStalled) << tooLong;
        QTest::newRow("context available")
            << "s2_context_available" << false << int(MeetingAction::RetryStalled) << tooLong;
        // The optimistic flag beats the stall. Were it the other way round, pressing Retry would
        // leave the same button standing while its request runs.
        QTest::newRow("retry under way") << "s1_preparing_context" << true << int(MeetingAction::None) << QString();
        // A preparation that has already failed keeps its own action and note; the stall doesn't
        // turn Retry into RetryStalled.
        QTest::newRow("failed") << "failed" << false << int(MeetingAction::Retry) << QStringLiteral("Prep failed");
        // A finished preparation isn't under way, so the stall changes nothing and the call can
        // start.
        QTest::newRow("complete") << "s3_preparation_complete" << false << int(MeetingAction::StartCall) << QString();
    }
    void stalledPreparation()
    {
        QFETCH(QString, status);
        QFETCH(bool, optimistic);
        QFETCH(int, action);
        QFETCH(QString, note);
        const auto event = std::optional(eventWithStatus(status));
        // The third argument is the stall. The calls in meetingPanelAction leave it out and expect
        // the loader for the same s1 and s2 statuses, so its default has to mean not stalled.
        QCOMPARE(int(panelAction(event, optimistic, true)), action);
        QCOMPARE(isPanelPreparing(event, optimistic, true), action == int(MeetingAction::None));
        // Only the two retry actions in these rows carry a note; for StartCall and None the note
        // is expected to be empty.
        QCOMPARE(actionNote(MeetingAction(action)), note);

        MeetingCardRules rules;
        const QString name = rules.action(QVariant::fromValue(*event), optimistic, true);
        QCOMPARE(rules.isPreparing(QVariant::fromValue(*event), optimistic, true), name.isEmpty());
        QCOMPARE(rules.actionTitle(name), actionTitle(MeetingAction(action)));
        // The note is looked up from the name, so Retry and RetryStalled need different names
        // although their titles are the same.
        QCOMPARE(rules.actionNote(name), note);
    }

    // Pins the wording of each action. Both retries read "Retry" and both calls read "Start Call",
    // so a title alone doesn't identify an action; None has no button and therefore no text.
    void actionTitles()
    {
        QCOMPARE(actionTitle(MeetingAction::StartCallNoPrep), QStringLiteral("Start Call"));
        QCOMPARE(actionTitle(MeetingAction::StartCall), QStringLiteral("Start Call"));
        QCOMPARE(actionTitle(MeetingAction::Prepare), QStringLiteral("Prepare"));
        QCOMPARE(actionTitle(MeetingAction::Retry), QStringLiteral("Retry"));
        QCOMPARE(actionTitle(MeetingAction::RetryStalled), QStringLiteral("Retry"));
        QCOMPARE(actionTitle(MeetingAction::Reconnect), QStringLiteral("Reconnect"));
        QCOMPARE(actionTitle(MeetingAction::None), QString());
    }

    void attendeeRow_data()
    {
        QTest::addColumn<int>("count"); // -1: no list
        QTest::addColumn<QString>("organizer");
        QTest::addColumn<int>("shown");
        QTest::addColumn<int>("overflow");
        QTest::addColumn<int>("organizerAt"); // -1: none marked

        QTest::newRow("no list") << -1 << QString() << 0 << 0 << -1;
        QTest::newRow("empty list") << 0 << QString() << 0 << 0 << -1;
        QTest::newRow("five") << 5 << QString() << 5 << 0 << -1;
        // Five avatars is the limit: of six attendees five are shown and 6 - 5 = 1 goes into the
        // overflow count, and of nine, 9 - 5 = 4.
        QTest::newRow("six") << 6 << QString() << 5 << 1 << -1;
        QTest::newRow("nine") << 9 << QString() << 5 << 4 << -1;
        // The organizer's e-mail equals that of the third attendee, a2, so the mark lands on index
        // 2.
        QTest::newRow("organizer shown") << 6 << "a2@acme.com" << 5 << 1 << 2;
        QTest::newRow("organizer e-mail in other case") << 6 << "A2@acme.com" << 5 << 1 << -1;
        // a5 is the sixth attendee and falls into the overflow. The organizer isn't moved forward
        // to be seen, so no shown avatar is marked.
        QTest::newRow("organizer not shown") << 6 << "a5@acme.com" << 5 << 1 << -1;
    }
    void attendeeRow()
    {
        QFETCH(int, count);
        QFETCH(QString, organizer);
        QFETCH(int, shown);
        QFETCH(int, overflow);
        QFETCH(int, organizerAt);
        const PredictedMeetingData meeting = meetingWith(count, organizer);
        const AttendeeRows rows = attendeeRows(meeting);
        QCOMPARE(rows.shown.size(), shown);
        QCOMPARE(rows.overflow, overflow);
        // With no list the shown rows are empty and this loop doesn't run, which is why reading
        // through the attendees optional inside it is allowed.
        for (int i = 0; i < rows.shown.size(); ++i) {
            QCOMPARE(rows.shown[i].position, i);
            QCOMPARE(rows.shown[i].attendee, meeting.attendees->at(i));
            // Checks each row, not just the marked one: with organizerAt at -1 no index can match,
            // so a stray mark fails too.
            QCOMPARE(rows.shown[i].isOrganizer, i == organizerAt);
        }

        // The list model the panel's row draws.
        AttendeeRowModel model;
        // Has to be made before setMeeting, because it follows the model's change signals and
        // fails the test when they don't fit the rows the model then reports.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setMeeting(QVariant::fromValue(meeting));
        QCOMPARE(model.rowCount(), shown);
        QCOMPARE(model.count(), shown);
        QCOMPARE(model.overflow(), overflow);
        for (int i = 0; i < shown; ++i) {
            const QModelIndex index = model.index(i);
            QCOMPARE(index.data(AttendeeRowModel::IsOrganizerRole).toBool(), i == organizerAt);
            QCOMPARE(index.data(AttendeeRowModel::PositionRole).toInt(), i);
            // Reads the whole attendee back through the role, which is what a delegate hands on to
            // the avatar rules.
            QCOMPARE(index.data(AttendeeRowModel::AttendeeRole).value<MeetingAttendee>(), meeting.attendees->at(i));
        }
        // An invalid value empties a filled model; both the rows and the overflow have to go, or
        // the panel would keep showing the last meeting's attendees.
        model.setMeeting(QVariant());
        QCOMPARE(model.rowCount(), 0);
        QCOMPARE(model.overflow(), 0);
    }

    void avatar_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("initial");
        QTest::addColumn<QString>("displayName");

        // The initial is upper-cased, while the display name stays as written: "dana scully" gives
        // "D" but isn't capitalised itself.
        QTest::newRow("name") << "dana scully"
                              << "dana@fbi.gov"
                              << "D"
                              << "dana scully";
        QTest::newRow("no name") << kNone << "fox@fbi.gov"
                                 << "F"
                                 << "fox";
        QTest::newRow("e-mail without @") << kNone << "walter"
                                          << "W"
                                          << "walter";
        // An empty name counts as none: the e-mail gives the initial and name.
        QTest::newRow("empty name") << ""
                                    << "fox@fbi.gov"
                                    << "F"
                                    << "fox";
        // Nothing to take a character from: no initial at all.
        QTest::newRow("empty name and e-mail") << ""
                                               << ""
                                               << ""
                                               << "";
        // A missing name and an empty one have to end alike here; taking the first character of
        // the empty e-mail without a check would read past its end.
        QTest::newRow("no name, empty e-mail") << kNone << ""
                                               << ""
                                               << "";
        // Upper-casing has to know more than ASCII: "é" becomes "É".
        QTest::newRow("upper-cased") << "élodie"
                                     << "e@x.fr"
                                     << "É"
                                     << "élodie";
        // This letter takes two UTF-16 units in a QString. The initial has to hold both, since
        // taking the first QChar alone would leave half a surrogate pair, which can't be drawn.
        QTest::newRow("outside the basic plane") << "\U0001D4D0lice"
                                                 << "a@x.org"
                                                 << "\U0001D4D0"
                                                 << "\U0001D4D0lice";
    }
    void avatar()
    {
        QFETCH(QString, name);
        QFETCH(QString, email);
        QFETCH(QString, initial);
        QFETCH(QString, displayName);
        const MeetingAttendee a = attendee(email, optionalText(name));
        QCOMPARE(avatarInitial(a), initial);
        // The namespace is spelled out because the fetched variable of the same name hides the
        // function.
        QCOMPARE(widget::displayName(a), displayName);
        MeetingCardRules rules;
        QCOMPARE(rules.avatarInitial(QVariant::fromValue(a)), initial);
        QCOMPARE(rules.displayName(QVariant::fromValue(a)), displayName);
        QCOMPARE(rules.email(QVariant::fromValue(a)), email);
    }

    void cardTexts_data()
    {
        QTest::addColumn<bool>("predicted");
        QTest::addColumn<QString>("type"); // raw value, or kNone
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("meetingTitle");
        QTest::addColumn<qint64>("attendeeCount"); // -1: absent
        QTest::addColumn<QString>("organizerName");
        QTest::addColumn<QString>("organizerEmail"); // empty: no organizer
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("expectedTitle");
        QTest::addColumn<QString>("countText");
        QTest::addColumn<QString>("organizerText");

        // Without a prediction the card is titled by its platform, and the meeting columns of such
        // a row are never read.
        QTest::newRow("teams, no prediction") << false << "teams"
                                              << "" << kNone << qint64(-1) << kNone << ""
                                              << "person.2.fill"
                                              << "Microsoft Teams"
                                              << ""
                                              << "";
        // With neither a type nor a prediction the card still has something to show: the phone
        // symbol and the plain word "Meeting".
        QTest::newRow("no type, no prediction") << false << kNone << "" << kNone << qint64(-1) << kNone << ""
                                                << "phone.fill"
                                                << "Meeting"
                                                << ""
                                                << "";
        QTest::newRow("zoom") << false << "zoom"
                              << "" << kNone << qint64(-1) << kNone << ""
                              << "video.fill"
                              << "Zoom"
                              << ""
                              << "";
        QTest::newRow("google meet") << false << "google_meet"
                                     << "" << kNone << qint64(-1) << kNone << ""
                                     << "person.3.fill"
                                     << "Google Meet"
                                     << ""
                                     << "";
        QTest::newRow("webex") << false << "webex"
                               << "" << kNone << qint64(-1) << kNone << ""
                               << "video.badge.waveform.fill"
                               << "Webex"
                               << ""
                               << "";
        QTest::newRow("gotomeeting") << false << "gotomeeting"
                                     << "" << kNone << qint64(-1) << kNone << ""
                                     << "phone.arrow.up.right.fill"
                                     << "GoToMeeting"
                                     << ""
                                     << "";
        // Both titles and both organizer texts are present, so the row settles what wins: title
        // over meeting title, name over e-mail. A count of one takes the singular.
        QTest::newRow("title") << true << "zoom"
                               << "Weekly"
                               << "Other" << qint64(1) << "Ann"
                               << "ann@acme.com"
                               << "video.fill"
                               << "Weekly"
                               << "1 attendee"
                               << "Ann";
        // An empty title counts as missing and lets the meeting title through, and an organizer
        // without a name is shown by e-mail.
        QTest::newRow("empty title, meeting title") << true << "zoom"
                                                    << ""
                                                    << "Board" << qint64(2) << kNone << "ann@acme.com"
                                                    << "video.fill"
                                                    << "Board"
                                                    << "2 attendees"
                                                    << "ann@acme.com";
        // A prediction without any title reads "Unknown Meeting" and not the platform's name,
        // which is kept for having no prediction. A count of 0 gives no text instead of "0
        // attendees", and an empty organizer name falls back to the e-mail like an absent one.
        QTest::newRow("neither title") << true << "zoom"
                                       << "" << kNone << qint64(0) << ""
                                       << "ann@acme.com"
                                       << "video.fill"
                                       << "Unknown Meeting"
                                       << ""
                                       << "ann@acme.com";
        QTest::newRow("count absent") << true << "zoom"
                                      << "Weekly" << kNone << qint64(-1) << kNone << ""
                                      << "video.fill"
                                      << "Weekly"
                                      << ""
                                      << "";
        QTest::newRow("many") << true << "teams"
                              << "Weekly" << kNone << qint64(12) << kNone << ""
                              << "person.2.fill"
                              << "Weekly"
                              << "12 attendees"
                              << "";
    }
    void cardTexts()
    {
        QFETCH(bool, predicted);
        QFETCH(QString, type);
        QFETCH(QString, title);
        QFETCH(QString, meetingTitle);
        QFETCH(qint64, attendeeCount);
        QFETCH(QString, organizerName);
        QFETCH(QString, organizerEmail);
        QFETCH(QString, symbol);
        QFETCH(QString, expectedTitle);
        QFETCH(QString, countText);
        QFETCH(QString, organizerText);

        // Stays nullopt unless the row predicts a meeting, so the functions under test also meet
        // the case of no prediction.
        std::optional<PredictedMeetingData> meeting;
        if (predicted) {
            meeting.emplace();
            meeting->title = title;
            meeting->meetingTitle = optionalText(meetingTitle);
            // Minus one leaves the count unset; storing it would test a negative count, not an
            // absent one.
            if (attendeeCount >= 0)
                meeting->attendeeCount = attendeeCount;
            if (!organizerEmail.isEmpty())
                meeting->organizer = records::MeetingOrganizer {organizerEmail, optionalText(organizerName), {}};
        }
        const auto meetingType = type == kNone ? std::nullopt : meetings::MeetingTypes::fromRawValue(type);
        QCOMPARE(platformSymbol(meetingType), symbol);
        QCOMPARE(cardTitle(meeting, meetingType), expectedTitle);
        QCOMPARE(attendeeCountText(meeting), countText);
        // Qualified for the same reason as displayName above: the fetched column hides the
        // function.
        QCOMPARE(widget::organizerText(meeting), organizerText);

        // As the card asks: the detection's type, the raw value, or nothing.
        MeetingCardRules rules;
        // The detector's state wraps the type, so the rules have to look inside it; a state
        // without a type has to behave like no type.
        meetings::MicMeetingState state;
        state.meetingType = meetingType;
        const QVariant prediction = meeting ? QVariant::fromValue(*meeting) : QVariant();
        QCOMPARE(rules.platformSymbol(QVariant::fromValue(state)), symbol);
        QCOMPARE(rules.cardTitle(prediction, QVariant::fromValue(state)), expectedTitle);
        // Here the type goes in as its raw text, such as "teams", or as an invalid value, and both
        // have to end at the name the C++ function gives.
        QCOMPARE(rules.platformName(type == kNone ? QVariant() : QVariant(type)), platformName(meetingType));
        QCOMPARE(rules.attendeeCountText(prediction), countText);
        QCOMPARE(rules.organizerText(prediction), organizerText);
    }

    void valuesFromQml()
    {
        MeetingCardRules rules;
        // Uses the backend's snake-case keys and a plain int for the count, as a JavaScript object
        // would bring them. The title is empty, so the meeting title has to step in.
        const QVariantMap meeting {
            {QStringLiteral("title"), QString()},
            {QStringLiteral("meeting_title"), QStringLiteral("Pipeline review")},
            {QStringLiteral("attendee_count"), 3},
            {QStringLiteral("organizer"), QVariantMap {{QStringLiteral("email"), QStringLiteral("kim@acme.com")}}},
        };
        QCOMPARE(rules.meetingTitle(meeting), QStringLiteral("Pipeline review"));
        QCOMPARE(rules.attendeeCountText(meeting), QStringLiteral("3 attendees"));
        QCOMPARE(rules.organizerText(meeting), QStringLiteral("kim@acme.com"));
        // A detection given as an object holds its type under the camel-case key meetingType, as
        // raw text.
        QCOMPARE(rules.platformSymbol(QVariantMap {{QStringLiteral("meetingType"), QStringLiteral("webex")}}),
                 QStringLiteral("video.badge.waveform.fill"));
        QCOMPARE(rules.platformSymbol(QVariant::fromValue(MeetingType::GoogleMeet)), QStringLiteral("person.3.fill"));
        // The number QML makes of the enumeration; a number of no type is none.
        QCOMPARE(rules.platformSymbol(int(MeetingType::Teams)), QStringLiteral("person.2.fill"));
        // JavaScript numbers can arrive as double, so a type that came as 4.0, say, has to be read
        // like its integer.
        QCOMPARE(rules.platformSymbol(double(MeetingType::Webex)), QStringLiteral("video.badge.waveform.fill"));
        QCOMPARE(rules.platformSymbol(17), QStringLiteral("phone.fill"));
        // A text that names no type, a record that does not decode: none.
        QCOMPARE(rules.platformName(QStringLiteral("Zoom")), QStringLiteral("Meeting"));
        // A number where the title's text belongs makes the whole record undecodable, so it counts
        // as no prediction. That is why the platform's name appears and not "Unknown Meeting".
        QCOMPARE(rules.cardTitle(QVariantMap {{QStringLiteral("title"), 42}}, QStringLiteral("teams")),
                 QStringLiteral("Microsoft Teams"));
        // An invalid event is the unmatched case, and this pins the literal name that QML code
        // compares with.
        QCOMPARE(rules.action(QVariant(), false), QStringLiteral("startCallNoPrep"));
    }

    void logos_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("drawn"); // our artwork has it; else the symbol

        QTest::newRow("zoom") << int(MeetingType::Zoom) << "zoom_icon" << true;
        QTest::newRow("google meet") << int(MeetingType::GoogleMeet) << "google_meet_icon" << true;
        QTest::newRow("teams") << int(MeetingType::Teams) << "teams_icon" << true;
        QTest::newRow("webex") << int(MeetingType::Webex) << "webex_icon" << true;
        // A type can have a logo name without a drawing; its source is then empty and the card
        // falls back to the platform symbol.
        QTest::newRow("gotomeeting") << int(MeetingType::GoToMeeting) << "gotomeeting_icon" << false;
        QTest::newRow("unknown") << int(MeetingType::Unknown) << "meeting_icon" << false;
    }
    void logos()
    {
        QFETCH(int, type);
        QFETCH(QString, name);
        QFETCH(bool, drawn);
        const auto meetingType = MeetingType(type);
        QCOMPARE(logoName(meetingType), name);
        const QString source = logoSource(meetingType);
        // An empty source is the agreed sign for no drawing, so a missing file must not show up as
        // a path that fails to load.
        QCOMPARE(!source.isEmpty(), drawn);
        if (drawn) {
            QVERIFY(source.endsWith(QStringLiteral("/%1.svg").arg(name)));
            // Cutting off the three letters of "qrc" leaves the ":/" path that QFile understands,
            // so the drawing has to be built into the test's resources as well.
            QVERIFY(QFile::exists(source.mid(3)));
        }
    }

    void loaderStep_data()
    {
        QTest::addColumn<int>("steps");
        QTest::addColumn<int>("elapsedMs");
        QTest::addColumn<int>("step");

        QTest::newRow("0 s") << 4 << 0 << 0;
        // A step lasts 5 s, rounded down: 4999 ms is still step 0, and 5000 ms is step 1.
        QTest::newRow("just before 5 s") << 4 << 4'999 << 0;
        QTest::newRow("5 s") << 4 << 5'000 << 1;
        QTest::newRow("10 s") << 4 << 10'000 << 2;
        QTest::newRow("15 s") << 4 << 15'000 << 3;
        // 20 s would be step 4, but four entries end at index 3. The loader stays on its last text
        // and doesn't start over, even after an hour.
        QTest::newRow("20 s") << 4 << 20'000 << 3;
        QTest::newRow("an hour") << 4 << 3'600'000 << 3;
        QTest::newRow("one entry at 0 s") << 1 << 0 << 0;
        QTest::newRow("one entry at 20 s") << 1 << 20'000 << 0;
        // An empty list has no step to show.
        QTest::newRow("no entries") << 0 << 0 << -1;
        // With an empty list the answer stays -1 however much time passes, so a caller must check
        // for it before using the step as an index.
        QTest::newRow("no entries at 20 s") << 0 << 20'000 << -1;
    }
    void loaderStep()
    {
        QFETCH(int, steps);
        QFETCH(int, elapsedMs);
        QFETCH(int, step);
        // Qualified because this class's own slot of that name hides the function. The rules
        // object below takes the same time as a plain number of milliseconds, since QML has no
        // chrono type.
        QCOMPARE(widget::loaderStep(steps, std::chrono::milliseconds(elapsedMs)), step);
        QCOMPARE(MeetingCardRules().loaderStep(steps, elapsedMs), step);
    }

    void standardSteps()
    {
        // The order counts as much as the words, because the loader's step is an index into this
        // list. Its four entries are the length that the timing rows use.
        QCOMPARE(standardPreparingSteps(),
                 QStringList({"Started preparing...", "Searching for attendee details...",
                              "Scanning prospect company...", "Finalizing notes for call..."}));
    }

    void callOpener_data()
    {
        QTest::addColumn<int>("elapsedMs");
        QTest::addColumn<double>("timeout");
        QTest::addColumn<double>("progress");
        QTest::addColumn<bool>("due");

        QTest::newRow("start") << 0 << 15.0 << 0.0 << false;
        // The elapsed time is in milliseconds and the time-out in seconds: 7500 ms of 15 s is 0.5.
        QTest::newRow("half way") << 7'500 << 15.0 << 0.5 << false;
        QTest::newRow("just before") << 14'900 << 15.0 << 14.9 / 15 << false;
        // The limit itself already counts as due, so the bar is full at the same moment the opener
        // is dismissed.
        QTest::newRow("at the time-out") << 15'000 << 15.0 << 1.0 << true;
        // 20 s of 15 s would be about 1.33; the progress is capped at 1 so the bar can't outgrow
        // its track.
        QTest::newRow("after it") << 20'000 << 15.0 << 1.0 << true;
        // A zero time-out is full and due at once, which also keeps 0 / 0 from reaching the bar as
        // not-a-number.
        QTest::newRow("no time-out") << 0 << 0.0 << 1.0 << true;
    }
    void callOpener()
    {
        QFETCH(int, elapsedMs);
        QFETCH(double, timeout);
        QFETCH(double, progress);
        QFETCH(bool, due);
        MeetingCardRules rules;
        // qFuzzyCompare measures relative difference and is no use next to zero, which the first
        // row expects, so both sides are moved up by one.
        QVERIFY(qFuzzyCompare(1 + rules.openerProgress(elapsedMs, timeout), 1 + progress));
        QCOMPARE(rules.openerDue(elapsedMs, timeout), due);
    }

    void openerQuotes()
    {
        // The added marks are the curly pair, opening and closing, not the straight quote twice.
        QCOMPARE(quotedOpener(QStringLiteral("Hi Ann")), QStringLiteral("\u201CHi Ann\u201D"));
        // Marks of its own stay, inside ours.
        QCOMPARE(quotedOpener(QStringLiteral("\"Hi\"")), QStringLiteral("\u201C\"Hi\"\u201D"));
    }

    void sidePanelTabs()
    {
        MeetingCardRules rules;
        QCOMPARE(rules.tabLabels(), QStringList({"LiveAssist", "Progression", "Q&A"}));
        const QList<std::pair<QString, int>> tabs {
            {QStringLiteral("waveform"), 350},
            {QStringLiteral("chart.bar.fill"), 400},
            {QStringLiteral("bubble.left.and.bubble.right.fill"), 500},
        };
        // One index links a tab's label, symbol, height and PanelTab value, so reordering any of
        // them alone fails here.
        for (int i = 0; i < tabs.size(); ++i) {
            QCOMPARE(rules.tabSymbol(i), tabs[i].first);
            QCOMPARE(rules.tabHeight(i), tabs[i].second);
            // Goes from the label back to the enumerator, which holds only while the labels stand
            // in the enumeration's order.
            QCOMPARE(panelTabFromLabel(rules.tabLabels()[i]), std::optional(PanelTab(i)));
        }
        // Labels are matched exactly: a space in "LiveAssist" or lower case in "Q&A" gives no tab
        // rather than a near guess.
        QCOMPARE(panelTabFromLabel(QStringLiteral("Live Assist")), std::nullopt);
        QCOMPARE(panelTabFromLabel(QStringLiteral("q&a")), std::nullopt);
    }

    void sidePanelStages_data()
    {
        // The key is a QVariant so that a row can also pass an invalid one, for a call that has no
        // stage yet.
        QTest::addColumn<QVariant>("key");
        QTest::addColumn<int>("index");

        QTest::newRow("first") << QVariant(QStringLiteral("start_call")) << 0;
        // Index 4 points at "Process & Timeline" in the label list below; keys and labels have to
        // keep the same order.
        QTest::newRow("process and timeline") << QVariant(QStringLiteral("process_timeline")) << 4;
        QTest::newRow("last") << QVariant(QStringLiteral("summarize_next_steps")) << 5;
        QTest::newRow("none") << QVariant() << -1;
        QTest::newRow("other case") << QVariant(QStringLiteral("Process_Timeline")) << -1;
        // The longer spelling isn't resolved at this point, so it has to be turned into the key
        // before it gets here.
        QTest::newRow("an alias is not a key") << QVariant(QStringLiteral("process_and_timeline")) << -1;
        QTest::newRow("unknown") << QVariant(QStringLiteral("closing")) << -1;
    }
    void sidePanelStages()
    {
        QFETCH(QVariant, key);
        QFETCH(int, index);
        MeetingCardRules rules;
        QCOMPARE(rules.stageIndex(key), index);
        // Doesn't depend on the row, but it stands beside the index check because the index is
        // only meaningful against these six labels.
        QCOMPARE(rules.stageLabels(),
                 QStringList({"Start of the Call", "Understand the Problem", "Uncover Challenges and Needs",
                              "Stakeholders & Priorities", "Process & Timeline", "Summarize & Next Step"}));
    }
};

// Runs on a QCoreApplication without a GUI, so tests added here can't create windows or other
// things that need one. The moc include below is needed because the Q_OBJECT class is defined in
// this source file.
QTEST_GUILESS_MAIN(TestMeetingCardRules)
#include "tst_meetingcardrules.moc"
