#pragma once

// The recorder's floating widget as a state machine: its mode, the rolling
// input levels of its waveform and the summary card offered when a recording
// or a live-coached call has ended. It follows the recording coordinator
// (running flag and level), the auto-start controller (a detected meeting),
// the window manager (a live-coached call's backend summary) and the user's
// clicks in the widget's forms, and hands every stopped recording to the
// post-recording processing. One per application; main thread only.

#include "intelligence/SummaryCardContent.h"
#include "recorder/OrvoWidgetController.h"
#include "records/CallSummary.h"

#include <QList>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <QUuid>

#include <chrono>
#include <functional>
#include <optional>

namespace ph {
class Clock;
}
namespace ph::recorder {
class OrvoTranscriptionCoordinator;
}

namespace ph::recorderui {

class PostRecordingProcessor;

class OrvoWidgetController : public recorder::RecorderWidget
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The application owns the recorder widget")
    Q_PROPERTY(Mode mode READ modeKind NOTIFY modeChanged)
    // Whether the last change of mode asked for the widget animation.
    Q_PROPERTY(bool modeAnimated READ lastChangeAnimated NOTIFY modeChanged)
    Q_PROPERTY(QString armedApp READ armedApp NOTIFY modeChanged)
    Q_PROPERTY(bool hasBrief READ hasBrief NOTIFY modeChanged)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY modeChanged)
    // The last 11 input levels, oldest first.
    Q_PROPERTY(QList<qreal> levels READ levels NOTIFY levelsChanged)
    Q_PROPERTY(bool hasCard READ hasCard NOTIFY cardChanged)
    Q_PROPERTY(QString cardHeadline READ cardHeadline NOTIFY cardChanged)
    Q_PROPERTY(QStringList cardActions READ cardActions NOTIFY cardChanged)
    Q_PROPERTY(int cardMoreCount READ cardMoreCount NOTIFY cardChanged)
    Q_PROPERTY(bool cardHovered READ cardHovered WRITE setCardHovered NOTIFY cardHoveredChanged)
public:
    enum Mode { Off, Armed, Error, Recording, Expanded, Processing, SummaryReady, ShareHidden };
    Q_ENUM(Mode)

    static constexpr int kLevelCount = 11;
    static constexpr qreal kRestingLevel = 0.08;
    static constexpr qreal kLevelFloor = 0.18;
    static constexpr std::chrono::seconds kMinimumRecording {20};
    static constexpr std::chrono::seconds kCardCollapse {8};

    struct Dependencies
    {
        recorder::OrvoTranscriptionCoordinator *coordinator = nullptr; // the shared recording
        // Whether a live-coached call listens now (none: never).
        std::function<bool()> isCoaching;
        // Shows a stored meeting (or the meetings) in the main window.
        std::function<void(std::optional<QUuid>)> openMeeting;
        Clock *clock = nullptr; // Clock::shared()
        // What follows each stopped recording of 20 s or more.
        PostRecordingProcessor *processor = nullptr;
    };

    explicit OrvoWidgetController(QObject *parent = nullptr);
    explicit OrvoWidgetController(Dependencies dependencies, QObject *parent = nullptr);
    ~OrvoWidgetController() override;

    // RecorderWidget.
    recorder::OrvoWidgetMode mode() const override { return m_mode; }
    std::optional<recorder::OrvoSummary> summary() const override { return m_summary; }
    void showDetected(const QString &app, const std::optional<recorder::OrvoBrief> &brief) override;
    void collapse(bool animated) override;
    void setSummary(std::optional<recorder::OrvoSummary> summary) override;
    void clearCard() override;

    Mode modeKind() const { return Mode(m_mode.kind); }
    bool lastChangeAnimated() const { return m_animated; }
    QString armedApp() const { return m_mode.label; }
    bool hasBrief() const { return m_mode.brief.has_value(); }
    const std::optional<recorder::OrvoBrief> &armedBrief() const { return m_mode.brief; }
    QString errorMessage() const { return m_mode.message; }
    QList<qreal> levels() const { return m_levels; }
    const std::optional<intelligence::SummaryCardContent> &card() const { return m_card; }
    std::optional<QUuid> cardMeetingId() const { return m_cardMeetingId; }
    bool hasCard() const { return m_card.has_value(); }
    QString cardHeadline() const { return m_card ? m_card->headline : QString(); }
    QStringList cardActions() const { return m_card ? m_card->actions : QStringList(); }
    int cardMoreCount() const { return m_card ? m_card->moreCount : 0; }
    bool cardHovered() const { return m_cardHovered; }

    // The widget's controls.
    Q_INVOKABLE void record();
    Q_INVOKABLE void stopRecording();
    Q_INVOKABLE void togglePause();
    Q_INVOKABLE void toggleExpanded();
    Q_INVOKABLE void setShareHidden(bool hidden);
    Q_INVOKABLE void dismissCard();
    Q_INVOKABLE void openCardMeeting();
    // The error bar's Fix: posts "ph.openWidgetSettings"; the mode stays.
    Q_INVOKABLE void fixError();
    void setCardHovered(bool hovered);

    // A live-coached call's summary, forwarded by the window manager.
    void beginRemoteProcessing();
    void showRemoteSummaryCard(const records::CallSummary &summary);
    void finishRemoteProcessing();

    // Sets the mode directly (the processing's outcome, screenshots).
    void setMode(const recorder::OrvoWidgetMode &mode, bool animated = true);
    // Shows a card for a stored meeting (or none) and starts its collapse.
    void showCard(const intelligence::SummaryCardContent &content, std::optional<QUuid> meetingId);

signals:
    void levelsChanged();
    void cardChanged();
    void cardHoveredChanged();

private:
    Dependencies m_deps;
    recorder::OrvoWidgetMode m_mode;
    bool m_animated = false;
    std::optional<recorder::OrvoSummary> m_summary;
    QList<qreal> m_levels;
    std::optional<intelligence::SummaryCardContent> m_card;
    std::optional<QUuid> m_cardMeetingId;
    bool m_cardHovered = false;
};

} // namespace ph::recorderui
