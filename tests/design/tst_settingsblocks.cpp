// The arithmetic of the settings building blocks: lines of the flow layout,
// what a collapsible list shows, the favicon requests of logos and pills,
// the badge colours and avatar gradients.

#include "design/FlowArrangement.h"
#include "design/SettingsBlocks.h"
#include "design/Theme.h"

#include <QSet>
#include <QTest>
#include <QUrlQuery>

#include <limits>

using ph::design::FlowArrangement;
namespace blocks = ph::design::blocks;

namespace {
// The base has neither a path nor a slash at its end; the expected addresses in the tables below
// are spelled out from it.
const QUrl kBase(QStringLiteral("https://icons.test"));
} // namespace

// Most checks come in pairs: Qt Test runs the slot with the suffix _data first, then calls its
// partner once per row, and QFETCH reads the columns by name. A column name or type changed in one
// of the two must be changed in the other as well.
class TestSettingsBlocks : public QObject
{
    Q_OBJECT

private slots:
    void flowLines_data()
    {
        QTest::addColumn<QList<QSizeF>>("items");
        QTest::addColumn<double>("width");
        QTest::addColumn<QList<QPointF>>("positions");
        QTest::addColumn<double>("height");

        const double inf = std::numeric_limits<double>::infinity();
        QTest::newRow("no children: height 0") << QList<QSizeF> {} << 100.0 << QList<QPointF> {} << 0.0;
        // With width 0 no child fits, yet each still gets a place. The tops add up heights and
        // gaps of 6: 0, then 10 + 6 = 16, then 16 + 12 + 6 = 34, and the last child ends at 34 + 5
        // = 39.
        QTest::newRow("no width: a line each")
            << QList<QSizeF> {{30, 10}, {20, 12}, {10, 5}} << 0.0 << QList<QPointF> {{0, 0}, {0, 16}, {0, 34}} << 39.0;
        // 30 + 6 + 20 is exactly 56, so the comparison with the width has to be inclusive.
        QTest::newRow("exactly the space left stays on the line")
            << QList<QSizeF> {{30, 10}, {20, 10}} << 56.0 << QList<QPointF> {{0, 0}, {36, 0}} << 10.0;
        // 30 + 6 + 21 = 57 is over 56. The second line starts at 10 + 6 = 16 and ends at 26.
        QTest::newRow("a pixel more starts a line")
            << QList<QSizeF> {{30, 10}, {21, 10}} << 56.0 << QList<QPointF> {{0, 0}, {0, 16}} << 26.0;
        // The child of width 80 is neither shrunk nor dropped. It takes the line at 16, and the
        // next child starts at 16 + 14 + 6 = 36 even though it is narrow.
        QTest::newRow("too wide: alone on its line, past the edge")
            << QList<QSizeF> {{20, 10}, {80, 14}, {10, 10}} << 50.0 << QList<QPointF> {{0, 0}, {0, 16}, {0, 36}}
            << 46.0;
        // The first two children share a line of height 20, so the next line starts at 20 + 6 = 26
        // and not at 8 + 6; the total is 26 + 5 = 31.
        QTest::newRow("a line is as high as its highest child")
            << QList<QSizeF> {{10, 8}, {10, 20}, {100, 5}} << 40.0 << QList<QPointF> {{0, 0}, {16, 0}, {0, 26}} << 31.0;
        QTest::newRow("an open width: one line")
            << QList<QSizeF> {{300, 10}, {300, 10}} << inf << QList<QPointF> {{0, 0}, {306, 0}} << 10.0;
    }

    void flowLines()
    {
        QFETCH(QList<QSizeF>, items);
        QFETCH(double, width);
        QFETCH(QList<QPointF>, positions);
        QFETCH(double, height);
        // The single spacing of 6 serves both as the gap between children and as the gap between
        // lines; no gap follows the last line.
        const FlowArrangement flow = FlowArrangement::arrange(items, width, 6);
        QCOMPARE(flow.positions, positions);
        QCOMPARE(flow.size.height(), height);
    }

    void collapsibleList_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("limit");
        QTest::addColumn<bool>("expanded");
        QTest::addColumn<int>("visible");
        // In each row visible and hidden add up to count, so the number on the button can't drift
        // from what the list leaves out.
        QTest::addColumn<int>("hidden");

        QTest::newRow("as many as the limit: all, no button") << 3 << 3 << false << 3 << 0;
        QTest::newRow("one more: the button says 1") << 4 << 3 << false << 3 << 1;
        QTest::newRow("expanded: all, no button") << 4 << 3 << true << 4 << 0;
        QTest::newRow("fewer than the limit") << 2 << 3 << false << 2 << 0;
        QTest::newRow("empty") << 0 << 3 << false << 0 << 0;
        QTest::newRow("limit 0") << 2 << 0 << false << 0 << 2;
        // The limit is held at 0 from below. Used as it stands, -4 would give 2 - (-4) = 6 hidden
        // entries out of 2.
        QTest::newRow("a negative limit shows none") << 2 << -4 << false << 0 << 2;
    }

    void collapsibleList()
    {
        QFETCH(int, count);
        QFETCH(int, limit);
        QFETCH(bool, expanded);
        QFETCH(int, visible);
        QFETCH(int, hidden);
        QCOMPARE(blocks::visibleCount(count, limit, expanded), visible);
        QCOMPARE(blocks::hiddenCount(count, limit, expanded), hidden);
    }

    void guessedDomain_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("domain");

        QTest::newRow("two words: the first, .com") << "Acme Corp"
                                                    << "acme.com";
        // A word that already holds a dot gets no ".com"; it is only trimmed and put in lower
        // case.
        QTest::newRow("spaced dotted word: as it stands") << "  Gong.IO  "
                                                          << "gong.io";
        QTest::newRow("tabs are trimmed") << "\tAcme\t"
                                          << "acme.com";
        // A line feed neither ends the word nor is cut off, so it ends up in front of the ".com".
        QTest::newRow("line breaks are not") << "Acme\n"
                                             << "acme\n.com";
        // An empty name still gives ".com", so a caller can't tell a missing name by an empty
        // result.
        QTest::newRow("empty") << ""
                               << ".com";
        QTest::newRow("only blanks") << "  \t "
                                     << ".com";
        // No escaping happens at this step. It belongs to the building of the address, which the
        // next test covers.
        QTest::newRow("query characters kept") << "A&B Partners"
                                               << "a&b.com";
    }

    void guessedDomain()
    {
        QFETCH(QString, name);
        QFETCH(QString, domain);
        QCOMPARE(blocks::guessedDomain(name), domain);
    }

    // The guessed domain is one query value, whatever characters it holds.
    void competitorIconRequest_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("domain");

        QTest::newRow("plain") << "Acme Corp"
                               << "https://icons.test/s2/favicons?domain=acme.com&sz=32"
                               << "acme.com";
        // A bare & would end the domain value at "a" and start another query item.
        QTest::newRow("ampersand") << "a&b"
                                   << "https://icons.test/s2/favicons?domain=a%26b.com&sz=32"
                                   << "a&b.com";
        // A bare # would start the fragment, and the rest of the domain and the size would go with
        // it.
        QTest::newRow("hash") << "#"
                              << "https://icons.test/s2/favicons?domain=%23.com&sz=32"
                              << "#.com";
        // The plus has to travel as %2B, because many servers read a bare + in a query as a space.
        QTest::newRow("equals and plus") << "x=y+z"
                                         << "https://icons.test/s2/favicons?domain=x%3Dy%2Bz.com&sz=32"
                                         << "x=y+z.com";
    }

    void competitorIconRequest()
    {
        QFETCH(QString, name);
        QFETCH(QString, url);
        QFETCH(QString, domain);
        const QUrl request = blocks::competitorIconUrl(kBase, name);
        // The fully encoded form is compared, since the default text form of QUrl may show some
        // escapes decoded.
        QCOMPARE(request.toString(QUrl::FullyEncoded), url);
        QVERIFY(request.fragment().isEmpty());
        const QUrlQuery query(request);
        QCOMPARE(query.queryItems().size(), 2);
        QCOMPARE(query.queryItemValue("domain", QUrl::FullyDecoded), domain);
        QCOMPARE(query.queryItemValue("sz"), QStringLiteral("32"));
    }

    // A base address with a slash at its end (a server's root) makes no
    // empty path segment.
    void faviconBaseWithSlash()
    {
        for (const char *base : {"https://icons.test/", "https://icons.test", "https://icons.test/api/"}) {
            const QUrl url = blocks::companyLogoUrl(QUrl(QString::fromLatin1(base)), QStringLiteral("acme.com"));
            // Only the path is searched, as the address itself holds "//" after its scheme.
            QVERIFY2(!url.path().contains(QLatin1String("//")), qPrintable(url.toString()));
            QVERIFY(url.path().endsWith(QLatin1String("/s2/favicons")));
        }
    }

    void companyLogoRequest_data()
    {
        QTest::addColumn<QString>("website");
        QTest::addColumn<QString>("domain"); // "" for no request

        QTest::newRow("none") << ""
                              << "";
        QTest::newRow("bare domain") << "acme.com"
                                     << "acme.com";
        QTest::newRow("www and a path") << "https://www.acme.com/about/team"
                                        << "acme.com";
        QTest::newRow("scheme in capitals") << "HTTP://Acme.com"
                                            << "acme.com";
        QTest::newRow("mixed-case https") << "Https://www.acme.com"
                                          << "acme.com";
        // QUrl reads a text without a scheme as a relative path with no host, so this case needs
        // its own handling before the host can be taken.
        QTest::newRow("capitals, no scheme") << "WWW.ACME.COM"
                                             << "acme.com";
        QTest::newRow("www. in the path") << "acme.com/www.old/www."
                                          << "acme.com";
        QTest::newRow("www. inside the host stays") << "https://awww.sites.com"
                                                    << "awww.sites.com";
        QTest::newRow("second-level www stays") << "shop.www.acme.com"
                                                << "shop.www.acme.com";
        // Testing for the letters "http" alone would mistake this host for an address with a
        // scheme.
        QTest::newRow("a name that begins with http") << "httpbin.org"
                                                      << "httpbin.org";
        QTest::newRow("scheme only: no host") << "https://"
                                              << "";
        QTest::newRow("unreadable") << "http://exa mple.com"
                                    << "";
    }

    void companyLogoRequest()
    {
        QFETCH(QString, website);
        QFETCH(QString, domain);
        const QUrl url = blocks::companyLogoUrl(kBase, website);
        // An empty expected domain means an empty QUrl, hence no request. The early return keeps
        // these rows from the comparison with a full address below.
        if (domain.isEmpty()) {
            QVERIFY2(url.isEmpty(), qPrintable(url.toString()));
            return;
        }
        QCOMPARE(url.toString(QUrl::FullyEncoded),
                 QStringLiteral("https://icons.test/s2/favicons?domain=%1&sz=64").arg(domain));
    }

    // Every hash gives a colour of the five, the largest ones too (their
    // signed reading has no absolute value).
    void badgeIndexOfHash_data()
    {
        QTest::addColumn<quint64>("hash");
        QTest::addColumn<int>("index");

        QTest::newRow("0") << quint64(0) << 0;
        QTest::newRow("7") << quint64(7) << 2;
        // 2^63 ends in the digit 8, so its remainder by 5 is 3.
        QTest::newRow("the smallest signed value's bits") << (quint64(1) << 63) << 3;
        // The hash counts as unsigned: 2^64 - 1 ends in 5 and gives 0, while its signed reading,
        // -1, would give 1 by absolute value.
        QTest::newRow("all bits") << std::numeric_limits<quint64>::max() << 0;
        QTest::newRow("all bits but one") << std::numeric_limits<quint64>::max() - 1 << 4;
    }

    void badgeIndexOfHash()
    {
        QFETCH(quint64, hash);
        QFETCH(int, index);
        QCOMPARE(blocks::badgeIndexOfHash(hash), index);
    }

    void badgeColours()
    {
        QCOMPARE(blocks::badgeColor(0), ph::design::namedColor(u"phAccent"));
        QCOMPARE(blocks::badgeColor(4), QColor::fromRgbF(0.92f, 0.30f, 0.42f));
        // A name keeps its colour; names spread over the colours.
        QSet<int> used;
        // The empty name is in the list on purpose: it too must get an index from 0 to 4.
        for (const QString name : {"Acme", "Globex", "Initech", "Umbrella", "Hooli", "Stark", "Wayne", "Tyrell",
                                   "Cyberdyne", "Soylent", "Vandelay", "Wonka", ""}) {
            const int index = blocks::badgeIndex(name);
            QVERIFY(index >= 0 && index < 5);
            QCOMPARE(blocks::badgeIndex(name), index);
            used << index;
        }
        // The bound is loose, three colours out of five for thirteen names, so the test does not
        // depend on the exact hash values.
        QVERIFY(used.size() >= 3);
    }

    void gradients_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("position");

        QTest::newRow("0") << 0 << 0;
        QTest::newRow("3") << 3 << 3;
        QTest::newRow("5 wraps to 1") << 5 << 1;
        // The index wraps over four gradients in both directions. In C++ -1 % 4 is -1, so a plain
        // remainder would point in front of the table.
        QTest::newRow("-1 counts back") << -1 << 3;
        // The smallest int is -2^31, a multiple of 4, hence 0. Negating it would overflow.
        QTest::newRow("smallest int") << std::numeric_limits<int>::min() << 0;
    }

    void gradients()
    {
        QFETCH(int, index);
        QFETCH(int, position);
        QCOMPARE(blocks::gradientIndex(index), position);
        QCOMPARE(blocks::gradient(1)[0], QColor::fromRgbF(0.20f, 0.60f, 0.90f));
        QCOMPARE(blocks::gradient(1)[1], QColor::fromRgbF(0.10f, 0.40f, 0.70f));
    }
};

// No application object is created here, so the tested functions have to work without one.
QTEST_APPLESS_MAIN(TestSettingsBlocks)
#include "tst_settingsblocks.moc"
