/*
 * Holds launch and terminate steps in lists sorted by phase and runs them one at a time. Launch
 * steps run in a plain loop that a gate can end early. A terminate step hands control on through
 * its done callback, which advances m_next and calls runNext(), until the list is used up or the
 * time bound fires; finish() then ends the run and reports which of the two it was.
 */
#include "shell/Sequences.h"

#include "core/Clock.h"

#include <QLoggingCategory>
#include <QPointer>

#include <algorithm>

namespace ph::shell {
namespace {

Q_LOGGING_CATEGORY(lcSequence, "com.Tarnwick.Mirel.shell.Sequences", QtInfoMsg)

template<typename Entries, typename Entry, typename Phase>
void insertInPhase(Entries &entries, Entry entry, Phase phase)
{
    // Phases compare by their order in the enum. The upper bound lies behind equal phases, which
    // keeps the order of adding: with Telemetry, Fonts in the list, another Telemetry step goes in
    // at index 1.
    const auto position
        = std::upper_bound(entries.begin(), entries.end(), phase, [](Phase p, const Entry &e) { return p < e.phase; });
    entries.insert(position, std::move(entry));
}

template<typename Entries> QStringList namesOf(const Entries &entries)
{
    QStringList names;
    for (const auto &entry : entries)
        names.append(entry.name);
    return names;
}

} // namespace

void LaunchSequence::add(LaunchPhase phase, const QString &name, std::function<void()> step)
{
    addGate(phase, name, [step = std::move(step)] {
        step();
        return Outcome::Continue;
    });
}

void LaunchSequence::addGate(LaunchPhase phase, const QString &name, Step step)
{
    insertInPhase(m_steps, Entry {phase, name, std::move(step)}, phase);
}

void LaunchSequence::remove(const QStringList &names)
{
    // Names need not be unique; each entry with a listed name goes.
    std::erase_if(m_steps, [&](const Entry &entry) { return names.contains(entry.name); });
}

bool LaunchSequence::run()
{
    // The loop walks m_steps itself, so the list must stay unchanged while the steps run.
    for (const Entry &entry : m_steps) {
        qCDebug(lcSequence, "Launch step %s", qPrintable(entry.name));
        if (entry.step() == Outcome::Stop) {
            qCInfo(lcSequence, "Launch ended by step %s", qPrintable(entry.name));
            return false;
        }
    }
    return true;
}

QStringList LaunchSequence::stepNames() const
{
    return namesOf(m_steps);
}

TerminateSequence::TerminateSequence(QObject *parent)
    : QObject(parent)
{ }

// What the features made lives as the sequence's children; each goes before
// what was made ahead of it, which it may use (the Ask overlay reads work
// memory's desktop).
TerminateSequence::~TerminateSequence()
{
    // Left to itself, QObject would delete the children oldest first. Children made as A, B, C go
    // as C, B, A here, each leaving the list as it is deleted.
    while (!children().isEmpty())
        delete children().constLast();
}

void TerminateSequence::add(TerminatePhase phase, const QString &name, std::function<void()> step)
{
    addAsync(phase, name, [step = std::move(step)](Done done) {
        step();
        done();
    });
}

void TerminateSequence::addAsync(TerminatePhase phase, const QString &name, AsyncStep step)
{
    insertInPhase(m_steps, Entry {phase, name, std::move(step)}, phase);
}

QStringList TerminateSequence::stepNames() const
{
    return namesOf(m_steps);
}

void TerminateSequence::run(std::chrono::milliseconds bound, std::function<void(bool)> finished, Clock &clock)
{
    if (m_running || m_finished)
        return;
    m_running = true;
    m_finishedCallback = std::move(finished);
    m_generation = std::make_shared<int>(0);
    std::weak_ptr<int> generation = m_generation;
    // Armed before the first step, since steps may finish synchronously and end the run inside
    // runNext(). With steps A, B, C and B still busy at the bound, m_next is 1: the log names B, C
    // never starts and the callback gets false.
    clock.singleShot(bound, this, [this, generation] {
        if (generation.expired() || !m_running)
            return;
        qCWarning(lcSequence, "Terminate steps still running after the bound: %s",
                  qPrintable(m_next < m_steps.size() ? m_steps[m_next].name : QString()));
        finish(false);
    });
    runNext();
}

void TerminateSequence::runNext()
{
    if (!m_running)
        return;
    if (m_next >= m_steps.size()) {
        finish(true);
        return;
    }
    const Entry &entry = m_steps[m_next];
    qCDebug(lcSequence, "Terminate step %s", qPrintable(entry.name));
    std::weak_ptr<int> generation = m_generation;
    const std::size_t index = m_next;
    // Shared by all copies of the done callback, so a second call through any copy is ignored.
    auto called = std::make_shared<bool>(false);
    QPointer<TerminateSequence> self(this);
    entry.step([self, generation, index, called] {
        // A step finishes once; a late call after the bound changes nothing.
        if (*called || !self || generation.expired() || self->m_next != index)
            return;
        *called = true;
        ++self->m_next;
        self->runNext();
    });
}

void TerminateSequence::finish(bool completed)
{
    // The state is settled before the callback, so a run() from inside it does nothing. Dropping
    // m_generation expires the weak pointers held by the timer and by late done calls.
    m_running = false;
    m_finished = true;
    m_generation.reset();
    if (auto callback = std::exchange(m_finishedCallback, {}))
        callback(completed);
}

} // namespace ph::shell

#include "moc_Sequences.cpp"
