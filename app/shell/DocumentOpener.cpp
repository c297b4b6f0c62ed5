#include "app/shell/DocumentOpener.h"

#include <QFileDialog>

#include <cstring>
#include <set>

#include "app/shell/RecentFileService.h"
#include "app/ui/Strings.h"

namespace lorimo::shell {

const Json::Value& applicationInfo() {
    static const Json::Value info = [] {
        Json::Value value;
        Json::Value lv, lvl;
        lv["CFBundleTypeName"] = "Lorimo Video document";
        lv["CFBundleTypeExtensions"].append("lv");
        lvl["CFBundleTypeName"] = "Lorimo Video lite document";
        lvl["CFBundleTypeExtensions"].append("lvl");
        value["CFBundleDocumentTypes"].append(lv);
        value["CFBundleDocumentTypes"].append(lvl);
        return value;
    }();
    return info;
}

DocumentOpenerInteractor::DocumentOpenerInteractor(std::shared_ptr<DocumentOpenerContext> context,
                                                   std::shared_ptr<RecentFileService> recentFileService)
    : context_(std::move(context)), recentFileService_(std::move(recentFileService)) {}

namespace {

const Json::Value* member(const Json::Value& object, const char* key) {
    if (!object.isObject()) return nullptr;
    return object.find(key, key + std::strlen(key));
}

}  // namespace

void DocumentOpenerInteractor::loadSupportedFileExtensions() {
    std::set<QString> extensions;
    const Json::Value* types = member(info, "CFBundleDocumentTypes");
    if (types && types->isArray()) {
        for (const Json::Value& type : *types) {
            const Json::Value* list = member(type, "CFBundleTypeExtensions");
            if (!list || !list->isArray()) continue;
            bool allStrings = true;
            for (const Json::Value& entry : *list) allStrings = allStrings && entry.isString();
            if (!allStrings) continue;
            for (const Json::Value& entry : *list) extensions.insert(QString::fromStdString(entry.asString()));
        }
    }
    if (auto target = delegate.lock()) target->showOpenPanel(QStringList(extensions.begin(), extensions.end()));
}

QString DocumentOpenerPresenter::nameFilter(const QStringList& extensions) {
    QStringList patterns;
    for (const QString& extension : extensions) {
        QString pattern = QStringLiteral("*.");
        for (const QChar c : extension) {
            const QChar lower = c.toLower(), upper = c.toUpper();
            if (lower == upper) {
                // Wildcard characters are taken literally.
                if (c == '*' || c == '?' || c == '[' || c == ']') pattern += QLatin1Char('[') + c + QLatin1Char(']');
                else pattern += c;
            } else {
                pattern += QLatin1Char('[') + lower + upper + QLatin1Char(']');
            }
        }
        patterns << pattern;
    }
    return ui::localizedString(QStringLiteral("documentOpener.filter.title")) + QStringLiteral(" (") +
           patterns.join(' ') + QLatin1Char(')');
}

void DocumentOpenerPresenter::showOpenPanel(const QStringList& allowedFileExtensions) {
    auto* panel = new QFileDialog(window);
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->setOption(QFileDialog::DontUseNativeDialog);
    panel->setFileMode(QFileDialog::ExistingFile);
    panel->setAcceptMode(QFileDialog::AcceptOpen);
    if (!allowedFileExtensions.isEmpty()) panel->setNameFilter(nameFilter(allowedFileExtensions));
    panel->setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
    std::weak_ptr<DocumentOpenerPresenter> weakSelf = weak_from_this();
    QObject::connect(panel, &QDialog::finished, panel, [weakSelf](int result) {
        if (auto self = weakSelf.lock()) self->panelFinished(result);
    });
    panel_ = panel;
    window = nullptr;
    panel->open();
}

void DocumentOpenerPresenter::panelFinished(int result) {
    QFileDialog* panel = panel_;
    panel_ = nullptr;
    auto router = delegate.lock();
    if (result != QDialog::Accepted) {
        if (router) router->documentOpenerPresenterDidCancel();
        return;
    }
    const QStringList files = panel ? panel->selectedFiles() : QStringList();
    if (files.isEmpty()) return;
    const QString path = files.first();
    if (auto owner = interactor.lock()) {
        if (const auto& recents = owner->recentFileService()) {
            recents->addRecentFile(path);
            if (recents->documentController()) recents->documentController()->noteNewRecentDocument(path);
            if (auto listener = recents->delegate.lock()) listener->recentFileServiceDidUpdate(recents->recentFiles());
        }
    }
    if (router) router->documentOpenerPresenterDidChoose(path);
}

DocumentOpenerRouter::DocumentOpenerRouter(std::shared_ptr<DocumentOpenerPresenter> presenter,
                                           std::shared_ptr<DocumentOpenerInteractor> interactor)
    : presenter_(std::move(presenter)), interactor_(std::move(interactor)) {}

void DocumentOpenerRouter::linkModule() {
    presenter_->interactor = interactor_;
    presenter_->delegate = weak_from_this();
    interactor_->delegate = presenter_;
}

void DocumentOpenerRouter::start() {
    presenter_->window = nullptr;
    interactor_->loadSupportedFileExtensions();
}

void DocumentOpenerRouter::documentOpenerPresenterDidCancel() {
    if (auto target = delegate_.lock()) target->documentOpenerDidCancel();
}

void DocumentOpenerRouter::documentOpenerPresenterDidChoose(const QString& path) {
    if (auto target = delegate_.lock()) target->documentOpenerDidChoose(path);
}

void DocumentOpenerAssembly::assemble(Container& c) {
    c.registerFactory<DocumentOpenerContext>([](Resolver&) { return std::make_shared<DocumentOpenerContext>(); });
    c.registerFactory<DocumentOpenerPresenter>([](Resolver&) { return std::make_shared<DocumentOpenerPresenter>(); });
    c.registerFactory<DocumentOpenerInteractor>([](Resolver& r) {
        return std::make_shared<DocumentOpenerInteractor>(r.resolve<DocumentOpenerContext>(), r.resolve<RecentFileService>());
    });
    c.registerFactory<DocumentOpenerRouter>([](Resolver& r) {
         auto router = std::make_shared<DocumentOpenerRouter>(r.resolve<DocumentOpenerPresenter>(),
                                                              r.resolve<DocumentOpenerInteractor>());
         router->linkModule();
         return router;
     }).implements<DocumentOpenerRouterProtocol>();
}

}  // namespace lorimo::shell
