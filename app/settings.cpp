/*
 * Definitions of the shared settings record and the key table, all keys up.
 */
#include "app/settings.h"

DemoSettingsRecord DemoSettings;
BYTE KeyState[256] = {};
