#pragma once

// The documents opened lately: at most nine absolute paths under "RecentBookmarksKey" in the
// user defaults, newest first, kept in step with the application's document controller (the
// model of File ▸ Open Recent). Linux has no file bookmarks: an entry names a path, so a moved
// file is not followed; a file that is gone or lies in the trash counts as deleted. Reading never
// rewrites the list; recording a document drops deleted and duplicate entries. Main thread only.

#include <QString>
#include <QStringList>

#include <memory>
#include <string>

#include "app/shell/KeyLists.h"
#include "app/shell/ShellServices.h"

namespace lorimo::shell {

class UserDefaultsProtocol;
class DocumentController;

class DocumentControllerDelegate {
public:
    virtual ~DocumentControllerDelegate() = default;
    virtual void documentControllerDidClearRecentDocuments(DocumentController& controller) = 0;
};

// The application's one document controller: the list Open Recent shows, newest first.
class DocumentController {
public:
    static constexpr int kMaximumRecentDocumentCount = 9;

    std::weak_ptr<DocumentControllerDelegate> delegate;

    const QStringList& recentDocumentURLs() const { return recentDocuments_; }
    // Puts the document on top of Open Recent.
    void noteNewRecentDocument(const QString& path);
    // Open Recent's Clear Menu: the menu empties, then the delegate empties what is stored.
    void clearRecentDocuments();

private:
    QStringList recentDocuments_;
};

class RecentFileServiceDelegate {
public:
    virtual ~RecentFileServiceDelegate() = default;
    virtual void recentFileServiceDidUpdate(const QStringList& recentFiles) = 0;
};

class RecentFileService final : public RecentFileServiceProtocol, public DocumentControllerDelegate {
public:
    static constexpr const char* kRecentBookmarksKey = "RecentBookmarksKey";
    static constexpr int kMaxRecentFileCount = 9;

    // trashDirectory: the user's trash ($XDG_DATA_HOME/Trash when empty).
    RecentFileService(std::shared_ptr<UserDefaultsProtocol> userDefaults,
                      std::shared_ptr<DocumentController> documentController, QString trashDirectory = {});

    std::weak_ptr<RecentFileServiceDelegate> delegate;

    // The stored documents that still exist outside the trash and have a known extension (matched
    // exactly, so "Talk.LV" is not listed), newest first.
    QStringList recentFiles() override;
    // Records an existing document (an absolute path) as the newest one.
    void addRecentFile(const QString& path) override;
    // Hands the stored list to the document controller, oldest first, so the newest ends on top.
    void syncWithDocumentController();
    void documentControllerDidClearRecentDocuments(DocumentController& controller) override;

    const std::shared_ptr<DocumentController>& documentController() const { return documentController_; }
    // Whether the file exists as a document outside the trash (what a bookmark's resolution is).
    bool resolves(const QString& path) const;

private:
    QStringList storedPaths();

    std::shared_ptr<UserDefaultsProtocol> userDefaults_;
    std::shared_ptr<DocumentController> documentController_;
    QString trashDirectory_;
};

// Whether the file name's extension (after the last dot, as written) is a known one.
bool hasKnownFileExtension(const QString& path);

}  // namespace lorimo::shell
