#include "engine/render/scene/PrefabStream.h"

#include <cstring>

#include "engine/render/geometry/ShapeStreams.h"
#include "foundation/Stream.h"
#include "foundation/StreamValues.h"

namespace lorimo::render {

namespace {

enum : uint8_t { kTagShape = 1, kTagImage = 2, kTagText = 3 };

// Every write reports through its byte count; one refusal spoils the whole.
struct Writer {
    Stream& s;
    bool ok = true;
    void Check(int32_t n) {
        if (n < 0) ok = false;
    }
    void Int(int32_t v) { Check(s.WriteInt(v)); }
    void UInt(uint32_t v) { Check(s.WriteUInt(v)); }
    void Float(float v) { Check(s.WriteFloat(v)); }
    void Double(double v) { Check(s.WriteDouble(v)); }
    void Bool(bool v) { Check(s.WriteBool(v)); }
    void Byte(uint8_t v) { Check(s.WriteUInt8(v)); }
    void String(const std::string& v) { Check(s.WriteString(v)); }
};

struct Reader {
    Stream& s;
    bool ok = true;
    int64_t Remaining() { return s.GetSize() - s.Tell(); }
    int32_t Int() {
        int32_t v = 0;
        if (s.ReadInt(v) != 4) ok = false;
        return v;
    }
    uint32_t UInt() {
        uint32_t v = 0;
        if (s.ReadUInt(v) != 4) ok = false;
        return v;
    }
    float Float() {
        float v = 0;
        if (s.ReadFloat(v) != 4) ok = false;
        return v;
    }
    double Double() {
        double v = 0;
        if (s.ReadDouble(v) != 8) ok = false;
        return v;
    }
    bool Bool() {
        bool v = false;
        if (s.ReadBool(v) != 1) ok = false;
        return v;
    }
    uint8_t Byte() {
        uint8_t v = 0;
        if (s.ReadUInt8(v) != 1) ok = false;
        return v;
    }
    std::string String() {
        // The length is checked against what remains before anything is allocated.
        const int32_t n = Int();
        if (!ok || n < 0 || n > Remaining()) {
            ok = false;
            return {};
        }
        std::string v(size_t(n), '\0');
        if (n > 0 && s.Read(v.data(), uint32_t(n)) != n) ok = false;
        return v;
    }
    // A count of elements of at least `minBytes` each that the remaining bytes can hold.
    int32_t Count(int64_t minBytes) {
        const int32_t n = Int();
        if (!ok || n < 0 || int64_t(n) * minBytes > Remaining()) {
            ok = false;
            return 0;
        }
        return n;
    }
};

void WriteNode(Writer& w, const PrefabNode& node) {
    w.Float(node.opacity);
    for (int i = 0; i < 6; ++i) w.Double(node.transform.Data()[i]);
    w.Check(WriteCxform(w.s, node.colorTransform));
    w.String(node.name);
    w.Int(node.modelIndex);
    w.Int(node.maskIndex);
    w.Int(node.firstChild);
    w.Int(node.followingSibling);
}

bool ReadNode(Reader& r, PrefabNode& node) {
    node.opacity = r.Float();
    double t[6];
    for (double& v : t) v = r.Double();
    node.transform = Affine2D{t[0], t[1], t[2], t[3], t[4], t[5]};
    bool identity = r.Bool();
    node.colorTransform = Cxform();
    if (r.ok && !identity) {
        for (int i = 0; i < 4; ++i) node.colorTransform.scale[i] = r.Float();
        for (int i = 0; i < 4; ++i) node.colorTransform.offset[i] = r.Float();
    }
    node.name = r.String();
    node.modelIndex = r.Int();
    node.maskIndex = r.Int();
    node.firstChild = r.Int();
    node.followingSibling = r.Int();
    return r.ok;
}

void WriteGlyphPlacement(Writer& w, const PrefabGlyphPlacement& g) {
    w.Float(g.x);
    w.Float(g.y);
    w.Float(g.size);
    w.UInt(g.color);
    w.Int(g.glyph);
}

PrefabGlyphPlacement ReadGlyphPlacement(Reader& r) {
    PrefabGlyphPlacement g;
    g.x = r.Float();
    g.y = r.Float();
    g.size = r.Float();
    g.color = r.UInt();
    g.glyph = r.Int();
    return g;
}

// The bounds as their four 32-bit values, an empty box's included.
void WriteRawBox(Writer& w, const Box2f& b) {
    w.Float(b.minX);
    w.Float(b.minY);
    w.Float(b.maxX);
    w.Float(b.maxY);
}

Box2f ReadRawBox(Reader& r) {
    Box2f b;
    b.minX = r.Float();
    b.minY = r.Float();
    b.maxX = r.Float();
    b.maxY = r.Float();
    return b;
}

}  // namespace

bool WritePrefabData(Stream& stream, const PrefabData& data) {
    Writer w{stream};
    w.Int(int32_t(data.nodes.size()));
    for (const PrefabNode& node : data.nodes) WriteNode(w, node);

    w.Int(int32_t(data.modelDescs.size()));
    for (const PrefabModelDesc& desc : data.modelDescs) {
        if (const auto* shape = std::get_if<PrefabShapeDesc>(&desc.value)) {
            // Bitmap fills keep their image as a run-time model, so the image indices follow
            // the shape: one per fill style.
            w.Byte(kTagShape);
            if (!WriteShape2D(stream, shape->shape)) w.ok = false;
            const size_t styles = shape->shape.fillStyles.size();
            w.Int(int32_t(styles));
            for (size_t i = 0; i < styles; ++i) w.Int(i < shape->bitmapImages.size() ? shape->bitmapImages[i] : -1);
        } else if (const auto* image = std::get_if<PrefabImageDesc>(&desc.value)) {
            w.Byte(kTagImage);
            w.Int(image->imageIndex);
        } else if (const auto* text = std::get_if<PrefabTextDesc>(&desc.value)) {
            w.Byte(kTagText);
            w.Int(int32_t(text->glyphs.size()));
            for (const PrefabGlyphPlacement& g : text->glyphs) WriteGlyphPlacement(w, g);
            WriteRawBox(w, text->bounds);
        } else {
            w.Byte(0);
        }
    }

    w.Int(int32_t(data.valueLists.size()));
    for (const auto& list : data.valueLists) {
        w.Int(int32_t(list.size()));
        for (uint32_t v : list) w.UInt(v);
    }

    w.Int(int32_t(data.images.size()));
    for (const PrefabImageRecord& record : data.images) {
        if (record.tag != 0) {
            w.Byte(0);
            continue;
        }
        w.Byte(1);
        w.String(record.name);
        w.Check(WritePath(stream, record.file));
        w.Bool(record.flag);
        w.Bool(record.nominalSize.has_value());
        if (record.nominalSize) {
            w.Int(record.nominalSize->width);
            w.Int(record.nominalSize->height);
        }
    }

    w.Int(int32_t(data.glyphs.size()));
    for (const PrefabGlyph& glyph : data.glyphs) {
        w.Int(int32_t(glyph.commands.size()));
        if (!glyph.commands.empty()) w.Check(stream.Write(glyph.commands.data(), uint32_t(glyph.commands.size())));
        w.Int(int32_t(glyph.points.size()));
        for (const glm::dvec2& p : glyph.points) {
            w.Float(float(p.x));
            w.Float(float(p.y));
        }
        w.Double(glyph.bounds.minX);
        w.Double(glyph.bounds.minY);
        w.Double(glyph.bounds.maxX);
        w.Double(glyph.bounds.maxY);
        w.Int(glyph.flag ? 1 : 0);
    }
    return w.ok;
}

bool ReadPrefabData(Stream& stream, PrefabData& data) {
    data = PrefabData();
    Reader r{stream};
    auto fail = [&data] {
        data = PrefabData();
        return false;
    };

    // Smallest stored sizes: a node 4 + 48 + 1 + 4 + 16 bytes, a description 1, a list 4, an
    // image record 1, a glyph 4 + 4 + 32 + 4.
    const int32_t nodes = r.Count(73);
    data.nodes.resize(size_t(nodes));
    for (PrefabNode& node : data.nodes)
        if (!ReadNode(r, node)) return fail();

    const int32_t descs = r.Count(1);
    data.modelDescs.reserve(size_t(descs));
    for (int32_t i = 0; r.ok && i < descs; ++i) {
        const uint8_t tag = r.Byte();
        if (tag == kTagShape) {
            PrefabShapeDesc shape;
            bool ok = true;
            shape.shape = ReadShape2D(stream, &ok);
            if (!ok) return fail();
            const int32_t styles = r.Count(4);
            shape.bitmapImages.reserve(size_t(styles));
            for (int32_t k = 0; r.ok && k < styles; ++k) shape.bitmapImages.push_back(r.Int());
            data.modelDescs.emplace_back(std::move(shape));
        } else if (tag == kTagImage) {
            PrefabImageDesc image;
            image.imageIndex = r.Int();
            image.nominalSize = {1, 1};
            data.modelDescs.emplace_back(image);
        } else if (tag == kTagText) {
            PrefabTextDesc text;
            const int32_t count = r.Count(int64_t(sizeof(PrefabGlyphPlacement)));
            text.glyphs.reserve(size_t(count));
            for (int32_t g = 0; r.ok && g < count; ++g) text.glyphs.push_back(ReadGlyphPlacement(r));
            text.bounds = ReadRawBox(r);
            data.modelDescs.emplace_back(std::move(text));
        } else {
            data.modelDescs.emplace_back();
        }
    }
    if (!r.ok) return fail();

    const int32_t lists = r.Count(4);
    data.valueLists.resize(size_t(lists));
    for (auto& list : data.valueLists) {
        const int32_t n = r.Count(4);
        list.reserve(size_t(n));
        for (int32_t k = 0; r.ok && k < n; ++k) list.push_back(r.UInt());
        if (!r.ok) return fail();
    }

    const int32_t images = r.Count(1);
    data.images.resize(size_t(images));
    for (PrefabImageRecord& record : data.images) {
        if (r.Byte() != 1) continue;
        record.tag = 0;
        record.name = r.String();
        int32_t location = r.Int();
        std::string text = r.String();
        record.file = Path(PathLocation(location), text);
        record.flag = r.Bool();
        if (r.Bool()) {
            const int32_t width = r.Int();
            const int32_t height = r.Int();
            record.nominalSize = TSize<int>{width, height};
        }
        if (!r.ok) return fail();
    }

    const int32_t glyphs = r.Count(44);
    data.glyphs.resize(size_t(glyphs));
    for (PrefabGlyph& glyph : data.glyphs) {
        const int32_t bytes = r.Count(1);
        glyph.commands.resize(size_t(bytes));
        if (bytes > 0 && stream.Read(glyph.commands.data(), uint32_t(bytes)) != bytes) r.ok = false;
        const int32_t points = r.Count(8);
        glyph.points.reserve(size_t(points));
        for (int32_t p = 0; r.ok && p < points; ++p) {
            const float x = r.Float();
            const float y = r.Float();
            glyph.points.emplace_back(x, y);
        }
        glyph.bounds.minX = r.Double();
        glyph.bounds.minY = r.Double();
        glyph.bounds.maxX = r.Double();
        glyph.bounds.maxY = r.Double();
        glyph.flag = r.Int() != 0;
        if (!r.ok) return fail();
    }
    return r.ok ? true : fail();
}

}  // namespace lorimo::render
