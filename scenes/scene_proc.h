// A scene is one procedure taking a command code; the timeline sends it these commands.
#pragma once

#include <cstdint>

enum SceneCommand : std::int32_t {
  SceneInit = 1,      // once per timeline row, after the assets are loaded
  SceneShutdown = 2,  // once per timeline row, after the music stopped
  SceneRender = 3,    // each frame the row's interval holds SongPos
  SceneUpdate = 4,    // once per elapsed millisecond, to rows that rendered last frame
};

using SceneProc = void (*)(std::int32_t command);
