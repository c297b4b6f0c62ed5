#include "engine/viewer/sound/AudioManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "foundation/testing/LogCapture.h"

namespace lorimo::common {
namespace {

using platform::AudioNode;

// A graph that only writes down connections, by node name.
class RecordingGraph final : public platform::AudioGraph {
public:
    explicit RecordingGraph(bool withOutput) : withOutput_(withOutput) {}
    bool Init() override { return true; }
    void Shutdown() override {}
    AudioNode* GetOutputDeviceNode() override { return withOutput_ ? &output : nullptr; }
    bool Connect(AudioNode* from, AudioNode* to) override {
        log.push_back("+" + Name(from) + ">" + Name(to));
        return true;
    }
    void Disconnect(AudioNode* from, AudioNode* to) override { log.push_back("-" + Name(from) + ">" + Name(to)); }

    std::string Name(AudioNode* node) const {
        if (node == &output) return "out";
        auto it = names.find(node);
        return it == names.end() ? "?" : it->second;
    }

    AudioNode output;
    std::map<AudioNode*, std::string> names;
    std::vector<std::string> log;

private:
    bool withOutput_;
};

class AudioManagerTest : public ::testing::Test {
protected:
    AudioNode mic, video, rec, rec2;
    RecordingGraph graph{true};
    AudioManager manager;
    void SetUp() override {
        graph.names = {{&mic, "mic"}, {&video, "video"}, {&rec, "rec"}, {&rec2, "rec2"}};
        manager.Init(&graph);
    }
    using Log = std::vector<std::string>;
};

TEST_F(AudioManagerTest, SourcesFollowTheOutputAndTheRecordingNode) {
    manager.AddSource(&mic, false);
    EXPECT_EQ(graph.log, Log{}) << "a silent source before any recording connects nothing";
    manager.AddSource(&video, true);
    EXPECT_EQ(graph.log, Log{"+video>out"});

    graph.log.clear();
    manager.SetRecordingNode(&rec);
    EXPECT_EQ(graph.log.size(), 2u);
    EXPECT_NE(std::find(graph.log.begin(), graph.log.end(), "+mic>rec"), graph.log.end());
    EXPECT_NE(std::find(graph.log.begin(), graph.log.end(), "+video>rec"), graph.log.end());

    graph.log.clear();
    manager.SetRecordingNode(&rec);
    EXPECT_EQ(graph.log, Log{}) << "the same node again changes nothing";

    manager.SetRecordingNode(&rec2);
    EXPECT_EQ(graph.log.size(), 4u);
    EXPECT_EQ(graph.log[0].substr(0, 1), "-");
    EXPECT_EQ(graph.log[3].substr(0, 1), "+");

    graph.log.clear();
    manager.SetRecordingNode(nullptr);
    EXPECT_EQ(graph.log.size(), 2u);
    for (const std::string& line : graph.log) EXPECT_EQ(line.substr(line.size() - 5), ">rec2") << line;
    EXPECT_EQ(manager.GetRecordingNode(), nullptr);
}

TEST_F(AudioManagerTest, AddingAKnownSourceKeepsItsFirstFlagAndRemovingUndoesBothRoutes) {
    manager.SetRecordingNode(&rec);
    manager.AddSource(&video, true);
    manager.AddSource(&video, false);  // connections are made again, the flag stays true
    EXPECT_EQ(graph.log, (Log{"+video>out", "+video>rec", "+video>rec"}));

    graph.log.clear();
    manager.RemoveSource(&video);
    EXPECT_EQ(graph.log, (Log{"-video>out", "-video>rec"}));
    graph.log.clear();
    manager.RemoveSource(&video);
    manager.RemoveSource(&mic);
    EXPECT_EQ(graph.log, Log{}) << "unknown sources change nothing";
}

TEST_F(AudioManagerTest, ShutdownDisconnectsEverythingAndForgetsIt) {
    manager.AddSource(&mic, false);
    manager.SetRecordingNode(&rec);
    graph.log.clear();
    manager.Shutdown();
    EXPECT_EQ(graph.log, Log{"-mic>rec"});
    EXPECT_FALSE(manager.HasSource(&mic));
    EXPECT_EQ(manager.GetOutputNode(), nullptr);
    EXPECT_EQ(manager.GetRecordingNode(), nullptr);
}

TEST(AudioManagerWithoutOutput, LogsAndNeverConnectsToAnOutput) {
    test::LogCapture log;
    RecordingGraph graph(false);
    AudioNode source;
    graph.names = {{&source, "source"}};
    AudioManager manager;
    manager.Init(&graph);
    EXPECT_TRUE(log.Contains("ERROR AudioManager::Init(): failed to create output device node."));
    manager.AddSource(&source, true);
    EXPECT_TRUE(graph.log.empty());
}

}  // namespace
}  // namespace lorimo::common
