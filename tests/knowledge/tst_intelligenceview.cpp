// The Varoz Izove tab's Intelligence segment in the application's main window
// against the development backend: the loading, error and content states,
// every domain full and empty, the picker and the overview's shortcuts, the
// matrix cells, the glossary search, the preselected domain, the newest load
// winning, and the rebuild with its way to onboarding's website step and its
// failure. Pictures of the states go to build/screenshots/knowledge, each
// failing on a blank picture or a QML warning.

#include "dashboard/AppFixture.h"
#include "knowledge/IntelligenceReport.h"
#include "support/QuickItems.h"
#include "support/WindowPictures.h"
#include "support/WindowTestMain.h"

#include "app/Application.h"
#include "app/RootRouter.h"
#include "dashboard/AppShell.h"
#include "dashboard/DashboardState.h"
#include "onboarding/AccountKeys.h"
#include "platform/UserDefaults.h"

#include <QDir>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

using namespace ph;
using namespace ph::app;
using ph::dashboard::DashboardTab;
using ph::test::AppFixture;
using ph::test::QmlWarnings;

namespace {

const QString kReboardKey = QStringLiteral("ph_reboard_company_url");
const QString kQADomainKey = QStringLiteral("ph_sales_knowledge_qa_domain");
const QString kDemo = QString::fromLatin1(devserver::Backend::kDemoEmail);

} // namespace

class TestIntelligenceView : public QObject
{
    Q_OBJECT

    QmlWarnings m_warnings;
    std::unique_ptr<AppFixture> m_fixture;
    std::unique_ptr<Application> m_app;

    AppFixture &fixture() { return *m_fixture; }
    static platform::UserDefaults &defaults() { return platform::UserDefaults::standard(); }
    dashboard::AppShell *shell() const { return m_app->router()->shell(); }
    QQuickWindow *window() const { return m_app->mainWindow(); }
    QQuickItem *view() const { return visibleItem(QStringLiteral("salesKnowledgeIntelligence")); }
    QQuickItem *visibleItem(const QString &name) const { return test::findVisibleItem(window()->contentItem(), name); }
    QQuickItem *shown(const QString &name) const { return test::findVisibleItem(view(), name); }
    QString textOf(const QString &name) const
    {
        QQuickItem *found = shown(name);
        return found ? found->property("text").toString() : QStringLiteral("<%1 missing>").arg(name);
    }
    QObject *controller() const
    {
        QQuickItem *item = view();
        return item ? item->findChild<QObject *>(QStringLiteral("sellerIntelligence")) : nullptr;
    }
    QString state() const { return controller() ? controller()->property("state").toString() : QString(); }
    QString domain() const { return controller() ? controller()->property("domain").toString() : QString(); }

    // Starts the application signed in and opens the Varoz Izove tab.
    bool start()
    {
        fixture().setOnboardingComplete(true);
        if (!fixture().signIn())
            return false;
        m_app = std::make_unique<Application>(Application::Options {}, &fixture().auth);
        if (!m_app->launch() || !m_app->start())
            return false;
        if (!QTest::qWaitFor([&] { return m_app->router()->route() == Route::Main && shell(); }, 10000))
            return false;
        shell()->select(DashboardTab::Knowledge);
        return QTest::qWaitFor([&] { return controller() != nullptr; }, 10000);
    }
    bool loaded()
    {
        return QTest::qWaitFor([&] { return state() == QLatin1String("content") && !isLoading(); }, 10000);
    }
    bool isLoading() const { return controller() && controller()->property("isLoading").toBool(); }

    void click(QQuickItem *target)
    {
        QVERIFY(target);
        QTRY_VERIFY(target->isVisible());
        if (QQuickItem *scroller = shown(QStringLiteral("intelligenceScroller")))
            test::scrollIntoView(scroller, target);
        QTest::mouseClick(window(), Qt::LeftButton, {}, target->mapToScene(target->boundingRect().center()).toPoint());
    }
    void type(const char *text)
    {
        for (const char *c = text; *c; ++c)
            QTest::keyClick(window(), *c);
    }
    void pickDomain(const QString &raw)
    {
        click(shown(QStringLiteral("salesKnowledge.domain.") + raw));
        QTRY_COMPARE(domain(), raw);
    }
    int countOf(const QString &name) const
    {
        int count = 0;
        countIn(view(), name, count);
        return count;
    }
    static void countIn(QQuickItem *from, const QString &name, int &count)
    {
        if (!from || !from->isVisible())
            return;
        if (from->objectName() == name)
            ++count;
        for (QQuickItem *child : from->childItems())
            countIn(child, name, count);
    }

    void picture(const QString &name)
    {
        QTest::qWait(350); // the entrance and the domain's fade
        const QImage image = window()->grabWindow();
        QVERIFY2(test::hasContent(image), qPrintable(name + QStringLiteral(" is blank")));
        const QString dir = test::screenshotDir() + QStringLiteral("/knowledge");
        QDir().mkpath(dir);
        QVERIFY(image.save(dir + QStringLiteral("/intelligence-") + name + QStringLiteral(".png")));
        QVERIFY2(QmlWarnings::seen().isEmpty(), qPrintable(QmlWarnings::seen().join(u'\n')));
    }

private slots:
    void init()
    {
        QmlWarnings::seen().clear();
        for (const QString &key :
             {kReboardKey, kQADomainKey, QStringLiteral("ph_seller_company_url"),
              QStringLiteral("ph_seller_company_name"), QString::fromLatin1(onboarding::AccountKeys::kOwnerKey)})
            defaults().remove(key);
        m_fixture = std::make_unique<AppFixture>();
        fixture().backend.onboarding().setStatus(kDemo, QStringLiteral("completed"));
    }

    void cleanup()
    {
        m_app.reset();
        m_fixture.reset();
    }

    // The first frame shows the loading state; the report then fills the
    // header and the overview, and the company is kept for the application.
    void loadingThenOverview()
    {
        fixture().backend.onboarding().setReport(kDemo, ph::test::fullIntelligenceReport());
        fixture().backend.onboarding().setReportDelay(std::chrono::milliseconds(1500));
        QVERIFY(start());
        QVERIFY(shown(QStringLiteral("intelligenceLoading")));
        picture(QStringLiteral("loading"));
        QVERIFY(loaded());
        QCOMPARE(domain(), QStringLiteral("overview"));
        QCOMPARE(textOf(QStringLiteral("companyName")), QStringLiteral("Acme Analytics"));
        QCOMPARE(textOf(QStringLiteral("companySubtitle")), QStringLiteral("Forecasts from what buyers actually say."));
        QCOMPARE(test::findItem(shown(QStringLiteral("productsPill")), QStringLiteral("pillText"))->property("text"),
                 QVariant(QStringLiteral("2 products")));
        QCOMPARE(test::findItem(shown(QStringLiteral("buyersPill")), QStringLiteral("pillText"))->property("text"),
                 QVariant(QStringLiteral("4 buyer signals")));
        QVERIFY(shown(QStringLiteral("typicalDeal")));
        QVERIFY(shown(QStringLiteral("idealCustomerLabel")));
        QVERIFY(!shown(QStringLiteral("thinBanner")));
        // The overview has no badge; the others show their counts.
        QVERIFY(!test::findVisibleItem(shown(QStringLiteral("salesKnowledge.domain.overview")),
                                       QStringLiteral("countBadge")));
        QCOMPARE(
            test::findVisibleItem(shown(QStringLiteral("salesKnowledge.domain.glossary")), QStringLiteral("countText"))
                ->property("text"),
            QVariant(QStringLiteral("2")));
        QCOMPARE(defaults().string(QStringLiteral("ph_seller_company_name")), QStringLiteral("Acme Analytics"));
        picture(QStringLiteral("overview"));
        // A shortcut card opens its domain.
        click(shown(QStringLiteral("shortcut.competitors")));
        QTRY_COMPARE(domain(), QStringLiteral("competitors"));
        QTRY_VERIFY(shown(QStringLiteral("competitorsDomain")));
        QCOMPARE(textOf(QStringLiteral("companySubtitle")), QStringLiteral("2 products · 4 buyers · 2 competitors"));
    }

    // Every domain with a full report and with an empty one.
    void everyDomain_data()
    {
        QTest::addColumn<bool>("full");
        QTest::newRow("full") << true;
        QTest::newRow("empty") << false;
    }
    void everyDomain()
    {
        QFETCH(bool, full);
        fixture().backend.onboarding().setReport(
            kDemo, full ? ph::test::fullIntelligenceReport() : nlohmann::json {{"status", "completed"}});
        QVERIFY(start());
        QVERIFY(loaded());
        const QString suffix = full ? QStringLiteral("-full") : QStringLiteral("-empty");
        if (!full) {
            QCOMPARE(textOf(QStringLiteral("companyName")), QStringLiteral("Your company"));
            QVERIFY(shown(QStringLiteral("thinBanner")));
            QVERIFY(!shown(QStringLiteral("briefCard")));
            picture(QStringLiteral("overview-empty"));
        }
        const QList<QPair<QString, QString>> domains {
            {QStringLiteral("products"), QStringLiteral("productCard")},
            {QStringLiteral("buyers"), QStringLiteral("personaCard")},
            {QStringLiteral("markets"), QStringLiteral("marketCard")},
            {QStringLiteral("competitors"), QStringLiteral("competitorCard")},
            {QStringLiteral("glossary"), QStringLiteral("glossaryCard")},
            {QStringLiteral("howYouWin"), QStringLiteral("challengeCard")},
        };
        for (const auto &[raw, card] : domains) {
            pickDomain(raw);
            QTRY_VERIFY2(shown(raw + QStringLiteral("Domain")), qPrintable(raw));
            QCOMPARE(bool(shown(QStringLiteral("emptyState"))), !full);
            QVERIFY2(full == (countOf(card) > 0), qPrintable(raw));
            if (!full)
                QCOMPARE(textOf(QStringLiteral("companySubtitle")),
                         shown(QStringLiteral("salesKnowledge.domain.") + raw)->property("accessibleName").toString());
            picture(raw + suffix);
        }
        if (!full)
            return;
        // The rivals with their angles and the objection pairs above them.
        pickDomain(QStringLiteral("competitors"));
        QCOMPARE(countOf(QStringLiteral("objectionPair")), 2);
        QCOMPARE(countOf(QStringLiteral("angleCallout")), 2);
        // Markets: the knowledge's size bands.
        pickDomain(QStringLiteral("markets"));
        QVERIFY(shown(QStringLiteral("sizeBandsCard")));
        QCOMPARE(textOf(QStringLiteral("relevantProductsText")), QStringLiteral("Forecasts · Coaching"));
    }

    // A matrix cell opens on its header, showing its opener in full; a
    // second one closes the first.
    void matrixCells()
    {
        fixture().backend.onboarding().setReport(kDemo, ph::test::fullIntelligenceReport());
        QVERIFY(start());
        QVERIFY(loaded());
        pickDomain(QStringLiteral("buyers"));
        QTRY_COMPARE(countOf(QStringLiteral("icpCell")), 2);
        QCOMPARE(countOf(QStringLiteral("openerPreview")), 2);
        QCOMPARE(countOf(QStringLiteral("openerCallout")), 0);
        click(shown(QStringLiteral("icpCellHeader")));
        QTRY_COMPARE(countOf(QStringLiteral("openerCallout")), 1);
        QCOMPARE(countOf(QStringLiteral("openerPreview")), 1);
        picture(QStringLiteral("buyers-expanded"));
        // The cell stays open across domains on the same screen.
        pickDomain(QStringLiteral("glossary"));
        pickDomain(QStringLiteral("buyers"));
        QTRY_COMPARE(countOf(QStringLiteral("openerCallout")), 1);
        click(shown(QStringLiteral("icpCellHeader")));
        QTRY_COMPARE(countOf(QStringLiteral("openerCallout")), 0);
    }

    // Typing filters the glossary at once; a search that matches nothing
    // says so, and the search stays when the domain changes and comes back.
    void glossarySearch()
    {
        fixture().backend.onboarding().setReport(kDemo, ph::test::fullIntelligenceReport());
        QVERIFY(start());
        QVERIFY(loaded());
        pickDomain(QStringLiteral("glossary"));
        QTRY_COMPARE(countOf(QStringLiteral("glossaryCard")), 2);
        window()->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(window()));
        click(shown(QStringLiteral("glossarySearch")));
        QTRY_VERIFY(window()->activeFocusItem() && window()->activeFocusItem()->inherits("QQuickTextInput"));
        type(" QUOTA");
        QTRY_COMPARE(countOf(QStringLiteral("glossaryCard")), 1);
        QCOMPARE(textOf(QStringLiteral("glossaryTerm")), QStringLiteral("Pipeline coverage"));
        picture(QStringLiteral("glossary-search"));
        type("zz");
        QTRY_COMPARE(countOf(QStringLiteral("glossaryCard")), 0);
        QCOMPARE(textOf(QStringLiteral("messageText")), QStringLiteral("No terms match that search."));
        picture(QStringLiteral("glossary-no-match"));
        pickDomain(QStringLiteral("products"));
        pickDomain(QStringLiteral("glossary"));
        QTRY_VERIFY(shown(QStringLiteral("glossarySearch")));
        QCOMPARE(controller()->property("glossaryQuery").toString(), QStringLiteral(" QUOTAzz"));
        QCOMPARE(countOf(QStringLiteral("glossaryCard")), 0);
    }

    // A failed first load shows its sentence with Retry; Retry loads again.
    void loadErrorAndRetry()
    {
        fixture().backend.onboarding().setReport(kDemo, ph::test::fullIntelligenceReport());
        fixture().backend.onboarding().setReportErrorStatus(500);
        QVERIFY(start());
        QTRY_COMPARE(state(), QStringLiteral("error"));
        QCOMPARE(textOf(QStringLiteral("messageTitle")), QStringLiteral("Couldn’t load Varoz Izove"));
        QCOMPARE(textOf(QStringLiteral("messageText")),
                 QStringLiteral("Our servers are having trouble. Please try again in a moment."));
        picture(QStringLiteral("error"));
        fixture().backend.onboarding().setReportErrorStatus(0);
        click(shown(QStringLiteral("messageButton")));
        QVERIFY(loaded());
        QCOMPARE(textOf(QStringLiteral("companyName")), QStringLiteral("Acme Analytics"));
    }

    // Two loads overlap and the older one answers last: the newer report
    // stays on screen.
    void theNewestLoadWins()
    {
        fixture().backend.onboarding().setReport(kDemo, ph::test::fullIntelligenceReport());
        QVERIFY(start());
        QVERIFY(loaded());
        const QString reports = QStringLiteral("/api/onboarding/reports/");
        const auto reads = [&] {
            return fixture().server.requestsTo(reports).size();
        };
        // The older load's answer is held at the server until the newer one
        // is on screen.
        nlohmann::json older = ph::test::fullIntelligenceReport();
        older["seller_knowledge"]["company"]["name"] = "Older Co";
        devserver::Reply held = devserver::Reply::json(200, QByteArray::fromStdString(older.dump()));
        held.gate = std::make_shared<devserver::ReplyGate>();
        fixture().server.enqueue("GET", reports, held);
        const qsizetype before = reads();
        QVERIFY(QMetaObject::invokeMethod(controller(), "load"));
        QTRY_COMPARE(reads(), before + 1);
        nlohmann::json newer = ph::test::fullIntelligenceReport();
        newer["seller_knowledge"]["company"]["name"] = "Newer Co";
        fixture().backend.onboarding().setReport(kDemo, newer);
        QVERIFY(QMetaObject::invokeMethod(controller(), "load"));
        QTRY_COMPARE(textOf(QStringLiteral("companyName")), QStringLiteral("Newer Co"));
        QVERIFY(!isLoading());
        held.gate->open();
        // A later load, answered after the older reply went out, has come in.
        QVERIFY(QMetaObject::invokeMethod(controller(), "load"));
        QVERIFY(loaded());
        QCOMPARE(reads(), before + 3);
        QCOMPARE(textOf(QStringLiteral("companyName")), QStringLiteral("Newer Co"));
    }

    // The preselected domain opens the screen, and only a change of its own
    // key moves it: the load's write of the company keeps the user's pick.
    void preselectedDomain()
    {
        defaults().set(kQADomainKey, QStringLiteral("markets"));
        fixture().backend.onboarding().setReport(kDemo, ph::test::fullIntelligenceReport());
        fixture().backend.onboarding().setReportDelay(std::chrono::milliseconds(1500));
        QVERIFY(start());
        QCOMPARE(domain(), QStringLiteral("markets"));
        // Picked while the report is on its way, which writes the company.
        QVERIFY(QMetaObject::invokeMethod(controller(), "selectDomain", Q_ARG(QString, QStringLiteral("products"))));
        QVERIFY(loaded());
        QCOMPARE(defaults().string(QStringLiteral("ph_seller_company_url")),
                 QStringLiteral("https://acme-analytics.example"));
        QCOMPARE(domain(), QStringLiteral("products"));
        defaults().set(kQADomainKey, QStringLiteral("Glossary"));
        QCOMPARE(domain(), QStringLiteral("products"));
        defaults().set(kQADomainKey, QStringLiteral("glossary"));
        QTRY_VERIFY(shown(QStringLiteral("glossaryDomain")));
        QVERIFY(shown(QStringLiteral("salesKnowledge.domain.glossary"))->property("selected").toBool());
    }

    // The rebuild resets the backend's status and the window goes to
    // onboarding's website step, filled with the report's website.
    void rebuildOpensTheWebsiteStep()
    {
        fixture().backend.onboarding().setReport(kDemo, ph::test::fullIntelligenceReport());
        const auto reply = fixture().backend.onboarding().holdStatusWrites();
        QVERIFY(start());
        QVERIFY(loaded());
        click(shown(QStringLiteral("rebuildButton")));
        QTRY_COMPARE(shown(QStringLiteral("rebuildButton"))->property("title").toString(), QStringLiteral("Opening…"));
        QVERIFY(!shown(QStringLiteral("rebuildButton"))->property("enabled").toBool()); // a MouseArea's own flag
        QCOMPARE(shown(QStringLiteral("rebuildButton"))->property("icon").toString(), QString());
        picture(QStringLiteral("rebuilding"));
        reply->open();
        QTRY_COMPARE_WITH_TIMEOUT(m_app->router()->route(), Route::Onboarding, 10000);
        QCOMPARE(fixture().backend.onboarding().status(kDemo), QStringLiteral("not_started"));
        QTRY_VERIFY_WITH_TIMEOUT(visibleItem(QStringLiteral("websiteField")), 10000);
        QCOMPARE(visibleItem(QStringLiteral("websiteField"))->property("text").toString(),
                 QStringLiteral("acme-analytics.example"));
        QVERIFY(!defaults().contains(kReboardKey)); // the step took it
    }

    // A second rebuild asked while one runs (the overview's banner asks the
    // same as the header's button) sends nothing more and clears nothing:
    // one status change, one way to the website step.
    void aSecondRebuildWhileOneRuns()
    {
        fixture().backend.onboarding().setReport(kDemo, ph::test::fullIntelligenceReport());
        const auto reply = fixture().backend.onboarding().holdStatusWrites();
        QVERIFY(start());
        QVERIFY(loaded());
        const auto statusWrites = [&] {
            int count = 0;
            for (const devserver::Request &request :
                 fixture().server.requestsTo(QStringLiteral("/api/onboarding/status/")))
                count += request.method == "PATCH" ? 1 : 0;
            return count;
        };
        click(shown(QStringLiteral("rebuildButton")));
        QTRY_VERIFY(controller()->property("isRebuilding").toBool());
        QTRY_COMPARE(statusWrites(), 1);
        QVERIFY(QMetaObject::invokeMethod(controller(), "startRebuild"));
        QVERIFY(controller()->property("isRebuilding").toBool());
        QCOMPARE(controller()->property("rebuildError").toString(), QString());
        QCOMPARE(shown(QStringLiteral("rebuildButton"))->property("title").toString(), QStringLiteral("Opening…"));
        reply->open();
        QTRY_COMPARE_WITH_TIMEOUT(m_app->router()->route(), Route::Onboarding, 10000);
        QCOMPARE(statusWrites(), 1);
        QCOMPARE(fixture().backend.onboarding().status(kDemo), QStringLiteral("not_started"));
    }

    // A refused status change shows its sentence under the header and takes
    // the kept website back to what it was; the window stays.
    void aFailedRebuildRestoresTheWebsite_data()
    {
        QTest::addColumn<QString>("before"); // empty: absent
        QTest::newRow("absent before") << QString();
        QTest::newRow("set before") << QStringLiteral("https://older.example");
    }
    void aFailedRebuildRestoresTheWebsite()
    {
        QFETCH(QString, before);
        fixture().backend.onboarding().setReport(kDemo, ph::test::fullIntelligenceReport());
        fixture().backend.onboarding().setStatusWriteErrorStatus(500);
        QVERIFY(start());
        QVERIFY(loaded());
        if (!before.isEmpty())
            defaults().set(kReboardKey, before);
        click(shown(QStringLiteral("rebuildButton")));
        QTRY_VERIFY(shown(QStringLiteral("rebuildError")));
        QCOMPARE(textOf(QStringLiteral("rebuildError")),
                 QStringLiteral("Our servers are having trouble. Please try again in a moment."));
        QCOMPARE(shown(QStringLiteral("rebuildButton"))->property("title").toString(), QStringLiteral("Rebuild"));
        if (before.isEmpty())
            QVERIFY(!defaults().contains(kReboardKey));
        else
            QCOMPARE(defaults().string(kReboardKey), before);
        QCOMPARE(m_app->router()->route(), Route::Main);
        QVERIFY(fixture().auth.isOnboardingComplete());
        if (before.isEmpty())
            picture(QStringLiteral("rebuild-failed"));
    }

    // A report without a website leaves the kept website alone.
    void aRebuildWithoutWebsiteKeepsTheKey()
    {
        nlohmann::json report = ph::test::fullIntelligenceReport();
        report["product_or_service_url"] = "";
        fixture().backend.onboarding().setReport(kDemo, report);
        fixture().backend.onboarding().setStatusWriteErrorStatus(500);
        QVERIFY(start());
        QVERIFY(loaded());
        defaults().set(kReboardKey, QStringLiteral("https://kept.example"));
        click(shown(QStringLiteral("rebuildButton")));
        QTRY_VERIFY(shown(QStringLiteral("rebuildError")));
        QCOMPARE(defaults().string(kReboardKey), QStringLiteral("https://kept.example"));
    }
};

PH_OWN_FOLDERS_TEST_MAIN_IN(TestIntelligenceView, QLocale(QLocale::English, QLocale::UnitedStates))
#include "tst_intelligenceview.moc"
