/*
 * Holds the values that the recorder's QML binds to as plain members, so a test can put the view
 * in a chosen state. The test writes the members and then calls publish(), whose one signal makes
 * the bindings read them all again together. Transcript lines take another path: they are added to
 * a list that is handed whole to the model, which needs no publish().
 */
#pragma once

// What the recorder widget's root reads of a recording, without a recording:
// the coordinator's published values, set directly, and its lines model.

#include "recorder/OrvoSpeechRules.h"
#include "recorder/TranscriptLine.h"
#include "recorder/TranscriptLinesModel.h"

#include <QDateTime>
#include <QObject>
#include <QUuid>

namespace ph::test {

class FakeRecording : public QObject
{
    Q_OBJECT
    Q_PROPERTY(qint64 elapsedSeconds MEMBER elapsedSeconds NOTIFY changed)
    Q_PROPERTY(QString elapsedText READ elapsedText NOTIFY changed)
    Q_PROPERTY(bool awaitingSpeech MEMBER awaitingSpeech NOTIFY changed)
    Q_PROPERTY(bool isPaused MEMBER isPaused NOTIFY changed)
    Q_PROPERTY(int youPct MEMBER youPct NOTIFY changed)
    Q_PROPERTY(bool hasTalkSignal MEMBER hasTalkSignal NOTIFY changed)
    Q_PROPERTY(bool micLikelyDead MEMBER micLikelyDead NOTIFY changed)
    Q_PROPERTY(QAbstractItemModel *lines READ linesModel CONSTANT)
public:
    using Speaker = recorder::TranscriptLine::Speaker;

    // Assigning to these members from C++ emits nothing. A MEMBER property signals by itself just
    // when it is written through the property system.
    qint64 elapsedSeconds = 0;
    bool awaitingSpeech = false;
    bool isPaused = false;
    int youPct = 0;
    bool hasTalkSignal = false;
    bool micLikelyDead = false;
    QList<recorder::TranscriptLine> lines;
    recorder::TranscriptLinesModel model;

    QString elapsedText() const { return recorder::formatElapsed(elapsedSeconds); }
    // The model is a member of this object, so the pointer is valid as long as the object is and
    // must not be deleted by its user.
    QAbstractItemModel *linesModel() { return &model; }

    // Publishes the values set above.
    void publish() { emit changed(); }

    void addLine(Speaker speaker, const QString &text)
    {
        recorder::TranscriptLine line;
        line.id = QUuid::createUuid();
        line.speaker = speaker;
        line.text = text;
        line.at = QDateTime::currentDateTimeUtc();
        lines.append(line);
        model.setLines(lines);
    }

    // `count` lines that alternate between the user and the far end.
    void addLines(int count, const QString &stem = QStringLiteral("Line"))
    {
        for (int i = 0; i < count; ++i) {
            recorder::TranscriptLine line;
            line.id = QUuid::createUuid();
            line.speaker = (lines.size() % 2 == 0) ? Speaker::Me : Speaker::Them;
            line.text = stem + u' ' + QString::number(lines.size() + 1);
            lines.append(line);
        }
        // The model gets the list once, after the loop, not once per line.
        model.setLines(lines);
    }

signals:
    void changed();
};

} // namespace ph::test
