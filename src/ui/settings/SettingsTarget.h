#pragma once
// Whatever the user settings change joins the settings window as a target: the main window
// (the free hazard class), the yearly grid, the quarterly grid. Each target takes its own half.
#include "UserSettings.h"

class SettingsTarget {
public:
    virtual ~SettingsTarget() = default;
    virtual void applySettings(const UserSettings &settings) = 0;
};
