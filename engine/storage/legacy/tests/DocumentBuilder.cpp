#include "engine/storage/legacy/tests/DocumentBuilder.h"

#include <json/reader.h>
#include <json/writer.h>

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>

namespace lorimo::legacy::test {

namespace {

constexpr int kOpen = 1 << 30;

using Gen = std::function<Json::Value(int version)>;

struct Field {
    const char* key;
    int since;
    int until;
    Gen value;
};

struct ObjectType {
    const char* name;
    int first;  // the type exists in versions first <= v < last
    int last;
    std::vector<Field> fields;
};

Gen Val(Json::Value value) {
    return [value](int) { return value; };
}
Gen Id(const std::string& type) {
    return Val(IdOf(type));
}
Gen Null() {
    return Val(Json::Value(Json::nullValue));
}
Gen Empty() {
    return Val(Json::Value(Json::objectValue));
}
Gen Rec(const std::string& record) {
    return [record](int version) { return BuildRecord(record, version); };
}
Gen Var(const std::string& constructor, Gen value) {
    return [constructor, value](int version) {
        Json::Value v(Json::objectValue);
        v["type"] = constructor;
        v["value"] = value(version);
        return v;
    };
}
Gen List(std::vector<Gen> elements) {
    return [elements](int version) {
        Json::Value v(Json::arrayValue);
        for (const Gen& e : elements)
            v.append(e(version));
        return v;
    };
}
// `before` in versions below `version`, else `after`.
Gen Until(int version, Gen before, Gen after) {
    return [=](int v) { return v < version ? before(v) : after(v); };
}

Json::Value Emit(const std::vector<Field>& fields, int version) {
    Json::Value v(Json::objectValue);
    for (const Field& f : fields)
        if (f.since <= version && version < f.until)
            v[f.key] = f.value(version);
    return v;
}

const std::map<std::string, std::vector<Field>>& Records() {
    static const std::map<std::string, std::vector<Field>> records = {
        {"Vector2f", {{"x", 2, kOpen, Val(1.5)}, {"y", 2, kOpen, Val(-2.25)}}},
        {"Vector2d", {{"x", 2, kOpen, Val(3.5)}, {"y", 2, kOpen, Val(-4.0)}}},
        {"Rect2f",
         {{"x", 10, kOpen, Val(0.25)}, {"y", 10, kOpen, Val(0.5)}, {"width", 10, kOpen, Val(0.125)},
          {"height", 10, kOpen, Val(0.0625)}}},
        {"Bounds2f", {{"min", 2, kOpen, Rec("Vector2f")}, {"max", 2, kOpen, Rec("Vector2f")}}},
        {"ObjectTransform",
         {{"translate", 2, kOpen, Rec("Vector2d")}, {"rotate", 2, kOpen, Val(0.5)}, {"scale", 2, kOpen, Val(2.0)}}},
        {"ObjectShadow",
         {{"enabled", 12, kOpen, Val(true)},
          {"offset", 12, kOpen, Rec("Vector2f")},
          {"spread", 12, kOpen, Val(3.0)},
          {"radius", 12, kOpen, Val(4.0)},
          {"color", 12, kOpen, Val("#10203040")}}},
        {"WebcamModeDependentFocus",
         {{"targetWithPresenter", 2, kOpen, Id("GroupObject")}, {"contentOnlyTarget", 2, kOpen, Id("ImageObject")}}},
        {"ColorAttributeRef", {{"ref", 2, kOpen, Id("ColorAttribute")}}},
        {"LibraryAssetSource", {{"libraryAssetPath", 2, kOpen, Val("library/asset")}}},
        {"StaticBackground", {{"backgroundAsset", 2, kOpen, Id("ImageAsset")}, {"blend", 10, kOpen, Val("#01020304")}}},
        {"PathStep", {{"target", 2, kOpen, Id("SlideObject")}}},
        {"DocumentLogo", {{"logoAsset", 10, kOpen, Id("ImageAsset")}, {"normalizedRect", 10, kOpen, Rec("Rect2f")}}},
        {"DocumentContent",
         {{"webcameraCenter", 2, kOpen, Rec("Vector2f")},
          {"rootObject", 2, kOpen, Id("GroupObject")},
          {"generationInfo", 2, kOpen, Id("GenerationInfo")},
          {"background", 2, kOpen, Var("StaticBackground", Rec("StaticBackground"))},
          {"path", 2, kOpen, List({Var("PathStep", Rec("PathStep")), Var("PathStep", Rec("PathStep"))})},
          {"aspectRatio", 2, kOpen, Until(8, Val("1:1"), Val("9:16"))},
          {"isFreeNavigationEnabled", 2, 14, Val(true)},
          {"logo", 10, kOpen, Rec("DocumentLogo")}}},
        {"SlideBoundingBoxes", {{"withBg", 15, kOpen, Rec("Rect2f")}, {"withoutBg", 15, kOpen, Rec("Rect2f")}}},
        {"TextAttributes",
         {{"alignment", 2, kOpen, Val("center")},
          {"hPaddingLeft", 6, kOpen, Val(1.0)},
          {"hPaddingRight", 6, kOpen, Val(2.0)},
          {"vPaddingTop", 6, kOpen, Val(3.0)},
          {"vPaddingBottom", 6, kOpen, Val(4.0)},
          {"lineGap", 2, kOpen, Val(5.0)},
          {"letterSpacing", 3, kOpen, Val(6.0)},
          {"caseStyle", 4, kOpen, Val("uppercase")},
          {"outerRounding", 14, kOpen, Val(7.0)},
          {"innerRounding", 14, kOpen, Val(8.0)},
          {"hPadding", 2, 6, Val(9.0)},
          {"vPadding", 2, 6, Val(10.0)}}},
        {"TextGlyphRun",
         {{"scale", 5, kOpen, Val(0.75)},
          {"translate", 5, kOpen, Rec("Vector2f")},
          {"data", 5, kOpen, List({Val(1), Val(-2), Val(3)})}}},
        {"TextBackgroundShape", {{"data", 5, kOpen, List({Val(0.5), Val("inf"), Val(-1.0)})}}},
        {"FontAssetMetrics",
         {{"unitsPerEm", 5, kOpen, Val(1000)},
          {"ascent", 5, kOpen, Val(800)},
          {"descent", 5, kOpen, Val(-200)},
          {"lineGap", 5, kOpen, Val(90)}}},
        {"BrandKitLogo", {{"imageUrl", 10, kOpen, Val("https://example.com/logo.png")}, {"linkUrl", 10, kOpen, Val("https://example.com")}}},
        {"BrandKitFont", {{"url", 10, kOpen, Val("https://example.com/font.ttf")}}},
        {"BrandKitPalette",
         {{"primary", 10, kOpen, Val("#aa0000")},
          {"secondary", 10, kOpen, Val("#00bb00")},
          {"accent", 10, kOpen, Val("#0000cc")},
          {"text", 10, kOpen, Val("#010203")}}},
        {"BrandKitData",
         {{"id", 10, kOpen, Val("kit-1")},
          {"name", 10, kOpen, Val("Kit")},
          {"logo", 10, kOpen, Rec("BrandKitLogo")},
          {"font", 10, kOpen, Rec("BrandKitFont")},
          {"palette", 10, kOpen, Rec("BrandKitPalette")}}},
        {"GenerationBrandKit",
         {{"data", 10, kOpen, Rec("BrandKitData")}, {"font", 10, kOpen, Id("FontAsset")}, {"logo", 11, kOpen, Id("ImageAsset")}}},
        {"GenerationInputObject", {{"key", 2, kOpen, Val("title")}, {"value", 2, kOpen, Id("TextObject")}}},
        {"GenerationInput",
         {{"main", 9, kOpen, Until(15, Id("ImageObject"), Id("AnimImageObject"))},
          {"title", 9, kOpen, Id("TextObject")},
          {"presenterNote", 9, kOpen, Val("note")},
          {"objects", 2, 9, List({Rec("GenerationInputObject")})}}},
        {"GenerationTemplateInfo", {{"type", 2, kOpen, Val("intro")}, {"seed", 2, kOpen, Val(42)}}},
    };
    return records;
}

// The four fields of every scene object, with the given focusing behaviour.
std::vector<Field> SceneObject(Gen focus, std::vector<Field> own) {
    std::vector<Field> fields = {
        {"focusingBehaviour", 2, kOpen, focus},
        {"transform", 2, kOpen, Rec("ObjectTransform")},
        {"isUserFocusable", 2, kOpen, Val(true)},
        {"focusMargin", 2, kOpen, Val(0.5)},
    };
    fields.insert(fields.end(), own.begin(), own.end());
    return fields;
}

Gen WebcamFocus() {
    return Var("WebcamModeDependentFocus", Rec("WebcamModeDependentFocus"));
}

Gen SelfFocus() {
    return Var("FocusOnSelf", Empty());
}

Gen Children() {
    return [](int version) {
        Json::Value v(Json::arrayValue);
        for (const char* type : {"SWFObject", "ImageObject", "AnimImageObject", "SlideObject", "FocusAreaObject",
                                 "TextObject", "VideoObject"}) {
            for (const std::string& present : TypesInVersion(version))
                if (present == type)
                    v.append(IdOf(type));
        }
        return v;
    };
}

const std::vector<ObjectType>& Objects() {
    static const std::vector<ObjectType> objects = {
        {"Document", 0, kOpen, {{"creationId", 2, kOpen, Val("creation-1")}, {"nimbo", 2, kOpen, Rec("DocumentContent")}}},
        {"GroupObject", 2, kOpen, SceneObject(WebcamFocus(), {{"children", 2, kOpen, Children()}})},
        {"SWFObject", 2, kOpen,
         SceneObject(WebcamFocus(),
                     {{"asset", 2, kOpen, Id("SWFAsset")},
                      {"blend2", 10, kOpen, Val("#a0b0c0d0")},
                      {"cornerRadius", 12, kOpen, Val(5.0)},
                      {"shadow", 12, kOpen, Rec("ObjectShadow")},
                      {"blend", 2, 10, Var("ColorAttributeRef", Rec("ColorAttributeRef"))}})},
        {"ImageObject", 2, kOpen,
         SceneObject(WebcamFocus(),
                     {{"asset", 2, kOpen, Id("ImageAsset")},
                      {"blend2", 10, kOpen, Val("#ffffff80")},
                      {"cornerRadius", 12, kOpen, Val(6.0)},
                      {"shadow", 12, kOpen, Rec("ObjectShadow")},
                      {"blend", 2, 10, Var("RGBAColor", Val("#0a0b0c0d"))}})},
        {"AnimImageObject", 6, kOpen,
         SceneObject(WebcamFocus(),
                     {{"asset", 6, kOpen, Id("GIFAsset")},
                      {"blend2", 10, kOpen, Val("#00000000")},
                      {"cornerRadius", 12, kOpen, Val(7.0)},
                      {"blend", 6, 10, Null()}})},
        {"SlideObject", 2, kOpen,
         SceneObject(WebcamFocus(),
                     {{"assetWithoutBackground", 2, kOpen, Id("SWFAsset")},
                      {"assetWithBackground", 2, kOpen, Id("SWFAsset")},
                      {"blend2", 10, kOpen, Val("#01010101")},
                      {"showBackground", 2, kOpen, Val(true)},
                      {"brightnessWithoutBackground", 2, kOpen, Val("mixed")},
                      {"cornerRadius", 12, kOpen, Val(8.0)},
                      {"shadow", 12, kOpen, Rec("ObjectShadow")},
                      {"boundingBoxes", 15, kOpen, Rec("SlideBoundingBoxes")},
                      {"blend", 2, 10, Null()}})},
        {"FocusAreaObject", 2, kOpen, SceneObject(SelfFocus(), {{"bounds", 2, kOpen, Rec("Bounds2f")}})},
        {"TextObject", 2, kOpen,
         SceneObject(WebcamFocus(),
                     {{"text", 2, kOpen, Val("hello")},
                      {"textAttributes", 2, kOpen, Rec("TextAttributes")},
                      {"textColor2", 10, kOpen, Val("#11111111")},
                      {"backgroundColor2", 10, kOpen, Val("#22222222")},
                      {"font", 2, kOpen, Id("FontAsset")},
                      {"bounds", 5, kOpen, Rec("Bounds2f")},
                      {"backgroundShapes", 5, kOpen, List({Rec("TextBackgroundShape")})},
                      {"textShadow", 12, kOpen, Rec("ObjectShadow")},
                      {"textBackgroundShadow", 12, kOpen, Rec("ObjectShadow")},
                      {"verticalAlignment", 13, kOpen, Val("bottom")},
                      {"fontStyle", 13, kOpen, Val("bold-italic")},
                      {"textColor", 2, 10, Var("RGBAColor", Val("#33333333"))},
                      {"backgroundColor", 2, 10, Var("ColorAttributeRef", Rec("ColorAttributeRef"))},
                      {"glyphRuns", 5, 13, List({Rec("TextGlyphRun"), Rec("TextGlyphRun")})},
                      {"fitAspect", 2, 13, Val(1.25)}})},
        {"VideoObject", 14, kOpen,
         SceneObject(WebcamFocus(),
                     {{"asset", 14, kOpen, Id("VideoAsset")},
                      {"shadow", 14, kOpen, Rec("ObjectShadow")},
                      {"cornerRadius", 14, kOpen, Val(9.0)}})},
        {"SWFAsset", 2, kOpen,
         {{"assetSource", 2, kOpen, Var("LibraryAssetSource", Rec("LibraryAssetSource"))},
          {"filepath", 2, kOpen, Val("assets/a.swf")},
          {"modelBounds", 2, kOpen, Rec("Bounds2f")}}},
        {"ImageAsset", 2, kOpen,
         {{"assetSource", 2, kOpen, Var("LocalAssetSource", Empty())},
          {"filepath", 2, kOpen, Val("assets/a.png")},
          {"width", 2, kOpen, Val(640)},
          {"height", 2, kOpen, Val(480)},
          {"orientation", 7, kOpen, Val("rotate90Mirrored")},
          {"isIcon", 12, kOpen, Val(true)}}},
        {"GIFAsset", 6, kOpen,
         {{"assetSource", 2, kOpen, Var("LocalAssetSource", Empty())},
          {"filepath", 6, kOpen, Val("assets/a.gif")},
          {"width", 6, kOpen, Val(32)},
          {"height", 6, kOpen, Val(16)},
          {"mipLevels", 6, kOpen, List({Id("VIGAsset"), Id("VIGAsset")})}}},
        {"VIGAsset", 6, kOpen,
         {{"assetSource", 2, kOpen, Var("LibraryAssetSource", Rec("LibraryAssetSource"))},
          {"filepath", 6, kOpen, Val("assets/0.vig")},
          {"width", 6, kOpen, Val(16)},
          {"height", 6, kOpen, Val(8)}}},
        {"FontAsset", 2, kOpen,
         {{"assetSource", 2, kOpen, Var("LocalAssetSource", Empty())},
          {"filepath", 2, kOpen, Val("assets/a.ttf")},
          {"metrics", 5, 13, Rec("FontAssetMetrics")}}},
        {"VideoAsset", 14, kOpen,
         {{"assetSource", 2, kOpen, Var("LocalAssetSource", Empty())},
          {"filepath", 14, kOpen, Val("assets/a.mp4")},
          {"width", 14, kOpen, Val(1920)},
          {"height", 14, kOpen, Val(1080)}}},
        // Only colour values (until 10) and the tint colour (until 9) refer to shared colours.
        {"ColorAttribute", 2, 10, {{"value", 2, kOpen, Val("#11223344")}}},
        {"GenerationInfo", 2, kOpen,
         {{"templateName", 9, kOpen, Val("template")},
          {"brandKit", 10, kOpen, Rec("GenerationBrandKit")},
          {"root", 2, kOpen, Id("GroupObject")},
          {"inputs", 2, kOpen, List({Rec("GenerationInput"), Rec("GenerationInput")})},
          {"templateInfo", 2, 9, Rec("GenerationTemplateInfo")},
          {"tintColor", 2, 9, Id("ColorAttribute")}}},
    };
    return objects;
}

void CanonicalValue(Json::Value& value, const std::map<std::string, std::string>& types) {
    if (value.isString()) {
        auto it = types.find(value.asString());
        if (it != types.end())
            value = "=" + it->second;
    } else if (value.isArray() || value.isObject()) {
        for (Json::Value& member : value)
            CanonicalValue(member, types);
    }
}

}  // namespace

std::string IdOf(const std::string& type) {
    return "id-" + type;
}

std::vector<std::string> TypesInVersion(int version) {
    std::vector<std::string> types;
    for (const ObjectType& t : Objects())
        if (t.first <= version && version < t.last)
            types.push_back(t.name);
    return types;
}

Json::Value BuildRecord(const std::string& record, int version) {
    auto it = Records().find(record);
    if (it == Records().end())
        throw std::logic_error("no record " + record);
    return Emit(it->second, version);
}

Json::Value BuildDocument(int version) {
    Json::Value doc(Json::objectValue);
    doc["doctype"] = "LorimoNimboDocument";
    doc["version"] = version;
    doc["root"] = IdOf("Document");
    Json::Value& objects = doc["objects"] = Json::Value(Json::arrayValue);
    for (const ObjectType& t : Objects()) {
        // The Document is the only type of versions below 2.
        if (!(t.first <= version && version < t.last) && !(version < 2 && t.first == 0))
            continue;
        Json::Value entry(Json::objectValue);
        entry["id"] = IdOf(t.name);
        entry["type"] = t.name;
        entry["fields"] = Emit(t.fields, version);
        objects.append(entry);
    }
    return doc;
}

Json::Value& EntryOf(Json::Value& document, const std::string& type) {
    for (Json::Value& entry : document["objects"])
        if (entry.isObject() && entry["id"] == IdOf(type))
            return entry;
    throw std::logic_error("no object " + type);
}

Json::Value& FieldsOf(Json::Value& document, const std::string& type) {
    return EntryOf(document, type)["fields"];
}

Json::Value Canonical(const Json::Value& document) {
    std::map<std::string, std::string> types;
    for (const Json::Value& entry : document["objects"])
        types[entry["id"].asString()] = entry["type"].asString();
    Json::Value out(Json::objectValue);
    out["doctype"] = document["doctype"];
    out["version"] = document["version"];
    out["root"] = document["root"];
    CanonicalValue(out["root"], types);
    Json::Value& objects = out["objects"] = Json::Value(Json::objectValue);
    for (const Json::Value& entry : document["objects"]) {
        Json::Value fields = entry["fields"];
        CanonicalValue(fields, types);
        objects[entry["type"].asString()] = fields;
    }
    return out;
}

Json::Value ParseJson(const std::string& text) {
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value value;
    std::string errors;
    if (!reader->parse(text.data(), text.data() + text.size(), &value, &errors))
        throw std::logic_error("bad JSON in test: " + errors);
    return value;
}

std::string PrintJson(const Json::Value& value) {
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    return Json::writeString(builder, value);
}

}  // namespace lorimo::legacy::test
