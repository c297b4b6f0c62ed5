#include "engine/editor/model/ModelChangelist.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "foundation/testing/LogCapture.h"

namespace lorimo::nimbo::internal {
namespace {

// Sorted copies, since the change list keeps no order within its vectors.
std::vector<TopicId> Sorted(std::vector<TopicId> ids) {
    std::sort(ids.begin(), ids.end());
    return ids;
}

std::vector<std::string> Modified(const JModelChangelist& changes) {
    std::vector<std::string> out;
    for (const JSlideChange& c : changes.modified)
        out.push_back(std::to_string(c.id) + (c.visualChanged ? "v" : "") + (c.textChanged ? "t" : ""));
    std::sort(out.begin(), out.end());
    return out;
}

class ChangelistTest : public ::testing::Test {
protected:
    JDocument doc;
    std::map<TopicId, JSlideModel*> slides;

    JSlideModel* Slide(TopicId id) {
        auto& slot = slides[id];
        if (!slot)
            slot = CreateModelObject<JSlideModel>(doc.GetHistory(), doc.GetContext(), id);
        return slot;
    }

    // One notification per word: "+3" inserted, "-3" removed, "v3" visual, "t3" text, "o3" reordered,
    // "T" template, "B" brand kit.
    void Play(JModelChangelistBuilder& builder, const std::vector<std::string>& script) {
        for (const std::string& word : script) {
            const TopicId id = word.size() > 1 ? std::stoi(word.substr(1)) : 0;
            switch (word[0]) {
            case '+': builder.OnSlideInserted(Slide(id)); break;
            case '-': builder.OnSlideRemoved(Slide(id)); break;
            case 'v': builder.OnSlideVisualChanged(Slide(id)); break;
            case 't': builder.OnSlideTextChanged(Slide(id)); break;
            case 'o': builder.OnSlidesReordered(Slide(id)); break;
            case 'T': builder.OnTemplateChanged(); break;
            case 'B': builder.OnBrandKitChanged(); break;
            default: FAIL() << word;
            }
        }
    }
};

TEST_F(ChangelistTest, NotificationSequences) {
    struct Case {
        const char* what;
        std::vector<std::string> script;
        std::vector<TopicId> inserted;
        std::vector<TopicId> removed;
        std::vector<std::string> modified;
        bool order;
        bool templ;
        bool brandKit;
        std::vector<std::string> errors;
    };
    const std::vector<Case> cases = {
        {"nothing", {}, {}, {}, {}, false, false, false, {}},
        {"insert then remove reports nothing", {"+1", "-1"}, {}, {}, {}, false, false, false, {}},
        {"remove then insert is a move", {"-1", "+1", "t1"}, {}, {}, {"1t"}, true, false, false, {}},
        {"an edit of an inserted slide is only the insertion", {"+2", "t2", "v2"}, {2}, {}, {}, true, false, false, {}},
        {"visual of an existing slide", {"v4"}, {}, {}, {"4v"}, false, false, false, {}},
        {"double remove", {"-5", "-5"}, {}, {5}, {}, true, false, false, {"JModelChangelistBuilder: invalid remove"}},
        {"double insert", {"+6", "+6"}, {6}, {}, {}, true, false, false, {"JModelChangelistBuilder: invalid insert"}},
        {"insert of a moved slide", {"-6", "+6", "+6"}, {}, {}, {}, true, false, false,
         {"JModelChangelistBuilder: invalid insert"}},
        {"inserted, removed, inserted again", {"+7", "-7", "+7"}, {7}, {}, {}, true, false, false, {}},
        {"edited then removed", {"v8", "-8"}, {}, {8}, {}, true, false, false, {}},
        {"reorder within the list", {"o9"}, {}, {}, {}, true, false, false, {}},
        {"template then brand kit", {"T", "B"}, {}, {}, {}, false, true, true, {}},
        {"several slides", {"+1", "-2", "v3", "t3", "t4"}, {1}, {2}, {"3vt", "4t"}, true, false, false, {}},
    };
    for (const Case& c : cases) {
        JModelChangelistBuilder builder;
        test::LogCapture log;
        Play(builder, c.script);
        const JModelChangelist changes = builder.TakeChangelist();
        EXPECT_EQ(Sorted(changes.inserted), c.inserted) << c.what;
        EXPECT_EQ(Sorted(changes.removed), c.removed) << c.what;
        EXPECT_EQ(Modified(changes), c.modified) << c.what;
        EXPECT_EQ(changes.slideOrderChanged, c.order) << c.what;
        EXPECT_EQ(changes.templateChanged, c.templ) << c.what;
        EXPECT_EQ(changes.brandKitChanged, c.brandKit) << c.what;
        EXPECT_EQ(log.Messages(), c.errors) << c.what;
        // A second take right after is empty.
        EXPECT_TRUE(builder.TakeChangelist().IsEmpty()) << c.what;
    }
}

TEST_F(ChangelistTest, ResetForgetsEverythingGathered) {
    JModelChangelistBuilder builder;
    Play(builder, {"+1", "-2", "v3", "o4", "T", "B"});
    builder.Reset();
    EXPECT_TRUE(builder.TakeChangelist().IsEmpty());
    // Entries are gone too: removing slide 2 again is a first removal, not an error.
    test::LogCapture log;
    Play(builder, {"-2"});
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(builder.TakeChangelist().removed, std::vector<TopicId>{2});
}

}  // namespace
}  // namespace lorimo::nimbo::internal
