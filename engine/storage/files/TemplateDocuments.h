#pragma once
// Documents that carry a template on its own: the whole template ("JTemplateDocument", the form of
// every catalogue template) and the editable properties of one template ("JTemplateDumpDocument",
// exported by the editor and read back by the template builder).

#include <cstdint>
#include <vector>

#include "engine/storage/model/TemplateModel.h"
#include "foundation/Serial.h"

namespace lorimo::nimbo::internal::storage {

class JTemplateDocument : public serial::Referable<JTemplateDocument> {
public:
    static constexpr const char* kSerialName = "JTemplateDocument";
    Template templ;  // stored inline, not as a sum

    template <class V>
    void Serialize(V& v) {
        v.Field(templ, "template");
    }
};

class JTemplateDumpDocument : public serial::Referable<JTemplateDumpDocument> {
public:
    static constexpr const char* kSerialName = "JTemplateDumpDocument";
    Palette defaultPalette;
    TemplateProps templateProps;
    std::vector<SpaceLayerProps> spaceLayerProps;    // one per layer of the space, in layer order
    std::vector<SpaceObjectProps> spaceObjectProps;  // layer by layer, in object order within a layer
    SpaceProps spaceProps;

    template <class V>
    void Serialize(V& v) {
        v.Field(defaultPalette, "defaultPalette");
        v.Field(templateProps, "templateProps");
        v.Field(spaceLayerProps, "spaceLayerProps");
        v.Field(spaceObjectProps, "spaceObjectProps");
        v.Field(spaceProps, "spaceProps");
    }
};

inline constexpr const char* kJTemplateDocumentDoctype = "JTemplateDocument";
inline constexpr const char* kJTemplateDumpDocumentDoctype = "JTemplateDumpDocument";
inline constexpr int32_t kTemplateDocumentVersion = 9;

// Holders read every version up to the newest and write the version they hold.
class JTemplateDocumentHolder : public serial::DocumentOf<JTemplateDocument> {
public:
    JTemplateDocumentHolder() : DocumentOf(kJTemplateDocumentDoctype, kTemplateDocumentVersion) {}
};

class JTemplateDumpDocumentHolder : public serial::DocumentOf<JTemplateDumpDocument> {
public:
    JTemplateDumpDocumentHolder() : DocumentOf(kJTemplateDumpDocumentDoctype, kTemplateDocumentVersion) {}
};

}  // namespace lorimo::nimbo::internal::storage
