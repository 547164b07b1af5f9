/*
 * Keeps the widget's mode and its summary as two independent values, each changed through one
 * setter that signals only a real difference.
 */
#include "recorder/OrvoWidgetController.h"

namespace ph::recorder {

void OrvoWidgetController::showDetected(const QString &label, const std::optional<OrvoBrief> &brief)
{
    if (m_mode.kind != OrvoWidgetMode::Kind::Off)
        return;
    setMode(OrvoWidgetMode::armed(label, brief), true);
}

void OrvoWidgetController::collapse(bool animated)
{
    setMode(OrvoWidgetMode::off(), animated);
}

void OrvoWidgetController::setSummary(std::optional<OrvoSummary> summary)
{
    if (m_summary == summary)
        return;
    m_summary = std::move(summary);
    emit summaryChanged();
}

void OrvoWidgetController::clearCard()
{
    setSummary(std::nullopt);
}

void OrvoWidgetController::setMode(const OrvoWidgetMode &mode, bool animated)
{
    // An equal mode also leaves the animation flag alone; otherwise the flag is set before the
    // signal, so listeners can read it.
    if (m_mode == mode)
        return;
    m_mode = mode;
    m_animated = animated;
    emit modeChanged();
}

} // namespace ph::recorder
