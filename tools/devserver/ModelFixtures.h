#pragma once

namespace ph::devserver {

class DevServer;

// Routes the call and meeting-preparation endpoints to sample replies: the
// day's calendar events, meeting prediction and preparation, the calls list
// and one call's detail, brief, transcript, insights and guidance, the call
// summaries, the quick question and the transcription-service session.
void serveModelFixtures(DevServer &server);

} // namespace ph::devserver
