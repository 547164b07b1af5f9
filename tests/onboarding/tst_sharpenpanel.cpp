// The "Sharpen your aide" card: when it shows and what it suggests (tables
// from the report, permissions and enrolment), that it reads the report it is
// handed (a seller with a company overview is not asked what they sell),
// "Later" for seven days across a relaunch, and the card as drawn with its
// "Do it" (photographed; a blank picture or a QML warning fails).

#include "capture/PermissionService.h"
#include "core/Clock.h"
#include "core/Json.h"
#include "design/Theme.h"
#include "onboarding/OnboardingState.h"
#include "onboarding/SharpenPanel.h"
#include "platform/UserDefaults.h"
#include "support/QuickItems.h"
#include "support/WindowPictures.h"

#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace ph;
using namespace ph::onboarding;
using records::OnboardingReport;

namespace {

// Every time in the data rows is measured from this moment. The epoch seconds below are in the
// unit the put-off moment is stored in.
const QDateTime kNow(QDate(2025, 3, 20), QTime(12, 0), Qt::UTC);
const double kNowSeconds = double(kNow.toSecsSinceEpoch());

// Fills all the report tables the card looks at, with three buyer roles. Rows that use it can
// therefore only differ through permissions, enrolment or the put-off moment.
const QByteArray kFullReport = R"({"company_overview":"We sell payroll software.","main_competitors":["Gusto"],
    "key_features":["Same-day pay"],"ideal_buyer_roles":[{"role":"CFO"},{"role":"HR lead"},{"role":"COO"}]})";

// Empty bytes mean no report at all, which differs from a report with blank fields. Other input
// must parse into a report where the caller dereferences the result, as theReportReachesTheCard()
// does.
std::optional<OnboardingReport> reportOf(const QByteArray &json)
{
    if (json.isEmpty())
        return std::nullopt;
    return OnboardingReport::fromJson(Json::parse(json.toStdString()));
}

} // namespace

// Qt Test runs the slots in declaration order and they share m_clock. later() moves it seven days
// and a second ahead and does not set it back, so a slot that counts on kNow, as suggestion()
// does, has to stand before it.
class TestSharpenPanel : public QObject
{
    Q_OBJECT

    ManualClock m_clock {kNow};
    test::QmlWarnings m_warnings;

private slots:
    // The shared clock is a bare pointer to a member, so it is set before the first model is made
    // and cleared again before this object goes away.
    void initTestCase() { Clock::setShared(&m_clock); }
    void cleanupTestCase() { Clock::setShared(nullptr); }

    // The rows fix the order of suggestions as well as the texts: with several things missing,
    // hearing the call comes first and the seller's words come last. The progress counts what is
    // on out of five.
    void suggestion_data()
    {
        QTest::addColumn<QByteArray>("report"); // "" for none
        QTest::addColumn<bool>("mic");
        QTest::addColumn<bool>("system");
        QTest::addColumn<bool>("enrolled");
        QTest::addColumn<double>("dismissedUntil");
        QTest::addColumn<QString>("name"); // "" when the card is absent
        QTest::addColumn<QString>("hint");
        QTest::addColumn<QString>("progress");

        // The report and the enrolment cover everything but hearing, hence 4/5. With the
        // microphone already allowed, the hint asks for system audio instead.
        QTest::newRow("microphone only") << kFullReport << true << false << true << 0.0
                                         << QStringLiteral("Hearing the call")
                                         << QStringLiteral("Allow system audio and it hears them too, not just you.")
                                         << QStringLiteral("4/5");
        QTest::newRow("no microphone, nothing else")
            << QByteArray() << false << false << false << 0.0 << QStringLiteral("Hearing the call")
            << QStringLiteral("Allow your microphone to switch this on.") << QStringLiteral("0/5");
        // An overview of spaces counts as missing. Hearing and enrolment are on, which gives 2/5;
        // the other three depend on the report.
        QTest::newRow("blank overview") << QByteArray(R"({"company_overview":"  "})") << true << true << true << 0.0
                                        << QStringLiteral("Knowing your business")
                                        << QStringLiteral("Tell us in a sentence what you sell.")
                                        << QStringLiteral("2/5");
        QTest::newRow("names last") << kFullReport << true << true << false << 0.0 << QStringLiteral("Your words")
                                    << QStringLiteral("Read one line out loud and it learns them.")
                                    << QStringLiteral("4/5");
        QTest::newRow("everything on") << kFullReport << true << true << true << 0.0 << QString() << QString()
                                       << QString();
        // A one-letter overview, one competitor and one feature are enough, and two buyer roles
        // bring up no card: name, hint and progress all stay empty.
        QTest::newRow("buyers at two roles, no hint")
            << QByteArray(R"({"company_overview":"x","main_competitors":["A"],"key_features":["B"],
                "ideal_buyer_roles":[{"role":"CFO"},{"role":"COO"}]})")
            << true << true << true << 0.0 << QString() << QString() << QString();
        // The put-off moment itself still hides the card; the next row, one second past it, shows
        // it again.
        QTest::newRow("put off until now")
            << QByteArray() << false << false << false << kNowSeconds << QString() << QString() << QString();
        QTest::newRow("put off until a second ago")
            << QByteArray() << false << false << false << kNowSeconds - 1 << QStringLiteral("Hearing the call")
            << QStringLiteral("Allow your microphone to switch this on.") << QStringLiteral("0/5");
    }
    void suggestion()
    {
        QFETCH(QByteArray, report);
        QFETCH(bool, mic);
        QFETCH(bool, system);
        QFETCH(bool, enrolled);
        QFETCH(double, dismissedUntil);
        QFETCH(QString, name);
        QFETCH(QString, hint);
        QFETCH(QString, progress);

        // Each row writes all four keys before the model is built, so nothing carries over from
        // another row and the model need not notice a later change.
        platform::UserDefaults defaults {platform::UserDefaults::memoryStore()};
        defaults.set(QString::fromLatin1(capture::PermissionService::kMicGrantedKey), mic);
        defaults.set(QString::fromLatin1(capture::PermissionService::kAudioTapGrantedKey), system);
        defaults.set(QString::fromLatin1(OnboardingState::kEnrollmentDoneKey), enrolled);
        defaults.set(QString::fromLatin1(SharpenPanelModel::kDismissedUntilKey), dismissedUntil);
        SharpenPanelModel model(defaults);
        model.setReport(reportOf(report));
        // An empty name in the row stands for an absent card.
        QCOMPARE(model.shown(), !name.isEmpty());
        QCOMPARE(model.name(), name);
        QCOMPARE(model.hint(), hint);
        QCOMPARE(model.progress(), progress);
    }

    // The card reads the report it is handed: with a company overview the
    // seller is not asked what they sell; the report also arrives through
    // QML's property.
    void theReportReachesTheCard()
    {
        platform::UserDefaults defaults {platform::UserDefaults::memoryStore()};
        defaults.set(QString::fromLatin1(capture::PermissionService::kMicGrantedKey), true);
        defaults.set(QString::fromLatin1(capture::PermissionService::kAudioTapGrantedKey), true);
        SharpenPanelModel model(defaults);
        // Hearing is on and there is no report yet, so the business is the first thing missing.
        QCOMPARE(model.capabilityId(), QStringLiteral("business"));
        // Created after the first check, so it counts only the signal from the property write
        // below.
        QSignalSpy changed(&model, &SharpenPanelModel::changed);
        // Sets the property by name, as QML would. The variant holds the report itself, not the
        // optional around it.
        model.setProperty("report", QVariant::fromValue(*reportOf(R"({"company_overview":"We sell payroll."})")));
        QCOMPARE(model.capabilityId(), QStringLiteral("objections"));
        QCOMPARE(model.hint(), QStringLiteral("Name one competitor and this arms itself."));
        QCOMPARE(changed.count(), 1);
    }

    // "Later" hides the card for seven days, also for a card made after a
    // relaunch; past that moment it shows again.
    void later()
    {
        platform::UserDefaults defaults {platform::UserDefaults::memoryStore()};
        SharpenPanelModel model(defaults);
        // Nothing is stored yet: no permission, no enrolment and no put-off moment, so the card
        // has something to suggest.
        QVERIFY(model.shown());
        model.remindLater();
        QVERIFY(!model.shown());
        // 604800 is 7 * 24 * 3600, the seven days in seconds.
        QCOMPARE(defaults.doubleValue(QString::fromLatin1(SharpenPanelModel::kDismissedUntilKey)),
                 kNowSeconds + 604800);
        // The clock now stands exactly on the stored moment, which still hides the card.
        m_clock.advance(std::chrono::hours(24 * 7));
        // The second model shares only the settings and the clock with the first, so the delay
        // must have been read from the store.
        SharpenPanelModel relaunched(defaults);
        QVERIFY(!relaunched.shown());
        m_clock.advance(std::chrono::seconds(1));
        relaunched.refresh();
        QVERIFY(relaunched.shown());
    }

    // The card as drawn: "Do it" hands the capability to the host; with
    // nothing to suggest it takes no room at all.
    void drawn()
    {
        // Drops warnings gathered earlier, so the check at the end judges this card alone.
        test::QmlWarnings::seen().clear();
        QVERIFY(design::registerBundledFonts() > 0);
        // QML makes its own model, which reads the standard settings. Zero lies in the past, so
        // the card is not put off.
        platform::UserDefaults::standard().set(QString::fromLatin1(SharpenPanelModel::kDismissedUntilKey), 0.0);
        QQuickView view;
        view.engine()->addImportPath(QStringLiteral("qrc:/"));
        // The window follows the root item, so setting the item's width below also sizes the
        // window.
        view.setResizeMode(QQuickView::SizeViewToRootObject);
        view.setColor(QColor(0xF4, 0xF2, 0xED));
        view.setSource(QUrl(QStringLiteral("qrc:/Parleyhound/Onboarding/SharpenPanel.qml")));
        QVERIFY(view.rootObject());
        view.rootObject()->setWidth(340);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QTRY_VERIFY(view.rootObject()->height() > 0);
        // The signal is declared in QML and has no C++ member pointer, hence the string form.
        QSignalSpy acted(view.rootObject(), SIGNAL(act(QString)));
        QQuickItem *doIt = test::findVisibleItem(view.contentItem(), QStringLiteral("sharpenDoIt"));
        QVERIFY(doIt);
        // Read before the click, so the signal is compared with what the card was suggesting when
        // pressed.
        const QString id = view.rootObject()->property("model").value<SharpenPanelModel *>()->capabilityId();
        QTest::qWait(200);
        const QImage image = view.grabWindow();
        QVERIFY(test::hasContent(image));
        QVERIFY(image.save(test::screenshotDir() + QStringLiteral("/sharpen-panel.png")));
        QTest::mouseClick(&view, Qt::LeftButton, {}, doIt->mapToScene(doIt->boundingRect().center()).toPoint());
        QCOMPARE(acted.count(), 1);
        QCOMPARE(acted.first().first().toString(), id);

        QTest::mouseClick(
            &view, Qt::LeftButton, {},
            test::findVisibleItem(view.contentItem(), QStringLiteral("sharpenLater"))->mapToScene({2, 2}).toPoint());
        // Polled, because the card may take a moment to fold away after the click.
        QTRY_COMPARE(view.rootObject()->implicitHeight(), 0.0);
        // Comes last so that warnings raised by either click or by the folding count too.
        QVERIFY2(test::QmlWarnings::seen().isEmpty(), qPrintable(test::QmlWarnings::seen().join(u'\n')));
    }
};

// The card made by QML reads the standard settings: a folder of its own.
int main(int argc, char **argv)
{
    QTemporaryDir home;
    if (!home.isValid())
        return 1;
    // Has to happen before the application and the standard settings exist, or they could settle
    // on the user's real configuration folder.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral("config"))));
    QGuiApplication app(argc, argv);
    TestSharpenPanel test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_sharpenpanel.moc"
