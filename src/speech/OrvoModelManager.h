#pragma once

#include "speech/LocalSTT.h"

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
// model installed with the application, or the larger "ggml-base.en.bin"
// downloaded once into the "Models" folder of the application's data folder.
// The download lands in a temporary file beside its destination and is put in
// place only when its size and SHA-256 match; a larger model that whisper
// refuses to load is moved aside and the small one used instead.
//
// Lives on the GUI thread; the path accessors may be called from any thread.
class OrvoModelManager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString activeModel READ activeModelName NOTIFY activeModelChanged)
    Q_PROPERTY(bool isUpgrading READ isUpgrading NOTIFY isUpgradingChanged)
    Q_PROPERTY(QString upgradeError READ upgradeErrorText NOTIFY upgradeErrorChanged)
public:
    enum class ActiveModel { Tiny, Base };
    static QString rawValue(ActiveModel model); // "tiny.en", "base.en"
    static std::optional<ActiveModel> fromRawValue(const QString &raw);

    static constexpr char kBaseFileName[] = "ggml-base.en.bin";

    struct Settings
    {
        QString resourceModelPath; // the installed small model
        QString modelsFolder; // where the larger model lives
        QUrl baseModelUrl;
        QByteArray baseModelSha256; // hex, lower or upper case
        bool requireHttps = true;
    };
    // The build's settings: the small model's path, the download's address
    // and checksum, "Models" under the application's data folder.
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

    QString baseModelFilePath() const;
    std::optional<QString> resourceModelPath() const;
    // The larger model when its file exists, else the small one.
    std::optional<QString> activeModelPath() const;

    // Whether the settings name a download (an address and a checksum).
    bool downloadConfigured() const;
    // Fetches the larger model when it is missing; one download at a time.
    // The outcome is published through the properties.
    void upgradeToBase();

    // Loads the active model on a pool thread. A larger model whisper refuses
    // is moved aside (".rejected") and the small model loaded in its place.
    QFuture<LocalSTT::LoadResult> loadActiveModel();

signals:
    void activeModelChanged();
    void isUpgradingChanged();
    void upgradeErrorChanged();
    void upgradeFinished();

private:
    void onReadyRead();
    void onFinished();
    void fail(const QString &description);
    void setActiveModel(ActiveModel model);
    QString partialFilePath() const;

    Settings m_settings;
    ActiveModel m_activeModel = ActiveModel::Tiny;
    std::optional<QString> m_upgradeError;
    QNetworkAccessManager *m_network = nullptr;
    QPointer<QNetworkReply> m_reply;
    std::unique_ptr<QFile> m_partial;
    std::unique_ptr<QCryptographicHash> m_hash;
    qint64 m_received = 0;
};

} // namespace ph::speech
