#include "engine/viewer/navigation/AutoPlayController.h"

#include <algorithm>
#include <cmath>

#include "engine/viewer/navigation/NavigationSystem.h"

namespace lorimo::viewer {

namespace {

constexpr int32_t kVoiceoverFallbackMs = 4000;

}  // namespace

bool AutoPlayController::CanAdvance() const {
    const int32_t steps = navigation_->GetStepCount();
    if (steps < 1) return false;
    return !(steps == 1 && navigation_->GetActionCount(0) == 0);
}

void AutoPlayController::StartAutoPlay(int32_t intervalMs) {
    if (intervalMs <= 0 || !CanAdvance()) return;
    mode_ = kAutoPlay;
    interval.Set(intervalMs);
    elapsed_ = 0;
}

void AutoPlayController::StartAutoPlayWithVoiceover() {
    if (!CanAdvance()) return;
    mode_ = kVoiceover;
    interval.Set(VoiceoverInterval());
    elapsed_ = 0;
    voiceoverStarted_ = false;
}

void AutoPlayController::StopAutoPlay() {
    mode_ = kOff;
    interval.Set(0);
    elapsed_ = 0;
    voiceoverStarted_ = false;
}

int32_t AutoPlayController::VoiceoverInterval() const {
    const PathPosition p = navigation_->GetPathPosition();
    const int32_t length = navigation_->GetStepAudioDuration(p);
    if (length <= 0) return kVoiceoverFallbackMs;
    const int32_t actions = navigation_->GetActionCount(p.step);
    if (actions > 0) return static_cast<int32_t>(static_cast<float>(length) / static_cast<float>(actions + 1) + 0.5f);
    return std::max(length, kVoiceoverFallbackMs);
}

void AutoPlayController::Advance() {
    voiceoverStarted_ = false;
    const PathPosition p = navigation_->GetPathPosition();
    if (p.action < navigation_->GetActionCount(p.step) || p.step < navigation_->GetStepCount() - 1) {
        NavCommand step = NavCommand::Step(true);
        navigation_->HandleCommand(step);
    } else if (mode_ == kVoiceover) {
        StopAutoPlay();
    } else {
        NavCommand restart = NavCommand::GoToPath(PathPosition(0, 0));
        navigation_->HandleCommand(restart);
    }
}

void AutoPlayController::Update(double time) {
    const float dt = static_cast<float>(time - (lastUpdateTime_ >= 0 ? lastUpdateTime_ : time)) * 1000.0f;
    lastUpdateTime_ = time;
    if (mode_ == kOff) return;

    const bool voiceoverPlaying = navigation_->IsStepAudioPlaying();
    if (voiceoverPlaying && mode_ == kAutoPlay) return;
    if (!voiceoverPlaying && navigation_->IsVideoActive()) {
        // A focused video object would be waited for too once it reports its end; until then
        // the interval runs for it as for any object.
        if (!navigation_->HasVideoEnded()) return;
        Advance();
        elapsed_ = 0;
        if (mode_ == kVoiceover) interval.Set(VoiceoverInterval());
        return;
    }

    // Timer tick.
    if (navigation_->IsVideoActive() || navigation_->IsInFlight()) return;
    if (mode_ == kVoiceover) {
        if (voiceoverPlaying) voiceoverStarted_ = true;
        if (navigation_->GetStepAudioDuration(navigation_->GetPathPosition()) != 0 && !voiceoverStarted_) return;
    }
    elapsed_ += dt;
    const int32_t ms = interval.Get();
    if (ms > 0 && elapsed_ >= static_cast<float>(ms)) {
        Advance();
        elapsed_ = std::fmod(elapsed_, static_cast<float>(ms));
        if (mode_ == kVoiceover) interval.Set(VoiceoverInterval());
    }
}

}  // namespace lorimo::viewer
