#pragma once

// File ▸ Open: the open panel restricted to the document types the application declares (their
// extensions in any case). A chosen file becomes the newest recent document and goes to the main
// router, which opens it; a cancelled panel tells the main router too. The module lives from
// File ▸ Open until the panel closes. Main thread only.

#include <QFileDialog>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <json/value.h>

#include <memory>

#include "app/shell/ModuleProtocols.h"
#include "app/shell/di/Assembler.h"
#include "app/ui/MulticastDelegate.h"


class QWidget;

namespace lorimo::shell {

class RecentFileService;

// The application's information: "CFBundleDocumentTypes", a list of document types, each with its
// "CFBundleTypeExtensions".
const Json::Value& applicationInfo();

class DocumentOpenerContextObserver {
public:
    virtual ~DocumentOpenerContextObserver() = default;
};

// The module's shared state; it carries nothing that changes.
class DocumentOpenerContext {
public:
    ui::MulticastDelegate<DocumentOpenerContextObserver> observers;
    int exampleVariable = 0;
};

class DocumentOpenerInteractorDelegate {
public:
    virtual ~DocumentOpenerInteractorDelegate() = default;
    virtual void showOpenPanel(const QStringList& allowedFileExtensions) = 0;
};

class DocumentOpenerInteractor final : public DocumentOpenerContextObserver,
                                       public std::enable_shared_from_this<DocumentOpenerInteractor> {
public:
    DocumentOpenerInteractor(std::shared_ptr<DocumentOpenerContext> context,
                             std::shared_ptr<RecentFileService> recentFileService);

    std::weak_ptr<DocumentOpenerInteractorDelegate> delegate;
    // Where the declared types are read from (the application's information unless replaced).
    Json::Value info = applicationInfo();

    // Every extension the declared document types list, handed to the delegate.
    void loadSupportedFileExtensions();
    const std::shared_ptr<RecentFileService>& recentFileService() const { return recentFileService_; }
    const std::shared_ptr<DocumentOpenerContext>& context() const { return context_; }

private:
    std::shared_ptr<DocumentOpenerContext> context_;
    std::shared_ptr<RecentFileService> recentFileService_;
};

class DocumentOpenerPresenterDelegate {
public:
    virtual ~DocumentOpenerPresenterDelegate() = default;
    virtual void documentOpenerPresenterDidCancel() = 0;
    virtual void documentOpenerPresenterDidChoose(const QString& path) = 0;
};

class DocumentOpenerPresenter final : public DocumentOpenerInteractorDelegate,
                                      public std::enable_shared_from_this<DocumentOpenerPresenter> {
public:
    std::weak_ptr<DocumentOpenerInteractor> interactor;
    std::weak_ptr<DocumentOpenerPresenterDelegate> delegate;
    // The window the panel attaches to; none for a free-standing panel.
    QPointer<QWidget> window;

    // Shows the panel for the extensions (any case); an empty list allows every file.
    void showOpenPanel(const QStringList& allowedFileExtensions) override;
    // The panel while it shows.
    QFileDialog* openPanel() const { return panel_; }

    // "Documents (*.[lL][vV] *.[lL][vV][lL])": the panel's filter for the extensions in any case.
    static QString nameFilter(const QStringList& extensions);

private:
    void panelFinished(int result);
    QPointer<QFileDialog> panel_;
};

class DocumentOpenerRouter final : public DocumentOpenerRouterProtocol,
                                   public DocumentOpenerPresenterDelegate,
                                   public std::enable_shared_from_this<DocumentOpenerRouter> {
public:
    DocumentOpenerRouter(std::shared_ptr<DocumentOpenerPresenter> presenter,
                         std::shared_ptr<DocumentOpenerInteractor> interactor);

    // Links the module's parts (run by the factory once the router is shared).
    void linkModule();

    void setDelegate(std::weak_ptr<DocumentOpenerRouterDelegate> delegate) override { delegate_ = std::move(delegate); }
    // A free-standing panel for the declared document types.
    void start() override;
    void documentOpenerPresenterDidCancel() override;
    void documentOpenerPresenterDidChoose(const QString& path) override;

    const std::shared_ptr<DocumentOpenerPresenter>& presenter() const { return presenter_; }
    const std::shared_ptr<DocumentOpenerInteractor>& interactor() const { return interactor_; }

private:
    std::shared_ptr<DocumentOpenerPresenter> presenter_;
    std::shared_ptr<DocumentOpenerInteractor> interactor_;
    std::weak_ptr<DocumentOpenerRouterDelegate> delegate_;
};

// The module's parts, graph scope; the router is also registered as the main router's interface.
class DocumentOpenerAssembly final : public Assembly {
public:
    void assemble(Container& container) override;
};

}  // namespace lorimo::shell
