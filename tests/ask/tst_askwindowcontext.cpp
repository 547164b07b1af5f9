// What the front window sends with a question: the reading's refusals, the
// redacted and capped text, the fallback without a reading (a sensitive
// page's title never leaves) and the "screen" block's words.

#include "ask/AskWindowContext.h"
#include "workmemory/WorkMemoryExclusion.h"

#include <QTest>

using namespace ph;
using namespace ph::ask;
using workmemory::WorkMemoryAXReader::Reading;
using Refusal = AskWindowContext::Refusal;

namespace {

Reading reading(const QString &text, const std::optional<QString> &title = QStringLiteral("Notes"),
                const std::optional<QString> &url = std::nullopt)
{
    Reading r;
    r.nodes = {{QStringLiteral("AXStaticText"), std::nullopt, text}};
    r.windowTitle = title;
    r.url = url;
    return r;
}

const workmemory::DomainCategoryIndex &shipped()
{
    static const workmemory::DomainCategoryIndex index = workmemory::DomainCategoryIndex::loadShipped();
    return index;
}

const QString kLongText = QStringLiteral("Quarterly numbers for the northern region are up nine percent. ").repeated(3);

} // namespace

Q_DECLARE_METATYPE(std::optional<Reading>)

class AskWindowContextTest : public QObject
{
    Q_OBJECT

private slots:
    void refusals_data()
    {
        QTest::addColumn<std::optional<Reading>>("read");
        QTest::addColumn<QString>("bundleId");
        QTest::addColumn<bool>("listsLoaded");
        QTest::addColumn<int>("refusal");
        QTest::newRow("no reading") << std::optional<Reading>() << "firefox-esr" << true << int(Refusal::NoReading);
        QTest::newRow("terminal") << std::optional(reading(kLongText)) << "org.gnome.terminal" << true
                                  << int(Refusal::Application);
        QTest::newRow("password manager")
            << std::optional(reading(kLongText)) << "org.keepassxc.keepassxc" << true << int(Refusal::Application);
        QTest::newRow("banking") << std::optional(
            reading(kLongText, QStringLiteral("Chase"), QStringLiteral("https://www.chase.com/accounts")))
                                 << "firefox-esr" << true << int(Refusal::SensitiveSite);
        QTest::newRow("lists not loaded")
            << std::optional(reading(kLongText, QStringLiteral("Any"), QStringLiteral("https://example.com/")))
            << "firefox-esr" << false << int(Refusal::ListsNotLoaded);
    }
    void refusals()
    {
        QFETCH(std::optional<Reading>, read);
        QFETCH(QString, bundleId);
        QFETCH(bool, listsLoaded);
        QFETCH(int, refusal);
        const workmemory::DomainCategoryIndex empty;
        const auto result
            = AskWindowContext::fromReading(read, bundleId, QStringLiteral("App"), listsLoaded ? shipped() : empty);
        QVERIFY(!result.context);
        QCOMPARE(int(result.refusal), refusal);
    }

    // A sensitive page (or one met before the lists load) sends the
    // application's name only; any other fallback sends the title redacted.
    void fallback()
    {
        const QString title = QStringLiteral("Statement ghp_abcdefghijklmnopqrstuvwxyz0123456789");
        for (const Refusal refusal : {Refusal::SensitiveSite, Refusal::ListsNotLoaded}) {
            const AskWindowContext context = AskWindowContext::fallback(QStringLiteral("Firefox"), title, refusal);
            QVERIFY(!context.windowTitle);
            QCOMPARE(AskWindowContext::screenBlock(context).text, QStringLiteral("The rep is looking at Firefox."));
            QCOMPARE(AskWindowContext::screenBlock(context).title, QStringLiteral("Firefox"));
        }
        const AskWindowContext plain = AskWindowContext::fallback(QStringLiteral("Notes"), title, Refusal::NoReading);
        QVERIFY(plain.windowTitle);
        QVERIFY(!plain.windowTitle->contains(QStringLiteral("ghp_abc")));
        QVERIFY(plain.windowTitle->startsWith(QStringLiteral("Statement [redacted")));
        QVERIFY(!plain.readFoundNothing);
        QVERIFY(
            !AskWindowContext::fallback(QStringLiteral("Notes"), QStringLiteral("  "), Refusal::NoReading).windowTitle);
    }

    // Text and title both redacted; the page's host kept; the block's title.
    void readText()
    {
        const QString secret = QStringLiteral("ghp_abcdefghijklmnopqrstuvwxyz0123456789");
        const auto result = AskWindowContext::fromReading(
            reading(kLongText + QStringLiteral("key ") + secret, QStringLiteral("Keys ") + secret,
                    QStringLiteral("https://docs.example.com/page")),
            QStringLiteral("firefox-esr"), QStringLiteral("Firefox"), shipped());
        QVERIFY(result.context);
        QVERIFY(result.context->text);
        QVERIFY(!result.context->text->contains(secret));
        QVERIFY(result.context->text->contains(QStringLiteral("[redacted")));
        QVERIFY(!result.context->windowTitle->contains(secret));
        QCOMPARE(result.context->domain, QStringLiteral("docs.example.com"));
        const records::ChatContextBlock block = AskWindowContext::screenBlock(*result.context);
        QCOMPARE(block.source, QStringLiteral("screen"));
        QCOMPARE(block.sourceId, QStringLiteral("screen-now"));
        QVERIFY(block.title.startsWith(QStringLiteral("On screen right now: Keys [redacted")));
        QVERIFY(block.title.endsWith(QStringLiteral(" (Firefox, docs.example.com)")));
    }

    // Under 80 characters: read, but nothing to show.
    void littleText()
    {
        const auto result = AskWindowContext::fromReading(reading(QString(50, u'a')), QStringLiteral("gimp"),
                                                          QStringLiteral("GIMP"), shipped());
        QVERIFY(result.context);
        QVERIFY(result.context->readFoundNothing);
        QVERIFY(!result.context->text);
        const records::ChatContextBlock block = AskWindowContext::screenBlock(*result.context);
        QCOMPARE(block.sourceId, QStringLiteral("GIMP"));
        QCOMPARE(block.text,
                 QStringLiteral("The rep is looking at Notes in GIMP. This app exposes no readable content to "
                                "accessibility, so its contents are NOT available for this question. Do not describe "
                                "what is on their screen from older captures \u2014 say you cannot see it."));
    }

    void cap()
    {
        QStringList lines;
        for (int i = 0; i < 100; ++i)
            lines << QString(99, QChar(u'a' + i % 26)) + u'.';
        const QString capped = AskWindowContext::capText(lines.join(u'\n'));
        QCOMPARE(capped.size(), 5958);
        QCOMPARE(capped.split(u'\n').size(), 59);
        QCOMPARE(AskWindowContext::capText(QStringLiteral("short")), QStringLiteral("short"));
        QCOMPARE(AskWindowContext::capText(QString(6000, u'x')).size(), 6000);
        QCOMPARE(AskWindowContext::capText(QString(6001, u'x')), QString());
    }
};

QTEST_MAIN(AskWindowContextTest)
#include "tst_askwindowcontext.moc"
