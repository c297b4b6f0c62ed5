#include "app/services/PresentationContentRecords.h"

#include <array>
#include <utility>

namespace lorimo::services {

namespace {

constexpr std::array<std::pair<SchemaVersion, const char*>, 6> kSchemaVersions = {{
    {SchemaVersion::olvar, "0"},
    {SchemaVersion::vemba, "2"},
    {SchemaVersion::nimbol1, "nimbol1"},
    {SchemaVersion::nimbop1, "nimbop1"},
    {SchemaVersion::nimbov1l1, "nimbov1l1"},
    {SchemaVersion::nimbov1p1, "nimbov1p1"},
}};

constexpr std::array<std::pair<NimboPrivacy, const char*>, 3> kPrivacies = {{
    {NimboPrivacy::public_, "public"},
    {NimboPrivacy::private_, "private"},
    {NimboPrivacy::hidden, "hidden"},
}};

template <class E, size_t N>
std::optional<E> FromText(const std::array<std::pair<E, const char*>, N>& table, const std::string& text) {
    for (const auto& [value, name] : table)
        if (text == name) return value;
    return std::nullopt;
}

template <class E, size_t N>
const char* ToText(const std::array<std::pair<E, const char*>, N>& table, E value) {
    for (const auto& [entry, name] : table)
        if (entry == value) return name;
    return table[0].second;
}

// A member of any non-null kind, not looked at.
template <class T>
std::optional<T> Present(RecordReader& reader, const char* key) {
    return reader.member(key, false) ? std::optional<T>(T{}) : std::nullopt;
}

// The "nimbo" object written again as compact JSON text.
std::optional<std::string> NimboText(RecordReader& reader) {
    const Json::Value* value = reader.member("nimbo", true);
    if (!value) return std::nullopt;
    if (!value->isObject()) {
        reader.fail(DecodingError::typeMismatch, "nimbo", "Expected to decode a dictionary");
        return std::nullopt;
    }
    return WriteCompactJSON(DecodeJSONDictionary(*value));
}

Json::Value StringList(const std::vector<std::string>& list) {
    Json::Value array(Json::arrayValue);
    for (const std::string& text : list) array.append(text);
    return array;
}

}  // namespace

std::optional<SchemaVersion> SchemaVersionFromText(const std::string& text) { return FromText(kSchemaVersions, text); }
const char* SchemaVersionText(SchemaVersion value) { return ToText(kSchemaVersions, value); }
std::optional<NimboPrivacy> NimboPrivacyFromText(const std::string& text) { return FromText(kPrivacies, text); }
const char* NimboPrivacyText(NimboPrivacy value) { return ToText(kPrivacies, value); }

std::optional<NimboCopright> NimboCoprightFromInteger(int64_t value) {
    if (value == 0) return NimboCopright::allRightsReserved;
    if (value == 1) return NimboCopright::reusable;
    return std::nullopt;
}

std::optional<PreviewUrls> PreviewUrls::read(RecordReader& r) {
    PreviewUrls p;
    p.firstFrame = r.string("first_frame", false);
    p.overview = r.string("overview", false);
    p.smallerOverview = r.string("smaller_overview", false);
    p.largerOverview = r.string("larger_overview", false);
    return r.ok() ? std::optional(std::move(p)) : std::nullopt;
}

std::optional<Tag> Tag::read(RecordReader& r) {
    Tag t;
    t.text = r.string("text").value_or("");
    t.everUsedAsPublic = r.boolean("ever_used_as_public").value_or(false);
    return r.ok() ? std::optional(std::move(t)) : std::nullopt;
}

std::optional<UnifiedPrivacy> UnifiedPrivacy::read(RecordReader& r) {
    UnifiedPrivacy u;
    u.defaultLink = r.url("default_link").value_or("");
    return r.ok() ? std::optional(std::move(u)) : std::nullopt;
}

std::optional<UserPermissions> UserPermissions::read(RecordReader& r) {
    UserPermissions u;
    const std::pair<std::optional<bool>*, const char*> flags[] = {
        {&u.canComment, "can_comment"},
        {&u.canDelete, "can_delete"},
        {&u.canDownload, "can_download"},
        {&u.canEdit, "can_edit"},
        {&u.canInviteForComment, "can_invite_for_comment"},
        {&u.canInviteForEdit, "can_invite_for_edit"},
        {&u.canInviteForView, "can_invite_for_view"},
        {&u.canInviteForViewTogeter, "can_invite_for_view_together"},
        {&u.canMakeCopy, "can_make_copy"},
        {&u.canPublish, "can_publish"},
        {&u.canRemoveCollaborator, "can_remove_collaborator"},
        {&u.canRemoveCommenter, "can_remove_commenter"},
        {&u.canRemovePrivateKeys, "can_remove_private_keys"},
        {&u.canSetPrivate, "can_set_private"},
        {&u.canSetReuse, "can_set_reuse"},
        {&u.canUnsubscribe, "can_unsubscribe"},
        {&u.canView, "can_view"},
        {&u.isCollaborator, "is_collaborator"},
        {&u.isManager, "is_manager"},
        {&u.isViewer, "is_viewer"},
    };
    for (const auto& [field, key] : flags) *field = r.boolean(key, false);
    u.lorimoOid = r.string("lorimo_oid").value_or("");
    u.userId = r.integer("user_id").value_or(0);
    return r.ok() ? std::optional(std::move(u)) : std::nullopt;
}

std::optional<Owner> Owner::read(RecordReader& r) {
    Owner o;
    o.userID = r.integer("id", false);
    o.username = r.string("username", false);
    o.firstName = r.string("first_name", false);
    o.lastName = r.string("last_name", false);
    o.publicDisplayName = r.string("public_display_name", false);
    o.aboutText = r.string("about_text", false);
    o.isActive = r.boolean("is_active", false);
    o.profileURL = r.url("profile_url", false);
    return r.ok() ? std::optional(std::move(o)) : std::nullopt;
}

std::optional<VideoUploadToken> VideoUploadToken::read(RecordReader& r) {
    VideoUploadToken t;
    t.id = r.string("id").value_or("");
    t.key = r.string("key").value_or("");
    t.urls = r.strings("urls").value_or(std::vector<std::string>{});
    return r.ok() ? std::optional(std::move(t)) : std::nullopt;
}

std::optional<Meta> Meta::read(RecordReader& r) {
    Meta m;
    m.oid = r.string("oid").value_or("");
    m.storageName = r.string("storage_name").value_or("");
    m.title = r.string("title").value_or("");
    m.metaDescription = r.string("description").value_or("");
    m.isPublic = r.boolean("public").value_or(false);
    m.createdAt = r.string("created_at").value_or("");
    m.modifiedAt = r.string("modified_at").value_or("");
    m.showcaseProhibited = r.boolean("showcase_prohibited").value_or(false);
    m.copyright = r.integer("copyright").value_or(0);
    m.copyrightAsStr = r.string("copyright_as_str").value_or("");
    m.schemaVersion = r.enumeration("schema_version", &SchemaVersionFromText).value_or(SchemaVersion::olvar);
    m.schemaVersionName = r.string("schema_version_name").value_or("");
    m.productType = r.string("product_type", false);
    m.isNew = r.boolean("is_new").value_or(false);
    m.previewUrls = r.record<PreviewUrls>("preview_urls", false);
    m.absoluteLandingURL = r.url("absolute_landing_url").value_or("");
    m.absoluteMobileLandingURL = r.url("absolute_mobile_landing_url").value_or("");
    m.currentVersion = r.integer("current_version", false);
    m.storageID = r.integer("_storage_id", false);
    m.privacy = r.enumeration("privacy", &NimboPrivacyFromText, false);
    m.unifiedPrivacy = r.record<UnifiedPrivacy>("unified_privacy", false);
    m.userPermissions = r.record<UserPermissions>("user_permissions", false);
    m.qualityScore = r.integer("quality_score", false);
    m.slug = r.string("slug", false);
    m.transcriptURL = r.string("transcript_url", false);
    m.owner = r.record<Owner>("owner", false);
    m.videoStatus = r.string("video_status", false);
    m.videoURL = r.url("video_url", false);
    m.videoTranscodingJobID = r.string("video_transcoding_job_id", false);
    m.tags = r.records<Tag>("tags").value_or(std::vector<Tag>{});
    return r.ok() ? std::optional(std::move(m)) : std::nullopt;
}

std::optional<Core> Core::read(RecordReader& r) {
    Core c;
    c.xml = r.string("xml").value_or("");
    return r.ok() ? std::optional(std::move(c)) : std::nullopt;
}

std::optional<NimboLite> NimboLite::read(RecordReader& r) {
    NimboLite n;
    n.nimbo = NimboText(r).value_or("");
    return r.ok() ? std::optional(std::move(n)) : std::nullopt;
}

std::optional<NimboVemba> NimboVemba::read(RecordReader& r) {
    NimboVemba n;
    n.nimbo = NimboText(r).value_or("");
    n.vemba = r.record<Core>("vemba").value_or(Core{});
    return r.ok() ? std::optional(std::move(n)) : std::nullopt;
}

std::optional<NimboVideoLite> NimboVideoLite::read(RecordReader& r) {
    NimboVideoLite n;
    n.nimboLite = r.record<NimboLite>("nimbo_lite").value_or(NimboLite{});
    n.video = Present<Video>(r, "video");
    return r.ok() ? std::optional(std::move(n)) : std::nullopt;
}

std::optional<NimboVideoVemba> NimboVideoVemba::read(RecordReader& r) {
    NimboVideoVemba n;
    n.nimboVemba = r.record<NimboVemba>("nimbo_vemba").value_or(NimboVemba{});
    n.video = Present<Video>(r, "video");
    return r.ok() ? std::optional(std::move(n)) : std::nullopt;
}

std::optional<Content> Content::read(RecordReader& r) {
    Content c;
    c.core = r.record<Core>("core", false);
    c.vemba = r.record<Core>("vemba", false);
    c.nimboVemba = r.record<NimboVemba>("nimbo_vemba", false);
    c.nimboLite = r.record<NimboLite>("nimbo_lite", false);
    c.nimboVideoVemba = r.record<NimboVideoVemba>("nimbo_video_vemba", false);
    c.nimboVideoLite = r.record<NimboVideoLite>("nimbo_video_lite", false);
    c.datavo = Present<Datavo>(r, "datavo");
    return r.ok() ? std::optional(std::move(c)) : std::nullopt;
}

std::optional<PresentationContent> PresentationContent::read(RecordReader& r) {
    PresentationContent p;
    p.meta = r.record<Meta>("meta", false);
    p.content = r.record<Content>("content", false);
    return r.ok() ? std::optional(std::move(p)) : std::nullopt;
}

std::optional<CreateFromContentResponse> CreateFromContentResponse::read(RecordReader& r) {
    std::optional<Meta> meta = r.record<Meta>("meta");
    std::optional<Content> content = r.record<Content>("content", false);
    std::optional<VideoUploadToken> videoUpload = r.record<VideoUploadToken>("video_upload", false);
    if (!r.ok() || !meta) return std::nullopt;
    return CreateFromContentResponse{std::move(*meta), std::move(content), std::move(videoUpload)};
}

Json::Value CreatePresentationMeta::toJSON() const {
    Json::Value json(Json::objectValue);
    json["title"] = title;
    if (videoDescription) json["description"] = *videoDescription;
    if (schemaVersion) json["schema_version"] = SchemaVersionText(*schemaVersion);
    if (privacy) json["privacy"] = NimboPrivacyText(*privacy);
    if (copyright) json["copyright"] = static_cast<int>(*copyright);
    if (tags) json["tags"] = StringList(*tags);
    return json;
}

std::optional<CreatePresentationMeta> CreatePresentationMeta::read(RecordReader& r) {
    CreatePresentationMeta m;
    m.title = r.string("title").value_or("");
    m.videoDescription = r.string("description", false);
    m.schemaVersion = r.enumeration("schema_version", &SchemaVersionFromText, false);
    m.privacy = r.enumeration("privacy", &NimboPrivacyFromText, false);
    if (const std::optional<int64_t> copyright = r.integer("copyright", false)) {
        m.copyright = NimboCoprightFromInteger(*copyright);
        if (!m.copyright) r.fail(DecodingError::unknownValue, "copyright", "Unknown value " + std::to_string(*copyright));
    }
    m.tags = r.strings("tags", false);
    return r.ok() ? std::optional(std::move(m)) : std::nullopt;
}

Json::Value CompletedVideoPart::toJSON() const {
    Json::Value entry(Json::objectValue);
    entry["etag"] = etag;
    entry["part_number"] = static_cast<Json::Int64>(partNumber);
    return entry;
}

std::optional<CompletedVideoPart> CompletedVideoPart::read(RecordReader& r) {
    CompletedVideoPart part;
    part.etag = r.string("etag").value_or("");
    part.partNumber = r.integer("part_number").value_or(0);
    return r.ok() ? std::optional(std::move(part)) : std::nullopt;
}

Json::Value UpdatePresentationMeta::toJSON() const {
    Json::Value json(Json::objectValue);
    json["oid"] = oid;
    if (title) json["title"] = *title;
    if (videoDescription) json["description"] = *videoDescription;
    if (privacy) json["privacy"] = NimboPrivacyText(*privacy);
    if (copyright) json["copyright"] = static_cast<int>(*copyright);
    if (tags) json["tags"] = StringList(*tags);
    return json;
}

Json::Value UpdatePresentationNimboVideoUpload::toJSON() const {
    Json::Value json(Json::objectValue);
    Json::Value parts(Json::arrayValue);
    for (const CompletedVideoPart& part : multipartUploadCompletedParts) parts.append(part.toJSON());
    json["multipart_upload_completed_parts"] = std::move(parts);
    if (verticalResolution) json["vertical_resolution"] = static_cast<Json::Int64>(*verticalResolution);
    return json;
}

}  // namespace lorimo::services
