#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/CallbackList.h"
#include "engine/render/images/ImageResourceManager.h"

namespace lorimo::render {
namespace {

// A resource whose state the test drives.
class TestResource final : public ImageResourceImpl {
public:
    explicit TestResource(std::vector<std::string>* events = nullptr, std::string tag = {})
        : ImageResourceImpl(ImageResourceKind::GIF), handle_(this), events_(events), tag_(std::move(tag)) {}
    ~TestResource() override {
        if (events_) events_->push_back("delete " + tag_);
    }
    void Suspend() override {
        if (events_) events_->push_back("suspend " + tag_);
    }
    void Resume() override {
        if (events_) events_->push_back("resume " + tag_);
    }
    ImageResource* GetImageResource() override { return &handle_; }
    TSize<int> GetSize() override { return {3, 4}; }

private:
    ImageResource handle_;
    std::vector<std::string>* events_;
    std::string tag_;
};

// The when-loaded rules, one row per situation: the calls the callbacks see, in order.
TEST(ImageResource, WhenLoadedRules) {
    struct Case {
        const char* name;
        void (*run)(TestResource& r, std::vector<std::string>& calls);
        std::vector<std::string> expected;
    };
    auto cb = [](std::vector<std::string>& calls, std::string tag) {
        return [&calls, tag](bool ok) { calls.push_back(tag + (ok ? ":true" : ":false")); };
    };
    static decltype(cb)* make = nullptr;
    make = &cb;
    const std::vector<Case> cases = {
        {"ready resource calls at once and answers no id",
         [](TestResource& r, std::vector<std::string>& calls) {
             r.SetState(ImageResourceState::Ready);
             const ObjectId id = r.GetImageResource()->WhenLoaded((*make)(calls, "a"));
             calls.push_back(id.IsValid() ? "id" : "no id");
             r.GetImageResource()->RemoveLoadCallback(id);
         },
         {"a:true", "no id"}},
        {"failed resource calls at once with false",
         [](TestResource& r, std::vector<std::string>& calls) {
             r.SetState(ImageResourceState::Failed);
             r.GetImageResource()->WhenLoaded((*make)(calls, "a"));
         },
         {"a:false"}},
        {"waiting callbacks run once in registration order, later ones at once",
         [](TestResource& r, std::vector<std::string>& calls) {
             r.SetState(ImageResourceState::Loading);
             r.GetImageResource()->WhenLoaded((*make)(calls, "a"));
             r.GetImageResource()->WhenLoaded((*make)(calls, "b"));
             r.SetState(ImageResourceState::Ready);
             r.SetState(ImageResourceState::Ready);
             r.GetImageResource()->WhenLoaded((*make)(calls, "c"));
         },
         {"a:true", "b:true", "c:true"}},
        {"a removed callback is not called; removing twice is harmless",
         [](TestResource& r, std::vector<std::string>& calls) {
             const ObjectId a = r.GetImageResource()->WhenLoaded((*make)(calls, "a"));
             r.GetImageResource()->WhenLoaded((*make)(calls, "b"));
             r.GetImageResource()->RemoveLoadCallback(a);
             r.GetImageResource()->RemoveLoadCallback(a);
             r.GetImageResource()->RemoveLoadCallback(ObjectId());
             r.SetState(ImageResourceState::Failed);
         },
         {"b:false"}},
        {"a callback removing a later one during notification stops it",
         [](TestResource& r, std::vector<std::string>& calls) {
             static ObjectId later;
             r.GetImageResource()->WhenLoaded([&r, &calls](bool) {
                 calls.push_back("first");
                 r.GetImageResource()->RemoveLoadCallback(later);
             });
             later = r.GetImageResource()->WhenLoaded((*make)(calls, "later"));
             r.SetState(ImageResourceState::Ready);
         },
         {"first"}},
        {"a callback registering another sees the final state",
         [](TestResource& r, std::vector<std::string>& calls) {
             r.GetImageResource()->WhenLoaded([&r, &calls](bool) {
                 calls.push_back("outer");
                 r.GetImageResource()->WhenLoaded((*make)(calls, "inner"));
             });
             r.SetState(ImageResourceState::Ready);
         },
         {"outer", "inner:true"}},
        {"a reload after suspend tells only callbacks registered since",
         [](TestResource& r, std::vector<std::string>& calls) {
             r.GetImageResource()->WhenLoaded((*make)(calls, "a"));
             r.SetState(ImageResourceState::Ready);
             r.SetState(ImageResourceState::Loading);
             r.GetImageResource()->WhenLoaded((*make)(calls, "b"));
             r.SetState(ImageResourceState::Ready);
         },
         {"a:true", "b:true"}},
        {"Loading notifies nobody",
         [](TestResource& r, std::vector<std::string>& calls) {
             r.GetImageResource()->WhenLoaded((*make)(calls, "a"));
             r.SetState(ImageResourceState::Loading);
         },
         {}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> calls;
        TestResource resource;
        c.run(resource, calls);
        EXPECT_EQ(calls, c.expected) << c.name;
    }
}

TEST(CallbackList, IdsCarryTheListNumberAndASequence) {
    CallbackList<int> list;
    const ObjectId a = list.Add([](int) {});
    const ObjectId b = list.Add(nullptr);
    EXPECT_EQ(a.high, 1u);
    EXPECT_EQ(b.high, 2u) << "an empty callback still takes an id";
    EXPECT_EQ(a.low, b.low);
    EXPECT_EQ(list.Size(), 1u) << "but is not stored";
    CallbackList<int> other;
    EXPECT_NE(other.Add([](int) {}).low, a.low);
}

TEST(ImageResourceManager, OwnsResourcesInCreationOrder) {
    std::vector<std::string> events;
    ImageResourceManager manager;
    for (const char* tag : {"a", "b", "c"}) manager.Adopt(std::make_unique<TestResource>(&events, tag));
    manager.SuspendAll();
    manager.ResumeAll();
    EXPECT_EQ(events, (std::vector<std::string>{"suspend a", "suspend b", "suspend c", "resume a", "resume b",
                                                "resume c"}));
    events.clear();

    // An owning handle releases through the manager; a pending callback is dropped uncalled.
    {
        UniqueImageResource handle(manager.Adopt(std::make_unique<TestResource>(&events, "d")),
                                   ImageResourceDeleter{&manager});
        bool called = false;
        handle->WhenLoaded([&](bool) { called = true; });
        EXPECT_EQ(handle->GetSize(), (TSize<int>{3, 4}));
        EXPECT_EQ(manager.GetResourceCount(), 4u);
        handle.reset();
        EXPECT_FALSE(called);
    }
    EXPECT_EQ(events, (std::vector<std::string>{"delete d"}));
    events.clear();
    manager.ReleaseAll();
    EXPECT_EQ(events, (std::vector<std::string>{"delete a", "delete b", "delete c"}));
    EXPECT_EQ(manager.GetResourceCount(), 0u);
}

}  // namespace
}  // namespace lorimo::render
