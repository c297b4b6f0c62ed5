#pragma once

// The one process-wide record of what the user is doing: the kind of document open and where it
// came from, how often recording started, the live session, a one-shot answer of the
// screen-recording permission window, the brand kit applied while editing, whether the automatic
// browser login already ran, and one record per recording with what the export and upload flows
// report about it. Modules write single fields at fixed moments and read them when they build
// analytics events; the context notifies nobody. Main thread only.

#include <QUrl>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "app/shell/KeyLists.h"

namespace lorimo::shell {

struct DocumentContext {
    std::optional<DocumentType> documentType;
    std::optional<std::string> sourceLorimoOID;
    int64_t numberOfRecordingAttempts = 0;  // since the document windows were last closed
    int64_t numberOfTopics = 0;             // at the start of the latest recording
};

struct LiveSessionContext {
    std::optional<std::string> id;
};

struct ScreenShareContext {
    bool didChooseAlreadyEnabledScreenRecording = false;
};

struct LiteEditingContext {
    std::optional<std::string> selectedTemplateCodeName;
    std::optional<std::string> appliedBrandKitID;
};

struct AutoLoginContext {
    bool alreadyInvokedAutoRedirectToWebLogin = false;
};

// One recording.
struct VideoRecordContext {
    std::string videoID;  // a UUID, upper-case, with hyphens
    std::optional<std::string> templateCodeName;
    std::optional<QUrl> videoURL;  // a file URL
    float videoLength = 0;        // seconds
    std::optional<DocumentType> documentType;
    std::optional<std::string> brandKitID;
    std::optional<std::string> unicodeScriptCodesList;
    bool hadNameTag = false;
    bool hadVirtualBackground = false;
    int64_t furthestTopicReachedByNavigation = 0;
    bool hasUserContent = false;
    bool wasVideoTrimmed = false;
};

class ApplicationContext {
public:
    // The shared instance, made on first use and never replaced.
    static ApplicationContext& shared();

    // Keyed by the recording context id the recording module gives a recording.
    std::map<std::string, VideoRecordContext> videoRecords;
    DocumentContext documentContext;
    LiveSessionContext liveSessionContext;
    ScreenShareContext screenShareContext;
    LiteEditingContext liteEditingContext;
    AutoLoginContext autoLoginContext;

    // A fresh record under the id (replacing one stored there), with a new video id and the
    // template, document type and brand kit of the moment.
    void addVideoRecord(const std::string& recordingContextID);
    // Raises the record's furthest topic to the index when that is larger; no record, no change.
    void updateFurthestTopicReached(int64_t topicIndex, const std::string& recordingContextID);
    // Stores the list in the record whose video is the file; records without a video never match.
    void setUnicodeScriptCodesList(const std::optional<std::string>& list, const QUrl& fileURL);
    // Changes the record under the id in place; false, and nothing created, when there is none.
    bool modifyVideoRecord(const std::string& recordingContextID, const std::function<void(VideoRecordContext&)>& change);
    void removeVideoRecord(const std::string& recordingContextID);
    const VideoRecordContext* videoRecord(const std::string& recordingContextID) const;
    const VideoRecordContext* videoRecord(const QUrl& fileURL) const;
    // The document windows closed: the template, document type, recording attempts and source
    // presentation are forgotten; everything else stays.
    void documentWindowsDidClose();

    // A new random UUID in its 36-character upper-case form.
    static std::string newUUIDString();
};

}  // namespace lorimo::shell
