/*
 * Builds a board that shows the ranking's output for fixed situations side by side. fixtures()
 * makes columns of threads and meetings dated from one reference time, and rankedItems() runs a
 * column through AideRanking. The preview model's constructor wraps each result in an items model
 * and moves it into the columns model, which owns it and serves it to QML by role.
 * makeAidePreviewWindow() loads the QML board into a view and gives the caller ownership.
 */
#include "harness/preview/boards/OrvoAidePreview.h"

#include "core/BoundedNetwork.h"
#include "core/Clock.h"
#include "intelligence/AideRanking.h"
#include "recorder/OrvoCompany.h"
#include "recorderui/OrvoMenuSections.h"

#include <QLoggingCategory>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QVariantMap>

namespace ph::recorderui {

// Info messages and above are on by default; debug messages need a logging rule.
Q_LOGGING_CATEGORY(lcAidePreview, "com.Tarnwick.Mirel.recorderui.AidePreview", QtInfoMsg)

namespace {

using recorder::OrvoThread;
using Owner = OrvoThread::Owner;

// Seconds, the unit addSecs takes, so 40 * kDay is 3,456,000.
constexpr qint64 kDay = 86400;

// The id is made from the same key, text and owner that the fields hold, so a change to one of
// them here must reach makeId as well.
OrvoThread openThread(const QString &companyKey, const QString &text, Owner owner, const QDateTime &updatedAt)
{
    OrvoThread made;
    made.companyKey = companyKey;
    made.text = text;
    made.owner = owner;
    made.id = OrvoThread::makeId(companyKey, text, owner);
    made.state = OrvoThread::State::Open;
    made.updatedAt = updatedAt;
    return made;
}

} // namespace

QList<OrvoAidePreviewModel::Column> OrvoAidePreviewModel::fixtures(const QDateTime &reference)
{
    const auto ago = [&](qint64 seconds) {
        return reference.addSecs(-seconds);
    };
    const auto in = [&](qint64 seconds) {
        return reference.addSecs(seconds);
    };
    QList<Column> columns;
    // The meeting starts 540 seconds, nine minutes, after the reference and carries the same
    // company key as the day-old thread.
    columns.append({QStringLiteral("One item, meeting imminent"),
                    {openThread(QStringLiteral("northwind.io"), QStringLiteral("Send Priya the revised pricing sheet"),
                                Owner::You, ago(kDay))},
                    {{QStringLiteral("northwind.io"), QStringLiteral("Northwind"), in(540)}}});
    // Only the first two threads have a meeting for their company, in 9 minutes and in 3 hours 20
    // minutes. The fourth thread's text says it must not render, so seeing it on the board means
    // the cap or the order has changed.
    columns.append(
        {QStringLiteral("Full, at the cap"),
         {openThread(QStringLiteral("globex.com"), QStringLiteral("Share the security questionnaire answers"),
                     Owner::You, ago(8 * kDay)),
          openThread(QStringLiteral("initech.com"), QStringLiteral("Confirm the pilot budget with finance"),
                     Owner::Them, ago(40 * kDay)),
          openThread(QStringLiteral("umbrella.co"), QStringLiteral("Book the technical deep dive with their data team"),
                     Owner::You, ago(40 * kDay)),
          openThread(QStringLiteral("hooli.com"), QStringLiteral("A fourth, weakest item: this must not render"),
                     Owner::Them, ago(8 * kDay))},
         {{QStringLiteral("globex.com"), QStringLiteral("Globex"), in(540)},
          {QStringLiteral("initech.com"), QStringLiteral("Initech"), in(12000)}}});
    // Both the thread's text and the meeting's company name are far longer than in the other
    // columns, to show how the list handles them. The adjacent literals join into one string, so
    // each piece keeps its trailing space.
    columns.append(
        {QStringLiteral("Overflow"),
         {openThread(
             QStringLiteral("consolidated-intercontinental.com"),
             QStringLiteral("Walk the procurement committee through the three-year total cost of ownership model, "
                            "including the migration services, the premium support tier and the optional "
                            "on-site training days they asked about in the last call"),
             Owner::You, ago(3 * kDay))},
         {{QStringLiteral("consolidated-intercontinental.com"),
           QStringLiteral("Consolidated Intercontinental Freight and Logistics Holdings International"), in(180)}}});
    // An hour-old thread and no meeting: the ranking should return nothing, and an item in this
    // column shows that it let the thread through.
    columns.append({QStringLiteral("Quiet day (must be blank)"),
                    {openThread(QStringLiteral("acme.com"), QStringLiteral("Send the recap of today's call"),
                                Owner::You, ago(3600))},
                    {}});
    return columns;
}

QList<recorder::RankedItem> OrvoAidePreviewModel::rankedItems(const Column &column, const QDateTime &reference)
{
    intelligence::AideRanking::Input input;
    input.now = reference;
    input.threads = column.threads;
    input.meetings = column.meetings;
    // Names are looked up for the threads' companies only; a meeting brings its own name in its
    // entry.
    for (const OrvoThread &thread : column.threads)
        input.companyNames.insert(thread.companyKey, recorder::OrvoCompany::displayName(thread.companyKey));
    return intelligence::AideRanking::rank(input);
}

OrvoAidePreviewModel::OrvoAidePreviewModel(QObject *parent)
    : QObject(parent)
    , m_columns(new OrvoAideColumnsModel(this))
{
    // Read once for both the fixtures and the ranking. With a second reading, "in 540 seconds"
    // would no longer be exactly 540 seconds from the ranking's now.
    const QDateTime reference = Clock::shared().now();
    for (const Column &column : fixtures(reference)) {
        auto items = std::make_unique<OrvoAideItemsModel>();
        items->setItems(rankedItems(column, reference));
        m_columns->append(column.caption, std::move(items));
    }
}

OrvoAidePreviewModel::~OrvoAidePreviewModel() = default;

OrvoAideColumnsModel::OrvoAideColumnsModel(QObject *parent)
    : QAbstractListModel(parent)
{ }

// Defined here because the header only forward-declares the items model, and destroying the
// unique_ptrs needs the complete type.
OrvoAideColumnsModel::~OrvoAideColumnsModel() = default;

void OrvoAideColumnsModel::append(const QString &caption, std::unique_ptr<OrvoAideItemsModel> items)
{
    // The count before the append is the new row's index, 0 for the first column. Both containers
    // must grow between the begin and end calls, as data() uses one row number for both.
    const int row = int(m_captions.size());
    beginInsertRows({}, row, row);
    m_captions.append(caption);
    m_models.push_back(std::move(items));
    endInsertRows();
}

int OrvoAideColumnsModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : int(m_captions.size());
}

QVariant OrvoAideColumnsModel::data(const QModelIndex &index, int role) const
{
    // Turns away invalid, out-of-range and foreign indexes, so the at() calls below stay in range.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    switch (role) {
    case CaptionRole: return m_captions.at(index.row());
    // A plain pointer for QML to read; the unique_ptr in m_models keeps ownership, so it is good
    // only while this model lives.
    case ItemsRole: return QVariant::fromValue(m_models.at(size_t(index.row())).get());
    default: return {};
    }
}

QHash<int, QByteArray> OrvoAideColumnsModel::roleNames() const
{
    return {{CaptionRole, "caption"}, {ItemsRole, "items"}};
}

std::unique_ptr<QQuickView> makeAidePreviewWindow()
{
    auto view = std::make_unique<QQuickView>();
    view->setTitle(QStringLiteral("What matters now: preview"));
    // The import path and the network access must be set before setSource(), which starts loading
    // the QML with whatever the engine has by then.
    view->engine()->addImportPath(QStringLiteral("qrc:/"));
    installBoundedNetworkAccess(*view->engine());
    // The root item follows the window, so the resize at the end also sizes the board.
    view->setResizeMode(QQuickView::SizeRootObjectToView);
    view->setSource(QUrl(QStringLiteral("qrc:/Parleyhound/Preview/OrvoAidePreviewBoard.qml")));
    if (view->status() != QQuickView::Ready) {
        for (const QQmlError &error : view->errors())
            qCWarning(lcAidePreview) << error.toString();
        // Returning here destroys the view; the caller gets null and the reasons are in the log.
        return nullptr;
    }
    view->resize(1360, 460);
    return view;
}

} // namespace ph::recorderui

#include "moc_OrvoAidePreview.cpp"
