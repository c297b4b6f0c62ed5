#pragma once

// The login manager as the shell uses it: whether a user counts as logged in, the stored account,
// resuming the session at launch, logging out, and the observers told of each change (on the main
// queue).

#include <memory>
#include <optional>
#include <string>

#include "app/ui/MulticastDelegate.h"

namespace lorimo::account {

enum class UserAccountUpdateChannel { staff, publicChannel };

struct UserAccount {
    std::string id;
    std::string name;
    std::optional<UserAccountUpdateChannel> updateChannel;
};

class LoginManagerDelegate {
public:
    virtual ~LoginManagerDelegate() = default;
    virtual void loginManagerUserDidLogIn() = 0;
    virtual void loginManagerUserDidLogOut() = 0;
    virtual void loginManagerAccountDidChange(const std::optional<UserAccount>& account) = 0;
};

class LoginManagerProtocol {
public:
    virtual ~LoginManagerProtocol() = default;
    virtual bool isLoggedIn() const = 0;
    virtual std::optional<UserAccount> account() const = 0;
    // At launch: picks up a stored session, telling the observers when it does.
    virtual void resumeSession() = 0;
    // Ends the session and tells the observers.
    virtual void logout() = 0;
    virtual ui::MulticastDelegate<LoginManagerDelegate>& multicastDelegate() = 0;
};

}  // namespace lorimo::account
