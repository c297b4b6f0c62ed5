#pragma once
// A shared screen or window as the engine shows it: the host starts the session with the picture
// format, resizes it, and pushes each captured texture into its video port while it runs. Every
// document window owns one; the windows implement it.
// Main thread only.

#include <cstdint>

#include "engine/runtime/MediaFrame.h"

namespace lorimo {

class IScreenShareSession {
public:
    // Already started: logs "ScreenShareSession::Start: session has already started" (ERROR).
    virtual void Start(const VideoFrameFormat& format) = 0;
    // Not started: logs "ScreenShareSession::ResizeVideo: session has not started yet" (ERROR);
    // the size in use: nothing.
    virtual void ResizeVideo(int32_t width, int32_t height) = 0;
    // Not started: logs "ScreenShareSession::Stop: session has not started yet" (WARN).
    virtual void Stop() = 0;
    virtual bool HasStarted() = 0;
    // The port the captured frames go into while started, else null.
    virtual VideoPort* GetVideoPort() = 0;
    virtual ~IScreenShareSession() = default;
};

}  // namespace lorimo
