#pragma once
// Turns Up into a flight to the object one level above what is focused (or, during a flight,
// back to where a flight into a child started), and drops it when there is nothing above.

#include "engine/viewer/navigation/NavCommand.h"

namespace lorimo::viewer::vemba {

class INavigationController;

class UpNavigator final : public NavCmdPreprocessor {
public:
    explicit UpNavigator(INavigationController* controller) : navigationController_(controller) {}
    NavCommand Process(const NavCommand& command) override;
    std::string GetName() const override { return "UpNavigator"; }

private:
    INavigationController* navigationController_;
};

}  // namespace lorimo::viewer::vemba
