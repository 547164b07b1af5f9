/*
 * Turns one account into the texts and rows a detail pane binds to, and passes its single edit on
 * to the thread store. Data comes in through setDeal, which keeps the deal, refills the five list
 * models and then announces the change. markHandled touches neither the deal nor the models, so a
 * resolved row stays visible until setDeal is called with a rebuilt account.
 */
#include "accounts/AccountDetail.h"

#include "accounts/AccountText.h"
#include "recorder/OrvoStores.h"

#include <QLoggingCategory>

namespace ph::accounts {

Q_LOGGING_CATEGORY(lcAccountDetail, "com.Tarnwick.Mirel.accounts.AccountDetail", QtInfoMsg)

namespace {

QList<ThreadRowData> threadRows(const QList<recorder::OrvoThread> &threads, const QDateTime &now)
{
    QList<ThreadRowData> rows;
    rows.reserve(threads.size());
    for (const recorder::OrvoThread &thread : threads)
        rows.append({thread.id, thread.text, AccountText::relativeText(thread.updatedAt, now)});
    return rows;
}

} // namespace

AccountDetail::AccountDetail(recorder::OrvoThreadStore &threads, QObject *parent)
    : QObject(parent)
    , m_threads(threads)
    , m_owedByYou(new AccountThreadsModel(this))
    , m_owedByThem(new AccountThreadsModel(this))
    , m_unassigned(new AccountThreadsModel(this))
    , m_people(new AccountPeopleModel(this))
    , m_meetings(new AccountMeetingsModel(this))
{ }

// Counts all three groups, so a commitment nobody is assigned to also makes the account open.
bool AccountDetail::hasOpen() const
{
    return m_deal && AccountText::openCount(*m_deal) > 0;
}

void AccountDetail::setDeal(const std::optional<recorder::OrvoDeal> &deal, const QDateTime &now)
{
    // Must run before m_deal is replaced, because accountKey() reads it. Refreshing the same
    // account keeps a shown error; moving to another account, or to none, clears it.
    if (accountKey() != (deal ? deal->id() : QString()))
        setErrorText({});
    m_deal = deal;
    m_subtitle = deal ? AccountText::conversationsText(*deal) : QString();
    m_owedByYou->setRows(deal ? threadRows(deal->owedByYou, now) : QList<ThreadRowData>());
    m_owedByThem->setRows(deal ? threadRows(deal->owedByThem, now) : QList<ThreadRowData>());
    m_unassigned->setRows(deal ? threadRows(deal->unassigned, now) : QList<ThreadRowData>());

    QList<PersonRowData> people;
    QList<MeetingRowData> meetings;
    if (deal) {
        for (const recorder::OrvoPerson &person : deal->people)
            people.append({person.id(), person.name, person.role.value_or(QString()).trimmed(),
                           AccountText::callsText(person.appearances.size())});
        for (const recorder::OrvoMeeting &meeting : deal->meetings)
            meetings.append({meeting.id.toString(QUuid::WithoutBraces), AccountText::dayMonthText(meeting.startedAt),
                             meeting.displayTitle()});
    }
    m_people->setRows(std::move(people));
    m_meetings->setRows(std::move(meetings));
    // Comes last, so whoever reacts to it finds the subtitle and all models already filled.
    emit accountChanged();
}

void AccountDetail::markHandled(const QString &threadId)
{
    if (m_threads.setState(threadId, recorder::OrvoThread::State::Resolved)) {
        setErrorText({});
        return;
    }
    qCWarning(lcAccountDetail, "A commitment could not be marked handled; it stays open");
    setErrorText(QString::fromLatin1(kSaveFailed));
}

// Emits only on a real change, so clearing an empty text stays silent.
void AccountDetail::setErrorText(const QString &text)
{
    if (m_errorText == text)
        return;
    m_errorText = text;
    emit errorTextChanged();
}

} // namespace ph::accounts

#include "moc_AccountDetail.cpp"
