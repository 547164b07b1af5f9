// The seller-intelligence view's rules without a window: the counts behind
// the badges and the header, the company's identity, the glossary and its
// search (lengths in user-perceived characters), how the seller wins against
// its rivals, the size bands, and the cards each domain's list carries. Every
// model runs under QAbstractItemModelTester.

#include "knowledge/SellerIntelligence.h"
#include "knowledge/SellerIntelligenceController.h"
#include "platform/UserDefaults.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using namespace ph;
using namespace ph::knowledge;
using records::OnboardingReport;

namespace {

// An empty string stands for "no report", which is not the same as a report without fields; "{}"
// would give the latter. The data rows use it to test both the missing report and the sparse one.
Report reportOf(const char *json)
{
    if (QByteArray(json).isEmpty())
        return std::nullopt;
    return OnboardingReport::fromJson(Json::parse(json));
}

// Reads one role from every row, in order. A role without a value reads as an empty string, so ""
// in an expected list means that the card shows nothing there.
QStringList cardTexts(const QAbstractItemModel &model, int role)
{
    QStringList out;
    for (int row = 0; row < model.rowCount(); ++row)
        out.append(model.index(row, 0).data(role).toString());
    return out;
}

QStringList titles(const QAbstractItemModel &model)
{
    return cardTexts(model, IntelligenceCardsModel::TitleRole);
}

// A card holds each of its lists as a small model of its own. The placeholder keeps a card without
// such a model apart from one whose list is empty, which would otherwise compare as equal.
QStringList listOf(const QAbstractItemModel &model, int row, int role)
{
    const auto *texts = model.index(row, 0).data(role).value<design::TextRowsModel *>();
    return texts ? texts->texts() : QStringList {QStringLiteral("<no model>")};
}

// The piece may be longer than one code unit, such as a letter with its combining mark; times
// counts pieces, and 0 gives an empty string.
QString repeated(const QString &piece, int times)
{
    QString out;
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}

// `words` words of letters, `length` characters in all (length >= 2 * words - 1).
QString termOf(int length, int words)
{
    QStringList parts;
    // The blanks between words count towards the length. For 48 and 6, 5 blanks leave 43 letters:
    // one word of 8 and five of 7. For 20 and 7, 6 blanks leave 14 letters, two for each word.
    const int letters = length - (words - 1);
    for (int i = 0; i < words; ++i)
        parts << repeated(QStringLiteral("a"), letters / words + (i < letters % words ? 1 : 0));
    return parts.join(u' ');
}

// Gives the text as a JSON string with its quotes and escapes, ready to be put between pieces of
// raw JSON.
QByteArray quoted(const QString &text)
{
    return QByteArray::fromStdString(Json(text.toStdString()).dump());
}

} // namespace

// Most cases feed a report written as JSON either to the free functions or to a controller, and
// compare what comes out as plain lists. The controller cases read its models by role, as a view
// would. One settings store in memory is shared by all tests of the class.
class TestSellerIntelligence : public QObject
{
    Q_OBJECT

    std::unique_ptr<platform::UserDefaults> m_defaults;

    // Attaches a tester to each of the controller's listed models, which checks the model's
    // signals and indexes at every change. Callers must keep the result for the whole test, and
    // create it after the controller, so that the testers go before the models do.
    static std::vector<std::unique_ptr<QAbstractItemModelTester>> testers(const SellerIntelligenceController &view)
    {
        std::vector<std::unique_ptr<QAbstractItemModelTester>> out;
        for (QAbstractItemModel *model : std::initializer_list<QAbstractItemModel *> {
                 view.domains(), view.shortcuts(), view.products(), view.personas(), view.buyerRoles(), view.icpCells(),
                 view.sellToCompanies(), view.sellToSizes(), view.markets(), view.sizeBands(), view.keyFeatures(),
                 view.competitors(), view.objectionPairs(), view.glossary(), view.glossaryCards(), view.challenges(),
                 view.pains()})
            out.push_back(std::make_unique<QAbstractItemModelTester>(
                model, QAbstractItemModelTester::FailureReportingMode::QtTest));
        return out;
    }

private slots:
    void initTestCase()
    {
        // Kept in memory, so the tests neither read nor change the settings of the user who runs
        // them.
        m_defaults = std::make_unique<platform::UserDefaults>(platform::UserDefaults::memoryStore());
        // A plain pointer is handed over: the store stays owned by this object and has to outlive
        // every controller that uses it.
        SellerIntelligenceController::setDefaults(m_defaults.get());
    }
    // The static pointer is taken back before the store goes away with the test object.
    void cleanupTestCase() { SellerIntelligenceController::setDefaults(nullptr); }

    void domains()
    {
        QCOMPARE(allDomains().size(), 7);
        QStringList raws;
        // Each raw value has to lead back to its domain, since the domain is chosen by this text
        // in selectDomain() and in the settings.
        for (SalesKnowledgeDomain domain : allDomains()) {
            raws << rawValue(domain);
            QCOMPARE(domainFromRaw(rawValue(domain)), std::optional(domain));
        }
        // Fixes the spelling and the order. The order matters too: the picker's rows follow it,
        // and modelsKeepTheirRows() counts on markets being row 3.
        QCOMPARE(raws.join(u','), QStringLiteral("overview,products,buyers,markets,competitors,glossary,howYouWin"));
        QCOMPARE(pickerLabel(SalesKnowledgeDomain::Buyers), QStringLiteral("Buyers & ICP"));
        // The match is exact, capitals included, and an empty text is no domain.
        QVERIFY(!domainFromRaw(QStringLiteral("Markets")));
        QVERIFY(!domainFromRaw(QString()));
    }

    void counts_data()
    {
        QTest::addColumn<QByteArray>("report");
        QTest::addColumn<QList<int>>("expected"); // products, buyers, markets, competitors, glossary, how you win
        const QString term48 = termOf(48, 6);
        const QString term49 = termOf(49, 6);
        const QString words7 = termOf(20, 7);
        QTest::newRow("no report") << QByteArray() << QList<int> {0, 0, 0, 0, 0, 0};
        // The product count is the larger of the two lists, not their sum: 5 mappings and 3
        // products give 5. Entries without fields count as well.
        QTest::newRow("more mappings than products")
            << QByteArray(R"({"product_mappings":[{},{},{},{},{}],"seller_knowledge":{"products":[{},{},{}]}})")
            << QList<int> {5, 0, 0, 0, 0, 0};
        // Now the products are more, so 7 counts. The 1 under glossary comes from the one mapping
        // that has a name.
        QTest::newRow("more products than mappings")
            << QByteArray(R"({"product_mappings":[{"product_name":"A"},{},{},{},{}],)"
                          R"("seller_knowledge":{"products":[{},{},{},{},{},{},{}]}})")
            << QList<int> {7, 0, 0, 0, 1, 0};
        // Buyer signals add up: 1 persona, 2 roles and 3 cells make 6. Markets and competitors
        // take the larger list, 2 of 1 and 2 for each. How you win adds 1 way of helping and 2
        // pains to 3.
        QTest::newRow("buyer signals and markets and rivals")
            << QByteArray(R"({"personas":[{}],"ideal_buyer_roles":[{},{}],"icp_matrix":[{},{},{}],)"
                          R"("served_industries":[{}],"main_competitors":["A","B"],)"
                          R"("seller_knowledge":{"industry_priors":[{},{}],"competitors":[{"name":"C"}]},)"
                          R"("how_it_helps":[{}],"pains_solved":["x","y"]})")
            << QList<int> {0, 6, 2, 2, 0, 3};
        // Jargon counts duplicates, and only terms of at most 48 characters
        // and 6 words with a gloss.
        QTest::newRow("jargon limits") << (QByteArray(R"({"key_features":["Fast"],"seller_knowledge":{"jargon":[)")
                                           + R"({"term":)" + quoted(term48) + R"(,"gloss":"g"},{"term":)"
                                           + quoted(term48) + R"(,"gloss":"g"},{"term":)" + quoted(term49)
                                           + R"(,"gloss":"g"},{"term":)" + quoted(words7)
                                           + R"(,"gloss":"g"},{"term":"No gloss","gloss":"  "}]}})")
                                       << QList<int> {0, 0, 0, 0, 2, 0};
        // The blank feature is left out, and so is the one of six words, although a jargon term
        // may have six. That leaves two. Features are looked at here because the single jargon
        // term has no gloss.
        QTest::newRow("key features when no jargon qualifies")
            << QByteArray(R"({"key_features":["Two words","Also fine"," ","one two three four five six"],)"
                          R"("seller_knowledge":{"jargon":[{"term":"Blank","gloss":""}]}})")
            << QList<int> {0, 0, 0, 0, 2, 0};
        // The count asks only that product_name is present, so the empty name and "A" make 2,
        // while the third mapping still counts as a product. The glossary's entries are stricter
        // and need a summary too, so count and entries can differ.
        QTest::newRow("mappings with a name, even empty")
            << QByteArray(R"({"product_mappings":[{"product_name":""},{"product_name":"A"},{}]})")
            << QList<int> {3, 0, 0, 0, 2, 0};
    }
    void counts()
    {
        QFETCH(QByteArray, report);
        QFETCH(QList<int>, expected);
        const IntelligenceCounts counts = countsOf(reportOf(report.constData()));
        QCOMPARE((QList<int> {counts.products, counts.buyerSignals, counts.markets, counts.competitors, counts.glossary,
                              counts.howYouWin}),
                 expected);
        // The overview has no badge at all, which is a missing value and not a count of 0.
        QVERIFY(!countFor(counts, SalesKnowledgeDomain::Overview));
        QCOMPARE(countFor(counts, SalesKnowledgeDomain::Glossary), std::optional(expected[4]));
    }

    void countsLineParts_data()
    {
        QTest::addColumn<QList<int>>("counts"); // products, buyers, markets, competitors
        QTest::addColumn<QString>("line");
        QTest::newRow("all three") << QList<int> {5, 3, 4, 2} << "5 products · 3 buyers · 2 competitors";
        // Counts of 0 are left out of the line, and markets have no part in it. When nothing
        // remains, the line is the label of the domain it was asked for.
        QTest::newRow("markets never") << QList<int> {0, 0, 4, 0} << "Buyers & ICP";
        // The words don't change with the number.
        QTest::newRow("one part") << QList<int> {0, 1, 0, 0} << "1 buyers";
    }
    void countsLineParts()
    {
        QFETCH(QList<int>, counts);
        QFETCH(QString, line);
        // The counts not set here keep their defaults; the line does not depend on them.
        IntelligenceCounts value;
        value.products = counts[0];
        value.buyerSignals = counts[1];
        value.markets = counts[2];
        value.competitors = counts[3];
        QCOMPARE(countsLine(value, SalesKnowledgeDomain::Buyers), line);
    }

    void identity_data()
    {
        QTest::addColumn<QByteArray>("report");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("subtitle");
        // The subtitle for a company about which neither source says anything usable.
        const QString fallback
            = QStringLiteral("Your structured seller intelligence: products, buyers, markets, and how you win.");
        QTest::newRow("no report") << QByteArray() << "Your company"
                                   << "" << fallback;
        // Each field comes from the seller knowledge when it is there. The one-liner is trimmed of
        // its blanks and its line break.
        QTest::newRow("knowledge first") << QByteArray(
            R"({"company_name":"Report Co","product_or_service_url":"https://r.example",)"
            R"("company_overview":"Overview.","seller_knowledge":{"company":)"
            R"({"name":"Known Co","url":"known.example","one_liner":"  One line.\n"}}})")
                                         << "Known Co"
                                         << "known.example"
                                         << "One line.";
        // The sources are chosen field by field and by different rules: a name that is present
        // wins even when empty, a missing url falls back to the report's, and a one-liner of
        // blanks counts as missing and gives way to the overview.
        QTest::newRow("empty knowledge name stays, blank one-liner falls back") << QByteArray(
            R"({"company_name":"Report Co","product_or_service_url":"https://r.example",)"
            R"("company_overview":" Overview. ","seller_knowledge":{"company":{"name":"","one_liner":" "}}})")
                                                                                << ""
                                                                                << "https://r.example"
                                                                                << "Overview.";
        // An overview that is only a line break counts as blank, so the subtitle goes on to the
        // fixed sentence. A missing url stays empty.
        QTest::newRow("report only") << QByteArray(R"({"company_name":"Report Co","company_overview":"\n"})")
                                     << "Report Co"
                                     << "" << fallback;
    }
    void identity()
    {
        QFETCH(QByteArray, report);
        QFETCH(QString, name);
        QFETCH(QString, url);
        QFETCH(QString, subtitle);
        QCOMPARE(identityOf(reportOf(report.constData())), (CompanyIdentity {name, url, subtitle}));
    }

    // Lengths count what a reader sees as one character: an accented letter
    // written with a combining mark, or a flag, is one.
    void lengthsInCharactersSeen()
    {
        // Five code units, as both accents are combining marks, but three characters to a reader.
        QCOMPARE(graphemeCount(QStringLiteral("e\u0301te\u0301")), 3);
        // The flag is two code points and four code units and counts as 1; with the blank and two
        // letters that makes 4.
        QCOMPARE(graphemeCount(QString::fromUtf8("\U0001F1EB\U0001F1F7 ok")), 4);
        // Runs of blanks separate words once, and those at the ends add none.
        QCOMPARE(wordCount(QStringLiteral("  two   words ")), 2);
        // 48 seen characters in 96 code units: still taken.
        const QString accented = repeated(QStringLiteral("e\u0301"), 48);
        // With a limit on code units this term would be twice too long and the list would be
        // empty.
        const QByteArray json = R"({"seller_knowledge":{"jargon":[{"term":)" + quoted(accented) + R"(,"gloss":"g"}]}})";
        QCOMPARE(glossaryEntries(reportOf(json.constData())).size(), 1);
    }

    void glossary_data()
    {
        QTest::addColumn<QByteArray>("report");
        QTest::addColumn<QStringList>("terms");
        QTest::addColumn<QStringList>("tags");
        const QString term48 = termOf(48, 6);
        QTest::newRow("no report") << QByteArray() << QStringList() << QStringList();
        // The sources are not mixed: one usable jargon term is enough to keep the key features and
        // the product mappings out. The term is trimmed, so " ARR " becomes "ARR".
        QTest::newRow("one usable jargon term, nothing else") << QByteArray(
            R"({"key_features":["Fast"],"product_mappings":[{"product_name":"P","plain_summary":"S"}],)"
            R"("seller_knowledge":{"jargon":[{"term":" ARR ","gloss":" Annual revenue ","industry_tag":"SaaS"}]}})")
                                                              << QStringList {"ARR"} << QStringList {"SaaS"};
        // Without a usable jargon term the key features take over, trimmed and with a tag of their
        // own. The last two features have six words each and are dropped.
        QTest::newRow("blank glosses fall back to key features")
            << QByteArray(R"({"key_features":["Deal alerts","x  ","forty-one characters long, far too long..",)"
                          R"("one two three four five six"],"seller_knowledge":{"jargon":[{"term":"A","gloss":" "}]}})")
            << QStringList {"Deal alerts", "x"} << QStringList {"Differentiator", "Differentiator"};
        // The second spelling of "pipeline" is the same term once trimmed and put in lower case;
        // the first one stays, with its gloss. A tag of blanks falls back to the default. counts()
        // treats repeats differently: it counts them.
        QTest::newRow("jargon limits, repeats and default tag")
            << (QByteArray(R"({"seller_knowledge":{"jargon":[{"term":)") + quoted(term48) + R"(,"gloss":"g"},{"term":)"
                + quoted(termOf(49, 6)) + R"(,"gloss":"g"},{"term":)" + quoted(termOf(20, 7))
                + R"(,"gloss":"g"},{"term":"Pipeline","gloss":"first","industry_tag":" "},)"
                + R"({"term":"  pipeLINE ","gloss":"second"}]}})")
            << QStringList {term48, "Pipeline"} << QStringList {"Product language", "Product language"};
        // The last source, reached when there is neither jargon nor a key feature. A mapping
        // without a summary gives no entry, as there would be no meaning to show.
        QTest::newRow("mappings need both fields, no length limit") << QByteArray(
            R"({"product_mappings":[{"product_name":"No summary"},)"
            R"({"product_name":"A product with a very long name indeed, longer than any term limit","plain_summary":"S"}]})")
                                                                    << QStringList {"A product with a very long name "
                                                                                    "indeed, longer than any term "
                                                                                    "limit"}
                                                                    << QStringList {"Product"};
    }
    void glossary()
    {
        QFETCH(QByteArray, report);
        QFETCH(QStringList, terms);
        QFETCH(QStringList, tags);
        QStringList gotTerms;
        QStringList gotTags;
        for (const GlossaryEntry &entry : glossaryEntries(reportOf(report.constData()))) {
            gotTerms << entry.term;
            gotTags << entry.tag.value_or(QStringLiteral("<none>"));
            // The id is the term in lower case, the same form in which repeats are found, so no
            // two entries of a list share an id.
            QCOMPARE(entry.id, entry.term.toLower());
        }
        QCOMPARE(gotTerms, terms);
        QCOMPARE(gotTags, tags);
    }

    // The search: trimmed, any letter case, over terms and meanings, never
    // tags; the proxy keeps the order and says when nothing matches.
    void glossarySearch()
    {
        SellerIntelligenceController view;
        // The testers are attached before the first report, so they see the models being filled
        // and not just the finished state.
        const auto checks = testers(view);
        view.setReport(reportOf(R"({"seller_knowledge":{"jargon":[)"
                                R"({"term":"Forecast","gloss":"What closes this quarter","industry_tag":"Sales"},)"
                                R"({"term":"Churn","gloss":"Customers who leave before forecast renewals"},)"
                                R"({"term":"Seat","gloss":"One user","industry_tag":"Forecasting"}]}})"));
        QCOMPARE(view.glossaryTotal(), 3);
        view.setGlossaryQuery(QStringLiteral("  FORECAST "));
        // "Forecast" matches by its term and "Churn" by its gloss. "Seat" has the word in its tag
        // alone and must stay out.
        QCOMPARE(titles(*view.glossary()), (QStringList {"Forecast", "Churn"}));
        // Blanks only are no search: all three entries come back.
        view.setGlossaryQuery(QStringLiteral("   "));
        QCOMPARE(view.glossary()->count(), 3);
        // Created while all three entries show, so the signals it records belong to the change to
        // none.
        QSignalSpy countChanged(view.glossary(), &GlossaryFilterModel::countChanged);
        view.setGlossaryQuery(QStringLiteral("zebra"));
        QCOMPARE(view.glossary()->count(), 0);
        QVERIFY(!countChanged.isEmpty());
        // The total ignores the search. That lets a view tell "nothing matches" from "there is no
        // glossary".
        QCOMPARE(view.glossaryTotal(), 3);
        // The query stays with a new report.
        view.setReport(reportOf(R"({"key_features":["Zebra mode"]})"));
        // "zebra" is still set and filters the new entries, which now match.
        QCOMPARE(titles(*view.glossary()), QStringList {"Zebra mode"});
    }

    void positioning_data()
    {
        QTest::addColumn<QByteArray>("report");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("objections");
        QTest::addColumn<QStringList>("cardAngles");
        // The second angle differs by blanks around it. It must still count as the same, so angles
        // are compared after trimming.
        const QByteArray sameAngles
            = R"({"competitors":[{"name":"A","our_angle_seed":"We ship faster."},)"
              R"({"name":"B","our_angle_seed":" We ship faster. "},{"name":"C","our_angle_seed":"We ship faster."}]})";
        QTest::newRow("no report") << QByteArray() << "none" << QStringList() << QStringList();
        // A rival known by name only, without seller knowledge about competitors, gets its card
        // but no block on how to win, even though a pair is there.
        QTest::newRow("names only: no block even with pairs")
            << QByteArray(R"({"main_competitors":["A"],"how_it_helps":[{"challenge":"c","solution":"s"}]})") << "none"
            << QStringList() << QStringList {""};
        QTest::newRow("first three of five pairs")
            << QByteArray(R"({"seller_knowledge":{"competitors":[{"name":"A"}]},"how_it_helps":[)"
                          R"({"challenge":"One","solution":"1"},{"challenge":"Two","solution":"2"},)"
                          R"({"challenge":"Three","solution":"3"},{"challenge":"Four","solution":"4"},)"
                          R"({"challenge":"Five","solution":"5"}]})")
            << "pairs" << QStringList {"One", "Two", "Three"} << QStringList {""};
        // Case, outer blanks and closing punctuation don't make a new objection; the first wording
        // stays. The third entry has no solution and is no pair.
        QTest::newRow("repeats by case, spaces and punctuation")
            << QByteArray(R"({"seller_knowledge":{"competitors":[{"name":"A"}]},"how_it_helps":[)"
                          R"({"challenge":"Slow forecasts","solution":"first"},)"
                          R"({"challenge":"  slow FORECASTS?! ","solution":"second"},{"challenge":"No answer"}]})")
            << "pairs" << QStringList {"Slow forecasts"} << QStringList {""};
        // With one rival there is nobody to share the angle with, so it stays on the rival's card.
        // The key feature is material enough for the kind to be "none" and not "noMaterial".
        QTest::newRow("one rival's angle is its own") << QByteArray(
            R"({"key_features":["K"],"seller_knowledge":{"competitors":[{"name":"A","our_angle_seed":"Ours."}]}})")
                                                      << "none" << QStringList() << QStringList {"Ours."};
        // An angle all rivals share moves into the block above them and leaves the cards, where it
        // would be repeated three times.
        QTest::newRow("a shared angle shows once")
            << ("{\"seller_knowledge\":" + sameAngles + "}") << "angle" << QStringList() << QStringList {"", "", ""};
        // Pairs come before the shared angle in the block. The cards stay empty all the same: an
        // angle shared by all says nothing about a single rival.
        QTest::newRow("pairs hide the shared angle everywhere")
            << ("{\"how_it_helps\":[{\"challenge\":\"c\",\"solution\":\"s\"}],\"seller_knowledge\":" + sameAngles + "}")
            << "pairs" << QStringList {"c"} << QStringList {"", "", ""};
        // "C" has no angle, so the angle isn't shared by all and the two cards keep theirs.
        QTest::newRow("two of three share: no shared angle") << QByteArray(
            R"({"key_features":["K"],"seller_knowledge":{"competitors":[{"name":"A","our_angle_seed":"X."},)"
            R"({"name":"B","our_angle_seed":"X."},{"name":"C"}]}})")
                                                             << "none" << QStringList() << QStringList {"X.", "X.", ""};
        // Rivals are known, but there are no pairs, angles or features. This has a kind of its
        // own, apart from "none".
        QTest::newRow("no material at all") << QByteArray(R"({"seller_knowledge":{"competitors":[{"name":"A"}]}})")
                                            << "noMaterial" << QStringList() << QStringList {""};
    }
    void positioning()
    {
        QFETCH(QByteArray, report);
        QFETCH(QString, kind);
        QFETCH(QStringList, objections);
        QFETCH(QStringList, cardAngles);
        SellerIntelligenceController view;
        const auto checks = testers(view);
        view.setReport(reportOf(report.constData()));
        QCOMPARE(view.positioning(), kind);
        QCOMPARE(titles(*view.objectionPairs()), objections);
        QCOMPARE(cardTexts(*view.competitors(), IntelligenceCardsModel::CalloutRole), cardAngles);
        // The text is compared for this kind alone; the sample's angle is expected trimmed.
        if (kind == QLatin1String("angle"))
            QCOMPARE(view.sharedAngleText(), QStringLiteral("We ship faster."));
    }

    void sizeBands()
    {
        // An empty list in the knowledge is an answer, "no bands", and keeps the report's own
        // sizes out. In the next check the key is missing, and the report's sizes are used.
        QCOMPARE(sizeBandsOf(reportOf(
                     R"({"sell_to_company_size":["1-10"],"seller_knowledge":{"sell_into_employee_bands":[]}})")),
                 QStringList());
        QCOMPARE(sizeBandsOf(reportOf(R"({"sell_to_company_size":["1-10"],"seller_knowledge":{}})")),
                 QStringList {"1-10"});
        // The knowledge's bands replace the report's; the two lists are not joined.
        QCOMPARE(
            sizeBandsOf(reportOf(
                R"({"sell_to_company_size":["1-10"],"seller_knowledge":{"sell_into_employee_bands":["51-200"]}})")),
            QStringList {"51-200"});
        QCOMPARE(sizeBandsOf(std::nullopt), QStringList());
    }

    // The cards each domain lists, from the report's fields and their
    // fall-backs.
    void domainCards()
    {
        SellerIntelligenceController view;
        const auto checks = testers(view);
        // The first report fills both sources for products and markets. The knowledge's entries
        // are named "Hidden", so one that slipped through would show in the titles below.
        view.setReport(reportOf(R"({
            "product_mappings":[
              {"product_name":"Forecasts","target_buyer":"  VP Sales ","business_owner_value":"\n\n",
               "outcomes":["Accurate calls"]},
              {"product_name":"Forecasts","target_buyer":"   ","top_pain_points":["a","b"]},
              {}],
            "seller_knowledge":{"products":[{"name":"Hidden"}],"industry_priors":[{"zi_primary":"Hidden"}]},
            "personas":[
              {"persona_story":{"name":"ada","description":" Runs sales "},"persona_example":{"department":"Ops"},
               "top_pain_points":["1","2","3","4","5","6","7","8"]},
              {},
              {"persona_story":{}}],
            "ideal_buyer_roles":[{"cares_about":"Data"}],
            "icp_matrix":[{"role":"CFO","call_opener":" Ask about close ","pain_points":["1","2","3","4","5","6","7","8"]},
                          {"role":"CFO","industry":"Retail"}, {"role":"CFO","industry":"Retail"}],
            "served_industries":[{"industry_name":"Retail","outcomes":["o"],"relevant_products":["A","B"]},{}]
        })"));
        // Two mappings of the same name stay two cards, and one without a name gets a general
        // title.
        QCOMPARE(titles(*view.products()), (QStringList {"Forecasts", "Forecasts", "Product"}));
        // The buyer is trimmed and put into a phrase. A buyer of blanks gives no subtitle, not a
        // phrase with nothing at its end.
        QCOMPARE(cardTexts(*view.products(), IntelligenceCardsModel::SubtitleRole),
                 (QStringList {"Best for VP Sales", "", ""}));
        QCOMPARE(cardTexts(*view.products(), IntelligenceCardsModel::CalloutRole), (QStringList {"", "", ""}));
        QCOMPARE(listOf(*view.products(), 1, IntelligenceCardsModel::FirstListRole), (QStringList {"a", "b"}));
        // The first product has outcomes but no pain points. Its first list stays empty: the
        // outcomes do not move up into it.
        QCOMPARE(listOf(*view.products(), 0, IntelligenceCardsModel::FirstListRole), QStringList());

        // Personas without a name are numbered by their place in the list, so the second entry is
        // "Persona 2" although it is the first without one.
        QCOMPARE(titles(*view.personas()), (QStringList {"ada", "Persona 2", "Persona 3"}));
        // The letter comes from the real name, in capitals. A made-up title such as "Persona 2"
        // gives "?" and not "P".
        QCOMPARE(cardTexts(*view.personas(), IntelligenceCardsModel::LetterRole), (QStringList {"A", "?", "?"}));
        QCOMPARE(cardTexts(*view.personas(), IntelligenceCardsModel::SubtitleRole), (QStringList {"Ops", "", ""}));
        QCOMPARE(cardTexts(*view.personas(), IntelligenceCardsModel::BodyRole), (QStringList {"Runs sales", "", ""}));
        // A persona shows at most six of its eight pain points. The buyer cell further down shows
        // all eight.
        QCOMPARE(listOf(*view.personas(), 0, IntelligenceCardsModel::FirstListRole).size(), 6);
        QCOMPARE(titles(*view.buyerRoles()), QStringList {"Role"});

        QCOMPARE(titles(*view.icpCells()), (QStringList {"CFO", "CFO · Retail", "CFO · Retail"}));
        QCOMPARE(cardTexts(*view.icpCells(), IntelligenceCardsModel::CalloutRole).first(),
                 QStringLiteral("Ask about close"));
        QCOMPARE(listOf(*view.icpCells(), 0, IntelligenceCardsModel::FirstListRole).size(), 8);
        // One cell open at a time; cells with the same identity open together.
        const QString retail = view.icpCells()->card(1).id;
        QCOMPARE(view.icpCells()->card(2).id, retail);
        // The second argument tells whether the cell is open now: false opens it, true closes it.
        // Opening the retail cell replaces the first one, as one id is remembered.
        view.toggleICPCell(view.icpCells()->card(0).id, false);
        view.toggleICPCell(retail, false);
        QCOMPARE(view.expandedICP(), retail);
        view.toggleICPCell(retail, true);
        QVERIFY(!view.hasExpandedICP());

        QCOMPARE(titles(*view.markets()), (QStringList {"Retail", "Industry"}));
        // The relevant products are joined into one line; a market without any has an empty field.
        QCOMPARE(cardTexts(*view.markets(), IntelligenceCardsModel::FirstFieldRole), (QStringList {"A · B", ""}));

        // The knowledge's lists when the report has none.
        view.setReport(reportOf(R"({"main_competitors":["Gongly"],"seller_knowledge":{
            "products":[{"name":"One","segment":" ","summary":"S"},{"summary":"T"}],
            "industry_priors":[{"zi_primary":"Health","zi_sub":"  "},{"raw_label":"Raw"},{"zi_sub":"Sub"}],
            "competitors":[{"why_they_appear":"Onboarding notes"}]}})"));
        QCOMPARE(titles(*view.products()), (QStringList {"One", "Product"}));
        QCOMPARE(cardTexts(*view.products(), IntelligenceCardsModel::SubtitleRole), (QStringList {"", ""}));
        // The title is the primary industry, else the raw label, else a general word. A
        // sub-industry alone doesn't rise to the title; it stays the subtitle, as the next check
        // shows.
        QCOMPARE(titles(*view.markets()), (QStringList {"Health", "Raw", "Industry"}));
        QCOMPARE(cardTexts(*view.markets(), IntelligenceCardsModel::SubtitleRole), (QStringList {"", "", "Sub"}));
        // The knowledge has a competitor, so the report's names are not used. The card has no name
        // of its own and gets the general title, with "?" as its letter.
        QCOMPARE(titles(*view.competitors()), QStringList {"Competitor"});
        QCOMPARE(cardTexts(*view.competitors(), IntelligenceCardsModel::LetterRole), QStringList {"?"});
        QCOMPARE(cardTexts(*view.competitors(), IntelligenceCardsModel::CalloutLabelRole),
                 QStringList {"How you win against them"});
        // The text in why_they_appear does not become the subtitle here.
        QCOMPARE(cardTexts(*view.competitors(), IntelligenceCardsModel::SubtitleRole), QStringList {""});
        QCOMPARE(view.showsThinBanner(), false);
    }

    // The overview's shortcut subtitles and banner follow the counts.
    void overview()
    {
        SellerIntelligenceController view;
        const auto checks = testers(view);
        // The four shortcuts exist before any report arrives; their rows don't depend on data.
        QCOMPARE(cardTexts(*view.shortcuts(), IntelligenceCardsModel::SubtitleRole),
                 (QStringList {"None yet", "None yet", "None yet", "None yet"}));
        QVERIFY(view.showsThinBanner());
        // Three industries and an ideal customer are not enough to take the banner away, and an
        // overview or a deal size made of blanks counts as not given.
        view.setReport(reportOf(R"({"served_industries":[{},{},{}],"company_overview":"  \n ","ideal_customer":"X",
                                    "average_deal_size":"   "})"));
        QVERIFY(view.showsThinBanner());
        QCOMPARE(view.shortcuts()->card(2).subtitle, QStringLiteral("3 industries with buying context"));
        QCOMPARE(view.companyOverview(), QString());
        QCOMPARE(view.averageDealSize(), QString());
        // One mapping without any field is enough to end the banner, because it counts as a
        // product.
        view.setReport(reportOf(R"({"product_mappings":[{}]})"));
        QVERIFY(!view.showsThinBanner());
        QCOMPARE(view.shortcuts()->card(0).subtitle, QStringLiteral("1 mapped with pains & outcomes"));
    }

    // A new report with the same cards changes rows in place; other cards
    // replace the list. The picker's badges and selection change in place.
    void modelsKeepTheirRows()
    {
        SellerIntelligenceController view;
        const auto checks = testers(view);
        view.setReport(reportOf(R"({"ideal_buyer_roles":[{"role":"A"},{"role":"B"}]})"));
        // The spies start after the first report, so filling the empty list isn't counted.
        QSignalSpy reset(view.buyerRoles(), &QAbstractItemModel::modelReset);
        QSignalSpy changed(view.buyerRoles(), &QAbstractItemModel::dataChanged);
        view.setReport(reportOf(R"({"ideal_buyer_roles":[{"role":"A"},{"role":"B2"}]})"));
        QCOMPARE(reset.size(), 0);
        // One signal, for the row whose role changed from "B" to "B2".
        QCOMPARE(changed.size(), 1);
        QCOMPARE(titles(*view.buyerRoles()), (QStringList {"A", "B2"}));
        // One card less is a different list, which is announced as a reset.
        view.setReport(reportOf(R"({"ideal_buyer_roles":[{"role":"A"}]})"));
        QCOMPARE(reset.size(), 1);

        QSignalSpy pickerChanged(view.domains(), &QAbstractItemModel::dataChanged);
        view.selectDomain(QStringLiteral("markets"));
        QCOMPARE(view.domain(), QStringLiteral("markets"));
        QCOMPARE(pickerChanged.size(), 2); // overview off, markets on
        // Row 3 is markets in the order that domains() fixes. Row 2 is buyers, whose badge shows
        // the single role left in the report.
        QVERIFY(view.domains()->index(3).data(DomainPickerModel::SelectedRole).toBool());
        QCOMPARE(view.domains()->index(2).data(DomainPickerModel::CountRole).toInt(), 1);
        // An unknown name is ignored and the selection stays; it doesn't fall back to the
        // overview.
        view.selectDomain(QStringLiteral("Markets"));
        QCOMPARE(view.domain(), QStringLiteral("markets"));
    }

    // A long list comes on screen a batch at a time: raising the limit
    // inserts the rows it uncovers, and the source's changes pass through.
    void revealInBatches()
    {
        SellerIntelligenceController view;
        // Declared after the controller, so the proxy is destroyed before the model it reads from.
        RevealModel reveal;
        QAbstractItemModelTester tester(&reveal, QAbstractItemModelTester::FailureReportingMode::QtTest);
        reveal.setSourceModel(view.buyerRoles());
        // Set before there are rows, so the limit must also hold when the source is filled later:
        // of three roles, two show.
        reveal.setLimit(2);
        view.setReport(reportOf(R"({"ideal_buyer_roles":[{"role":"A"},{"role":"B"},{"role":"C"}]})"));
        QCOMPARE(titles(reveal), (QStringList {"A", "B"}));
        QSignalSpy inserted(&reveal, &QAbstractItemModel::rowsInserted);
        // The limit may be higher than the number of rows. It uncovers the one row that was
        // hidden, in a single insertion, and the rows already shown are not built anew.
        reveal.setLimit(10);
        QCOMPARE(titles(reveal), (QStringList {"A", "B", "C"}));
        QCOMPARE(inserted.size(), 1);
        // The source changes its middle row in place, and the proxy has to pass that on under the
        // raised limit.
        view.setReport(reportOf(R"({"ideal_buyer_roles":[{"role":"A"},{"role":"B2"},{"role":"C"}]})"));
        QCOMPARE(titles(reveal), (QStringList {"A", "B2", "C"}));
    }

    // The preselection follows its own key only: other settings changing
    // (the company a load writes) keep the user's choice.
    void preselectionFollowsItsKey()
    {
        SellerIntelligenceController view;
        // Set before appeared(), so this value is picked up when the view opens; the ones set
        // further down arrive while it is open.
        m_defaults->set(QString::fromLatin1(SellerIntelligenceController::kQADomainKey), QStringLiteral("markets"));
        view.appeared();
        QCOMPARE(view.domain(), QStringLiteral("markets"));
        // The user's choice now differs from the stored value. A controller that read the key
        // again at any change of the settings would jump back to markets.
        view.selectDomain(QStringLiteral("products"));
        m_defaults->set(QStringLiteral("ph_seller_company_url"), QStringLiteral("https://x.example"));
        QCOMPARE(view.domain(), QStringLiteral("products"));
        // A stored value that names no domain is ignored like an unknown name in selectDomain():
        // the choice stays.
        m_defaults->set(QString::fromLatin1(SellerIntelligenceController::kQADomainKey), QStringLiteral("Glossary"));
        QCOMPARE(view.domain(), QStringLiteral("products"));
        m_defaults->set(QString::fromLatin1(SellerIntelligenceController::kQADomainKey), QStringLiteral("glossary"));
        QCOMPARE(view.domain(), QStringLiteral("glossary"));
        // Taking the key away is no new preselection, so the domain stays. It also leaves the
        // shared store without a preselection for other tests.
        m_defaults->remove(QString::fromLatin1(SellerIntelligenceController::kQADomainKey));
        QCOMPARE(view.domain(), QStringLiteral("glossary"));
        // Signed out, a load says so.
        QCOMPARE(view.state(), QStringLiteral("error"));
        // The load comes from appeared() above. It fails without a request having to be waited
        // for, so the state can be read directly.
        QCOMPARE(view.loadError(), QStringLiteral("Please sign in first."));
    }
};

// The models and the controller need no window, so a core application is enough here as well.
QTEST_GUILESS_MAIN(TestSellerIntelligence)
#include "tst_sellerintelligence.moc"
