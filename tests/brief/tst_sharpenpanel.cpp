// The home panel's "Sharpen your aide" nudge: when it shows and what it
// suggests (tables from the report, permissions and enrolment), and "Later"
// for seven days across a relaunch.

#include "brief/SharpenModel.h"
#include "capture/PermissionService.h"
#include "core/Clock.h"
#include "core/Json.h"
#include "onboarding/OnboardingState.h"
#include "platform/UserDefaults.h"

#include <QAbstractItemModelTester>
#include <QTest>

using namespace ph;
using namespace ph::onboarding;
using ph::brief::SharpenModel;
using records::OnboardingReport;

namespace {

const QDateTime kNow(QDate(2025, 3, 20), QTime(12, 0), Qt::UTC);
const double kNowSeconds = double(kNow.toSecsSinceEpoch());

const QByteArray kFullReport = R"({"company_overview":"We sell payroll software.","main_competitors":["Gusto"],
    "key_features":["Same-day pay"],"ideal_buyer_roles":[{"role":"CFO"},{"role":"HR lead"},{"role":"COO"}]})";

std::optional<OnboardingReport> reportOf(const QByteArray &json)
{
    if (json.isEmpty())
        return std::nullopt;
    return OnboardingReport::fromJson(Json::parse(json.toStdString()));
}

} // namespace

class TestSharpenPanel : public QObject
{
    Q_OBJECT

    ManualClock m_clock {kNow};

private slots:
    void initTestCase() { Clock::setShared(&m_clock); }
    void cleanupTestCase() { Clock::setShared(nullptr); }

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

        QTest::newRow("microphone only") << kFullReport << true << false << true << 0.0
                                         << QStringLiteral("Hearing the call")
                                         << QStringLiteral("Allow system audio and it hears them too, not just you.")
                                         << QStringLiteral("4/5");
        QTest::newRow("no microphone, nothing else")
            << QByteArray() << false << false << false << 0.0 << QStringLiteral("Hearing the call")
            << QStringLiteral("Allow your microphone to switch this on.") << QStringLiteral("0/5");
        QTest::newRow("blank overview") << QByteArray(R"({"company_overview":"  "})") << true << true << true << 0.0
                                        << QStringLiteral("Knowing your business")
                                        << QStringLiteral("Tell us in a sentence what you sell.")
                                        << QStringLiteral("2/5");
        QTest::newRow("names last") << kFullReport << true << true << false << 0.0 << QStringLiteral("Your words")
                                    << QStringLiteral("Read one line out loud and it learns them.")
                                    << QStringLiteral("4/5");
        QTest::newRow("everything on") << kFullReport << true << true << true << 0.0 << QString() << QString()
                                       << QString();
        QTest::newRow("buyers at two roles, no hint")
            << QByteArray(R"({"company_overview":"x","main_competitors":["A"],"key_features":["B"],
                "ideal_buyer_roles":[{"role":"CFO"},{"role":"COO"}]})")
            << true << true << true << 0.0 << QString() << QString() << QString();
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

        platform::UserDefaults defaults {platform::UserDefaults::memoryStore()};
        defaults.set(QString::fromLatin1(capture::PermissionService::kMicGrantedKey), mic);
        defaults.set(QString::fromLatin1(capture::PermissionService::kAudioTapGrantedKey), system);
        defaults.set(QString::fromLatin1(OnboardingState::kEnrollmentDoneKey), enrolled);
        defaults.set(QString::fromLatin1(SharpenModel::kDismissedUntilKey), dismissedUntil);
        SharpenModel model(&defaults);
        QAbstractItemModelTester tester(model.capabilities(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setReport(reportOf(report));
        QCOMPARE(model.isVisible(), !name.isEmpty());
        QCOMPARE(model.name(), name);
        QCOMPARE(model.hint(), hint);
        if (!name.isEmpty()) // a hidden card shows no progress
            QCOMPARE(model.progressText(), progress);
    }

    // "Later" hides the card for seven days, also for a card made after a
    // relaunch; past that moment it shows again.
    void later()
    {
        platform::UserDefaults defaults {platform::UserDefaults::memoryStore()};
        SharpenModel model(&defaults);
        QVERIFY(model.isVisible());
        model.later();
        QVERIFY(!model.isVisible());
        QCOMPARE(defaults.doubleValue(QString::fromLatin1(SharpenModel::kDismissedUntilKey)), kNowSeconds + 604800);
        m_clock.advance(std::chrono::hours(24 * 7));
        SharpenModel relaunched(&defaults);
        QVERIFY(!relaunched.isVisible());
        m_clock.advance(std::chrono::seconds(1));
        relaunched.refresh();
        QVERIFY(relaunched.isVisible());
    }
};

QTEST_GUILESS_MAIN(TestSharpenPanel)
#include "tst_sharpenpanel.moc"
