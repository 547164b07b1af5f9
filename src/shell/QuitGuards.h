#pragma once

// What a feature asks before the application quits, when quitting now would
// lose something of the user's that it could keep if the application stayed
// open (audio waiting for room on a full disk). A feature adds its guard at
// registration; the application asks the guards before its terminate steps
// run, and the main window puts the open question (keep the application
// open, the default, or quit and lose it). Main thread only.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>
#include <vector>

class QJSEngine;
class QQmlEngine;

namespace ph::shell {

// The question a guard puts: a title and one message, plain text.
struct QuitQuestion
{
    QString title;
    QString message;
};

class QuitGuards : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // A guard's question is open.
    Q_PROPERTY(bool asking READ asking NOTIFY askingChanged FINAL)
    Q_PROPERTY(QString title READ title NOTIFY askingChanged FINAL)
    Q_PROPERTY(QString message READ message NOTIFY askingChanged FINAL)

public:
    struct Guard
    {
        // What quitting now would lose, as the question to put; none when
        // nothing would be.
        std::function<std::optional<QuitQuestion>()> question;
        // The user chose to quit all the same, or the system ends the
        // application (a signal) and no one is there to ask: keep what can
        // be kept.
        std::function<void()> letGo;
    };

    // The application's guards; tests make their own. (No default: QML then
    // takes the one instance through create().)
    explicit QuitGuards(QObject *parent);
    static QuitGuards &instance();
    static QuitGuards *create(QQmlEngine *, QJSEngine *);

    // The guard holds while `owner` lives.
    void add(QObject *owner, Guard guard);

    // Whether the application may quit now: no guard would lose anything,
    // or the user chose to quit all the same. Otherwise the first guard's
    // question opens, and `quit` runs once the user chooses to quit all the
    // same, or once nothing is at stake any more while it is open (recheck).
    bool mayQuit(std::function<void()> quit);
    // The system ends the application: no one is there to ask.
    void settleWithoutAsking();
    // What a guard would lose changed: an open question says it anew, or,
    // with nothing at stake any more, closes and the quit goes on.
    void recheck();

    bool asking() const { return m_asking; }
    QString title() const { return m_question.title; }
    QString message() const { return m_question.message; }

    Q_INVOKABLE void keepOpen();
    Q_INVOKABLE void quitAnyway();

signals:
    void askingChanged();

private:
    struct Entry
    {
        QPointer<QObject> owner;
        Guard guard;
    };
    // The first question of a guard that would lose something.
    std::optional<QuitQuestion> firstQuestion();
    void letAllGo();

    std::vector<Entry> m_guards;
    bool m_asking = false;
    bool m_losing = false;
    QuitQuestion m_question;
    std::function<void()> m_quit;
};

} // namespace ph::shell
