#pragma once
// The services of the host application that engine code uses: opening a URL, creating a media
// player, the clipboard. The platform layer supplies the host through a factory; platform::Init
// creates it when the engine starts and registers it with the service registry.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/runtime/Services.h"

namespace lorimo {

// Base of the host's media players; a player without a host implementation does nothing.
class MediaPlayer {
public:
    explicit MediaPlayer(int32_t type = 0) : type_(type) {}
    virtual ~MediaPlayer() = default;
    int32_t GetType() const { return type_; }

private:
    int32_t type_;
};

class HostInterface : public Service {
public:
    ~HostInterface() override = default;
    virtual void OpenURL(const std::string& url) = 0;
    virtual std::unique_ptr<MediaPlayer> CreateMediaPlayer(int32_t type) = 0;
    virtual void SetClipboardText(const std::string& text) = 0;
    virtual std::string GetClipboardText() = 0;
    virtual bool HasClipboardText() = 0;
};

namespace platform {

using HostFactory = std::function<std::shared_ptr<HostInterface>()>;

// Installed by the platform layer (or a test) before the engine starts.
void SetHostFactory(HostFactory factory);

// Creates the host through the factory, makes it the process-wide host (releasing an earlier
// one) and registers its provider. Without a factory there is no host.
void Init();

// The process-wide host, null before Init and after ReleaseHostInterface.
std::shared_ptr<HostInterface> GetHostInterface();
void ReleaseHostInterface();

}  // namespace platform
}  // namespace lorimo
