#pragma once

#include "design/Palette.h"

#include <QColor>
#include <QFont>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace ph::design {

// The theme as QML sees it: every named colour, the fixed fonts and the text
// and display faces by size and weight. Values come from Theme.h; views never
// repeat them.
class ThemeObject : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(Theme)
    QML_SINGLETON

#define PH_COLOUR_PROPERTY(name, hex) Q_PROPERTY(QColor name READ name CONSTANT FINAL)
    PH_PALETTE_TOKENS(PH_COLOUR_PROPERTY)
    PH_LEGACY_COLOURS(PH_COLOUR_PROPERTY)
#undef PH_COLOUR_PROPERTY
    // The 2-pt focus rings of text fields.
    Q_PROPERTY(QColor focusRing READ inkTertiary CONSTANT FINAL)

    Q_PROPERTY(QFont appInput READ appInput CONSTANT FINAL)
    Q_PROPERTY(QFont appButton READ appButton CONSTANT FINAL)
    Q_PROPERTY(QFont appLabel READ appLabel CONSTANT FINAL)
    Q_PROPERTY(QFont appCaption READ appCaption CONSTANT FINAL)
    Q_PROPERTY(QFont display READ display CONSTANT FINAL)
    Q_PROPERTY(QFont italic READ italic CONSTANT FINAL)

public:
    explicit ThemeObject(QObject *parent = nullptr);

#define PH_COLOUR_GETTER(name, hex)                                                                                    \
    QColor name() const                                                                                                \
    {                                                                                                                  \
        return m_##name;                                                                                               \
    }
    PH_PALETTE_TOKENS(PH_COLOUR_GETTER)
    PH_LEGACY_COLOURS(PH_COLOUR_GETTER)
#undef PH_COLOUR_GETTER

    QFont appInput() const;
    QFont appButton() const;
    QFont appLabel() const;
    QFont appCaption() const;
    QFont display() const;
    QFont italic() const;

    // The text face at a size and weight (QFont::Weight, Font.Normal by default).
    Q_INVOKABLE QFont app(double size, int weight = QFont::Normal) const;
    // The same face for figures that change in place; see TabularText.qml for
    // the digit cells that keep them from jittering.
    Q_INVOKABLE QFont appDigits(double size, int weight = QFont::Normal) const;
    // The italic text face at a size.
    Q_INVOKABLE QFont appItalic(double size) const;
    // The serif display family at a size, weight medium.
    Q_INVOKABLE QFont displayAt(double size) const;
    // The font with letter spacing (tracking) in pixels.
    Q_INVOKABLE QFont tracked(const QFont &font, double spacing) const;
    // The colour at an opacity (0…1), for tints and half-opacity fills.
    Q_INVOKABLE QColor alpha(const QColor &colour, double opacity) const;
    // A colour outside the tables, from six hex digits.
    Q_INVOKABLE QColor fromHex(const QString &hex) const;

private:
#define PH_COLOUR_MEMBER(name, hex) QColor m_##name;
    PH_PALETTE_TOKENS(PH_COLOUR_MEMBER)
    PH_LEGACY_COLOURS(PH_COLOUR_MEMBER)
#undef PH_COLOUR_MEMBER
};

} // namespace ph::design
