#pragma once

// One account as its detail pane shows it: the company, how long the user has
// talked to it, the open commitments by who owes them, its people and its
// conversations. Its one action marks a commitment handled in the thread
// store; a write that fails leaves the commitment open and says so.

#include "accounts/AccountModels.h"
#include "recorder/MeetingIntelligence.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace ph::recorder {
class OrvoThreadStore;
}

namespace ph::accounts {

class AccountDetail : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the accounts screen and the preview board")
    Q_PROPERTY(bool hasAccount READ hasAccount NOTIFY accountChanged)
    Q_PROPERTY(QString accountKey READ accountKey NOTIFY accountChanged)
    Q_PROPERTY(QString name READ name NOTIFY accountChanged)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY accountChanged)
    Q_PROPERTY(bool hasOpen READ hasOpen NOTIFY accountChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)
    Q_PROPERTY(ph::accounts::AccountThreadsModel *owedByYou READ owedByYou CONSTANT)
    Q_PROPERTY(ph::accounts::AccountThreadsModel *owedByThem READ owedByThem CONSTANT)
    Q_PROPERTY(ph::accounts::AccountThreadsModel *unassigned READ unassigned CONSTANT)
    Q_PROPERTY(ph::accounts::AccountPeopleModel *people READ people CONSTANT)
    Q_PROPERTY(ph::accounts::AccountMeetingsModel *meetings READ meetings CONSTANT)
public:
    static constexpr const char *kSaveFailed = "Couldn't save that change";

    explicit AccountDetail(recorder::OrvoThreadStore &threads, QObject *parent = nullptr);

    // Shows an account (none: nothing); relative times are taken against `now`.
    void setDeal(const std::optional<recorder::OrvoDeal> &deal, const QDateTime &now);
    const std::optional<recorder::OrvoDeal> &deal() const { return m_deal; }

    bool hasAccount() const { return m_deal.has_value(); }
    QString accountKey() const { return m_deal ? m_deal->id() : QString(); }
    QString name() const { return m_deal ? m_deal->company.name : QString(); }
    QString subtitle() const { return m_subtitle; }
    bool hasOpen() const;
    QString errorText() const { return m_errorText; }

    AccountThreadsModel *owedByYou() const { return m_owedByYou; }
    AccountThreadsModel *owedByThem() const { return m_owedByThem; }
    AccountThreadsModel *unassigned() const { return m_unassigned; }
    AccountPeopleModel *people() const { return m_people; }
    AccountMeetingsModel *meetings() const { return m_meetings; }

    // Resolves the thread in the store. The row goes once the screen hands
    // over the rebuilt account; when the store could not write, the thread
    // stays open and errorText says so.
    Q_INVOKABLE void markHandled(const QString &threadId);

signals:
    void accountChanged();
    void errorTextChanged();

private:
    void setErrorText(const QString &text);

    recorder::OrvoThreadStore &m_threads;
    std::optional<recorder::OrvoDeal> m_deal;
    QString m_subtitle;
    QString m_errorText;
    AccountThreadsModel *m_owedByYou;
    AccountThreadsModel *m_owedByThem;
    AccountThreadsModel *m_unassigned;
    AccountPeopleModel *m_people;
    AccountMeetingsModel *m_meetings;
};

} // namespace ph::accounts
