// Every state of the overlay and the preview board drawn offscreen, saved
// in the screenshots' "chat" folder: none blank, no QML warning. The
// answer's links: only web addresses become links.

#include "AskRig.h"
#include "design/TextRowsModel.h"
#include "design/Theme.h"
#include "harness/preview/boards/AskOverlayPreview.h"
#include "support/QuickItems.h"
#include "support/WindowPictures.h"

#include <QAbstractItemModel>
#include <QAccessible>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

// The answer views of the chat module, which the overlay draws with.
Q_IMPORT_QML_PLUGIN(Parleyhound_ChatPlugin)

using namespace ph;
using namespace ph::ask;
using namespace ph::ask::test;

namespace {

std::unique_ptr<QQuickView> overlayView(AskOverlayState &state)
{
    auto view = std::make_unique<QQuickView>();
    view->engine()->addImportPath(QStringLiteral("qrc:/"));
    installAppIcons(*view->engine());
    view->setColor(QColor(QStringLiteral("#2E5A88")));
    view->setResizeMode(QQuickView::SizeViewToRootObject);
    view->setInitialProperties({{QStringLiteral("overlay"), QVariant::fromValue(&state)}});
    view->setSource(QUrl(QStringLiteral("qrc:/Parleyhound/Ask/AskOverlay.qml")));
    return view;
}

void savePicture(QQuickWindow &window, const QString &name)
{
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTest::qWait(150);
    const QImage picture = window.grabWindow();
    QVERIFY2(ph::test::hasContent(picture), qPrintable(name));
    const QString folder = ph::test::screenshotDir() + QStringLiteral("/chat");
    QDir().mkpath(folder);
    QVERIFY(picture.save(folder + QStringLiteral("/ask-") + name + QStringLiteral(".png")));
}

} // namespace

class AskPicturesTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { design::registerBundledFonts(); }

    void everyState_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("empty") << "empty";
        QTest::newRow("chip unarmed") << "chip-unarmed";
        QTest::newRow("question typed") << "typed";
        QTest::newRow("reading the window") << "reading";
        QTest::newRow("streaming") << "streaming";
        QTest::newRow("stream failed") << "stream-failed";
        QTest::newRow("stream stopped by the server") << "stream-stopped";
        QTest::newRow("answered") << "answered";
        QTest::newRow("stopped answer") << "stopped";
        QTest::newRow("failed") << "failed";
    }
    void everyState()
    {
        QFETCH(QString, name);
        ph::test::QmlWarnings::seen().clear();
        Rig rig;
        rig.streaming = name.startsWith(QStringLiteral("stream")) || name == QStringLiteral("stopped")
            || name == QStringLiteral("answered");
        std::optional<State::WindowDone> pending;
        if (name == QStringLiteral("reading"))
            rig.reader = [&](const AskFrontApp &, State::WindowDone done) {
                pending = std::move(done);
            };
        rig.state->appear();
        auto view = overlayView(*rig.state);
        QVERIFY2(view->status() == QQuickView::Ready, qPrintable(ph::test::QmlWarnings::seen().join(u'\n')));
        view->show();
        auto &chat = rig.backend.backend.chat();
        const auto streamed = [&](QList<Step> script, State::Phase phase) {
            chat.enqueue(std::move(script));
            rig.ask(QStringLiteral("What changed in the Northwind deal?"));
            return rig.waitPhase(phase);
        };
        if (name == QStringLiteral("chip-unarmed")) {
            rig.state->toggleReadsFrontApp();
        } else if (name == QStringLiteral("typed")) {
            rig.state->setQuestion(QStringLiteral("What is on this page?"));
        } else if (name == QStringLiteral("reading")) {
            rig.ask(QStringLiteral("What is this?"));
            QVERIFY(waitUntil([&] { return rig.state->reading(); }));
            rig.state->setQuestion(QString());
        } else if (name == QStringLiteral("streaming")) {
            QVERIFY(streamed({Step::send({{"type", "delta"}, {"text", "**Northwind** moved the close date to "}}),
                              Step::wait(std::chrono::seconds(30))},
                             State::Phase::Streaming));
            QVERIFY(waitUntil([&] { return !rig.state->turnText().isEmpty(); }));
        } else if (name == QStringLiteral("stream-failed")) {
            QVERIFY(streamed({Step::send({{"type", "delta"}, {"text", "The renewal is"}}),
                              Step::wait(std::chrono::milliseconds(150)), Step::abort()},
                             State::Phase::StreamEnded));
        } else if (name == QStringLiteral("stream-stopped")) {
            QVERIFY(streamed({Step::send({{"type", "stopped"}})}, State::Phase::StreamEnded));
        } else if (name == QStringLiteral("answered")) {
            QVERIFY(streamed({Step::send({{"type", "delta"},
                                          {"text",
                                           "Two things changed:\n\n- the close date moved to **June**\n"
                                           "- finance asked for a [second quote](https://example.com/q) "
                                           "and a [local file](file:///etc/passwd)\n\nAsk Dana first."}}),
                              Step::send({{"type", "complete"}, {"citations", {"local:m1", "Renewal call"}}})},
                             State::Phase::Answered));
            // Only the web address became a link.
            QQuickItem *blocks = ph::test::findVisibleItem(view->rootObject(), "askAnswerText");
            QVERIFY(blocks);
            auto *model = qobject_cast<QAbstractItemModel *>(blocks->property("blocks").value<QObject *>());
            QVERIFY(model);
            const int htmlRole = model->roleNames().key("html");
            QString html;
            for (int row = 0; row < model->rowCount(); ++row)
                html += model->index(row, 0).data(htmlRole).toString();
            QVERIFY2(html.contains(QStringLiteral("href=\"https://example.com/q\"")), qPrintable(html));
            QVERIFY2(!html.contains(QStringLiteral("href=\"file:")), qPrintable(html));
            QCOMPARE(rig.state->citations()->texts(),
                     QStringList({QStringLiteral("local:m1"), QStringLiteral("Renewal call")}));
        } else if (name == QStringLiteral("stopped")) {
            QVERIFY(streamed({Step::send({{"type", "delta"}, {"text", "The deal is on track"}}),
                              Step::wait(std::chrono::seconds(30))},
                             State::Phase::Streaming));
            QVERIFY(waitUntil([&] { return !rig.state->turnText().isEmpty(); }));
            rig.state->stop();
        } else if (name == QStringLiteral("failed")) {
            rig.backend.server.enqueue("POST", QStringLiteral("/api/chat/"), devserver::Reply::json(429, "{}"));
            rig.ask(QStringLiteral("One more?"));
            QVERIFY(rig.waitPhase(State::Phase::Failed));
        }
        savePicture(*view, name);
        QVERIFY2(ph::test::QmlWarnings::seen().isEmpty(), qPrintable(ph::test::QmlWarnings::seen().join(u'\n')));
        if (pending)
            (*pending)(std::nullopt);
    }

    // The context chip's tooltip and accessible name, armed and not, with a
    // click flipping one into the other.
    void contextChipTexts()
    {
        Rig rig;
        rig.state->appear();
        auto view = overlayView(*rig.state);
        QVERIFY(view->status() == QQuickView::Ready);
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        QQuickItem *chip = ph::test::findVisibleItem(view->rootObject(), QStringLiteral("askContextChip"));
        QVERIFY(chip);
        // The tool tip's text, and the name a screen reader reads from the
        // accessibility layer.
        const auto texts = [&] {
            QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(chip);
            return QStringList {chip->property("toolTipText").toString(),
                                accessible ? accessible->text(QAccessible::Name) : QString()};
        };
        QCOMPARE(texts(),
                 (QStringList {QStringLiteral("Reading Firefox for this question. Click to leave it out."),
                               QStringLiteral("Reading Firefox. Activate to exclude it.")}));
        QTest::mouseClick(view.get(), Qt::LeftButton, {}, chip->mapToScene(chip->boundingRect().center()).toPoint());
        QTRY_VERIFY(!rig.state->readsFrontApp());
        QCOMPARE(texts(),
                 (QStringList {QStringLiteral("Not reading Firefox. Click to include it."),
                               QStringLiteral("Not reading Firefox. Activate to include it.")}));
    }

    void previewBoard()
    {
        ph::test::QmlWarnings::seen().clear();
        std::unique_ptr<QQuickView> board = makeAskPreviewWindow();
        QVERIFY(board);
        board->show();
        savePicture(*board, QStringLiteral("preview-board"));
        QCOMPARE(board->size(), QSize(1980, 760));
        QVERIFY2(ph::test::QmlWarnings::seen().isEmpty(), qPrintable(ph::test::QmlWarnings::seen().join(u'\n')));
    }
};

QTEST_MAIN(AskPicturesTest)
#include "tst_askpictures.moc"
