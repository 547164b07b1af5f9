#include "recorderui/OrvoWidgetController.h"

#include "shell/AppEvents.h"

namespace ph::recorderui {

OrvoWidgetController::OrvoWidgetController(QObject *parent)
    : OrvoWidgetController(Dependencies(), parent)
{ }

OrvoWidgetController::OrvoWidgetController(Dependencies dependencies, QObject *parent)
    : recorder::RecorderWidget(parent)
    , m_deps(std::move(dependencies))
{
    for (int i = 0; i < kLevelCount; ++i)
        m_levels.append(kRestingLevel);
}

OrvoWidgetController::~OrvoWidgetController() = default;

void OrvoWidgetController::showDetected(const QString &app, const std::optional<recorder::OrvoBrief> &brief)
{
    if (m_mode.kind == recorder::OrvoWidgetMode::Kind::Off)
        setMode(recorder::OrvoWidgetMode::armed(app, brief));
}

void OrvoWidgetController::collapse(bool animated)
{
    setMode(recorder::OrvoWidgetMode::off(), animated);
}

void OrvoWidgetController::setSummary(std::optional<recorder::OrvoSummary> summary)
{
    if (m_summary == summary)
        return;
    m_summary = std::move(summary);
    emit summaryChanged();
}

void OrvoWidgetController::clearCard()
{
    m_card.reset();
    m_cardMeetingId.reset();
    emit cardChanged();
    setCardHovered(false);
}

void OrvoWidgetController::record()
{ }
void OrvoWidgetController::stopRecording()
{ }
void OrvoWidgetController::togglePause()
{ }
void OrvoWidgetController::toggleExpanded()
{ }
void OrvoWidgetController::setShareHidden(bool)
{ }

void OrvoWidgetController::dismissCard()
{
    setMode(recorder::OrvoWidgetMode::off());
    setSummary(std::nullopt);
    clearCard();
}

void OrvoWidgetController::openCardMeeting()
{
    const auto id = m_cardMeetingId;
    dismissCard();
    if (m_deps.openMeeting)
        m_deps.openMeeting(id);
}

void OrvoWidgetController::fixError()
{
    shell::AppEvents::instance().post(shell::AppEvents::openWidgetSettings);
}

void OrvoWidgetController::setCardHovered(bool hovered)
{
    if (m_cardHovered == hovered)
        return;
    m_cardHovered = hovered;
    emit cardHoveredChanged();
}

void OrvoWidgetController::beginRemoteProcessing()
{ }
void OrvoWidgetController::showRemoteSummaryCard(const records::CallSummary &)
{ }
void OrvoWidgetController::finishRemoteProcessing()
{ }

void OrvoWidgetController::setMode(const recorder::OrvoWidgetMode &mode, bool animated)
{
    if (m_mode == mode)
        return;
    m_mode = mode;
    m_animated = animated;
    emit modeChanged();
}

void OrvoWidgetController::showCard(const intelligence::SummaryCardContent &content, std::optional<QUuid> meetingId)
{
    m_card = content;
    m_cardMeetingId = meetingId;
    emit cardChanged();
    setMode(recorder::OrvoWidgetMode::of(recorder::OrvoWidgetMode::Kind::SummaryReady));
}

} // namespace ph::recorderui
