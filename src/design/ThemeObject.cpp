#include "design/ThemeObject.h"

#include "design/Theme.h"

namespace ph::design {

ThemeObject::ThemeObject(QObject *parent)
    : QObject(parent)
#define PH_COLOUR_INIT(name, hex) , m_##name(namedColor(u"" #name))
        PH_PALETTE_TOKENS(PH_COLOUR_INIT) PH_LEGACY_COLOURS(PH_COLOUR_INIT)
#undef PH_COLOUR_INIT
{ }

QFont ThemeObject::appInput() const
{
    return faceFont(TextFace::Regular, 16);
}
QFont ThemeObject::appButton() const
{
    return faceFont(TextFace::Regular, 16);
}
QFont ThemeObject::appLabel() const
{
    return faceFont(TextFace::Regular, 14);
}
QFont ThemeObject::appCaption() const
{
    return faceFont(TextFace::Regular, 13);
}
QFont ThemeObject::display() const
{
    return displayFont(22);
}
QFont ThemeObject::italic() const
{
    return faceFont(TextFace::Italic, 16);
}

QFont ThemeObject::app(double size, int weight) const
{
    return textFont(size, weight);
}
QFont ThemeObject::appDigits(double size, int weight) const
{
    return textFont(size, weight);
}
QFont ThemeObject::appItalic(double size) const
{
    return faceFont(TextFace::Italic, size);
}
QFont ThemeObject::displayAt(double size) const
{
    return displayFont(size);
}
QFont ThemeObject::tracked(const QFont &font, double spacing) const
{
    QFont f = font;
    f.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
    return f;
}

QColor ThemeObject::alpha(const QColor &colour, double opacity) const
{
    QColor c = colour;
    c.setAlphaF(float(std::clamp(opacity, 0.0, 1.0)));
    return c;
}

QColor ThemeObject::fromHex(const QString &hex) const
{
    return colorFromHex(hex);
}

} // namespace ph::design

#include "moc_ThemeObject.cpp"
