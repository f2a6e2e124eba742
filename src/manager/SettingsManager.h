#pragma once

// The settings store lives with the configuration, which reads it too; the managers
// and everything above them reach it by this name.
#include "configurations/SettingsManager.h"
