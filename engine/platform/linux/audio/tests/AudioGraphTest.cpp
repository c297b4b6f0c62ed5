#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <numeric>
#include <thread>
#include <vector>

#include "engine/platform/linux/audio/AudioMixer.h"
#include "engine/platform/linux/audio/AudioNodes.h"
#include "engine/platform/linux/audio/LinuxAudioGraph.h"
#include "engine/platform/linux/audio/SineCapture.h"
#include "foundation/Clock.h"
#include "foundation/testing/LogCapture.h"

namespace lorimo::platform {
namespace {

using namespace std::chrono_literals;

constexpr size_t kPeriod = 2400;
constexpr int64_t kPeriodTicks = 50'000'000;  // 50 ms of monotonic nanoseconds

// Collects every frame it is handed: its samples, its timestamp and when it arrived.
class RecordingPort final : public AudioPort {
public:
    struct Received {
        std::vector<float> samples;
        int64_t timestamp;
        uint64_t arrivedAt;
    };
    int PortQuery() override { return 0; }
    void OnAudioFrame(IMediaFrame* frame) override {
        uint64_t now = GetMachTime();
        if (onFrame) onFrame();
        auto* bytes = static_cast<float*>(frame->Lock());
        std::vector<float> samples(bytes, bytes + 2 * kPeriod);
        frame->Unlock();
        std::lock_guard<std::mutex> guard(mutex);
        frames.push_back({std::move(samples), frame->GetTimestamp(), now});
        cv.notify_all();
    }
    // The time-out only ends a wait for a mixer that has stopped delivering.
    std::vector<Received> WaitFor(size_t count, std::chrono::milliseconds timeout = 20s) {
        return WaitUntil([count](const std::vector<Received>& f) { return f.size() >= count; }, timeout);
    }
    std::vector<Received> WaitUntil(const std::function<bool(const std::vector<Received>&)>& done,
                                    std::chrono::milliseconds timeout = 20s) {
        std::unique_lock<std::mutex> lock(mutex);
        cv.wait_for(lock, timeout, [&] { return done(frames); });
        return frames;
    }
    size_t Count() {
        std::lock_guard<std::mutex> guard(mutex);
        return frames.size();
    }

    std::function<void()> onFrame;  // runs on the mixer thread before the frame is recorded
    std::mutex mutex;
    std::condition_variable cv;
    std::vector<Received> frames;
};

class AudioGraphTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(graph.Init()); }

    AudioMixerNode* Mixer(AudioNode* handle) { return static_cast<AudioMixerNode*>(AudioNodeImpl::FromHandle(handle)); }

    LinuxAudioGraph graph;
};

TEST_F(AudioGraphTest, FormatIsFloatPlanarStereoAtFiftyMillisecondPeriods) {
    const AudioFormat& f = graph.GetFormat();
    EXPECT_EQ(f.id, kAudioFormatFloatPCM);
    EXPECT_EQ(f.sampleRate, 48000);
    EXPECT_EQ(f.numChannels, 2);
    EXPECT_EQ(f.samplesPerFrame, 2400);
    EXPECT_EQ(f.bytesPerFrame, 19200);
    EXPECT_EQ(f.formatFlags, kAudioFormatFlagPlanar);

    AudioMixerNode* mixer = Mixer(graph.CreateMixerNode());
    EXPECT_EQ(mixer->GetPrebufferThreshold(), 5280u);
    EXPECT_EQ(mixer->GetPeriodTicks(), kPeriodTicks);
    EXPECT_EQ(AudioMixerNode::InputCapacity(f), 24000u);
}

TEST_F(AudioGraphTest, MixerWithoutInputsDeliversOneSilentFrameAPeriodOnePeriodApart) {
    RecordingPort port;
    AudioNode* mixer = graph.CreateMixerNode();
    AudioNode* output = graph.CreateOutputNode(&port);
    const int64_t connected = int64_t(GetMachTime());
    ASSERT_TRUE(graph.Connect(mixer, output));

    auto start = std::chrono::steady_clock::now();
    auto frames = port.WaitFor(5);
    auto elapsed = std::chrono::steady_clock::now() - start;
    ASSERT_GE(frames.size(), 5u);
    // Five frames at one a period take about four periods, not a burst.
    EXPECT_GE(elapsed, 170ms);

    // The first stamp is one period before its delivery, and no earlier than the connection less
    // a period; each later one a whole number of periods on: one, or more where this machine held
    // the mixer up for a period or longer (it then skips ahead, and the stamps with it).
    EXPECT_LE(frames[0].timestamp + kPeriodTicks, int64_t(frames[0].arrivedAt));
    EXPECT_GE(frames[0].timestamp + kPeriodTicks, connected);
    for (size_t i = 0; i < frames.size(); ++i) {
        EXPECT_TRUE(std::all_of(frames[i].samples.begin(), frames[i].samples.end(), [](float s) { return s == 0; }));
        if (i > 0) {
            const int64_t step = frames[i].timestamp - frames[i - 1].timestamp;
            EXPECT_GE(step, kPeriodTicks);
            EXPECT_EQ(step % kPeriodTicks, 0);
            // Stamps keep to the clock: never ahead of their delivery.
            EXPECT_LE(frames[i].timestamp, int64_t(frames[i].arrivedAt));
        }
    }
}

TEST_F(AudioGraphTest, MixerWithoutOutputMixesNothingAndInputsFillToHalfASecond) {
    AudioMixerNode* mixer = Mixer(graph.CreateMixerNode());
    AudioMixerInput* input = mixer->AddInput();
    std::vector<float> block(30000, 0.5f);
    EXPECT_EQ(input->Push(block.data(), block.data(), block.size()), 24000u);
    EXPECT_EQ(input->FreeSpace(), 0u);
    std::this_thread::sleep_for(120ms);
    EXPECT_EQ(input->Available(), 24000u);  // the thread took nothing
}

// Prebuffering, the first period, an underrun after the start: one input followed through.
TEST_F(AudioGraphTest, InputStartsAfterItsPrebufferAndThenGivesWhatItHolds) {
    AudioMixerNode* mixer = Mixer(graph.CreateMixerNode());
    AudioMixerInput* input = mixer->AddInput();
    std::vector<float> out(2 * kPeriod);
    std::vector<float> left(5280), right(5280);
    std::iota(left.begin(), left.end(), 1.0f);
    for (size_t i = 0; i < right.size(); ++i) right[i] = -left[i];

    // One sample short of the prebuffer: nothing mixed, nothing consumed.
    input->Push(left.data(), right.data(), 5279);
    EXPECT_FALSE(mixer->Mix(out.data()));
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](float s) { return s == 0; }));
    EXPECT_EQ(input->Available(), 5279u);

    // At the threshold the input starts with its first 2400 samples.
    input->Push(left.data() + 5279, right.data() + 5279, 1);
    EXPECT_TRUE(mixer->Mix(out.data()));
    EXPECT_EQ(out[0], 1.0f);
    EXPECT_EQ(out[kPeriod - 1], 2400.0f);
    EXPECT_EQ(out[kPeriod], -1.0f);
    EXPECT_EQ(out[2 * kPeriod - 1], -2400.0f);
    EXPECT_EQ(input->Available(), 2880u);

    EXPECT_TRUE(mixer->Mix(out.data()));
    EXPECT_EQ(input->Available(), 480u);

    // Once started it never prebuffers again: an underrun gives what it holds at the period's start.
    std::vector<float> more(520, 7.0f);
    input->Push(more.data(), more.data(), more.size());
    EXPECT_TRUE(mixer->Mix(out.data()));
    EXPECT_EQ(out[0], 4801.0f);
    EXPECT_EQ(out[479], 5280.0f);
    EXPECT_EQ(out[480], 7.0f);
    EXPECT_EQ(out[999], 7.0f);
    EXPECT_EQ(out[1000], 0.0f);
    EXPECT_EQ(out[kPeriod + 999], 7.0f);
    EXPECT_EQ(out[kPeriod + 1000], 0.0f);
    EXPECT_EQ(input->Available(), 0u);

    // Empty: the period is silent and the mix reports no sound.
    EXPECT_FALSE(mixer->Mix(out.data()));
}

TEST_F(AudioGraphTest, InputsAreSummedWithoutClipping) {
    AudioMixerNode* mixer = Mixer(graph.CreateMixerNode());
    std::vector<float> block(6000, 0.75f);
    for (int i = 0; i < 2; ++i) mixer->AddInput()->Push(block.data(), block.data(), block.size());
    std::vector<float> out(2 * kPeriod);
    ASSERT_TRUE(mixer->Mix(out.data()));
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](float s) { return s == 1.5f; }));

    // A removed input stops contributing; the other keeps its place.
    AudioMixerInput* third = mixer->AddInput();
    EXPECT_TRUE(mixer->RemoveInput(third));
    EXPECT_FALSE(mixer->RemoveInput(third));
    EXPECT_EQ(mixer->GetInputCount(), 2u);
}

TEST(AudioSampleQueueTest, KeepsOrderAcrossTheWrapAndDropsWhatDoesNotFit) {
    AudioSampleQueue queue(5);
    const float a[] = {1, 2, 3, 4};
    const float b[] = {5, 6, 7, 8, 9};
    EXPECT_EQ(queue.Push(a, 4), 4u);
    float out[8] = {};
    EXPECT_EQ(queue.PopAdd(out, 3), 3u);
    EXPECT_EQ(queue.FreeSpace(), 4u);
    EXPECT_EQ(queue.Push(b, 5), 4u);  // 9 does not fit
    EXPECT_EQ(queue.Available(), 5u);
    float rest[8] = {};
    EXPECT_EQ(queue.PopAdd(rest, 8), 5u);
    EXPECT_EQ(std::vector<float>(rest, rest + 5), (std::vector<float>{4, 5, 6, 7, 8}));
    EXPECT_EQ(queue.Available(), 0u);
    EXPECT_EQ(queue.FreeSpace(), 5u);
}

TEST_F(AudioGraphTest, ConnectionTableOfTheSixKinds) {
    bool muted = true;
    AudioDecoderNode decoder(std::make_shared<AudioMixerInputSlot>(), [&](bool m) { muted = m; });
    RecordingPort port;
    AudioNodeImpl* nodes[6] = {
        AudioNodeImpl::FromHandle(graph.CreateInputDeviceNode(kTestToneInputDeviceId)),
        AudioNodeImpl::FromHandle(graph.GetOutputDeviceNode()),
        AudioNodeImpl::FromHandle(graph.CreateOutputNode(&port)),
        &decoder,
        AudioNodeImpl::FromHandle(graph.CreateMixerNode()),
        AudioNodeImpl::FromHandle(graph.CreateDelayNode(7)),
    };
    for (int kind = 0; kind < 6; ++kind) {
        ASSERT_NE(nodes[kind], nullptr);
        EXPECT_EQ(int(nodes[kind]->GetType()), kind);
    }
    using T = AudioNodeType;
    auto accepted = [](T from, T to) {
        return (from == T::InputDevice && to == T::Mixer) || (from == T::Decoder && to == T::Mixer) ||
               (from == T::Decoder && to == T::OutputDevice) || (from == T::Mixer && to == T::Output);
    };
    for (int from = 0; from < 6; ++from) {
        for (int to = 0; to < 6; ++to) {
            if (from == to) continue;
            bool expected = accepted(T(from), T(to));
            EXPECT_EQ(graph.Connect(nodes[from]->GetHandle(), nodes[to]->GetHandle()), expected)
                << "from kind " << from << " to kind " << to;
            if (T(from) == T::Decoder && T(to) == T::OutputDevice) {
                EXPECT_FALSE(muted);
            }
            graph.Disconnect(nodes[from]->GetHandle(), nodes[to]->GetHandle());
            if (T(from) == T::Decoder && T(to) == T::OutputDevice) {
                EXPECT_TRUE(muted);
            }
        }
    }
    EXPECT_EQ(static_cast<AudioMixerNode*>(nodes[4])->GetInputCount(), 0u);
    EXPECT_EQ(static_cast<AudioMixerNode*>(nodes[4])->GetOutput(), nullptr);
}

TEST_F(AudioGraphTest, TestToneReachesThePortThroughTheMixer) {
    test::LogCapture log;
    RecordingPort port;
    AudioNode* tone = graph.CreateInputDeviceNode(kTestToneInputDeviceId);
    ASSERT_NE(tone, nullptr);
    AudioNode* mixer = graph.CreateMixerNode();
    AudioNode* output = graph.CreateOutputNode(&port);
    ASSERT_TRUE(graph.Connect(tone, mixer));
    ASSERT_TRUE(graph.Connect(mixer, output));
    EXPECT_EQ(Mixer(mixer)->GetInputCount(), 1u);

    // Nothing is delivered until the input has prebuffered; then the frames carry the tone (a
    // machine that holds the tone's thread up may leave a frame short, so the first that carries
    // sound is the one looked at).
    auto hasSound = [](const RecordingPort::Received& r) {
        return std::any_of(r.samples.begin(), r.samples.end(), [](float v) { return v != 0; });
    };
    auto frames = port.WaitUntil([&](const auto& f) { return std::any_of(f.begin(), f.end(), hasSound); });
    auto withSound = std::find_if(frames.begin(), frames.end(), hasSound);
    ASSERT_NE(withSound, frames.end());
    const auto& last = withSound->samples;
    float peak = *std::max_element(last.begin(), last.end());
    EXPECT_NEAR(peak, kTestToneAmplitude, 0.01f);
    EXPECT_EQ(std::vector<float>(last.begin(), last.begin() + kPeriod),
              std::vector<float>(last.begin() + kPeriod, last.end()));

    graph.Disconnect(tone, mixer);
    EXPECT_EQ(Mixer(mixer)->GetInputCount(), 0u);
    EXPECT_FALSE(log.Contains("wasn't connected"));
    // Disconnecting again finds nothing to take back: one warning.
    graph.Disconnect(tone, mixer);
    EXPECT_EQ(log.Count("WARN AudioInputDeviceNode::Disconnect: downstream node wasn't connected"), 1u);
}

TEST_F(AudioGraphTest, DecoderNodeFeedsAMixerThroughItsTap) {
    RecordingPort port;
    auto tap = std::make_shared<AudioMixerInputSlot>();
    AudioDecoderNode decoder(tap, nullptr);
    AudioNode* mixer = graph.CreateMixerNode();
    ASSERT_TRUE(graph.Connect(decoder.GetHandle(), mixer));
    ASSERT_TRUE(graph.Connect(mixer, graph.CreateOutputNode(&port)));

    // A video's tap thread pushes blocks of 0.5 on the left and -0.5 on the right, keeping the
    // input full, so that however late it runs the mixer always finds sound.
    std::atomic<bool> stop{false};
    std::thread producer([&] {
        std::vector<float> l(480, 0.5f), r(480, -0.5f);
        while (!stop) {
            while (tap->Push(l.data(), r.data(), l.size()) == l.size()) {
            }
            std::this_thread::sleep_for(1ms);
        }
    });
    auto frames = port.WaitFor(2);
    stop = true;
    producer.join();
    ASSERT_GE(frames.size(), 2u);
    EXPECT_EQ(frames[1].samples[0], 0.5f);
    EXPECT_EQ(frames[1].samples[kPeriod], -0.5f);

    // Disconnecting takes the input back from the tap as well as from the mixer.
    graph.Disconnect(decoder.GetHandle(), mixer);
    EXPECT_EQ(tap->Exchange(nullptr), nullptr);
    EXPECT_EQ(Mixer(mixer)->GetInputCount(), 0u);
}

// Destroying a node undoes its connections first, so nothing is left pointing at it.
TEST_F(AudioGraphTest, DestroyingANodeDisconnectsItOnBothSides) {
    RecordingPort port;
    auto tap = std::make_shared<AudioMixerInputSlot>();
    bool muted = true;
    {
        AudioDecoderNode decoder(tap, [&](bool m) { muted = m; });
        AudioNode* mixer = graph.CreateMixerNode();
        AudioNode* output = graph.CreateOutputNode(&port);
        ASSERT_TRUE(graph.Connect(decoder.GetHandle(), mixer));
        ASSERT_TRUE(graph.Connect(decoder.GetHandle(), graph.GetOutputDeviceNode()));
        ASSERT_TRUE(graph.Connect(mixer, output));
        EXPECT_FALSE(muted);
        std::vector<float> sound(24000, 0.25f);
        tap->Push(sound.data(), sound.data(), sound.size());

        // The output goes: the mixer stops delivering to it.
        ASSERT_GE(port.WaitFor(1).size(), 1u);
        graph.DestroyNode(output);
        EXPECT_EQ(Mixer(mixer)->GetOutput(), nullptr);
        size_t count = port.Count();
        std::this_thread::sleep_for(120ms);
        EXPECT_EQ(port.Count(), count);

        // The mixer goes while the tap still feeds it: the tap is cut off, pushes go nowhere.
        graph.DestroyNode(mixer);
        std::vector<float> block(100, 1.0f);
        EXPECT_EQ(tap->Push(block.data(), block.data(), block.size()), 0u);
        EXPECT_TRUE(decoder.GetDownstreamNodes().size() == 1);

        // The speakers go (graph shut down): the video is muted again.
        graph.Shutdown();
        EXPECT_TRUE(muted);
        EXPECT_TRUE(decoder.GetDownstreamNodes().empty());
        EXPECT_EQ(graph.GetOutputDeviceNode(), nullptr);
    }
    EXPECT_EQ(graph.GetNodeCount(), 0u);
}

TEST_F(AudioGraphTest, DestroyNodeIgnoresHandlesItDoesNotOwn) {
    graph.CreateMixerNode();
    AudioDecoderNode decoder(std::make_shared<AudioMixerInputSlot>(), nullptr);
    LinuxAudioGraph other;
    other.Init();
    AudioNode* foreign = other.CreateDelayNode(0);

    graph.DestroyNode(nullptr);
    graph.DestroyNode(graph.GetOutputDeviceNode());
    graph.DestroyNode(decoder.GetHandle());
    graph.DestroyNode(foreign);
    EXPECT_EQ(graph.GetNodeCount(), 1u);
    EXPECT_NE(graph.GetOutputDeviceNode(), nullptr);
    EXPECT_EQ(other.GetNodeCount(), 1u);
}

TEST_F(AudioGraphTest, UnknownInputDeviceGivesNoNode) {
    // Holds whether or not a sound server runs: no server, or no such source on it.
    EXPECT_EQ(graph.CreateInputDeviceNode("lorimo-no-such-source"), nullptr);
    EXPECT_EQ(graph.GetNodeCount(), 0u);
}

TEST_F(AudioGraphTest, OutputDeviceOpensAPlaybackStreamWhenASoundServerRuns) {
    auto* speakers = static_cast<AudioOutputDeviceNode*>(AudioNodeImpl::FromHandle(graph.GetOutputDeviceNode()));
    std::string error;
    std::unique_ptr<AudioPlayback> playback = speakers->OpenPlayback(error);
    if (!playback) {
        EXPECT_FALSE(error.empty());
        GTEST_SKIP() << "no sound server here: " << error;
    }
    std::vector<float> silence(480, 0.0f);
    EXPECT_GT(playback->Write(silence.data(), silence.data(), silence.size()), 0u);
}

// The port is called outside the mixer's spin lock: it may use the mixer (here: add and remove
// an input) without dead-locking the mixing thread.
TEST_F(AudioGraphTest, PortMayUseTheMixerFromItsCallback) {
    RecordingPort port;
    AudioNode* mixerHandle = graph.CreateMixerNode();
    AudioMixerNode* mixer = Mixer(mixerHandle);
    std::atomic<int> calls{0};
    port.onFrame = [&] {
        if (calls++ == 0) mixer->RemoveInput(mixer->AddInput());
    };
    ASSERT_TRUE(graph.Connect(mixerHandle, graph.CreateOutputNode(&port)));
    EXPECT_GE(port.WaitFor(2).size(), 2u);
}

// A mixer held up for several periods goes on with the current period instead of delivering the
// missed ones back to back, and its timestamps keep to the clock.
TEST_F(AudioGraphTest, LateMixerSkipsMissedPeriodsInsteadOfBursting) {
    RecordingPort port;
    std::atomic<int> calls{0};
    std::atomic<uint64_t> stallEnded{0};
    port.onFrame = [&] {
        if (calls++ == 1) {
            std::this_thread::sleep_for(230ms);
            stallEnded = GetMachTime();
        }
    };
    AudioNode* mixer = graph.CreateMixerNode();
    ASSERT_TRUE(graph.Connect(mixer, graph.CreateOutputNode(&port)));
    auto frames = port.WaitFor(5);
    ASSERT_GE(frames.size(), 5u);
    size_t soonAfterStall = 0;
    for (size_t i = 2; i < frames.size(); ++i)
        if (frames[i].arrivedAt < stallEnded + 15'000'000) ++soonAfterStall;
    EXPECT_LE(soonAfterStall, 2u);
    EXPECT_GE(frames[2].timestamp - frames[1].timestamp, 4 * kPeriodTicks);
    for (size_t i = 1; i < frames.size(); ++i) {
        EXPECT_EQ((frames[i].timestamp - frames[0].timestamp) % kPeriodTicks, 0);
    }
}

// A port may disconnect its mixer from inside its own callback: the mixer calls it outside its
// locks, so neither the mixing thread nor the main thread hangs, and nothing more is delivered.
TEST_F(AudioGraphTest, APortMayDisconnectItsMixerFromItsCallback) {
    RecordingPort port;
    AudioNode* mixer = graph.CreateMixerNode();
    AudioNode* output = graph.CreateOutputNode(&port);
    std::atomic<int> calls{0};
    port.onFrame = [&] {
        if (calls++ == 0) graph.Disconnect(mixer, output);
    };
    ASSERT_TRUE(graph.Connect(mixer, output));
    ASSERT_EQ(port.WaitFor(1).size(), 1u) << "the callback that disconnected returned";
    EXPECT_EQ(Mixer(mixer)->GetOutput(), nullptr);
    std::this_thread::sleep_for(120ms);
    EXPECT_EQ(port.Count(), 1u);
    EXPECT_EQ(calls.load(), 1);

    // Connected again, it delivers again.
    ASSERT_TRUE(graph.Connect(mixer, output));
    EXPECT_GE(port.WaitFor(2).size(), 2u);
}

// Disconnecting from another thread waits for a delivery in progress: once it returns the port
// may go.
TEST_F(AudioGraphTest, DisconnectingWaitsForTheDeliveryInProgress) {
    RecordingPort port;
    AudioNode* mixer = graph.CreateMixerNode();
    AudioNode* output = graph.CreateOutputNode(&port);
    std::mutex gateMutex;
    std::condition_variable gateChanged;
    bool entered = false, open = false;
    port.onFrame = [&] {
        std::unique_lock<std::mutex> lock(gateMutex);
        entered = true;
        gateChanged.notify_all();
        gateChanged.wait(lock, [&] { return open; });
    };
    ASSERT_TRUE(graph.Connect(mixer, output));
    {
        std::unique_lock<std::mutex> lock(gateMutex);
        ASSERT_TRUE(gateChanged.wait_for(lock, 20s, [&] { return entered; }));
    }
    std::atomic<bool> returned{false};
    std::thread disconnecting([&] {
        graph.Disconnect(mixer, output);
        returned = true;
    });
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(returned.load()) << "the callback is still running";
    {
        std::lock_guard<std::mutex> lock(gateMutex);
        open = true;
    }
    gateChanged.notify_all();
    disconnecting.join();
    EXPECT_TRUE(returned.load());
    EXPECT_EQ(Mixer(mixer)->GetOutput(), nullptr);
}

TEST_F(AudioGraphTest, MixerStopsAndStartsAgain) {
    RecordingPort port;
    AudioNode* handle = graph.CreateMixerNode();
    AudioMixerNode* mixer = Mixer(handle);
    EXPECT_TRUE(mixer->IsRunning());
    mixer->Stop();
    EXPECT_FALSE(mixer->IsRunning());
    ASSERT_TRUE(graph.Connect(handle, graph.CreateOutputNode(&port)));
    std::this_thread::sleep_for(80ms);
    EXPECT_EQ(port.Count(), 0u);
    mixer->Start();
    EXPECT_GE(port.WaitFor(1).size(), 1u);
}

}  // namespace
}  // namespace lorimo::platform
