// The show's program: finds the folder holding Kelvarin.mp3, data and 3d/ (here, beside the
// executable or in ../share/kelvarin from it) and runs the show from there.
#include <cctype>
#include <string>

#include "app/content_folder.h"
#include "app/demo_main.h"
#include "platform/win32/win32.h"
#include "res/show_resources.h"

int main() {
  std::string error;
  if (!EnterShowContentFolder(&error)) {
    // The whole list of folders searched: the error boxes of start-up cut longer texts.
    error[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(error[0])));
    MessageBoxA(nullptr, error.c_str(), "Error", MB_OK | MB_ICONERROR);
    return 1;
  }
  return DemoMain(ShowInstance(), SW_SHOWDEFAULT);
}
