/*
 * Describes and checks generated objects by walking a GenerationSchema, and puts errors into
 * words. A model's answer passes through respond, which calls the session's generate and then
 * holds the object against the schema it was asked for. matchesSchema and propertyMatches call
 * each other to reach nested objects. No state is kept between calls.
 */
#include "intelligence/LanguageModel.h"

namespace ph::intelligence {

namespace {

QString typeName(const SchemaProperty &property)
{
    switch (property.type) {
    case SchemaProperty::Type::String: return QStringLiteral("string");
    case SchemaProperty::Type::StringList: return QStringLiteral("array of string");
    case SchemaProperty::Type::ObjectList:
        // An ObjectList without an element schema is still described, with its element name left
        // blank.
        return QStringLiteral("array of ") + (property.element ? property.element->name : QString());
    }
    return {};
}

// Each level adds two spaces of indentation. Elements are plain pointers to other schemas, so a
// schema must not lead back to itself, or this would recurse without end.
void describeInto(const GenerationSchema &schema, const QString &indent, QString &out)
{
    for (const SchemaProperty &property : schema.properties) {
        out += indent + property.name + QStringLiteral(" (") + typeName(property) + QStringLiteral("): ")
            + property.description + u'\n';
        if (property.type == SchemaProperty::Type::ObjectList && property.element)
            describeInto(*property.element, indent + QStringLiteral("  "), out);
    }
}

// An empty list matches, as no element contradicts the type. An ObjectList without an element
// schema matches nothing, not even an empty list.
bool propertyMatches(const Json &value, const SchemaProperty &property)
{
    switch (property.type) {
    case SchemaProperty::Type::String: return value.is_string();
    case SchemaProperty::Type::StringList:
        if (!value.is_array())
            return false;
        for (const Json &element : value) {
            if (!element.is_string())
                return false;
        }
        return true;
    case SchemaProperty::Type::ObjectList:
        if (!value.is_array() || !property.element)
            return false;
        for (const Json &element : value) {
            if (!matchesSchema(element, *property.element))
                return false;
        }
        return true;
    }
    return false;
}

} // namespace

QString GenerationSchema::describe() const
{
    QString out;
    describeInto(*this, QString(), out);
    return out;
}

// Properties that the schema doesn't name are ignored. A null value fails like a missing one,
// being neither a string nor an array.
bool matchesSchema(const Json &object, const GenerationSchema &schema)
{
    if (!object.is_object())
        return false;
    for (const SchemaProperty &property : schema.properties) {
        const auto found = object.find(property.name.toStdString());
        if (found == object.end() || !propertyMatches(*found, property))
            return false;
    }
    return true;
}

QString GenerationError::kindName(Kind kind)
{
    switch (kind) {
    case Kind::ContextOverflow: return QStringLiteral("exceededContextWindowSize");
    case Kind::Guardrail: return QStringLiteral("guardrailViolation");
    case Kind::Throttled: return QStringLiteral("rateLimited");
    case Kind::Concurrent: return QStringLiteral("concurrentRequests");
    case Kind::AssetsUnavailable: return QStringLiteral("assetsUnavailable");
    case Kind::UnsupportedGuide: return QStringLiteral("unsupportedGuide");
    case Kind::UnsupportedLanguage: return QStringLiteral("unsupportedLanguageOrLocale");
    case Kind::DecodingFailure: return QStringLiteral("decodingFailure");
    case Kind::Refusal: return QStringLiteral("refusal");
    // Leaves the switch for the return below, which also covers a value outside the enum.
    case Kind::Other: break;
    }
    return QStringLiteral("other");
}

QString GenerationError::spelledOut() const
{
    return kindName(kind) + u'(' + description + u')';
}

Expected<Json, GenerationError> LanguageModelSession::respond(const QString &prompt, const GenerationSchema &schema,
                                                              int maximumResponseTokens, const QString &label)
{
    auto answer = generate(prompt, schema, maximumResponseTokens, label);
    // An error from generate is passed on as it is. The check sits here so that it holds for every
    // session type, and generate need not repeat it.
    if (answer && !matchesSchema(*answer, schema))
        return GenerationError {GenerationError::Kind::DecodingFailure,
                                QStringLiteral("the answer does not fill ") + schema.name};
    return answer;
}

} // namespace ph::intelligence
