#include "engine/document/writer/Serializer.h"

#include <tinyxml2.h>

#include "engine/document/reader/XmlAttributes.h"

namespace lorimo::tinyldom2::xml {

tinyxml2::XMLElement* Serializer::openChild(const char* name)
{
    tinyxml2::XMLElement* element = appendChild(name);
    node = element;
    return element;
}

tinyxml2::XMLElement* Serializer::appendChild(const char* name)
{
    tinyxml2::XMLElement* element = document->NewElement(name);
    node->InsertEndChild(element);
    return element;
}

tinyxml2::XMLElement* Serializer::openField(const FieldDescriptor& descriptor)
{
    enterExtensionLevel(descriptor.extension ? 1 : 0);
    fieldName = descriptor.name;
    if (!isGeneric()) {
        if (pass == 2) {
            ++skippedFields;
            return nullptr;
        }
        return openChild(descriptor.name);
    }
    if (pass == 1) {
        ++skippedFields;
        return nullptr;
    }
    tinyxml2::XMLElement* element = openChild("xField");
    setStringAttribute(element, "name", descriptor.name);
    return element;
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
