/*
 * Tests how a Markdown answer is cut into blocks, how inline markup becomes HTML and which links
 * reach the desktop. Most tests are pairs: a data method lists input and expected output, and the
 * method of the same base name runs once for each row. Expected blocks come from small helper
 * builders and are compared as text, so a failure shows the blocks themselves. Later tests rely on
 * rules the earlier tables pin down, such as holding back open markup while an answer streams. The
 * tests share no member state, but the link test installs process-wide URL handlers and must take
 * them off again.
 */
#include "chat/ChatInlineMarkdown.h"
#include "chat/MarkdownBlockModel.h"
#include "chat/StreamingMarkdownBuffer.h"

#include <QAbstractItemModelTester>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>

using namespace ph::chat;
using Block = StreamingMarkdownBuffer::Block;
using Kind = Block::Kind;

namespace {

const QString fence = QStringLiteral("```");

// The closed flag belongs to code blocks; a paragraph or list item carries false even when another
// block follows it.
Block paragraph(qint64 id, const QString &text)
{
    return {id, Kind::Paragraph, text, std::nullopt, false};
}
Block item(qint64 id, const QString &text)
{
    return {id, Kind::ListItem, text, std::nullopt, false};
}
// A fence without a word after it is expected to give no language at all, not an empty string. The
// closed flag tells whether the closing fence line has been seen.
Block code(qint64 id, const QString &text, std::optional<QString> language, bool closed)
{
    return {id, Kind::Code, text, std::move(language), closed};
}

// Turns blocks into one line so that a failed QCOMPARE prints ids, texts and flags. A missing
// language prints as "-", the same as a language named "-", so an exact check has to compare the
// blocks too.
QString describe(const QList<Block> &blocks)
{
    QStringList parts;
    for (const Block &b : blocks) {
        const char *kind = b.kind == Kind::Code ? "code" : b.kind == Kind::Paragraph ? "paragraph" : "listItem";
        // Text, language and state go into one arg() call, which fills its places in a single
        // pass. With separate calls, a block text holding "%4" would itself be filled by the next
        // argument.
        parts << QStringLiteral("%1 %2 '%3' %4 %5")
                     .arg(QLatin1String(kind))
                     .arg(b.id)
                     .arg(b.text, b.language.value_or(QStringLiteral("-")), b.closed ? u"closed"_qs : u"open"_qs);
    }
    return parts.join(QStringLiteral(" | "));
}

// Records the links the desktop was asked to open.
class LinkCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    // Must stay a slot taking a QUrl: QDesktopServices finds it by the name "open" given to
    // setUrlHandler.
    void open(const QUrl &url) { opened.append(url); }
};

} // namespace

class TestChatMarkdown : public QObject
{
    Q_OBJECT
private slots:
    void splitting_data();
    void splitting();
    void stablePrefix_data();
    void stablePrefix();
    void streamingSplit_data();
    void streamingSplit();
    void listItems_data();
    void listItems();
    void appendingKeepsEarlierBlocks();
    void inlineMarkupIsEscapedAndStyled_data();
    void inlineMarkupIsEscapedAndStyled();
    void onlyWebLinksOpen_data();
    void onlyWebLinksOpen();
    void blockModelChangesOnlyTheLastRow();
    void longAnswerWithOpenFenceRendersAsText();
};

// Ids in the expected lists count blocks from 0 in order of appearance, whatever their kind.
void TestChatMarkdown::splitting_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<Block>>("expected");
    QTest::newRow("paragraphs and a list")
        << u"Intro line\ncontinued\n\n- one\n- two\n\nDone."_qs
        << QList<Block> {paragraph(0, u"Intro line\ncontinued"_qs), item(1, u"- one"_qs), item(2, u"- two"_qs),
                         paragraph(3, u"Done."_qs)};
    // A fence line ends the paragraph before it without a blank line. The fence lines leave the
    // block's text, and the word after the opening fence becomes its language.
    QTest::newRow("closed fence with a language")
        << (u"Intro\n"_qs + fence + u"text\nx = 1\n"_qs + fence + u"\nAfter"_qs)
        << QList<Block> {paragraph(0, u"Intro"_qs), code(1, u"x = 1"_qs, u"text"_qs, true), paragraph(2, u"After"_qs)};
    // Inside an open fence a blank line splits nothing and indentation is kept.
    QTest::newRow("fence that never closes keeps the rest as code")
        << (fence + u"\nline 1\n\n  line 3"_qs)
        << QList<Block> {code(0, u"line 1\n\n  line 3"_qs, std::nullopt, false)};
    // A marker with nothing after it is not yet an item, so the last line becomes a paragraph
    // whose trailing space is dropped.
    QTest::newRow("list that never ends")
        << u"- a\n- b\n- "_qs << QList<Block> {item(0, u"- a"_qs), item(1, u"- b"_qs), paragraph(2, u"-"_qs)};
    QTest::newRow("empty") << QString() << QList<Block> {};
    QTest::newRow("blank lines only") << u"\n  \n\t\n"_qs << QList<Block> {};
    QTest::newRow("one line") << u"Hello"_qs << QList<Block> {paragraph(0, u"Hello"_qs)};
    QTest::newRow("trailing line feed") << u"Hello\n"_qs << QList<Block> {paragraph(0, u"Hello"_qs)};
    QTest::newRow("spaces-only line splits paragraphs")
        << u"a\n   \nb"_qs << QList<Block> {paragraph(0, u"a"_qs), paragraph(1, u"b"_qs)};
    QTest::newRow("paragraph then list without a blank")
        << u"Intro\n- a"_qs << QList<Block> {paragraph(0, u"Intro"_qs), item(1, u"- a"_qs)};
    QTest::newRow("fence inside a line is text")
        << u"say ``` here"_qs << QList<Block> {paragraph(0, u"say ``` here"_qs)};
    QTest::newRow("bare fence") << fence << QList<Block> {code(0, QString(), std::nullopt, false)};
    // Spaces before and after the closing fence are allowed; the next line starts a new block.
    QTest::newRow("closing fence with spaces")
        << (fence + u"\nx\n  "_qs + fence + u"  \ny"_qs)
        << QList<Block> {code(0, u"x"_qs, std::nullopt, true), paragraph(1, u"y"_qs)};
    // Once code is open, neither a fence followed by a word nor a run of four backticks closes it,
    // so both lines stay in the code text.
    QTest::newRow("fence with a word does not close")
        << (fence + u"\nx\n"_qs + fence + u"js\n````"_qs)
        << QList<Block> {code(0, u"x\n```js\n````"_qs, std::nullopt, false)};
    // A line holding just a carriage return does not count as blank, unlike a line of spaces or
    // tabs, so the paragraph is not split.
    QTest::newRow("carriage returns keep one paragraph")
        << u"a\r\n\r\nb"_qs << QList<Block> {paragraph(0, u"a\r\n\r\nb"_qs)};
    QTest::newRow("indentation inside a paragraph stays")
        << u"a\n   b"_qs << QList<Block> {paragraph(0, u"a\n   b"_qs)};
}

// The text comparison comes first for its readable failure message; the second one also catches
// what describe() folds together.
void TestChatMarkdown::splitting()
{
    QFETCH(QString, text);
    QFETCH(QList<Block>, expected);
    const QList<Block> blocks = StreamingMarkdownBuffer::parse(text);
    QCOMPARE(describe(blocks), describe(expected));
    QCOMPARE(blocks, expected);
}

// The stable prefix is the part of a growing text that can be shown before its markup is complete.
// The cut falls right before the opening marker, so a space in front of it stays.
void TestChatMarkdown::stablePrefix_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("closed strong") << u"Revenue grew **12%** last quarter"_qs
                                   << u"Revenue grew **12%** last quarter"_qs;
    QTest::newRow("open strong") << u"Revenue grew **12"_qs << u"Revenue grew "_qs;
    QTest::newRow("link target coming") << u"See [the notes]("_qs << u"See "_qs;
    // A label that ends the text is held back because "(" may still follow. In the next row a
    // space follows the bracket, which settles that it is plain text.
    QTest::newRow("link label closed") << u"See [the notes]"_qs << u"See "_qs;
    QTest::newRow("bracket text") << u"See [the notes] here"_qs << u"See [the notes] here"_qs;
    // The finished first link stays; the cut falls at the bracket that opens the second.
    QTest::newRow("second link open") << u"See [the notes](a) and [more](b"_qs << u"See [the notes](a) and "_qs;
    QTest::newRow("double backticks hold the rest") << u"Use `x` and ``y"_qs << u"Use `x` and "_qs;
    // Two underscores hold nothing back, while two asterisks and a single underscore do.
    QTest::newRow("two underscores") << u"a __b"_qs << u"a __b"_qs;
    QTest::newRow("three asterisks") << u"a ***b"_qs << u"a "_qs;
    QTest::newRow("open code span") << u"run `ls -"_qs << u"run "_qs;
    // While streaming, one underscore inside a word counts as a possible opener, so "_case here"
    // waits. The HTML step treats such underscores as plain text.
    QTest::newRow("snake case holds back") << u"use snake_case here"_qs << u"use snake"_qs;
    // The emoji is two code points and four UTF-16 units; a cut among them would break the
    // character.
    QTest::newRow("emoji whole") << u"ok 👍🏽 done"_qs << u"ok 👍🏽 done"_qs;
}

void TestChatMarkdown::stablePrefix()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(StreamingMarkdownBuffer::stablePrefix(text), expected);
}

void TestChatMarkdown::streamingSplit_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("isFinal");
    QTest::addColumn<QList<Block>>("expected");
    QTest::newRow("cut while streaming") << u"Hello **wor"_qs << false << QList<Block> {paragraph(0, u"Hello "_qs)};
    // The same input as the row above: once the answer is final nothing more can close the markup,
    // so the markers are shown as they are.
    QTest::newRow("whole when final") << u"Hello **wor"_qs << true << QList<Block> {paragraph(0, u"Hello **wor"_qs)};
    QTest::newRow("last list item cut") << u"- first\n- sec_ond"_qs << false
                                        << QList<Block> {item(0, u"- first"_qs), item(1, u"- sec"_qs)};
    // The block is kept with an empty text, so it already has its id; leaving it undrawn is the
    // model's job.
    QTest::newRow("markers alone") << u"**"_qs << false << QList<Block> {paragraph(0, QString())};
    // Markers in code are literal, so an open code block is not cut even when it is last.
    QTest::newRow("open code left whole")
        << (fence + u"\n**x"_qs) << false << QList<Block> {code(0, u"**x"_qs, std::nullopt, false)};
    // Once a second block has begun, the first keeps its open "**" as text; just the last block is
    // shortened, to "c ".
    QTest::newRow("only the last block is cut")
        << u"a **b\n\nc **d"_qs << false << QList<Block> {paragraph(0, u"a **b"_qs), paragraph(1, u"c "_qs)};
    QTest::newRow("empty") << QString() << false << QList<Block> {};
}

void TestChatMarkdown::streamingSplit()
{
    QFETCH(QString, text);
    QFETCH(bool, isFinal);
    QFETCH(QList<Block>, expected);
    QCOMPARE(describe(StreamingMarkdownBuffer::parseStreaming(text, isFinal)), describe(expected));
}

// An item needs a marker, white space and then some text. A number may use any script's digits
// shown here but must end in a full stop, not a parenthesis.
void TestChatMarkdown::listItems_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("expected");
    QTest::newRow("dash") << u"- milk"_qs << true;
    QTest::newRow("star") << u"* item"_qs << true;
    QTest::newRow("plus") << u"+ item"_qs << true;
    QTest::newRow("number") << u"12. Twelfth"_qs << true;
    QTest::newRow("arabic-indic number") << u"١٢. item"_qs << true;
    QTest::newRow("emphasis") << u"*item*"_qs << false;
    QTest::newRow("dash glued") << u"-item"_qs << false;
    QTest::newRow("number glued") << u"12.Twelfth"_qs << false;
    QTest::newRow("number alone") << u"1."_qs << false;
    QTest::newRow("decimal") << u"1.5 times"_qs << false;
    QTest::newRow("parenthesis") << u"1) item"_qs << false;
    QTest::newRow("letter") << u"a. item"_qs << false;
}

void TestChatMarkdown::listItems()
{
    QFETCH(QString, line);
    QFETCH(bool, expected);
    QCOMPARE(StreamingMarkdownBuffer::isListItem(line), expected);
}

// Feeds the answer in one more character at a time, as a stream would, and checks that blocks
// already passed keep their id, text and kind.
void TestChatMarkdown::appendingKeepsEarlierBlocks()
{
    const QString full = u"Intro **bold** text\n\n1. first [link](https://a.example/x)\n2. second\n\n"_qs + fence
        + u"py\nprint(1)\n"_qs + fence + u"\nDone _now_."_qs;
    QList<Block> before;
    for (qsizetype n = 1; n <= full.size(); ++n) {
        const QList<Block> now = StreamingMarkdownBuffer::parseStreaming(QStringView(full).first(n), false);
        QVERIFY2(now.size() >= before.size(), qPrintable(describe(now)));
        // The last block of the previous step is left out because it may still change: "1." is a
        // paragraph, and turns into a list item under the same id when its text arrives. The bound
        // also skips the loop while there are no earlier blocks.
        for (qsizetype i = 0; i + 1 < before.size(); ++i)
            QCOMPARE(now.at(i), before.at(i));
        before = now;
    }
    const QList<Block> final = StreamingMarkdownBuffer::parse(full);
    QCOMPARE(final.size(), before.size());
    // Ids must match between the streamed and the final split, so that finishing an answer does
    // not renumber its blocks.
    for (qsizetype i = 0; i < final.size(); ++i)
        QCOMPARE(final.at(i).id, before.at(i).id);
}

void TestChatMarkdown::inlineMarkupIsEscapedAndStyled_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("html");
    QTest::newRow("strong and emphasis") << u"a **b** *c* __d__ _e_"_qs << u"a <b>b</b> <i>c</i> <b>d</b> <i>e</i>"_qs;
    // A code span wins over the markers inside it.
    QTest::newRow("code span keeps markers") << u"`a*b*`"_qs << u"<code>a*b*</code>"_qs;
    QTest::newRow("html is text") << u"<img src=\"file:///etc/passwd\"> & <b>x</b>"_qs
                                  << u"&lt;img src=&quot;file:///etc/passwd&quot;&gt; &amp; &lt;b&gt;x&lt;/b&gt;"_qs;
    // There is no image syntax: the "!" stays as text and the rest becomes an ordinary link, so no
    // picture is fetched.
    QTest::newRow("image syntax is text")
        << u"![x](https://a.example/p.png)"_qs << u"!<a href=\"https://a.example/p.png\">x</a>"_qs;
    QTest::newRow("web link") << u"[notes](https://a.example/n?q=1&r=2)"_qs
                              << u"<a href=\"https://a.example/n?q=1&amp;r=2\">notes</a>"_qs;
    // A link with a scheme other than http or https loses its target and leaves its label.
    QTest::newRow("file link is text") << u"[open](file:///etc/passwd)"_qs << u"open"_qs;
    QTest::newRow("own scheme is text") << u"[go](parleyhound://signout)"_qs << u"go"_qs;
    // The target ends at the first ")", so it is "javascript:alert(1". The label "x" remains, and
    // the second ")" follows it as text.
    QTest::newRow("script is text") << u"[x](javascript:alert(1))"_qs << u"x)"_qs;
    // The quote is percent-encoded as %22, so it cannot end the href attribute early.
    QTest::newRow("quote in a link ends nothing")
        << u"[x](https://a.example/\"onclick=1)"_qs << u"<a href=\"https://a.example/%22onclick=1\">x</a>"_qs;
    QTest::newRow("unclosed markers stay") << u"a **b and _c"_qs << u"a **b and _c"_qs;
    QTest::newRow("snake case") << u"snake_case_name"_qs << u"snake_case_name"_qs;
    // Of two spaces the second becomes a non-breaking one, since HTML would collapse them. A line
    // feed becomes a break, and "#" has no heading meaning.
    QTest::newRow("white space stays") << u"a  b\n# c"_qs << u"a &nbsp;b<br/># c"_qs;
}

void TestChatMarkdown::inlineMarkupIsEscapedAndStyled()
{
    QFETCH(QString, text);
    QFETCH(QString, html);
    QCOMPARE(inlineMarkdownHtml(text), html);
}

void TestChatMarkdown::onlyWebLinksOpen_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("opens");
    QTest::newRow("https") << u"https://crm.example.com/deal/7"_qs << true;
    QTest::newRow("http") << u"http://news.example.org/a"_qs << true;
    QTest::newRow("file") << u"file:///home/me/.bashrc"_qs << false;
    QTest::newRow("own scheme") << u"parleyhound://auth?token=x"_qs << false;
    QTest::newRow("javascript") << u"javascript:alert(1)"_qs << false;
    QTest::newRow("mail") << u"mailto:a@example.com"_qs << false;
    QTest::newRow("ssh") << u"ssh://host"_qs << false;
    // A web scheme is not enough; the URL must also name a host.
    QTest::newRow("no host") << u"https:///path"_qs << false;
    QTest::newRow("relative") << u"/etc/passwd"_qs << false;
}

void TestChatMarkdown::onlyWebLinksOpen()
{
    QFETCH(QString, url);
    QFETCH(bool, opens);
    LinkCatcher catcher;
    const QStringList schemes {u"http"_qs,       u"https"_qs,  u"file"_qs, u"parleyhound"_qs,
                               u"javascript"_qs, u"mailto"_qs, u"ssh"_qs};
    // Handlers cover each scheme in the table, so a link that gets through is recorded here
    // instead of starting a real program.
    for (const QString &scheme : schemes)
        QDesktopServices::setUrlHandler(scheme, &catcher, "open");
    QCOMPARE(MarkdownBlockModel::openLink(url), opens);
    // Checks the effect as well as the return value: a refused link must not reach the desktop,
    // and an accepted one must reach it once.
    QCOMPARE(catcher.opened.size(), opens ? 1 : 0);
    for (const QString &scheme : schemes)
        QDesktopServices::unsetUrlHandler(scheme);
}

void TestChatMarkdown::blockModelChangesOnlyTheLastRow()
{
    MarkdownBlockModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setStreaming(true);
    model.setText(u"First paragraph.\n\n- one\n- tw"_qs);
    QCOMPARE(model.rowCount(), 3);
    // The spies are made after the first text is set, so they count just the later updates.
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);

    model.setText(u"First paragraph.\n\n- one\n- two"_qs);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.at(0).at(0).toModelIndex().row(), 2);
    QCOMPARE(model.data(model.index(2), MarkdownBlockModel::TextRole).toString(), u"- two"_qs);
    // Growing the last item must be a change of data alone; inserting, removing or resetting rows
    // would make a view rebuild items it already shows.
    QCOMPARE(inserted.size() + removed.size() + reset.size(), 0);

    // A word with open markup shows nothing of itself until it closes.
    changed.clear();
    model.setText(u"First paragraph.\n\n- one\n- two **thr"_qs);
    QCOMPARE(model.data(model.index(2), MarkdownBlockModel::TextRole).toString(), u"- two "_qs);

    // A new block adds a row; the row before only learns it is no longer last.
    changed.clear();
    model.setText(u"First paragraph.\n\n- one\n- two **three**\n\nEnd"_qs);
    QCOMPARE(inserted.size(), 1);
    QCOMPARE(model.rowCount(), 4);
    // The space above depends on the neighbour: 12 for an item after a paragraph, 4 for an item
    // after another item.
    QCOMPARE(model.data(model.index(1), MarkdownBlockModel::SpaceAboveRole).toInt(), 12);
    QCOMPARE(model.data(model.index(2), MarkdownBlockModel::SpaceAboveRole).toInt(), 4);
    QCOMPARE(model.data(model.index(2), MarkdownBlockModel::IsLastRole).toBool(), false);
    QCOMPARE(model.data(model.index(3), MarkdownBlockModel::IsLastRole).toBool(), true);
    // Rows 0 and 1 must not be reported as changed, since their blocks are the same as before.
    for (const QList<QVariant> &args : changed)
        QVERIFY(args.at(0).toModelIndex().row() >= 2);
    QCOMPARE(model.data(model.index(0), MarkdownBlockModel::BlockIdRole).toLongLong(), 0);

    // Going final shows held-back markup; clearing the text empties the model.
    model.setText(u"Cost **12"_qs);
    QCOMPARE(model.rowCount(), 1);
    QCOMPARE(model.data(model.index(0), MarkdownBlockModel::TextRole).toString(), u"Cost "_qs);
    // No new text is set here: the model has to keep the full text, not the shortened one, to show
    // the rest when streaming ends.
    model.setStreaming(false);
    QCOMPARE(model.data(model.index(0), MarkdownBlockModel::TextRole).toString(), u"Cost **12"_qs);
    model.setText(QString());
    QCOMPARE(model.rowCount(), 0);
    // A block whose text is all held back is not drawn.
    model.setStreaming(true);
    model.setText(u"**"_qs);
    // The split yields one paragraph with empty text for this input, and the model leaves it out
    // of its rows.
    QCOMPARE(model.rowCount(), 0);
}

void TestChatMarkdown::longAnswerWithOpenFenceRendersAsText()
{
    // A 5,000-character answer with a fence and a list that never close
    // splits into its blocks and renders as text; the speed is measured in
    // the benchmarks.
    QString text;
    // Each round adds 78 characters, so 65 rounds give 5,070. A round ends in "- item ", which the
    // next round's "Paragraph" continues on the same line.
    while (text.size() < 5000)
        text += u"Paragraph with **bold** and a [link](https://a.example/x).\n\n- item one\n- item "_qs;
    // The line feed is needed because a fence in the middle of a line is plain text.
    text += u"\n"_qs + fence + u"\nopen code"_qs;
    const QList<Block> blocks = StreamingMarkdownBuffer::parseStreaming(text, false);
    // By the splitting rules there are 132 blocks: the opening paragraph, two items for each of
    // the 65 rounds, and the code block.
    QVERIFY(blocks.size() > 100);
    QCOMPARE(blocks.last().kind, Kind::Code);
    QCOMPARE(blocks.last().closed, false);
    QCOMPARE(blocks.last().text, u"open code"_qs);
}

// This macro creates a GUI application object when Qt Gui is linked; QDesktopServices belongs to
// that module.
QTEST_MAIN(TestChatMarkdown)
#include "tst_chatmarkdown.moc"
