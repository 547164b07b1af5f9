#pragma once

// The X window and shape of a frameless floating panel whose window is larger
// than what it draws. With a compositing manager the window is translucent
// and the shape is the bounds of the drawn content (the rest lets clicks
// through and shows the desktop). Without one an X server can show a
// translucent (32-bit) window black over its whole rectangle whatever its
// shape, so the window is opaque (of the screen's depth) and its shape
// follows the drawn surfaces themselves: each rounded rectangle by its
// rounded outline, any other drawn item by its bounds, inside the clips of
// its ancestors; only they show. The shape is worked out again after a frame
// only when the drawn outlines moved. Main thread only.

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QRegion>

class QColor;
class QQuickItem;
class QQuickWindow;

namespace ph::design {

class PanelShape : public QObject
{
    Q_OBJECT
public:
    enum class Kind { Bounds, Drawn };

    // Follows `content` (an item of `window`) from now on; owned by the window.
    PanelShape(QQuickWindow *window, QQuickItem *content, Kind kind);

    Kind kind() const { return m_kind; }
    // Sets up `window` before it is first shown (its visual is chosen when
    // the native window is made, and kept): translucent with a compositing
    // manager, else opaque, cleared with `background` (what shows where the
    // shape and the drawing differ by a pixel). Returns the shape that goes
    // with it.
    static Kind prepareWindow(QQuickWindow *window, bool compositing, const QColor &background);
    // One outline: a rectangle in window coordinates and its corner radius.
    struct Outline
    {
        QRect rect;
        int radius = 0;
        bool operator==(const Outline &) const = default;
    };
    // The outlines `item` and what it holds draw (visible and not clear).
    static QList<Outline> outlinesOf(QQuickItem *item);
    // The region of a rounded rectangle (its corners cut along the arcs).
    static QRegion roundedRegion(const QRect &rect, int radius);
    // Reads the content again and sets the window's shape when it changed.
    void update();

private:
    QPointer<QQuickWindow> m_window;
    QPointer<QQuickItem> m_content;
    Kind m_kind;
    QList<Outline> m_outlines;
    QRegion m_region;
    bool m_first = true;
};

} // namespace ph::design
