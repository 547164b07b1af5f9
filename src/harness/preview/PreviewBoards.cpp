#include "harness/preview/PreviewBoards.h"

#include "accounts/AccountsPreview.h"
#include "ask/AskOverlayPreview.h"
#include "recorderui/OrvoAidePreview.h"

#include <QQuickView>

#include <algorithm>

namespace ph::harness {

namespace {

QString boardTitle(const char *name)
{
    const QString board = QString::fromLatin1(name);
    return board == QLatin1String("orvo") || board == QLatin1String("motion")
        ? QStringLiteral("ORVO Widget States")
        : QStringLiteral("Surface Preview (fixtures)");
}

PreviewBoard board(const char *name, QPoint origin, QSize size, std::unique_ptr<QQuickView> (*make)())
{
    return {QString::fromLatin1(name), boardTitle(name), origin, size, make};
}

} // namespace

const QList<PreviewBoard> &PreviewBoards::all()
{
    static const QList<PreviewBoard> boards {
        board("accounts", {40, 40}, {1180, 820}, &accounts::makeAccountsPreviewWindow),
        board("aide", {40, 40}, {1360, 460}, &recorderui::makeAidePreviewWindow),
        board("ask", {20, 20}, {1980, 760}, &ask::makeAskPreviewWindow),
    };
    return boards;
}

const PreviewBoard *PreviewBoards::find(const QString &name)
{
    const auto found
        = std::find_if(all().cbegin(), all().cend(), [&](const PreviewBoard &entry) { return entry.name == name; });
    return found == all().cend() ? nullptr : &*found;
}

std::unique_ptr<QQuickView> PreviewBoards::open(const QString &name)
{
    const PreviewBoard *entry = find(name);
    if (!entry)
        return nullptr;
    std::unique_ptr<QQuickView> view = entry->make();
    if (!view)
        return nullptr;
    view->setTitle(entry->title);
    view->setFlag(Qt::WindowMaximizeButtonHint, false);
    view->setFlag(Qt::WindowMinimizeButtonHint, false);
    view->resize(entry->size);
    view->setMinimumSize(entry->size);
    view->setMaximumSize(entry->size);
    view->setPosition(entry->origin);
    return view;
}

} // namespace ph::harness
