/*
 * Turns the brief armed in the widget controller into the rows, counts and texts of the card.
 * takeBrief hands a changed brief to setBrief, which refills the people, the threads and the recap
 * before it signals. refreshThreads is where threads are split into open and handled; it runs for
 * a new brief, for a new store and whenever the store reports a change. resolve and reopen only
 * write to the store, so the lists follow through that same signal.
 */
#include "recorderui/OrvoBriefCard.h"

#include "core/Clock.h"
#include "recorder/OrvoStores.h"
#include "recorderui/OrvoWidgetController.h"
#include "recorderui/RecorderText.h"
#include "recorderui/RecorderUi.h"

#include <QSet>

namespace ph::recorderui {

using recorder::OrvoThread;

OrvoBriefThreads::OrvoBriefThreads(int limit, QObject *parent)
    : QAbstractListModel(parent)
    , m_limit(limit)
{ }

void OrvoBriefThreads::setThreads(QList<OrvoThread> threads)
{
    // The cut comes before the comparison, so a thread pushed past the limit counts as one that
    // left and its row is removed below.
    if (threads.size() > m_limit)
        threads.resize(m_limit);
    // Rows whose thread left go, one by one from the bottom; the threads that
    // joined come in at their places. Both lists keep the brief's order.
    QSet<QString> wanted;
    for (const OrvoThread &thread : threads)
        wanted.insert(thread.id);
    // Going from the bottom up keeps the rows still to be checked at their numbers after a
    // removal.
    for (int row = int(m_threads.size()) - 1; row >= 0; --row) {
        if (wanted.contains(m_threads.at(row).id))
            continue;
        beginRemoveRows({}, row, row);
        m_threads.removeAt(row);
        endRemoveRows();
    }
    // Before each step the rows above already match the new list, so m_threads never has fewer
    // than row entries here. With A, B, C shown and A, C, D wanted, B has gone above, A and C
    // match in place, and D is inserted at row 2.
    for (int row = 0; row < threads.size(); ++row) {
        if (row < m_threads.size() && m_threads.at(row).id == threads.at(row).id) {
            if (!(m_threads.at(row) == threads.at(row))) {
                m_threads[row] = threads.at(row);
                emit dataChanged(index(row), index(row));
            }
            continue;
        }
        // The wanted thread is not at this row; if it stands further down, the two lists disagree
        // on order. Going from A, B to B, A finds B at row 1 and resets the model, since inserting
        // it would show B twice.
        const auto at = std::find_if(m_threads.begin() + row, m_threads.end(),
                                     [&](const OrvoThread &thread) { return thread.id == threads.at(row).id; });
        if (at != m_threads.end()) { // out of order: start over
            beginResetModel();
            m_threads = threads;
            endResetModel();
            return;
        }
        beginInsertRows({}, row, row);
        m_threads.insert(row, threads.at(row));
        endInsertRows();
    }
}

int OrvoBriefThreads::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_threads.size());
}

QVariant OrvoBriefThreads::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const OrvoThread &thread = m_threads.at(index.row());
    switch (role) {
    case ThreadIdRole: return thread.id;
    case Qt::DisplayRole:
    case TextRole: return thread.text;
    case OwnerRole:
        switch (thread.owner) {
        case OrvoThread::Owner::You: return QStringLiteral("You");
        case OrvoThread::Owner::Them: return QStringLiteral("Them");
        case OrvoThread::Owner::Unknown: return QStringLiteral("Open");
        }
        // Reached only by an owner value outside the three cases; with no default in the inner
        // switch, the compiler can warn when an owner is added without a text.
        return {};
    case ResolvedRole: return thread.state == OrvoThread::State::Resolved;
    default: return {};
    }
}

QHash<int, QByteArray> OrvoBriefThreads::roleNames() const
{
    return {{ThreadIdRole, "threadId"}, {TextRole, "text"}, {OwnerRole, "owner"}, {ResolvedRole, "resolved"}};
}

OrvoBriefCard::OrvoBriefCard(QObject *parent)
    : QObject(parent)
    , m_people(new OrvoBriefPeople(this))
    , m_open(new OrvoBriefThreads(kThreadRows, this))
    , m_handled(new OrvoBriefThreads(kThreadRows, this))
    , m_recapRows(new design::TextRowsModel(this))
{
    // Passing null here already connects the card to RecorderUi's threads.
    setThreadStore(nullptr);
    // The application (or a test) may install its store after the card is made.
    connect(&RecorderUi::instance(), &RecorderUi::installed, this, [this] {
        // Only a card on RecorderUi's store connects again, because that store may now be another
        // object; a store set explicitly is kept.
        if (!m_store)
            setThreadStore(nullptr);
    });
}

void OrvoBriefCard::setController(OrvoWidgetController *controller)
{
    if (m_controller == controller)
        return;
    // The old controller must be cut off, or its mode changes would go on calling takeBrief.
    if (m_controller)
        disconnect(m_controller, nullptr, this, nullptr);
    m_controller = controller;
    if (m_controller)
        connect(m_controller, &OrvoWidgetController::modeChanged, this, &OrvoBriefCard::takeBrief);
    takeBrief();
    emit controllerChanged();
}

void OrvoBriefCard::takeBrief()
{
    // Without a controller the present brief stays, so one given directly through setBrief is not
    // wiped.
    if (!m_controller)
        return;
    // Mode changes that leave the armed brief equal stop here, which spares the people list a
    // reset.
    if (m_controller->armedBrief() == m_brief)
        return;
    setBrief(m_controller->armedBrief());
}

void OrvoBriefCard::setBrief(std::optional<recorder::OrvoBrief> brief)
{
    // The brief is stored first because refreshThreads and recap read m_brief. The models are
    // filled before briefChanged, so a listener finds them up to date. An empty brief clears all
    // of them.
    m_brief = std::move(brief);
    m_people->setPeople(m_brief ? m_brief->people.mid(0, kPeople) : QList<recorder::OrvoBrief::BriefPerson>());
    refreshThreads();
    m_recapRows->setTexts(recap());
    emit briefChanged();
}

void OrvoBriefCard::setThreadStore(recorder::OrvoThreadStore *store)
{
    // The connection is kept by its handle, so the former store can be let go even when it was
    // RecorderUi's and m_store is null.
    disconnect(m_storeConnection);
    m_store = store;
    m_storeConnection
        = connect(&this->store(), &recorder::OrvoThreadStore::threadsChanged, this, &OrvoBriefCard::refreshThreads);
    refreshThreads();
}

recorder::OrvoThreadStore &OrvoBriefCard::store() const
{
    return m_store ? *m_store : RecorderUi::instance().threads();
}

void OrvoBriefCard::refreshThreads()
{
    QList<OrvoThread> open;
    QList<OrvoThread> handled;
    if (m_brief) {
        const auto &stored = store().threads();
        for (const OrvoThread &listed : m_brief->openThreads) {
            const auto found = stored.constFind(listed.id);
            // The store's version wins over the copy in the brief, whose state may be older; a
            // thread the store does not hold is shown as the brief lists it.
            const OrvoThread &live = found != stored.cend() ? *found : listed;
            (live.state == OrvoThread::State::Open ? open : handled).append(live);
        }
    }
    // Counted before the lists are moved away and before setThreads cuts them: with five open
    // threads openCount is 5 while the list shows three rows.
    const int openCount = int(open.size());
    const int handledCount = int(handled.size());
    m_open->setThreads(std::move(open));
    m_handled->setThreads(std::move(handled));
    // Only the counts are announced by threadsChanged; the two models have already signalled their
    // own row changes.
    if (openCount == m_openCount && handledCount == m_handledCount)
        return;
    m_openCount = openCount;
    m_handledCount = handledCount;
    emit threadsChanged();
}

QString OrvoBriefCard::heading() const
{
    if (!m_brief)
        return {};
    QString text
        = RecorderText::ordinal(m_brief->meetingOrdinal) + QStringLiteral(" meeting with ") + m_brief->company.name;
    // Without a last meeting date the heading ends with the company's name.
    if (m_brief->lastMeetingDate)
        text += QStringLiteral(" · ")
            + RecorderText::relativeDate(*m_brief->lastMeetingDate, RecorderUi::instance().clock().now());
    return text;
}

QStringList OrvoBriefCard::recap() const
{
    return m_brief ? m_brief->lastRecap.mid(0, kRecapLines) : QStringList();
}

void OrvoBriefPeople::setPeople(QList<recorder::OrvoBrief::BriefPerson> people)
{
    // The whole list is replaced by a reset; the limit of kPeople is applied by setBrief, not
    // here.
    beginResetModel();
    m_people = std::move(people);
    endResetModel();
    emit countChanged();
}

int OrvoBriefPeople::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_people.size());
}

QVariant OrvoBriefPeople::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const recorder::OrvoBrief::BriefPerson &person = m_people.at(index.row());
    switch (role) {
    case NameRole: return person.name;
    case CountRole: return person.isNewToday ? QString() : QString::number(person.meetingCount) + u'×';
    case IsNewRole: return person.isNewToday;
    default: return {};
    }
}

QHash<int, QByteArray> OrvoBriefPeople::roleNames() const
{
    return {{NameRole, "name"}, {CountRole, "count"}, {IsNewRole, "isNew"}};
}

void OrvoBriefCard::resolve(const QString &threadId)
{
    // The card's lists are not touched here: the thread changes lists when the store signals and
    // refreshThreads runs.
    store().setState(threadId, OrvoThread::State::Resolved);
}

void OrvoBriefCard::reopen(const QString &threadId)
{
    store().setState(threadId, OrvoThread::State::Open);
}

} // namespace ph::recorderui

#include "moc_OrvoBriefCard.cpp"
