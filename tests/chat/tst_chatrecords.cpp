/*
 * Checks how chat data changes form: stream frames and answers read from JSON, requests and
 * context blocks written to it, threads saved to file bytes and read back. It also covers the pure
 * helpers around them: the paced release of streamed text, the history sent with a question,
 * thread titles and the order of threads. No server or clock is involved; each test builds its
 * input in memory and compares the result. Methods ending in _data fill the table of rows that Qt
 * Test runs through the method of the same name without the suffix. Stream frames are read
 * leniently, while answers and stored threads are refused on a wrong or missing field, and the
 * tables hold both sides of that difference.
 */
#include "chat/ChatStreamService.h"
#include "chat/ChatTurn.h"
#include "records/Chat.h"

#include <QTest>
#include <QTimeZone>

using namespace ph;
using namespace ph::records;
using Frame = ChatStreamFrame;
using Kind = ChatStreamFrameReading::Kind;

// Test columns carry their values by metatype, so an optional frame needs one before it can be a
// column. The macro has to stand outside any namespace and after the full type is known.
Q_DECLARE_METATYPE(std::optional<ph::records::ChatStreamFrame>)

class ChatRecordsTest : public QObject
{
    Q_OBJECT

private slots:
    // A row with Kind::Frame carries the expected frame; the other kinds carry an empty optional.
    // The kind travels as an int so that the enum needs no metatype of its own.
    void frames_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("kind");
        QTest::addColumn<std::optional<Frame>>("frame");
        // Qt Test checks the streamed type against the column's type at run time, so a bare Status
        // or Delta would not do. This wraps it in Frame and then in the optional.
        const auto frame = [](auto value) {
            return std::optional(Frame {value});
        };
        const int ok = int(Kind::Frame);
        QTest::newRow("status text") << QByteArray(R"({"type":"status","status":"Reading"})") << ok
                                     << frame(Frame::Status {"Reading"});
        // A field of the wrong type counts as absent: the number in message is passed over and
        // status supplies the text.
        QTest::newRow("status number message") << QByteArray(R"({"type":"status","message":3,"status":"Reading"})")
                                               << ok << frame(Frame::Status {"Reading"});
        QTest::newRow("status empty") << QByteArray(R"({"type":"status"})") << ok << frame(Frame::Status {});
        // With both keys present text is taken and delta ignored; the next row shows delta used
        // when it stands alone.
        QTest::newRow("delta text wins") << QByteArray(R"({"type":"delta","text":"a","delta":"b"})") << ok
                                         << frame(Frame::Delta {"a"});
        QTest::newRow("delta only") << QByteArray(R"({"type":"delta","delta":"b"})") << ok << frame(Frame::Delta {"b"});
        // One citation that is not a string drops the whole list: ["a",1] gives no citations, not
        // ["a"]. The frame still ends the answer.
        QTest::newRow("response.done mixed citations")
            << QByteArray(R"({"type":"response.done","citations":["a",1]})") << ok << frame(Frame::Complete {});
        QTest::newRow("done grounded") << QByteArray(R"({"type":"done","grounded":true,"asks_remaining":4})") << ok
                                       << frame(Frame::Complete {{}, true, 4});
        // A count must be a whole number. 4.5 leaves the remaining asks unset instead of being
        // rounded to 4, and the frame is still Complete.
        QTest::newRow("done fraction") << QByteArray(R"({"type":"done","asks_remaining":4.5})") << ok
                                       << frame(Frame::Complete {});
        QTest::newRow("complete citations") << QByteArray(R"({"type":"complete","citations":["local:a"]})") << ok
                                            << frame(Frame::Complete {{"local:a"}, false, std::nullopt});
        // Without a message the user gets a fixed sentence, and the code is kept beside it.
        QTest::newRow("error code only") << QByteArray(R"({"type":"error","code":"E1"})") << ok
                                         << frame(Frame::Error {"Something went wrong.", QStringLiteral("E1")});
        QTest::newRow("stopped") << QByteArray(R"({"type":"stopped"})") << ok << frame(Frame::Stopped {});
        // Types match by exact case. A string type that is not known gives UnknownType, which the
        // stream can skip; the rows below have no usable type at all and give Malformed.
        QTest::newRow("type case") << QByteArray(R"({"type":"Delta","text":"a"})") << int(Kind::UnknownType)
                                   << std::optional<Frame>();
        QTest::newRow("unknown type") << QByteArray(R"({"type":"ping"})") << int(Kind::UnknownType)
                                      << std::optional<Frame>();
        QTest::newRow("no type") << QByteArray(R"({"text":"a"})") << int(Kind::Malformed) << std::optional<Frame>();
        QTest::newRow("number type") << QByteArray(R"({"type":3})") << int(Kind::Malformed) << std::optional<Frame>();
        // The top level must be an object, even if the list holds one that looks like a frame.
        QTest::newRow("list") << QByteArray(R"([{"type":"delta"}])") << int(Kind::Malformed) << std::optional<Frame>();
        QTest::newRow("not json") << QByteArray("{\"type\":\"delta\"") << int(Kind::Malformed)
                                  << std::optional<Frame>();
    }

    // Both ways in must agree: readChatStreamFrame also tells why there is no frame, while
    // Frame::parse gives just the optional.
    void frames()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, kind);
        QFETCH(std::optional<Frame>, frame);
        const ChatStreamFrameReading reading = readChatStreamFrame(text);
        QCOMPARE(int(reading.kind), kind);
        QCOMPARE(reading.frame, frame);
        QCOMPARE(Frame::parse(text), frame);
    }

    // An answer needs answer and citations with the right types; the other fields may be absent or
    // null, but a wrong type in them refuses the whole answer.
    void answers()
    {
        // The unknown key extra is ignored, and the fields not sent keep their defaults.
        const auto only = decode<ChatAnswer>(QByteArrayView(R"({"answer":"Hi","citations":[],"extra":1})"));
        QVERIFY(only);
        QCOMPARE(*only, (ChatAnswer {QStringLiteral("Hi"), {}, std::nullopt, false, false, std::nullopt}));
        const auto nulls = decode<ChatAnswer>(
            QByteArrayView(R"({"answer":"Hi","citations":["a"],"asks_remaining":null,"grounded":null})"));
        QVERIFY(nulls);
        QCOMPARE(nulls->asksRemaining, std::nullopt);
        // Null reads as not told, which is different from the false checked further down.
        QCOMPARE(nulls->grounded, std::nullopt);
        const auto full = decode<ChatAnswer>(
            QByteArrayView(R"({"answer":"Hi","citations":["a"],"asks_remaining":3,"grounded":false})"));
        QVERIFY(full);
        QCOMPARE(full->asksRemaining, 3);
        // Comparing the optional with false also fails when it is empty, so this proves that the
        // value was set.
        QCOMPARE(full->grounded, false);
        // Each body has a single fault, and the body itself is the failure message. A fraction
        // such as 2.5 refuses the answer here, while the same kind of value in a stream frame is
        // just left unset.
        for (const char *bad : {R"({"answer":"Hi"})", R"({"answer":1,"citations":[]})",
                                R"({"answer":"Hi","citations":[1]})", R"({"answer":"Hi","citations":[],"grounded":1})",
                                R"({"answer":"Hi","citations":[],"asks_remaining":"3"})",
                                R"({"answer":"Hi","citations":[],"asks_remaining":2.5})"})
            QVERIFY2(!decode<ChatAnswer>(QByteArrayView(bad)), bad);
    }

    // Fixes the wire names and shape of a question, of its socket frame and of a context block.
    void requestAndFrames()
    {
        const ChatRequest request {QStringLiteral("q"), QStringLiteral("NONE"), {}, {}, QStringLiteral("Europe/Paris")};
        const Json body = request.toJson();
        // Empty lists are written as [], not left out, so the receiver finds local_context and
        // turns even for a first question without context.
        QVERIFY(body
                == Json::parse(R"({"question":"q","intent":"NONE","local_context":[],"turns":[],)"
                               R"("timezone_name":"Europe/Paris"})"));
        Json frame = request.askFrame();
        QVERIFY(frame["type"] == "ask");
        // With type taken away the frame must equal the plain body, so a field added to one and
        // not the other fails here.
        frame.erase("type");
        QVERIFY(frame == body);
        const ChatContextBlock block {QStringLiteral("local"), QStringLiteral("m1"), QStringLiteral("T"),
                                      QStringLiteral("x")};
        QCOMPARE(ChatContextBlock::fromJson(block.toJson()), block);
        QVERIFY(block.toJson() == Json::parse(R"({"source":"local","source_id":"m1","title":"T","text":"x"})"));
        // A block without text is refused, not read with an empty text.
        QVERIFY(!decode<ChatContextBlock>(Json::parse(R"({"source":"local","source_id":"m1","title":"T"})")));
    }

    // 100 characters waiting are released 24, 21, 18, 16, 14, 7; 14 as 13 and 1;
    // a character of several code points is one and never split.
    void release_data()
    {
        // The steps count characters as the reader sees them, not UTF-16 units.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("steps");
        // The amount shrinks with what is left: 100, then 76, 55, 37, 21 and 7 are waiting before
        // the six steps.
        QTest::newRow("100") << QString(100, u'a') << QList<int> {24, 21, 18, 16, 14, 7};
        QTest::newRow("14") << QString(14, u'a') << QList<int> {13, 1};
        QTest::newRow("4") << QStringLiteral("abcd") << QList<int> {4};
        // The thumb is two code points in four UTF-16 units, and the accent is two code points in
        // two units, yet each must be released as one character.
        const QString thumb = QStringLiteral("\U0001F44D\U0001F3FD");
        const QString accent = QStringLiteral("e\u0301");
        // One thumb, twelve x, one accented e and one thumb make 15 characters: 13 go first and 2
        // are left.
        QTest::newRow("graphemes") << (thumb + QString(12, u'x') + accent + thumb) << QList<int> {13, 2};
    }

    // Drives the accumulator by hand: release() moves text from pendingText to committedText and
    // returns false when nothing is left, which ends the loop.
    void release()
    {
        QFETCH(QString, text);
        QFETCH(QList<int>, steps);
        chat::ChatStreamAccumulator accumulator;
        accumulator.pendingText = text;
        QList<int> released;
        // Holds the committed length of the step before, so that mid(before) is just what this
        // step added.
        qsizetype before = 0;
        while (accumulator.release()) {
            const QString committed = accumulator.committedText;
            QVERIFY(text.startsWith(committed));
            released.append(int(committed.mid(before).toUcs4().size()));
            // Never ends inside a character: the rest starts a new one.
            QVERIFY(committed.size() == text.size() || !text.at(committed.size()).isLowSurrogate());
            // The combining accent must not be cut from its e. The size is tested first because
            // at() has no character at the end of the text.
            QVERIFY(committed.size() == text.size() || text.at(committed.size()) != QChar(0x0301));
            before = committed.size();
        }
        QCOMPARE(accumulator.committedText, text);
        // The released amounts are counted in code points and the table's steps in characters. For
        // the mixed text that is 14 and 4 against 13 and 2, so there just the number of steps can
        // be compared.
        if (QTest::currentDataTag() != QByteArrayLiteral("graphemes"))
            QCOMPARE(released, steps);
        else
            QCOMPARE(released.size(), steps.size());
        // With nothing pending a flush has no change to report.
        QVERIFY(!accumulator.flush());
    }

    // Checks which turns go along with a new question, in what order and how long each may be.
    void history()
    {
        QList<chat::ChatTurn> turns;
        for (int index = 1; index <= 25; ++index)
            turns.append({QUuid::createUuid(), QStringLiteral("q%1").arg(index)});
        // The newest 20 of 25 stay, oldest first: q1 to q5 fall out, leaving q6 to q25.
        QList<ChatTurnPayload> payloads = chat::history(turns, 20);
        QCOMPARE(payloads.size(), 20);
        QCOMPARE(payloads.front().content, QStringLiteral("q6"));
        QCOMPARE(payloads.back().content, QStringLiteral("q25"));

        ChatAnswer long_;
        // The thumb is character number 3000. It must be kept whole although it takes the text to
        // 3003 UTF-16 units, so the limit counts characters; the 2000 b behind it are cut.
        long_.text = QString(2999, u'a') + QStringLiteral("\U0001F44D\U0001F3FD") + QString(2000, u'b');
        const QList<chat::ChatTurn> mixed {{QUuid::createUuid(), QStringLiteral(" \n ")},
                                           {QUuid::createUuid(), QStringLiteral("  first ")},
                                           {QUuid::createUuid(), long_}};
        payloads = chat::history(mixed, 20);
        // The turn of blanks and a line break is dropped, so two of three remain, and the question
        // comes back trimmed. The turn made from a ChatAnswer gets the assistant role.
        QCOMPARE(payloads.size(), 2);
        QCOMPARE(payloads.at(0), (ChatTurnPayload {QStringLiteral("user"), QStringLiteral("first")}));
        QCOMPARE(payloads.at(1).role, QStringLiteral("assistant"));
        QCOMPARE(payloads.at(1).content, QString(2999, u'a') + QStringLiteral("\U0001F44D\U0001F3FD"));
        QVERIFY(chat::history(mixed, 0).isEmpty());
    }

    // An empty expected title stands for no title at all.
    void titles_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("title");
        // Stop words such as what, did, the, about and and are dropped, then the first four words
        // left are capitalised; terms is the fifth and falls away.
        QTest::newRow("buyer") << "what did the buyer say about pricing and renewal terms"
                               << "Buyer Say Pricing Renewal";
        QTest::newRow("plan") << "what is the plan for the pricing review next week"
                              << "Plan Pricing Review Next";
        // When nothing but stop words is left the question's own words are used, still without
        // punctuation. The next row shows that the limit of four holds there too.
        QTest::newRow("stop words only") << "what is it?"
                                         << "What Is It";
        QTest::newRow("how do i") << "how do i do this"
                                  << "How Do I Do";
        QTest::newRow("punctuation") << "?!" << QString();
        // Capitals must work beyond ASCII, and the ß inside a word stays as it is.
        QTest::newRow("accent") << "élan über Straße"
                                << "Élan Über Straße";
    }

    void titles()
    {
        QFETCH(QString, text);
        QFETCH(QString, title);
        const auto made = ChatThread::titleFromText(text);
        QCOMPARE(made.value_or(QString()), title);
        // value_or above makes no title and an empty title look alike; this tells them apart.
        QCOMPARE(made.has_value(), !title.isEmpty());
        // The assistant's turn stands first on purpose: the title has to come from the user's turn
        // behind it, and a list without a user turn gives none.
        const QList<ChatStoredTurn> turns {
            {QUuid::createUuid(), ChatStoredTurn::Role::Assistant, "answer first", {}, false, false},
            {QUuid::createUuid(), ChatStoredTurn::Role::User, text, {}, false, false}};
        QCOMPARE(ChatThread::titleFromTurns(turns), made);
        QCOMPARE(ChatThread::titleFromTurns({turns.front()}), std::nullopt);
    }

    // Writes a thread to file bytes, reads it back, then damages one field at a time.
    void threadFiles()
    {
        // The 123 milliseconds are there so that a lost fraction would show in the file and in the
        // comparison.
        ChatThread thread = ChatThread::blank(QDateTime(QDate(2026, 3, 1), QTime(9, 5, 0, 123), QTimeZone::utc()));
        thread.title = QStringLiteral("Plan");
        // The second turn sets a citation and both flags, so defaults filled in by the reader
        // could not pass for values read.
        thread.turns = {{QUuid::createUuid(), ChatStoredTurn::Role::User, "q", {}, false, false},
                        {QUuid::createUuid(), ChatStoredTurn::Role::Assistant, "a", {"local:m1"}, true, true}};
        thread.draft = QStringLiteral("next");
        const QByteArray bytes = thread.toFileBytes();
        QVERIFY(bytes.contains("\"createdAt\": \"2026-03-01T09:05:00.123Z\""));
        QVERIFY(bytes.contains(ChatThread::idText(thread.id).toUtf8()));
        QVERIFY(bytes.indexOf("\"createdAt\"") < bytes.indexOf("\"draft\""));
        const auto read = decode<ChatThread>(QByteArrayView(bytes));
        QVERIFY(read);
        QCOMPARE(*read, thread);

        Json lower = thread.toJson();
        // Ids are read in lower case too, whatever case the file was written in.
        lower["id"] = ChatThread::idText(thread.id).toLower().toStdString();
        QVERIFY(decode<ChatThread>(lower));
        // Starts from a fresh copy for each call, so a refusal can come just from the one change
        // made.
        const auto broken = [&](auto change) {
            Json value = thread.toJson();
            change(value);
            return !decode<ChatThread>(value);
        };
        // Dates need their fraction of a second; a plain ISO time to the second is refused.
        QVERIFY(broken([](Json &v) { v["createdAt"] = "2026-03-01T09:05:00Z"; }));
        QVERIFY(broken([](Json &v) { v["turns"][0]["role"] = "system"; }));
        QVERIFY(broken([](Json &v) { v.erase("draft"); }));
        QVERIFY(broken([](Json &v) { v["id"] = "not-a-uuid"; }));
        QVERIFY(broken([](Json &v) { v["turns"][1].erase("isStopped"); }));
        const auto noFraction = decode<ChatThread>([&] {
            Json value = thread.toJson();
            value["updatedAt"] = "2026-03-01T09:05:00Z";
            return value;
        }());
        QVERIFY(!noFraction);
        // The error names the value that could not be read, so a bad file can be traced to its
        // field.
        QVERIFY(noFraction.error().contains(QStringLiteral("bad date: 2026-03-01T09:05:00Z")));

        // Saved, loaded and saved again: texts, citations and flags stay; the ids are new.
        QList<chat::ChatTurn> loaded;
        for (const ChatStoredTurn &turn : thread.turns)
            loaded.append(chat::ChatTurn::fromStored(turn));
        QCOMPARE(loaded.size(), 2);
        // Index 1 is the turn with the citation and both flags, the one with something to lose.
        const ChatStoredTurn again = loaded.at(1).stored();
        QVERIFY(again.id != thread.turns.at(1).id);
        QCOMPARE(again.citations, thread.turns.at(1).citations);
        QVERIFY(again.isDecline && again.isStopped);
    }

    // The newer updatedAt comes first, then the newer createdAt, then the higher id. The steps go
    // from the weakest rule to the strongest, each overturning the result before it.
    void recency()
    {
        const QDateTime t(QDate(2026, 3, 1), QTime(9, 0), QTimeZone::utc());
        ChatThread a {QUuid::fromString(QStringLiteral("{00000000-0000-0000-0000-00000000000A}")), {}, t, t, {}, {}};
        // The two threads differ in their id alone, so B goes before A just by the tie-break.
        ChatThread b = a;
        b.id = QUuid::fromString(QStringLiteral("{00000000-0000-0000-0000-00000000000B}"));
        QVERIFY(ChatThread::recencyBefore(b, a));
        a.createdAt = t.addSecs(1);
        QVERIFY(ChatThread::recencyBefore(a, b));
        // The later change outweighs that a was created one second after b.
        b.updatedAt = t.addSecs(5);
        QVERIFY(ChatThread::recencyBefore(b, a));
    }
};

// Nothing here needs a window, so a core application is enough. The .moc include supplies the
// meta-object code of a Q_OBJECT class declared in a .cpp file.
QTEST_GUILESS_MAIN(ChatRecordsTest)
#include "tst_chatrecords.moc"
