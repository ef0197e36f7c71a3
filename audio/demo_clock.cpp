/*
 * Holds the single zeroed clock record that the frame loop and scenes share.
 */
#include "audio/demo_clock.h"

DemoClockRecord DemoClock{};
