// The show's resources: the setup dialog's template and its banner, reached through the
// show's instance handle as a module's resources are.
#pragma once

#include "platform/win32/resources.h"
#include "res/resource_ids.h"

HINSTANCE ShowInstance();
extern const DialogTemplate SetupDialogTemplate;
extern const BitmapResource BannerBitmap;
