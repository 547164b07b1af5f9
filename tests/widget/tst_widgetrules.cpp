// The rules behind the widget's look, as tables: what the bar shows in every
// state, the three level bars over the level, the session banner's text and
// the insight card's question and answer lines.

#include "widget/WidgetRules.h"

#include <QTest>

#include <cmath>
#include <limits>

using namespace ph::widget;
using Mode = WidgetViewModel::WidgetMode;
using Readiness = WidgetViewModel::WidgetReadiness;
using Pill = WidgetViewModel::RightPillState;
using Banner = ph::livecall::LiveCallState::BannerKind;

// QTest stores table cells through Qt's meta type system, so each column type has to be known to
// it. These three types are used as columns below, in the bar, call element and banner tables.
Q_DECLARE_METATYPE(std::optional<qint64>)
Q_DECLARE_METATYPE(ph::widget::BarContent)
Q_DECLARE_METATYPE(ph::widget::CallElement)

class TestWidgetRules : public QObject
{
    Q_OBJECT

private slots:
    // Rows set the inputs that should not matter to values that would change the answer if they
    // were read. Both call rows, for example, are still checking and need onboarding, yet expect
    // call content.
    void barContentByState_data()
    {
        // The `<<` values of a row are matched to the columns by position and type, so a new
        // column has to be added at the same place in every row.
        QTest::addColumn<Mode>("mode");
        QTest::addColumn<bool>("checking");
        QTest::addColumn<Readiness>("readiness");
        QTest::addColumn<bool>("paused");
        QTest::addColumn<BarContent>("expected");

        // In a call neither the readiness nor the permission check counts.
        QTest::newRow("call, paused") << Mode::ActiveCall << true << Readiness::OnboardingRequired << true
                                      << BarContent::PausedCall;
        QTest::newRow("call, live") << Mode::ActiveCall << true << Readiness::OnboardingRequired << false
                                    << BarContent::LiveCall;
        // Outside a call the three modes have to give the same content, so each gets the same five
        // rows. The mode's number in the row name tells them apart in the test log.
        for (const Mode mode : {Mode::Idle, Mode::MeetingDetected, Mode::Preparing}) {
            const QByteArray name = QByteArray::number(int(mode));
            // The permission check comes before readiness: even with Ready, the bar shows the
            // skeleton until the check is over.
            QTest::newRow("checking " + name) << mode << true << Readiness::Ready << true << BarContent::SkeletonLoader;
            QTest::newRow("onboarding " + name)
                << mode << false << Readiness::OnboardingRequired << false << BarContent::FinishOnboarding;
            QTest::newRow("microphone " + name)
                << mode << false << Readiness::MicPermissionRequired << true << BarContent::AllowMicrophone;
            QTest::newRow("audio capture " + name)
                << mode << false << Readiness::AudioCaptureRequired << false << BarContent::AllowAudioCapture;
            // Paused is true here and the listen pill is still expected, because pausing only
            // changes the content in a call.
            QTest::newRow("ready " + name) << mode << false << Readiness::Ready << true << BarContent::ListenPill;
        }
    }

    // QTest runs the `_data` slot of the same name first, then this slot once per row.
    void barContentByState()
    {
        // QFETCH finds a cell by the variable's name, so the name and type here must equal those
        // given to addColumn.
        QFETCH(Mode, mode);
        QFETCH(bool, checking);
        QFETCH(Readiness, readiness);
        QFETCH(bool, paused);
        QFETCH(BarContent, expected);
        QCOMPARE(barContent(mode, checking, readiness, paused), expected);
    }

    void callElementByPill_data()
    {
        QTest::addColumn<Pill>("pill");
        QTest::addColumn<CallElement>("expected");
        QTest::newRow("new guidance") << Pill::NewGuidance << CallElement::NewGuidance;
        QTest::newRow("new objection") << Pill::NewObjection << CallElement::NewObjection;
        // Only the two "new" states have an element of their own; the other three fall back to the
        // chevron.
        QTest::newRow("none") << Pill::None << CallElement::Chevron;
        QTest::newRow("listen") << Pill::Listen << CallElement::Chevron;
        QTest::newRow("done") << Pill::Done << CallElement::Chevron;
    }

    void callElementByPill()
    {
        QFETCH(Pill, pill);
        QFETCH(CallElement, expected);
        QCOMPARE(callElement(pill), expected);
    }

    // The list columns are read by bar index, first bar first. Heights assume the range 8 to 20
    // that levelBars() passes in, so the two have to change together.
    void levelBars_data()
    {
        QTest::addColumn<double>("level");
        QTest::addColumn<int>("colourCount");
        // Per bar: height, width scale, opacity, glow.
        QTest::addColumn<QList<double>>("heights");
        QTest::addColumn<QList<double>>("widthScales");
        QTest::addColumn<QList<double>>("opacities");
        QTest::addColumn<QList<bool>>("glows");

        const QList<double> unlit {8, 8, 8};
        const QList<double> narrow {0.7, 0.7, 0.7};
        const QList<double> dim {0.3, 0.3, 0.3};
        const QList<bool> none {false, false, false};
        QTest::newRow("silence") << 0.0 << 3 << unlit << narrow << dim << none;
        // At a band's low value the bar stays unlit.
        QTest::newRow("first band full") << 0.33 << 3 << QList<double> {16.4, 8, 8} << QList<double> {1, 0.7, 0.7}
                                         << QList<double> {1, 0.3, 0.3} << QList<bool> {true, false, false};
        // The first bar is full. The second has risen 0.17 into a band that starts at 0.33 and is
        // 0.33 wide, so its height is 8 + 12 * 0.515, about 14.2. Partly lit, it already has full
        // width and glow, but an opacity of 0.6. The third is still unlit.
        QTest::newRow("half") << 0.5 << 3 << QList<double> {16.4, 8 + 12 * (0.17 / 0.33), 8}
                              << QList<double> {1, 1, 0.7} << QList<double> {1, 0.6, 0.3}
                              << QList<bool> {true, true, false};
        // The bars peak at different heights: 0.7, 1 and 0.9 of the 12 units above the minimum, so
        // 8 + 8.4, 8 + 12 and 8 + 10.8.
        const QList<double> full {16.4, 20, 18.8};
        QTest::newRow("full") << 1.0 << 3 << full << QList<double> {1, 1, 1} << QList<double> {1, 1, 1}
                              << QList<bool> {true, true, true};
        // A finite level over 1 counts as full, so no bar grows past its peak.
        QTest::newRow("above full") << 1.3 << 3 << full << QList<double> {1, 1, 1} << QList<double> {1, 1, 1}
                                    << QList<bool> {true, true, true};
        // A level that is not finite counts as silence. Infinity is therefore unlit, unlike 1.3,
        // which is full.
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << 3 << unlit << narrow << dim
                                      << none;
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << 3 << unlit << narrow << dim << none;
        // With two colours for three bars, the third bar, index 2, is expected to take index
        // min(2, 1) = 1, which is green.
        QTest::newRow("two colours") << 1.0 << 2 << full << QList<double> {1, 1, 1} << QList<double> {1, 1, 1}
                                     << QList<bool> {true, true, true};
    }

    void levelBars()
    {
        QFETCH(double, level);
        QFETCH(int, colourCount);
        QFETCH(QList<double>, heights);
        QFETCH(QList<double>, widthScales);
        QFETCH(QList<double>, opacities);
        QFETCH(QList<bool>, glows);
        // The three colours differ, so a bar that takes the wrong entry is noticed.
        const QList<QColor> palette {Qt::red, Qt::green, Qt::blue};
        const QList<QColor> colours = palette.mid(0, colourCount);
        // Each expected list is indexed up to kLevelBarCount, so every row needs at least that
        // many entries.
        for (int i = 0; i < kLevelBarCount; ++i) {
            const LevelBar bar = levelBar(i, level, 8, 20, colours);
            // Heights are computed fractions, so they are compared within 0.01. A height that is
            // not a number fails too, since every comparison with it is false.
            QVERIFY2(std::abs(bar.height - heights[i]) < 0.01, qPrintable(QString::number(bar.height)));
            QCOMPARE(bar.widthScale, widthScales[i]);
            QVERIFY2(std::abs(bar.opacity - opacities[i]) < 0.01, qPrintable(QString::number(bar.opacity)));
            QCOMPARE(bar.glow, glows[i]);
            // A short colour list lends its last colour to the bars past it.
            QCOMPARE(bar.colour, colours[std::min(i, colourCount - 1)]);
        }
    }

    void bannerText_data()
    {
        QTest::addColumn<Banner>("kind");
        QTest::addColumn<std::optional<qint64>>("seconds");
        QTest::addColumn<QString>("expected");
        const QString soon = QStringLiteral("Session refreshing soon - coaching continues");
        QTest::newRow("none") << Banner::None << std::optional<qint64>() << QString();
        QTest::newRow("rotating") << Banner::Rotating << std::optional<qint64>()
                                  << QStringLiteral("Refreshing live coach session…");
        QTest::newRow("handoff, no time") << Banner::ApproachingHandoff << std::optional<qint64>() << soon;
        // Zero or negative seconds give the same text as no time at all, so the banner never
        // counts down to "0s" or below.
        QTest::newRow("handoff, 0") << Banner::ApproachingHandoff << std::optional<qint64>(0) << soon;
        QTest::newRow("handoff, -3") << Banner::ApproachingHandoff << std::optional<qint64>(-3) << soon;
        QTest::newRow("handoff, 45") << Banner::ApproachingHandoff << std::optional<qint64>(45)
                                     << QStringLiteral("Session refreshing in 45s - coaching continues");
        // Each lost connection is named: the coach's sockets, or the live
        // transcription's.
        QTest::newRow("coach lost") << Banner::ConnectionLost << std::optional<qint64>()
                                    << QStringLiteral("Lost the connection to the coach — reconnecting…");
        QTest::newRow("transcription lost") << Banner::TranscriptionLost << std::optional<qint64>()
                                            << QStringLiteral("Lost the connection to live transcription — "
                                                              "reconnecting…");
        QTest::newRow("transcription too slow")
            << Banner::TranscriptionTooSlow << std::optional<qint64>()
            << QStringLiteral("Your connection is too slow for live transcription: some of the call is not being "
                              "transcribed live");
    }

    void bannerText()
    {
        QFETCH(Banner, kind);
        QFETCH(std::optional<qint64>, seconds);
        QFETCH(QString, expected);
        QCOMPARE(sessionBannerText(kind, seconds), expected);
        // The same through the views' singleton (seconds as a number or undefined).
        WidgetRules rules;
        // The kind is passed as an int, and an empty optional becomes an invalid QVariant,
        // standing for undefined. The optional is only dereferenced when it holds a value.
        QCOMPARE(rules.sessionBannerText(int(kind), seconds ? QVariant(*seconds) : QVariant()), expected);
    }

    void insightTexts_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("respond");
        QTest::addColumn<QStringList>("openers");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QString>("answer");
        // The question gets a "Q. " prefix and a capital first letter, and the reply is put in
        // curly quotes. QTest turns the plain literals into QString, which matches the columns.
        QTest::newRow("guidance") << "guidance"
                                  << "what about pricing?"
                                  << "Tie it to the savings." << QStringList() << "Q. What about pricing?"
                                  << "\u201CTie it to the savings.\u201D";
        // Only the first letter is raised; "EXPENSIVE" keeps its capitals.
        QTest::newRow("objection keeps the rest's case") << "objection"
                                                         << "too EXPENSIVE"
                                                         << "Compare it." << QStringList() << "Q. Too EXPENSIVE"
                                                         << "\u201CCompare it.\u201D";
        // Empty input gives an empty line, not a lone "Q. " or a pair of quotes around nothing.
        QTest::newRow("empty statement and reply") << "guidance"
                                                   << ""
                                                   << "" << QStringList() << ""
                                                   << "";
        // An opener has no question. Its answer comes from the openers alone, joined by line
        // breaks inside one pair of quotes, and the statement and reply are left out.
        QTest::newRow("call opener") << "callOpener"
                                     << "ignored"
                                     << "ignored" << QStringList {"Hi Ana.", "Shall we?"} << ""
                                     << "\u201CHi Ana.\nShall we?\u201D";
        // This kind yields neither line, even though both texts are filled.
        QTest::newRow("coach") << "coach"
                               << "a statement"
                               << "a reply" << QStringList() << ""
                               << "";
    }

    void insightTexts()
    {
        QFETCH(QString, kind);
        QFETCH(QString, statement);
        QFETCH(QString, respond);
        QFETCH(QStringList, openers);
        QFETCH(QString, question);
        QFETCH(QString, answer);
        QCOMPARE(insightQuestionLine(kind, statement), question);
        QCOMPARE(insightAnswerText(kind, respond, openers), answer);
    }
};

// The guiless main creates a QCoreApplication, so no display is needed. That is enough here, as
// the tests use only values such as QColor and no windows.
QTEST_GUILESS_MAIN(TestWidgetRules)
#include "tst_widgetrules.moc"
