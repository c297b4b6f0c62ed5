#include "engine/storage/legacy/LegacyDocument.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/storage/legacy/tests/DocumentBuilder.h"
#include "foundation/testing/LogCapture.h"

using namespace lorimo;
using namespace lorimo::legacy::storage;
using lorimo::legacy::test::BuildDocument;
using lorimo::legacy::test::BuildRecord;
using lorimo::legacy::test::Canonical;
using lorimo::legacy::test::EntryOf;
using lorimo::legacy::test::FieldsOf;
using lorimo::legacy::test::IdOf;
using lorimo::legacy::test::ParseJson;
using lorimo::legacy::test::PrintJson;
using lorimo::legacy::test::TypesInVersion;
using serial::ErrorCode;

namespace {

struct ReadOutcome {
    ErrorCode code;
    std::vector<std::string> log;
};

ReadOutcome Read(serial::Document& doc, const Json::Value& json) {
    lorimo::test::LogCapture capture;
    const ErrorCode code = ParseLegacyDocument(doc, json);
    return {code, capture.Messages()};
}

// Writes a read document back at its version.
ErrorCode WriteBack(const serial::Document& doc, Json::Value& out, std::string& message) {
    serial::Schema schema(doc.version);
    if (!RegisterLegacySchema(schema))
        return ErrorCode::InvalidSchema;
    serial::Writer writer(schema);
    const ErrorCode code = writer.WriteDocument({kLegacyDocType, doc.version}, doc.root, out);
    message = writer.GetErrorMessage();
    return code;
}

// The one object of type T that a generated document holds.
template <class T>
T* Find(const serial::Document& doc) {
    T* found = nullptr;
    for (const auto& object : doc.objects)
        if (object->GetType() == serial::TagOf<T>()) {
            EXPECT_EQ(found, nullptr) << T::kSerialName << " twice";
            found = static_cast<T*>(object.get());
        }
    EXPECT_NE(found, nullptr) << T::kSerialName;
    return found;
}

const char* TypeName(const serial::ReferableBase* object) {
    const serial::TypeTag tag = object->GetType();
#define LEGACY_NAME(T) \
    if (tag == serial::TagOf<T>()) return T::kSerialName;
    LEGACY_NAME(Document)
    LEGACY_NAME(GroupObject)
    LEGACY_NAME(SWFObject)
    LEGACY_NAME(ImageObject)
    LEGACY_NAME(AnimImageObject)
    LEGACY_NAME(SlideObject)
    LEGACY_NAME(FocusAreaObject)
    LEGACY_NAME(TextObject)
    LEGACY_NAME(VideoObject)
    LEGACY_NAME(SWFAsset)
    LEGACY_NAME(ImageAsset)
    LEGACY_NAME(GIFAsset)
    LEGACY_NAME(VIGAsset)
    LEGACY_NAME(FontAsset)
    LEGACY_NAME(VideoAsset)
    LEGACY_NAME(ColorAttribute)
    LEGACY_NAME(GenerationInfo)
#undef LEGACY_NAME
    return "?";
}

}  // namespace

// Every version from 0 to 15: a generated document with one object of each type the version has
// reads, and writing it back gives the same fields (the ids aside).
TEST(LegacyDocument, EveryVersionReadsAndWritesBackTheSameFields) {
    for (int version = 0; version <= kLegacyDocumentVersion; ++version) {
        SCOPED_TRACE("version " + std::to_string(version));
        const Json::Value json = BuildDocument(version);
        serial::Document doc(kLegacyDocType);
        const ReadOutcome read = Read(doc, json);
        ASSERT_EQ(read.code, ErrorCode::NoError) << (read.log.empty() ? "" : read.log[0]);
        EXPECT_TRUE(read.log.empty());
        EXPECT_EQ(doc.version, version);
        ASSERT_NE(GetLegacyRoot(doc), nullptr);
        EXPECT_EQ(doc.objects.back().get(), doc.root);

        std::multiset<std::string> types;
        for (const auto& object : doc.objects)
            types.insert(TypeName(object.get()));
        const std::vector<std::string> expected = TypesInVersion(version);
        EXPECT_EQ(types, std::multiset<std::string>(expected.begin(), expected.end()));

        Json::Value written;
        std::string message;
        ASSERT_EQ(WriteBack(doc, written, message), ErrorCode::NoError) << message;
        EXPECT_EQ(PrintJson(Canonical(written)), PrintJson(Canonical(json)));
    }
}

TEST(LegacyDocument, VersionAboveFifteenFailsAndLeavesTheHolderAsItWas) {
    serial::Document doc(kLegacyDocType);
    ASSERT_EQ(Read(doc, BuildDocument(15)).code, ErrorCode::NoError);
    serial::ReferableBase* const root = doc.root;
    const size_t count = doc.objects.size();

    const ReadOutcome read = Read(doc, BuildDocument(16));
    EXPECT_EQ(read.code, ErrorCode::UnexpectedDocVersion);
    EXPECT_EQ(read.log, std::vector<std::string>{"serial::Document(LorimoNimboDocument): UnexpectedDocVersion: 16"});
    EXPECT_EQ(doc.version, 15);
    EXPECT_EQ(doc.root, root);
    EXPECT_EQ(doc.objects.size(), count);

    // A later successful read replaces everything the holder held.
    ASSERT_EQ(Read(doc, BuildDocument(2)).code, ErrorCode::NoError);
    EXPECT_EQ(doc.version, 2);
    EXPECT_EQ(doc.objects.size(), TypesInVersion(2).size());
}

// A type is registered only in the versions in which a field in range can refer to it.
TEST(LegacyDocument, TypeOutsideItsVersionsIsUnregistered) {
    const struct {
        const char* type;
        int version;
    } cases[] = {
        {"GroupObject", 1},   {"ImageAsset", 0},    {"AnimImageObject", 5}, {"GIFAsset", 5},
        {"VIGAsset", 5},      {"VideoObject", 13},  {"VideoAsset", 13},     {"ColorAttribute", 10},
        {"ColorAttribute", 15}, {"Document", -1},   {"StaticBackground", 15}, {"Bogus", 15},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " in version " + std::to_string(c.version));
        Json::Value json = BuildDocument(c.version);
        Json::Value entry(Json::objectValue);
        entry["id"] = "extra";
        entry["type"] = c.type;
        entry["fields"] = Json::Value(Json::objectValue);
        // In front, so that it is the first entry read (a negative version registers nothing).
        Json::Value objects(Json::arrayValue);
        objects.append(entry);
        for (const Json::Value& e : json["objects"])
            objects.append(e);
        json["objects"] = objects;
        serial::Document doc(kLegacyDocType);
        const ReadOutcome read = Read(doc, json);
        EXPECT_EQ(read.code, ErrorCode::UnregisteredType);
        EXPECT_EQ(read.log, std::vector<std::string>{std::string("serial::Document(LorimoNimboDocument): UnregisteredType: ") + c.type});
        EXPECT_EQ(doc.root, nullptr);
    }
}

TEST(LegacyDocument, FieldsOutOfRangeKeepTheirDefaults) {
    {  // Version 0: the Document exists but stores nothing.
        serial::Document doc(kLegacyDocType);
        ASSERT_EQ(Read(doc, BuildDocument(0)).code, ErrorCode::NoError);
        Document* root = GetLegacyRoot(doc);
        EXPECT_EQ(root->creationId, "");
        EXPECT_EQ(root->nimbo.rootObject.Get(), nullptr);
        EXPECT_TRUE(root->nimbo.background.IsEmpty());
    }
    {  // Version 5: paddings are the two old ones; no orientation, shadow, blend2 or case style yet.
        serial::Document doc(kLegacyDocType);
        ASSERT_EQ(Read(doc, BuildDocument(5)).code, ErrorCode::NoError);
        const TextAttributes& a = Find<TextObject>(doc)->textAttributes;
        EXPECT_EQ(a.hPadding, 9.0f);
        EXPECT_EQ(a.vPadding, 10.0f);
        EXPECT_EQ(a.hPaddingLeft, 0.0f);
        EXPECT_EQ(a.vPaddingBottom, 0.0f);
        EXPECT_EQ(a.caseStyle, TextCaseStyle::Uppercase);
        EXPECT_EQ(Find<ImageAsset>(doc)->orientation, ImageOrientation::None);
        EXPECT_EQ(Find<FontAsset>(doc)->metrics.unitsPerEm, 1000);
        EXPECT_EQ(Find<TextObject>(doc)->glyphRuns.size(), 2u);
        EXPECT_EQ(Find<TextObject>(doc)->glyphRuns[1].data, (std::vector<int32_t>{1, -2, 3}));
    }
    {  // Version 3: the case style is not stored yet.
        serial::Document doc(kLegacyDocType);
        ASSERT_EQ(Read(doc, BuildDocument(3)).code, ErrorCode::NoError);
        EXPECT_EQ(Find<TextObject>(doc)->textAttributes.caseStyle, TextCaseStyle::Normal);
        EXPECT_EQ(Find<TextObject>(doc)->textAttributes.letterSpacing, 6.0f);
    }
    {  // Version 8: blend instead of blend2, the default shadow, and keyed generation inputs.
        serial::Document doc(kLegacyDocType);
        ASSERT_EQ(Read(doc, BuildDocument(8)).code, ErrorCode::NoError);
        SWFObject* swf = Find<SWFObject>(doc);
        EXPECT_EQ(swf->blend2, (RGBAColor{0, 0, 0, 0}));
        EXPECT_FALSE(swf->shadow.enabled);
        EXPECT_EQ(swf->shadow.spread, 1.0f);
        EXPECT_EQ(swf->shadow.radius, 0.0f);
        EXPECT_EQ(swf->shadow.color, (RGBAColor{0, 0, 0, 255}));
        EXPECT_EQ(swf->cornerRadius, 0.0f);
        GenerationInfo* info = Find<GenerationInfo>(doc);
        ASSERT_EQ(info->inputs.size(), 2u);
        ASSERT_EQ(info->inputs[0].objects.size(), 1u);
        EXPECT_EQ(info->inputs[0].objects[0].key, ContentTag::Title);
        EXPECT_EQ(info->inputs[0].objects[0].value.Get(), Find<TextObject>(doc));
        EXPECT_EQ(info->inputs[0].main.Get(), nullptr);
        EXPECT_EQ(info->templateInfo.seed, 42);
        EXPECT_EQ(info->templateName, "");
        EXPECT_FALSE(info->brandKit.has_value());
    }
    {  // Version 13: the font keeps zero metrics; the document still has free navigation.
        serial::Document doc(kLegacyDocType);
        ASSERT_EQ(Read(doc, BuildDocument(13)).code, ErrorCode::NoError);
        EXPECT_EQ(Find<FontAsset>(doc)->metrics.unitsPerEm, 0);
        EXPECT_TRUE(GetLegacyRoot(doc)->nimbo.isFreeNavigationEnabled);
        EXPECT_FALSE(Find<SlideObject>(doc)->boundingBoxes.has_value());
    }
}

TEST(LegacyDocument, ValuesOfTheNewestVersion) {
    serial::Document doc(kLegacyDocType);
    ASSERT_EQ(Read(doc, BuildDocument(15)).code, ErrorCode::NoError);
    Document* root = GetLegacyRoot(doc);
    const DocumentContent& content = root->nimbo;
    EXPECT_EQ(root->creationId, "creation-1");
    EXPECT_EQ(content.aspectRatio, AspectRatio::Portrait9x16);
    EXPECT_FALSE(content.isFreeNavigationEnabled);
    EXPECT_EQ(content.webcameraCenter.y, -2.25f);
    EXPECT_EQ(content.rootObject.GetTarget(), Find<GroupObject>(doc));
    EXPECT_EQ(content.generationInfo.Get(), Find<GenerationInfo>(doc));
    ASSERT_TRUE(content.logo.has_value());
    EXPECT_EQ(content.logo->logoAsset.GetTarget(), Find<ImageAsset>(doc));
    EXPECT_EQ(content.logo->normalizedRect.height, 0.0625f);
    const StaticBackground* background = content.background.Get<StaticBackground>();
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(background->blend, (RGBAColor{1, 2, 3, 4}));
    ASSERT_EQ(content.path.size(), 2u);
    EXPECT_EQ(content.path[1].Get<PathStep>()->target.Get(), Find<SlideObject>(doc));

    GroupObject* group = Find<GroupObject>(doc);
    ASSERT_EQ(group->children.size(), 7u);
    EXPECT_EQ(group->children[2].Get(), Find<AnimImageObject>(doc));
    EXPECT_EQ(group->children[6].Get(), Find<VideoObject>(doc));
    const auto* focus = group->focusingBehaviour.Get<WebcamModeDependentFocus>();
    ASSERT_NE(focus, nullptr);
    EXPECT_EQ(focus->targetWithPresenter.Get(), group);  // a group may focus itself
    EXPECT_EQ(group->transform.translate.x, 3.5);
    EXPECT_NE(Find<FocusAreaObject>(doc)->focusingBehaviour.Get<FocusOnSelf>(), nullptr);

    ImageAsset* image = Find<ImageAsset>(doc);
    EXPECT_EQ(image->orientation, ImageOrientation::Rotate90Mirrored);
    EXPECT_EQ(static_cast<int>(image->orientation), 5);
    EXPECT_TRUE(image->isIcon);
    EXPECT_NE(image->assetSource.Get<LocalAssetSource>(), nullptr);
    EXPECT_EQ(Find<SWFAsset>(doc)->assetSource.Get<LibraryAssetSource>()->libraryAssetPath, "library/asset");

    SlideObject* slide = Find<SlideObject>(doc);
    EXPECT_EQ(slide->brightnessWithoutBackground, SlideBrightness::Mixed);
    ASSERT_TRUE(slide->boundingBoxes.has_value());
    EXPECT_EQ(slide->boundingBoxes->withoutBg.width, 0.125f);
    EXPECT_EQ(slide->shadow.color, (RGBAColor{0x10, 0x20, 0x30, 0x40}));

    TextObject* text = Find<TextObject>(doc);
    EXPECT_EQ(text->fontStyle, FontStyle::BoldItalic);
    EXPECT_EQ(text->verticalAlignment, VerticalAlignment::Bottom);
    EXPECT_EQ(text->textAttributes.alignment, TextAlignment::Center);
    EXPECT_EQ(text->textAttributes.innerRounding, 8.0f);
    ASSERT_EQ(text->backgroundShapes.size(), 1u);
    EXPECT_TRUE(std::isinf(text->backgroundShapes[0].data[1]));
    EXPECT_EQ(text->backgroundColor2, (RGBAColor{0x22, 0x22, 0x22, 0x22}));
    EXPECT_TRUE(text->glyphRuns.empty());
    EXPECT_TRUE(text->textColor.IsEmpty());

    GIFAsset* gif = Find<GIFAsset>(doc);
    ASSERT_EQ(gif->mipLevels.size(), 2u);
    EXPECT_EQ(gif->mipLevels[0].GetTarget(), Find<VIGAsset>(doc));
    EXPECT_EQ(Find<VideoObject>(doc)->asset.GetTarget()->width, 1920);

    GenerationInfo* info = Find<GenerationInfo>(doc);
    ASSERT_TRUE(info->brandKit.has_value());
    const BrandKitData& kit = info->brandKit->data;
    ASSERT_TRUE(kit.palette.has_value());
    EXPECT_EQ(kit.palette->secondary, (RGBColor{0, 0xbb, 0}));
    EXPECT_EQ(info->brandKit->logo.Get(), image);
    EXPECT_EQ(info->brandKit->font.Get(), Find<FontAsset>(doc));
    EXPECT_EQ(info->inputs[0].main.Get(), Find<AnimImageObject>(doc));
    EXPECT_EQ(info->inputs[0].title.Get(), text);
}

// Optionals given as null stay empty and are written back as null.
TEST(LegacyDocument, NullOptionalsReadEmptyAndWriteNull) {
    Json::Value json = BuildDocument(15);
    FieldsOf(json, "Document")["nimbo"]["generationInfo"] = Json::nullValue;
    FieldsOf(json, "Document")["nimbo"]["logo"] = Json::nullValue;
    FieldsOf(json, "SlideObject")["boundingBoxes"] = Json::nullValue;
    FieldsOf(json, "TextObject")["backgroundColor2"] = Json::nullValue;
    FieldsOf(json, "GenerationInfo")["brandKit"]["logo"] = Json::nullValue;
    FieldsOf(json, "GenerationInfo")["brandKit"]["data"]["palette"] = Json::nullValue;
    FieldsOf(json, "GenerationInfo")["inputs"][1]["main"] = Json::nullValue;
    serial::Document doc(kLegacyDocType);
    ASSERT_EQ(Read(doc, json).code, ErrorCode::NoError);
    const Document* root = GetLegacyRoot(doc);
    EXPECT_EQ(root->nimbo.generationInfo.Get(), nullptr);
    EXPECT_FALSE(root->nimbo.logo.has_value());
    EXPECT_FALSE(Find<SlideObject>(doc)->boundingBoxes.has_value());
    EXPECT_FALSE(Find<TextObject>(doc)->backgroundColor2.has_value());
    // The generation info is no longer reachable from the root, yet it is read and kept.
    GenerationInfo* info = Find<GenerationInfo>(doc);
    EXPECT_EQ(info->brandKit->logo.Get(), nullptr);
    EXPECT_FALSE(info->brandKit->data.palette.has_value());
    EXPECT_EQ(info->inputs[1].main.Get(), nullptr);
    EXPECT_NE(info->inputs[0].main.Get(), nullptr);

    Json::Value written;
    std::string message;
    ASSERT_EQ(WriteBack(doc, written, message), ErrorCode::NoError) << message;
    const Json::Value canonical = Canonical(written);
    EXPECT_TRUE(canonical["objects"]["Document"]["nimbo"]["logo"].isNull());
    EXPECT_TRUE(canonical["objects"]["Document"]["nimbo"]["generationInfo"].isNull());
    EXPECT_TRUE(canonical["objects"]["TextObject"]["backgroundColor2"].isNull());
    EXPECT_FALSE(canonical["objects"].isMember("GenerationInfo"));  // only what the root reaches is written
}

// Several objects share one ColorAttribute; every reference resolves to the same object.
TEST(LegacyDocument, SharedColourAttributeIsOneObject) {
    serial::Document doc(kLegacyDocType);
    ASSERT_EQ(Read(doc, BuildDocument(8)).code, ErrorCode::NoError);
    ColorAttribute* shared = Find<ColorAttribute>(doc);
    EXPECT_EQ(shared->value, (RGBAColor{0x11, 0x22, 0x33, 0x44}));
    const ColorAttributeRef* swfBlend = Find<SWFObject>(doc)->blend->Get<ColorAttributeRef>();
    const ColorAttributeRef* textBackground = Find<TextObject>(doc)->backgroundColor->Get<ColorAttributeRef>();
    ASSERT_NE(swfBlend, nullptr);
    ASSERT_NE(textBackground, nullptr);
    EXPECT_EQ(swfBlend->ref.GetTarget(), shared);
    EXPECT_EQ(textBackground->ref.GetTarget(), shared);
    EXPECT_EQ(Find<GenerationInfo>(doc)->tintColor.GetTarget(), shared);
    EXPECT_EQ(*Find<ImageObject>(doc)->blend->Get<RGBAColor>(), (RGBAColor{10, 11, 12, 13}));
    EXPECT_FALSE(Find<SlideObject>(doc)->blend.has_value());
}

// Colour strings read in either case and are written in lower case.
TEST(LegacyDocument, ColoursReadInEitherCaseAndWriteLowerCase) {
    Json::Value json = BuildDocument(15);
    FieldsOf(json, "SWFObject")["blend2"] = "#A0b0C0FF";
    FieldsOf(json, "GenerationInfo")["brandKit"]["data"]["palette"]["accent"] = "#FFaa00";
    serial::Document doc(kLegacyDocType);
    ASSERT_EQ(Read(doc, json).code, ErrorCode::NoError);
    EXPECT_EQ(Find<SWFObject>(doc)->blend2, (RGBAColor{0xa0, 0xb0, 0xc0, 0xff}));
    EXPECT_EQ(Find<GenerationInfo>(doc)->brandKit->data.palette->accent, (RGBColor{255, 170, 0}));
    Json::Value written;
    std::string message;
    ASSERT_EQ(WriteBack(doc, written, message), ErrorCode::NoError) << message;
    const Json::Value canonical = Canonical(written);
    EXPECT_EQ(canonical["objects"]["SWFObject"]["blend2"].asString(), "#a0b0c0ff");
    EXPECT_EQ(canonical["objects"]["GenerationInfo"]["brandKit"]["data"]["palette"]["accent"].asString(), "#ffaa00");
}

// References are queued and resolved after all objects are read, so cycles need no recursion:
// a group inside itself, focus targets pointing back, and objects that nothing reaches.
TEST(LegacyDocument, CyclesAndUnreachedObjectsRead) {
    Json::Value json = BuildDocument(15);
    Json::Value& children = FieldsOf(json, "GroupObject")["children"];
    children.append(IdOf("GroupObject"));
    Json::Value& focus = FieldsOf(json, "ImageObject")["focusingBehaviour"]["value"];
    focus["targetWithPresenter"] = IdOf("ImageObject");
    focus["contentOnlyTarget"] = IdOf("GroupObject");
    Json::Value orphan = EntryOf(json, "FocusAreaObject");
    orphan["id"] = "orphan";
    json["objects"].append(orphan);

    serial::Document doc(kLegacyDocType);
    ASSERT_EQ(Read(doc, json).code, ErrorCode::NoError);
    EXPECT_EQ(doc.objects.size(), TypesInVersion(15).size() + 1);
    GroupObject* group = GetLegacyRoot(doc)->nimbo.rootObject.GetTarget();
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->children.back().Get(), group);
    ImageObject* image = nullptr;
    for (const ObjectRef& child : group->children)
        if (child.As<ImageObject>())
            image = child.As<ImageObject>();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->focusingBehaviour.Get<WebcamModeDependentFocus>()->targetWithPresenter.Get(), image);

    Json::Value written;
    std::string message;
    EXPECT_EQ(WriteBack(doc, written, message), ErrorCode::NoError) << message;
}

// Each failure: the one status, and the one line logged with its detail and location.
TEST(LegacyDocument, FailuresReportOneStatusDetailAndLocation) {
    using Mutate = std::function<void(Json::Value&)>;
    struct Case {
        const char* what;
        int version;
        Mutate mutate;
        ErrorCode code;
        std::string detail;
    };
    auto fields = [](const char* type, const char* key, Json::Value value) -> Mutate {
        return [=](Json::Value& doc) { FieldsOf(doc, type)[key] = value; };
    };
    auto drop = [](const char* type, const char* key) -> Mutate {
        return [=](Json::Value& doc) { FieldsOf(doc, type).removeMember(key); };
    };
    auto nimbo = [](const char* key, Json::Value value) -> Mutate {
        return [=](Json::Value& doc) { FieldsOf(doc, "Document")["nimbo"][key] = value; };
    };
    auto kit = [](std::function<void(Json::Value&)> f) -> Mutate {
        return [=](Json::Value& doc) { f(FieldsOf(doc, "GenerationInfo")["brandKit"]); };
    };
    const Json::Value null(Json::nullValue);
    const Json::Value emptyObject(Json::objectValue);
    const std::string doc = "{id-Document:Document}";
    const std::string swf = "{id-SWFObject:SWFObject}";
    const std::string image = "{id-ImageObject:ImageObject}";
    const std::string slide = "{id-SlideObject:SlideObject}";
    const std::string text = "{id-TextObject:TextObject}";
    const std::string info = "{id-GenerationInfo:GenerationInfo}";

    const Case cases[] = {
        // The envelope.
        {"not an object", 15, [](Json::Value& d) { d = ParseJson("[1]"); }, ErrorCode::InvalidDocument, ""},
        {"fifth header member", 15, [](Json::Value& d) { d["extra"] = 1; }, ErrorCode::UnexpectedHeaderField, ""},
        {"no objects member", 15, [](Json::Value& d) { d.removeMember("objects"); }, ErrorCode::MissingHeaderField, ""},
        {"version as text", 15, [](Json::Value& d) { d["version"] = "15"; }, ErrorCode::InvalidHeader, ""},
        {"version with a fraction", 15, [](Json::Value& d) { d["version"] = 2.5; }, ErrorCode::InvalidHeader, ""},
        {"other doctype", 15, [](Json::Value& d) { d["doctype"] = "JDocument"; }, ErrorCode::UnexpectedDocType,
         "JDocument: expected LorimoNimboDocument"},
        {"other doctype is checked before the version", 15,
         [](Json::Value& d) {
             d["doctype"] = "LorimoNimboDocumentX";
             d["version"] = 99;
             d["objects"] = ParseJson("[1]");
         },
         ErrorCode::UnexpectedDocType, "LorimoNimboDocumentX: expected LorimoNimboDocument"},
        {"empty object table", 15, [](Json::Value& d) { d["objects"] = Json::Value(Json::arrayValue); },
         ErrorCode::MissingRootObject, ""},
        {"root names no entry", 15, [](Json::Value& d) { d["root"] = "nowhere"; }, ErrorCode::MissingRootObject, ""},
        {"root is a group", 15, [](Json::Value& d) { d["root"] = IdOf("GroupObject"); }, ErrorCode::InvalidRootType, ""},
        // Object entries.
        {"entry that is not an object", 15, [](Json::Value& d) { d["objects"].append(7); }, ErrorCode::MissingHeaderField, ""},
        {"entry that is an array", 15, [](Json::Value& d) { d["objects"].append(ParseJson("[\"id\",\"type\",\"fields\"]")); },
         ErrorCode::MissingHeaderField, ""},
        {"entry with a fourth member", 15, [](Json::Value& d) { EntryOf(d, "ImageAsset")["more"] = 1; },
         ErrorCode::UnexpectedHeaderField, ""},
        {"entry id not a string", 15, [](Json::Value& d) { EntryOf(d, "ImageAsset")["id"] = 3; },
         ErrorCode::InvalidObjectHeader, ""},
        {"entry fields not an object", 15, [](Json::Value& d) { EntryOf(d, "ImageAsset")["fields"] = Json::nullValue; },
         ErrorCode::InvalidObjectHeader, ""},
        {"id used twice", 15, [](Json::Value& d) { d["objects"].append(EntryOf(d, "ImageAsset")); },
         ErrorCode::DuplicateObjectId, "id-ImageAsset"},
        {"fields in a version-1 document", 1, fields("Document", "creationId", "x"), ErrorCode::UnexpectedObjectField, doc},
        // The document content.
        {"free navigation from version 14", 14, nimbo("isFreeNavigationEnabled", true), ErrorCode::UnexpectedObjectField,
         doc + ".nimbo"},
        {"free navigation missing in version 13", 13,
         [](Json::Value& d) { FieldsOf(d, "Document")["nimbo"].removeMember("isFreeNavigationEnabled"); },
         ErrorCode::MissingObjectField, doc + ".nimbo.isFreeNavigationEnabled"},
        {"logo before version 10", 9, nimbo("logo", null), ErrorCode::UnexpectedObjectField, doc + ".nimbo"},
        {"logo missing from version 10", 10, [](Json::Value& d) { FieldsOf(d, "Document")["nimbo"].removeMember("logo"); },
         ErrorCode::MissingObjectField, doc + ".nimbo.logo"},
        {"logo without its image", 10, [](Json::Value& d) { FieldsOf(d, "Document")["nimbo"]["logo"]["logoAsset"] = Json::nullValue; },
         ErrorCode::InvalidObjectField, doc + ".nimbo.logo.logoAsset: expected ref string"},
        {"generation info missing", 15, [](Json::Value& d) { FieldsOf(d, "Document")["nimbo"].removeMember("generationInfo"); },
         ErrorCode::MissingObjectField, doc + ".nimbo.generationInfo"},
        {"background null", 15, nimbo("background", null), ErrorCode::InvalidObjectField,
         doc + ".nimbo.background: expected object"},
        {"background blend not a colour", 15,
         [](Json::Value& d) { FieldsOf(d, "Document")["nimbo"]["background"]["value"]["blend"] = "#123"; },
         ErrorCode::InvalidObjectField, doc + ".nimbo.background.blend: conversion failed"},
        {"path step naming an asset", 15,
         [](Json::Value& d) { FieldsOf(d, "Document")["nimbo"]["path"][1]["value"]["target"] = IdOf("SWFAsset"); },
         ErrorCode::InvalidReferenceType, "referencing id-SWFAsset"},
        {"path element not a variant", 15, [](Json::Value& d) { FieldsOf(d, "Document")["nimbo"]["path"][1] = "x"; },
         ErrorCode::InvalidObjectField, doc + ".nimbo.path[1]: expected object"},
        {"path step naming the document", 15,
         [](Json::Value& d) { FieldsOf(d, "Document")["nimbo"]["path"][0]["value"]["target"] = IdOf("Document"); },
         ErrorCode::InvalidReferenceType, "referencing id-Document"},
        {"reference to no entry", 15, fields("ImageObject", "asset", "nowhere"), ErrorCode::UnresolvableReference, "nowhere"},
        {"9:16 before version 8", 7, nimbo("aspectRatio", "9:16"), ErrorCode::InvalidEnumValue, doc + ".nimbo.aspectRatio"},
        {"aspect ratio as a number", 15, nimbo("aspectRatio", 1), ErrorCode::InvalidObjectField,
         doc + ".nimbo.aspectRatio: expected string"},
        // Common object fields and groups.
        {"float beyond the float range", 15, fields("ImageObject", "focusMargin", 1e40), ErrorCode::InvalidObjectField,
         image + ".focusMargin: range error"},
        {"float as other text", 15, fields("ImageObject", "focusMargin", "Infinity"), ErrorCode::InvalidObjectField,
         image + ".focusMargin: expected float"},
        {"double as a bool", 15, [](Json::Value& d) { FieldsOf(d, "ImageObject")["transform"]["rotate"] = true; },
         ErrorCode::InvalidObjectField, image + ".transform.rotate: expected float"},
        {"bool as a number", 15, fields("ImageObject", "isUserFocusable", 1), ErrorCode::InvalidObjectField,
         image + ".isUserFocusable: expected bool"},
        {"child that is not a string", 15, [](Json::Value& d) { FieldsOf(d, "GroupObject")["children"][1] = 4; },
         ErrorCode::InvalidObjectField, "{id-GroupObject:GroupObject}.children[1]: expected ref string"},
        {"children missing", 15, drop("GroupObject", "children"), ErrorCode::MissingObjectField,
         "{id-GroupObject:GroupObject}.children"},
        {"child naming an asset", 15, [](Json::Value& d) { FieldsOf(d, "GroupObject")["children"][0] = IdOf("SWFAsset"); },
         ErrorCode::InvalidReferenceType, "referencing id-SWFAsset"},
        {"focus on self with a member", 15,
         [](Json::Value& d) { FieldsOf(d, "FocusAreaObject")["focusingBehaviour"]["value"]["x"] = 1; },
         ErrorCode::UnexpectedObjectField, "{id-FocusAreaObject:FocusAreaObject}.focusingBehaviour"},
        {"focus without its content-only target", 15,
         [](Json::Value& d) { FieldsOf(d, "ImageObject")["focusingBehaviour"]["value"].removeMember("contentOnlyTarget"); },
         ErrorCode::MissingObjectField, image + ".focusingBehaviour.contentOnlyTarget"},
        {"focus of an unknown kind", 15, [](Json::Value& d) { FieldsOf(d, "ImageObject")["focusingBehaviour"]["type"] = "Zoom"; },
         ErrorCode::UnregisteredType, image + ".focusingBehaviour"},
        {"focus named after another record", 15,
         [](Json::Value& d) { FieldsOf(d, "ImageObject")["focusingBehaviour"]["type"] = "PathStep"; },
         ErrorCode::InvalidVariantType, image + ".focusingBehaviour"},
        {"focus named after a colour", 15,
         [](Json::Value& d) { FieldsOf(d, "ImageObject")["focusingBehaviour"]["type"] = "RGBAColor"; },
         ErrorCode::InvalidVariantType, image + ".focusingBehaviour"},
        {"focus named after an object type", 15,
         [](Json::Value& d) { FieldsOf(d, "ImageObject")["focusingBehaviour"]["type"] = "GroupObject"; },
         ErrorCode::InvalidVariantType, image + ".focusingBehaviour"},
        {"variant with a third member", 15, [](Json::Value& d) { FieldsOf(d, "ImageObject")["focusingBehaviour"]["more"] = 1; },
         ErrorCode::UnexpectedObjectField, image + ".focusingBehaviour"},
        {"variant without its value", 15,
         [](Json::Value& d) { FieldsOf(d, "ImageObject")["focusingBehaviour"].removeMember("value"); },
         ErrorCode::MissingObjectField, image + ".focusingBehaviour"},
        {"variant type not a string", 15, [](Json::Value& d) { FieldsOf(d, "ImageObject")["focusingBehaviour"]["type"] = 0; },
         ErrorCode::InvalidObjectField, image + ".focusingBehaviour: invalid variant type"},
        // SWF objects, colours and asset sources.
        {"shadow before version 12", 11, fields("SWFObject", "shadow", BuildRecord("ObjectShadow", 12)),
         ErrorCode::UnexpectedObjectField, swf},
        {"blend2 before version 10", 9, fields("SWFObject", "blend2", "#00000000"), ErrorCode::UnexpectedObjectField, swf},
        {"blend missing in version 9", 9, drop("SWFObject", "blend"), ErrorCode::MissingObjectField, swf + ".blend"},
        {"asset missing", 15, drop("SWFObject", "asset"), ErrorCode::MissingObjectField, swf + ".asset"},
        {"colour with six digits", 15, fields("SWFObject", "blend2", "#ff00ff"), ErrorCode::InvalidObjectField,
         swf + ".blend2: conversion failed"},
        {"colour without the number sign", 15, fields("SWFObject", "blend2", "ff00ff00"), ErrorCode::InvalidObjectField,
         swf + ".blend2: conversion failed"},
        {"colour with a non-hexadecimal digit", 15, fields("SWFObject", "blend2", "#gg000000"), ErrorCode::InvalidObjectField,
         swf + ".blend2: conversion failed"},
        {"colour as a number", 15, fields("SWFObject", "blend2", 255), ErrorCode::InvalidObjectField,
         swf + ".blend2: expected string"},
        {"shadow colour with a trailing space", 15,
         [](Json::Value& d) { FieldsOf(d, "SWFObject")["shadow"]["color"] = "#00000000 "; }, ErrorCode::InvalidObjectField,
         swf + ".shadow.color: conversion failed"},
        {"colour value holding an object", 9, [](Json::Value& d) { FieldsOf(d, "ImageObject")["blend"]["value"] = Json::objectValue; },
         ErrorCode::InvalidObjectField, image + ".blend: expected string"},
        {"shared colour naming a group", 9,
         [](Json::Value& d) { FieldsOf(d, "SWFObject")["blend"]["value"]["ref"] = IdOf("GroupObject"); },
         ErrorCode::InvalidReferenceType, "referencing id-GroupObject"},
        {"local source with a null value", 15,
         [](Json::Value& d) { FieldsOf(d, "ImageAsset")["assetSource"]["value"] = Json::nullValue; },
         ErrorCode::InvalidObjectField, "{id-ImageAsset:ImageAsset}.assetSource: expected object"},
        {"library source without its path", 15,
         [](Json::Value& d) { FieldsOf(d, "SWFAsset")["assetSource"]["value"] = Json::objectValue; },
         ErrorCode::MissingObjectField, "{id-SWFAsset:SWFAsset}.assetSource.libraryAssetPath"},
        {"model bounds with a third member", 15, [](Json::Value& d) { FieldsOf(d, "SWFAsset")["modelBounds"]["mid"] = 0; },
         ErrorCode::UnexpectedObjectField, "{id-SWFAsset:SWFAsset}.modelBounds"},
        {"asset source missing", 15, drop("VIGAsset", "assetSource"), ErrorCode::MissingObjectField,
         "{id-VIGAsset:VIGAsset}.assetSource"},
        // Images, animated images and VIG levels.
        {"orientation before version 7", 6, fields("ImageAsset", "orientation", "none"), ErrorCode::UnexpectedObjectField,
         "{id-ImageAsset:ImageAsset}"},
        {"orientation in another letter case", 15, fields("ImageAsset", "orientation", "Rotate90Mirrored"),
         ErrorCode::InvalidEnumValue, "{id-ImageAsset:ImageAsset}.orientation"},
        {"width as text", 15, fields("ImageAsset", "width", "640"), ErrorCode::InvalidObjectField,
         "{id-ImageAsset:ImageAsset}.width: expected int"},
        {"width beyond 32 bits", 15, fields("ImageAsset", "width", Json::Value(Json::Int64{3000000000})),
         ErrorCode::InvalidObjectField, "{id-ImageAsset:ImageAsset}.width: expected int"},
        {"shadow missing in version 12", 12, drop("ImageObject", "shadow"), ErrorCode::MissingObjectField, image + ".shadow"},
        {"animated image with a shadow", 15, fields("AnimImageObject", "shadow", BuildRecord("ObjectShadow", 15)),
         ErrorCode::UnexpectedObjectField, "{id-AnimImageObject:AnimImageObject}"},
        {"image object naming a GIF", 15, fields("ImageObject", "asset", IdOf("GIFAsset")), ErrorCode::InvalidReferenceType,
         "referencing id-GIFAsset"},
        {"mip level naming a GIF", 15, [](Json::Value& d) { FieldsOf(d, "GIFAsset")["mipLevels"][1] = IdOf("GIFAsset"); },
         ErrorCode::InvalidReferenceType, "referencing id-GIFAsset"},
        {"mip levels not an array", 15, fields("GIFAsset", "mipLevels", IdOf("VIGAsset")), ErrorCode::InvalidObjectField,
         "{id-GIFAsset:GIFAsset}.mipLevels: expected array"},
        // Slides and focus areas.
        {"bounding boxes before version 15", 14, fields("SlideObject", "boundingBoxes", null), ErrorCode::UnexpectedObjectField,
         slide},
        {"bounding boxes without one box", 15, [](Json::Value& d) { FieldsOf(d, "SlideObject")["boundingBoxes"].removeMember("withoutBg"); },
         ErrorCode::MissingObjectField, slide + ".boundingBoxes.withoutBg"},
        {"bounding boxes with a third member", 15, [](Json::Value& d) { FieldsOf(d, "SlideObject")["boundingBoxes"]["x"] = 1; },
         ErrorCode::UnexpectedObjectField, slide + ".boundingBoxes"},
        {"bounding boxes as a number", 15, fields("SlideObject", "boundingBoxes", 1), ErrorCode::InvalidObjectField,
         slide + ".boundingBoxes: expected object"},
        {"slide asset naming an image", 15, fields("SlideObject", "assetWithBackground", IdOf("ImageAsset")),
         ErrorCode::InvalidReferenceType, "referencing id-ImageAsset"},
        {"unknown brightness", 15, fields("SlideObject", "brightnessWithoutBackground", "bright"), ErrorCode::InvalidEnumValue,
         slide + ".brightnessWithoutBackground"},
        {"brightness as a number", 15, fields("SlideObject", "brightnessWithoutBackground", 2), ErrorCode::InvalidObjectField,
         slide + ".brightnessWithoutBackground: expected string"},
        {"slide of version 9 with blend2", 9, fields("SlideObject", "blend2", "#00000000"), ErrorCode::UnexpectedObjectField,
         slide},
        {"focus area without bounds", 2, drop("FocusAreaObject", "bounds"), ErrorCode::MissingObjectField,
         "{id-FocusAreaObject:FocusAreaObject}.bounds"},
        // Text.
        {"old padding from version 6", 6, [](Json::Value& d) { FieldsOf(d, "TextObject")["textAttributes"]["hPadding"] = 1; },
         ErrorCode::UnexpectedObjectField, text + ".textAttributes"},
        {"attributes as an array", 15, fields("TextObject", "textAttributes", Json::Value(Json::arrayValue)),
         ErrorCode::InvalidObjectField, text + ".textAttributes: expected object"},
        {"glyph data with a fraction", 12, [](Json::Value& d) { FieldsOf(d, "TextObject")["glyphRuns"][1]["data"][2] = 1.5; },
         ErrorCode::InvalidObjectField, text + ".glyphRuns[1].data[2]: expected int"},
        {"glyph run not an object", 12, [](Json::Value& d) { FieldsOf(d, "TextObject")["glyphRuns"][0] = 1; },
         ErrorCode::InvalidObjectField, text + ".glyphRuns[0]: expected object"},
        {"glyph runs missing in version 12", 12, drop("TextObject", "glyphRuns"), ErrorCode::MissingObjectField,
         text + ".glyphRuns"},
        {"fit aspect in version 13", 13, fields("TextObject", "fitAspect", 1), ErrorCode::UnexpectedObjectField, text},
        {"vertical alignment missing in version 13", 13, drop("TextObject", "verticalAlignment"), ErrorCode::MissingObjectField,
         text + ".verticalAlignment"},
        {"vertical alignment before version 13", 12, fields("TextObject", "verticalAlignment", "top"),
         ErrorCode::UnexpectedObjectField, text},
        {"font style in another spelling", 13, fields("TextObject", "fontStyle", "boldItalic"), ErrorCode::InvalidEnumValue,
         text + ".fontStyle"},
        {"shape data with other text", 15, [](Json::Value& d) { FieldsOf(d, "TextObject")["backgroundShapes"][0]["data"][0] = "x"; },
         ErrorCode::InvalidObjectField, text + ".backgroundShapes[0].data[0]: expected float"},
        {"text colour null before version 10", 9, fields("TextObject", "textColor", null), ErrorCode::InvalidObjectField,
         text + ".textColor: expected object"},
        {"font naming an image", 15, fields("TextObject", "font", IdOf("ImageAsset")), ErrorCode::InvalidReferenceType,
         "referencing id-ImageAsset"},
        {"text as a number", 15, fields("TextObject", "text", 1), ErrorCode::InvalidObjectField, text + ".text: expected string"},
        // Fonts and video.
        {"metrics in version 13", 13, fields("FontAsset", "metrics", BuildRecord("FontAssetMetrics", 12)),
         ErrorCode::UnexpectedObjectField, "{id-FontAsset:FontAsset}"},
        {"metrics in version 4", 4, fields("FontAsset", "metrics", BuildRecord("FontAssetMetrics", 12)),
         ErrorCode::UnexpectedObjectField, "{id-FontAsset:FontAsset}"},
        {"units per em with a fraction", 12, [](Json::Value& d) { FieldsOf(d, "FontAsset")["metrics"]["unitsPerEm"] = 1000.5; },
         ErrorCode::InvalidObjectField, "{id-FontAsset:FontAsset}.metrics.unitsPerEm: expected int"},
        {"metrics with a fifth member", 12, [](Json::Value& d) { FieldsOf(d, "FontAsset")["metrics"]["xHeight"] = 1; },
         ErrorCode::UnexpectedObjectField, "{id-FontAsset:FontAsset}.metrics"},
        {"video naming a font", 14, fields("VideoObject", "asset", IdOf("FontAsset")), ErrorCode::InvalidReferenceType,
         "referencing id-FontAsset"},
        {"video asset null", 14, fields("VideoObject", "asset", null), ErrorCode::InvalidObjectField,
         "{id-VideoObject:VideoObject}.asset: expected ref string"},
        {"video asset without width", 14, drop("VideoAsset", "width"), ErrorCode::MissingObjectField,
         "{id-VideoAsset:VideoAsset}.width"},
        // Generation info and brand kits.
        {"template name in version 8", 8, fields("GenerationInfo", "templateName", "t"), ErrorCode::UnexpectedObjectField, info},
        {"template info in version 9", 9, fields("GenerationInfo", "templateInfo", BuildRecord("GenerationTemplateInfo", 8)),
         ErrorCode::UnexpectedObjectField, info},
        {"input that is a string", 15, [](Json::Value& d) { FieldsOf(d, "GenerationInfo")["inputs"][1] = "x"; },
         ErrorCode::InvalidObjectField, info + ".inputs[1]: expected object"},
        {"keyed objects in version 9", 9, [](Json::Value& d) { FieldsOf(d, "GenerationInfo")["inputs"][0]["objects"] = Json::arrayValue; },
         ErrorCode::UnexpectedObjectField, info + ".inputs[0]"},
        {"main content naming a text", 15,
         [](Json::Value& d) { FieldsOf(d, "GenerationInfo")["inputs"][0]["main"] = IdOf("TextObject"); },
         ErrorCode::InvalidReferenceType, "referencing id-TextObject"},
        {"main content naming an animated image before 15", 14,
         [](Json::Value& d) { FieldsOf(d, "GenerationInfo")["inputs"][0]["main"] = IdOf("AnimImageObject"); },
         ErrorCode::InvalidReferenceType, "referencing id-AnimImageObject"},
        {"unknown content tag", 8, [](Json::Value& d) { FieldsOf(d, "GenerationInfo")["inputs"][1]["objects"][0]["key"] = "hero"; },
         ErrorCode::InvalidEnumValue, info + ".inputs[1].objects[0].key"},
        {"tint colour naming an image", 8, fields("GenerationInfo", "tintColor", IdOf("ImageAsset")),
         ErrorCode::InvalidReferenceType, "referencing id-ImageAsset"},
        {"brand kit logo in version 10", 10, kit([](Json::Value& k) { k["logo"] = Json::nullValue; }),
         ErrorCode::UnexpectedObjectField, info + ".brandKit"},
        {"brand kit logo missing in version 11", 11, kit([](Json::Value& k) { k.removeMember("logo"); }),
         ErrorCode::MissingObjectField, info + ".brandKit.logo"},
        {"brand kit as text", 15, fields("GenerationInfo", "brandKit", "kit"), ErrorCode::InvalidObjectField,
         info + ".brandKit: expected object"},
        {"palette colour with five digits", 15, kit([](Json::Value& k) { k["data"]["palette"]["primary"] = "#abcde"; }),
         ErrorCode::InvalidObjectField, info + ".brandKit.data.palette.primary: conversion failed"},
        {"palette colour with alpha", 15, kit([](Json::Value& k) { k["data"]["palette"]["text"] = "#01020304"; }),
         ErrorCode::InvalidObjectField, info + ".brandKit.data.palette.text: conversion failed"},
        {"palette colour as a number", 15, kit([](Json::Value& k) { k["data"]["palette"]["text"] = 1; }),
         ErrorCode::InvalidObjectField, info + ".brandKit.data.palette.text: expected string"},
        {"brand kit font naming an image", 15, kit([](Json::Value& k) { k["font"] = IdOf("ImageAsset"); }),
         ErrorCode::InvalidReferenceType, "referencing id-ImageAsset"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Json::Value json = BuildDocument(c.version);
        c.mutate(json);
        serial::Document doc(kLegacyDocType);
        const ReadOutcome read = Read(doc, json);
        EXPECT_EQ(read.code, c.code);
        const std::string expected = std::string("serial::Document(LorimoNimboDocument): ") + serial::ErrorCodeName(c.code) +
                                     (c.detail.empty() ? "" : ": " + c.detail);
        EXPECT_EQ(read.log, std::vector<std::string>{expected});
        EXPECT_EQ(doc.root, nullptr);
        EXPECT_TRUE(doc.objects.empty());
    }
}

// The writer refuses what it cannot store: empty variants, null references, values that do not
// exist in the written version.
TEST(LegacyDocument, WriterRefusesWhatTheVersionCannotHold) {
    using Change = std::function<void(const serial::Document&)>;
    const struct {
        const char* what;
        int version;
        Change change;
        ErrorCode code;
        std::string suffix;
    } cases[] = {
        {"null asset", 15, [](const serial::Document& d) { Find<SWFObject>(d)->asset.Reset(); }, ErrorCode::NullReference,
         ":SWFObject}.asset"},
        {"empty focusing behaviour", 15, [](const serial::Document& d) { Find<SlideObject>(d)->focusingBehaviour = {}; },
         ErrorCode::EmptyVariant, ":SlideObject}.focusingBehaviour"},
        {"empty asset source", 15, [](const serial::Document& d) { Find<ImageAsset>(d)->assetSource = {}; },
         ErrorCode::EmptyVariant, ":ImageAsset}.assetSource"},
        {"empty text colour", 9, [](const serial::Document& d) { Find<TextObject>(d)->textColor = {}; }, ErrorCode::EmptyVariant,
         ":TextObject}.textColor"},
        {"9:16 in version 7", 7,
         [](const serial::Document& d) { GetLegacyRoot(d)->nimbo.aspectRatio = AspectRatio::Portrait9x16; },
         ErrorCode::InvalidEnumValue, ":Document}.nimbo.aspectRatio"},
        {"orientation outside the table", 15,
         [](const serial::Document& d) { Find<ImageAsset>(d)->orientation = static_cast<ImageOrientation>(9); },
         ErrorCode::InvalidEnumValue, ":ImageAsset}.orientation"},
        {"child of a type no reference accepts", 15,
         [](const serial::Document& d) { Find<GroupObject>(d)->children[0].Set(Find<FontAsset>(d)); },
         ErrorCode::InvalidReferenceType, ":GroupObject}.children[0]"},
        {"shared colour without its reference", 9,
         [](const serial::Document& d) { Find<SWFObject>(d)->blend->Get<ColorAttributeRef>()->ref.Reset(); },
         ErrorCode::NullReference, ":SWFObject}.blend.ref"},
        {"null tint colour", 8, [](const serial::Document& d) { Find<GenerationInfo>(d)->tintColor.Reset(); },
         ErrorCode::NullReference, ":GenerationInfo}.tintColor"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        serial::Document doc(kLegacyDocType);
        ASSERT_EQ(Read(doc, BuildDocument(c.version)).code, ErrorCode::NoError);
        c.change(doc);
        Json::Value written;
        std::string message;
        EXPECT_EQ(WriteBack(doc, written, message), c.code);
        ASSERT_GE(message.size(), c.suffix.size());
        EXPECT_EQ(message.substr(message.size() - c.suffix.size()), c.suffix) << message;
    }
}

// Registration is per version: the schema holds exactly the names that fields in range reach.
TEST(LegacyDocument, SchemaHoldsTheNamesTheVersionReaches) {
    const struct {
        int version;
        const char* name;
        bool registered;
    } cases[] = {
        {0, "Document", true},        {1, "GroupObject", false},         {2, "StaticBackground", true},
        {2, "PathStep", true},        {2, "RGBAColor", true},            {2, "ColorAttributeRef", true},
        {9, "ColorAttribute", true},  {10, "ColorAttribute", false},     {10, "ColorAttributeRef", false},
        {10, "RGBAColor", true},      {9, "RGBColor", false},            {10, "RGBColor", true},
        {3, "TextCaseStyle", false},  {4, "TextCaseStyle", true},        {6, "ImageOrientation", false},
        {7, "ImageOrientation", true}, {12, "FontStyle", false},         {13, "VerticalAlignment", true},
        {8, "ContentTag", true},      {9, "ContentTag", false},          {13, "VideoAsset", false},
        {14, "VideoObject", true},    {5, "VIGAsset", false},            {6, "VIGAsset", true},
        {2, "LocalAssetSource", true}, {2, "WebcamModeDependentFocus", true}, {15, "SlideBrightness", true},
        {15, "AspectRatio", true},    {15, "Vector2f", false},           {15, "TextAttributes", false},
    };
    for (const auto& c : cases) {
        serial::Schema schema(c.version);
        ASSERT_TRUE(RegisterLegacySchema(schema));
        EXPECT_EQ(schema.FindType(c.name) != nullptr, c.registered) << c.name << " in version " << c.version;
    }
}
