#pragma once

// The boards' constant inputs, built once per process and decoded by the same
// readers as real data, so a board shows what the real views would draw. One
// section a board, each with its own functions; the people, companies and
// figures are made up.

#include "intelligence/SummaryCardContent.h"
#include "recorder/TranscriptLine.h"

#include <QList>
#include <QString>

#include <array>

namespace ph::harness::BoardFixtures {

// ---- The recorder widget's states board.

// The four summary cards, each through the card's own reader: a short title
// with three actions, a title with one action, a long title with an action
// too long for the card, and a meeting that gave nothing.
const std::array<intelligence::SummaryCardContent, 4> &recorderSummaries();
// The expanded card's four sample lines, you and them in turn, each with its
// own id.
const QList<recorder::TranscriptLine> &recorderSampleLines();

// ---- call player board

// One row of a call's outline as the outline view reads it.
struct CallSection
{
    double at = 0; // seconds into the call
    QString title;
    QString note; // empty: none
    QString speaker;
    bool captured = false;
};

// The call the board plays: 2478 s long, four sections.
inline constexpr double kCallDuration = 2478;
const QList<CallSection> &callSections();
// 160 waveform peaks in 0...1: two humps, near 22 % and 63 % of the call,
// over a floor of 0.25 with a little ripple.
const QList<double> &callPeaks();

} // namespace ph::harness::BoardFixtures
