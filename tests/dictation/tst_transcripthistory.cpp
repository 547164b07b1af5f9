// The history of dictated texts: a private file of its own (0600) holding the
// newest 100, the old settings value moved into it once, entries that do not
// decode left out, and an unreadable file kept aside before it is replaced.

#include "dictation/TranscriptHistory.h"
#include "platform/UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace ph::dictation;
using ph::platform::UserDefaults;
using Entry = TranscriptHistory::Entry;

namespace {

const QDateTime kDate(QDate(2026, 3, 4), QTime(10, 30), Qt::UTC);

Entry entry(int n, bool withApp = true)
{
    return Entry::make(QStringLiteral("text %1").arg(n),
                       withApp ? std::optional(QStringLiteral("org.gnome.TextEditor")) : std::nullopt,
                       withApp ? std::optional(QStringLiteral("org.gnome.TextEditor")) : std::nullopt,
                       kDate.addSecs(n));
}

} // namespace

class TestTranscriptHistory : public QObject
{
    Q_OBJECT

private slots:
    void init() { QVERIFY(m_dir.isValid()); }

    void firstAppendWritesAPrivateFile()
    {
        const QString path = m_dir.filePath(QStringLiteral("a/Dictation/history.json"));
        TranscriptHistory history(nullptr, path);
        QVERIFY(history.load().isEmpty());
        const Entry first = entry(1, false);
        QVERIFY(history.append(first));
        const QFileDevice::Permissions mode = QFile::permissions(path);
        QVERIFY(mode.testFlags(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        QVERIFY(
            !(mode
              & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther)));
        const QList<Entry> loaded = history.load();
        QCOMPARE(loaded.size(), 1);
        QCOMPARE(loaded.first(), first);
        QCOMPARE(loaded.first().bundleIdentifier, std::nullopt);
        QCOMPARE(loaded.first().date, kDate.addSecs(1));

        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QVERIFY(!bytes.contains("bundleIdentifier"));
        QVERIFY(!bytes.contains('\n'));
        QVERIFY(bytes.contains(QStringLiteral("\"date\":794313001.0").toUtf8()));
    }

    void keepsTheNewestHundred()
    {
        TranscriptHistory history(nullptr, m_dir.filePath(QStringLiteral("b.json")));
        QList<Entry> hundred;
        for (int i = 100; i >= 1; --i)
            hundred << entry(i);
        QVERIFY(history.save(hundred));
        QVERIFY(history.append(entry(101)));
        const QList<Entry> loaded = history.load();
        QCOMPARE(loaded.size(), 100);
        QCOMPARE(loaded.first().text, QStringLiteral("text 101"));
        QCOMPARE(loaded.last().text, QStringLiteral("text 2"));
        QCOMPARE(loaded.at(1), hundred.at(0));
    }

    // The history an older version kept in the settings moves into the file
    // once, and the settings no longer hold it.
    void oldSettingsValueMovesOnce()
    {
        UserDefaults defaults(UserDefaults::memoryStore());
        defaults.set(QStringLiteral("transcript.history"),
                     QByteArray(R"([{"id":"1B4E28BA-2FA1-11D2-883F-0016D3CCA427","date":794313000,"text":"older",)"
                                R"("bundleIdentifier":"org.kde.kate","appName":"Kate"},{"id":"x","date":1}])"));
        const QString path = m_dir.filePath(QStringLiteral("c/history.json"));
        TranscriptHistory history(&defaults, path);
        const QList<Entry> loaded = history.load();
        QCOMPARE(loaded.size(), 1); // the element without "text" is left out
        QCOMPARE(loaded.first().text, QStringLiteral("older"));
        // An older version's window title is not kept: the class names it.
        QCOMPARE(loaded.first().appName, QStringLiteral("org.kde.kate"));
        QCOMPARE(loaded.first().date, kDate);
        QVERIFY(!defaults.contains(QStringLiteral("transcript.history")));
        QVERIFY(QFile::exists(path));

        QVERIFY(history.append(entry(1)));
        TranscriptHistory again(&defaults, path);
        QCOMPARE(again.load().size(), 2);
    }

    // The history names an application by its class: a window's title
    // (with a document's name and path in it) never reaches the file, and an
    // older file's titles are not read back.
    void noWindowTitleIsKept()
    {
        const QString path = m_dir.filePath(QStringLiteral("e/history.json"));
        TranscriptHistory history(nullptr, path);
        const QString title = QStringLiteral("offer-final.odt (/home/ana/Clients/Acme) - LibreOffice Writer");
        QVERIFY(
            history.append(Entry::make(QStringLiteral("text"), QStringLiteral("libreoffice-writer"), title, kDate)));
        QVERIFY(history.append(Entry::make(QStringLiteral("text"), std::nullopt, title, kDate)));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QVERIFY(!bytes.contains("Acme"));
        const QList<Entry> loaded = history.load();
        QCOMPARE(loaded.size(), 2);
        QCOMPARE(loaded.at(0).appName, std::nullopt);
        QCOMPARE(loaded.at(1).appName, std::optional<QString>(QStringLiteral("libreoffice-writer")));
    }

    void unreadableFileIsKeptAside()
    {
        const QString path = m_dir.filePath(QStringLiteral("d/history.json"));
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("{ torn");
        file.close();
        TranscriptHistory history(nullptr, path);
        QVERIFY(history.load().isEmpty());
        QVERIFY(history.append(entry(1)));
        QCOMPARE(history.load().size(), 1);
        const QStringList aside = QDir(QFileInfo(path).path()).entryList({QStringLiteral("history.json.unreadable-*")});
        QCOMPARE(aside.size(), 1);
    }

private:
    QTemporaryDir m_dir;
};

QTEST_GUILESS_MAIN(TestTranscriptHistory)
#include "tst_transcripthistory.moc"
