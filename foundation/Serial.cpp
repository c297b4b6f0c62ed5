#include "foundation/Serial.h"

#include <ostream>

#include "foundation/Log.h"

namespace lorimo::serial {

namespace {
const char* const kErrorCodeNames[] = {
    "NoError",
    "UnregisteredType",
    "InvalidEnumValue",
    "InvalidDocument",
    "InvalidHeader",
    "InvalidObjectHeader",
    "InvalidObjectField",
    "InvalidRootType",
    "InvalidSchema",
    "InvalidVariantType",
    "InvalidReferenceType",
    "UnexpectedDocType",
    "UnexpectedDocVersion",
    "UnexpectedHeaderField",
    "UnexpectedObjectField",
    "UnexpectedValue",
    "MissingRootObject",
    "MissingHeaderField",
    "MissingObjectField",
    "DuplicateObjectId",
    "UnresolvableReference",
    "NullReference",
    "EmptyVariant",
};
}  // namespace

const char* ErrorCodeName(ErrorCode code) {
    const auto value = static_cast<int32_t>(code);
    if (value < 0 || value >= static_cast<int32_t>(std::size(kErrorCodeNames)))
        return "Unknown";
    return kErrorCodeNames[value];
}

std::ostream& operator<<(std::ostream& out, ErrorCode code) {
    return out << ErrorCodeName(code);
}

bool IsReservedId(std::string_view name) {
    return !name.empty() && name.front() == '_' && name.back() == '_';
}

// ---- Schema ----

TypeTag Schema::FindType(const std::string& name) const {
    auto it = names_.find(name);
    return it == names_.end() ? nullptr : it->second;
}

const FactoryBase* Schema::FindFactory(const std::string& name) const {
    auto it = factories_.find(name);
    return it == factories_.end() ? nullptr : it->second.get();
}

const Schema::EnumTable* Schema::FindEnum(TypeTag tag) const {
    auto it = enums_.find(tag);
    return it == enums_.end() ? nullptr : &it->second;
}

bool Schema::AddType(TypeTag tag, const char* name) {
    if (!names_.emplace(name, tag).second)
        return false;
    registered_.insert(tag);
    return true;
}

bool Schema::AddFactory(const char* name, std::unique_ptr<FactoryBase> factory) {
    return factories_.emplace(name, std::move(factory)).second;
}

bool Schema::AddEnum(TypeTag tag, const EnumInfo& info) {
    EnumTable table;
    for (const EnumEntry& entry : info.entries) {
        if (!VersionRange{entry.since, entry.until}.Contains(version_))
            continue;
        if (!entry.name)
            return false;
        if (!table.names.emplace(entry.value, entry.name).second)
            return false;
        if (!table.values.emplace(entry.name, entry.value).second)
            return false;
    }
    return enums_.emplace(tag, std::move(table)).second;
}

// ---- Document ----

Document::Document(const char* doctype) : doctype(doctype) {}

Document::~Document() {
    Clear();
}

void Document::Clear() {
    root = nullptr;
    while (!objects.empty())
        objects.pop_back();
    version = 0;
}

ErrorCode Document::LogError(ErrorCode code) const {
    if (code != ErrorCode::NoError)
        Log(LOG_ERROR, kLogChannel, FormatString("serial::Document(%s): %s", doctype, ErrorCodeName(code)));
    return code;
}

ErrorCode Document::ReportError(ErrorCode code, const std::string& detail) const {
    if (code == ErrorCode::NoError)
        return code;
    if (detail.empty())
        return LogError(code);
    Log(LOG_ERROR, kLogChannel, FormatString("serial::Document(%s): %s: %s", doctype, ErrorCodeName(code), detail));
    return code;
}

void Document::SetKind(int32_t currentVersion, bool singleVersion, TypeTag rootType, SchemaBuildFunction build) {
    currentVersion_ = currentVersion;
    singleVersion_ = singleVersion;
    rootType_ = rootType;
    buildSchema_ = build;
}

bool Document::AcceptsVersion(int32_t v) const {
    return singleVersion_ ? v == currentVersion_ : v <= currentVersion_;
}

ErrorCode Document::FromJson(const Json::Value& json) {
    Reader reader(json);
    DocumentHeader header;
    ErrorCode code = reader.ReadHeader(header);
    if (code != ErrorCode::NoError)
        return ReportError(code, reader.GetErrorMessage());
    if (header.doctype != doctype)
        return ReportError(ErrorCode::UnexpectedDocType, header.doctype + ": expected " + doctype);
    if (!AcceptsVersion(header.version))
        return ReportError(ErrorCode::UnexpectedDocVersion, std::to_string(header.version));

    Schema schema(header.version);
    if (!buildSchema_ || !buildSchema_(schema))
        return LogError(ErrorCode::InvalidSchema);

    std::unique_ptr<ReferableBase> newRoot;
    std::vector<std::unique_ptr<ReferableBase>> newObjects;
    code = reader.ReadDocument(schema, newRoot, newObjects);
    if (code != ErrorCode::NoError)
        return ReportError(code, reader.GetErrorMessage());
    if (newRoot->GetType() != rootType_)
        return LogError(ErrorCode::InvalidRootType);

    Clear();
    version = header.version;
    root = newRoot.get();
    objects = std::move(newObjects);
    objects.push_back(std::move(newRoot));
    return ErrorCode::NoError;
}

ErrorCode Document::ToJson(Json::Value& json) const {
    if (!root)
        return LogError(ErrorCode::MissingRootObject);
    Schema schema(version);
    if (!buildSchema_ || !buildSchema_(schema))
        return LogError(ErrorCode::InvalidSchema);
    Writer writer(schema);
    const ErrorCode code = writer.WriteDocument(DocumentHeader{doctype, version}, root, json);
    return ReportError(code, writer.GetErrorMessage());
}

}  // namespace lorimo::serial
