#pragma once

// The recorder widget as the recording engine sees it: the meeting-detected
// chip with its brief, the mode the widget is in, and the summary card. The
// widget's views drive the full state machine; what the engine needs of it is
// `RecorderWidget`, and `OrvoWidgetController` keeps that state for the views
// to show. Main thread only.

#include "recorder/MeetingIntelligence.h"
#include "recorder/OrvoSummary.h"

#include <QObject>
#include <QString>

#include <optional>

namespace ph::recorder {

// What the widget shows.
struct OrvoWidgetMode
{
    enum class Kind { Off, Armed, Error, Recording, Expanded, Processing, SummaryReady, ShareHidden };
    Kind kind = Kind::Off;
    QString label; // Armed: the application that holds the microphone
    std::optional<OrvoBrief> brief; // Armed: what to know before the meeting
    QString message; // Error

    static OrvoWidgetMode off() { return {}; }
    static OrvoWidgetMode armed(QString label, std::optional<OrvoBrief> brief)
    {
        return {Kind::Armed, std::move(label), std::move(brief), {}};
    }
    static OrvoWidgetMode error(QString message) { return {Kind::Error, {}, std::nullopt, std::move(message)}; }
    static OrvoWidgetMode of(Kind kind) { return {kind, {}, std::nullopt, {}}; }
    friend bool operator==(const OrvoWidgetMode &, const OrvoWidgetMode &) = default;
};

class RecorderWidget : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual OrvoWidgetMode mode() const = 0;
    virtual std::optional<OrvoSummary> summary() const = 0;

    // Offers to record a detected meeting: from Off only, to Armed with the
    // label and the brief; any other mode is left as it is.
    virtual void showDetected(const QString &label, const std::optional<OrvoBrief> &brief) = 0;
    // Back to Off; `animated` when the widget should slide away.
    virtual void collapse(bool animated) = 0;
    virtual void setSummary(std::optional<OrvoSummary> summary) = 0;
    // Forgets the summary card: its pending collapse, its summary and meeting.
    virtual void clearCard() = 0;

signals:
    void modeChanged();
    void summaryChanged();
};

// The widget's state, kept for its views.
class OrvoWidgetController : public RecorderWidget
{
    Q_OBJECT
public:
    using RecorderWidget::RecorderWidget;

    OrvoWidgetMode mode() const override { return m_mode; }
    std::optional<OrvoSummary> summary() const override { return m_summary; }
    // Whether the last change of mode asked for an animation.
    bool lastChangeAnimated() const { return m_animated; }

    void showDetected(const QString &label, const std::optional<OrvoBrief> &brief) override;
    void collapse(bool animated) override;
    void setSummary(std::optional<OrvoSummary> summary) override;
    void clearCard() override;

    // The widget's own transitions (its views, recording and processing).
    void setMode(const OrvoWidgetMode &mode, bool animated = false);

private:
    OrvoWidgetMode m_mode;
    std::optional<OrvoSummary> m_summary;
    bool m_animated = false;
};

} // namespace ph::recorder
