#include "app/export/DocumentMeta.h"

#include <array>
#include <utility>

namespace lorimo::exporting {

namespace {

constexpr std::array<std::pair<ExportType, const char*>, 5> kExportTypes = {{
    {ExportType::lorimo, "lorimo"},
    {ExportType::youtube, "youtube"},
    {ExportType::linkedIn, "linkedIn"},
    {ExportType::facebook, "facebook"},
    {ExportType::saveFile, "saveFile"},
}};

}  // namespace

const char* ExportTypeText(ExportType type) {
    for (const auto& [value, text] : kExportTypes)
        if (value == type) return text;
    return kExportTypes[0].second;
}

std::optional<ExportType> ExportTypeFromText(const std::string& text) {
    for (const auto& [value, name] : kExportTypes)
        if (text == name) return value;
    return std::nullopt;
}

const char* ExportTypeDestinationTitleKey(ExportType type) {
    switch (type) {
        case ExportType::lorimo: return "ExportDetailsView.destinationLabel.lorimo.text";
        case ExportType::youtube: return "ExportDetailsView.destinationLabel.youTube.text";
        case ExportType::linkedIn: return "ExportDetailsView.destinationLabel.linkedin.text";
        case ExportType::facebook: return "ExportDetailsView.destinationLabel.facebook.text";
        case ExportType::saveFile: return "ExportDetailsView.destinationLabel.saveFile.text";
    }
    return "ExportDetailsView.destinationLabel.lorimo.text";
}

const char* ExportTypeLogoImageName(ExportType type) {
    switch (type) {
        case ExportType::lorimo: return "Logo/LorimoNimboLogoSmall";
        case ExportType::youtube: return "ConnectionHelper/YoutubeIcon";
        case ExportType::linkedIn: return "ExportFlow/LinkedIn";
        case ExportType::facebook: return "ConnectionHelper/FacebookIcon";
        case ExportType::saveFile: return "ExportFlow/SaveFile";
    }
    return "Logo/LorimoNimboLogoSmall";
}

Json::Value DocumentMeta::toJSON() const {
    Json::Value json(Json::objectValue);
    if (title) json["title"] = *title;
    if (description) json["description"] = *description;
    if (tags) {
        Json::Value list(Json::arrayValue);
        for (const std::string& tag : *tags) list.append(tag);
        json["tags"] = std::move(list);
    }
    if (privacy) json["privacy"] = services::NimboPrivacyText(*privacy);
    json["export_type"] = ExportTypeText(exportType);
    return json;
}

std::optional<DocumentMeta> DocumentMeta::read(services::RecordReader& r) {
    DocumentMeta meta;
    meta.title = r.string("title", false);
    meta.description = r.string("description", false);
    meta.tags = r.strings("tags", false);
    meta.privacy = r.enumeration("privacy", &services::NimboPrivacyFromText, false);
    meta.exportType = r.enumeration("export_type", &ExportTypeFromText).value_or(ExportType::lorimo);
    return r.ok() ? std::optional(std::move(meta)) : std::nullopt;
}

}  // namespace lorimo::exporting
