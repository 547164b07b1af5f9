#include "shell/QuitGuards.h"

#include <QLoggingCategory>
#include <QQmlEngine>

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
    std::erase_if(m_guards, [](const Entry &entry) { return !entry.owner; });
    m_guards.push_back({owner, std::move(guard)});
}

std::optional<QuitQuestion> QuitGuards::firstQuestion()
{
    std::erase_if(m_guards, [](const Entry &entry) { return !entry.owner; });
    for (const Entry &entry : m_guards) {
        if (!entry.guard.question)
            continue;
        if (std::optional<QuitQuestion> question = entry.guard.question())
            return question;
    }
    return std::nullopt;
}

void QuitGuards::letAllGo()
{
    m_losing = true;
    std::erase_if(m_guards, [](const Entry &entry) { return !entry.owner; });
    for (const Entry &entry : m_guards) {
        if (entry.guard.letGo)
            entry.guard.letGo();
    }
}

bool QuitGuards::mayQuit(std::function<void()> quit)
{
    if (m_losing)
        return true;
    if (m_asking)
        return false;
    std::optional<QuitQuestion> question = firstQuestion();
    if (!question)
        return true;
    m_question = std::move(*question);
    m_quit = std::move(quit);
    m_asking = true;
    qCWarning(lcQuitGuards).noquote() << "Quitting would lose what the user has; asked:" << m_question.message;
    emit askingChanged();
    return false;
}

void QuitGuards::settleWithoutAsking()
{
    if (m_losing)
        return;
    if (m_asking) {
        m_asking = false;
        m_quit = {};
        emit askingChanged();
    }
    letAllGo();
}

void QuitGuards::recheck()
{
    if (!m_asking)
        return;
    if (std::optional<QuitQuestion> question = firstQuestion()) {
        if (question->title != m_question.title || question->message != m_question.message) {
            m_question = std::move(*question);
            emit askingChanged();
        }
        return;
    }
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
    qCInfo(lcQuitGuards, "Kept open, as the user chose");
    m_asking = false;
    m_quit = {};
    emit askingChanged();
}

void QuitGuards::quitAnyway()
{
    if (!m_asking)
        return;
    qCWarning(lcQuitGuards, "Quitting all the same, as the user chose");
    m_asking = false;
    emit askingChanged();
    letAllGo();
    if (auto quit = std::exchange(m_quit, {}))
        quit();
}

} // namespace ph::shell

#include "moc_QuitGuards.cpp"
