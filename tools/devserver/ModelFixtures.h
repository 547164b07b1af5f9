#pragma once

#include <QtGlobal>

namespace ph::devserver {

class DevServer;
struct Reply;

// Routes the call and meeting-preparation endpoints to sample replies: the
// day's calendar events, meeting prediction and preparation, the calls list
// and one call's detail, brief, transcript, insights and guidance, the call
// summaries, the quick question and the transcription-service session.
// Paths these routes do not know go on to the backend's defaults.
void serveModelFixtures(DevServer &server);

// The sample pre-call brief, as the brief of call `callId`.
Reply callBrief(qint64 callId);

} // namespace ph::devserver
