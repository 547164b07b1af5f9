// The voice enrolment step's model with the calibration recorder over the
// in-memory microphone and a scripted recognizer: the lines and their names,
// the judging of a reading, words offered and taught, and what marks the
// enrolment done.

#include "SetupFixture.h"
#include "support/ReadOnlyFolder.h"

#include "devserver/OnboardingRoutes.h"
#include "onboarding/OnboardingEnrollmentModel.h"
#include "speech/OrvoModelManager.h"

#include <QCryptographicHash>

#include <QAbstractItemModelTester>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>

using namespace ph;
using namespace ph::onboarding;
using ph::test::SetupFixture;
using Kind = EnrollmentReviewModel::Kind;

namespace {

// A finished report naming `company` and `competitors` (none when empty).
void serveReport(SetupFixture &f, const QString &company, const QStringList &competitors)
{
    nlohmann::json report = devserver::OnboardingRoutes::sampleReport();
    report.erase("seller_knowledge");
    if (company.isEmpty())
        report.erase("company_name");
    else
        report["company_name"] = company.toStdString();
    report["main_competitors"] = nlohmann::json::array();
    for (const QString &name : competitors)
        report["main_competitors"].push_back(name.toStdString());
    f.app.server.route("GET", QStringLiteral("/api/onboarding/reports/"),
                       devserver::Reply::json(200, QByteArray::fromStdString(report.dump())));
}

// The review as "kind name heard" lines.
QStringList reviewLines(const EnrollmentReviewModel &review)
{
    QStringList lines;
    for (const auto &row : review.rows())
        lines.append((EnrollmentReviewModel::kindName(row.kind) + u' ' + row.name + u' ' + row.heard).trimmed());
    return lines;
}

struct Step
{
    SetupFixture &f;
    OnboardingEnrollmentModel model;
    QAbstractItemModelTester linesTester {model.lines()};
    QAbstractItemModelTester reviewTester {model.review()};

    explicit Step(SetupFixture &fixture, const QString &firstName)
        : f(fixture)
    {
        model.setOnboarding(f.state.get());
        model.setFirstName(firstName);
    }

    // One reading: start, some sound, done; the recognizer hears `heard`.
    bool read(const QString &heard)
    {
        f.recognizer = std::make_shared<test::ScriptedRecognizer>(QStringList {heard});
        model.primaryAction();
        if (model.phase() != OnboardingEnrollmentModel::Phase::Recording)
            return false;
        if (!QTest::qWaitFor([&] { return model.isRecording(); }, 10'000))
            return false;
        f.speak(0.5);
        if (!QTest::qWaitFor([&] { return model.recorder().recordedSampleCount() > 4'000; }, 10'000))
            return false;
        model.primaryAction();
        return QTest::qWaitFor([&] { return model.phase() == OnboardingEnrollmentModel::Phase::Review; }, 10'000);
    }
};

} // namespace

class TestEnrollmentStep : public QObject
{
    Q_OBJECT

private slots:
    // The lines come from the first name, the company and the first
    // competitor; with none of them the step is a microphone check.
    void lines_data()
    {
        QTest::addColumn<QString>("firstName");
        QTest::addColumn<QString>("company");
        QTest::addColumn<QStringList>("competitors");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<QString>("button");

        const QString many = QStringLiteral("Read these 2 lines out loud. Parleyhound learns how you say the names "
                                            "that matter, so your first meeting gets them right.");
        const QString one = QStringLiteral("Read this line out loud. Parleyhound learns how you say the names that "
                                           "matter, so your first meeting gets them right.");
        QTest::newRow("name, company, two rivals")
            << "Ana"
            << "Acme" << QStringList {"Gongly", "Chorusline"}
            << QStringList {"Hi, this is Ana from Acme. Thanks for making time today.",
                            "A lot of folks ask Ana how we stack up against Gongly."}
            << QStringList {"Ana", "Acme", "Gongly"} << many << "Start reading";
        QTest::newRow("name only") << "Ana"
                                   << "" << QStringList {}
                                   << QStringList {"Hi, this is Ana. Thanks for making time today.",
                                                   "So Ana can show you exactly what we do. Let’s dive in."}
                                   << QStringList {"Ana"} << many << "Start reading";
        QTest::newRow("company only") << ""
                                      << "Acme" << QStringList {}
                                      << QStringList {"Thanks for making time today. I’m calling from Acme."}
                                      << QStringList {"Acme"} << one << "Start reading";
        QTest::newRow("name equals company") << "Acme"
                                             << "acme" << QStringList {}
                                             << QStringList {"Hi, this is Acme from acme. Thanks for making time "
                                                             "today.",
                                                             "So Acme can show you exactly what we do. Let’s dive in."}
                                             << QStringList {"Acme"} << many << "Start reading";
        QTest::newRow("nothing known") << "  "
                                       << "" << QStringList {}
                                       << QStringList {QString::fromUtf8(OnboardingEnrollmentModel::kMicCheckLine)}
                                       << QStringList {}
                                       << "Read this line out loud so we can check your mic is coming through clearly."
                                       << "Check my mic";
    }
    void lines()
    {
        QFETCH(QString, firstName);
        QFETCH(QString, company);
        QFETCH(QStringList, competitors);
        QFETCH(QStringList, lines);
        QFETCH(QStringList, names);
        QFETCH(QString, subtitle);
        QFETCH(QString, button);

        SetupFixture f;
        QVERIFY(f.start());
        serveReport(f, company, competitors);
        Step step(f, firstName.trimmed());
        step.model.begin();
        // The lines follow the report the step fetched.
        QTRY_VERIFY(f.state->hasReport());
        QStringList shown;
        for (const auto &phrase : step.model.lines()->phrases())
            shown.append(phrase.text);
        QCOMPARE(shown, lines);
        QCOMPARE(step.model.names(), names);
        QCOMPARE(step.model.subtitle(), subtitle);
        QCOMPARE(step.model.primaryLabel(), button);
        QCOMPARE(step.model.secondaryLabel(), QStringLiteral("Skip for now"));
        QVERIFY(!step.model.showListening());
    }

    // Every occurrence of a line's names is stressed, ignoring case.
    void nameRuns()
    {
        const recorder::OrvoEnrollment::Phrase phrase {QStringLiteral("Hi, this is Acme from acme."), {"Acme"}};
        using Run = EnrollmentLinesModel::Run;
        const QList<Run> expected {
            {"Hi, this is ", false}, {"Acme", true}, {" from ", false}, {"acme", true}, {".", false}};
        QCOMPARE(EnrollmentLinesModel::runs(phrase), expected);
    }

    // What a reading makes of each name. A near word is offered for teaching
    // only when it is no ordinary word ("and" for "Ann", "acne" for "Acme"
    // are never offered); the enrolment counts as done only when a name was
    // heard; the demo cue shows when its competitor was heard.
    void judging_data()
    {
        QTest::addColumn<QString>("firstName");
        QTest::addColumn<QString>("heard");
        QTest::addColumn<QStringList>("review");
        QTest::addColumn<bool>("done");
        QTest::addColumn<bool>("cue");

        QTest::newRow("all heard") << "Ana"
                                   << "Hi, this is Ana from Acme. A lot of folks ask Ana about Gongly."
                                   << QStringList {"summary Ana, Acme, Gongly"} << true << true;
        QTest::newRow("one heard, a word to teach, an ordinary word")
            << "Ana"
            << "Hi, this is Anna from acne, against Gongly."
            << QStringList {"summary Gongly", "teach Ana Anna", "missed Acme"} << true << true;
        QTest::newRow("an ordinary word one letter off a short name")
            << "Ann"
            << "Hi, this is and from Acme, against Gonglee."
            << QStringList {"summary Acme", "missed Ann", "teach Gongly Gonglee"} << true << false;
        QTest::newRow("nothing heard") << "Ana"
                                       << "" << QStringList {"missed Ana", "missed Acme", "missed Gongly"} << false
                                       << false;
        QTest::newRow("only near words") << "Ana"
                                         << "Anna from Akme about Gonglee"
                                         << QStringList {"teach Ana Anna", "teach Acme Akme", "teach Gongly Gonglee"}
                                         << false << false;
    }
    void judging()
    {
        QFETCH(QString, firstName);
        QFETCH(QString, heard);
        QFETCH(QStringList, review);
        QFETCH(bool, done);
        QFETCH(bool, cue);

        SetupFixture f;
        QVERIFY(f.start());
        serveReport(f, QStringLiteral("Acme"), {QStringLiteral("Gongly")});
        QVERIFY(f.run([&](auto done) { f.state->refreshReport(done); }));
        Step step(f, firstName);
        step.model.begin();
        QVERIFY(step.read(heard));
        QCOMPARE(reviewLines(*step.model.review()), review);
        QCOMPARE(f.state->cueRevealed(), cue);
        QCOMPARE(step.model.secondaryLabel(), QStringLiteral("Read again"));
        QCOMPARE(step.model.primaryLabel(), QStringLiteral("Sounds right, keep going"));
        QVERIFY(f.audio.openSources().isEmpty());

        step.model.primaryAction();
        QTRY_VERIFY(f.state->step() != OnboardingStep::UrlEntry);
        QCOMPARE(f.app.defaults.boolValue(QString::fromLatin1(OnboardingState::kEnrollmentDoneKey)), done);
    }

    // A microphone check has only its line in the review and never marks
    // the enrolment done; skipping before any reading does not either.
    void microphoneCheckAndSkip_data()
    {
        QTest::addColumn<bool>("read");
        QTest::newRow("check, then go on") << true;
        QTest::newRow("skip at once") << false;
    }
    void microphoneCheckAndSkip()
    {
        QFETCH(bool, read);
        SetupFixture f;
        QVERIFY(f.start());
        serveReport(f, QString(), {});
        QVERIFY(f.run([&](auto done) { f.state->refreshReport(done); }));
        Step step(f, QString());
        step.model.begin();
        QVERIFY(step.model.isMicCheck());
        if (read) {
            QVERIFY(step.read(QString()));
            QCOMPARE(reviewLines(*step.model.review()), QStringList {"micCheck"});
            QCOMPARE(step.model.review()->data(step.model.review()->index(0), EnrollmentReviewModel::LeadRole),
                     QVariant(QStringLiteral("Mic’s coming through clearly. You’re set.")));
            step.model.primaryAction();
        } else {
            step.model.secondaryAction();
        }
        QTRY_VERIFY(f.state->step() != OnboardingStep::UrlEntry);
        QVERIFY(!f.app.defaults.boolValue(QString::fromLatin1(OnboardingState::kEnrollmentDoneKey)));
    }

    // A second reading in which nothing is understood is judged on its own
    // (empty) words, not on what the first reading heard.
    void aSilentRereadingIsJudgedOnItsOwnWords()
    {
        SetupFixture f;
        QVERIFY(f.start());
        serveReport(f, QStringLiteral("Acme"), {});
        QVERIFY(f.run([&](auto done) { f.state->refreshReport(done); }));
        Step step(f, QStringLiteral("Ana"));
        QVERIFY(step.read(QStringLiteral("Hi, this is Ana from Acme.")));
        QCOMPARE(reviewLines(*step.model.review()), QStringList {"summary Ana, Acme"});

        step.model.secondaryAction(); // read again
        QTRY_COMPARE(step.model.phase(), OnboardingEnrollmentModel::Phase::Intro);
        QCOMPARE(step.model.review()->rowCount(), 0);
        QVERIFY(!step.model.showListening());
        QVERIFY(step.read(QString()));
        QCOMPARE(reviewLines(*step.model.review()), (QStringList {"missed Ana", "missed Acme"}));
        QVERIFY(step.model.listeningEmpty());
        QCOMPARE(step.model.listeningText(), QStringLiteral("Nothing yet."));
        // The first reading heard the names: the enrolment still counts as done.
        QVERIFY(step.model.enrollmentEarned());
    }

    // A reading the recognizer fails on is not judged as heard nothing: the
    // step says so and goes back to its start, and the next reading is judged.
    void aReadingThatFailsToTranscribeIsReadAgain()
    {
        SetupFixture f;
        QVERIFY(f.start());
        serveReport(f, QStringLiteral("Acme"), {});
        QVERIFY(f.run([&](auto done) { f.state->refreshReport(done); }));
        Step step(f, QStringLiteral("Ana"));
        f.recognizer = std::make_shared<test::ScriptedRecognizer>();
        f.recognizer->failNext = 1;
        step.model.primaryAction();
        QTRY_VERIFY(step.model.isRecording());
        f.speak(0.5);
        QTRY_VERIFY(step.model.recorder().recordedSampleCount() > 4'000);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("final pass failed")));
        step.model.primaryAction();
        QTRY_COMPARE(step.model.phase(), OnboardingEnrollmentModel::Phase::Intro);
        QCOMPARE(step.model.startError(), QStringLiteral("Couldn't transcribe what you read. Please read it again."));
        QCOMPARE(step.model.review()->rowCount(), 0);

        QVERIFY(step.read(QStringLiteral("Hi, this is Ana from Acme.")));
        QVERIFY(step.model.startError().isEmpty());
        QCOMPARE(reviewLines(*step.model.review()), QStringList {"summary Ana, Acme"});
    }

    // Teaching stores the correction and turns the card into the taught row;
    // teaching the demo cue's competitor shows the cue. A save that fails
    // keeps the card with its button and says so, and counts for nothing.
    // Without a speech model the step starts its download, shows its share
    // and, after a failure, why with Retry; a reading asked for meanwhile
    // shows no start error and starts by itself once the model is in place.
    void readingWaitsForTheModel()
    {
        SetupFixture f;
        const QString route = QStringLiteral("/models/ggml-base.en.bin");
        const QByteArray bytes(200'000, 'w');
        f.app.server.route("GET", route, devserver::Reply::json(404, R"({"detail":"Not found."})"));
        speech::OrvoModelManager::Settings settings;
        settings.resourceModelPath = f.folder.filePath(QStringLiteral("absent.bin"));
        settings.modelsFolder = f.folder.filePath(QStringLiteral("Models"));
        settings.baseModelUrl = f.app.server.baseUrl().resolved(QUrl(route));
        settings.baseModelSha256 = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
        settings.requireHttps = false;
        speech::OrvoModelManager models(settings);
        f.models = &models;
        SetupServices::current().models = &models;
        Step step(f, QStringLiteral("Dana"));
        OnboardingEnrollmentModel &model = step.model;
        QCOMPARE(model.modelNote(), QString());

        // Shown: the download starts, and its failure says why.
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("^base.en download failed: "));
        model.begin();
        QVERIFY(models.isUpgrading());
        QVERIFY(model.modelNote().startsWith(QStringLiteral("Downloading the speech model — ")));
        QVERIFY(!model.modelFailed());
        QTRY_VERIFY_WITH_TIMEOUT(model.modelFailed(), 10'000);
        QCOMPARE(model.modelNote(), models.upgradeErrorText());
        QVERIFY(model.modelNote().startsWith(QStringLiteral("The download server did not provide the speech model.")));

        // "Start reading" tries the download again and waits for it.
        devserver::Reply good = devserver::Reply::file(bytes);
        good.delay = std::chrono::milliseconds(300);
        f.app.server.route("GET", route, good);
        f.recognizer = std::make_shared<test::ScriptedRecognizer>(QStringList {QStringLiteral("hi this is dana")});
        model.primaryAction();
        QCOMPARE(model.phase(), OnboardingEnrollmentModel::Phase::Recording);
        QVERIFY(models.isUpgrading());
        QVERIFY(model.waitsForModel());
        QCOMPARE(model.startError(), QString());
        QVERIFY(model.modelNote().startsWith(QStringLiteral("Downloading the speech model — ")));
        QVERIFY(!model.isRecording());
        // It says what it waits for, and offers nothing to judge.
        QCOMPARE(model.listeningLabel(), QStringLiteral("Waiting for the speech model"));
        QCOMPARE(model.listeningText(), QStringLiteral("The reading starts once the speech model is in place."));
        QCOMPARE(model.primaryLabel(), QStringLiteral("Stop waiting"));

        // The model arrives: the reading starts with no further press.
        QTRY_VERIFY_WITH_TIMEOUT(model.isRecording(), 10'000);
        QVERIFY(models.hasModel());
        QCOMPARE(model.modelNote(), QString());
        QCOMPARE(model.startError(), QString());
        QVERIFY(!model.waitsForModel());
        f.speak(0.5);
        QTRY_VERIFY_WITH_TIMEOUT(model.recorder().recordedSampleCount() > 4'000, 10'000);
        model.primaryAction();
        QTRY_COMPARE_WITH_TIMEOUT(model.phase(), OnboardingEnrollmentModel::Phase::Review, 10'000);
        QCOMPARE(reviewLines(*model.review()).first(), QStringLiteral("summary Dana"));
        f.models = nullptr;
    }

    // A reading that was given up before the model arrived is not judged
    // (nothing was heard: no "Didn't quite catch", no "Sounds right"): the
    // lines come back, and the reading does not start when the model does.
    void aReadingGivenUpDoesNotStartLater()
    {
        SetupFixture f;
        const QString route = QStringLiteral("/models/ggml-base.en.bin");
        const QByteArray bytes(200'000, 'w');
        devserver::Reply slow = devserver::Reply::file(bytes);
        slow.delay = std::chrono::milliseconds(600);
        f.app.server.route("GET", route, slow);
        speech::OrvoModelManager::Settings settings;
        settings.resourceModelPath = f.folder.filePath(QStringLiteral("absent.bin"));
        settings.modelsFolder = f.folder.filePath(QStringLiteral("Models"));
        settings.baseModelUrl = f.app.server.baseUrl().resolved(QUrl(route));
        settings.baseModelSha256 = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
        settings.requireHttps = false;
        speech::OrvoModelManager models(settings);
        f.models = &models;
        SetupServices::current().models = &models;
        Step step(f, QStringLiteral("Dana"));
        step.model.primaryAction();
        QVERIFY(step.model.waitsForModel());
        step.model.primaryAction(); // "Stop waiting" before the model came
        QCOMPARE(step.model.phase(), OnboardingEnrollmentModel::Phase::Intro);
        QVERIFY(!step.model.waitsForModel());
        QCOMPARE(step.model.review()->rowCount(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(models.hasModel(), 10'000);
        QTest::qWait(200);
        QVERIFY(!step.model.isRecording());
        QVERIFY(!step.model.recorder().isLoading());
        f.models = nullptr;
    }

    void teaching_data()
    {
        QTest::addColumn<bool>("writable");
        QTest::newRow("saved") << true;
        QTest::newRow("save fails") << false;
    }
    void teaching()
    {
        QFETCH(bool, writable);
        SetupFixture f;
        QVERIFY(f.start());
        serveReport(f, QStringLiteral("Acme"), {QStringLiteral("Gongly")});
        QVERIFY(f.run([&](auto done) { f.state->refreshReport(done); }));
        Step step(f, QString());
        QVERIFY(step.read(QStringLiteral("Calling from acne about Gonglee.")));
        QCOMPARE(reviewLines(*step.model.review()), (QStringList {"missed Acme", "teach Gongly Gonglee"}));
        QVERIFY(!f.state->cueRevealed());

        {
            std::optional<test::ReadOnlyFolder> readOnly;
            if (!writable)
                readOnly.emplace(QFileInfo(f.dictionary->filePath()).path());
            step.model.teach(0); // not a word to teach: nothing happens
            step.model.teach(1);
        }
        const auto &row = step.model.review()->rows().at(1);
        if (writable) {
            QCOMPARE(row.kind, Kind::Taught);
            QVERIFY(row.problem.isEmpty());
            QCOMPARE(step.model.confirmed(), QSet<QString>({"Gongly"}));
            QCOMPARE(f.dictionary->entries().size(), 1);
            QCOMPARE(f.dictionary->entries().first().from, QStringLiteral("Gonglee"));
            QCOMPARE(f.dictionary->entries().first().to, QStringLiteral("Gongly"));
            QVERIFY(f.dictionary->entries().first().caseInsensitive);
            QVERIFY(f.state->cueRevealed());
            QCOMPARE(EnrollmentReviewModel::lead(row, 0), QStringLiteral("Got it. We’ll write "));
        } else {
            QCOMPARE(row.kind, Kind::Teach);
            QCOMPARE(row.problem, QStringLiteral("We couldn’t save that word. Try again."));
            QVERIFY(step.model.confirmed().isEmpty());
            QVERIFY(!f.state->cueRevealed());
            QVERIFY(!step.model.enrollmentEarned());
        }
        step.model.primaryAction();
        QTRY_VERIFY(f.state->step() != OnboardingStep::UrlEntry);
        QCOMPARE(f.app.defaults.boolValue(QString::fromLatin1(OnboardingState::kEnrollmentDoneKey)), writable);
    }
};

QTEST_GUILESS_MAIN(TestEnrollmentStep)
#include "tst_enrollmentstep.moc"
