#pragma once

// The tray menu's window: a frameless window of the menu's content, dropped
// beside the point the tray icon was clicked at and gone again when it loses
// the focus or on Escape. The content is loaded the first time the window
// shows. The menu's model may come from outside (the tray icon follows it
// before the window is ever built), else the popup makes its own.

#include <QElapsedTimer>
#include <QPoint>
#include <QQuickView>
#include <QRect>
#include <QSize>

namespace ph::recorderui {

class OrvoMenuModel;

class OrvoMenuPopup : public QQuickView
{
    Q_OBJECT
public:
    static constexpr int kWidth = 300;

    explicit OrvoMenuPopup(OrvoMenuModel *model = nullptr, QWindow *parent = nullptr);
    ~OrvoMenuPopup() override;

    OrvoMenuModel *model() const { return m_model; }

    // Where a window of `size` goes for a click at `anchor`: centred on it
    // horizontally, below it in the upper half of the screen and above it in
    // the lower half, kept inside `available`.
    static QPoint placement(const QRect &available, const QSize &size, const QPoint &anchor);

    // Loads the content when needed, reads the model again and shows the
    // window at `anchor` with the focus.
    void showAt(const QPoint &anchor);
    // Shows at `anchor`, or hides when shown. A click on the tray icon that
    // took the focus away (and so just hid the window) does not bring it back.
    void toggleAt(const QPoint &anchor);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool ensureContent();
    void fitToContent();

    OrvoMenuModel *m_model;
    QElapsedTimer m_hiddenByFocusLoss;
    QPoint m_anchor;
};

} // namespace ph::recorderui
