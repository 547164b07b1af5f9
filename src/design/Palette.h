/*
 * Holds the colours as X-macros: a user defines a macro taking a name and a string, passes it to a
 * table, and gets one expansion per row in the order listed. The name arrives as a bare token,
 * which can be stringized or pasted into an identifier, and the colour as a string literal of six
 * hex digits without a leading "#". Nothing separates the expansions, so the user's macro has to
 * supply its own comma or semicolon. Rows are joined by backslashes: each but the last needs one,
 * and a // comment inside a table would swallow the rows after it.
 */
#pragma once

// The product's two colour tables, in their fixed order: the palette tokens and
// the older names that map onto the same values. Each entry is
// X(name, "RRGGBB"); every other list of colours in the code is derived from
// these two.

#define PH_PALETTE_TOKENS(X)                                                                                           \
    X(page, "FBFAF7")                                                                                                  \
    X(card, "FFFFFF")                                                                                                  \
    X(rail, "F4F2ED")                                                                                                  \
    X(input, "F7F5F0")                                                                                                 \
    X(fill, "EAE7DF")                                                                                                  \
    X(line, "E4E1D9")                                                                                                  \
    X(ink, "1A1A17")                                                                                                   \
    X(inkSecondary, "5C5952")                                                                                          \
    X(inkTertiary, "8C887F")                                                                                           \
    X(inkDisabled, "B4AFA4")                                                                                           \
    X(agreed, "3F7D62")                                                                                                \
    X(alert, "A8392E")                                                                                                 \
    X(warning, "C0705F")                                                                                               \
    X(inkHover, "33312C")                                                                                              \
    X(fillHover, "E2DED4")                                                                                             \
    X(inkTertiaryText, "6A6760")                                                                                       \
    X(agreedText, "356A53")                                                                                            \
    X(warningText, "93584C")                                                                                           \
    X(inkInverse, "FFFFFF")

// The values are written out again, not taken from PH_PALETTE_TOKENS, so a changed token colour
// must be changed by hand in the rows that share it. For `agreed`, 3F7D62, those are phSuccess,
// phSuccessAlt, phCTAGreen and phHealthHigh. Each value here also occurs in the token table, but a
// value alone does not tell which token a row follows: FFFFFF is both `card` and `inkInverse`.
// Several names may share a colour, yet each name must stay unique across both tables if code
// declares symbols from them in one scope.
#define PH_LEGACY_COLOURS(X)                                                                                           \
    X(phBackground, "FBFAF7")                                                                                          \
    X(phSurface, "FFFFFF")                                                                                             \
    X(phCard, "FFFFFF")                                                                                                \
    X(phCardInner, "F7F5F0")                                                                                           \
    X(phBorder, "E4E1D9")                                                                                              \
    X(phAccent, "1A1A17")                                                                                              \
    X(phAccentDeep, "33312C")                                                                                          \
    X(phAccentHover, "33312C")                                                                                         \
    X(phText, "1A1A17")                                                                                                \
    X(phTextSecondary, "5C5952")                                                                                       \
    X(phTextDisabled, "B4AFA4")                                                                                        \
    X(phSuccess, "3F7D62")                                                                                             \
    X(phSuccessAlt, "3F7D62")                                                                                          \
    X(phSuccessText, "356A53")                                                                                         \
    X(phWarningText, "93584C")                                                                                         \
    X(phWarning, "C0705F")                                                                                             \
    X(phWarningAlt, "C0705F")                                                                                          \
    X(phError, "A8392E")                                                                                               \
    X(phErrorAlt, "A8392E")                                                                                            \
    X(phSidebarBg, "F4F2ED")                                                                                           \
    X(phSidebarActive, "E2DED4")                                                                                       \
    X(phCTAGreen, "3F7D62")                                                                                            \
    X(phLogoutBg, "FBFAF7")                                                                                            \
    X(phProgressTrack, "EAE7DF")                                                                                       \
    X(phBorderLight, "E4E1D9")                                                                                         \
    X(phInputRow, "F7F5F0")                                                                                            \
    X(phInputPrefix, "6A6760")                                                                                         \
    X(phShellContent, "FFFFFF")                                                                                        \
    X(phShellSide, "F4F2ED")                                                                                           \
    X(phShellCard, "FFFFFF")                                                                                           \
    X(phShellCardAlt, "F7F5F0")                                                                                        \
    X(phShellDesk, "FBFAF7")                                                                                           \
    X(phHair, "E4E1D9")                                                                                                \
    X(phHairSoft, "E4E1D9")                                                                                            \
    X(phShellDim, "6A6760")                                                                                            \
    X(phShellLabel, "6A6760")                                                                                          \
    X(phShellMuted, "5C5952")                                                                                          \
    X(phShellBody, "1A1A17")                                                                                           \
    X(phShellBright, "1A1A17")                                                                                         \
    X(phShellNav, "6A6760")                                                                                            \
    X(phShellChevron, "8C887F")                                                                                        \
    X(phPurple100, "1A1A17")                                                                                           \
    X(phPurple200, "1A1A17")                                                                                           \
    X(phPurple300, "1A1A17")                                                                                           \
    X(phPurple400, "1A1A17")                                                                                           \
    X(phPurple500, "1A1A17")                                                                                           \
    X(phPurple550, "1A1A17")                                                                                           \
    X(phPurple600, "1A1A17")                                                                                           \
    X(phPurple700, "1A1A17")                                                                                           \
    X(phHealthLow, "A8392E")                                                                                           \
    X(phHealthMid, "8C887F")                                                                                           \
    X(phHealthHigh, "3F7D62")
