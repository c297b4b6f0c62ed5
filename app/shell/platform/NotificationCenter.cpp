#include "app/shell/platform/NotificationCenter.h"

#include <algorithm>
#include <atomic>

namespace lorimo::shell {

struct NotificationObserverToken::Entry {
    std::string name;
    const void* sender = nullptr;
    NotificationCenter::Block block;
    std::atomic<bool> removed{false};
};

NotificationObserverToken::~NotificationObserverToken() {
    entry_->removed = true;
    if (auto center = center_.lock()) center->remove(entry_);
}

std::shared_ptr<NotificationCenter> NotificationCenter::defaultCenter() {
    static const std::shared_ptr<NotificationCenter> center = create();
    return center;
}

std::shared_ptr<NotificationCenter> NotificationCenter::create() {
    return std::shared_ptr<NotificationCenter>(new NotificationCenter);
}

std::shared_ptr<NotificationObserverToken> NotificationCenter::addObserver(const std::string& name, const void* sender,
                                                                           Block block) {
    auto entry = std::make_shared<NotificationObserverToken::Entry>();
    entry->name = name;
    entry->sender = sender;
    entry->block = std::move(block);
    {
        std::lock_guard lock(mutex_);
        entries_.push_back(entry);
    }
    return std::shared_ptr<NotificationObserverToken>(new NotificationObserverToken(weak_from_this(), entry));
}

void NotificationCenter::removeObserver(const std::shared_ptr<NotificationObserverToken>& token) {
    if (!token) return;
    token->entry_->removed = true;
    remove(token->entry_);
}

void NotificationCenter::remove(const std::shared_ptr<NotificationObserverToken::Entry>& entry) {
    std::lock_guard lock(mutex_);
    std::erase(entries_, entry);
}

void NotificationCenter::post(const Notification& notification) {
    std::vector<std::shared_ptr<NotificationObserverToken::Entry>> matching;
    {
        std::lock_guard lock(mutex_);
        for (const auto& entry : entries_)
            if (entry->name == notification.name && (!entry->sender || entry->sender == notification.object))
                matching.push_back(entry);
    }
    // Outside the lock: an observer may post, observe or stop observing from its callback.
    for (const auto& entry : matching)
        if (!entry->removed && entry->block) entry->block(notification);
}

std::size_t NotificationCenter::observerCount() const {
    std::lock_guard lock(mutex_);
    return entries_.size();
}

}  // namespace lorimo::shell
