#include "app/shell/ApplicationContext.h"

#include <QUuid>

namespace lorimo::shell {

ApplicationContext& ApplicationContext::shared() {
    static ApplicationContext* context = new ApplicationContext;  // lives as long as the process
    return *context;
}

std::string ApplicationContext::newUUIDString() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toStdString();
}

void ApplicationContext::addVideoRecord(const std::string& recordingContextID) {
    VideoRecordContext record;
    record.videoID = newUUIDString();
    record.templateCodeName = liteEditingContext.selectedTemplateCodeName;
    record.documentType = documentContext.documentType;
    record.brandKitID = liteEditingContext.appliedBrandKitID;
    videoRecords.insert_or_assign(recordingContextID, std::move(record));
}

void ApplicationContext::updateFurthestTopicReached(int64_t topicIndex, const std::string& recordingContextID) {
    auto it = videoRecords.find(recordingContextID);
    if (it == videoRecords.end()) return;
    if (it->second.furthestTopicReachedByNavigation >= topicIndex) return;
    it->second.furthestTopicReachedByNavigation = topicIndex;
}

void ApplicationContext::setUnicodeScriptCodesList(const std::optional<std::string>& list, const QUrl& fileURL) {
    for (auto& [id, record] : videoRecords) {
        if (record.videoURL && *record.videoURL == fileURL) {
            record.unicodeScriptCodesList = list;
            return;
        }
    }
}

bool ApplicationContext::modifyVideoRecord(const std::string& recordingContextID,
                                           const std::function<void(VideoRecordContext&)>& change) {
    auto it = videoRecords.find(recordingContextID);
    if (it == videoRecords.end()) return false;
    change(it->second);
    return true;
}

void ApplicationContext::removeVideoRecord(const std::string& recordingContextID) { videoRecords.erase(recordingContextID); }

const VideoRecordContext* ApplicationContext::videoRecord(const std::string& recordingContextID) const {
    auto it = videoRecords.find(recordingContextID);
    return it == videoRecords.end() ? nullptr : &it->second;
}

const VideoRecordContext* ApplicationContext::videoRecord(const QUrl& fileURL) const {
    for (const auto& [id, record] : videoRecords)
        if (record.videoURL && *record.videoURL == fileURL) return &record;
    return nullptr;
}

void ApplicationContext::documentWindowsDidClose() {
    liteEditingContext.selectedTemplateCodeName.reset();
    documentContext.documentType.reset();
    documentContext.numberOfRecordingAttempts = 0;
    documentContext.sourceLorimoOID.reset();
}

}  // namespace lorimo::shell
