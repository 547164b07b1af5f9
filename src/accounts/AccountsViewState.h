#pragma once

// The accounts screen's state: the accounts rolled up from the recorder's
// meeting and thread stores, rebuilt once per turn of the event loop after
// either store changes, the account the user clicked (held by its key, so a
// new order keeps it) and the detail of the account shown.

#include "accounts/AccountDetail.h"
#include "accounts/AccountModels.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace ph::recorder {
class OrvoHistoryStore;
class OrvoThreadStore;
} // namespace ph::recorder

namespace ph::accounts {

class AccountsViewState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ph::accounts::AccountListModel *accounts READ accounts CONSTANT)
    Q_PROPERTY(ph::accounts::AccountDetail *detail READ detail CONSTANT)
    Q_PROPERTY(bool isEmpty READ isEmpty NOTIFY isEmptyChanged)
    Q_PROPERTY(QString selectedKey READ selectedKey NOTIFY selectedKeyChanged)
public:
    // Over the process's stores (or those set with setDefaultStores).
    explicit AccountsViewState(QObject *parent = nullptr);
    AccountsViewState(recorder::OrvoHistoryStore &history, recorder::OrvoThreadStore &threads,
                      QObject *parent = nullptr);

    // The stores a screen made by QML reads (tests); null: the process's own.
    static void setDefaultStores(recorder::OrvoHistoryStore *history, recorder::OrvoThreadStore *threads);

    AccountListModel *accounts() const { return m_accounts; }
    AccountDetail *detail() const { return m_detail; }
    bool isEmpty() const { return m_deals.isEmpty(); }
    QString selectedKey() const { return m_selectedKey; }
    const QList<recorder::OrvoDeal> &deals() const { return m_deals; }

    // Selects the account with this key; nothing clears a selection.
    Q_INVOKABLE void select(const QString &key);
    // Rebuilds now (the screen does so on its own after a store's change).
    void rebuild();

signals:
    void isEmptyChanged();
    void selectedKeyChanged();
    // After every rebuild (benchmarks, tests).
    void rebuilt();

private:
    void scheduleRebuild();
    // The account the detail shows: the selected one while listed, else the first.
    std::optional<recorder::OrvoDeal> shownDeal() const;
    void applyRows();

    recorder::OrvoHistoryStore &m_history;
    recorder::OrvoThreadStore &m_threads;
    AccountListModel *m_accounts;
    AccountDetail *m_detail;
    QList<recorder::OrvoDeal> m_deals;
    QString m_selectedKey;
    bool m_rebuildPending = false;
};

} // namespace ph::accounts
