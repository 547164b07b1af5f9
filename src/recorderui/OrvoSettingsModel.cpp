/*
 * Supplies the settings page with switch values, captions and the summaries card. Switches are not
 * cached: reads go to the settings object, and a write comes back through its changed signal,
 * which the constructor turns into settingsChanged. The card is cached, built from the
 * availability sentence, the model name and the meeting-sync setting. Whoever learns of a new
 * availability stores the sentence and name first and then calls updateSummaries(), which signals
 * only a real difference. The settings, history and status objects are held by guarded pointers
 * and not owned.
 */
#include "recorderui/OrvoSettingsModel.h"

#include "core/Diagnostics.h"
#include "intelligence/LocalModelServer.h"
#include "intelligence/MeetingSyncUploader.h"
#include "intelligence/ModelStatus.h"
#include "intelligence/OnDeviceSummarizer.h"
#include "platform/UserDefaults.h"
#include "recorder/OrvoHistoryStore.h"
#include "recorder/OrvoStores.h"
#include "recorder/OrvoTranscriptFormatter.h"
#include "recorderui/RecorderUi.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include <array>
#include <cmath>

namespace ph::recorderui {

namespace OrvoSettingsText {

// A missing sentence means the model is usable, so the text is dereferenced only in the branch
// where it exists. The sync note is set before that branch returns, so both kinds of card carry
// it.
SummariesCard summariesCard(const std::optional<QString> &availabilityText, bool meetingSync, const QString &modelName)
{
    SummariesCard card;
    card.modelUsable = !availabilityText.has_value();
    if (meetingSync)
        card.syncNote = QStringLiteral(
            "Meeting sync is on: your stored meetings, with their transcripts and summaries, are uploaded to your "
            "Parleyhound account.");
    if (!card.modelUsable) {
        card.symbol = QStringLiteral("exclamationmark.circle");
        card.title = QStringLiteral("Basic summaries");
        card.body = *availabilityText;
        return card;
    }
    card.symbol = QStringLiteral("sparkles");
    // A name of nothing but spaces counts as no name and gives the plain title.
    card.title = modelName.trimmed().isEmpty() ? QStringLiteral("On-device AI")
                                               : QStringLiteral("On-device AI: ") + modelName.trimmed();
    card.body = QStringLiteral("Written on this computer by its on-device model.");
    // Only true while nothing is uploaded.
    if (!meetingSync)
        card.body += QStringLiteral(" Nothing leaves this computer.");
    return card;
}

QString fileSizeText(qint64 bytes)
{
    if (bytes <= 0)
        return {};
    if (bytes == 1)
        return QStringLiteral("1 byte");
    if (bytes < 1000)
        return QStringLiteral("%1 bytes").arg(bytes);
    static const std::array<const char *, 5> units = {"KB", "MB", "GB", "TB", "PB"};
    // 48,240,000 bytes start as 48240 KB, become 48.24 MB after one division and are shown as
    // "48.2 MB". The loop stops at the last unit, so larger sizes just get a larger number of PB.
    double value = double(bytes) / 1000.0;
    std::size_t unit = 0;
    // Rounded as shown, so 999,950 bytes reads "1 MB", not "1000 KB".
    while (unit + 1 < units.size() && std::round(value * 10.0) / 10.0 >= 1000.0) {
        value /= 1000.0;
        ++unit;
    }
    const double shown = std::round(value * 10.0) / 10.0;
    // A whole result drops its decimal: 1000 bytes give "1 KB", 1500 give 1.5. The decimal mark
    // follows the user's locale.
    const bool whole = shown == std::floor(shown);
    return QLocale().toString(shown, 'f', whole ? 0 : 1) + u' ' + QLatin1String(units[unit]);
}

QString homeRelative(const QString &path, const QString &home)
{
    const QString cleanPath = QDir::cleanPath(path);
    const QString cleanHome = QDir::cleanPath(home);
    // An empty home would otherwise match every absolute path and turn /var/log into ~/var/log;
    // with "/" as home, the root itself would read "~".
    if (cleanHome.isEmpty() || cleanHome == QStringLiteral("/"))
        return cleanPath;
    if (cleanPath == cleanHome)
        return QStringLiteral("~");
    // The added slash keeps a sibling folder out: with home /home/me, /home/me/logs becomes ~/logs
    // while /home/me2/logs stays whole.
    if (cleanPath.startsWith(cleanHome + u'/'))
        return QStringLiteral("~") + cleanPath.mid(cleanHome.size());
    return cleanPath;
}

QString exportFooterCaption(bool meetingSync)
{
    namespace Formatter = recorder::OrvoTranscriptFormatter;
    // The line the meeting list's copies append while this switch is on.
    return QStringLiteral("Appends one line - \u201C")
        + Formatter::footerLine(Formatter::exportFooter(true, meetingSync))
        + QStringLiteral("\u201D - to copied and saved recaps.");
}

QString diagnosticsCaption(const QString &logFolder)
{
    return QStringLiteral("Records why recording started, stopped, or saved nothing - to ") + logFolder
        + QStringLiteral(". Turn on if capture misbehaves.");
}

} // namespace OrvoSettingsText

// These strings are both where a choice is stored and what the changed signal is matched against.
// After a rename, value() no longer finds the choice stored under the old name.
QString OrvoSettingsModel::key(Setting setting)
{
    switch (setting) {
    case Setting::AutoStart: return QStringLiteral("orvoAutoStart");
    case Setting::AutoStop: return QStringLiteral("orvoAutoStop");
    case Setting::LiveCoachAutoStart: return QStringLiteral("liveCoachAutoStart");
    case Setting::ExportFooter: return QStringLiteral("orvoExportFooter");
    case Setting::KeepAudio: return QStringLiteral("orvoKeepAudio");
    case Setting::Diagnostics: return QStringLiteral("orvoDiagnostics");
    }
    return {};
}

bool OrvoSettingsModel::fallback(Setting setting)
{
    // What every reader takes for an unset key: the first four are on (the
    // launch registers three of them), keeping audio and the log are off.
    switch (setting) {
    case Setting::AutoStart:
    case Setting::AutoStop:
    case Setting::LiveCoachAutoStart:
    case Setting::ExportFooter: return true;
    case Setting::KeepAudio:
    case Setting::Diagnostics: return false;
    }
    return false;
}

// The other constructor runs to its end first and reads the availability once through this lambda;
// setModelStatus() then replaces the lambda and starts following the status.
OrvoSettingsModel::OrvoSettingsModel(QObject *parent)
    : OrvoSettingsModel(
        RecorderUi::instance().defaults(), RecorderUi::instance().history(),
        [] { return intelligence::ModelStatus::shared().availability(); }, parent)
{
    setModelStatus(&intelligence::ModelStatus::shared());
}

// The availability function is called in the body, so it must not be empty: calling an empty
// std::function throws.
OrvoSettingsModel::OrvoSettingsModel(platform::UserDefaults &defaults, recorder::OrvoHistoryStore &history,
                                     AvailabilitySource availability, QObject *parent)
    : QObject(parent)
    , m_defaults(&defaults)
    , m_history(&history)
    , m_availability(std::move(availability))
{
    connect(&defaults, &platform::UserDefaults::changed, this, [this](const QString &changed) {
        // Turning sync on or off always changes the card's syncNote, so updateSummaries() emits
        // summariesChanged. The export footer caption, which also depends on sync, is announced by
        // that same signal.
        if (changed == QLatin1String(intelligence::kMeetingSyncEnabledKey)) {
            updateSummaries();
            return;
        }
        for (Setting setting : {Setting::AutoStart, Setting::AutoStop, Setting::LiveCoachAutoStart,
                                Setting::ExportFooter, Setting::KeepAudio, Setting::Diagnostics}) {
            if (changed == key(setting)) {
                emit settingsChanged();
                return;
            }
        }
    });
    // The first card is filled in without a signal. The audio total is not read here and stays 0
    // until refreshAudioBytes() runs.
    const intelligence::ModelAvailability found = m_availability();
    m_availabilityText = intelligence::availabilityText(found);
    m_modelName = found.modelName;
    m_summaries = OrvoSettingsText::summariesCard(m_availabilityText, meetingSync(), m_modelName);
}

// Replaces the followed status, dropping the old connections first. Null ends the following but
// leaves the availability function as it was, so refresh() can still call it. The card itself is
// not rebuilt here.
void OrvoSettingsModel::setModelStatus(intelligence::ModelStatus *status)
{
    if (m_status)
        disconnect(m_status, nullptr, this, nullptr);
    m_status = status;
    if (!status)
        return;
    // The function holds a guarded pointer, so once the status is destroyed it reports the model
    // as not available.
    m_availability = [status = QPointer<intelligence::ModelStatus>(status)] {
        return status ? status->availability()
                      : intelligence::ModelAvailability::notAvailable(intelligence::ModelAvailability::Reason::Other);
    };
    connect(status, &intelligence::ModelStatus::checkingChanged, this, &OrvoSettingsModel::checkingModelChanged);
    connect(status, &intelligence::ModelStatus::changed, this, [this] {
        const intelligence::ModelAvailability availability = m_availability();
        m_availabilityText = intelligence::availabilityText(availability);
        m_modelName = availability.modelName;
        updateSummaries();
    });
}

bool OrvoSettingsModel::checkingModel() const
{
    return m_status && m_status->checking();
}

void OrvoSettingsModel::checkAgain()
{
    if (m_status)
        m_status->checkAgain();
}

QString OrvoSettingsModel::modelServerAddress() const
{
    return m_defaults ? m_defaults->string(QString::fromLatin1(intelligence::ModelServerAddress::kSettingKey))
                      : QString();
}

// A refused address leaves the stored one untouched and keeps the parser's sentence. Both outcomes
// emit modelServerAddressChanged, because the address and its error share that signal.
bool OrvoSettingsModel::setModelServerAddress(const QString &address)
{
    const auto parsed = intelligence::ModelServerAddress::parse(address);
    if (!parsed) {
        m_addressError = parsed.error();
        emit modelServerAddressChanged();
        return false;
    }
    m_addressError.clear();
    if (m_defaults)
        m_defaults->set(QString::fromLatin1(intelligence::ModelServerAddress::kSettingKey), address.trimmed());
    emit modelServerAddressChanged();
    // Comes after the address is stored, so the setting is already up to date when the new look
    // starts.
    checkAgain();
    return true;
}

bool OrvoSettingsModel::value(Setting setting) const
{
    if (!m_defaults)
        return fallback(setting);
    // An invalid variant means unset, which differs from a stored false: auto-start reads true
    // while unset, but false once the user has turned it off.
    const QVariant stored = m_defaults->object(key(setting));
    return stored.isValid() ? stored.toBool() : fallback(setting);
}

void OrvoSettingsModel::setValue(Setting setting, bool on)
{
    if (!m_defaults)
        return;
    // Written even when it equals the fallback, so the choice is the user's
    // from now on; the settings signal the change.
    m_defaults->set(key(setting), on);
}

QString OrvoSettingsModel::keepAudioCaption() const
{
    return QStringLiteral("Saves each meeting's audio on this computer. Off by default.");
}

QString OrvoSettingsModel::diagnosticsCaption() const
{
    // The caption names the log's folder, not the file, shortened with "~" when it lies under the
    // home folder.
    const QString folder = QFileInfo(orvoDiagnosticsLogPath()).absolutePath();
    return OrvoSettingsText::diagnosticsCaption(OrvoSettingsText::homeRelative(folder, QDir::homePath()));
}

QObject *OrvoSettingsModel::dictionaryStore() const
{
    // Comes from the RecorderUi instance even when this object was built over other settings and
    // another history.
    return &RecorderUi::instance().dictionary();
}

// Safe to repeat in the sense of signals: both halves compare with what is held and stay silent
// when nothing differs.
void OrvoSettingsModel::refresh()
{
    refreshAudioBytes();
    const intelligence::ModelAvailability availability = m_availability();
    m_availabilityText = intelligence::availabilityText(availability);
    m_modelName = availability.modelName;
    updateSummaries();
}

void OrvoSettingsModel::refreshAudioBytes()
{
    // Without a history store the total is 0, for which audioNote() is empty.
    const qint64 bytes = m_history ? m_history->totalAudioBytes() : 0;
    if (bytes == m_audioBytes)
        return;
    m_audioBytes = bytes;
    emit audioBytesChanged();
}

void OrvoSettingsModel::updateSummaries()
{
    OrvoSettingsText::SummariesCard card
        = OrvoSettingsText::summariesCard(m_availabilityText, meetingSync(), m_modelName);
    if (card == m_summaries)
        return;
    // Stored before the signal, since the getters that listeners call read m_summaries.
    m_summaries = std::move(card);
    emit summariesChanged();
}

bool OrvoSettingsModel::meetingSync() const
{
    return m_defaults && m_defaults->boolValue(QString::fromLatin1(intelligence::kMeetingSyncEnabledKey));
}

} // namespace ph::recorderui

#include "moc_OrvoSettingsModel.cpp"
