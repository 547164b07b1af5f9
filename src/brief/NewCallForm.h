#pragma once

// The new-call dialog's form: the prospect, the company website, notes and
// whether the backend researches the company first. Submitting hands the four
// values, exactly as typed, to the live coach's window manager. Only the
// research flag is logged.

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace ph::brief {

class NewCallForm : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString prospectName MEMBER m_prospectName NOTIFY changed)
    Q_PROPERTY(QString companyWebsite MEMBER m_companyWebsite NOTIFY changed)
    Q_PROPERTY(QString contextText MEMBER m_contextText NOTIFY changed)
    Q_PROPERTY(bool aiResearch MEMBER m_aiResearch NOTIFY changed)
    Q_PROPERTY(bool canSubmit READ canSubmit NOTIFY changed)
    Q_PROPERTY(QString primaryLabel READ primaryLabel NOTIFY changed)
public:
    using QObject::QObject;

    // A name of at least one character, spaces included.
    bool canSubmit() const { return !m_prospectName.isEmpty(); }
    QString primaryLabel() const;

    // Starts the call; false (nothing happens) while no name is typed.
    Q_INVOKABLE bool submit();

signals:
    void changed();

private:
    QString m_prospectName;
    QString m_companyWebsite;
    QString m_contextText;
    bool m_aiResearch = true;
};

} // namespace ph::brief
