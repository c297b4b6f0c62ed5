#include "engine/vector/swf/SWFReader.h"

#include <zlib.h>

#include <algorithm>
#include <climits>

#include "engine/vector/swf/SWFBudget.h"
#include "foundation/Zlib.h"

namespace lorimo::xvg::swf {

namespace {

std::unique_ptr<Tag> CreateTag(uint16_t code, bool insideSprite) {
    switch (code) {
        case 2: case 22: case 32: case 83: return std::make_unique<DEFINESHAPE>();
        case 4: case 26: case 70: return std::make_unique<PLACEOBJECT>();
        case 5: case 28: return std::make_unique<REMOVEOBJECT>();
        case 6: return std::make_unique<DEFINEBITS>();
        case 7: case 34: return std::make_unique<DEFINEBUTTON>();
        case 8: return std::make_unique<JPEGTABLES>();
        case 9: return std::make_unique<SETBACKGROUNDCOLOR>();
        case 10: case 48: case 75: return std::make_unique<DEFINEFONT>();
        case 11: case 33: return std::make_unique<DEFINETEXT>();
        case 20: case 36: return std::make_unique<DEFINEBITSLOSSLESS>();
        case 21: case 35: case 90: return std::make_unique<DEFINEBITSJPEG>();
        case 37: return std::make_unique<DEFINEEDITTEXT>();
        // Sprites hold control tags only: a sprite inside a sprite stays a plain tag, so nesting
        // in a file cannot recurse.
        case 39: return insideSprite ? std::make_unique<Tag>() : std::make_unique<DEFINESPRITE>();
        case 56: return std::make_unique<EXPORTASSETS>();
        case 78: return std::make_unique<DEFINESCALINGGRID>();
        default: return std::make_unique<Tag>();
    }
}

ParsedTag ParseTagIn(SWFStream& stream, bool insideSprite) {
    if (SWFBudget* budget = stream.GetBudget(); budget && !budget->TakeTag(stream.GetPosition())) {
        // Past the tag cap every tag reads as END, which ends sprites and the file alike.
        ParsedTag end;
        end.tag = std::make_unique<Tag>();
        end.tag->start = static_cast<uint32_t>(std::max(stream.GetPosition(), 0));
        end.reader = std::make_unique<SWFStream>(stream, 0, SubStream::Exact{});
        return end;
    }
    const uint16_t h = stream.ReadUI16();
    int64_t length = h & 0x3F;
    int headerSize = 2;
    if (length == 63) {
        length = stream.ReadUI32();
        headerSize = 6;
    }
    stream.TraceCount("header", headerSize);
    const int64_t start = stream.GetPosition();
    // A tag never claims more than the bytes that remain, and its end stays a valid position.
    length = std::min({length, stream.RemainingOrMax(), int64_t{INT32_MAX} - start});
    if (length < 0) length = 0;
    const auto code = static_cast<uint16_t>(h >> 6);

    ParsedTag parsed;
    parsed.tag = CreateTag(code, insideSprite);
    parsed.tag->code = code;
    parsed.tag->length = static_cast<uint32_t>(length);
    parsed.tag->start = static_cast<uint32_t>(start);
    parsed.reader = std::make_unique<SWFStream>(stream, length, SubStream::Exact{});
    stream.TraceLabel("tag", GetTagName(code));
    stream.TraceCount("length", length);
    parsed.tag->Read(*parsed.reader);
    return parsed;
}

}  // namespace

ParsedTag ParseTag(SWFStream& stream) { return ParseTagIn(stream, false); }

void SkipToTagEnd(const Tag& tag, SWFStream& reader) {
    const int64_t left = tag.GetEnd() - reader.GetPosition();
    if (left > 0) reader.ReadData(nullptr, static_cast<int>(left), nullptr);
}

int DEFINESPRITE::Read(SWFStream& reader) {
    id = reader.ReadUI16("ID");
    frameCount = reader.ReadUI16("frame_count");
    controlTagsStart = static_cast<uint32_t>(reader.GetPosition());
    while (reader.GetPosition() < GetEnd()) {
        TraceScopeGuard scope(reader, "<SPRITE_TAG>");
        const int before = reader.GetPosition();
        ParsedTag inner = ParseTagIn(reader, true);
        SkipToTagEnd(*inner.tag, *inner.reader);
        const bool end = inner.tag->code == 0;
        tags.push_back(std::move(inner.tag));
        // A header that the data cannot hold reads as END; this also stops at the end of the data.
        if (end || reader.GetPosition() == before) break;
    }
    return 0;
}

SWFReader::SWFReader(IStreamReader* source, ISWFTraceSink* sink, SWFBudget* budget) : budget_(budget) {
    ReadSignature(source, sink);
    if (fileLength_ == 0) return;
    if (kind_ != SWFSignatureKind::Uncompressed && kind_ != SWFSignatureKind::Zlib) return;
    ReadBody(source);
    if (bodyRefused_) return;
    stream_->SetTraceSink(sink);
    stream_->SetBudget(budget_);
    ReadFrameHeader();
}

void SWFReader::ReadSignature(IStreamReader* source, ISWFTraceSink* sink) {
    // Until the body is read, the header comes straight from the source.
    SWFStream head(source);
    head.SetTraceSink(sink);
    TraceScopeGuard scope(head, "<SWF>");
    uint8_t signature[3] = {};
    head.ReadData(signature, 3, "signature");
    if (signature[1] == 'W' && signature[2] == 'S') {
        if (signature[0] == 'F') kind_ = SWFSignatureKind::Uncompressed;
        if (signature[0] == 'C') kind_ = SWFSignatureKind::Zlib;
        if (signature[0] == 'Z') kind_ = SWFSignatureKind::Lzma;
    }
    if (kind_ != SWFSignatureKind::None) {
        version_ = head.ReadUI8("version");
        fileLength_ = head.ReadUI32("length");
    }
}

void SWFReader::ReadBody(IStreamReader* source) {
    // Positions are 32-bit: a body never holds more than they can count.
    const int64_t declared = std::min<int64_t>(fileLength_, INT32_MAX);
    const int64_t declaredBody = std::max<int64_t>(declared - 8, 0);
    // The budget caps what is held, whatever the header declares; a body that really holds more
    // is refused.
    const int64_t cap = budget_ ? budget_->GetLimits().maxBodyBytes : INT64_MAX;
    const int64_t bodyLength = std::min(declaredBody, cap);
    const bool capped = bodyLength < declaredBody;
    auto refuseOverCap = [this] {
        body_.clear();
        body_.shrink_to_fit();
        bodyRefused_ = true;
        budget_->RefuseBody();
    };
    auto readSource = [source](int64_t limit) {
        std::vector<uint8_t> bytes;
        constexpr int kPiece = 65536;
        while (static_cast<int64_t>(bytes.size()) < limit) {
            const int want = static_cast<int>(std::min<int64_t>(kPiece, limit - static_cast<int64_t>(bytes.size())));
            const size_t at = bytes.size();
            bytes.resize(at + static_cast<size_t>(want));
            const int got = std::max(0, source->Read(bytes.data() + at, want));
            bytes.resize(at + static_cast<size_t>(got));
            if (got < want) break;
        }
        return bytes;
    };

    if (kind_ == SWFSignatureKind::Uncompressed) {
        // Held with room for the 8 header bytes in front, so positions count from the file's start.
        std::vector<uint8_t> data = readSource(bodyLength);
        uint8_t more = 0;
        if (capped && static_cast<int64_t>(data.size()) == bodyLength && source->Read(&more, 1) == 1) {
            refuseOverCap();
            return;
        }
        body_.assign(8, 0);
        body_.insert(body_.end(), data.begin(), data.end());
        memory_ = std::make_unique<InputMemoryStream>(body_.data(), body_.size());
        memory_->Read(nullptr, 8);
    } else {
        compressed_ = true;
        // No deflate stream of bodyLength bytes is longer than this.
        const int64_t compressedLimit =
            static_cast<int64_t>(compressBound(static_cast<uLong>(bodyLength))) + 1024;
        const std::vector<uint8_t> compressed = readSource(compressedLimit);
        const bool complete = zlib::DecompressBounded(compressed.data(), compressed.size(),
                                                      static_cast<uint64_t>(bodyLength), body_);
        if (!complete && body_.empty() && capped && !compressed.empty()) {
            // It may also have failed for damage; over the cap is the likelier cause, and the
            // body is refused either way.
            refuseOverCap();
            return;
        }
        // A body cut short or damaged reads as a short body; one that inflates past its declared
        // length (the bounded inflate then keeps nothing) or to nothing at all is refused.
        if (!complete && body_.empty()) {
            bodyRefused_ = true;
            return;
        }
        memory_ = std::make_unique<InputMemoryStream>(body_.data(), body_.size());
    }
    stream_ = std::make_unique<SWFStream>(memory_.get());
}

void SWFReader::ReadFrameHeader() {
    TraceScopeGuard scope(*stream_, "<HEADER>");
    frameRect_ = RECT(*stream_);
    frameRate_ = static_cast<uint16_t>(stream_->ReadFixed8("frame_rate").raw);
    frameCount_ = stream_->ReadUI16("frame_count");
    tagCursor_ = stream_->GetPosition();
}

bool SWFReader::IsSupported() const {
    return (kind_ == SWFSignatureKind::Uncompressed || kind_ == SWFSignatureKind::Zlib) && !bodyRefused_;
}

bool SWFReader::IsAtEnd() {
    if (!stream_) return true;
    return static_cast<int64_t>(stream_->GetPosition()) >= int64_t{fileLength_};
}

ParsedTag SWFReader::ReadTag() {
    if (!stream_) {
        // No body: an END tag of length 0, as at the end of any data.
        static const uint8_t kNothing = 0;
        memory_ = std::make_unique<InputMemoryStream>(&kNothing, 0);
        stream_ = std::make_unique<SWFStream>(memory_.get());
    }
    const int64_t skip = int64_t{tagCursor_} - stream_->GetPosition();
    if (skip > 0) stream_->ReadData(nullptr, static_cast<int>(skip), nullptr);
    ParsedTag parsed = ParseTag(*stream_);
    tagCursor_ = static_cast<int32_t>(parsed.tag->GetEnd());
    return parsed;
}

}  // namespace lorimo::xvg::swf
