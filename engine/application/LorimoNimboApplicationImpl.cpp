#include "engine/application/LorimoNimboApplicationImpl.h"

#include <string>

#include "engine/application/TelemoLogger.h"
#include "engine/application/VirtualCamera.h"
#include "engine/render/RenderContext.h"
#include "engine/render/RenderSystem.h"
#include "engine/runtime/Engine.h"
#include "engine/runtime/JobSystem.h"
#include "engine/runtime/Window.h"
#include "engine/viewer/session/EngineVersion.h"
#include "foundation/Clock.h"
#include "foundation/Config.h"
#include "foundation/FileSystem.h"
#include "foundation/Log.h"

namespace lorimo::nimbo::internal {
namespace {

int64_t MachClock() { return int64_t(GetMachTime()); }

}  // namespace

LorimoNimboApplicationImpl::LorimoNimboApplicationImpl()
    : workingDirBase_(PathLocation::DEFAULT), sessionDir_(PathLocation::DEFAULT) {
    frameInterval_ = FrameIntervalTicks(config_.videoFrameRate, GetMachTimebase());
}

LorimoNimboApplicationImpl::~LorimoNimboApplicationImpl() {
    // What Init made and Shutdown did not take goes in reverse order of the members.
    window_.reset();
    DestroyCompositingContext();
    recording_.reset();
}

int64_t LorimoNimboApplicationImpl::Now() const { return clock_ ? clock_() : MachClock(); }

void LorimoNimboApplicationImpl::SetVirtualCameraOutput(IVirtualCameraController* output) {
    virtualCamera_ = output;
    camera_.SetVirtualCameraController(output);
}

void LorimoNimboApplicationImpl::ApplySettings(const Json::Value& config) {
    config_.ReadSettings(config);
    frameInterval_ = FrameIntervalTicks(config_.videoFrameRate, GetMachTimebase());
}

bool LorimoNimboApplicationImpl::Init(platform::Window* window, const Path& resourcesDir, const Path& workingDirBase) {
    const EngineVersionInfo& version = GetEngineVersionString();
    LogFormat(LOG_INFO, "Lorimo Nimbo version %s (%s)", version.version.c_str(), version.build.c_str());

    IVirtualCameraController* output = GetVirtualCameraController();
    if (!output || !output->InitStreaming()) {
        Log(LOG_ERROR, kLogChannel, "LorimoNimboApplicationImpl::Init: failed to init virtual camera streaming");
        if (!allowMissingVirtualCamera) return false;
        output = nullptr;
    }
    virtualCamera_ = output;

    platformWindow_ = window;
    resourcesDir_ = resourcesDir;
    SetWorkingDirectoryBase(workingDirBase);
    OnResize();

    ApplySettings(GetEngineConfig());

    if (!GetEngine().IsAudioInitialized() && !GetEngine().InitAudio()) {
        Log(LOG_ERROR, kLogChannel, "LorimoNimboApplicationImpl::Init: audio initialization failed");
        return false;
    }
    audio_.Init();

    recording_ = std::make_unique<VideoRecordingSession>();
    recording_->Setup(kOutputWidth, kOutputHeight, &audio_);

    CreateCompositingContext(kOutputWidth, kOutputHeight);

    // The camera's pictures reach the presenter layer through the segmentation controller, which
    // becomes the stream listener once it exists.
    if (!camera_.Init(nullptr)) Log(LOG_ERROR, kLogChannel, "Failed to init video camera controller");
    camera_.SetOutputSize(kOutputWidth, kOutputHeight);
    camera_.SetVirtualCameraController(virtualCamera_);
    return true;
}

void LorimoNimboApplicationImpl::Shutdown() {
    camera_.Stop();
    if (recording_) {
        recording_->Shutdown();
        recording_.reset();
    }
    if (virtualCamera_) virtualCamera_->ShutdownStreaming();
    DestroyCompositingContext();
    window_.reset();
    RemoveOldSessionDirectories();
    watermarkShown_ = false;
    audio_.Shutdown();
    if (GetEngine().IsAudioInitialized()) GetEngine().ShutdownAudio();
}

// Windows ----------------------------------------------------------------------------------------

bool LorimoNimboApplicationImpl::CreateSessionDirectory() {
    fonts_.Clear();
    // The previous directory goes only once its window and that window's jobs are gone (a save
    // running on a worker still reads its files).
    if (!sessionDir_.IsEmpty()) oldSessionDirs_.push_back(sessionDir_);
    Path dir = workingDirBase_;
    dir.Append(std::to_string(sessionCounter_));
    ++sessionCounter_;
    sessionDir_ = dir;
    FileSystem& files = GetFileSystem();
    LogFormat(LOG_INFO, "Current session working directory is %s", files.GetFullPath(dir));
    if (!files.CreateDirectory(dir)) {
        LogFormat(LOG_ERROR, "CreateSessionDirectory: unable to create working directory \"%s\"", files.GetFullPath(dir));
        return false;
    }
    return true;
}

void LorimoNimboApplicationImpl::RemoveOldSessionDirectories() {
    if (oldSessionDirs_.empty()) return;
    IJobSystem* jobs = GetJobSystem();
    if (jobs && !jobs->IsIdle()) return;  // tried again on a later update
    FileSystem& files = GetFileSystem();
    for (const Path& dir : oldSessionDirs_) {
        if (files.Exists(dir) && !files.Delete(dir))
            LogFormat(LOG_WARN, "CreateSessionDirectory: unable to delete working directory \"%s\"", files.GetFullPath(dir));
    }
    oldSessionDirs_.clear();
}

IAppWindow* LorimoNimboApplicationImpl::OpenWindow(
    std::unique_ptr<IAppWindow> window, const std::function<void(IAppWindow& window, const Path& sessionDir)>& init) {
    if (!window) return nullptr;
    if (CreateSessionDirectory()) {
        if (init) init(*window, sessionDir_);
        window->SetTelemoLogger(logger_);
        window->SetViewport(viewport_);
        // The next Update makes the context again with the attachments this window asks for.
        DestroyCompositingContext();
    } else {
        window->SetOpenFailed(kNimboWorkingDirectoryFailed);
    }
    std::unique_ptr<IAppWindow> previous = std::move(window_);
    window_ = std::move(window);
    previous.reset();
    RemoveOldSessionDirectories();
    return window_.get();
}

void LorimoNimboApplicationImpl::CloseDocument() {
    window_.reset();
    RemoveOldSessionDirectories();
}

// Switches ---------------------------------------------------------------------------------------

void LorimoNimboApplicationImpl::ShouldShowWatermark(bool show) {
    if (watermarkShown_ == show) return;
    watermarkShown_ = show;
    if (window_ && window_->IsReady()) window_->ShowWatermark(show);
}

void LorimoNimboApplicationImpl::StartRecordingSessionUsageStats() {
    counters_.Clear();
    if (window_ && window_->IsReady()) window_->SetUsageCounters(counters_);
}

SessionUsageStats LorimoNimboApplicationImpl::GetSessionUsageStats() const {
    SessionUsageStats stats;
    stats.initialTemplateName = counters_.initialTemplateName;
    stats.sessionLength = counters_.seconds[kUsageSessionTime];
    for (int i = 0; i < kSessionUsageCounterCount; ++i)
        if (counters_.seconds[i] > 0) stats.counters.emplace_back(kSessionUsageCounterNames[i], counters_.seconds[i]);
    return stats;
}

void LorimoNimboApplicationImpl::SetTelemoLogger(ITelemoLogger* logger) {
    logger_ = logger;
    if (window_ && window_->IsReady()) window_->SetTelemoLogger(logger);
}

void LorimoNimboApplicationImpl::SetViewport(const IntRect& viewport) {
    viewport_ = viewport;
    if (window_ && window_->IsReady()) window_->SetViewport(viewport);
}

void LorimoNimboApplicationImpl::OnResize() {
    if (!platformWindow_) return;
    const platform::WindowSize size = platformWindow_->GetSize();
    const float scale = platformWindow_->GetContentsScale() > 0 ? platformWindow_->GetContentsScale() : 1.0f;
    SetViewport(IntRect{0, 0, int32_t(size.width * scale), int32_t(size.height * scale)});
}

void LorimoNimboApplicationImpl::OnGraphicsRestored() {
    if (virtualCamera_) virtualCamera_->RecreateGPUResources();
    if (window_ && window_->IsReady()) window_->OnGraphicsRestored();
}

bool LorimoNimboApplicationImpl::HandleInput(const InputEvent& event) {
    return window_ && window_->IsReady() && window_->HandleInput(event);
}

void LorimoNimboApplicationImpl::OnFrameEnd() {
    if (recording_ && recording_->GetRecorder()) recording_->GetRecorder()->FlushFrames();
}

}  // namespace lorimo::nimbo::internal
