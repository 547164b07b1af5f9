#pragma once

// The product's colours and type: the two colour tables, hex parsing, the
// choice of text face by weight, the display face and the registration of
// the bundled font files.

class QColor;
class QFont;
class QString;
class QStringView;

namespace ph::design {

// Six hexadecimal digits as a colour, the way the tables are written: edge
// characters that are neither letters nor digits are dropped ("#"), an
// optional 0x prefix is accepted, the digits are read up to the first
// non-hex character, and the low 24 bits give red, green and blue. Text
// without digits gives black; opacity is always 1.
QColor colorFromHex(QStringView text);

// A palette token ("ink") or a legacy name ("phAccent"); an invalid colour
// for a name in neither table. phHairSoft carries its 0.6 opacity.
QColor namedColor(QStringView name);

// The two faces of the text family, and the italic face.
enum class TextFace { Regular, Bold, Italic };

// The face that stands for a weight (QFont::Weight values): semibold, bold,
// extra bold and black take the bold face, every other weight the regular one.
TextFace faceForWeight(int weight);

// The text font at a size in logical pixels, its face chosen by weight. The
// weight itself is not applied on top of the face.
QFont textFont(double size, int weight);
QFont faceFont(TextFace face, double size);

// The serif display family at a size, weight medium; the platform's serif
// when the family name is blank.
QFont displayFont(double size, const QString &family);
QFont displayFont(double size);

// The family names of the bundled faces.
QString textFamily();
QString displayFamily();

// Makes the bundled faces available to the process: one file per face, whose
// Unicode subsets were merged at build time (tools/merge-font-subsets). Runs once; a file that does not load is
// skipped. Returns the number of files registered by this or an earlier call.
int registerBundledFonts();

} // namespace ph::design
