#pragma once

#include "speech/LocalSTT.h"
#include "speech/SpeechRecognizer.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QFile>
#include <QFuture>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace ph::speech {

// Which whisper model the recorder's speech-to-text loads: the small English
// model ("ggml-tiny.en.bin", put in place by the set-up), or the larger
// "ggml-base.en.bin" downloaded once into the "Models" folder of the
// application's data folder. Both are checked against their pinned SHA-256
// before whisper reads them: a file whose digest differs (truncated, empty,
// of another format) is not the published model; it is moved aside
// (".rejected", where it stays) with a sentence and never loaded.
//
// The download lands in a temporary file beside its destination and is put in
// place only when its size and SHA-256 match. A failure is told in a plain
// sentence (what happened, that recordings are kept, what to do); its
// details hold the particulars (the server's reason, the file set aside) and
// which file to put into which folder by hand, the way to a model without
// the network (the README gives the checksum). Where no small model exists,
// the first need (a recording, the calibration recorder) starts it too.
//
// Lives on the GUI thread; the path accessors may be called from any thread.
class OrvoModelManager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString activeModel READ activeModelName NOTIFY activeModelChanged)
    Q_PROPERTY(bool isUpgrading READ isUpgrading NOTIFY isUpgradingChanged)
    Q_PROPERTY(QString upgradeError READ upgradeErrorText NOTIFY upgradeErrorChanged)
    // The particulars behind upgradeError, shown on the user's asking.
    Q_PROPERTY(QString upgradeErrorDetails READ upgradeErrorDetails NOTIFY upgradeErrorChanged)
    Q_PROPERTY(qint64 bytesReceived READ bytesReceived NOTIFY progressChanged)
    Q_PROPERTY(qint64 bytesExpected READ bytesExpected NOTIFY progressChanged)
    // 0–100 while downloading (0 until the size is known).
    Q_PROPERTY(int percent READ percent NOTIFY progressChanged)
    // "Downloading the speech model — 37 %" while downloading, else empty.
    Q_PROPERTY(QString progressText READ progressText NOTIFY progressChanged)
    // Whether a model file is in place (the recorder can transcribe now).
    Q_PROPERTY(bool hasModel READ hasModel NOTIFY hasModelChanged)
public:
    enum class ActiveModel { Tiny, Base };
    static QString rawValue(ActiveModel model); // "tiny.en", "base.en"
    static std::optional<ActiveModel> fromRawValue(const QString &raw);

    static constexpr char kBaseFileName[] = "ggml-base.en.bin";
    static constexpr char kSmallFileName[] = "ggml-tiny.en.bin";
    // How much of the download may wait unread.
    static constexpr qint64 kReadAhead = qint64(1) << 20;

    struct Settings
    {
        QString resourceModelPath; // the small model
        QString modelsFolder; // where the larger model lives
        QUrl baseModelUrl;
        QByteArray baseModelSha256; // hex, lower or upper case
        bool requireHttps = true; // false: plain http too, but only from this computer
        QByteArray resourceModelSha256; // hex; empty: the small model is not checked
        int stallTimeoutMs = 30'000; // a download that receives nothing this long fails
        // A download longer than this is no speech model the application
        // uses (the larger one is 148 MB): it stops there, announced or not.
        qint64 maxModelBytes = qint64(512) << 20;
    };
    // The build's settings: the small model in "Models" under the
    // application's data folder (or where the build installs it), the
    // download's address and the pinned checksums. Developer builds accept a
    // plain-http loopback address and take "PH_SPEECH_MODEL_URL" in place of
    // the build's address and "PH_SPEECH_MODEL_SHA256" in place of the larger
    // model's pinned checksum.
    static Settings buildSettings();

    explicit OrvoModelManager(QObject *parent = nullptr);
    OrvoModelManager(Settings settings, QObject *parent = nullptr);
    ~OrvoModelManager() override;

    // The instance the application shares.
    static OrvoModelManager &shared();

    ActiveModel activeModel() const { return m_activeModel; }
    QString activeModelName() const { return rawValue(m_activeModel); }
    bool isUpgrading() const { return m_reply != nullptr; }
    std::optional<QString> upgradeError() const { return m_upgradeError; }
    QString upgradeErrorText() const { return m_upgradeError.value_or(QString()); }
    QString upgradeErrorDetails() const;
    qint64 bytesReceived() const { return m_received; }
    qint64 bytesExpected() const { return m_expected; }
    int percent() const;
    QString progressText() const;
    bool hasModel() const { return activeModelPath().has_value(); }

    QString baseModelFilePath() const;
    std::optional<QString> resourceModelPath() const;
    // The larger model when its file exists, else the small one.
    std::optional<QString> activeModelPath() const;

    // Whether the settings name a download (an address and a checksum).
    bool downloadConfigured() const;
    // Fetches the larger model when it is missing; one download at a time.
    // The outcome is published through the properties.
    void upgradeToBase();
    // A need of a model (a recording, the calibration recorder): starts the
    // download when no model is in place. True when a model is in place or
    // is being fetched.
    bool ensureModel();
    // The Retry of the widget, the menu and the settings page: a model put
    // in place by hand meanwhile is taken up (findModelInPlace), else the
    // larger model is fetched (again).
    Q_INVOKABLE void retry();
    // Takes up the larger model when its file is in place but this manager
    // has not used it yet (put there by hand, or by another copy of the
    // application): it becomes the active model, an earlier failure is
    // cleared and hasModelChanged tells whoever waits for a model. True when
    // the larger model's file is in place.
    bool findModelInPlace();

    // A recognizer loader for the models of this manager: on a model load's
    // thread (ModelLoads.h: a quit never waits for it) it checks the file's
    // digest first (once per file and process), moves a mismatching or
    // whisper-refused file aside with a sentence and loads the other model in
    // its place when there is one; with none, the load fails with why the
    // file was set aside (Damaged, NotTheExpectedModel or
    // CouldNotInitializeContext). The larger model loaded clears a failure
    // this manager still shows (findModelInPlace). `load` does the loading.
    RecognizerLoader loader(RecognizerLoader load = LocalSTT::loader());

    // The sentence for a model file set aside (`why`: damaged, not the
    // expected model, or refused by whisper), which says what the user can
    // do, and its details: where it was, why, and that it stays set aside.
    static QString setAsideText(LocalSTTError why);
    static QString setAsideDetails(const QString &path, LocalSTTError why);
    // Part of every failure's details: the file and the folder to put it
    // into by hand (empty without a pinned checksum).
    QString placeByHandText() const;

signals:
    void activeModelChanged();
    void isUpgradingChanged();
    void upgradeErrorChanged();
    void upgradeFinished();
    void progressChanged();
    void hasModelChanged();

private:
    void onMetaData();
    void onReadyRead();
    void onFinished();
    void stopDownload(const QString &what, int remedy, const QString &reason);
    void stopTooLarge();
    void fail(const QString &description, const QString &reason);
    void setActiveModel(ActiveModel model);
    void setAside(const QString &path, LocalSTTError why);
    void modelLoaded(const QString &path);
    void setProgress(qint64 received, qint64 expected);
    QString partialFilePath() const;
    QByteArray expectedDigest(const QString &path) const;

    Settings m_settings;
    ActiveModel m_activeModel = ActiveModel::Tiny;
    std::optional<QString> m_upgradeError;
    QString m_upgradeReason;
    QNetworkAccessManager *m_network = nullptr;
    QPointer<QNetworkReply> m_reply;
    std::unique_ptr<QFile> m_partial;
    std::unique_ptr<QCryptographicHash> m_hash;
    qint64 m_received = 0;
    // Why this side ended the download, when it did.
    struct Stopped
    {
        QString what;
        int remedy = 0;
        QString reason;
    };
    std::optional<Stopped> m_stopped;
    qint64 m_expected = 0;
};

} // namespace ph::speech
