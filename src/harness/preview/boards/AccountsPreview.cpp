#include "harness/preview/boards/AccountsPreview.h"

#include "core/BoundedNetwork.h"
#include "core/Clock.h"
#include "recorder/OrvoStores.h"

#include <QLoggingCategory>
#include <QQmlEngine>
#include <QQuickView>

namespace ph::accounts {

Q_LOGGING_CATEGORY(lcAccountsPreview, "com.Tarnwick.Mirel.accounts.AccountsPreview", QtInfoMsg)

namespace AccountsPreview {

namespace {

using recorder::OrvoThread;
using Person = recorder::OrvoSummary::Person;

constexpr qint64 kSecondsPerDay = 86400;

QDateTime daysBefore(int days)
{
    return referenceInstant().addSecs(-days * kSecondsPerDay);
}

recorder::OrvoMeeting sampleMeeting(const QString &key, const QString &name, const QString &title, int days)
{
    const QDateTime at = daysBefore(days);
    recorder::OrvoSummary summary;
    summary.headline = title;
    summary.source = QStringLiteral("on-device AI");
    summary.topics = QList<recorder::OrvoSummary::Topic>();
    summary.people = QList<Person> {
        {QStringLiteral("Priya Raman"), QStringLiteral("VP Operations"), Person::Side::Theirs, std::nullopt},
        {QStringLiteral("Tom Becker"), std::nullopt, Person::Side::Theirs, std::nullopt},
    };
    return recorder::OrvoMeeting::make(QUuid::createUuid(), at, at, 1800, QStringLiteral("Zoom"), {}, summary,
                                       std::nullopt, std::nullopt, recorder::OrvoCompany {key, name});
}

OrvoThread sampleThread(const QString &key, const QString &text, OrvoThread::Owner owner, OrvoThread::State state,
                        int days)
{
    return {OrvoThread::makeId(key, text, owner), key, text, owner, QUuid::createUuid(), state, daysBefore(days)};
}

std::optional<recorder::OrvoDeal> firstDeal(const QList<recorder::OrvoMeeting> &meetings,
                                            const QList<OrvoThread> &threads)
{
    const QList<recorder::OrvoDeal> deals = recorder::OrvoDeal::buildAll(meetings, threads);
    if (deals.isEmpty())
        return std::nullopt;
    return deals.first();
}

} // namespace

QDateTime referenceInstant()
{
    return QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC);
}

const std::optional<recorder::OrvoDeal> &busyAccount()
{
    static const std::optional<recorder::OrvoDeal> deal = [] {
        const QString key = QStringLiteral("northwind.io");
        const QString name = QStringLiteral("Northwind");
        using Owner = OrvoThread::Owner;
        using State = OrvoThread::State;
        return firstDeal(
            {sampleMeeting(key, name, QStringLiteral("Pricing walkthrough"), 1),
             sampleMeeting(key, name, QStringLiteral("Security review"), 9),
             sampleMeeting(key, name, QStringLiteral("Discovery call"), 24)},
            {sampleThread(key, QStringLiteral("Send Priya the revised pricing sheet"), Owner::You, State::Open, 1),
             sampleThread(key, QStringLiteral("Share the security questionnaire answers"), Owner::You, State::Open, 9),
             sampleThread(key, QStringLiteral("Confirm the pilot budget with finance"), Owner::Them, State::Open, 1),
             sampleThread(key, QStringLiteral("Book the technical deep dive with their data team"), Owner::Unknown,
                          State::Open, 9),
             sampleThread(key, QStringLiteral("Send the recap of the discovery call"), Owner::You, State::Resolved,
                          24)});
    }();
    return deal;
}

const std::optional<recorder::OrvoDeal> &quietAccount()
{
    static const std::optional<recorder::OrvoDeal> deal = firstDeal(
        {sampleMeeting(QStringLiteral("globex.com"), QStringLiteral("Globex"), QStringLiteral("Introductions"), 3)},
        {});
    return deal;
}

} // namespace AccountsPreview

AccountsPreviewBoardModel::AccountsPreviewBoardModel(QObject *parent)
    : QObject(parent)
{
    // The samples' threads are not in the store: "Mark handled" on them
    // changes nothing.
    const QDateTime now = Clock::shared().now();
    if (AccountsPreview::busyAccount()) {
        m_busy = new AccountDetail(recorder::OrvoThreadStore::shared(), this);
        m_busy->setDeal(AccountsPreview::busyAccount(), now);
    }
    if (AccountsPreview::quietAccount()) {
        m_quiet = new AccountDetail(recorder::OrvoThreadStore::shared(), this);
        m_quiet->setDeal(AccountsPreview::quietAccount(), now);
    }
}

std::unique_ptr<QQuickView> makeAccountsPreviewWindow()
{
    auto view = std::make_unique<QQuickView>();
    view->setTitle(QStringLiteral("Surface Preview (fixtures)"));
    view->engine()->addImportPath(QStringLiteral("qrc:/"));
    installBoundedNetworkAccess(*view->engine());
    view->setResizeMode(QQuickView::SizeRootObjectToView);
    view->setSource(QUrl(QStringLiteral("qrc:/Parleyhound/Preview/AccountsPreviewBoard.qml")));
    if (view->status() != QQuickView::Ready) {
        for (const QQmlError &error : view->errors())
            qCWarning(lcAccountsPreview) << error.toString();
        return nullptr;
    }
    view->setPosition(40, 40);
    view->resize(1180, 820);
    return view;
}

} // namespace ph::accounts

#include "moc_AccountsPreview.cpp"
