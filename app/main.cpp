// The show's program: run from its folder, beside Kelvarin.mp3, data and 3d/.
#include "app/demo_main.h"
#include "platform/win32/win32.h"
#include "res/show_resources.h"

int main() { return DemoMain(ShowInstance(), SW_SHOWDEFAULT); }
