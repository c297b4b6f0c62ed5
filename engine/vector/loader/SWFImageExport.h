#pragma once
// Export of the images embedded in a SWF file. With content loading on, each image becomes a file
// in the load's image folder named by its character id and a format extension ("12.jpg",
// "12.png", "12.gif") and its path and pixel size go into the image table; without it only the
// size is measured and nothing is written. Files are written under a temporary name and renamed
// into place, so the folder never holds a partly written image under its final name; an image
// file that is already there is taken only when it measures as an image of that format inside the
// folder (and, for lossless bitmaps, of the tag's size), otherwise it is written again.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/image/ImageData.h"
#include "engine/runtime/Coroutine.h"
#include "engine/vector/loader/SWFContent.h"
#include "engine/vector/swf/SWFStream.h"
#include "engine/vector/swf/SWFTags.h"
#include "engine/vector/swf/Streams.h"

namespace lorimo::xvg {

// Uncompressed row bytes after which a lossless export yields (and flushes its encoder).
inline constexpr int64_t kLosslessYieldBytes = 0x100000;

class SWFImageExporter {
public:
    // images: the load's image table, which receives one entry per image tag.
    SWFImageExporter(const SWFLoadOptions& options, std::unordered_map<int32_t, SWFImageDef>& images);

    // JPEGTABLES: the tables later DEFINEBITS tags are merged with.
    void SetJPEGTables(const swf::JPEGTABLES& tag, swf::SWFStream& reader);
    // DEFINEBITS (6); None, or IOError when the file could not be written or measured.
    SWFLoadError ExportDefineBits(const swf::DEFINEBITS& tag, swf::SWFStream& reader);
    // DEFINEBITSJPEG 2 to 4 (21, 35, 90); IOError, or Unsupported for an unknown format or a JPEG
    // whose alpha plane could not be joined to it.
    SWFLoadError ExportDefineBitsJPEG(const swf::DEFINEBITSJPEG& tag, swf::SWFStream& reader);
    // DEFINEBITSLOSSLESS 1 and 2 (20, 36), written as PNG row by row; IOError when not written.
    // Suspends after every kLosslessYieldBytes of rows unless its chain is synchronous. The tag
    // and its reader must outlive the coroutine.
    CoroutineContext<SWFLoadError> ExportLosslessImage(const swf::DEFINEBITSLOSSLESS& tag, swf::SWFStream& reader);

    // "<id>.<extension>" inside the image folder, with the folder's location. A name that would
    // not stay inside the folder gives an empty path of location NONE.
    Path MakeImagePath(int32_t id, const char* extension) const;

    const std::vector<uint8_t>& GetJPEGTables() const { return jpegTables_; }

private:
    // True when an existing file at path can be taken: inside the folder and measurable as an
    // image of the given format (and size, when width is not negative). Logs when a file that is
    // there is refused.
    bool IsUsableExistingFile(const Path& path, image::ImageFileFormat format, int32_t width, int32_t height,
                              image::ImageFileInfo& info) const;
    SWFLoadError MeasureInto(int32_t id, const Path& path);

    SWFLoadOptions options_;
    std::unordered_map<int32_t, SWFImageDef>& images_;
    std::vector<uint8_t> jpegTables_;
};

// Writes the bitmap rows as a PNG of 3 channels (4 with alpha, colour premultiplied) under a
// temporary name and renames it to file; true when the whole file landed.
CoroutineContext<bool> WriteLosslessPNG(swf::LosslessBitmapStream& bitmap, const Path& file, int32_t width,
                                        int32_t height, bool hasAlpha);

// Decodes jpegFile, takes one alpha byte per pixel (rows top to bottom) from alpha, premultiplies
// and saves a 4-channel PNG at pngFile. An alpha plane that runs short leaves the remaining pixels
// with the decoder's alpha.
bool SavePNGFromJpegWithAlpha(const Path& jpegFile, const Path& pngFile, IStreamReader& alpha);

// The pixel size of JPEG bytes in memory (0 × 0, with a log line, when unreadable), no path.
SWFImageDef GetJPEGImageDef(const std::vector<uint8_t>& bytes);

}  // namespace lorimo::xvg
