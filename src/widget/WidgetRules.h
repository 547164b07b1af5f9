#pragma once

// The rules behind the widget's look, apart from the views that draw them:
// what the bar shows in each state, the level bars' arithmetic, the session
// banner's text and the insight card's texts. Pure functions, and a QML
// singleton (WidgetRules) that hands them to the views.

#include "livecall/LiveCallState.h"
#include "widget/WidgetViewModel.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

namespace ph::widget {

// What the bar shows after its shield mark.
enum class BarContent {
    SkeletonLoader, // readiness not worked out yet
    FinishOnboarding,
    AllowMicrophone,
    AllowAudioCapture,
    ListenPill, // with the settings button
    PausedCall, // the resume button and the Done pill
    LiveCall, // the pause button, the level bars and the right-hand element
};

// The right-hand element of a live (not paused) call.
enum class CallElement { NewGuidance, NewObjection, Chevron };

BarContent barContent(WidgetViewModel::WidgetMode mode, bool isCheckingPermissions,
                      WidgetViewModel::WidgetReadiness readiness, bool isPaused);
CallElement callElement(WidgetViewModel::RightPillState state);

// One of the three level bars. Each listens to its own band of the level
// (0-0.33, 0.33-0.66, 0.66-1), so a rising level lights them in turn.
struct LevelBar
{
    double fill = 0; // 0..1 within the bar's band
    double height = 0;
    double widthScale = 0.7;
    double opacity = 0.3;
    bool glow = false;
    QColor colour;
};

inline constexpr int kLevelBarCount = 3;
// A level that is not a finite number counts as silence; a colour list
// shorter than the bars repeats its last colour (none gives an invalid one).
LevelBar levelBar(int index, double level, double baseHeight, double maxHeight, const QList<QColor> &colours);

// The session banner's sentence; empty for no banner.
QString sessionBannerText(livecall::LiveCallState::BannerKind kind, std::optional<qint64> secondsRemaining);

// The insight card's question line ("Q. " and the statement with its first
// letter upper-cased) for objections and guidance; empty when none.
QString insightQuestionLine(const QString &kind, const QString &statement);
// The card's answer in quotation marks: the reply of an objection or of
// guidance, a call opener's lines one under the other; empty when none.
QString insightAnswerText(const QString &kind, const QString &respond, const QStringList &openers);

class WidgetRules : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    enum Content {
        SkeletonLoader,
        FinishOnboarding,
        AllowMicrophone,
        AllowAudioCapture,
        ListenPill,
        PausedCall,
        LiveCall
    };
    Q_ENUM(Content)
    enum Element { NewGuidance, NewObjection, Chevron };
    Q_ENUM(Element)

    using QObject::QObject;

    Q_INVOKABLE int barContent(int mode, bool isCheckingPermissions, int readiness, bool isPaused) const;
    Q_INVOKABLE int callElement(int rightPillState) const;
    // {height, widthScale, opacity, glow, colour} of bar `index`.
    Q_INVOKABLE QVariantMap levelBar(int index, double level, double baseHeight, double maxHeight,
                                     const QVariantList &colours) const;
    // `seconds` is a number or undefined.
    Q_INVOKABLE QString sessionBannerText(int kind, const QVariant &seconds) const;
    Q_INVOKABLE QString insightQuestionLine(const QString &kind, const QString &statement) const;
    Q_INVOKABLE QString insightAnswerText(const QString &kind, const QString &respond, const QVariant &openers) const;
};

} // namespace ph::widget
