#pragma once

// The preview boards: one table for "--preview NAME" and for
// "PH_SURFACE_PREVIEW", one registration a line.

#include <QList>
#include <QPoint>
#include <QSize>
#include <QString>

#include <memory>

class QQuickView;

namespace ph::harness {

struct PreviewBoard
{
    QString name;
    QString title;
    QPoint origin; // the window's top-left corner on the screen, in points
    QSize size; // the window's content, in points
    // Either the board's QML type in Parleyhound.Preview, or the function that
    // builds the window of a board another module owns.
    QString type;
    std::unique_ptr<QQuickView> (*make)() = nullptr;
};

class PreviewBoards
{
public:
    PreviewBoards() = delete;

    static const QList<PreviewBoard> &all();
    static const PreviewBoard *find(const QString &name);
    // Builds the board's window at its place and size, with its title; none
    // for a name that has no board, or a board that could not be built.
    static std::unique_ptr<QQuickView> open(const QString &name);
};

} // namespace ph::harness
