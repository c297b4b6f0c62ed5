// Links are outside input (the command line and a second launch hand them over): any text is
// classified, its source, companion application and last component read, and it goes through the
// dispatcher to a handler of every type. Nothing may crash, leak or run away.

#include <QString>
#include <QUrl>

#include <cstddef>
#include <cstdint>
#include <memory>

#include "app/shell/DeepLink.h"
#include "app/shell/URLEventDispatcher.h"

namespace {

struct Handler final : lorimo::shell::DeepLinkHandler {
    size_t seen = 0;
    void handleDeepLink(lorimo::shell::DeepLinkType, const QUrl& url) override {
        seen += size_t(lorimo::shell::lastPathComponent(url).size());
        (void)lorimo::shell::deepLinkSource(url);
        (void)lorimo::shell::remoteControllerApp(url);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace lorimo::shell;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    (void)deepLinkType(text);
    (void)hasDeepLinkScheme(text);
    const QUrl url(text);
    (void)deepLinkSource(url);
    (void)remoteControllerApp(url);
    (void)lastPathComponent(url);

    static auto handler = std::make_shared<Handler>();
    static auto dispatcher = [] {
        auto d = std::make_shared<URLEventDispatcher>(nullptr, nullptr);
        for (DeepLinkType type : kAllDeepLinkTypes) d->registerHandler(handler, type);
        return d;
    }();
    dispatcher->handleURLEvent(text);
    return 0;
}
