#pragma once

// One still of the recorder widget's motion: the record tap (the widget goes
// live), the retract (the expanded card shrinks back to the recording pill)
// and the stop (stop, processing, done), each at a progress `t` from 0 to 1.
// Every value the frame draws is worked out here from `t`; the QML frames
// only draw them. No timer, no animation: the same `t` gives the same frame.

#include <QColor>
#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace ph::harness {

class MotionFrame : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Kind kind READ kind WRITE setKind NOTIFY changed)
    // Clamped to 0...1 (a value that is not a number counts as 0).
    Q_PROPERTY(double t READ t WRITE setT NOTIFY changed)
    Q_PROPERTY(QString label READ label NOTIFY changed)
    // The eased progress of the record tap and the retract.
    Q_PROPERTY(double eased READ eased NOTIFY changed)

    // The shield badge and the waveform (record tap and retract).
    Q_PROPERTY(QColor ringColor READ ringColor NOTIFY changed)
    Q_PROPERTY(double ringWidth READ ringWidth NOTIFY changed)
    Q_PROPERTY(double glow READ glow NOTIFY changed)
    // The eleven bars' heights as fractions of the meter's height.
    Q_PROPERTY(QList<double> barHeights READ barHeights NOTIFY changed)

    // Record tap: the timer and the stop button.
    Q_PROPERTY(QString timerText READ timerText NOTIFY changed)
    Q_PROPERTY(double timerOpacity READ timerOpacity NOTIFY changed)
    Q_PROPERTY(double stopScale READ stopScale NOTIFY changed)
    Q_PROPERTY(double stopShadow READ stopShadow NOTIFY changed)
    Q_PROPERTY(double stopOpacity READ stopOpacity NOTIFY changed)
    Q_PROPERTY(double stopTint READ stopTint NOTIFY changed)

    // Retract: the card's width, corner, the pill's vertical padding and the
    // body below it.
    Q_PROPERTY(double cardWidth READ cardWidth NOTIFY changed)
    Q_PROPERTY(double cornerRadius READ cornerRadius NOTIFY changed)
    Q_PROPERTY(double pillPadding READ pillPadding NOTIFY changed)
    Q_PROPERTY(double bodyHeight READ bodyHeight NOTIFY changed)
    Q_PROPERTY(double bodyOpacity READ bodyOpacity NOTIFY changed)

    // Stop: the arc over the track, the pop, the check badge and the texts.
    Q_PROPERTY(QColor arcColor READ arcColor NOTIFY changed)
    Q_PROPERTY(double arcProgress READ arcProgress NOTIFY changed)
    Q_PROPERTY(double pop READ pop NOTIFY changed)
    Q_PROPERTY(bool done READ done NOTIFY changed)
    Q_PROPERTY(double badgeScale READ badgeScale NOTIFY changed)
    Q_PROPERTY(double badgeShadow READ badgeShadow NOTIFY changed)
    Q_PROPERTY(double badgeOpacity READ badgeOpacity NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)

    // The frames' fixed colours.
    Q_PROPERTY(QColor tintRed READ tintRed CONSTANT)
    Q_PROPERTY(QColor badgeGreen READ badgeGreen CONSTANT)

public:
    enum class Kind { RecordTap, Retract, StopDone };
    Q_ENUM(Kind)

    explicit MotionFrame(QObject *parent = nullptr);
    MotionFrame(Kind kind, double t, QObject *parent = nullptr);

    // "t=" and the value with one decimal, as printf rounds it (0.35 → "t=0.3").
    static QString labelFor(double t);

    Kind kind() const { return m_kind; }
    void setKind(Kind kind);
    double t() const { return m_t; }
    void setT(double t);
    QString label() const { return labelFor(m_t); }
    double eased() const;

    QColor ringColor() const;
    double ringWidth() const;
    double glow() const;
    QList<double> barHeights() const;

    QString timerText() const;
    double timerOpacity() const;
    double stopScale() const;
    double stopShadow() const;
    double stopOpacity() const;
    double stopTint() const;

    double cardWidth() const;
    double cornerRadius() const;
    double pillPadding() const;
    double bodyHeight() const;
    double bodyOpacity() const;

    QColor arcColor() const;
    double arcProgress() const;
    double pop() const;
    bool done() const;
    double badgeScale() const;
    double badgeShadow() const;
    double badgeOpacity() const;
    QString title() const;
    QString subtitle() const;

    QColor tintRed() const;
    QColor badgeGreen() const;

signals:
    void changed();

private:
    Kind m_kind = Kind::RecordTap;
    double m_t = 0;
};

} // namespace ph::harness
