/*
 * Holds the table of preview boards and builds a window from an entry. open() looks the name up,
 * gets the view either from the entry's own function or from its QML type, and then applies the
 * title, fixed size and position from the table. Adding a board takes one line in all(); the type
 * of its last argument picks the board() overload.
 */
#include "harness/preview/PreviewBoards.h"

#include "harness/preview/boards/AccountsPreview.h"
#include "harness/preview/boards/AskOverlayPreview.h"
#include "harness/preview/boards/BoardWindow.h"
#include "harness/preview/boards/OrvoAidePreview.h"

#include <QQuickView>

#include <algorithm>

namespace ph::harness {

namespace {

// "orvo" and "motion" share one title; other names, "aide" for example, get the general one.
QString boardTitle(const char *name)
{
    const QString board = QString::fromLatin1(name);
    return board == QLatin1String("orvo") || board == QLatin1String("motion")
        ? QStringLiteral("ORVO Widget States")
        : QStringLiteral("Surface Preview (fixtures)");
}

// For a board with its own builder: `type` stays empty and open() calls `make`. The other overload
// leaves `make` null, and that is how open() tells the two apart.
PreviewBoard board(const char *name, QPoint origin, QSize size, std::unique_ptr<QQuickView> (*make)())
{
    return {QString::fromLatin1(name), boardTitle(name), origin, size, {}, make};
}

// A board of Parleyhound.Preview, by its QML type.
PreviewBoard board(const char *name, QPoint origin, QSize size, const char *type)
{
    return {QString::fromLatin1(name), boardTitle(name), origin, size, QString::fromLatin1(type)};
}

} // namespace

// Built once on first use and constant afterwards, so the pointers find() hands out stay valid.
// "1" is an ordinary entry whose name happens to be a digit.
const QList<PreviewBoard> &PreviewBoards::all()
{
    static const QList<PreviewBoard> boards {
        board("accounts", {40, 40}, {1180, 820}, &accounts::makeAccountsPreviewWindow),
        board("aide", {40, 40}, {1360, 460}, &recorderui::makeAidePreviewWindow),
        board("ask", {20, 20}, {1980, 760}, &ask::makeAskPreviewWindow),
        board("motion", {40, 40}, {1360, 720}, "OrvoMotionBoard"),
        // The board is 1120 by 1620; a shorter window would cut off its top and bottom rows.
        board("orvo", {60, 40}, {1120, 1620}, "OrvoWidgetPreviewBoard"),
        board("grounds", {40, 40}, {1140, 660}, "PaperCGroundsBoard"),
        board("paperc", {20, 20}, {1580, 1500}, "PaperCReviewBoard"),
        board("charts", {40, 40}, {1000, 780}, "ChartsPreviewBoard"),
        board("1", {200, 120}, {460, 3050}, "SurfacePreviewRoot"),
        board("callplayer", {40, 40}, {760, 720}, "CallPlayerPreviewBoard"),
        board("dictation", {60, 40}, {420, 300}, "DictationHUDPreview"),
    };
    return boards;
}

// The match is exact and case-sensitive, and the first one wins, so names in the table need to be
// unique.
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
    // Either way the builder may return none, which is passed on to the caller.
    std::unique_ptr<QQuickView> view = entry->make ? entry->make() : BoardWindow::make(entry->type);
    if (!view)
        return nullptr;
    view->setTitle(entry->title);
    view->setFlag(Qt::WindowMaximizeButtonHint, false);
    view->setFlag(Qt::WindowMinimizeButtonHint, false);
    view->resize(entry->size);
    // Equal minimum and maximum sizes keep the window from being resized, so the board keeps the
    // size its table line gives.
    view->setMinimumSize(entry->size);
    view->setMaximumSize(entry->size);
    view->setPosition(entry->origin);
    return view;
}

} // namespace ph::harness
