#pragma once
// Stand-ins for the assets, templates and brand kits that the model points at but never looks into.

#include <string>

#include "engine/editor/model/DocumentEditor.h"

namespace lorimo::nimbo {
class TemplateObject {
public:
    std::string codeName;
    bool loaded = false;
};
}  // namespace lorimo::nimbo

namespace lorimo::nimbo::internal {
class ImageAsset {};
class SWFAsset {};
class GIFAsset {};
class VideoAsset {};
class FontAsset {};
class JTemplate : public TemplateObject {
public:
    std::string templateName;  // what applying it writes into the template model
};
class BrandKitObject {
public:
    std::string identifier;
    bool loaded = false;
};

// Applies a template by writing its name, as the template conversion would write all of it.
class StubCatalog final : public DocumentEditorCatalog {
public:
    JTemplate* GetLoadedTemplate(TemplateObject* chosen, std::string& codeName) override {
        codeName = chosen->codeName;
        return chosen->loaded ? static_cast<JTemplate*>(chosen) : nullptr;
    }
    void ConvertTemplate(JTemplate* loaded, JTemplateModel& model) override { model.name.Set(loaded->templateName); }
    bool IsBrandKitLoaded(BrandKitObject* kit, std::string& identifier) override {
        identifier = kit->identifier;
        return kit->loaded;
    }
};
}  // namespace lorimo::nimbo::internal
