#include "chat/ChatHistoryStore.h"
#include "chat/ChatQuitGuard.h"
#include "chat/ChatThreadListModel.h"
#include "core/Clock.h"
#include "platform/Folders.h"
#include "shell/QuitGuards.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

using namespace ph;
using namespace ph::chat;
using records::ChatStoredTurn;
using records::ChatThread;

namespace {

ChatStoredTurn turn(ChatStoredTurn::Role role, const QString &text)
{
    return {QUuid::createUuid(), role, text, {}, false, false};
}

ChatThread makeThread(const QString &title, const QDateTime &at)
{
    ChatThread t = ChatThread::blank(at);
    t.title = title;
    t.turns = {turn(ChatStoredTurn::Role::User, title + QStringLiteral(" question"))};
    return t;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QStringList titles(const QList<ChatThread> &threads)
{
    QStringList list;
    for (const ChatThread &t : threads)
        list << t.title;
    return list;
}

} // namespace

class ChatHistoryTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;
    ManualClock m_clock {QDateTime(QDate(2026, 3, 2), QTime(9, 0), QTimeZone::utc())};

    QString folder() const { return m_home.path() + QStringLiteral("/Parleyhound/ChatThreads"); }

private slots:
    void init()
    {
        QVERIFY(m_home.isValid());
        QDir(m_home.path()).removeRecursively();
        QDir().mkpath(m_home.path());
        qputenv("XDG_DATA_HOME", m_home.path().toUtf8());
    }

    void savesAndTitles()
    {
        ChatHistoryStore store(std::nullopt, &m_clock);
        ChatThreadListModel model(store);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(store.directory(), folder());
        QCOMPARE(QFileInfo(folder()).permissions() & 0x0777,
                 QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
        QVERIFY(store.threads().isEmpty());

        m_clock.advance(std::chrono::minutes(1));
        store.saveActiveThread({turn(ChatStoredTurn::Role::User, "what is the plan for the pricing review next week"),
                                turn(ChatStoredTurn::Role::Assistant, "The plan")},
                               QStringLiteral("draft"));
        QCOMPARE(store.threads().size(), 1);
        const ChatThread saved = store.threads().front();
        QCOMPARE(saved.title, QStringLiteral("Plan Pricing Review Next"));
        QCOMPARE(store.activeThread(), saved);
        QCOMPARE(saved.updatedAt, m_clock.now());
        const QFileInfo file(store.filePath(saved.id));
        QVERIFY(file.exists());
        QCOMPARE(file.fileName(), ChatThread::idText(saved.id) + QStringLiteral(".json"));
        QCOMPARE(file.permissions() & 0x0777, QFileDevice::ReadUser | QFileDevice::WriteUser);
        QCOMPARE(model.rowCount(), 1);
        QCOMPARE(model.data(model.index(0), ChatThreadListModel::TitleRole), QVariant(saved.title));
        QCOMPARE(model.data(model.index(0), ChatThreadListModel::IsActiveRole), QVariant(true));

        // A rename stays through later saves; a blank one changes nothing.
        store.renameThread(saved.id, QStringLiteral("  Pricing  "));
        QCOMPARE(store.activeThread().title, QStringLiteral("Pricing"));
        QCOMPARE(store.activeThread().updatedAt, saved.updatedAt);
        store.renameThread(saved.id, QStringLiteral("   "));
        store.saveActiveThread(store.activeThread().turns, QString());
        QCOMPARE(store.activeThread().title, QStringLiteral("Pricing"));

        // A new conversation of answers only: no title, still saved.
        store.stashActiveDraft();
        store.setActiveThread(ChatThread::blank(m_clock.now()));
        m_clock.advance(std::chrono::minutes(1));
        store.saveActiveThread({turn(ChatStoredTurn::Role::Assistant, "Hello")}, QString());
        QCOMPARE(titles(store.threads()), (QStringList {QString(), "Pricing"}));
        QCOMPARE(model.data(model.index(0), ChatThreadListModel::TitleRole), QVariant(QStringLiteral("New chat")));

        // What the next start reads back.
        ChatHistoryStore reread(std::nullopt, &m_clock);
        QCOMPARE(reread.threads(), store.threads());
        QCOMPARE(reread.skippedAtLoad(), 0);
        QVERIFY(reread.activeThread().turns.isEmpty());
        QVERIFY(!reread.threads().contains(reread.activeThread()));
    }

    // A thread is read only from the file named after its id; other files
    // are left alone and counted.
    void badFiles()
    {
        const QDateTime t = m_clock.now();
        const ChatThread good = makeThread(QStringLiteral("Good"), t);
        const ChatThread other = makeThread(QStringLiteral("Other"), t.addSecs(60));
        QVERIFY(platform::Folders::ensurePrivateDirectory(folder()));
        const QString dir = folder() + u'/';
        QVERIFY(writeFile(dir + ChatThread::idText(good.id) + ".json", good.toFileBytes()));
        // "<A>.json" holding thread B.
        const QString misnamed = dir + ChatThread::idText(QUuid::createUuid()) + ".json";
        QVERIFY(writeFile(misnamed, other.toFileBytes()));
        const ChatThread upper = makeThread(QStringLiteral("Upper"), t);
        QVERIFY(writeFile(dir + ChatThread::idText(upper.id) + ".JSON", upper.toFileBytes()));
        Json noFraction = makeThread(QStringLiteral("Seconds"), t).toJson();
        noFraction["createdAt"] = "2026-03-02T09:00:00Z";
        QVERIFY(writeFile(dir + QString::fromStdString(noFraction["id"].get<std::string>()) + ".json",
                          json::dumpPretty(noFraction)));
        QVERIFY(writeFile(dir + ChatThread::idText(QUuid::createUuid()) + ".json", "{\"id\":"));
        QVERIFY(writeFile(dir + "notes.txt", "not a thread"));

        ChatHistoryStore store(std::nullopt, &m_clock);
        QCOMPARE(titles(store.threads()), QStringList {"Good"});
        QCOMPARE(store.skippedAtLoad(), 4);
        // Nothing repaired or removed.
        QVERIFY(QFile::exists(misnamed));

        // Thread B's own file is the only one a delete of B removes, and it
        // does not come back.
        store.seed({good, other});
        store.deleteThread(other.id);
        ChatHistoryStore again(std::nullopt, &m_clock);
        QCOMPARE(titles(again.threads()), QStringList {"Good"});
    }

    void listOperations()
    {
        ChatHistoryStore store(std::nullopt, &m_clock);
        ChatThreadListModel model(store);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        const QDateTime t = m_clock.now();
        ChatThread a = makeThread(QStringLiteral("Alpha renewal"), t);
        ChatThread b = makeThread(QStringLiteral("Beta"), t);
        a.id = QUuid::fromString(QStringLiteral("{00000000-0000-0000-0000-00000000000A}"));
        b.id = QUuid::fromString(QStringLiteral("{00000000-0000-0000-0000-00000000000B}"));
        b.turns.append(turn(ChatStoredTurn::Role::Assistant, "About the RENEWAL"));
        b.draft = QStringLiteral("b draft");
        ChatThread c = makeThread(QStringLiteral("Gamma"), t.addSecs(-60));
        QVERIFY(store.save(a) && store.save(c) && store.save(b));
        // Equal times: the greater id first.
        QCOMPARE(titles(store.threads()), (QStringList {"Beta", "Alpha renewal", "Gamma"}));
        QCOMPARE(model.rowCount(), 3);

        QCOMPARE(titles(store.search(QStringLiteral("   "))), titles(store.threads()));
        QCOMPARE(titles(store.search(QStringLiteral(" RENEWAL "))), (QStringList {"Beta", "Alpha renewal"}));
        model.setQuery(QStringLiteral("gamma"));
        QCOMPARE(model.rowCount(), 1);
        model.setQuery(QString());
        QCOMPARE(model.rowCount(), 3);

        // Selecting keeps the draft of the thread left in the list.
        store.selectThread(a.id);
        ChatThread active = store.activeThread();
        active.draft = QStringLiteral("unsent");
        store.setActiveThread(active);
        model.select(ChatThread::idText(b.id));
        QCOMPARE(store.activeThread().draft, QStringLiteral("b draft"));
        QCOMPARE(store.threads().at(1).draft, QStringLiteral("unsent"));
        QCOMPARE(model.data(model.index(0), ChatThreadListModel::IsActiveRole), QVariant(true));

        // A save moves the thread to the top; renaming keeps its place.
        m_clock.advance(std::chrono::minutes(5));
        store.selectThread(c.id);
        store.saveActiveThread(store.activeThread().turns, QString());
        QCOMPARE(titles(store.threads()), (QStringList {"Gamma", "Beta", "Alpha renewal"}));
        model.rename(ChatThread::idText(a.id), QStringLiteral(" Alpha "));
        QCOMPARE(titles(store.threads()), (QStringList {"Gamma", "Beta", "Alpha"}));

        // Deleting the active thread activates the first one left; the last
        // one gone leaves a new blank thread.
        model.remove(ChatThread::idText(c.id));
        QCOMPARE(store.activeThread().id, b.id);
        QVERIFY(!QFile::exists(store.filePath(c.id)));
        store.deleteThread(a.id);
        store.deleteThread(b.id);
        QVERIFY(store.threads().isEmpty());
        QVERIFY(store.activeThread().id != b.id);
        QVERIFY(store.activeThread().turns.isEmpty());
        QCOMPARE(model.rowCount(), 0);

        // Seeding writes nothing.
        store.seed({a, c});
        QCOMPARE(store.activeThread(), a);
        QCOMPARE(model.rowCount(), 2);
        store.seed({});
        QVERIFY(store.threads().isEmpty());
        QCOMPARE(QDir(folder()).entryList(QDir::Files), QStringList());
    }

    // A write or a removal the disk refuses (as root too: a file stands
    // where the folder should be, or a folder where the thread's file should
    // be) keeps the conversation listed, marked unsaved, and says so until a
    // later write or removal works.
    void refusedWritesAndRemovals_data()
    {
        QTest::addColumn<QString>("blocked"); // "folder": the folder is a file; "file": the thread file is a folder
        QTest::addColumn<bool>("deleting"); // the refused operation: a delete (else a save)
        QTest::addColumn<QString>("problem");
        const QString save = QStringLiteral("Couldn't save this conversation. It stays here until Parleyhound quits.");
        const QString remove = QStringLiteral("Couldn't delete this conversation: its file could not be removed.");
        const QString theFolder = QStringLiteral("folder");
        const QString theFile = QStringLiteral("file");
        QTest::newRow("save into a file for a folder") << theFolder << false << save;
        QTest::newRow("save over a folder") << theFile << false << save;
        QTest::newRow("delete of a folder") << theFile << true << remove;
    }
    void refusedWritesAndRemovals()
    {
        QFETCH(QString, blocked);
        QFETCH(bool, deleting);
        QFETCH(QString, problem);
        QTemporaryDir dir;
        const QString path = dir.path() + QStringLiteral("/threads");
        if (blocked == u"folder")
            QVERIFY(writeFile(path, "a file where the folder should be"));
        ChatHistoryStore store(path, &m_clock);
        ChatThreadListModel model(store);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        const QList<ChatStoredTurn> first {turn(ChatStoredTurn::Role::User, "what did legal say")};
        const QUuid id = store.activeThread().id;
        const QString block = store.filePath(id) + QStringLiteral("/kept");
        if (deleting)
            QVERIFY(store.saveActiveThread(first, QString()));
        if (blocked == u"file") {
            QFile::remove(store.filePath(id));
            QVERIFY(QDir().mkpath(block));
        }

        const QList<ChatStoredTurn> second = first + QList {turn(ChatStoredTurn::Role::Assistant, "They signed")};
        if (deleting)
            QVERIFY(!store.deleteThread(id));
        else
            QVERIFY(!store.saveActiveThread(second, QString()));
        QCOMPARE(store.problem(), problem);
        // Still listed, with what the user wrote, while the application runs.
        QCOMPARE(store.threads().size(), 1);
        QCOMPARE(store.activeThread().id, id);
        QCOMPARE(store.activeThread().turns, deleting ? first : second);
        QCOMPARE(model.rowCount(), 1);
        QCOMPARE(model.data(model.index(0), ChatThreadListModel::IsSavedRole), QVariant(deleting));
        QCOMPARE(store.isSaved(id), deleting);

        // Once the disk takes it, the sentence goes.
        if (blocked == u"folder")
            QVERIFY(QFile::remove(path));
        else
            QVERIFY(QDir(store.filePath(id)).removeRecursively());
        if (deleting) {
            QVERIFY(store.deleteThread(id));
            QVERIFY(store.threads().isEmpty());
        } else {
            QVERIFY(store.saveActiveThread(second, QString()));
            QCOMPARE(ChatHistoryStore(path, &m_clock).threads().value(0).turns, second);
            QCOMPARE(model.data(model.index(0), ChatThreadListModel::IsSavedRole), QVariant(true));
        }
        QCOMPARE(store.problem(), QString());
    }

    // Quit with a conversation that could not be saved: it is written again
    // first; while that still fails the user is asked, with the folder named,
    // and the application quits only when they choose to lose it. A folder
    // that takes the file by the next Quit lets it quit with nothing lost.
    void quitWithAnUnsavedConversation()
    {
        QTemporaryDir dir;
        const QString path = dir.path() + QStringLiteral("/threads");
        QVERIFY(writeFile(path, "a file where the folder should be"));
        ChatHistoryStore store(path, &m_clock);
        const QList<ChatStoredTurn> turns {turn(ChatStoredTurn::Role::User, "what did legal say")};
        QVERIFY(!store.saveActiveThread(turns, QString()));
        shell::QuitGuards guards(nullptr);
        ChatQuitGuard guard(&store);
        guard.addTo(guards);
        int quits = 0;
        const auto quit = [&] {
            ++quits;
        };

        QVERIFY(!guards.mayQuit(quit));
        QVERIFY(guards.asking());
        QCOMPARE(guards.title(), QStringLiteral("Quit and lose a conversation?"));
        QCOMPARE(guards.message(),
                 QStringLiteral("A conversation in Ask could not be saved to %1. If you quit now, what was not saved "
                                "is lost. Keep Parleyhound open, make room on the disk or let it write to that folder, "
                                "then quit again: it is saved then.")
                     .arg(path));
        QVERIFY(!guards.mayQuit(quit)); // asked once
        guards.keepOpen();
        QVERIFY(!guards.asking());
        QCOMPARE(quits, 0);

        // Asked again at the next Quit; this time the user lets it go.
        QVERIFY(!guards.mayQuit(quit));
        guards.quitAnyway();
        QTRY_COMPARE(quits, 1);
        QVERIFY(guards.mayQuit(quit));
        QVERIFY(!store.isSaved(store.activeThread().id));

        // The folder takes the file: Quit writes it and goes on.
        QVERIFY(QFile::remove(path));
        QVERIFY(guards.mayQuit(quit));
        QVERIFY(!guards.asking());
        QVERIFY(store.isSaved(store.activeThread().id));
        QCOMPARE(ChatHistoryStore(path, &m_clock).threads().value(0).turns, turns);
    }
};

QTEST_GUILESS_MAIN(ChatHistoryTest)
#include "tst_chathistory.moc"
