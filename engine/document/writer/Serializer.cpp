#include "engine/document/writer/Serializer.h"

#include "engine/document/writer/Serialize.h"

namespace lorimo::tinyldom2::xml {

void Serializer::openChild(const char* name)
{
    out->open(name);
    if (schemaAttributes) {
        // The root record is always typed, so these are the root element's only attributes.
        schemaAttributes = false;
        out->attribute("version", "2");
        out->attribute("xmlns", kSchemaNamespace);
        out->attribute("xmlns:xsi", kSchemaInstanceNamespace);
        out->attribute("xsi:schemaLocation", kSchemaNamespace);
    }
}

bool Serializer::openField(const FieldDescriptor& descriptor)
{
    enterExtensionLevel(descriptor.extension ? 1 : 0);
    fieldName = descriptor.name;
    if (!isGeneric()) {
        if (pass == 2) {
            ++skippedFields;
            return false;
        }
        out->open(descriptor.name);
        return true;
    }
    if (pass == 1) {
        ++skippedFields;
        return false;
    }
    out->open("xField");
    out->escapedAttribute("name", descriptor.name);
    return true;
}

void Serializer::failMissingRequiredField(const FieldDescriptor& descriptor, const char* owner)
{
    if (!status.failed())
        status.fail(std::string("missing required field ") + descriptor.name + " in " + owner);
}

void Serializer::failMissingConstructor(const char* sumName)
{
    if (status.failed())
        return;
    std::string message = std::string("no constructor in a value of ") + sumName;
    if (fieldName)
        message += std::string(" (field ") + fieldName + ")";
    status.fail(std::move(message));
}

void Serializer::fail(const std::string& message)
{
    status.fail(message);
}

}  // namespace lorimo::tinyldom2::xml
