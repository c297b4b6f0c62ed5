#include "foundation/StreamValues.h"

namespace lorimo {
namespace {

// The smallest stored path: its location and the length of an empty text.
constexpr int64_t kMinPathBytes = 8;

// Reads one stored path; false when it was not all there. The text's length is checked against
// the remaining bytes before room is made for it.
bool ReadPathChecked(Stream& s, Path& out) {
    int32_t location = static_cast<int32_t>(PathLocation::DEFAULT);
    if (s.ReadInt(location) != 4) return false;
    out.SetLocation(static_cast<PathLocation>(location));
    int32_t length = -1;
    if (s.ReadInt(length) != 4 || length < 0 || length > s.GetSize() - s.Tell()) return false;
    std::string text(static_cast<size_t>(length), ' ');
    const int32_t got = length > 0 ? s.Read(text.data(), static_cast<uint32_t>(length)) : 0;
    out.Assign(text.data(), text.size());
    return got == length;
}

template <class T>
T ReadFloatValue(Stream& s) {
    T v = 0;
    if constexpr (sizeof(T) == 4)
        s.ReadFloat(v);
    else
        s.ReadDouble(v);
    return v;
}

template <class T>
int32_t WriteFloatValue(Stream& s, T v) {
    if constexpr (sizeof(T) == 4)
        return s.WriteFloat(v);
    else
        return s.WriteDouble(v);
}

template <class B>
int32_t WriteBox(Stream& s, const B& b) {
    WriteFloatValue(s, b.minX);
    WriteFloatValue(s, b.minY);
    WriteFloatValue(s, b.maxX);
    return WriteFloatValue(s, b.maxY);
}

template <class B>
B ReadBox(Stream& s) {
    using T = decltype(B().minX);
    T minX = ReadFloatValue<T>(s), minY = ReadFloatValue<T>(s);
    T maxX = ReadFloatValue<T>(s), maxY = ReadFloatValue<T>(s);
    return B(typename B::Vec(minX, minY), typename B::Vec(maxX, maxY));
}

template <class M>
int32_t WriteMatrix(Stream& s, const M& m) {
    int32_t n = 0;
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 2; ++r) n = WriteFloatValue(s, m[c][r]);
    return n;
}

template <class M>
M ReadMatrix(Stream& s) {
    M m(1);
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 2; ++r) {
            auto v = m[c][r];
            if constexpr (sizeof(v) == 4)
                s.ReadFloat(v);
            else
                s.ReadDouble(v);
            m[c][r] = v;
        }
    return m;
}

}  // namespace

int32_t WritePath(Stream& s, const Path& path) {
    s.WriteInt(static_cast<int32_t>(path.GetLocation()));
    return s.WriteString(path.Text());
}

Path ReadPath(Stream& s) {
    Path path(PathLocation::DEFAULT);
    ReadPathChecked(s, path);
    return path;
}

int32_t WritePathList(Stream& s, const std::vector<Path>& paths) {
    int32_t n = s.WriteInt(static_cast<int32_t>(paths.size()));
    for (const Path& p : paths) n = WritePath(s, p);
    return n;
}

std::vector<Path> ReadPathList(Stream& s) {
    std::vector<Path> paths;
    int32_t count = -1;
    if (s.ReadInt(count) != 4 || count < 0) return paths;
    if (static_cast<int64_t>(count) * kMinPathBytes > s.GetSize() - s.Tell()) return paths;
    paths.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        Path p(PathLocation::DEFAULT);
        if (!ReadPathChecked(s, p)) break;
        paths.push_back(std::move(p));
    }
    return paths;
}

int32_t WriteBox2f(Stream& s, const Box2f& box) {
    return WriteBox(s, box);
}
Box2f ReadBox2f(Stream& s) {
    return ReadBox<Box2f>(s);
}
int32_t WriteBox2d(Stream& s, const Box2d& box) {
    return WriteBox(s, box);
}
Box2d ReadBox2d(Stream& s) {
    return ReadBox<Box2d>(s);
}

int32_t WriteVec2(Stream& s, const glm::vec2& v) {
    s.WriteFloat(v.x);
    return s.WriteFloat(v.y);
}

glm::vec2 ReadVec2(Stream& s) {
    glm::vec2 v(0.0f);
    s.ReadFloat(v.x);
    s.ReadFloat(v.y);
    return v;
}

int32_t WriteDVec2(Stream& s, const glm::dvec2& v) {
    s.WriteDouble(v.x);
    return s.WriteDouble(v.y);
}

glm::dvec2 ReadDVec2(Stream& s) {
    glm::dvec2 v(0.0);
    s.ReadDouble(v.x);
    s.ReadDouble(v.y);
    return v;
}

glm::vec4 ReadVec4(Stream& s) {
    glm::vec4 v(0.0f);
    for (int i = 0; i < 4; ++i) s.ReadFloat(v[i]);
    return v;
}

int32_t WriteQuat(Stream& s, const glm::quat& q) {
    s.WriteFloat(q.w);
    s.WriteFloat(q.x);
    s.WriteFloat(q.y);
    return s.WriteFloat(q.z);
}

glm::quat ReadQuat(Stream& s) {
    // Components that cannot be read keep the identity's values.
    glm::quat q(1.0f, 0.0f, 0.0f, 0.0f);
    s.ReadFloat(q.w);
    s.ReadFloat(q.x);
    s.ReadFloat(q.y);
    s.ReadFloat(q.z);
    return q;
}

int32_t WriteMat3x2(Stream& s, const glm::mat3x2& m) {
    return WriteMatrix(s, m);
}
glm::mat3x2 ReadMat3x2(Stream& s) {
    return ReadMatrix<glm::mat3x2>(s);
}
int32_t WriteDMat3x2(Stream& s, const glm::dmat3x2& m) {
    return WriteMatrix(s, m);
}
glm::dmat3x2 ReadDMat3x2(Stream& s) {
    return ReadMatrix<glm::dmat3x2>(s);
}

int32_t WriteColor(Stream& s, const Color& c) {
    s.WriteFloat(c.a);
    s.WriteFloat(c.r);
    s.WriteFloat(c.g);
    return s.WriteFloat(c.b);
}

Color ReadColor(Stream& s) {
    Color c;
    s.ReadFloat(c.a);
    s.ReadFloat(c.r);
    s.ReadFloat(c.g);
    s.ReadFloat(c.b);
    return c;
}

int32_t WriteCxform(Stream& s, const Cxform& x) {
    const bool identity = x.IsIdentity();
    int32_t n = s.WriteBool(identity);
    if (identity) return n;
    for (int i = 0; i < 4; ++i) n = s.WriteFloat(x.scale[i]);
    for (int i = 0; i < 4; ++i) n = s.WriteFloat(x.offset[i]);
    return n;
}

Cxform ReadCxform(Stream& s) {
    Cxform x;
    x.scale = glm::vec4(1.0f);
    bool identity = true;
    s.ReadBool(identity);
    if (identity) {
        x.offset = glm::vec4(0.0f);
        return x;
    }
    x.scale = ReadVec4(s);
    x.offset = ReadVec4(s);
    return x;
}

}  // namespace lorimo
