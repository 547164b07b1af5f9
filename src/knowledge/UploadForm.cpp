#include "knowledge/UploadForm.h"

#include "core/Json.h"

namespace ph::knowledge {

namespace {

std::optional<UploadForm> readForm(const QString &text)
{
    const auto parsed = json::parse(text.toUtf8());
    if (!parsed || !parsed->is_object())
        return std::nullopt;
    const auto url = parsed->find("url");
    const auto fields = parsed->find("fields");
    if (url == parsed->end() || !url->is_string() || fields == parsed->end() || !fields->is_object())
        return std::nullopt;
    UploadForm form;
    form.url = QUrl(QString::fromStdString(url->get<std::string>()), QUrl::StrictMode);
    if (!form.url.isValid() || form.url.scheme().isEmpty() || form.url.host().isEmpty())
        return std::nullopt;
    for (auto it = fields->begin(); it != fields->end(); ++it) {
        if (!it.value().is_string())
            return std::nullopt;
        form.fields.append({QString::fromStdString(it.key()), QString::fromStdString(it.value().get<std::string>())});
    }
    return form;
}

} // namespace

std::optional<UploadForm> parseUploadForm(const QString &text)
{
    if (auto form = readForm(text))
        return form;
    QString quoted = text;
    quoted.replace(u'\'', u'"');
    return readForm(quoted);
}

QByteArray dispositionQuoted(const QString &name)
{
    QByteArray out;
    const QByteArray utf8 = name.toUtf8();
    out.reserve(utf8.size() + 2);
    out += '"';
    for (const char c : utf8) {
        switch (c) {
        case '"': out += "%22"; break;
        case '\r': out += "%0D"; break;
        case '\n': out += "%0A"; break;
        default: out += c;
        }
    }
    out += '"';
    return out;
}

QByteArray fieldDisposition(const QString &name)
{
    return "form-data; name=" + dispositionQuoted(name);
}

QByteArray fileDisposition(const QString &fileName)
{
    return "form-data; name=\"file\"; filename=" + dispositionQuoted(fileName);
}

} // namespace ph::knowledge
