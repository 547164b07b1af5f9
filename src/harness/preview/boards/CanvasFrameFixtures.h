#pragma once

// The live canvas cards' constant frames: the director's reading of the call
// and the business case (B1 to B3), deal risk (D1 to D3) and talk dynamics
// (T1, T2) in each of their states. Each is a frame as the live-coach service
// sends it, read once by the real frame readers. The root board shows every
// one; the live canvas fixture takes the director, B3, D2 and T2.

#include "livecoach/CanvasFrames.h"

#include <QList>

namespace ph::harness::BoardFixtures {

// "drifting", with a note, a running summary and a question not asked yet.
const livecoach::DirectorUpdate &directorUpdate();

// B1 "collecting" (one slot missing), B2 "needs_confirm" (a suspect slot out
// of bounds and ambiguous), B3 "ready" (both slots, sunk total 58800).
const QList<livecoach::BusinessCaseUpdate> &businessCases();
// D1 "unknown" (no predictors), D2 "watch" (one evidenced gap), D3 "at_risk"
// (two gaps, the decision maker among them).
const QList<livecoach::DealRiskUpdate> &dealRisks();
// T1 with no shares and zero counts, T2 with both shares over 180 s.
const QList<livecoach::TalkDynamicsUpdate> &talkDynamics();

} // namespace ph::harness::BoardFixtures
