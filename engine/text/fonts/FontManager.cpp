#include "engine/text/fonts/FontManager.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MODULE_H
#include FT_SYSTEM_H
#include <hb.h>

#include "engine/text/TextResources.h"
#include "foundation/Config.h"
#include "foundation/FileSystem.h"
#include "foundation/Log.h"

namespace lorimo {

namespace {

// Some font files start with this marker (a byte-order mark, U+1F37A U+1F37B U+1F37A and a line
// feed); the font itself follows it.
constexpr uint8_t kFontMarker[16] = {0xEF, 0xBB, 0xBF, 0xF0, 0x9F, 0x8D, 0xBA, 0xF0,
                                     0x9F, 0x8D, 0xBB, 0xF0, 0x9F, 0x8D, 0xBA, 0x0A};

constexpr const char* kDefaultFontResource = "Arimo-Regular.ttf";

void* Allocate(FT_Memory, long size) { return std::malloc(static_cast<size_t>(size)); }
void Release(FT_Memory, void* block) { std::free(block); }
void* Reallocate(FT_Memory, long, long newSize, void* block) {
    return std::realloc(block, static_cast<size_t>(newSize));
}

// A face over the font bytes, past the marker when they start with it; null on failure.
FT_Face OpenFace(FT_Library library, const std::vector<uint8_t>& data) {
    const uint8_t* start = data.data();
    size_t size = data.size();
    if (size >= sizeof(kFontMarker) && std::memcmp(start, kFontMarker, sizeof(kFontMarker)) == 0) {
        start += sizeof(kFontMarker);
        size -= sizeof(kFontMarker);
    }
    if (size > static_cast<size_t>(std::numeric_limits<FT_Long>::max())) return nullptr;
    FT_Face face = nullptr;
    if (FT_New_Memory_Face(library, start, static_cast<FT_Long>(size), 0, &face) != 0) return nullptr;
    return face;
}

enum class ReadStatus { Done, Failed, TooLarge };

// The whole stream into bytes, up to limit bytes. A stream of unknown size is read until its end
// or until it has given more than limit bytes.
ReadStatus ReadAll(File& file, int64_t limit, std::vector<uint8_t>& bytes) {
    constexpr int32_t kChunk = 1 << 20;
    const int64_t size = file.GetSize();
    bytes.clear();
    if (size >= 0) {
        if (size > limit) return ReadStatus::TooLarge;
        bytes.resize(static_cast<size_t>(size));
        size_t done = 0;
        while (done < bytes.size()) {
            const int32_t want = static_cast<int32_t>(std::min<size_t>(bytes.size() - done, kChunk));
            const int32_t got = file.Read(bytes.data() + done, want);
            if (got <= 0) return ReadStatus::Failed;  // fewer bytes than the file's size
            done += static_cast<size_t>(got);
        }
        return ReadStatus::Done;
    }
    for (;;) {
        const size_t done = bytes.size();
        if (static_cast<int64_t>(done) > limit) {
            bytes.clear();
            return ReadStatus::TooLarge;
        }
        // One byte past the limit is enough to know the stream is too large.
        const auto want = static_cast<int32_t>(std::min<int64_t>(kChunk, limit + 1 - static_cast<int64_t>(done)));
        bytes.resize(done + static_cast<size_t>(want));
        const int32_t got = file.Read(bytes.data() + done, want);
        bytes.resize(done + static_cast<size_t>(std::max(got, 0)));
        if (got <= 0) return ReadStatus::Done;
    }
}

}  // namespace

FontManager::FontManager() : memory_(std::make_unique<FT_MemoryRec_>()) {
    if (const std::optional<int32_t> limit = GetJsonMember<int32_t>(GetEngineConfig(), "core.text.max_font_bytes");
        limit && *limit >= 0) {
        maxFontBytes_ = *limit;
    }
    faceFonts_.max_load_factor(1.0f);
    registeredFaces_.max_load_factor(1.0f);
    fileFonts_.max_load_factor(1.0f);
    glyphMaps_.max_load_factor(1.0f);
    builtinGlyphs_.max_load_factor(1.0f);

    memory_->user = nullptr;
    memory_->alloc = Allocate;
    memory_->free = Release;
    memory_->realloc = Reallocate;
    if (FT_New_Library(memory_.get(), &library_) == 0) FT_Add_Default_Modules(library_);

    fontFuncs_ = Font::CreateFontFuncs();
    LoadDefaultFont();

    // The list bullets: a disc of radius 0.1 em above the baseline, and a ring 0.02 em wide around
    // the same centre (both circles run the same way, so the even-odd rule leaves the inside empty).
    const glm::dvec2 centre(0.0, -50.0 / 171.0);
    VectorPath disc;
    disc.AddCircle(centre, 0.1);
    VectorPath ring = disc;
    ring.AddCircle(centre, 0.08);
    disc.flag = false;
    ring.flag = false;
    builtinGlyphs_.emplace(0, std::move(disc));
    builtinGlyphs_.emplace(1, std::move(ring));
}

FontManager::~FontManager() {
    defaultFont_.reset();
    while (!userFonts_.empty()) userFonts_.pop_back();
    if (library_) FT_Done_Library(library_);
    hb_font_funcs_destroy(fontFuncs_);
}

void FontManager::LoadDefaultFont() {
    const EmbeddedResource* resource = FindTextResource(kDefaultFontResource);
    if (!resource || !library_) return;
    std::vector<uint8_t> bytes(resource->data, resource->data + resource->size);
    FT_Face face = OpenFace(library_, bytes);
    if (!face) return;
    defaultFont_ = std::make_unique<Font>(face, fontFuncs_, std::move(bytes));
}

void FontManager::Clear() {
    userFontBase_ += userFonts_.size();
    while (!userFonts_.empty()) userFonts_.pop_back();
    glyphMaps_.clear();
    faceFonts_.clear();
    registeredFaces_.clear();
    fileFonts_.clear();
}

FontId FontManager::LoadFont(std::vector<uint8_t>& data) {
    if (static_cast<int64_t>(data.size()) > maxFontBytes_) {
        LogFormat(LOG_ERROR, "FontManager::LoadFont: font of %s bytes is larger than the limit of %s bytes",
                  static_cast<int64_t>(data.size()), maxFontBytes_);
        return FontId();
    }
    FT_Face face = library_ ? OpenFace(library_, data) : nullptr;
    if (!face) {
        LogMessage(LOG_ERROR, kLogChannel, "FontManager::LoadFont: Could not load font from memory");
        return FontId();
    }
    // The face reads the bytes in place (the marker included): they move with the font.
    auto font = std::make_unique<Font>(face, fontFuncs_, std::move(data));
    data.clear();
    const FontId id = FontId::MakeUserFont(userFonts_.size() + userFontBase_);
    userFonts_.push_back(std::move(font));
    return id;
}

FontId FontManager::LoadFontFile(const Path& path) {
    FileSystem& fs = GetFileSystem();
    if (!fs.Exists(path)) {
        LogFormat(LOG_ERROR, "FontManager::LoadFontFile: missing font file: %s", path);
        return FontId();
    }
    std::unique_ptr<File> file = fs.Open(path, FS_READ);
    if (!file) {
        LogFormat(LOG_ERROR, "FontManager::LoadFontFile: could not open font file: %s", path);
        return FontId();
    }
    if (auto it = fileFonts_.find(path); it != fileFonts_.end()) return it->second;

    // A read that stops short may succeed later: it is not remembered.
    std::vector<uint8_t> bytes;
    const ReadStatus status = ReadAll(*file, maxFontBytes_, bytes);
    if (status == ReadStatus::Failed) {
        LogFormat(LOG_ERROR, "FontManager::LoadFontFile: could not read font file: %s", path);
        return FontId();
    }
    if (status == ReadStatus::TooLarge) {
        LogFormat(LOG_ERROR, "FontManager::LoadFontFile: font file larger than the limit of %s bytes: %s",
                  maxFontBytes_, path);
        fileFonts_[path] = FontId();
        return FontId();
    }
    const FontId id = LoadFont(bytes);
    fileFonts_[path] = id;
    return id;
}

Font* FontManager::GetFont(FontId id) const {
    if (id.IsDefaultFont()) return defaultFont_.get();
    if (!id.IsUserFont()) return nullptr;
    const uint64_t index = id.GetIndex();
    if (index < userFontBase_ || index - userFontBase_ >= userFonts_.size()) return nullptr;
    return userFonts_[index - userFontBase_].get();
}

bool FontManager::SetFontMetrics(FontId id, const FontMetrics& metrics) {
    if (!id.IsUserFont()) return false;
    Font* font = GetFont(id);
    if (!font) return false;
    std::memcpy(&font->metrics, &metrics, sizeof(FontMetrics));
    return true;
}

void FontManager::RegisterFontFace(const FontFaceId& face) {
    registeredFaces_.insert(face);
}

void FontManager::AssignFontToFontFace(const FontFaceId& face, FontId id) {
    if (!id.IsValid()) {
        LogMessage(LOG_ERROR, kLogChannel, "FontManager::AssignFontToFontFace: Invalid font");
        return;
    }
    if (!id.IsUserFont()) {
        LogMessage(LOG_ERROR, kLogChannel, "FontManager::AssignFontToFontFace: Only user fonts are allowed");
        return;
    }
    faceFonts_[face] = id;
}

const FontId* FontManager::FindFontFace(const FontFaceId& face) const {
    auto it = faceFonts_.find(face);
    return it == faceFonts_.end() ? nullptr : &it->second;
}

FontFaceId FontManager::ResolveFontFace(const FontFaceId& face) const {
    if (registeredFaces_.count(face)) return face;
    if (face.italic != 0) {
        FontFaceId upright(face.family, face.bold, 0);
        if (registeredFaces_.count(upright)) return upright;
    }
    if (face.bold != 0) {
        FontFaceId regularWeight(face.family, 0, face.italic);
        if (registeredFaces_.count(regularWeight)) return regularWeight;
    }
    if (face.bold != 0 && face.italic != 0) {
        FontFaceId regular(face.family, 0, 0);
        if (registeredFaces_.count(regular)) return regular;
    }
    return FontFaceId();
}

FontId FontManager::GetFontForFace(const FontFaceId& face) const {
    const FontId* id = FindFontFace(ResolveFontFace(face));
    return id ? *id : FontId::Default();
}

FontId FontManager::AddUserGlyphMap(GlyphMap glyphs) {
    const FontId id = FontId::MakeUserGlyphMap(glyphMapCounter_++);
    glyphMaps_[id].glyphs = std::move(glyphs);
    return id;
}

hb_font_t* FontManager::GetHbFont(const Font* font) {
    return font ? font->hbFont : nullptr;
}

FT_Face FontManager::GetFace(const Font* font) {
    return font ? font->face : nullptr;
}

const FontMetrics* FontManager::GetMetrics(const Font* font) {
    return font ? &font->metrics : nullptr;
}

}  // namespace lorimo
