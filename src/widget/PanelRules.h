#pragma once

// The timed and tabbed rules of the widget's smaller panels: which step the
// preparing loader shows, how far the call opener's bar has filled and when
// it asks to go, and the side panel's tabs and call stages.

#include <QList>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

namespace ph::widget {

// The preparing loader walks its steps one every five seconds.
inline constexpr std::chrono::seconds kLoaderStepInterval {5};

// The four steps both hosts of the loader pass.
QStringList standardPreparingSteps();
// The step on show `elapsed` after the loader came on screen: one more per
// interval, staying on the last; none (-1) for an empty list.
int loaderStep(qsizetype stepCount, std::chrono::milliseconds elapsed);

// The call opener's panel lives this long in the widget's panel stack.
inline constexpr std::chrono::milliseconds kCallOpenerTimeout {15'000};

// The filled fraction of the call opener's bar, 0 to 1; full at once for a
// time-out of zero or less.
double openerProgress(std::chrono::milliseconds elapsed, std::chrono::milliseconds timeout);
// The bar is full: the panel asks its host to dismiss it.
bool openerDue(std::chrono::milliseconds elapsed, std::chrono::milliseconds timeout);
// The opener between curly double quotation marks, added to the text as is.
QString quotedOpener(const QString &message);

// The side panel's tabs, in the order the tab bar shows them.
enum class PanelTab { LiveAssist, Progression, QA };

struct PanelTabInfo
{
    PanelTab tab;
    QString label; // shown as written
    QString symbol;
    int height; // the card's height while the tab is on show
};
const QList<PanelTabInfo> &panelTabs();
const PanelTabInfo &panelTab(PanelTab tab);
// The tab with exactly this label; none for any other text.
std::optional<PanelTab> panelTabFromLabel(const QString &label);

// The index in the call's stages (livecoach::kAllCallStages) of the stage
// whose key is exactly `key`; -1 for none.
int currentStageIndex(const std::optional<QString> &key);

} // namespace ph::widget
