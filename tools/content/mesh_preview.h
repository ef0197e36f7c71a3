// Preview renders of the show's meshes, each alone (or with the parts it is always drawn
// with) from the camera of the scene that shows it, lit plainly so that its shape reads,
// and textured from the banks as the show textures it. Needs the banks loaded.
#pragma once

#include <string>
#include <vector>

#include "tools/content/image.h"

namespace content {

struct PreviewShot {
  std::string label;
  Image picture;  // the 640x360 band
};

// Renders every shot on the current Device.
std::vector<PreviewShot> RenderMeshPreviews();

}  // namespace content
