#pragma once

#include <QLoggingCategory>

// "com.Tarnwick.Mirel.livecall": the live-call state, its canvas and the
// pre-call state. Frame-by-frame lines are debug messages.
Q_DECLARE_LOGGING_CATEGORY(lcLiveCall)
