#pragma once

// The "surfaces" route's board: three sheets a developer otherwise reaches
// only through several clicks and a backend, side by side: the new-call
// dialog, the word-correction sheet and the OAuth sheet of Google Calendar.
// No control on it starts a call, sends a request or opens a page: the
// dialog's submit and the correction's save do nothing, and the OAuth sheet
// follows an integration manager with no client that holds the flow in its
// waiting state and opens no page.

#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <memory>

class QQuickView;

namespace ph::integrations {
class IntegrationManager;
}

namespace ph::harness {

class UnreachableSurfacesBoard : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the fixture-route host")
    Q_PROPERTY(QString lineText READ lineText CONSTANT)
    Q_PROPERTY(QStringList words READ words CONSTANT)
    Q_PROPERTY(QObject *integrations READ integrations CONSTANT)
public:
    explicit UnreachableSurfacesBoard(QObject *parent = nullptr);
    ~UnreachableSurfacesBoard() override;

    // The transcript line the correction sheet fixes a word of.
    static QString lineText();
    // Its words as the sheet offers them.
    QStringList words() const;
    QObject *integrations() const;
    integrations::IntegrationManager &manager() const { return *m_manager; }

    // The window of the "surfaces" route; false for any other route.
    static bool show(const QString &route);
    // Builds the board's window for the route.
    static std::unique_ptr<QQuickView> makeView(const QString &route, UnreachableSurfacesBoard &board);

private:
    std::unique_ptr<integrations::IntegrationManager> m_manager;
};

} // namespace ph::harness
