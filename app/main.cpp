// The show's program: finds the folder holding Kelvarin.mp3, data and 3d/ (here, beside the
// executable or in ../share/kelvarin from it) and runs the show from there.
#include <cctype>
#include <string>

#include "app/content_folder.h"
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
    "Plays the show after its setup dialog. Its content (Kelvarin.mp3, data and 3d/) is\n"
    "looked for in the current folder, beside the program, then in ../share/kelvarin from it.\n"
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
  std::string error;
  if (!EnterShowContentFolder(&error)) {
    // The whole list of folders searched: the error boxes of start-up cut longer texts.
    error[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(error[0])));
    MessageBoxA(nullptr, error.c_str(), "Error", MB_OK | MB_ICONERROR);
    return 1;
  }
  return DemoMain(ShowInstance(), SW_SHOWDEFAULT);
}
