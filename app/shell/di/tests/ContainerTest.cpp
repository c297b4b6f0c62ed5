#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/shell/di/Assembler.h"
#include "app/shell/di/Container.h"

namespace lorimo::shell {
namespace {

struct Counter {
    static inline int made = 0;
    Counter() { ++made; }
};
struct Session : Counter {};
struct Service : Counter {};
struct Graph : Counter {};
struct Transient : Counter {};
// A module part that takes two collaborators; with a graph-scoped dependency both hold the same one.
struct Part {
    std::shared_ptr<Graph> left, right;
    std::shared_ptr<Service> service;
};

struct LoginManagerProtocol {
    virtual ~LoginManagerProtocol() = default;
};
struct UserAccountProvider {
    virtual ~UserAccountProvider() = default;
};
struct LoginManager : LoginManagerProtocol, UserAccountProvider {};

struct Router {
    std::string type;
    int privacy = 0;
    std::string title;
};

Container& sample(Container& c) {
    c.registerFactory<Service>([](Resolver&) { return std::make_shared<Service>(); })
        .inObjectScope(ObjectScope::container);
    c.registerFactory<Graph>([](Resolver&) { return std::make_shared<Graph>(); });
    c.registerFactory<Transient>([](Resolver&) { return std::make_shared<Transient>(); })
        .inObjectScope(ObjectScope::transient);
    c.registerFactory<Part>([](Resolver& r) {
        auto part = std::make_shared<Part>();
        part->left = r.resolve<Graph>();
        part->right = r.resolve<Graph>();
        part->service = r.resolve<Service>();
        return part;
    });
    return c;
}

TEST(ContainerTest, ScopesDecideWhenInstancesAreShared) {
    Container c;
    sample(c);
    // Container scope: one instance, whether first made inside another factory or not.
    auto part = c.resolve<Part>();
    EXPECT_EQ(c.resolve<Service>(), part->service);
    EXPECT_EQ(c.resolve<Service>(), c.resolve<Service>());
    // Graph scope: shared inside one resolution, new in the next.
    EXPECT_EQ(part->left, part->right);
    auto other = c.resolve<Part>();
    EXPECT_NE(other->left, part->left);
    EXPECT_NE(c.resolve<Graph>(), c.resolve<Graph>());
    // Transient: new every time.
    EXPECT_NE(c.resolve<Transient>(), c.resolve<Transient>());
}

TEST(ContainerTest, ContainerScopedInstancesStayWhileGraphOnesGoWithTheirCaller) {
    Container c;
    sample(c);
    std::weak_ptr<Service> service = c.resolve<Service>();
    std::weak_ptr<Graph> graph = c.resolve<Graph>();
    EXPECT_FALSE(service.expired());
    EXPECT_TRUE(graph.expired());
}

TEST(ContainerTest, NamesAndArgumentTypesArePartOfTheKey) {
    Container c;
    c.registerNamed<std::string>("cookieStorage", [](Resolver&) { return std::make_shared<std::string>("named"); });
    c.registerFactory<std::string>([](Resolver&) { return std::make_shared<std::string>("plain"); });
    c.registerFactory<Router, std::string, int, std::string>([](Resolver&, std::string type, int privacy, std::string title) {
        return std::make_shared<Router>(Router{type, privacy, title});
    });
    c.registerFactory<Router, std::string>([](Resolver&, std::string type) {
        return std::make_shared<Router>(Router{"one:" + type, 0, {}});
    });
    EXPECT_EQ(*c.resolveNamed<std::string>("cookieStorage"), "named");
    EXPECT_EQ(*c.resolve<std::string>(), "plain");
    EXPECT_TRUE(c.hasRegistration<std::string>("cookieStorage"));
    EXPECT_FALSE(c.hasRegistration<std::string>("CookieStorage"));

    auto router = c.resolve<Router>(std::string("video"), 2, std::string("Quarterly"));
    EXPECT_EQ(router->type, "video");
    EXPECT_EQ(router->privacy, 2);
    EXPECT_EQ(router->title, "Quarterly");
    EXPECT_EQ(c.resolve<Router>(std::string("x"))->type, "one:x");
    // A const char* argument is a different type from std::string: no registration.
    EXPECT_FALSE((c.hasRegistration<Router, const char*>()));
    EXPECT_FALSE(c.hasRegistration<Router>());
}

TEST(ContainerTest, FiveArgumentsReachTheFactoryInOrder) {
    Container c;
    c.registerFactory<std::string, int, char, std::string, double, bool>(
        [](Resolver&, int a, char b, std::string c2, double d, bool e) {
            return std::make_shared<std::string>(std::to_string(a) + b + c2 + std::to_string(int(d)) + (e ? "T" : "F"));
        });
    EXPECT_EQ(*c.resolve<std::string>(1, 'b', std::string("c"), 4.0, true), "1bc4T");
}

TEST(ContainerTest, ASecondInterfaceAnswersWithTheSameInstance) {
    Container c;
    c.registerFactory<LoginManager>([](Resolver&) { return std::make_shared<LoginManager>(); })
        .inObjectScope(ObjectScope::container)
        .implements<LoginManagerProtocol>()
        .implements<UserAccountProvider>();
    auto manager = c.resolve<LoginManager>();
    std::shared_ptr<LoginManagerProtocol> asProtocol = manager;
    std::shared_ptr<UserAccountProvider> asProvider = manager;
    EXPECT_EQ(c.resolve<LoginManagerProtocol>(), asProtocol);
    // The second base sits at another address inside the object: the cast must adjust for it.
    EXPECT_EQ(c.resolve<UserAccountProvider>(), asProvider);
    EXPECT_EQ(c.resolve<UserAccountProvider>().get(), static_cast<UserAccountProvider*>(manager.get()));
}

TEST(ContainerTest, ASecondInterfaceOfAGraphRegistrationSharesTheGraph) {
    Container c;
    c.registerFactory<LoginManager>([](Resolver&) { return std::make_shared<LoginManager>(); })
        .implements<LoginManagerProtocol>();
    struct Both {
        std::shared_ptr<LoginManager> a;
        std::shared_ptr<LoginManagerProtocol> b;
    };
    c.registerFactory<Both>([](Resolver& r) {
        return std::make_shared<Both>(Both{r.resolve<LoginManager>(), r.resolve<LoginManagerProtocol>()});
    });
    auto both = c.resolve<Both>();
    EXPECT_EQ(std::shared_ptr<LoginManagerProtocol>(both->a), both->b);
}

TEST(ContainerTest, ALaterRegistrationReplacesAnEarlierOne) {
    Container c;
    c.registerFactory<std::string>([](Resolver&) { return std::make_shared<std::string>("old"); });
    c.registerFactory<std::string>([](Resolver&) { return std::make_shared<std::string>("new"); });
    EXPECT_EQ(*c.resolve<std::string>(), "new");
}

struct Assembled : Assembly {
    std::vector<std::string>* log;
    std::string name;
    Assembled(std::vector<std::string>* l, std::string n) : log(l), name(std::move(n)) {}
    void assemble(Container& c) override {
        log->push_back("assemble " + name);
        c.registerNamed<std::string>(name, [n = name](Resolver&) { return std::make_shared<std::string>(n); });
    }
    void loaded(Container&) override { log->push_back("loaded " + name); }
};

TEST(AssemblerTest, AssembliesRegisterInListOrderThenLoad) {
    std::vector<std::string> log;
    std::vector<std::unique_ptr<Assembly>> list;
    list.push_back(std::make_unique<Assembled>(&log, "first"));
    list.push_back(std::make_unique<Assembled>(&log, "second"));
    auto dependencies = std::make_shared<AppDependencies>(std::move(list));
    dependencies->assembler().apply(std::make_unique<Assembled>(&log, "late"));
    EXPECT_EQ(log, (std::vector<std::string>{"assemble first", "assemble second", "loaded first", "loaded second",
                                             "assemble late", "loaded late"}));
    setSharedDependencies(dependencies);
    EXPECT_EQ(*sharedDependencies().assembler().resolver().resolveNamed<std::string>("late"), "late");
    setSharedDependencies(nullptr);
}

using ContainerDeathTest = ::testing::Test;

TEST_F(ContainerDeathTest, AMissingRegistrationStopsTheProcess) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Container c;
    sample(c);
    EXPECT_DEATH(c.resolve<Router>(), "no registration for lorimo::shell::.*Router");
    EXPECT_DEATH(c.resolveNamed<Service>("other"), "Service named \"other\"");
    EXPECT_DEATH(c.resolve<Service>(3), "with arguments \\(int\\)");
}

TEST_F(ContainerDeathTest, ACircularGraphAndAnAbsentContainerStopTheProcess) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Container c;
    c.registerFactory<Graph>([](Resolver& r) {
        r.resolve<Graph>();
        return std::make_shared<Graph>();
    });
    EXPECT_DEATH(c.resolve<Graph>(), "circular dependency");
    EXPECT_DEATH(sharedDependencies(), "before the application delegate built it");
}

}  // namespace
}  // namespace lorimo::shell
