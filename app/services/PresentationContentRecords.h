#pragma once
// The records of the presentation-content service: what it answers (a presentation's meta and
// per-product content, a created presentation with its video upload) and what is sent to it (the
// meta of a presentation to create or update, a completed video upload), with the enumerations
// other records share. Answers are read with RecordReader (JSONCoding.h): strict, first failure
// fails the whole answer.

#include <json/value.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/services/JSONCoding.h"

namespace lorimo::services {

enum class SchemaVersion { olvar, vemba, nimbol1, nimbop1, nimbov1l1, nimbov1p1 };
// Exact match against "0", "2", "nimbol1", "nimbop1", "nimbov1l1", "nimbov1p1".
std::optional<SchemaVersion> SchemaVersionFromText(const std::string& text);
const char* SchemaVersionText(SchemaVersion value);

enum class NimboPrivacy { public_, private_, hidden };
std::optional<NimboPrivacy> NimboPrivacyFromText(const std::string& text);
const char* NimboPrivacyText(NimboPrivacy value);

enum class NimboCopright : int { allRightsReserved = 0, reusable = 1 };
std::optional<NimboCopright> NimboCoprightFromInteger(int64_t value);

struct PreviewUrls {
    std::optional<std::string> firstFrame, overview, smallerOverview, largerOverview;
    static std::optional<PreviewUrls> read(RecordReader& reader);
};

struct Tag {
    std::string text;
    bool everUsedAsPublic = false;
    static std::optional<Tag> read(RecordReader& reader);
};

struct UnifiedPrivacy {
    std::string defaultLink;  // a URL
    static std::optional<UnifiedPrivacy> read(RecordReader& reader);
};

// The current user's rights on one presentation; every flag may be absent.
struct UserPermissions {
    std::optional<bool> canComment, canDelete, canDownload, canEdit, canInviteForComment, canInviteForEdit,
        canInviteForView, canInviteForViewTogeter, canMakeCopy, canPublish, canRemoveCollaborator,
        canRemoveCommenter, canRemovePrivateKeys, canSetPrivate, canSetReuse, canUnsubscribe, canView,
        isCollaborator, isManager, isViewer;
    std::string lorimoOid;
    int64_t userId = 0;
    static std::optional<UserPermissions> read(RecordReader& reader);
};

// A presentation's owner; every member may be absent.
struct Owner {
    std::optional<int64_t> userID;
    std::optional<std::string> username, firstName, lastName, publicDisplayName, aboutText;
    std::optional<bool> isActive;
    std::optional<std::string> profileURL;  // a URL
    static std::optional<Owner> read(RecordReader& reader);
};

// The upload slot of a created presentation's video: its id, key and presigned part URLs.
struct VideoUploadToken {
    std::string id;
    std::string key;
    std::vector<std::string> urls;
    static std::optional<VideoUploadToken> read(RecordReader& reader);
};

struct Meta {
    std::string oid, storageName, title, metaDescription;
    bool isPublic = false;
    std::string createdAt, modifiedAt;
    bool showcaseProhibited = false;
    int64_t copyright = 0;
    std::string copyrightAsStr;
    SchemaVersion schemaVersion = SchemaVersion::olvar;
    std::string schemaVersionName;
    std::optional<std::string> productType;
    bool isNew = false;
    std::optional<PreviewUrls> previewUrls;
    std::string absoluteLandingURL, absoluteMobileLandingURL;
    std::optional<int64_t> currentVersion, storageID;
    std::optional<NimboPrivacy> privacy;
    std::optional<UnifiedPrivacy> unifiedPrivacy;
    std::optional<UserPermissions> userPermissions;
    std::optional<int64_t> qualityScore;
    std::optional<std::string> slug, transcriptURL;
    std::optional<Owner> owner;
    std::optional<std::string> videoStatus, videoURL, videoTranscodingJobID;
    std::vector<Tag> tags;
    static std::optional<Meta> read(RecordReader& reader);
};

// Per-product content. The lite and edition documents are kept as compact JSON text of their
// object, not interpreted.
struct Core {
    std::string xml;
    static std::optional<Core> read(RecordReader& reader);
};
struct NimboLite {
    std::string nimbo;
    static std::optional<NimboLite> read(RecordReader& reader);
};
struct NimboVemba {
    std::string nimbo;
    Core vemba;
    static std::optional<NimboVemba> read(RecordReader& reader);
};
// Whatever non-null value stands at its key; not looked at.
struct Video {};
struct Datavo {};
struct NimboVideoLite {
    NimboLite nimboLite;
    std::optional<Video> video;
    static std::optional<NimboVideoLite> read(RecordReader& reader);
};
struct NimboVideoVemba {
    NimboVemba nimboVemba;
    std::optional<Video> video;
    static std::optional<NimboVideoVemba> read(RecordReader& reader);
};
struct Content {
    std::optional<Core> core, vemba;
    std::optional<NimboVemba> nimboVemba;
    std::optional<NimboLite> nimboLite;
    std::optional<NimboVideoVemba> nimboVideoVemba;
    std::optional<NimboVideoLite> nimboVideoLite;
    std::optional<Datavo> datavo;
    static std::optional<Content> read(RecordReader& reader);
};

struct PresentationContent {
    std::optional<Meta> meta;
    std::optional<Content> content;
    static std::optional<PresentationContent> read(RecordReader& reader);
};

struct CreateFromContentResponse {
    Meta meta;
    std::optional<Content> content;
    std::optional<VideoUploadToken> videoUpload;
    static std::optional<CreateFromContentResponse> read(RecordReader& reader);
};

// Records sent to the service; absent members are left out of the JSON.
struct CreatePresentationMeta {
    std::string title;
    std::optional<std::string> videoDescription;
    std::optional<SchemaVersion> schemaVersion;
    std::optional<NimboPrivacy> privacy;
    std::optional<NimboCopright> copyright;
    std::optional<std::vector<std::string>> tags;
    Json::Value toJSON() const;
    // "title" required, the rest optional.
    static std::optional<CreatePresentationMeta> read(RecordReader& reader);
};

struct UpdatePresentationMeta {
    std::string oid;
    std::optional<std::string> title, videoDescription;
    std::optional<NimboPrivacy> privacy;
    std::optional<NimboCopright> copyright;
    std::optional<std::vector<std::string>> tags;
    Json::Value toJSON() const;
};

struct CompletedVideoPart {
    std::string etag;
    int64_t partNumber = 0;
    Json::Value toJSON() const;
    static std::optional<CompletedVideoPart> read(RecordReader& reader);
    bool operator==(const CompletedVideoPart& other) const = default;
};

struct UpdatePresentationNimboVideoUpload {
    std::vector<CompletedVideoPart> multipartUploadCompletedParts;
    std::optional<int64_t> verticalResolution;
    Json::Value toJSON() const;
};

}  // namespace lorimo::services
