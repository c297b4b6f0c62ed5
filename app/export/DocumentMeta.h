#pragma once
// What an upload is published with (DocumentMeta, with its destination ExportType) and one chunk
// of a recording (ChunkInfo).

#include <json/value.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/services/JSONCoding.h"
#include "app/services/PresentationContentRecords.h"

namespace lorimo::exporting {

enum class ExportType { lorimo, youtube, linkedIn, facebook, saveFile };
// "lorimo", "youtube", "linkedIn", "facebook", "saveFile".
const char* ExportTypeText(ExportType type);
std::optional<ExportType> ExportTypeFromText(const std::string& text);
// The localisation key of the destination's title ("ExportDetailsView.destinationLabel.lorimo.text").
const char* ExportTypeDestinationTitleKey(ExportType type);
// The name of the destination's logo image ("Logo/LorimoNimboLogoSmall").
const char* ExportTypeLogoImageName(ExportType type);

struct DocumentMeta {
    std::optional<std::string> title;
    std::optional<std::string> description;
    std::optional<std::vector<std::string>> tags;
    std::optional<services::NimboPrivacy> privacy;
    ExportType exportType = ExportType::lorimo;

    // "title", "description", "tags", "privacy" (each left out when absent), "export_type".
    Json::Value toJSON() const;
    static std::optional<DocumentMeta> read(services::RecordReader& reader);
    bool operator==(const DocumentMeta& other) const = default;
};

struct ChunkInfo {
    int64_t index = 0;
    int64_t offset = 0;
    int64_t chunkSize = 0;
    bool operator==(const ChunkInfo& other) const = default;
};

}  // namespace lorimo::exporting
