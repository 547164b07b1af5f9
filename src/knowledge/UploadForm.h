#pragma once

// The storage service's upload form as the backend hands it over, and the
// pieces of the multipart body posted to it.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <optional>

namespace ph::knowledge {

struct UploadForm
{
    QUrl url;
    // Name to value, in the order the backend wrote them.
    QList<QPair<QString, QString>> fields;
};

// Reads the form text: an object with "url" (a valid URL) and "fields" (an
// object of texts). It is parsed as JSON first; only when that fails are the
// apostrophes taken for quotes (the backend sometimes prints the form with
// single quotes), so a valid form whose values hold an apostrophe still reads.
std::optional<UploadForm> parseUploadForm(const QString &text);

// A name or file name inside a Content-Disposition header's quotes: '"', CR
// and LF become %22, %0D and %0A, as browsers encode form data, so no name can
// close the quotes or start a header or a part of its own.
QByteArray dispositionQuoted(const QString &name);

// The header value of one form field, and of the file part.
QByteArray fieldDisposition(const QString &name);
QByteArray fileDisposition(const QString &fileName);

} // namespace ph::knowledge
