#include "foundation/Serial.h"

#include <gtest/gtest.h>
#include <json/reader.h>
#include <json/writer.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Log.h"
#include "foundation/testing/LogCapture.h"

using namespace lorimo;
namespace sr = lorimo::serial;
using sr::ErrorCode;

namespace fixture {

enum class Kind { Png = 0, Jpeg = 1, Gif = 2, Unnamed = 7 };
inline sr::EnumInfo DescribeSerialEnum(Kind*) {
    static const sr::EnumEntry entries[] = {{0, "png"}, {1, "jpeg"}, {2, "gif", 2}};
    return {"Kind", entries};
}

// A value stored as text: "#rrggbb".
struct Rgb {
    int r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};
inline bool SerialToText(const Rgb& c, std::string& out) {
    if (c.r < 0 || c.r > 255 || c.g < 0 || c.g > 255 || c.b < 0 || c.b > 255)
        return false;
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "#%02x%02x%02x", c.r, c.g, c.b);
    out = buffer;
    return true;
}
inline bool SerialFromText(std::string_view text, Rgb& c) {
    if (text.size() != 7 || text[0] != '#')
        return false;
    unsigned r, g, b;
    if (std::sscanf(std::string(text).c_str(), "#%2x%2x%2x", &r, &g, &b) != 3)
        return false;
    c = {int(r), int(g), int(b)};
    return true;
}

struct ImageAsset : sr::Referable<ImageAsset> {
    static constexpr const char* kSerialName = "ImageAsset";
    int32_t width = 0;
    int32_t height = 0;
    Kind kind = Kind::Png;
    sr::OptionalRef<ImageAsset> next;
    template <class V>
    void Serialize(V& v) {
        v.Field(width, "width");
        v.Field(height, "height");
        v.Field(kind, "kind");
        v.Field(next, "next");
    }
};

struct FontAsset : sr::Referable<FontAsset> {
    static constexpr const char* kSerialName = "FontAsset";
    std::string family;
    template <class V>
    void Serialize(V& v) {
        v.Field(family, "family");
    }
};

struct Layer {
    float opacity = 1.0f;
    std::vector<int32_t> ids;
    std::optional<Rgb> tint;
    template <class V>
    void Serialize(V& v) {
        v.Field(opacity, "opacity");
        v.Field(ids, "ids");
        v.Field(tint, "tint");
    }
};

struct Circle {
    static constexpr const char* kSerialName = "Circle";
    double radius = 0;
    template <class V>
    void Serialize(V& v) {
        v.Field(radius, "radius");
    }
};
struct Square {
    static constexpr const char* kSerialName = "Square";
    double side = 0;
    template <class V>
    void Serialize(V& v) {
        v.Field(side, "side");
    }
};

// A record that holds itself: its depth comes from the data.
struct Node {
    std::vector<Node> children;
    template <class V>
    void Serialize(V& v) {
        v.Field(children, "children");
    }
};

struct Root : sr::Referable<Root> {
    static constexpr const char* kSerialName = "Root";
    bool flag = false;
    uint32_t count = 0;
    int64_t big = 0;
    uint64_t huge = 0;
    float ratio = 0;
    double precise = 0;
    std::string title;
    std::vector<Layer> layers;
    sr::Ref<ImageAsset> image;
    sr::OptionalRef<ImageAsset(sr::Version<3>)> recent;  // may only point at an image from version 3
    sr::OptionalRef<ImageAsset, FontAsset> extra;
    std::vector<sr::Ref<ImageAsset, FontAsset>> assets;
    sr::Sum<Circle, Square(sr::Version<3>)> shape{Circle{1}};
    int32_t legacy = 0;  // exists in versions 2 to 12
    std::optional<Node> tree;
    template <class V>
    void Serialize(V& v) {
        v.Field(flag, "flag");
        v.Field(count, "count");
        v.Field(big, "big");
        v.Field(huge, "huge");
        v.Field(ratio, "ratio");
        v.Field(precise, "precise");
        v.Field(title, "title");
        v.Field(layers, "layers");
        v.Field(image, "image");
        v.Field(recent, "recent", 2);
        v.Field(extra, "extra");
        v.Field(assets, "assets");
        v.Field(shape, "shape");
        v.Field(legacy, "legacy", 2, 13);
        v.Field(tree, "tree");
    }
};

struct RootDocument : sr::DocumentOf<Root> {
    RootDocument() : DocumentOf("RootDoc", 20) {}
};

// Two object types under one name: no schema can hold both.
struct Clash : sr::Referable<Clash> {
    static constexpr const char* kSerialName = "ImageAsset";
    template <class V>
    void Serialize(V&) {}
};
struct ClashRoot : sr::Referable<ClashRoot> {
    static constexpr const char* kSerialName = "ClashRoot";
    sr::Ref<ImageAsset> a;
    sr::OptionalRef<Clash> b;
    template <class V>
    void Serialize(V& v) {
        v.Field(a, "a");
        v.Field(b, "b");
    }
};
struct ReservedRoot : sr::Referable<ReservedRoot> {
    static constexpr const char* kSerialName = "_Reserved_";
    template <class V>
    void Serialize(V&) {}
};

}  // namespace fixture

using namespace fixture;

namespace {

Json::Value Parse(const std::string& text) {
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value value;
    std::string errors;
    EXPECT_TRUE(reader->parse(text.data(), text.data() + text.size(), &value, &errors)) << errors << "\n" << text;
    return value;
}

std::string Print(const Json::Value& value) {
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    return Json::writeString(builder, value);
}

// A valid document of the fixture kind at `version`, with `rootFields` spliced into the root's fields.
std::string ImageEntry(const std::string& id, const std::string& fields = R"("width":1,"height":2,"kind":"png","next":null)") {
    return R"({"id":")" + id + R"(","type":"ImageAsset","fields":{)" + fields + "}}";
}

std::string RootFields(int version) {
    std::string f =
        R"("flag":true,"count":3,"big":-5,"huge":7,"ratio":0.5,"precise":0.25,"title":"t",)"
        R"("layers":[],"image":"img","extra":null,"assets":[],"shape":{"type":"Circle","value":{"radius":2}},"tree":null)";
    if (version >= 3)
        f += R"(,"recent":"img")";
    else if (version == 2)
        f += R"(,"recent":null)";
    if (version >= 2 && version < 13)
        f += R"(,"legacy":4)";
    return f;
}

std::string Doc(int version, const std::string& rootFields, const std::string& extraEntries = "," + ImageEntry("img")) {
    return R"({"doctype":"RootDoc","version":)" + std::to_string(version) + R"(,"root":"r","objects":[{"id":"r","type":"Root","fields":{)" +
           rootFields + "}}" + extraEntries + "]}";
}

std::string Replace(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

}  // namespace

TEST(Serial, ErrorNamesAndReservedIds) {
    EXPECT_STREQ(sr::ErrorCodeName(ErrorCode::NoError), "NoError");
    EXPECT_STREQ(sr::ErrorCodeName(ErrorCode::EmptyVariant), "EmptyVariant");
    EXPECT_STREQ(sr::ErrorCodeName(static_cast<ErrorCode>(23)), "Unknown");
    EXPECT_STREQ(sr::ErrorCodeName(static_cast<ErrorCode>(-1)), "Unknown");
    std::ostringstream out;
    out << ErrorCode::DuplicateObjectId;
    EXPECT_EQ(out.str(), "DuplicateObjectId");

    EXPECT_TRUE(sr::IsReservedId("_"));
    EXPECT_TRUE(sr::IsReservedId("__x__"));
    EXPECT_FALSE(sr::IsReservedId(""));
    EXPECT_FALSE(sr::IsReservedId("_x"));
    EXPECT_FALSE(sr::IsReservedId("x_"));
}

TEST(Serial, DocumentLogsOnceWithDoctypeCodeAndDetail) {
    test::LogCapture capture;
    sr::Document doc("JDocument");
    EXPECT_EQ(doc.LogError(ErrorCode::NoError), ErrorCode::NoError);
    EXPECT_EQ(doc.ReportError(ErrorCode::UnresolvableReference, "ref_12"), ErrorCode::UnresolvableReference);
    EXPECT_EQ(doc.ReportError(ErrorCode::InvalidSchema, ""), ErrorCode::InvalidSchema);
    ASSERT_EQ(capture.size(), 2u);
    EXPECT_EQ(capture.Messages()[0], "serial::Document(JDocument): UnresolvableReference: ref_12");
    EXPECT_EQ(capture.Messages()[1], "serial::Document(JDocument): InvalidSchema");
}

TEST(Serial, ValidDocumentReadsInEveryVersionRange) {
    for (int version : {1, 2, 12, 13}) {
        RootDocument doc;
        ASSERT_EQ(doc.FromJson(Parse(Doc(version, RootFields(version)))), ErrorCode::NoError) << version;
        EXPECT_EQ(doc.version, version);
        ASSERT_EQ(doc.objects.size(), 2u);
        EXPECT_EQ(doc.objects.back().get(), doc.root);  // the root comes last
        Root* root = doc.GetRoot();
        EXPECT_EQ(root->legacy, version >= 2 && version < 13 ? 4 : 0);
        ASSERT_NE(root->image.GetTarget(), nullptr);
        EXPECT_EQ(root->image.GetTarget()->height, 2);
        EXPECT_EQ(root->recent.Get(), version >= 3 ? root->image.Get() : nullptr);
        ASSERT_NE(root->shape.Get<Circle>(), nullptr);
        EXPECT_EQ(root->shape.Get<Circle>()->radius, 2.0);
    }
}

// One table of malformed documents: the code, and the one line logged with its location text.
TEST(Serial, MalformedDocumentsReportCodeAndLocation) {
    const std::string v2 = RootFields(2);
    const std::string img = "," + ImageEntry("img");
    struct Case {
        const char* what;
        std::string json;
        ErrorCode code;
        std::string detail;
    };
    const Case cases[] = {
        {"not an object", "[1]", ErrorCode::InvalidDocument, ""},
        {"missing objects", R"({"doctype":"RootDoc","version":1,"root":"r"})", ErrorCode::MissingHeaderField, ""},
        {"version as text", Replace(Doc(2, v2), R"("version":2)", R"("version":"2")"), ErrorCode::InvalidHeader, ""},
        {"fractional version", Replace(Doc(2, v2), R"("version":2)", R"("version":2.5)"), ErrorCode::InvalidHeader, ""},
        {"root not a string", Replace(Doc(2, v2), R"("root":"r")", R"("root":1)"), ErrorCode::InvalidHeader, ""},
        {"fifth member", Replace(Doc(2, v2), R"({"doctype")", R"({"comment":"x","doctype")"), ErrorCode::UnexpectedHeaderField, ""},
        {"other doctype", Replace(Doc(2, v2), "RootDoc", "Other"), ErrorCode::UnexpectedDocType, "Other: expected RootDoc"},
        {"newer version", Doc(21, v2), ErrorCode::UnexpectedDocVersion, "21"},
        {"no objects", R"({"doctype":"RootDoc","version":2,"root":"r","objects":[]})", ErrorCode::MissingRootObject, ""},
        {"root names no entry", Replace(Doc(2, v2), R"("root":"r")", R"("root":"zz")"), ErrorCode::MissingRootObject, ""},
        {"entry not an object", Doc(2, v2, ",3"), ErrorCode::MissingHeaderField, ""},
        {"entry without id", Doc(2, v2, R"(,{"type":"ImageAsset","fields":{}})"), ErrorCode::MissingHeaderField, ""},
        {"fields not an object", Doc(2, v2, R"(,{"id":"x","type":"ImageAsset","fields":[]})"), ErrorCode::InvalidObjectHeader, ""},
        {"entry with fourth member", Doc(2, v2, R"(,{"id":"x","type":"ImageAsset","fields":{},"more":1})"),
         ErrorCode::UnexpectedHeaderField, ""},
        {"duplicate id", Doc(2, v2, img + "," + ImageEntry("img")), ErrorCode::DuplicateObjectId, "img"},
        {"unknown type", Doc(2, v2, img + R"(,{"id":"x","type":"Bogus","fields":{}})"), ErrorCode::UnregisteredType, "Bogus"},
        {"missing field", Doc(2, v2, img + "," + ImageEntry("ref_4", R"("height":2,"kind":"png","next":null)")),
         ErrorCode::MissingObjectField, "{ref_4:ImageAsset}.width"},
        {"int as text", Doc(2, v2, img + "," + ImageEntry("ref_4", R"("width":"1","height":2,"kind":"png","next":null)")),
         ErrorCode::InvalidObjectField, "{ref_4:ImageAsset}.width: expected int"},
        {"int out of range", Doc(2, v2, img + "," + ImageEntry("ref_4", R"("width":5000000000,"height":2,"kind":"png","next":null)")),
         ErrorCode::InvalidObjectField, "{ref_4:ImageAsset}.width: expected int"},
        {"int with a fraction", Doc(2, v2, img + "," + ImageEntry("ref_4", R"("width":1.5,"height":2,"kind":"png","next":null)")),
         ErrorCode::InvalidObjectField, "{ref_4:ImageAsset}.width: expected int"},
        {"unknown enum name", Doc(2, v2, img + "," + ImageEntry("ref_4", R"("width":1,"height":2,"kind":"bmp","next":null)")),
         ErrorCode::InvalidEnumValue, "{ref_4:ImageAsset}.kind"},
        {"enum name outside its versions", Doc(1, RootFields(1), "," + ImageEntry("img", R"("width":1,"height":2,"kind":"gif","next":null)")),
         ErrorCode::InvalidEnumValue, "{img:ImageAsset}.kind"},
        {"extra member in fields", Doc(2, v2 + R"(,"zzz":1)"), ErrorCode::UnexpectedObjectField, "{r:Root}"},
        {"negative uint", Replace(Doc(2, v2), R"("count":3)", R"("count":-1)"), ErrorCode::InvalidObjectField, "{r:Root}.count: range error"},
        {"int64 as real with fraction", Replace(Doc(2, v2), R"("big":-5)", R"("big":1.5)"), ErrorCode::InvalidObjectField, "{r:Root}.big: range error"},
        {"uint64 as bool", Replace(Doc(2, v2), R"("huge":7)", R"("huge":true)"), ErrorCode::InvalidObjectField, "{r:Root}.huge: expected uint64"},
        {"bool as number", Replace(Doc(2, v2), R"("flag":true)", R"("flag":1)"), ErrorCode::InvalidObjectField, "{r:Root}.flag: expected bool"},
        {"float above range", Replace(Doc(2, v2), R"("ratio":0.5)", R"("ratio":1e39)"), ErrorCode::InvalidObjectField, "{r:Root}.ratio: range error"},
        {"float from other text", Replace(Doc(2, v2), R"("ratio":0.5)", R"("ratio":"NaN")"), ErrorCode::InvalidObjectField, "{r:Root}.ratio: expected float"},
        {"double as null", Replace(Doc(2, v2), R"("precise":0.25)", R"("precise":null)"), ErrorCode::InvalidObjectField, "{r:Root}.precise: expected float"},
        {"string as number", Replace(Doc(2, v2), R"("title":"t")", R"("title":1)"), ErrorCode::InvalidObjectField, "{r:Root}.title: expected string"},
        {"array as object", Replace(Doc(2, v2), R"("layers":[])", R"("layers":{})"), ErrorCode::InvalidObjectField, "{r:Root}.layers: expected array"},
        {"bad element in third record",
         Replace(Doc(2, v2), R"("layers":[])",
                 R"("layers":[{"opacity":1,"ids":[],"tint":null},{"opacity":1,"ids":[],"tint":null},{"opacity":"x","ids":[],"tint":null}])"),
         ErrorCode::InvalidObjectField, "{r:Root}.layers[2].opacity: expected float"},
        {"record with extra member", Replace(Doc(2, v2), R"("layers":[])", R"("layers":[{"opacity":1,"ids":[],"tint":null,"x":0}])"),
         ErrorCode::UnexpectedObjectField, "{r:Root}.layers[0]"},
        {"record not an object", Replace(Doc(2, v2), R"("layers":[])", R"("layers":[7])"), ErrorCode::InvalidObjectField, "{r:Root}.layers[0]: expected object"},
        {"bad text value", Replace(Doc(2, v2), R"("layers":[])", R"("layers":[{"opacity":1,"ids":[],"tint":"red"}])"),
         ErrorCode::InvalidObjectField, "{r:Root}.layers[0].tint: conversion failed"},
        {"reference as number", Replace(Doc(2, v2), R"("image":"img")", R"("image":5)"), ErrorCode::InvalidObjectField, "{r:Root}.image: expected ref string"},
        {"required reference as null", Replace(Doc(2, v2), R"("image":"img")", R"("image":null)"), ErrorCode::InvalidObjectField, "{r:Root}.image: expected ref string"},
        {"dangling reference, root missing too", Replace(Replace(Doc(2, v2), R"("image":"img")", R"("image":"ref_9")"), R"("root":"r")", R"("root":"zz")"),
         ErrorCode::UnresolvableReference, "ref_9"},
        {"reference to a type it does not list", Doc(2, Replace(v2, R"("extra":null)", R"("extra":"r")")), ErrorCode::InvalidReferenceType, "referencing r"},
        {"reference allowed only from a later version", Doc(2, Replace(v2, R"("recent":null)", R"("recent":"img")")),
         ErrorCode::InvalidReferenceType, "referencing img"},
        {"sum without value", Replace(Doc(2, v2), R"({"type":"Circle","value":{"radius":2}})", R"({"type":"Circle"})"),
         ErrorCode::MissingObjectField, "{r:Root}.shape"},
        {"sum type not a string", Replace(Doc(2, v2), R"("type":"Circle")", R"("type":1)"), ErrorCode::InvalidObjectField, "{r:Root}.shape: invalid variant type"},
        {"sum with third member", Replace(Doc(2, v2), R"({"type":"Circle",)", R"({"x":0,"type":"Circle",)"), ErrorCode::UnexpectedObjectField, "{r:Root}.shape"},
        {"sum of unknown type", Replace(Doc(2, v2), R"("type":"Circle")", R"("type":"Hexagon")"), ErrorCode::UnregisteredType, "{r:Root}.shape"},
        {"sum alternative of a later version", Replace(Doc(2, v2), R"("type":"Circle","value":{"radius":2})", R"("type":"Square","value":{"side":2})"),
         ErrorCode::UnregisteredType, "{r:Root}.shape"},
        {"sum naming a type that is no alternative", Replace(Doc(2, v2), R"("type":"Circle","value":{"radius":2})", R"("type":"ImageAsset","value":{})"),
         ErrorCode::InvalidVariantType, "{r:Root}.shape"},
        {"sum value with a wrong field", Replace(Doc(2, v2), R"({"radius":2})", R"({"radius":"2"})"), ErrorCode::InvalidObjectField,
         "{r:Root}.shape.radius: expected float"},
        {"field of a later version present", Doc(13, RootFields(13) + R"(,"legacy":1)"), ErrorCode::UnexpectedObjectField, "{r:Root}"},
        {"field in range missing", Doc(12, Replace(RootFields(12), R"(,"legacy":4)", "")), ErrorCode::MissingObjectField, "{r:Root}.legacy"},
        {"root of another type", Replace(Doc(2, v2, img + "," + ImageEntry("i2")), R"("root":"r")", R"("root":"i2")"), ErrorCode::InvalidRootType, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::LogCapture capture;
        RootDocument doc;
        const ErrorCode code = doc.FromJson(Parse(c.json));
        EXPECT_EQ(code, c.code);
        std::string line = std::string("serial::Document(RootDoc): ") + sr::ErrorCodeName(c.code);
        if (!c.detail.empty())
            line += ": " + c.detail;
        ASSERT_EQ(capture.size(), 1u);
        EXPECT_EQ(capture.Messages()[0], line);
        EXPECT_EQ(doc.version, -1);
        EXPECT_EQ(doc.root, nullptr);
        EXPECT_TRUE(doc.objects.empty());
    }
}

TEST(Serial, FailedReadLeavesTheHolderAsItWas) {
    RootDocument doc;
    ASSERT_EQ(doc.FromJson(Parse(Doc(2, RootFields(2)))), ErrorCode::NoError);
    sr::ReferableBase* root = doc.root;
    test::LogCapture capture;
    EXPECT_EQ(doc.FromJson(Parse(Doc(2, RootFields(2) + R"(,"zzz":1)"))), ErrorCode::UnexpectedObjectField);
    EXPECT_EQ(doc.root, root);
    EXPECT_EQ(doc.version, 2);
    EXPECT_EQ(doc.objects.size(), 2u);
}

TEST(Serial, HeaderReadsAloneAndSingleVersionKindsRefuseOthers) {
    sr::DocumentHeader header;
    EXPECT_EQ(sr::ReadDocumentHeader(Parse(Doc(7, "")), header), ErrorCode::NoError);
    EXPECT_EQ(header.doctype, "RootDoc");
    EXPECT_EQ(header.version, 7);

    test::LogCapture capture;
    sr::DocumentOf<Root> single("RootDoc", 2, true);
    EXPECT_EQ(single.FromJson(Parse(Doc(1, RootFields(1)))), ErrorCode::UnexpectedDocVersion);
    EXPECT_EQ(single.FromJson(Parse(Doc(2, RootFields(2)))), ErrorCode::NoError);
}

TEST(Serial, SchemaRefusesClashingAndReservedNames) {
    test::LogCapture capture;
    sr::DocumentOf<ClashRoot> clash("Clash", 1);
    EXPECT_EQ(clash.FromJson(Parse(R"({"doctype":"Clash","version":1,"root":"a","objects":[]})")), ErrorCode::InvalidSchema);
    sr::DocumentOf<ReservedRoot> reserved("Reserved", 1);
    reserved.version = 1;
    reserved.CreateRoot();
    Json::Value out;
    EXPECT_EQ(reserved.ToJson(out), ErrorCode::InvalidSchema);
    EXPECT_TRUE(out.isNull());
}

TEST(Serial, DeeplyNestedRecordsStopWithAnError) {
    // Deeper than any parser would hand over, so the tree is built directly.
    Json::Value json = Parse(Doc(2, RootFields(2)));
    Json::Value* at = &json["objects"][0]["fields"]["tree"];
    for (int i = 0; i < 5000; ++i) {
        *at = Json::Value(Json::objectValue);
        at = &(*at)["children"].append(Json::Value());
    }
    *at = Json::Value(Json::objectValue);
    (*at)["children"] = Json::Value(Json::arrayValue);
    test::LogCapture capture;
    RootDocument doc;
    EXPECT_EQ(doc.FromJson(json), ErrorCode::InvalidObjectField);
    ASSERT_EQ(capture.size(), 1u);
    EXPECT_NE(capture.Messages()[0].find("nesting too deep"), std::string::npos);
}

namespace {
// A root with every kind filled in; B is mentioned twice, C once, in the order B, C, B.
void BuildGraph(RootDocument& doc, int32_t version) {
    doc.version = version;
    Root* root = doc.CreateRoot();
    auto* b = doc.Create<ImageAsset>();
    auto* c = doc.Create<FontAsset>();
    auto* d = doc.Create<ImageAsset>();
    doc.Create<ImageAsset>();  // reached by nothing: not written
    b->width = 10;
    b->kind = Kind::Jpeg;
    b->next.Set(d);
    d->height = 4;
    c->family = "Sans";
    root->flag = true;
    root->count = 4000000000u;
    root->big = std::numeric_limits<int64_t>::min();
    root->huge = std::numeric_limits<uint64_t>::max();
    root->ratio = 0.5f;
    root->precise = 0.1;
    root->title = "Ünïcode";
    root->image.Set(b);
    root->recent.Set(b);
    root->extra.Set(c);
    root->assets.emplace_back(b);
    Layer layer;
    layer.ids = {1, 2};
    layer.tint = Rgb{1, 2, 255};
    root->layers = {layer, Layer{}};
    root->shape = Square{3};
    root->legacy = 9;
    root->tree = Node{{Node{}, Node{{Node{}}}}};
}
}  // namespace

TEST(Serial, WriterNumbersObjectsBreadthFirstInFieldOrder) {
    RootDocument doc;
    BuildGraph(doc, 5);
    Json::Value json;
    ASSERT_EQ(doc.ToJson(json), ErrorCode::NoError);
    EXPECT_EQ(json["root"].asString(), "ref_0");
    EXPECT_EQ(json.getMemberNames(), (std::vector<std::string>{"doctype", "objects", "root", "version"}));
    const Json::Value& objects = json["objects"];
    ASSERT_EQ(objects.size(), 4u);  // root, B, C, then D (reached through B); the orphan is left out
    const char* types[] = {"Root", "ImageAsset", "FontAsset", "ImageAsset"};
    for (Json::ArrayIndex i = 0; i < objects.size(); ++i) {
        EXPECT_EQ(objects[i]["id"].asString(), "ref_" + std::to_string(i));
        EXPECT_EQ(objects[i]["type"].asString(), types[i]);
    }
    const Json::Value& f = objects[0]["fields"];
    EXPECT_EQ(f["image"].asString(), "ref_1");
    EXPECT_EQ(f["recent"].asString(), "ref_1");
    EXPECT_EQ(f["extra"].asString(), "ref_2");
    EXPECT_EQ(f["assets"][0].asString(), "ref_1");
    EXPECT_EQ(objects[1]["fields"]["next"].asString(), "ref_3");
    EXPECT_EQ(objects[3]["fields"]["next"], Json::Value());
    EXPECT_EQ(f["ratio"], Json::Value(0.5));
    EXPECT_EQ(f["shape"]["type"].asString(), "Square");
    EXPECT_EQ(f["layers"][0]["tint"].asString(), "#0102ff");
    EXPECT_EQ(objects[1]["fields"]["kind"].asString(), "jpeg");

    // Version 2: the field of versions 2..12 is written, the square is not allowed yet.
    RootDocument old;
    BuildGraph(old, 13);
    ASSERT_EQ(old.ToJson(json), ErrorCode::NoError);
    EXPECT_FALSE(json["objects"][0]["fields"].isMember("legacy"));
}

TEST(Serial, RoundTripThroughTextKeepsEveryValue) {
    // Text goes through the C locale whatever the process locale is.
    const char* saved = std::setlocale(LC_ALL, nullptr);
    const std::string savedLocale = saved ? saved : "C";
    for (const char* locale : {"C", "de_DE.UTF-8"}) {
        SCOPED_TRACE(locale);
        ASSERT_NE(std::setlocale(LC_ALL, locale), nullptr);
        RootDocument doc;
        BuildGraph(doc, 5);
        Json::Value json;
        ASSERT_EQ(doc.ToJson(json), ErrorCode::NoError);
        RootDocument back;
        ASSERT_EQ(back.FromJson(Parse(Print(json))), ErrorCode::NoError);
        Root* r = back.GetRoot();
        EXPECT_TRUE(r->flag);
        EXPECT_EQ(r->count, 4000000000u);
        EXPECT_EQ(r->big, std::numeric_limits<int64_t>::min());
        EXPECT_EQ(r->huge, std::numeric_limits<uint64_t>::max());
        EXPECT_EQ(r->ratio, 0.5f);
        EXPECT_EQ(r->precise, 0.1);
        EXPECT_EQ(r->title, "Ünïcode");
        ASSERT_EQ(r->layers.size(), 2u);
        EXPECT_EQ(r->layers[0].ids, (std::vector<int32_t>{1, 2}));
        EXPECT_EQ(r->layers[0].tint, (Rgb{1, 2, 255}));
        EXPECT_FALSE(r->layers[1].tint.has_value());
        ASSERT_NE(r->shape.Get<Square>(), nullptr);
        EXPECT_EQ(r->shape.Get<Square>()->side, 3.0);
        EXPECT_EQ(r->legacy, 9);
        ASSERT_TRUE(r->tree.has_value());
        ASSERT_EQ(r->tree->children.size(), 2u);
        EXPECT_EQ(r->tree->children[1].children.size(), 1u);
        ImageAsset* b = r->image.GetTarget();
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(r->recent.Get(), b);
        EXPECT_EQ(r->assets.at(0).Get(), b);
        EXPECT_EQ(b->kind, Kind::Jpeg);
        ASSERT_NE(b->next.GetTarget(), nullptr);
        EXPECT_EQ(b->next.GetTarget()->height, 4);
        ASSERT_NE(r->extra.As<FontAsset>(), nullptr);
        EXPECT_EQ(r->extra.As<FontAsset>()->family, "Sans");
        EXPECT_EQ(back.objects.size(), 4u);
    }
    std::setlocale(LC_ALL, savedLocale.c_str());
}

TEST(Serial, NanAndInfinityRoundTrip) {
    const float floats[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::max(), -0.0f};
    const double doubles[] = {std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::infinity(),
                              std::numeric_limits<double>::infinity(), std::numeric_limits<double>::max(), 1e-300};
    const char* texts[] = {"nan", "inf", "-inf", nullptr, nullptr};
    for (size_t i = 0; i < std::size(floats); ++i) {
        SCOPED_TRACE(i);
        RootDocument doc;
        BuildGraph(doc, 5);
        doc.GetRoot()->ratio = floats[i];
        doc.GetRoot()->precise = doubles[i];
        Json::Value json;
        ASSERT_EQ(doc.ToJson(json), ErrorCode::NoError);
        const Json::Value& f = json["objects"][0]["fields"];
        if (texts[i]) {
            EXPECT_EQ(f["ratio"].asString(), texts[i]);
        } else {
            EXPECT_TRUE(f["ratio"].isDouble());
        }
        EXPECT_TRUE(i < 3 ? f["precise"].isString() : f["precise"].isDouble());
        RootDocument back;
        ASSERT_EQ(back.FromJson(Parse(Print(json))), ErrorCode::NoError);
        const float ratio = back.GetRoot()->ratio;
        const double precise = back.GetRoot()->precise;
        if (std::isnan(floats[i]))
            EXPECT_TRUE(std::isnan(ratio));
        else
            EXPECT_EQ(ratio, floats[i]);
        EXPECT_EQ(std::signbit(ratio), std::signbit(floats[i]));
        if (std::isnan(doubles[i]))
            EXPECT_TRUE(std::isnan(precise));
        else
            EXPECT_EQ(precise, doubles[i]);
    }

    // A JSON number that is itself infinite is refused; only the three strings stand for it.
    RootDocument doc;
    BuildGraph(doc, 5);
    Json::Value json;
    ASSERT_EQ(doc.ToJson(json), ErrorCode::NoError);
    json["objects"][0]["fields"]["precise"] = std::numeric_limits<double>::infinity();
    test::LogCapture capture;
    RootDocument back;
    EXPECT_EQ(back.FromJson(json), ErrorCode::InvalidObjectField);
    ASSERT_EQ(capture.size(), 1u);
    EXPECT_EQ(capture.Messages()[0], "serial::Document(RootDoc): InvalidObjectField: {ref_0:Root}.precise: range error");
}

TEST(Serial, WriteFailuresLeaveTheOutputAsItWas) {
    struct Case {
        const char* what;
        int32_t version;
        void (*spoil)(RootDocument&);
        ErrorCode code;
        const char* detail;
    };
    const Case cases[] = {
        {"null reference", 5, [](RootDocument& d) { d.GetRoot()->image.Reset(); }, ErrorCode::NullReference, "{ref_0:Root}.image"},
        {"reference to a type it does not list", 5,
         [](RootDocument& d) { d.GetRoot()->assets.emplace_back(d.GetRoot()); }, ErrorCode::InvalidReferenceType, "{ref_0:Root}.assets[1]"},
        {"reference allowed only later", 2, [](RootDocument& d) { d.GetRoot()->shape = Circle{}; },
         ErrorCode::InvalidReferenceType, "{ref_0:Root}.recent"},
        {"empty sum", 5, [](RootDocument& d) { d.GetRoot()->shape = {}; }, ErrorCode::EmptyVariant, "{ref_0:Root}.shape"},
        {"sum alternative of a later version", 1, [](RootDocument&) {}, ErrorCode::InvalidVariantType, "{ref_0:Root}.shape"},
        {"several failures in one object: the last one counts", 2, [](RootDocument&) {}, ErrorCode::InvalidVariantType,
         "{ref_0:Root}.shape"},
        {"enum value without a name", 5, [](RootDocument& d) { d.GetRoot()->image.GetTarget()->kind = Kind::Unnamed; },
         ErrorCode::InvalidEnumValue, "{ref_1:ImageAsset}.kind"},
        {"text conversion fails", 5, [](RootDocument& d) { d.GetRoot()->layers[1].tint = Rgb{300, 0, 0}; },
         ErrorCode::UnexpectedValue, "{ref_0:Root}.layers[1].tint: conversion failed"},
        {"no root", 5, [](RootDocument& d) { d.root = nullptr; }, ErrorCode::MissingRootObject, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RootDocument doc;
        BuildGraph(doc, c.version);
        c.spoil(doc);
        test::LogCapture capture;
        Json::Value out("untouched");
        EXPECT_EQ(doc.ToJson(out), c.code);
        EXPECT_EQ(out, Json::Value("untouched"));
        ASSERT_EQ(capture.size(), 1u);
        std::string line = std::string("serial::Document(RootDoc): ") + sr::ErrorCodeName(c.code);
        if (*c.detail)
            line += std::string(": ") + c.detail;
        EXPECT_EQ(capture.Messages()[0], line);
    }
}

namespace fixture {
// A named value stored as text, used as an alternative of a sum and as a plain field.
struct Hex {
    static constexpr const char* kSerialName = "Hex";
    int value = 0;
};
inline bool SerialToText(const Hex& h, std::string& out) {
    out = "x" + std::to_string(h.value);
    return true;
}
inline bool SerialFromText(std::string_view text, Hex& h) {
    if (text.size() < 2 || text[0] != 'x')
        return false;
    h.value = std::stoi(std::string(text.substr(1)));
    return true;
}
struct HexRoot : sr::Referable<HexRoot> {
    static constexpr const char* kSerialName = "HexRoot";
    Hex plain;  // exists from version 2: registers "Hex" by name on its own
    template <class V>
    void Serialize(V& v) {
        v.Field(plain, "plain", 2);
    }
};
struct HexSumRoot : sr::Referable<HexSumRoot> {
    static constexpr const char* kSerialName = "HexSumRoot";
    sr::Sum<Hex, Circle> either;
    template <class V>
    void Serialize(V& v) {
        v.Field(either, "either");
    }
};
}  // namespace fixture

TEST(Serial, NamedTextValuesAreRegisteredAndWrittenAsSumValues) {
    for (int version : {1, 2}) {
        sr::Schema schema(version);
        ASSERT_TRUE(sr::BuildSchema<HexRoot>(schema));
        EXPECT_EQ(schema.FindType("Hex") != nullptr, version == 2) << version;
    }

    sr::DocumentOf<HexSumRoot> doc("HexDoc", 1);
    HexSumRoot* root = doc.CreateRoot();
    root->either = Hex{12};
    doc.version = 1;
    Json::Value json;
    ASSERT_EQ(doc.ToJson(json), ErrorCode::NoError);
    EXPECT_EQ(Print(json["objects"][0]["fields"]["either"]), R"({"type":"Hex","value":"x12"})");

    sr::DocumentOf<HexSumRoot> back("HexDoc", 1);
    ASSERT_EQ(back.FromJson(json), ErrorCode::NoError);
    ASSERT_NE(back.GetRoot()->either.Get<Hex>(), nullptr);
    EXPECT_EQ(back.GetRoot()->either.Get<Hex>()->value, 12);
}
