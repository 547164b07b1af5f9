#pragma once

// What a feature asks before the application quits, when quitting now would
// lose something of the user's that it could keep if the application stayed
// open (a conversation that could not be saved, audio waiting for room on a
// full disk). A feature adds its guard at registration; the application asks
// the guards before its terminate steps run, and the main window puts the
// open question (keep the application open, the default, or quit and lose
// it). One question is open at a time: each guard that would lose something
// asks in turn, in the order they were added. A choice to lose something
// holds for the quit it was made in only: keeping the application open, or
// the quit going on, forgets every choice, and the next quit asks afresh.
// What a guard keeps when the quit goes on (letGo) runs only then, once
// every question is answered. Main thread only.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>
#include <utility>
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
        // nothing would be. Asked at every quit, and at every recheck while
        // a question is open, whichever guard's question comes first: it
        // may keep what it can first (write again what now fits).
        std::function<std::optional<QuitQuestion>()> question;
        // The quit goes on though the user chose to lose what this guard
        // holds, or the system ends the application (a signal) and no one
        // is there to ask: keep what can be kept.
        std::function<void()> letGo;
    };

    // The application's guards; tests make their own. (No default: QML then
    // takes the one instance through create().)
    explicit QuitGuards(QObject *parent);
    static QuitGuards &instance();
    static QuitGuards *create(QQmlEngine *, QJSEngine *);

    // The guard holds while `owner` lives.
    void add(QObject *owner, Guard guard);

    // Whether the application may quit now: no guard would lose anything
    // but what the user chose to lose in this quit; the guards the user let
    // go then keep what they can, and the choices are forgotten. Otherwise
    // the first such guard's question opens, and `quit` runs (on a turn of
    // its own) once the user chooses to quit all the same, or once nothing
    // is at stake any more while it is open (recheck); it asks again, so the
    // next guard's question comes then, if any.
    bool mayQuit(std::function<void()> quit);
    // The system ends the application: no one is there to ask. Every guard
    // keeps what it can now, and the next mayQuit answers yes.
    void settleWithoutAsking();
    // What a guard would lose changed: an open question says it anew, or,
    // with nothing at stake any more, closes and the quit goes on.
    void recheck();

    bool asking() const { return m_asking; }
    QString title() const { return m_question.title; }
    QString message() const { return m_question.message; }

    // The user keeps the application open: the quit ends, and every choice
    // made in it is forgotten.
    Q_INVOKABLE void keepOpen();
    // The user chooses to lose what the open question is about: the quit
    // goes on to the next guard's question, if any.
    Q_INVOKABLE void quitAnyway();

signals:
    void askingChanged();

private:
    struct Entry
    {
        QPointer<QObject> owner;
        Guard guard;
        quint64 id = 0;
        // The user chose to lose what it holds, in the quit under way.
        bool lost = false;
    };
    // The first guard, not let go in this quit, that would lose something:
    // its id and question. Every such guard is asked.
    std::optional<std::pair<quint64, QuitQuestion>> firstQuestion();
    void dropGone();
    // The quit is over (kept open, or going on): every choice is forgotten.
    void forgetChoices();

    std::vector<Entry> m_guards;
    quint64 m_nextId = 1;
    bool m_asking = false;
    // The guards are being asked what they would lose.
    bool m_checking = false;
    // The guard whose question is open.
    quint64 m_asked = 0;
    // The system ends the application: every guard was let go.
    bool m_settled = false;
    QuitQuestion m_question;
    std::function<void()> m_quit;
};

} // namespace ph::shell
