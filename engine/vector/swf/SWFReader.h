#pragma once
// The SWF file reader: reads the header (signature, version, file length, frame rectangle, rate
// and count) and hands out the file's tags one at a time, each with a reader limited to the tag.
//
// The body is held in memory: an uncompressed body as the source delivers it (up to the header's
// file length), a zlib-compressed one inflated at once by the bounded inflate, limited by the
// header's file length. A compressed body that inflates past that length, or to nothing at all, is
// refused: IsSupported() is false. Every stored length and count below is checked against the
// bytes that remain, so memory stays bounded by the input.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/vector/swf/SWFFontTags.h"
#include "engine/vector/swf/SWFTags.h"

namespace lorimo::xvg::swf {

enum class SWFSignatureKind : uint8_t { None = 0, Uncompressed = 1, Zlib = 2, Lzma = 3 };

struct ParsedTag {
    std::unique_ptr<Tag> tag;
    // Limited to the tag's length, positioned after what the tag's Read consumed. Reads through
    // the file reader's stream: use it before the next ReadTag.
    std::unique_ptr<SWFStream> reader;
};

// Reads one tag header and the tag's fields from stream. A stored length is cut to the bytes that
// remain, so a tag never claims data that is not there; a zero-length tag gets an empty reader.
ParsedTag ParseTag(SWFStream& stream);

// Skips what is left of the tag in its reader.
void SkipToTagEnd(const Tag& tag, SWFStream& reader);

class SWFReader {
public:
    // Reads the header from source (which stays the caller's and is read only here). With a
    // budget, the body is held only up to its cap (a larger one is refused and the budget says
    // so), and the tags, styles and records read count against it; it stays the caller's.
    explicit SWFReader(IStreamReader* source, ISWFTraceSink* sink = nullptr, SWFBudget* budget = nullptr);
    SWFReader(const SWFReader&) = delete;
    SWFReader& operator=(const SWFReader&) = delete;

    bool IsSupported() const;
    // True when a compressed body was refused (it inflates past the declared length, or to nothing).
    bool IsBodyRefused() const { return bodyRefused_; }
    SWFSignatureKind GetSignatureKind() const { return kind_; }
    uint8_t GetVersion() const { return version_; }
    uint32_t GetFileLength() const { return fileLength_; }
    const RECT& GetFrameRect() const { return frameRect_; }
    uint16_t GetFrameRate() const { return frameRate_; }
    uint16_t GetFrameCount() const { return frameCount_; }
    bool IsCompressed() const { return compressed_; }
    // The stream position has reached the file length. A compressed body counts its positions from
    // the first byte after the 8-byte header, so at its end this stays false and reading on yields
    // END tags.
    bool IsAtEnd();

    // Skips to the end of the previous tag and parses the next one.
    ParsedTag ReadTag();
    SWFStream& GetStream() { return *stream_; }

private:
    void ReadSignature(IStreamReader* source, ISWFTraceSink* sink);
    void ReadBody(IStreamReader* source);
    void ReadFrameHeader();

    SWFBudget* budget_ = nullptr;
    std::vector<uint8_t> body_;
    std::unique_ptr<InputMemoryStream> memory_;
    std::unique_ptr<SWFStream> stream_;
    bool compressed_ = false;
    bool bodyRefused_ = false;
    int32_t tagCursor_ = 0;
    SWFSignatureKind kind_ = SWFSignatureKind::None;
    uint8_t version_ = 0;
    uint32_t fileLength_ = 0;
    RECT frameRect_;
    uint16_t frameRate_ = 0;
    uint16_t frameCount_ = 0;
};

}  // namespace lorimo::xvg::swf
