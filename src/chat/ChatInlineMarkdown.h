#pragma once

// One line of answer text with its inline markup (code spans, emphasis,
// strong emphasis, links) as the small rich-text subset the answer views
// draw. The answer text is never taken as markup of its own: every character
// of it is escaped, block syntax shows as written, white space and line breaks
// stay. Links become links only for http and https addresses; any other scheme
// ("file:", "parleyhound:", "javascript:") shows its label as plain text. No
// image is ever made from the text.

#include <QString>
#include <QUrl>

namespace ph::chat {

QString inlineMarkdownHtml(QStringView text);

// Whether an answer's link may be opened: http or https with a host.
bool isOpenableAnswerLink(const QUrl &url);
// Opens an answer's link through the desktop when it is openable; false
// (nothing opened) otherwise.
bool openAnswerLink(const QUrl &url);

} // namespace ph::chat
