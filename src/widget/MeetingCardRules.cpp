/*
 * Turns the loosely typed values that QML passes into records and enumerations, hands them to the
 * plain functions of MeetingRules and PanelRules, and returns text, numbers or flags. A value that
 * cannot be read becomes an empty optional instead of an error, so a malformed object is answered
 * like a null one. The panel action crosses into QML as text: actionName writes it on the way out
 * and actionNamed reads it on the way back. The class declares no data of its own, so its methods
 * need no order of calls.
 */
#include "widget/MeetingCardRules.h"

#include "livecoach/CallStage.h"
#include "shell/AppEvents.h"
#include "widget/MeetingRules.h"
#include "widget/PanelRules.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJSValue>

#include <chrono>

namespace ph::widget {

namespace {

using std::chrono::milliseconds;

// A JavaScript object or map with the backend's keys, as JSON bytes.
std::optional<QByteArray> objectJson(QVariant value)
{
    // A script object may arrive boxed in a QJSValue. It has to be unboxed before the map test,
    // which compares exact types and would turn the box away.
    if (value.metaType() == QMetaType::fromType<QJSValue>())
        value = value.value<QJSValue>().toVariant();
    if (value.metaType() != QMetaType::fromType<QVariantMap>())
        return std::nullopt;
    // Going through JSON lets records::decode read a script object by the same keys as a backend
    // reply.
    return QJsonDocument(QJsonObject::fromVariantMap(value.toMap())).toJson(QJsonDocument::Compact);
}

// A QVariant that already holds the record is returned without a JSON round trip; anything else
// must be an object that decodes.
template<typename T> std::optional<T> recordFrom(const QVariant &value)
{
    // The type is compared exactly because no conversion is wanted: a QVariant holding another
    // record type falls through and ends as none.
    if (value.metaType() == QMetaType::fromType<T>())
        return value.value<T>();
    if (const auto bytes = objectJson(value)) {
        if (auto record = records::decode<T>(QByteArrayView(*bytes)))
            return *record;
    }
    return std::nullopt;
}

// Multiplies before the cast so that fractions of a second survive: 2.5 becomes 2500 ms, where
// casting first would give 2000. What is left below a millisecond is cut off.
milliseconds timeoutOf(double seconds)
{
    return milliseconds(qint64(seconds * 1000));
}

// These texts are compared by the QML views and by actionNamed, so changing one means changing the
// views too. `None` yields an empty string.
QString actionName(MeetingAction action)
{
    switch (action) {
    case MeetingAction::StartCallNoPrep: return QStringLiteral("startCallNoPrep");
    case MeetingAction::Prepare: return QStringLiteral("prepare");
    case MeetingAction::StartCall: return QStringLiteral("startCall");
    case MeetingAction::Retry: return QStringLiteral("retry");
    case MeetingAction::RetryStalled: return QStringLiteral("retryStalled");
    case MeetingAction::Reconnect: return QStringLiteral("reconnect");
    case MeetingAction::None: break;
    }
    return {};
}

// Searches through actionName instead of keeping a second table, so both directions use the same
// spelling. Empty or unknown text reads as `None`.
MeetingAction actionNamed(const QString &name)
{
    // A new action has to be added here as well as in actionName, or its own name would read back
    // as `None`.
    for (const MeetingAction action : {MeetingAction::StartCallNoPrep, MeetingAction::Prepare, MeetingAction::StartCall,
                                       MeetingAction::Retry, MeetingAction::RetryStalled, MeetingAction::Reconnect}) {
        if (actionName(action) == name)
            return action;
    }
    return MeetingAction::None;
}

} // namespace

std::optional<records::PredictedMeetingData> meetingFrom(const QVariant &value)
{
    return recordFrom<records::PredictedMeetingData>(value);
}

std::optional<records::CalendarEvent> eventFrom(const QVariant &value)
{
    return recordFrom<records::CalendarEvent>(value);
}

std::optional<records::MeetingAttendee> attendeeFrom(const QVariant &value)
{
    return recordFrom<records::MeetingAttendee>(value);
}

// Peels the value in steps: a boxed script value first, then the "meetingType" entry of an object,
// then the accepted types. The order matters, since each step hands its result to the tests below
// it.
std::optional<meetings::MeetingType> meetingTypeFrom(const QVariant &given)
{
    QVariant value = given;
    if (value.metaType() == QMetaType::fromType<QJSValue>())
        value = value.value<QJSValue>().toVariant();
    // The entry replaces the object and runs through the same tests, so {meetingType: "zoom"} is
    // read like plain "zoom". A missing key gives an invalid QVariant, which matches no test and
    // ends as none.
    if (value.metaType() == QMetaType::fromType<QVariantMap>())
        value = value.toMap().value(QStringLiteral("meetingType"));
    if (value.metaType() == QMetaType::fromType<meetings::MeetingType>())
        return value.value<meetings::MeetingType>();
    if (value.metaType() == QMetaType::fromType<meetings::MicMeetingState>())
        return value.value<meetings::MicMeetingState>().meetingType;
    if (value.metaType() == QMetaType::fromType<meetings::DetectedMeetingApp>())
        return value.value<meetings::DetectedMeetingApp>().meetingType;
    if (value.metaType() == QMetaType::fromType<QString>())
        return meetings::MeetingTypes::fromRawValue(value.toString());
    // QML hands an enumeration over as its number.
    if (value.metaType() == QMetaType::fromType<int>() || value.metaType() == QMetaType::fromType<double>()) {
        // The number is used as a position in allCases(), so that list has to keep the order of
        // the enumeration's values.
        const QList<meetings::MeetingType> all = meetings::MeetingTypes::allCases();
        const int number = value.toInt();
        // Comparing with the double rejects fractions: 1.5 converts to 2 and 2 is not 1.5.
        // Negative numbers and those past the end give none.
        if (value.toDouble() == number && number >= 0 && number < all.size())
            return all[number];
    }
    return std::nullopt;
}

MeetingCardRules::MeetingCardRules(QObject *parent)
    : QObject(parent)
{ }

QString MeetingCardRules::platformSymbol(const QVariant &type) const
{
    // The `widget::` prefix is needed here and in the methods below that share a name with a free
    // function; without it the name would find the member itself.
    return widget::platformSymbol(meetingTypeFrom(type));
}

QString MeetingCardRules::platformName(const QVariant &type) const
{
    return widget::platformName(meetingTypeFrom(type));
}

QString MeetingCardRules::logoSource(const QVariant &type) const
{
    // The free function takes a plain type, not an optional, so a missing type is turned into
    // `Unknown` here.
    return widget::logoSource(meetingTypeFrom(type).value_or(meetings::MeetingType::Unknown));
}

QString MeetingCardRules::cardTitle(const QVariant &meeting, const QVariant &type) const
{
    return widget::cardTitle(meetingFrom(meeting), meetingTypeFrom(type));
}

QString MeetingCardRules::meetingTitle(const QVariant &meeting) const
{
    const auto record = meetingFrom(meeting);
    // The fallback is the same text widget::meetingTitle gives a record without titles; keep the
    // two alike.
    return record ? widget::meetingTitle(*record) : QStringLiteral("Unknown Meeting");
}

QString MeetingCardRules::attendeeCountText(const QVariant &meeting) const
{
    return widget::attendeeCountText(meetingFrom(meeting));
}

QString MeetingCardRules::organizerText(const QVariant &meeting) const
{
    return widget::organizerText(meetingFrom(meeting));
}

bool MeetingCardRules::isPreparing(const QVariant &matchedEvent, bool preparingOptimistically, bool stalled) const
{
    return isPanelPreparing(eventFrom(matchedEvent), preparingOptimistically, stalled);
}

// With no event and both flags false the result is "startCallNoPrep"; with
// `preparingOptimistically` set it is "" whatever the event holds.
QString MeetingCardRules::action(const QVariant &matchedEvent, bool preparingOptimistically, bool stalled) const
{
    return actionName(panelAction(eventFrom(matchedEvent), preparingOptimistically, stalled));
}

QString MeetingCardRules::actionTitle(const QString &action) const
{
    // Text that names no action becomes `None`, whose title is empty, so a view may pass ""
    // straight through.
    return widget::actionTitle(actionNamed(action));
}

QString MeetingCardRules::actionNote(const QString &action) const
{
    return widget::actionNote(actionNamed(action));
}

QString MeetingCardRules::preparingCaption(const QVariant &matchedEvent) const
{
    return widget::preparingCaption(eventFrom(matchedEvent));
}

void MeetingCardRules::openWidgetSettings() const
{
    shell::AppEvents::instance().post(shell::AppEvents::openMainWindow);
    shell::AppEvents::instance().post(shell::AppEvents::openWidgetSettings);
}

QString MeetingCardRules::avatarInitial(const QVariant &attendee) const
{
    const auto record = attendeeFrom(attendee);
    return record ? widget::avatarInitial(*record) : QString();
}

QString MeetingCardRules::displayName(const QVariant &attendee) const
{
    const auto record = attendeeFrom(attendee);
    return record ? widget::displayName(*record) : QString();
}

QString MeetingCardRules::email(const QVariant &attendee) const
{
    const auto record = attendeeFrom(attendee);
    return record ? record->email : QString();
}

QStringList MeetingCardRules::standardSteps() const
{
    return standardPreparingSteps();
}

int MeetingCardRules::loaderStep(int stepCount, int elapsedMs) const
{
    return widget::loaderStep(stepCount, milliseconds(elapsedMs));
}

double MeetingCardRules::openerProgress(int elapsedMs, double timeoutSeconds) const
{
    // Both times are brought to milliseconds before they are divided: 1500 ms of 2.5 s is 1500 /
    // 2500 = 0.6.
    return widget::openerProgress(milliseconds(elapsedMs), timeoutOf(timeoutSeconds));
}

bool MeetingCardRules::openerDue(int elapsedMs, double timeoutSeconds) const
{
    // Uses the same conversion as openerProgress, so with a positive timeout the opener falls due
    // at the millisecond the progress reaches 1.
    return widget::openerDue(milliseconds(elapsedMs), timeoutOf(timeoutSeconds));
}

QString MeetingCardRules::quotedOpener(const QString &message) const
{
    return widget::quotedOpener(message);
}

// A label's position in this list is the index that tabSymbol and tabHeight expect.
QStringList MeetingCardRules::tabLabels() const
{
    QStringList labels;
    for (const PanelTabInfo &info : panelTabs())
        labels << info.label;
    return labels;
}

QString MeetingCardRules::tabSymbol(int tab) const
{
    // The index comes from a view, so its range is checked before the list is subscripted.
    return tab >= 0 && tab < panelTabs().size() ? panelTabs()[tab].symbol : QString();
}

int MeetingCardRules::tabHeight(int tab) const
{
    // An index outside the tabs gets the height of the LiveAssist tab, so the card keeps a usable
    // size instead of collapsing to zero.
    return tab >= 0 && tab < panelTabs().size() ? panelTabs()[tab].height : panelTab(PanelTab::LiveAssist).height;
}

// Walks the same array that currentStageIndex searches, so a result of stageIndex other than -1 is
// a position in this list.
QStringList MeetingCardRules::stageLabels() const
{
    QStringList labels;
    for (const livecoach::CallStage stage : livecoach::kAllCallStages)
        labels << livecoach::title(stage);
    return labels;
}

int MeetingCardRules::stageIndex(const QVariant &key) const
{
    // Null and undefined do not arrive as a QString and stop here. A number stops here too, where
    // toString() would have made a key of it.
    if (key.metaType() != QMetaType::fromType<QString>())
        return -1;
    return currentStageIndex(key.toString());
}

} // namespace ph::widget

#include "moc_MeetingCardRules.cpp"
