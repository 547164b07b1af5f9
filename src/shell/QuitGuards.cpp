#include "shell/QuitGuards.h"

#include <QLoggingCategory>
#include <QQmlEngine>
#include <QScopeGuard>

#include <utility>

namespace ph::shell {

namespace {
Q_LOGGING_CATEGORY(lcQuitGuards, "com.Tarnwick.Mirel.shell.QuitGuards", QtInfoMsg)
}

QuitGuards::QuitGuards(QObject *parent)
    : QObject(parent)
{ }

QuitGuards &QuitGuards::instance()
{
    static QuitGuards *guards = new QuitGuards(nullptr);
    return *guards;
}

QuitGuards *QuitGuards::create(QQmlEngine *, QJSEngine *)
{
    QuitGuards *guards = &instance();
    QQmlEngine::setObjectOwnership(guards, QQmlEngine::CppOwnership);
    return guards;
}

void QuitGuards::add(QObject *owner, Guard guard)
{
    dropGone();
    m_guards.push_back({owner, std::move(guard), m_nextId++});
}

void QuitGuards::dropGone()
{
    std::erase_if(m_guards, [](const Entry &entry) { return !entry.owner; });
}

void QuitGuards::forgetChoices()
{
    m_asked = 0;
    for (Entry &entry : m_guards)
        entry.lost = false;
}

std::optional<std::pair<quint64, QuitQuestion>> QuitGuards::firstQuestion()
{
    dropGone();
    // A guard's question may write what it holds and tell of it (recheck)
    // while it answers: the guards are read from a copy, and a check under
    // way is not started again.
    const std::vector<Entry> guards = m_guards;
    m_checking = true;
    const auto checked = qScopeGuard([this] { m_checking = false; });
    // Every guard is asked, not only up to the first that would lose
    // something: asking lets it keep what it can now (a conversation
    // written again once there is room), whichever question comes first.
    std::optional<std::pair<quint64, QuitQuestion>> first;
    for (const Entry &entry : guards) {
        if (!entry.owner || entry.lost || !entry.guard.question)
            continue;
        std::optional<QuitQuestion> question = entry.guard.question();
        if (question && !first)
            first.emplace(entry.id, std::move(*question));
    }
    return first;
}

bool QuitGuards::mayQuit(std::function<void()> quit)
{
    if (m_settled) {
        m_settled = false;
        forgetChoices();
        return true;
    }
    if (m_asking)
        return false;
    if (std::optional<std::pair<quint64, QuitQuestion>> first = firstQuestion()) {
        m_asked = first->first;
        m_question = std::move(first->second);
        m_quit = std::move(quit);
        m_asking = true;
        qCWarning(lcQuitGuards).noquote() << "Quitting would lose what the user has; asked:" << m_question.message;
        emit askingChanged();
        return false;
    }
    // The quit goes on: what the user chose to lose in it is let go now,
    // and the choices end with it.
    std::vector<Guard> lost;
    for (const Entry &entry : m_guards) {
        if (entry.lost && entry.owner)
            lost.push_back(entry.guard);
    }
    forgetChoices();
    for (const Guard &guard : lost) {
        if (guard.letGo)
            guard.letGo();
    }
    return true;
}

void QuitGuards::settleWithoutAsking()
{
    if (m_settled)
        return;
    m_settled = true;
    forgetChoices();
    if (m_asking) {
        m_asking = false;
        m_quit = {};
        emit askingChanged();
    }
    dropGone();
    const std::vector<Entry> guards = m_guards;
    for (const Entry &entry : guards) {
        if (entry.owner && entry.guard.letGo)
            entry.guard.letGo();
    }
}

void QuitGuards::recheck()
{
    if (!m_asking || m_checking)
        return;
    if (std::optional<std::pair<quint64, QuitQuestion>> first = firstQuestion()) {
        if (!m_asking)
            return; // answered while the guards were asked
        QuitQuestion &question = first->second;
        if (first->first != m_asked || question.title != m_question.title || question.message != m_question.message) {
            m_asked = first->first;
            m_question = std::move(question);
            emit askingChanged();
        }
        return;
    }
    if (!m_asking)
        return;
    qCInfo(lcQuitGuards, "Nothing is at stake any more: the quit goes on");
    m_asking = false;
    emit askingChanged();
    // On a turn of its own: the guard that told of the change is mid-way.
    if (auto quit = std::exchange(m_quit, {}))
        QMetaObject::invokeMethod(this, std::move(quit), Qt::QueuedConnection);
}

void QuitGuards::keepOpen()
{
    if (!m_asking)
        return;
    qCInfo(lcQuitGuards, "Kept open, as the user chose: the next quit asks afresh");
    m_asking = false;
    m_quit = {};
    forgetChoices();
    emit askingChanged();
}

void QuitGuards::quitAnyway()
{
    if (!m_asking)
        return;
    qCWarning(lcQuitGuards, "Quitting all the same, as the user chose");
    for (Entry &entry : m_guards) {
        if (entry.id == m_asked)
            entry.lost = true;
    }
    m_asking = false;
    emit askingChanged();
    // On a turn of its own, once this question has closed: the next
    // guard's question, if any, opens then.
    if (auto quit = std::exchange(m_quit, {}))
        QMetaObject::invokeMethod(this, std::move(quit), Qt::QueuedConnection);
}

} // namespace ph::shell

#include "moc_QuitGuards.cpp"
