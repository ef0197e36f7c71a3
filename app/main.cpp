// The show's program: run from its folder, beside Kelvarin.mp3, data and 3d/.
#include "app/demo_main.h"
#include "app/gpu_device.h"
#include "app/show_options.h"
#include "platform/win32/win32.h"
#include "res/show_resources.h"
#include "tools/cli/standard_options.h"

namespace {

constexpr ProgramText kProgram{
    "kelvarin",
    "usage: kelvarin [--renderer auto|gpu|software] [--msaa N]\n"
    "Plays the show after its setup dialog. Run it from the folder that holds Kelvarin.mp3,\n"
    "data and 3d/.\n"
    "  --renderer auto      the HAL device draws on the graphics processor where OpenGL 3.3\n"
    "                       runs on one, else with the fast software rasterizer (default)\n"
    "  --renderer gpu       on the GPU path even where OpenGL runs on the CPU (llvmpipe)\n"
    "  --renderer software  with the fast software rasterizer\n"
    "  --msaa N             samples a pixel on the GPU path: 1 (off), 2, 4 (default), 8 or\n"
    "                       16, at most what the GPU offers\n"
    "The reference device of the dialog always draws with the reference rasterizer.\n"};

}  // namespace

int main(int argc, char** argv) {
  if (auto status = AnswerHelpOrVersion(argc, argv, kProgram)) return *status;
  const ParsedShowOptions parsed = ParseShowOptions(argc, argv);
  if (!parsed.error.empty()) return UsageError(kProgram, parsed.error);
  switch (parsed.options.renderer) {
    case RendererChoice::Auto: UseWindowGl(WindowGlChoice::IfHardware); break;
    case RendererChoice::Gpu: UseWindowGl(WindowGlChoice::Always); break;
    case RendererChoice::Software: UseWindowGl(WindowGlChoice::Off); break;
  }
  InstallGpuDeviceHooks(parsed.options.msaa);
  return DemoMain(ShowInstance(), SW_SHOWDEFAULT);
}
