#include "harness/preview/UnreachableSurfacesBoard.h"

#include "harness/preview/FixtureRouteHost.h"
#include "integrations/IntegrationManager.h"
#include "recorder/OrvoVocabulary.h"

#include <QQuickView>

namespace ph::harness {

namespace {

// Where the held flow says it waits; the address is never opened.
const QUrl kFixturePage(QStringLiteral("https://accounts.example.invalid/o/oauth2/auth?state=FAKE-BOARD-STATE"));

struct OpenBoard
{
    std::unique_ptr<UnreachableSurfacesBoard> board;
    std::unique_ptr<QQuickView> view;
};

OpenBoard &boardWindow()
{
    static OpenBoard window;
    return window;
}

} // namespace

UnreachableSurfacesBoard::UnreachableSurfacesBoard(QObject *parent)
    : QObject(parent)
    , m_manager(std::make_unique<integrations::IntegrationManager>())
{
    // No client: nothing the sheet asks of the manager reaches a backend;
    // and its page opener opens nothing.
    m_manager->setPageOpener([](const QUrl &) { return true; });
    m_manager->holdOAuthFlow(records::IntegrationProvider::GoogleCalendar, kFixturePage);
}

UnreachableSurfacesBoard::~UnreachableSurfacesBoard() = default;

QString UnreachableSurfacesBoard::lineText()
{
    return QStringLiteral("Honestly, our reps spend every Friday copying call notes into the CRM by hand, and half the "
                          "follow-ups still slip.");
}

QStringList UnreachableSurfacesBoard::words() const
{
    return recorder::OrvoVocabulary::distinctWords(lineText());
}

QObject *UnreachableSurfacesBoard::integrations() const
{
    return m_manager.get();
}

std::unique_ptr<QQuickView> UnreachableSurfacesBoard::makeView(const QString &route, UnreachableSurfacesBoard &board)
{
    std::unique_ptr<QQuickView> view = FixtureRouteHost::makeWindow(route);
    view->setInitialProperties({{QStringLiteral("board"), QVariant::fromValue(&board)}});
    view->setSource(QUrl(QStringLiteral("qrc:/Parleyhound/Harness/UnreachableSurfacesBoardView.qml")));
    return view;
}

bool UnreachableSurfacesBoard::show(const QString &route)
{
    if (route != QLatin1String("surfaces"))
        return false;
    OpenBoard &window = boardWindow();
    window.board = std::make_unique<UnreachableSurfacesBoard>();
    window.view = makeView(route, *window.board);
    FixtureRouteHost::present(*window.view);
    return true;
}

} // namespace ph::harness

#include "moc_UnreachableSurfacesBoard.cpp"
