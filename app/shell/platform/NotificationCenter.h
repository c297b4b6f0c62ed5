#pragma once

// Named notifications within the process: observers register a callback for a name (and, when
// they care, for one sender) and keep the token they get; a post calls every matching observer
// synchronously on the posting thread, in the order they registered. Dropping the token (or
// removeObserver) ends the observation, also during a post that has not reached it yet.

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace lorimo::shell {

struct Notification {
    std::string name;
    const void* object = nullptr;  // the sender, or null
    std::map<std::string, std::any> userInfo;
};

class NotificationCenter;

// Keeps an observation alive; destroying it removes the observer.
class NotificationObserverToken {
public:
    ~NotificationObserverToken();
    NotificationObserverToken(const NotificationObserverToken&) = delete;
    NotificationObserverToken& operator=(const NotificationObserverToken&) = delete;

private:
    friend class NotificationCenter;
    struct Entry;
    NotificationObserverToken(std::weak_ptr<NotificationCenter> center, std::shared_ptr<Entry> entry)
        : center_(std::move(center)), entry_(std::move(entry)) {}
    std::weak_ptr<NotificationCenter> center_;
    std::shared_ptr<Entry> entry_;
};

class NotificationCenter : public std::enable_shared_from_this<NotificationCenter> {
public:
    using Block = std::function<void(const Notification&)>;

    // The process's default centre.
    static std::shared_ptr<NotificationCenter> defaultCenter();
    static std::shared_ptr<NotificationCenter> create();

    // Observes notifications of the name; with a sender, only those posted by it.
    [[nodiscard]] std::shared_ptr<NotificationObserverToken> addObserver(const std::string& name, const void* sender,
                                                                         Block block);
    void removeObserver(const std::shared_ptr<NotificationObserverToken>& token);
    void post(const Notification& notification);
    void post(const std::string& name, const void* sender = nullptr) { post(Notification{name, sender, {}}); }

    std::size_t observerCount() const;

private:
    NotificationCenter() = default;
    friend class NotificationObserverToken;
    void remove(const std::shared_ptr<NotificationObserverToken::Entry>& entry);

    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<NotificationObserverToken::Entry>> entries_;
};

}  // namespace lorimo::shell
