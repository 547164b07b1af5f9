// The upload of a knowledge file against the development backend: the form
// in its quotings, the multipart body (names that would break its headers),
// the checks before anything is sent, every failing step cleaning up its
// record, and logs without a name, a form or a field.

#include "knowledge/KnowledgeFixture.h"
#include "knowledge/KnowledgeUploader.h"
#include "knowledge/UploadForm.h"
#include "support/LogRecorder.h"

#include <QFile>
#include <QTemporaryDir>

using namespace ph;
using namespace ph::knowledge;
using devserver::KnowledgeRoutes;

// QTest::addColumn and QFETCH carry the enum inside a QVariant, which needs this declaration. It
// stands at global scope, ahead of the class whose table uses it.
Q_DECLARE_METATYPE(KnowledgeRoutes::FormQuotes)

class TestKnowledgeUpload : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    // Writes the bytes and, for a size of 0 or more, cuts or grows the file to exactly that size;
    // the default of -1 keeps the bytes as they are. The file closes when the function returns, so
    // the caller gets a path whose content is complete.
    QString writeFile(const QString &name, const QByteArray &bytes, qint64 size = -1)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        // QVERIFY does a bare return, which a function with a return value can't use, so a failure
        // here ends the program instead.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            qFatal("cannot write the test file");
        file.write(bytes);
        // Growing fills with zero bytes, which makes a file at the size limit without building its
        // content in memory.
        if (size >= 0)
            file.resize(size);
        return path;
    }

    // Turns the callback upload into a plain call: it runs the event loop until the result arrives
    // and returns it. The callback writes to a local, so the function must not return normally
    // before the callback has run. The context is declared after the result and is therefore
    // destroyed before it.
    static KnowledgeUploader::Result upload(test::KnowledgeRig &rig, const QString &path)
    {
        std::optional<KnowledgeUploader::Result> result;
        QObject context;
        KnowledgeUploader::upload(rig.client(), path, &context,
                                  [&](const KnowledgeUploader::Result &r) { result = r; });
        // The wait keeps events flowing, without which the callback could not arrive.
        if (!QTest::qWaitFor([&] { return result.has_value(); }, test::kWaitMs))
            qFatal("the upload did not end");
        return *result;
    }

private slots:
    void formQuotings_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("parses");
        QTest::addColumn<QString>("key");

        QTest::newRow("double quotes") << R"({"url":"https://s.example/b","fields":{"key":"a/b.pdf"}})" << true
                                       << "a/b.pdf";
        // Not valid JSON, yet the same form as the row above; the parser has to give the same url
        // and key for both.
        QTest::newRow("single quotes") << R"({'url': 'https://s.example/b', 'fields': {'key': 'a/b.pdf'}})" << true
                                       << "a/b.pdf";
        // Guards against turning single quotes into double ones without looking: done to this
        // text, the value would end after "Bob" and the form would no longer parse.
        QTest::newRow("apostrophe in a value")
            << R"({"url":"https://s.example/b","fields":{"key":"Bob's notes.pdf"}})" << true << "Bob's notes.pdf";
        QTest::newRow("not an object") << R"(["https://s.example/b"])" << false << "";
        // The empty field list is not what fails here: the url is a bare word, and a form is
        // refused when its url is unusable.
        QTest::newRow("url not a URL") << R"({"url":"nothing","fields":{}})" << false << "";
        // A number is not turned into the text "1"; the whole form is refused.
        QTest::newRow("field not text") << R"({"url":"https://s.example/b","fields":{"key":1}})" << false << "";
        QTest::newRow("no fields") << R"({"url":"https://s.example/b"})" << false << "";
    }
    void formQuotings()
    {
        QFETCH(QString, text);
        QFETCH(bool, parses);
        QFETCH(QString, key);
        const auto form = parseUploadForm(text);
        QCOMPARE(form.has_value(), parses);
        // A refused form is an empty optional and must not be dereferenced.
        if (parses) {
            QCOMPARE(form->url, QUrl(QStringLiteral("https://s.example/b")));
            // The fields are an ordered list of pairs. value(0) gives an empty pair for an empty
            // list, so a lost field shows as a failed comparison and not as a crash.
            QCOMPARE(form->fields.value(0).second, key);
        }
    }

    void dispositionEscapes()
    {
        // The quote becomes %22, the carriage return %0D and the line feed %0A. Left as they are,
        // the quote would end the filename early and the line break would start a header of its
        // own.
        QCOMPARE(fileDisposition(QStringLiteral("a\"b\r\nc.pdf")),
                 QByteArray(R"(form-data; name="file"; filename="a%22b%0D%0Ac.pdf")"));
        QCOMPARE(fieldDisposition(QStringLiteral("x-amz-meta\"")), QByteArray(R"(form-data; name="x-amz-meta%22")"));
        // Letters outside ASCII stay as UTF-8 and are not percent-encoded: the ü is the two bytes
        // c3 bc. The blank stays a blank too.
        QCOMPARE(fileDisposition(QStringLiteral("Angebot Müller.pdf")),
                 QByteArray("form-data; name=\"file\"; filename=\"Angebot M\xc3\xbcller.pdf\""));
    }

    // Each file through the whole upload: what reached the storage service,
    // the requests in order, what the list holds afterwards.
    void uploads_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<KnowledgeRoutes::FormQuotes>("quotes");
        // 0 stands in the rows where the create step is to succeed; the same goes for markStatus.
        // The storage status is spelled out in every row.
        QTest::addColumn<int>("createStatus");
        QTest::addColumn<int>("storageStatus");
        QTest::addColumn<int>("markStatus");
        QTest::addColumn<QString>("outcome"); // "" on success, else the start of the line
        QTest::addColumn<QStringList>("requests");

        // The record's id can be written out because each row gets its own backend, whose first
        // record is k-1.
        const QStringList whole {"POST /api/knowledge/", "POST /storage/knowledge/", "PATCH /api/knowledge/k-1/"};
        // A refused storage step skips the PATCH and goes straight to deleting the record.
        const QStringList cleanedAfterStorage {"POST /api/knowledge/", "POST /storage/knowledge/",
                                               "DELETE /api/knowledge/k-1/"};
        using Q = KnowledgeRoutes::FormQuotes;
        // This row and the next two answer the storage step with 204, 201 and 200, so success must
        // not hang on one particular 2xx status.
        QTest::newRow("plain") << "notes.txt" << qint64(64) << Q::Double << 0 << 204 << 0 << "" << whole;
        QTest::newRow("single-quoted form") << "notes.txt" << qint64(64) << Q::Single << 0 << 201 << 0 << "" << whole;
        QTest::newRow("form value with an apostrophe")
            << "Bob's notes.txt" << qint64(64) << Q::DoubleWithApostrophe << 0 << 200 << 0 << "" << whole;
        QTest::newRow("quote in the name")
            << "say \"hi\".txt" << qint64(64) << Q::Double << 0 << 204 << 0 << "" << whole;
        QTest::newRow("line break in the name")
            << "two\r\nX-Injected: yes.txt" << qint64(64) << Q::Double << 0 << 204 << 0 << "" << whole;
        QTest::newRow("non-ASCII name") << "Angebot Müller 東京.txt" << qint64(64) << Q::Double << 0 << 204 << 0 << ""
                                        << whole;
        // The limit is inclusive: exactly kMaxBytes goes through all three requests, one byte more
        // is refused before the first.
        QTest::newRow("at the limit") << "big.txt" << KnowledgeUploader::kMaxBytes << Q::Double << 0 << 204 << 0 << ""
                                      << whole;
        QTest::newRow("one byte over") << "big.txt" << KnowledgeUploader::kMaxBytes + 1 << Q::Double << 0 << 204 << 0
                                       << "“big.txt” is over 25 MB." << QStringList();
        QTest::newRow("empty") << "empty.txt" << qint64(0) << Q::Double << 0 << 204 << 0 << "“empty.txt” is empty."
                               << QStringList();
        // The bytes are the same as in the notes.txt rows, so the refusal can rest on nothing but
        // the name.
        QTest::newRow("another type") << "slides.docx" << qint64(64) << Q::Double << 0 << 204 << 0
                                      << "Only PDF and text files" << QStringList();
        // No record came into being, so there is nothing to delete and the list ends after one
        // request.
        QTest::newRow("create refused") << "notes.txt" << qint64(64) << Q::Double << 500 << 204 << 0
                                        << "Couldn't upload “notes.txt”." << QStringList {"POST /api/knowledge/"};
        QTest::newRow("storage refuses") << "notes.txt" << qint64(64) << Q::Double << 0 << 403 << 0
                                         << "Couldn't upload “notes.txt”." << cleanedAfterStorage;
        // The storage service already has the file at this point, but a record that could not be
        // marked still counts as a failed upload and is deleted.
        QTest::newRow("mark refused") << "notes.txt" << qint64(64) << Q::Double << 0 << 204 << 500
                                      << "Couldn't upload “notes.txt”."
                                      << QStringList {"POST /api/knowledge/", "POST /storage/knowledge/",
                                                      "PATCH /api/knowledge/k-1/", "DELETE /api/knowledge/k-1/"};
    }
    void uploads()
    {
        QFETCH(QString, name);
        QFETCH(qint64, size);
        QFETCH(KnowledgeRoutes::FormQuotes, quotes);
        QFETCH(int, createStatus);
        QFETCH(int, storageStatus);
        QFETCH(int, markStatus);
        QFETCH(QString, outcome);
        QFETCH(QStringList, requests);

        test::KnowledgeRig rig;
        // The answers have to be set before the upload starts, as its requests follow one another
        // without the test stepping in.
        rig.knowledge().setFormQuotes(quotes);
        rig.knowledge().setCreateStatus(createStatus);
        rig.knowledge().setStorageStatus(storageStatus);
        rig.knowledge().setMarkStatus(markStatus);
        // 30 characters and 33 times x make 63 bytes. For a size of 64, writeFile writes all 63
        // and adds one zero byte; for a size of 0, left() passes on nothing.
        const QByteArray content = "The pricing sheet: Bob's plan\n" + QByteArray(33, 'x');
        const QString path = writeFile(name, content.left(std::min<qint64>(size, content.size())), size);

        // Created before the upload, so that the recorder is in place for the first line it logs.
        test::LogRecorder logs;
        const auto result = upload(rig, path);
        // Compares the whole list, so a request too many, a missing one or a changed order fails
        // the row.
        QCOMPARE(rig.knowledgeRequests(), requests);
        if (outcome.isEmpty()) {
            // error() is asked for only when there is one: QVERIFY2 may work out its message even
            // when the check passes.
            QVERIFY2(result.ok(), qPrintable(result.ok() ? QString() : result.error()));
            QCOMPARE(result->knowledgeUuid, QStringLiteral("k-1"));
            QCOMPARE(result->fileName, QStringList {name});
            QCOMPARE(rig.knowledge().files().size(), size_t(1));
            // Looks at the backend's own record, since the client's result alone would not show
            // that the mark arrived.
            QVERIFY(rig.knowledge().files()[0]["is_uploaded"].get<bool>());
        } else {
            QVERIFY(!result.ok());
            QVERIFY2(result.error().startsWith(outcome), qPrintable(result.error()));
            // Nothing stays listed after a failure.
            QVERIFY(rig.knowledge().files().empty());
        }

        const auto posts = rig.server.requestsTo(QString::fromLatin1(KnowledgeRoutes::kStoragePath));
        if (requests.contains(u"POST /storage/knowledge/")) {
            QCOMPARE(posts.size(), 1);
            const devserver::Request &post = posts.first();
            // The storage service is a different receiver from the API; the user's authorization
            // must not travel there.
            QVERIFY(post.header("authorization").isEmpty());
            const QByteArray type = post.header("content-type");
            QVERIFY2(type.startsWith("multipart/form-data; boundary=Boundary-"), type.constData());
            const QByteArray boundary = type.mid(type.indexOf('=') + 1);
            // "Boundary-" has 9 characters and a UUID with its hyphens 36, so the boundary is 45
            // long. The next check wants the UUID part in capitals.
            QCOMPARE(boundary.size(), qsizetype(9 + 36));
            QCOMPARE(boundary.mid(9), boundary.mid(9).toUpper());
            const QByteArray &body = post.body;
            // The file part comes last, its bytes unchanged, then the closing line.
            const QByteArray fileHead = "--" + boundary + "\r\nContent-Disposition: " + fileDisposition(name)
                + "\r\nContent-Type: application/octet-stream\r\n\r\n";
            // The head is rebuilt with the same fileDisposition the uploader's escapes are tested
            // with. An index of 0 would mean that the file came before the form's fields, and -1
            // that it is missing; both fail the check below.
            const qsizetype fileAt = body.indexOf(fileHead);
            QVERIFY2(fileAt > 0, body.left(400).constData());
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            // Compares everything after the head up to the body's end, which proves at once that
            // the bytes are unchanged and that no part follows the file.
            QVERIFY(body.mid(fileAt + fileHead.size()) == file.readAll() + "\r\n--" + boundary + "--\r\n");
            QVERIFY(body.startsWith("--" + boundary + "\r\nContent-Disposition: form-data; name=\"key\"\r\n"));
            // The blank line before the value shows that it stands as a part's content and not in
            // a header.
            QVERIFY(body.contains("\r\n\r\nknowledge/k-1/upload\r\n"));
            // No header of the body's own beyond the ones the form writes.
            QVERIFY(!body.contains("\r\nX-Injected"));
            if (quotes == KnowledgeRoutes::FormQuotes::DoubleWithApostrophe)
                QVERIFY(body.contains("\r\n\r\nBob's notes\r\n"));
        } else {
            QVERIFY(posts.isEmpty());
        }

        // The log names hosts, counts and uuids only.
        const QString all = logs.lines().join(u'\n');
        // The name is looked for as a whole. "Bob's" is also in the content written for the rows
        // that aren't empty, so a logged piece of the file would be noticed as well.
        for (const QString &secret :
             {name, QStringLiteral("cG9saWN5"), QStringLiteral("c2lnbmF0dXJl"), QStringLiteral("knowledge/k-1/upload"),
              QStringLiteral("storage/knowledge"), QStringLiteral("Bob's")}) {
            QVERIFY2(!all.contains(secret), qPrintable(secret));
        }
    }

    // The storage listener that drops bodies (for uploads of many megabytes)
    // still answers as the storage service does: whole bodies counted, a
    // refusal cleaning up, nothing recorded.
    void storageDroppingBodies()
    {
        test::KnowledgeRig rig;
        QVERIFY(rig.knowledge().discardStorageBodies());
        const QString path = writeFile(QStringLiteral("notes.txt"), "notes", 300'000);
        QVERIFY(upload(rig, path).ok());
        // More than the file's 300,000 bytes, because the part heads, the form's fields and the
        // closing line are counted too.
        QVERIFY(rig.knowledge().discardedStorageBytes() > 300'000);
        QVERIFY(rig.server.requestsTo(QString::fromLatin1(KnowledgeRoutes::kStoragePath)).isEmpty());
        rig.knowledge().setStorageStatus(403);
        QVERIFY(!upload(rig, path).ok());
        // The first upload took k-1, so the refused second one is k-2. Its deletion leaves the
        // first record as the one file in the list.
        QCOMPARE(rig.knowledgeRequests().last(), QStringLiteral("DELETE /api/knowledge/k-2/"));
        QCOMPARE(rig.knowledge().files().size(), size_t(1));
    }

    // The storage service's answer is a short document: a 2xx answer past
    // its bound is no success, and the record that got no file is deleted.
    void storageAnswerPastItsBound()
    {
        test::KnowledgeRig rig;
        // A queued answer takes the place of the route's own. The status is 200 and the body 2 MiB
        // of blanks, so the size alone has to make the upload fail.
        rig.server.enqueue("POST", QString::fromLatin1(KnowledgeRoutes::kStoragePath),
                           devserver::Reply::json(200, QByteArray(2 * 1024 * 1024, ' ')));
        const auto result = upload(rig, writeFile(QStringLiteral("notes.txt"), "notes"));
        QVERIFY(!result.ok());
        QCOMPARE(result.error(), QStringLiteral("Couldn't upload “notes.txt”."));
        QCOMPARE(rig.knowledgeRequests(),
                 (QStringList {"POST /api/knowledge/", "POST /storage/knowledge/", "DELETE /api/knowledge/k-1/"}));
        QVERIFY(rig.knowledge().files().empty());
    }

    // The caller went away: the upload still ends on the backend, and its
    // result lands nowhere.
    void callerGoneMidway()
    {
        test::KnowledgeRig rig;
        // The 200 ms delay keeps the storage step open while the context below goes out of scope.
        rig.server.enqueue("POST", QString::fromLatin1(KnowledgeRoutes::kStoragePath),
                           devserver::Reply {204, {}, {}, std::chrono::milliseconds(200)});
        const QString path = writeFile(QStringLiteral("late.txt"), "late");
        // Lives outside the inner block, so the callback's reference would still be valid if it
        // were called late.
        bool called = false;
        {
            QObject context;
            KnowledgeUploader::upload(rig.client(), path, &context, [&](const auto &) { called = true; });
            // Leaves the block once the create request has been received, so the upload is under
            // way when its context dies.
            QTRY_COMPARE_WITH_TIMEOUT(rig.server.requestsTo(QStringLiteral("/api/knowledge/")).size(), 1,
                                      test::kWaitMs);
        }
        // A request to the record's own path is the step after storage; its arrival shows that the
        // upload went on without a caller.
        QTRY_COMPARE_WITH_TIMEOUT(rig.server.requestsTo(QStringLiteral("/api/knowledge/k-1/")).size(), 1,
                                  test::kWaitMs);
        // Gives a callback that should not come the time to come; checking at once would prove
        // little.
        QTest::qWait(50);
        QVERIFY(!called);
    }
};

// Runs with a core application: an event loop for the network, no window system. The moc file is
// included below because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestKnowledgeUpload)
#include "tst_knowledgeupload.moc"
