#include "engine/storage/files/StorageUpgrade.h"

#include <cstring>
#include <functional>
#include <unordered_map>

#include "engine/storage/files/NameTagTheme.h"
#include "engine/storage/files/TemplateDocuments.h"
#include "engine/storage/legacy/LegacyDocument.h"
#include "engine/storage/model/JDocument.h"
#include "foundation/Log.h"

namespace lorimo::nimbo::internal {

namespace {

using namespace storage;
using StepTable = std::unordered_map<int32_t, std::function<bool(serial::Document&)>>;

template <class T>
T* RootOf(serial::Document& document) {
    if (!document.root || document.root->GetType() != serial::TagOf<T>())
        return nullptr;
    return static_cast<T*>(document.root);
}

// The template properties a step works on: a JDocument's only when it carries a whole template.
template <class T>
TemplateProps* PropsOf(serial::Document& document);
template <>
TemplateProps* PropsOf<JDocument>(serial::Document& document) {
    JDocument* root = RootOf<JDocument>(document);
    Template* templ = root ? root->templ.Get<Template>() : nullptr;
    return templ ? &templ->props : nullptr;
}
template <>
TemplateProps* PropsOf<JTemplateDocument>(serial::Document& document) {
    JTemplateDocument* root = RootOf<JTemplateDocument>(document);
    return root ? &root->templ.props : nullptr;
}
template <>
TemplateProps* PropsOf<JTemplateDumpDocument>(serial::Document& document) {
    JTemplateDumpDocument* root = RootOf<JTemplateDumpDocument>(document);
    return root ? &root->templateProps : nullptr;
}

// To 2: pop animations scale about automatic centres.
void UpgradeScaleCenters(TemplateProps& props) {
    if (auto* pop = props.animationProps.pathAnimation.Get<PopObjectAnimation>())
        if (!pop->scaleCenters.Get<AutomaticPopScaleCenters>())
            pop->scaleCenters = AutomaticPopScaleCenters{};
}

// To 3: the focused layout values start as the unfocused ones; a sideways layout's single content
// width becomes both the image and the text width.
void UpgradeFocusedLayout(TemplateProps& props) {
    auto copy = [](LayoutBase& layout) {
        layout.focusedOuterMargin = layout.outerMargin;
        layout.focusedTextMaxSize = layout.textMaxSize;
        layout.focusedTextHeroSize = layout.textHeroSize;
    };
    if (auto* lowerThird = props.layoutProps.layout.Get<LowerThirdLayout>())
        copy(*lowerThird);
    if (auto* sideways = props.layoutProps.layout.Get<SidewaysLayout>()) {
        copy(*sideways);
        sideways->contentAreaImageWidth = sideways->contentAreaWidth;
        sideways->contentAreaTextWidth = sideways->contentAreaWidth;
    }
}

// To 6: one media corner radius became a small and a medium one.
void UpgradeCornerRadii(TemplateProps& props) {
    props.layoutProps.smallCornerRadius = props.layoutProps.mediaCornerRadius;
    props.layoutProps.mediumCornerRadius = props.layoutProps.mediaCornerRadius;
}

// To 9: the brand kit's single font became its body font.
bool UpgradeBrandKitBodyFont(serial::Document& document) {
    JDocument* root = RootOf<JDocument>(document);
    if (!root || !root->brandKit)
        return true;
    StoredBrandKit& kit = *root->brandKit;
    if (kit.font)
        kit.bodyFont.Set(kit.font.Get());
    kit.data.bodyFont = kit.data.font;
    return true;
}

template <class T>
StepTable BuildTemplateSteps() {
    auto onProps = [](void (*step)(TemplateProps&)) {
        return [step](serial::Document& document) {
            if (TemplateProps* props = PropsOf<T>(document))
                step(*props);
            return true;
        };
    };
    auto noChange = [](serial::Document&) { return true; };
    StepTable steps;
    steps[2] = onProps(&UpgradeScaleCenters);
    steps[3] = onProps(&UpgradeFocusedLayout);
    steps[4] = noChange;
    steps[5] = noChange;
    steps[6] = onProps(&UpgradeCornerRadii);
    steps[7] = noChange;
    steps[8] = noChange;
    steps[9] = noChange;
    return steps;
}

template <class T>
struct UpgradeTraits;
template <>
struct UpgradeTraits<JDocument> {
    static constexpr int32_t kFirst = 1;
    static const StepTable& Steps() {
        static const StepTable steps = [] {
            StepTable table = BuildTemplateSteps<JDocument>();
            table[9] = &UpgradeBrandKitBodyFont;
            return table;
        }();
        return steps;
    }
};
template <>
struct UpgradeTraits<JTemplateDocument> {
    static constexpr int32_t kFirst = 1;
    static const StepTable& Steps() {
        static const StepTable steps = BuildTemplateSteps<JTemplateDocument>();
        return steps;
    }
};
template <>
struct UpgradeTraits<JTemplateDumpDocument> {
    static constexpr int32_t kFirst = 1;
    static const StepTable& Steps() {
        static const StepTable steps = BuildTemplateSteps<JTemplateDumpDocument>();
        return steps;
    }
};
template <>
struct UpgradeTraits<NameTagThemeDocument> {
    static constexpr int32_t kFirst = kCurrentStorageVersion;
    static const StepTable& Steps() {
        static const StepTable steps;
        return steps;
    }
};

}  // namespace

template <class T>
bool UpgradeTo(serial::Document& document, int32_t target) {
    if (document.version == target)
        return true;
    if (document.version < UpgradeTraits<T>::kFirst || document.version > kCurrentStorageVersion ||
        document.version > target)
        return false;
    const StepTable& steps = UpgradeTraits<T>::Steps();
    while (document.version < target) {
        const int32_t next = document.version + 1;
        auto it = steps.find(next);
        if (it == steps.end()) {
            LogFormat(LOG_ERROR, "UpgradeTo<%s>: missing upgrade function for version %s", T::kSerialName, next);
            return false;
        }
        if (!it->second(document)) {
            LogFormat(LOG_ERROR, "UpgradeTo<%s>: failed to upgrade to version %s", T::kSerialName, next);
            return false;
        }
        document.version = next;
    }
    return true;
}

template bool UpgradeTo<JDocument>(serial::Document&, int32_t);
template bool UpgradeTo<JTemplateDocument>(serial::Document&, int32_t);
template bool UpgradeTo<JTemplateDumpDocument>(serial::Document&, int32_t);
template bool UpgradeTo<NameTagThemeDocument>(serial::Document&, int32_t);

bool IsSupportedDocumentVersion(const serial::Document& document) {
    if (std::strcmp(document.doctype, kNameTagThemeDocumentDoctype) == 0)
        return document.version == kCurrentStorageVersion;
    return document.version >= 1 && document.version <= kCurrentStorageVersion;
}

bool UpgradeToCurrentVersion(serial::Document& document) {
    const std::string doctype = document.doctype;
    if (doctype == kJDocumentDoctype)
        return UpgradeTo<JDocument>(document, kCurrentStorageVersion);
    if (doctype == kJTemplateDocumentDoctype)
        return UpgradeTo<JTemplateDocument>(document, kCurrentStorageVersion);
    if (doctype == kJTemplateDumpDocumentDoctype)
        return UpgradeTo<JTemplateDumpDocument>(document, kCurrentStorageVersion);
    if (doctype == kNameTagThemeDocumentDoctype)
        return UpgradeTo<NameTagThemeDocument>(document, kCurrentStorageVersion);
    return false;
}

// ---- Legacy documents ----

namespace {

namespace legacy = lorimo::legacy::storage;

template <class T>
T* As(const std::unique_ptr<serial::ReferableBase>& object) {
    return object->GetType() == serial::TagOf<T>() ? static_cast<T*>(object.get()) : nullptr;
}

// To 6: one horizontal and one vertical padding became one per side.
bool LegacyUpgradeTo6(serial::Document& document) {
    for (const auto& object : document.objects) {
        if (auto* text = As<legacy::TextObject>(object)) {
            legacy::TextAttributes& a = text->textAttributes;
            a.hPaddingLeft = a.hPadding;
            a.hPaddingRight = a.hPadding;
            a.vPaddingTop = a.vPadding;
            a.vPaddingBottom = a.vPadding;
        }
    }
    return true;
}

// To 9: the template is named, and each input's keyed objects became its main and title.
bool LegacyUpgradeTo9(serial::Document& document) {
    legacy::Document* root = legacy::GetLegacyRoot(document);
    legacy::GenerationInfo* info =
        root ? root->nimbo.generationInfo.As<legacy::GenerationInfo>() : nullptr;
    if (!info)
        return true;
    info->templateName = info->templateInfo.type;
    for (legacy::GenerationInput& input : info->inputs) {
        for (const legacy::GenerationInputObject& entry : input.objects) {
            if (entry.key == legacy::ContentTag::Title) {
                if (input.title) {
                    LogFormat(LOG_ERROR, "UpgradeTo9: multiple 'title' keys found");
                    return false;
                }
                auto* text = entry.value.As<legacy::TextObject>();
                if (!text) {
                    LogFormat(LOG_ERROR, "UpgradeTo9: 'title' key has invalid type");
                    return false;
                }
                input.title.Set(text);
            } else {
                if (input.main) {
                    LogFormat(LOG_ERROR, "UpgradeTo9: multiple 'main' keys found");
                    return false;
                }
                serial::ReferableBase* main = nullptr;
                if (auto* image = entry.value.As<legacy::ImageObject>())
                    main = image;
                else if (auto* slide = entry.value.As<legacy::SlideObject>())
                    main = slide;
                else if (auto* swf = entry.value.As<legacy::SWFObject>())
                    main = swf;
                if (!main) {
                    LogFormat(LOG_ERROR, "UpgradeTo9: 'main' key has invalid type");
                    return false;
                }
                input.main.Set(main);
            }
        }
    }
    return true;
}

// A colour given directly or through a shared colour object.
legacy::RGBAColor ResolveColor(const legacy::ColorValue& value) {
    if (const auto* direct = value.Get<legacy::RGBAColor>())
        return *direct;
    if (const auto* shared = value.Get<legacy::ColorAttributeRef>())
        if (const auto* attribute = shared->ref.As<legacy::ColorAttribute>())
            return attribute->value;
    return legacy::RGBAColor(0, 0, 0, 0);
}

template <class T>
void UpgradeBlend(T& object) {
    object.blend2 = object.blend ? ResolveColor(*object.blend) : legacy::RGBAColor(0, 0, 0, 0);
}

// To 10: colours became plain values.
bool LegacyUpgradeTo10(serial::Document& document) {
    for (const auto& object : document.objects) {
        if (auto* text = As<legacy::TextObject>(object)) {
            text->textColor2 = ResolveColor(text->textColor);
            if (text->backgroundColor)
                text->backgroundColor2 = ResolveColor(*text->backgroundColor);
            else
                text->backgroundColor2.reset();
        } else if (auto* swf = As<legacy::SWFObject>(object)) {
            UpgradeBlend(*swf);
        } else if (auto* image = As<legacy::ImageObject>(object)) {
            UpgradeBlend(*image);
        } else if (auto* anim = As<legacy::AnimImageObject>(object)) {
            UpgradeBlend(*anim);
        } else if (auto* slide = As<legacy::SlideObject>(object)) {
            UpgradeBlend(*slide);
        }
    }
    return true;
}

// To 11: the brand kit refers to the document's logo image.
bool LegacyUpgradeTo11(serial::Document& document) {
    legacy::Document* root = legacy::GetLegacyRoot(document);
    if (!root || !root->nimbo.logo)
        return true;
    auto* info = root->nimbo.generationInfo.As<legacy::GenerationInfo>();
    if (info && info->brandKit)
        info->brandKit->logo.Set(root->nimbo.logo->logoAsset.Get());
    return true;
}

bool LegacyNoChange(serial::Document&) {
    return true;
}

}  // namespace

bool StorageModelUpgrade(serial::Document& legacyDocument, int32_t target) {
    if (legacyDocument.version == target)
        return true;
    if (legacyDocument.version < kFirstUpgradableLegacyVersion || legacyDocument.version > target ||
        target > legacy::kLegacyDocumentVersion)
        return false;
    using Step = bool (*)(serial::Document&);
    static const Step steps[] = {
        &LegacyUpgradeTo6,  &LegacyNoChange,    &LegacyNoChange, &LegacyUpgradeTo9, &LegacyUpgradeTo10,
        &LegacyUpgradeTo11, &LegacyNoChange,    &LegacyNoChange, &LegacyNoChange,    &LegacyNoChange,
    };
    while (legacyDocument.version < target) {
        const int32_t next = legacyDocument.version + 1;
        // Each step starts from the version just below its own.
        if (!steps[next - 6](legacyDocument))
            return false;
        legacyDocument.version = next;
    }
    return true;
}

bool IsSupportedLegacyVersion(const serial::Document& legacyDocument) {
    return legacyDocument.version >= kFirstUpgradableLegacyVersion &&
           legacyDocument.version <= legacy::kLegacyDocumentVersion;
}

bool UpgradeLegacyToCurrentVersion(serial::Document& legacyDocument) {
    return StorageModelUpgrade(legacyDocument, legacy::kLegacyDocumentVersion);
}

}  // namespace lorimo::nimbo::internal
