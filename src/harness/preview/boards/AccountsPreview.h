#pragma once

// The accounts review board of developer builds: two account details over
// fixed sample accounts beside the real accounts screen, in a window of its
// own ("--preview accounts").

#include "accounts/AccountDetail.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

class QQuickView;

namespace ph::accounts {

namespace AccountsPreview {

// Every sample date is this instant minus whole days, so the board looks the
// same on every launch.
QDateTime referenceInstant();
// The sample account with commitments in all three owner groups and one
// resolved, three meetings; and the quiet one with a single meeting.
// Built once per process; none when the rollup gives no account.
const std::optional<recorder::OrvoDeal> &busyAccount();
const std::optional<recorder::OrvoDeal> &quietAccount();

} // namespace AccountsPreview

class AccountsPreviewBoardModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ph::accounts::AccountDetail *busyAccount READ busyAccount CONSTANT)
    Q_PROPERTY(ph::accounts::AccountDetail *quietAccount READ quietAccount CONSTANT)
public:
    explicit AccountsPreviewBoardModel(QObject *parent = nullptr);

    // Null when the sample account is absent.
    AccountDetail *busyAccount() const { return m_busy; }
    AccountDetail *quietAccount() const { return m_quiet; }

private:
    AccountDetail *m_busy = nullptr;
    AccountDetail *m_quiet = nullptr;
};

// The board's window, titled "Surface Preview (fixtures)", 1180 x 820; null
// when its QML does not load.
std::unique_ptr<QQuickView> makeAccountsPreviewWindow();

} // namespace ph::accounts
