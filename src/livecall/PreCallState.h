#pragma once

// What is known about the next live call before it starts: the context the
// user gave, the company website, the prospect's name, whether the backend
// should research the call first, and the id of a call it already prepared.
// Main thread only.

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <QVariant>

#include <optional>

namespace ph::livecall {

class PreCallState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the application")
    Q_PROPERTY(QVariant preCallContext READ preCallContextVariant NOTIFY preCallContextChanged)
    Q_PROPERTY(QVariant companyWebsite READ companyWebsiteVariant NOTIFY companyWebsiteChanged)
    Q_PROPERTY(QVariant prospectName READ prospectNameVariant NOTIFY prospectNameChanged)
    Q_PROPERTY(bool isPreparationRequired READ isPreparationRequired WRITE setPreparationRequired NOTIFY
                   isPreparationRequiredChanged)
    Q_PROPERTY(QVariant existingCallId READ existingCallIdVariant NOTIFY existingCallIdChanged)
    Q_PROPERTY(bool isPreparedMeeting READ isPreparedMeeting WRITE setPreparedMeeting NOTIFY isPreparedMeetingChanged)

public:
    explicit PreCallState(QObject *parent = nullptr);

    const std::optional<QString> &preCallContext() const { return m_preCallContext; }
    const std::optional<QString> &companyWebsite() const { return m_companyWebsite; }
    const std::optional<QString> &prospectName() const { return m_prospectName; }
    bool isPreparationRequired() const { return m_isPreparationRequired; }
    const std::optional<QString> &existingCallId() const { return m_existingCallId; }
    bool isPreparedMeeting() const { return m_isPreparedMeeting; }

    void setPreCallContext(const std::optional<QString> &context);
    void setCompanyWebsite(const std::optional<QString> &website);
    void setProspectName(const std::optional<QString> &name);
    void setPreparationRequired(bool required);
    void setExistingCallId(const std::optional<QString> &callId);
    void setPreparedMeeting(bool prepared);

    // The new-call form: an empty website is stored as none, an empty context
    // and an empty name as empty texts.
    void setNewCallForm(const QString &website, const QString &context, const QString &prospectName,
                        bool researchFirst);
    // After a call started: the context of that call is used up. The prospect's
    // name goes with the context and the website, so the next call does not
    // inherit the previous prospect.
    void clearContext();

signals:
    void preCallContextChanged();
    void companyWebsiteChanged();
    void prospectNameChanged();
    void isPreparationRequiredChanged();
    void existingCallIdChanged();
    void isPreparedMeetingChanged();

private:
    QVariant preCallContextVariant() const;
    QVariant companyWebsiteVariant() const;
    QVariant prospectNameVariant() const;
    QVariant existingCallIdVariant() const;

    std::optional<QString> m_preCallContext;
    std::optional<QString> m_companyWebsite;
    std::optional<QString> m_prospectName;
    bool m_isPreparationRequired = false;
    std::optional<QString> m_existingCallId;
    bool m_isPreparedMeeting = false;
};

} // namespace ph::livecall
