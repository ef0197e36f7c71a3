// Stand-ins for the scenes and the banks: each writes its calls into the shared call log
// ("SpeederTunnel init", "LoadTextureBank", ...), so a test sees the runtime's order.
#pragma once

#include "tests/gfx/fake_direct3d.h"

struct FakeBanks {
  bool texturesLoad = true;
  bool meshesLoad = true;
  bool matrixStackMade = true;
};
extern FakeBanks Banks;

// Names the scene procedure of a timeline row logs under.
const char* SceneName(int row);
