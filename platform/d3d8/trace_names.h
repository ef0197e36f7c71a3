// How a call trace spells render states, stage-0 states and formats: the platform name
// without its prefix, or the number for states without a name.
// Depends on platform/d3d8/d3d8.h.
#pragma once

#include <string>

#include "platform/d3d8/d3d8.h"

std::string RenderStateName(DWORD state);
std::string StageStateName(DWORD state);
std::string FormatName(D3DFORMAT format);
// Reverse look-ups; numbers (decimal or 0x hexadecimal) are accepted as names too.
// -1 when unknown.
long RenderStateFromName(const std::string& name);
long StageStateFromName(const std::string& name);
long FormatFromName(const std::string& name);

// Parses a trace integer: decimal, or hexadecimal after 0x. False on anything else.
bool ParseTraceUint(const std::string& text, DWORD& value);
