#pragma once

// Why a double tap of Alt does not summon the Ask overlay yet, as the
// overlay's controller last found it (the desktop's accessibility is off, or
// the key watch was refused); empty while the double tap works. The Ask
// screen says it, since the overlay itself cannot show while it is dead.
// Main thread.

#include <QObject>
#include <QString>

namespace ph::chat {

class AskSummonHint : public QObject
{
    Q_OBJECT
public:
    static AskSummonHint &shared();

    QString text() const { return m_text; }
    void setText(const QString &text);

signals:
    void textChanged();

private:
    QString m_text;
};

} // namespace ph::chat
