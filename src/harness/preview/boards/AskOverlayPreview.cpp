#include "harness/preview/boards/AskOverlayPreview.h"

#include "ask/AskFrontApp.h"
#include "ask/AskOverlaySession.h"
#include "ask/AskOverlayState.h"
#include "core/AuthManager.h"
#include "core/BoundedNetwork.h"
#include "core/NetworkClient.h"

#include <QLoggingCategory>
#include <QQmlEngine>
#include <QQuickView>

namespace ph::ask {

Q_LOGGING_CATEGORY(lcAskPreview, "com.Tarnwick.Mirel.ask.AskOverlayPreview", QtInfoMsg)

namespace {

records::ChatAnswer longAnswer()
{
    records::ChatAnswer answer;
    answer.text = QStringLiteral(
        "**Northwind** is the account to watch this week. Their renewal is worth **$48,000** a year and the "
        "champion, Dana Whitfield, asked twice about the migration timeline.\n\n"
        "On the last call they named three blockers:\n\n"
        "- the security review, due **Friday**\n"
        "- a second quote from a competitor at **12% less**\n"
        "- no sign-off yet from their finance lead\n\n"
        "Open the call with the security answers, then offer the two-year term that keeps the price "
        "steady. The page on screen already shows their usage is up **31%** since March, which is the "
        "strongest point you have.\n\n"
        "If finance stays silent, ask Dana for a short meeting with them before the quarter closes.");
    answer.citations = {QStringLiteral("Northwind renewal call"), QStringLiteral("Security questionnaire"),
                        QStringLiteral("On screen right now: Usage report")};
    return answer;
}

records::ChatAnswer shortAnswer()
{
    records::ChatAnswer answer;
    answer.text = QStringLiteral("The pricing page lists three plans; the **Team** plan at $30 per seat is the "
                                 "one Contoso asked about on Tuesday.");
    answer.citations = {QStringLiteral("Contoso discovery call"), QStringLiteral("On screen right now: Pricing")};
    return answer;
}

} // namespace

AskOverlayPreviewBoardModel::AskOverlayPreviewBoardModel(QObject *parent)
    : QObject(parent)
    , m_auth(std::make_unique<AuthManager>())
{
    const AskFrontApp slides {QStringLiteral("Slides"), {}, {}, std::nullopt, 0};
    const AskFrontApp browser {QStringLiteral("Firefox"), {}, {}, std::nullopt, 0};
    for (int column = 0; column < kColumns; ++column) {
        for (int index = 0; index < kStates; ++index) {
            auto session = std::make_unique<AskOverlaySession>();
            AskOverlayState::Dependencies deps;
            deps.service.emplace(NetworkClient(*m_auth));
            deps.auth = m_auth.get();
            // A canned window: the board never looks at the screen.
            deps.currentWindow = [](const AskFrontApp &app, AskOverlayState::WindowDone done) {
                done(
                    AskWindowContext {app.name, QStringLiteral("Quarterly review"), std::nullopt, std::nullopt, false});
            };
            auto state = std::make_unique<AskOverlayState>(std::move(deps), session.get());
            switch (index) {
            case 0: state->showFixture(slides, true, {}, std::nullopt); break;
            case 1: state->showFixture(slides, false, {}, std::nullopt); break;
            case 2:
                state->showFixture(browser, true, QStringLiteral("What should I lead with on the Northwind call?"),
                                   longAnswer());
                break;
            default: state->showFixture(browser, true, QStringLiteral("Which plan is this?"), shortAnswer()); break;
            }
            // The board owns its states; QML only borrows them.
            QQmlEngine::setObjectOwnership(state.get(), QQmlEngine::CppOwnership);
            m_sessions.push_back(std::move(session));
            m_states.push_back(std::move(state));
        }
    }
}

AskOverlayPreviewBoardModel::~AskOverlayPreviewBoardModel() = default;

AskOverlayState *AskOverlayPreviewBoardModel::state(int column, int index) const
{
    const size_t at = size_t(column * kStates + index);
    return at < m_states.size() ? m_states[at].get() : nullptr;
}

std::unique_ptr<QQuickView> makeAskPreviewWindow()
{
    auto view = std::make_unique<QQuickView>();
    view->setTitle(QStringLiteral("Surface Preview (fixtures)"));
    view->engine()->addImportPath(QStringLiteral("qrc:/"));
    installBoundedNetworkAccess(*view->engine());
    installAppIcons(*view->engine());
    view->setResizeMode(QQuickView::SizeRootObjectToView);
    auto *board = new AskOverlayPreviewBoardModel(view.get());
    view->setInitialProperties({{QStringLiteral("board"), QVariant::fromValue(board)}});
    view->setSource(QUrl(QStringLiteral("qrc:/Parleyhound/Preview/AskOverlayPreviewBoard.qml")));
    if (view->status() != QQuickView::Ready) {
        for (const QQmlError &error : view->errors())
            qCWarning(lcAskPreview) << error.toString();
        return nullptr;
    }
    view->resize(1980, 760);
    return view;
}

} // namespace ph::ask

#include "moc_AskOverlayPreview.cpp"
