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

// Base of the host's media players (the viewer's sound channels); a player without a host
// implementation does nothing: every operation answers zero or false. Times are milliseconds.
class MediaPlayer {
public:
    explicit MediaPlayer(int32_t type = 0) : type_(type) {}
    virtual ~MediaPlayer() = default;
    virtual void Load(const std::string& path, int32_t startTimeMs) {
        (void)path;
        (void)startTimeMs;
    }
    virtual void Play() {}
    virtual void Pause() {}
    virtual void Stop() {}
    virtual void SeekTo(int32_t timeMs) { (void)timeMs; }
    virtual int32_t GetDuration() { return 0; }
    virtual int32_t GetPosition() { return 0; }
    int32_t GetType() const { return type_; }
    virtual bool IsPlaying() { return false; }
    virtual bool IsPaused() { return false; }
    virtual bool IsLooping() { return false; }
    virtual bool HasEnded() { return false; }
    // Always full volume, whatever was set.
    float GetVolume() const { return 1.0f; }
    virtual void SetVolume(float volume) { (void)volume; }
    virtual void SetLooping(bool looping) { (void)looping; }
    virtual void Show() {}
    virtual void Hide() {}
    virtual bool IsVisible() { return false; }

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
