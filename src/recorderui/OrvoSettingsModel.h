#pragma once

// The "Meeting capture" settings page's model: the six recorder switches,
// each written to the user's settings the moment it changes, the summaries
// card (which engine writes summaries, and what leaves this computer), the
// note under "Keep audio recordings" and the captions that name real places
// and texts of this installation. The rules are pure functions (below) so
// they can be checked case by case; the object binds them to the settings.

#include "intelligence/LanguageModel.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

namespace ph::platform {
class UserDefaults;
}
namespace ph::recorder {
class OrvoHistoryStore;
}
namespace ph::intelligence {
class ModelStatus;
}

namespace ph::recorderui {

namespace OrvoSettingsText {

// What the summaries card shows for the model's availability sentence (none:
// the on-device model can be used) and the meeting-sync setting.
struct SummariesCard
{
    bool modelUsable = false;
    QString symbol;
    QString title;
    QString body;
    QString syncNote; // empty while meeting sync is off
    friend bool operator==(const SummariesCard &, const SummariesCard &) = default;
};
// A usable model's name goes into the title ("On-device AI: <model name>").
SummariesCard summariesCard(const std::optional<QString> &availabilityText, bool meetingSync,
                            const QString &modelName = {});

// A file size in decimal units with at most one decimal ("48.2 MB",
// "1 byte", "999 bytes", "1 KB"); empty for 0 or less.
QString fileSizeText(qint64 bytes);
// `path` with the home folder written as "~" ("~/.local/state/Parleyhound").
QString homeRelative(const QString &path, const QString &home);

// The row captions that quote this installation.
QString exportFooterCaption(bool meetingSync);
QString diagnosticsCaption(const QString &logFolder);

} // namespace OrvoSettingsText

class OrvoSettingsModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool autoStart READ autoStart WRITE setAutoStart NOTIFY settingsChanged)
    Q_PROPERTY(bool autoStop READ autoStop WRITE setAutoStop NOTIFY settingsChanged)
    Q_PROPERTY(bool liveCoachAutoStart READ liveCoachAutoStart WRITE setLiveCoachAutoStart NOTIFY settingsChanged)
    Q_PROPERTY(bool exportFooter READ exportFooter WRITE setExportFooter NOTIFY settingsChanged)
    Q_PROPERTY(bool keepAudio READ keepAudio WRITE setKeepAudio NOTIFY settingsChanged)
    Q_PROPERTY(bool diagnostics READ diagnostics WRITE setDiagnostics NOTIFY settingsChanged)
    // The stop row shows only while auto-start is on.
    Q_PROPERTY(bool stopRowShown READ autoStart NOTIFY settingsChanged)
    // The kept audio as it stood when the page last came on screen.
    Q_PROPERTY(qint64 audioBytes READ audioBytes NOTIFY audioBytesChanged)
    Q_PROPERTY(QString audioNote READ audioNote NOTIFY audioBytesChanged)
    Q_PROPERTY(bool modelUsable READ modelUsable NOTIFY summariesChanged)
    Q_PROPERTY(QString summariesSymbol READ summariesSymbol NOTIFY summariesChanged)
    Q_PROPERTY(QString summariesTitle READ summariesTitle NOTIFY summariesChanged)
    Q_PROPERTY(QString summariesBody READ summariesBody NOTIFY summariesChanged)
    Q_PROPERTY(QString syncNote READ syncNote NOTIFY summariesChanged)
    // "Check again" is looking for the model.
    Q_PROPERTY(bool checkingModel READ checkingModel NOTIFY checkingModelChanged)
    // The model server's address as the user set it (empty: the usual ones),
    // and the sentence refusing the last address typed, if it was refused.
    Q_PROPERTY(QString modelServerAddress READ modelServerAddress NOTIFY modelServerAddressChanged)
    Q_PROPERTY(QString modelServerAddressError READ modelServerAddressError NOTIFY modelServerAddressChanged)
    Q_PROPERTY(QString keepAudioCaption READ keepAudioCaption CONSTANT)
    Q_PROPERTY(QString exportFooterCaption READ exportFooterCaption NOTIFY summariesChanged)
    Q_PROPERTY(QString diagnosticsCaption READ diagnosticsCaption CONSTANT)
    // RecorderUi's dictionary store, which the page's dictionary list shows.
    Q_PROPERTY(QObject *dictionaryStore READ dictionaryStore CONSTANT)
public:
    // The settings keys of the switches, with the value each reads while unset.
    enum class Setting { AutoStart, AutoStop, LiveCoachAutoStart, ExportFooter, KeepAudio, Diagnostics };
    static QString key(Setting setting);
    static bool fallback(Setting setting);

    using AvailabilitySource = std::function<intelligence::ModelAvailability()>;

    // Over RecorderUi's settings and meeting store, and this computer's model.
    explicit OrvoSettingsModel(QObject *parent = nullptr);
    OrvoSettingsModel(platform::UserDefaults &defaults, recorder::OrvoHistoryStore &history,
                      AvailabilitySource availability, QObject *parent = nullptr);

    bool value(Setting setting) const;
    void setValue(Setting setting, bool on);

    bool autoStart() const { return value(Setting::AutoStart); }
    void setAutoStart(bool on) { setValue(Setting::AutoStart, on); }
    bool autoStop() const { return value(Setting::AutoStop); }
    void setAutoStop(bool on) { setValue(Setting::AutoStop, on); }
    bool liveCoachAutoStart() const { return value(Setting::LiveCoachAutoStart); }
    void setLiveCoachAutoStart(bool on) { setValue(Setting::LiveCoachAutoStart, on); }
    bool exportFooter() const { return value(Setting::ExportFooter); }
    void setExportFooter(bool on) { setValue(Setting::ExportFooter, on); }
    bool keepAudio() const { return value(Setting::KeepAudio); }
    void setKeepAudio(bool on) { setValue(Setting::KeepAudio, on); }
    bool diagnostics() const { return value(Setting::Diagnostics); }
    void setDiagnostics(bool on) { setValue(Setting::Diagnostics, on); }

    qint64 audioBytes() const { return m_audioBytes; }
    QString audioNote() const { return OrvoSettingsText::fileSizeText(m_audioBytes); }
    const OrvoSettingsText::SummariesCard &summaries() const { return m_summaries; }
    bool modelUsable() const { return m_summaries.modelUsable; }
    QString summariesSymbol() const { return m_summaries.symbol; }
    QString summariesTitle() const { return m_summaries.title; }
    QString summariesBody() const { return m_summaries.body; }
    QString syncNote() const { return m_summaries.syncNote; }
    QString keepAudioCaption() const;
    QString exportFooterCaption() const { return OrvoSettingsText::exportFooterCaption(meetingSync()); }
    QString diagnosticsCaption() const;
    QObject *dictionaryStore() const;

    // The page came on screen: the kept audio's total and the model's
    // availability are read again (only then).
    Q_INVOKABLE void refresh();

    // The summaries card follows this status: its last look when the page
    // is drawn, "Check again", and each look's end. Made by the default
    // constructor over ModelStatus::shared().
    void setModelStatus(intelligence::ModelStatus *status);
    bool checkingModel() const;
    Q_INVOKABLE void checkAgain();
    QString modelServerAddress() const;
    QString modelServerAddressError() const { return m_addressError; }
    // Saved when it is on this computer (then looked for at once); refused
    // with a sentence otherwise, and nothing is saved.
    Q_INVOKABLE bool setModelServerAddress(const QString &address);
    void refreshAudioBytes();

signals:
    void settingsChanged();
    void audioBytesChanged();
    void summariesChanged();
    void checkingModelChanged();
    void modelServerAddressChanged();

private:
    void updateSummaries();
    bool meetingSync() const;

    QPointer<platform::UserDefaults> m_defaults;
    QPointer<recorder::OrvoHistoryStore> m_history;
    AvailabilitySource m_availability;
    std::optional<QString> m_availabilityText;
    QString m_modelName;
    QPointer<intelligence::ModelStatus> m_status;
    QString m_addressError;
    qint64 m_audioBytes = 0;
    OrvoSettingsText::SummariesCard m_summaries;
};

} // namespace ph::recorderui
