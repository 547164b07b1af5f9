// Which windows are never read: the application rules, host normalising,
// the domain lists (the shipped ones and lists written by the test) and the
// order of the rules.

#include "workmemory/WorkMemoryExclusion.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace ph::workmemory;
using Reason = std::optional<ExclusionReason>;
using Host = std::optional<QString>;

namespace {

// The file is flushed and closed when it goes out of scope, so a list can be loaded as soon as
// this returns.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

// The parts are tested first, each on its own: application rules, host normalising, candidates and
// list lookup. The tests of exclusionFor() then put them together, and the last two cover the
// lists in the program's resources. Except for those two, the tests use small lists of their own,
// so a change to the shipped lists does not affect them.
class TestExclusion : public QObject
{
    Q_OBJECT

private slots:
    void bundleIds_data()
    {
        QTest::addColumn<QString>("bundleId");
        QTest::addColumn<Reason>("reason");
        // The reason carries the list entry that matched, not the id that was asked about. Case is
        // ignored and the entry only has to match the start of the id, so a helper process is
        // covered by its application's entry.
        QTest::newRow("password manager, mixed case and a suffix")
            << "COM.1Password.Browser-Helper" << Reason(ExclusionReason::passwordManager("com.1password"));
        QTest::newRow("the system terminal")
            << "com.apple.Terminal" << Reason(ExclusionReason::terminal("com.apple.terminal"));
        // The comparison ignores case on both sides, but the reason repeats the entry with its
        // capitals.
        QTest::newRow("entry kept as written")
            << "com.apple.cryptotokenkit.ctkahp"
            << Reason(ExclusionReason::systemCredentialSurface("com.apple.CryptoTokenKit"));
        QTest::newRow("self wins over every list")
            << "com.new.parleyhound.kitty" << Reason(ExclusionReason::selfCapture());
        QTest::newRow("our desktop id") << "parleyhound" << Reason(ExclusionReason::selfCapture());
        QTest::newRow("our window class") << "Parleyhound" << Reason(ExclusionReason::selfCapture());
        QTest::newRow("GNOME Terminal") << "org.gnome.Terminal"
                                        << Reason(ExclusionReason::terminal("org.gnome.terminal"));
        QTest::newRow("Konsole") << "org.kde.konsole" << Reason(ExclusionReason::terminal("org.kde.konsole"));
        QTest::newRow("xterm class") << "XTerm" << Reason(ExclusionReason::terminal("xterm"));
        QTest::newRow("KeePassXC on Linux")
            << "org.keepassxc.KeePassXC" << Reason(ExclusionReason::passwordManager("org.keepassxc"));
        QTest::newRow("Bitwarden desktop") << "bitwarden" << Reason(ExclusionReason::passwordManager("bitwarden"));
        QTest::newRow("keyring prompt") << "gcr-prompter"
                                        << Reason(ExclusionReason::systemCredentialSurface("gcr-prompter"));
        // The entry ends in the middle of a hyphenated name, so what follows a match need not
        // begin with a dot.
        QTest::newRow("polkit agent") << "polkit-gnome-authentication-agent-1"
                                      << Reason(ExclusionReason::systemCredentialSurface("polkit-gnome"));
        QTest::newRow("Seahorse") << "org.gnome.seahorse.Application"
                                  << Reason(ExclusionReason::systemCredentialSurface("org.gnome.seahorse"));
        QTest::newRow("a browser") << "firefox" << Reason();
        // It shares "org.gnome." with the terminal and Seahorse entries, which must not be enough
        // for a match.
        QTest::newRow("an editor") << "org.gnome.TextEditor" << Reason();
        // An empty id matches no entry and gives no reason.
        QTest::newRow("empty") << "" << Reason();
    }
    void bundleIds()
    {
        QFETCH(QString, bundleId);
        QFETCH(Reason, reason);
        QCOMPARE(exclusionForBundleId(bundleId), reason);
    }

    void ownProcess()
    {
        // Our own windows are refused by process id whatever their class.
        QCOMPARE(exclusionForBundleId(u"firefox", QCoreApplication::applicationPid()), ExclusionReason::selfCapture());
        // With another process id the rule does not apply, and the class alone decides. Firefox is
        // on no application list.
        QCOMPARE(exclusionForBundleId(u"firefox", QCoreApplication::applicationPid() + 1), Reason());
    }

    void hosts_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<Host>("host");
        // Everything at once: the outer blanks, including the tab and the no-break space, the
        // scheme, the user information, the port and all that follows the host are removed, and
        // the rest becomes lower case.
        QTest::newRow("everything, padded")
            << " \tHTTPS://User:Pw@Bank.Example:8443/a/b?q=1#frag \u00a0" << Host("bank.example");
        QTest::newRow("bare domain") << "Example.COM" << Host("example.com");
        // Only digits after the colon count as a port, so "abc" stays part of the host.
        QTest::newRow("colon and letters stay") << "host.example:abc" << Host("host.example:abc");
        QTest::newRow("trailing dots") << "https://bank.example../x" << Host("bank.example");
        // The host part must be cut off at the first slash, question mark or hash before an at
        // sign is looked for. In the other order this address would give evil.example, and the
        // list entry for bank.example would not be found.
        QTest::newRow("at sign in the path") << "https://bank.example/u@evil.example" << Host("bank.example");
        QTest::newRow("at sign in the query") << "https://bank.example?ref=a@b.example" << Host("bank.example");
        QTest::newRow("at sign in the fragment") << "https://bank.example#@" << Host("bank.example");
        QTest::newRow("at sign in the fragment, no scheme") << "bank.example#x@y" << Host("bank.example");
        QTest::newRow("user information with at signs") << "https://a@b:c@bank.example/" << Host("bank.example");
        QTest::newRow("port alone") << "https://bank.example:/" << Host("bank.example");
        QTest::newRow("empty") << "" << Host();
        // When nothing is left after the cuts the result is no host at all, not an empty string.
        // Callers can then treat it like a missing address.
        QTest::newRow("scheme only") << "https://" << Host();
        QTest::newRow("user information only") << "https://user@/" << Host();
        // The trimming covers blanks such as the space, the tab and the no-break space, but not
        // the line feed.
        QTest::newRow("line break is not trimmed") << "bank.example\n" << Host("bank.example\n");
    }
    void hosts()
    {
        QFETCH(QString, address);
        QFETCH(Host, host);
        QCOMPARE(normalizedHost(address), host);
    }

    void candidates()
    {
        // One label at a time is taken off the left, and the walk stops at two labels, so
        // "example" alone is never looked up. A host with a single label is its own only
        // candidate.
        QCOMPARE(DomainCategoryIndex::candidates("a.b.bank.example"),
                 (QStringList {"a.b.bank.example", "b.bank.example", "bank.example"}));
        QCOMPARE(DomainCategoryIndex::candidates("localhost"), QStringList {"localhost"});
    }

    void categories()
    {
        DomainCategoryIndex index;
        index.banking = {"bank.example"};
        index.health = {"clinic.example", "adult.example"};
        // The names are given in sorted order, which every list handed to SortedDomainFile here
        // keeps.
        index.adult = SortedDomainFile::fromBytes("aaa.example\nadult.example\nmid.example\nzzz.example\n");
        QVERIFY(index.isLoaded());
        QCOMPARE(index.category("bank.example"), DomainCategory::Banking);
        QCOMPARE(index.category("www.login.bank.example"), DomainCategory::Banking);
        // Labels come off the left only, so the candidates end with other.test and bank.example is
        // never among them.
        QCOMPARE(index.category("bank.example.other.test"), std::nullopt);
        // Whole labels are compared: "mybank" is not a subdomain of "bank".
        QCOMPARE(index.category("mybank.example"), std::nullopt);
        // The lists of the same candidate: banking and health before adult.
        QCOMPARE(index.category("adult.example"), DomainCategory::Health);
        // The most specific candidate wins whatever its list.
        index.banking.insert("zzz.example");
        // Now zzz.example is in the banking and adult lists, but sub.zzz.example only in the adult
        // one. All lists are asked about the longer name before the shorter one is tried, so adult
        // wins although banking comes first for an equal name.
        index.adult = SortedDomainFile::fromBytes("aaa.example\nsub.zzz.example\nzzz.example");
        QCOMPARE(index.category("sub.zzz.example"), DomainCategory::Adult);
    }

    // The rows aim at the edges of a search in sorted lines: the first and last line, a missing
    // final line feed, a single line and no lines at all.
    void adultFileEnds_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("host");
        QTest::addColumn<bool>("found");
        const QByteArray file = "aaa.example\nbbb.example\nccc.example\nzzz.example\n";
        QTest::newRow("first line") << file << "aaa.example" << true;
        QTest::newRow("last line") << file << "zzz.example" << true;
        QTest::newRow("last line without LF") << file.chopped(1) << "zzz.example" << true;
        QTest::newRow("middle") << file << "ccc.example" << true;
        // A match must cover the whole line, in both directions: neither a shortened name nor, in
        // the next row, a lengthened one may be found.
        QTest::newRow("prefix of a line") << file << "bbb.exampl" << false;
        QTest::newRow("a line is its prefix") << file << "bbb.examples" << false;
        // A dot sorts before the letters, so "a." comes before "aaa"; for the same reason "zzzz."
        // in the next row comes after "zzz.".
        QTest::newRow("before the first") << file << "a.example" << false;
        QTest::newRow("after the last") << file << "zzzz.example" << false;
        QTest::newRow("single line") << QByteArray("one.example\n") << "one.example" << true;
        QTest::newRow("empty file") << QByteArray() << "one.example" << false;
    }
    void adultFileEnds()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, host);
        QFETCH(bool, found);
        QCOMPARE(SortedDomainFile::fromBytes(file).contains(host.toUtf8()), found);
        // The same through a mapped file.
        QTemporaryDir dir;
        writeFile(dir.filePath("list.txt"), file);
        // Declared after the folder, the mapped list is destroyed before the folder and its file
        // are removed.
        const auto mapped = SortedDomainFile::load(dir.filePath("list.txt"));
        // This also holds for the row without any bytes: an empty file loads as an empty list and
        // is not taken for a missing one.
        QVERIFY(mapped);
        QCOMPARE(mapped->contains(host.toUtf8()), found);
    }

    void parseList()
    {
        // The comment line and the blank lines are dropped; the remaining line is trimmed and
        // turned into lower case, the form that normalizedHost() gives for hosts.
        QCOMPARE(DomainCategoryIndex::parseList("# banks we know\n\n   Bank.EXAMPLE \t\n\n"),
                 QSet<QString> {"bank.example"});
    }

    void missingListRefusesTheWeb()
    {
        QTemporaryDir dir;
        // The health list is left out on purpose: a single missing list is enough to make the
        // whole index count as not loaded.
        writeFile(dir.filePath("domains-banking.txt"), "bank.example\n");
        writeFile(dir.filePath("domains-adult.txt"), "adult.example\n");
        const auto index = DomainCategoryIndex::loadFolder(dir.path());
        QVERIFY(!index.isLoaded());
        // The host news.example is in none of the lists. It is refused because, with a list
        // missing, nobody can tell whether it belongs there.
        QCOMPARE(exclusionFor(u"firefox", std::nullopt, QString("https://news.example/"), index),
                 ExclusionReason::denylistUnavailable());
        // Without an address the lists are not needed, so their absence does not stop the reading
        // of ordinary applications.
        QCOMPARE(exclusionFor(u"org.gnome.TextEditor", std::nullopt, std::nullopt, index), Reason());
        // An address without a host is a reading without an address.
        QCOMPARE(exclusionFor(u"firefox", std::nullopt, QString("https://"), index), Reason());
    }

    void ruleOrder()
    {
        DomainCategoryIndex index;
        index.banking = {"bank.example"};
        index.health = {"clinic.example"};
        index.adult = SortedDomainFile::fromBytes("adult.example\n");
        const auto page = [](const char *address) {
            return std::optional<QString>(QString::fromLatin1(address));
        };
        // Both rules apply here, and the application rule is the one reported.
        QCOMPARE(exclusionFor(u"xterm", std::nullopt, page("https://bank.example"), index),
                 ExclusionReason::terminal("xterm"));
        QCOMPARE(exclusionFor(u"firefox", std::nullopt, page("https://www.Bank.example./login"), index),
                 ExclusionReason::domainCategory(DomainCategory::Banking, "www.bank.example"));
        // The at sign in the query must not turn the host into b.example, which is on no list and
        // would be let through.
        QCOMPARE(exclusionFor(u"firefox", std::nullopt, page("https://bank.example?ref=a@b.example"), index),
                 ExclusionReason::domainCategory(DomainCategory::Banking, "bank.example"));
        QCOMPARE(exclusionFor(u"firefox", std::nullopt, page("clinic.example:443"), index),
                 ExclusionReason::domainCategory(DomainCategory::Health, "clinic.example"));
        QCOMPARE(exclusionFor(u"firefox", std::nullopt, page("https://adult.example/"), index),
                 ExclusionReason::domainCategory(DomainCategory::Adult, "adult.example"));
        QCOMPARE(exclusionFor(u"firefox", std::nullopt, page("https://news.example/"), index), Reason());

        // The first member holds the categories that are refused, here adult only; the second
        // holds the applications that may be read. The calls above pass no policy, and there all
        // three categories are refused.
        CapturePolicy scoped {{DomainCategory::Adult}, QSet<QString> {"firefox"}};
        QCOMPARE(exclusionFor(u"thunderbird", std::nullopt, std::nullopt, index, scoped),
                 ExclusionReason::outOfScope("thunderbird"));
        // Banking is not among the refused categories of this policy, so the same page that was
        // refused above is now allowed.
        QCOMPARE(exclusionFor(u"firefox", std::nullopt, page("https://bank.example"), index, scoped), Reason());
    }

    void shippedLists()
    {
        // Read from the program's resources only; the adult list is mapped in place.
        const auto &index = DomainCategoryIndex::shared();
        QVERIFY(index.isLoaded());
        // The lookups go through subdomains, so they check the walk over the candidates on real
        // data as well as the presence of each list.
        QCOMPARE(index.category("online.chase.com"), DomainCategory::Banking);
        QCOMPARE(index.category("www.nhs.uk"), DomainCategory::Health);
        QCOMPARE(index.category("www.xvideos.com"), DomainCategory::Adult);
        QCOMPARE(index.category("github.com"), std::nullopt);
        QFile adult(":/Parleyhound/WorkMemory/domains-adult.txt");
        QVERIFY(adult.open(QIODevice::ReadOnly));
        // The whole list is requested from its first byte; a null pointer would mean that it
        // cannot be mapped.
        QVERIFY(adult.map(0, adult.size()) != nullptr);
    }

    void listsNotReadFromTheWorkingFolder()
    {
        // Without the lists among the resources, a folder in the working
        // directory named as the lists' folder has no say over what is
        // excluded: the lists stay unloaded and the web is refused.
        QTemporaryDir dir;
        // The decoy folder holds all three lists, so an index that read it would count as loaded
        // and the checks below would fail.
        const QString folder = dir.filePath("Parleyhound/Parleyhound/Resources/WorkMemory");
        QVERIFY(QDir().mkpath(folder));
        writeFile(folder + "/domains-banking.txt", "elsewhere.example\n");
        writeFile(folder + "/domains-health.txt", "elsewhere.example\n");
        writeFile(folder + "/domains-adult.txt", "elsewhere.example\n");
        // The working directory belongs to the whole process. It is put back before the checks
        // because a failing check returns at once and would leave the later code in a folder that
        // is about to be deleted.
        const QString previous = QDir::currentPath();
        QDir::setCurrent(dir.path());
        // This resource path holds no lists, so only a fallback to the working directory could
        // fill the index.
        const auto index = DomainCategoryIndex::loadShipped(":/Parleyhound/NoLists");
        QDir::setCurrent(previous);
        QVERIFY(!index.isLoaded());
        // Besides being unloaded, the index must not have kept elsewhere.example from the decoy
        // list.
        QVERIFY(index.banking.isEmpty());
    }
};

// The QCoreApplication created here provides the process id that ownProcess() compares with.
QTEST_GUILESS_MAIN(TestExclusion)
#include "tst_exclusion.moc"
