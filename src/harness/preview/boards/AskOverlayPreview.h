#pragma once

// The Ask overlay's review board of developer builds ("--preview ask"): the
// overlay in four states (empty reading on, empty reading off, a long answer,
// a short answer) over a white slide, a dark editor and a busy picture, in
// a window of its own. Fixed states; nothing is read or asked.

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <memory>

class QQuickView;

namespace ph {
class AuthManager;
}

namespace ph::ask {

class AskOverlaySession;
class AskOverlayState;

class AskOverlayPreviewBoardModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("ask/AskOverlayState.h")
    QML_UNCREATABLE("Made by the preview window")
public:
    static constexpr int kColumns = 3;
    static constexpr int kStates = 4;

    explicit AskOverlayPreviewBoardModel(QObject *parent = nullptr);
    ~AskOverlayPreviewBoardModel() override;

    // The overlay state of one background column's board state, or null.
    Q_INVOKABLE ph::ask::AskOverlayState *state(int column, int index) const;

private:
    std::unique_ptr<AuthManager> m_auth; // never restored
    std::vector<std::unique_ptr<AskOverlaySession>> m_sessions;
    std::vector<std::unique_ptr<AskOverlayState>> m_states;
};

// The board's window, 1980 x 760; null when its QML does not load.
std::unique_ptr<QQuickView> makeAskPreviewWindow();

} // namespace ph::ask
