#pragma once

// The call player board's live player: position, playing and rate as the
// board's own state, acted on by the player's controls as a recorded call's
// detail screen would (no audio plays, so the position moves only by a seek or
// a skip), over the fixture call's waveform, markers and sections.

#include "harness/preview/boards/BoardFixtures.h"

#include <QAbstractListModel>
#include <QList>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace ph::harness {

// The fixture call's sections, one row each, by start: the outline's roles
// (at, title, note, speaker, captured) and the player's marker label.
class CallSectionRows : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The call player board fills its sections.")
public:
    enum Role { AtRole = Qt::UserRole + 1, TitleRole, LabelRole, NoteRole, SpeakerRole, CapturedRole };

    explicit CallSectionRows(QList<BoardFixtures::CallSection> sections, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QList<BoardFixtures::CallSection> m_sections;
};

class CallPlayerBoardState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double position READ position WRITE seek NOTIFY positionChanged)
    Q_PROPERTY(bool playing READ playing NOTIFY playingChanged)
    Q_PROPERTY(double rate READ rate NOTIFY rateChanged)
    Q_PROPERTY(double duration READ duration CONSTANT)
    Q_PROPERTY(QList<double> peaks READ peaks CONSTANT)
    Q_PROPERTY(ph::harness::CallSectionRows *sections READ sections CONSTANT)
public:
    static constexpr double kStartPosition = 252.0; // the second section's start
    static constexpr double kSkipBack = 15.0;

    explicit CallPlayerBoardState(QObject *parent = nullptr);

    double position() const { return m_position; }
    bool playing() const { return m_playing; }
    double rate() const { return m_rate; }
    double duration() const { return BoardFixtures::kCallDuration; }
    QList<double> peaks() const { return BoardFixtures::callPeaks(); }
    CallSectionRows *sections() const { return m_sections; }

    // The player's controls.
    Q_INVOKABLE void toggle();
    Q_INVOKABLE void seek(double seconds);
    Q_INVOKABLE void skipBack();
    Q_INVOKABLE void cycleSpeed();

    // 1.0 → 1.5 → 2.0 → 1.0; any other rate goes to 1.5.
    static double nextRate(double rate);

signals:
    void positionChanged();
    void playingChanged();
    void rateChanged();

private:
    double m_position = kStartPosition;
    bool m_playing = true;
    double m_rate = 1.0;
    CallSectionRows *m_sections;
};

} // namespace ph::harness
