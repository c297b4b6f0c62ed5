#include "app/shell/RecentFileService.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QStandardPaths>

#include "app/services/JSONCoding.h"
#include "app/shell/platform/UserDefaults.h"

Q_LOGGING_CATEGORY(lcRecentFiles, "lorimo.recentfiles", QtInfoMsg)

namespace lorimo::shell {
namespace {

QString defaultTrashDirectory() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Trash");
}

// Inside the user's trash, or inside a ".Trash" or ".Trash-<uid>" folder of another volume.
bool isInTrash(const QString& cleanPath, const QString& trashDirectory) {
    if (!trashDirectory.isEmpty()) {
        const QString trash = QDir::cleanPath(trashDirectory);
        if (cleanPath == trash || cleanPath.startsWith(trash + '/')) return true;
    }
    for (const QString& component : cleanPath.split('/', Qt::SkipEmptyParts))
        if (component == QLatin1String(".Trash") || component.startsWith(QLatin1String(".Trash-"))) return true;
    return false;
}

}  // namespace

bool hasKnownFileExtension(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf('.');
    if (dot <= 0) return false;
    return caseForRawValue<FileExtension>(std::string_view(name.mid(dot + 1).toStdString())).has_value();
}

void DocumentController::noteNewRecentDocument(const QString& path) {
    recentDocuments_.removeAll(path);
    recentDocuments_.prepend(path);
    while (recentDocuments_.size() > kMaximumRecentDocumentCount) recentDocuments_.removeLast();
}

void DocumentController::clearRecentDocuments() {
    recentDocuments_.clear();
    if (auto target = delegate.lock()) target->documentControllerDidClearRecentDocuments(*this);
}

RecentFileService::RecentFileService(std::shared_ptr<UserDefaultsProtocol> userDefaults,
                                     std::shared_ptr<DocumentController> documentController, QString trashDirectory)
    : userDefaults_(std::move(userDefaults)),
      documentController_(std::move(documentController)),
      trashDirectory_(trashDirectory.isEmpty() ? defaultTrashDirectory() : std::move(trashDirectory)) {}

bool RecentFileService::resolves(const QString& path) const {
    if (path.isEmpty() || !QDir::isAbsolutePath(path)) return false;
    const QFileInfo info(path);
    if (!info.isFile()) return false;
    return !isInTrash(QDir::cleanPath(info.absoluteFilePath()), trashDirectory_);
}

// The stored list read through the free-form codec: anything but an array of texts is no list.
QStringList RecentFileService::storedPaths() {
    if (!userDefaults_) return {};
    const std::optional<Json::Value> stored = userDefaults_->array(kRecentBookmarksKey);
    if (!stored) return {};
    const Json::Value list = services::DecodeJSONArray(*stored);
    QStringList paths;
    for (const Json::Value& entry : list) {
        if (!entry.isString()) return {};
        paths << QString::fromStdString(entry.asString());
    }
    return paths;
}

QStringList RecentFileService::recentFiles() {
    QStringList result;
    for (const QString& path : storedPaths()) {
        if (!resolves(path)) {
            qCInfo(lcRecentFiles) << "A recent document is no longer there";
            continue;
        }
        if (!hasKnownFileExtension(path)) continue;
        result << path;
    }
    return result;
}

void RecentFileService::addRecentFile(const QString& path) {
    if (!resolves(path)) {
        qCInfo(lcRecentFiles) << "Not recorded as recent: not an existing document outside the trash";
        return;
    }
    QStringList paths{path};
    for (const QString& stored : storedPaths())
        if (stored != path && resolves(stored)) paths << stored;
    while (paths.size() > kMaxRecentFileCount) paths.removeLast();
    Json::Value array(Json::arrayValue);
    for (const QString& entry : paths) array.append(entry.toStdString());
    userDefaults_->set(kRecentBookmarksKey, array);
}

void RecentFileService::syncWithDocumentController() {
    if (!documentController_) return;
    const QStringList files = recentFiles();
    for (auto it = files.crbegin(); it != files.crend(); ++it) documentController_->noteNewRecentDocument(*it);
}

void RecentFileService::documentControllerDidClearRecentDocuments(DocumentController&) {
    userDefaults_->removeObject(kRecentBookmarksKey);
    if (auto target = delegate.lock()) target->recentFileServiceDidUpdate(recentFiles());
}

}  // namespace lorimo::shell
