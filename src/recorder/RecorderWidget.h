#pragma once

// The recorder widget as the recording engine sees it: the meeting-detected
// chip with its brief, the mode the widget is in, and the summary card. The
// widget's state machine (recorderui::OrvoWidgetController) implements it;
// the auto-start controller talks to the widget only through this. Main
// thread only.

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
    // A recording runs in this mode (shown, expanded or hidden from a share).
    bool isRecordingForm() const
    {
        return kind == Kind::Recording || kind == Kind::Expanded || kind == Kind::ShareHidden;
    }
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
    // Forgets the summary card: its content, its meeting and its pending
    // collapse (the summary and the mode stay).
    virtual void clearCard() = 0;

signals:
    void modeChanged();
    void summaryChanged();
};

} // namespace ph::recorder
