/*
 * Gives the summary tests fixed input and a view of what was logged. Transcript lines are stamped
 * from one constant UTC start, so results do not depend on the clock. Answers are built as JSON,
 * either from a full summary or from a bare list of system names. The log catcher replaces Qt's
 * message handler for its lifetime, so create it before running the code whose messages are
 * wanted.
 */
#pragma once

// What the summary tests share: transcript lines, scripted answers and a
// catcher for the summary's log lines.

#include "intelligence/OnDeviceSummarizer.h"
#include "intelligence/ScriptedLanguageModel.h"
#include "intelligence/SummaryPrompts.h"
#include "recorder/TranscriptLine.h"

#include <QMutex>
#include <QStringList>
#include <QTimeZone>

namespace ph::intelligence::test {

using recorder::TranscriptLine;
using Speaker = recorder::TranscriptLine::Speaker;

inline QDateTime meetingStart()
{
    return QDateTime(QDate(2025, 3, 1), QTime(10, 0), Qt::UTC);
}

// A line `seconds` after the meeting start.
inline TranscriptLine line(const QString &text, Speaker speaker = Speaker::Me, int seconds = 0,
                           std::optional<QString> speakerId = std::nullopt)
{
    return TranscriptLine::make(speaker, text, meetingStart().addSecs(seconds), std::nullopt, std::nullopt,
                                std::move(speakerId));
}

inline QList<TranscriptLine> lines(const QStringList &texts, Speaker speaker = Speaker::Me)
{
    QList<TranscriptLine> result;
    for (qsizetype i = 0; i < texts.size(); ++i)
        result.append(line(texts[i], speaker, int(i) * 10));
    return result;
}

// `count` lines, each exactly `length` characters once rendered as "You: ...",
// ten seconds apart.
inline QList<TranscriptLine> longLines(int count, int length)
{
    QList<TranscriptLine> result;
    for (int i = 0; i < count; ++i) {
        QString text = QStringLiteral("line %1 ").arg(i);
        text += QString(length - 5 - text.size(), u'x');
        result.append(line(text, Speaker::Me, i * 10));
    }
    return result;
}

inline Json generated(const QString &headline, const QStringList &keyPoints = {}, const QString &topicLabel = QString(),
                      const QList<GeneratedAction> &actions = {}, const QStringList &openLoops = {},
                      const QList<GeneratedPerson> &people = {})
{
    // The struct takes topicLabel after openLoops, which is not the parameter order above.
    return GeneratedOrvoSummary {headline, keyPoints, actions, openLoops, topicLabel, people}.toJson();
}

inline Json systemsAnswer(const QStringList &systems)
{
    Json list = Json::array();
    for (const QString &name : systems)
        list.push_back(name.toStdString());
    return Json {{"systems", list}};
}

// Collects the summary's log lines while alive.
class SummaryLog
{
public:
    SummaryLog()
    {
        // The handler is a static function and finds its object through this one pointer, so keep
        // one SummaryLog alive at a time.
        s_current = this;
        m_previous = qInstallMessageHandler(&SummaryLog::handle);
    }
    ~SummaryLog()
    {
        qInstallMessageHandler(m_previous);
        s_current = nullptr;
    }
    QStringList lines() const
    {
        QMutexLocker lock(&m_mutex);
        return m_lines;
    }
    // Matches a whole message, not a part of one.
    bool contains(const QString &line) const { return lines().contains(line); }

private:
    static void handle(QtMsgType, const QMessageLogContext &context, const QString &message)
    {
        // Messages of other categories are dropped here, not passed on to m_previous.
        if (s_current && context.category && QByteArray(context.category) == lcSummary().categoryName()) {
            QMutexLocker lock(&s_current->m_mutex);
            s_current->m_lines.append(message);
        }
    }

    static inline SummaryLog *s_current = nullptr;
    QtMessageHandler m_previous = nullptr;
    mutable QMutex m_mutex;
    QStringList m_lines;
};

} // namespace ph::intelligence::test
