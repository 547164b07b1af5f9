#pragma once

#include <QDate>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace ph::devserver {

class DevServer;
struct Reply;

// Routes the call and meeting-preparation endpoints to sample replies: the
// day's calendar events, meeting prediction and preparation (a preparation
// moves a stage on at each listing of its day, until complete), the calls
// list and one call's detail, brief, transcript, insights and guidance, the
// call summaries, the quick question and the transcription-service session.
// Paths these routes do not know go on to the backend's defaults.
void serveModelFixtures(DevServer &server);

// The sample pre-call brief, as the brief of call `callId`. The call of a
// meeting the sample calendar listed (meetingCallId) gets the brief of that
// meeting: its title, link and times on the day it was listed, and its
// preparation where `preparation` says it stands (by default where the
// fixture lists it).
Reply callBrief(qint64 callId, const std::optional<QString> &preparation = std::nullopt);

// The call id the sample calendar gives its meeting with the fixture's call
// `fixtureCallId` when it lists it on `day`.
qint64 meetingCallId(const QDate &day, qint64 fixtureCallId);
// Whether `callId` is the call of a meeting the sample calendar listed.
bool isMeetingCall(qint64 callId);

} // namespace ph::devserver
