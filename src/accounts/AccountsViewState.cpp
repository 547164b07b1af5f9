/*
 * Turns the meeting and thread stores into list rows and the detail of one account. A change in
 * either store queues a rebuild, which replaces the deals and then refreshes both child models
 * through applyRows. A click changes the selected key and repeats only that last step. Rows and
 * detail are given the same reading of the clock, so their relative times agree.
 */
#include "accounts/AccountsViewState.h"

#include "accounts/AccountText.h"
#include "core/Clock.h"
#include "recorder/OrvoHistoryStore.h"
#include "recorder/OrvoStores.h"

namespace ph::accounts {

namespace {

// Not owned: a store set here must outlive the view states built on it, since they keep
// references.
recorder::OrvoHistoryStore *g_history = nullptr;
recorder::OrvoThreadStore *g_threads = nullptr;

} // namespace

void AccountsViewState::setDefaultStores(recorder::OrvoHistoryStore *history, recorder::OrvoThreadStore *threads)
{
    g_history = history;
    g_threads = threads;
}

// The choice is made once per store at construction; a later setDefaultStores leaves existing
// objects on their old stores.
AccountsViewState::AccountsViewState(QObject *parent)
    : AccountsViewState(g_history ? *g_history : recorder::OrvoHistoryStore::shared(),
                        g_threads ? *g_threads : recorder::OrvoThreadStore::shared(), parent)
{ }

AccountsViewState::AccountsViewState(recorder::OrvoHistoryStore &history, recorder::OrvoThreadStore &threads,
                                     QObject *parent)
    : QObject(parent)
    , m_history(history)
    , m_threads(threads)
    , m_accounts(new AccountListModel(this))
    , m_detail(new AccountDetail(threads, this))
{
    connect(&m_history, &recorder::OrvoHistoryStore::meetingsChanged, this, &AccountsViewState::scheduleRebuild);
    connect(&m_threads, &recorder::OrvoThreadStore::threadsChanged, this, &AccountsViewState::scheduleRebuild);
    rebuild();
}

void AccountsViewState::scheduleRebuild()
{
    // A store may change many times in one handler; the list follows once.
    if (m_rebuildPending)
        return;
    m_rebuildPending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // A direct rebuild() in the meantime has cleared the flag, so this queued call then
            // does nothing.
            if (m_rebuildPending)
                rebuild();
        },
        Qt::QueuedConnection);
}

void AccountsViewState::rebuild()
{
    m_rebuildPending = false;
    const bool wasEmpty = m_deals.isEmpty();
    m_deals = recorder::OrvoDeal::buildAll(m_history.meetings(), m_threads.threads().values());
    applyRows();
    if (wasEmpty != m_deals.isEmpty())
        emit isEmptyChanged();
    emit rebuilt();
}

void AccountsViewState::select(const QString &key)
{
    if (key == m_selectedKey)
        return;
    // The key is not checked against the list: an unknown one is kept, no row is marked, and the
    // detail falls back to the first deal.
    m_selectedKey = key;
    emit selectedKeyChanged();
    applyRows();
}

std::optional<recorder::OrvoDeal> AccountsViewState::shownDeal() const
{
    for (const recorder::OrvoDeal &deal : m_deals) {
        if (!m_selectedKey.isEmpty() && deal.id() == m_selectedKey)
            return deal;
    }
    if (m_deals.isEmpty())
        return std::nullopt;
    return m_deals.first();
}

void AccountsViewState::applyRows()
{
    const QDateTime now = Clock::shared().now();
    QList<AccountRowData> rows;
    rows.reserve(m_deals.size());
    for (const recorder::OrvoDeal &deal : m_deals) {
        const qsizetype open = AccountText::openCount(deal);
        const std::optional<QDateTime> last = AccountText::lastContact(deal);
        rows.append({deal.id(), deal.company.name, open, AccountText::openCountText(open),
                     last ? AccountText::relativeText(*last, now) : QString(),
                     !m_selectedKey.isEmpty() && deal.id() == m_selectedKey});
    }
    // The deals must already be replaced here, because shownDeal() searches the same list.
    m_accounts->setRows(std::move(rows));
    m_detail->setDeal(shownDeal(), now);
}

} // namespace ph::accounts

#include "moc_AccountsViewState.cpp"
