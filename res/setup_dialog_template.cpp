// The setup dialog as laid out in dialog units; template order is also the Tab order.
#include "res/show_resources.h"

namespace {

// Every item in the table carries these two styles.
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;

// Fields are class, id, text, style, then x, y, width and height in dialog units, then a bitmap id
// (used only by the banner item). The id -1 marks items with no id of their own.
const DialogItemTemplate kItems[] = {
    {DialogItemClass::Button, IDOK, "&RUN", kChild | BS_DEFPUSHBUTTON | WS_TABSTOP,
     137, 149, 50, 14, 0},
    {DialogItemClass::Button, IDCANCEL, "&Quit", kChild | BS_PUSHBUTTON | WS_TABSTOP,
     195, 149, 50, 14, 0},
    {DialogItemClass::Button, IDC_FULLSCREEN, "&Fullscreen",
     kChild | BS_AUTORADIOBUTTON | BS_LEFT | BS_VCENTER, 187, 45, 44, 8, 0},
    {DialogItemClass::Static, -1, nullptr, kChild | SS_BITMAP | SS_SUNKEN, 0, 0, 249, 30,
     IDB_BANNER},
    {DialogItemClass::Button, IDC_WINDOWED, "&Windowed",
     kChild | BS_AUTORADIOBUTTON | BS_LEFT | BS_VCENTER, 187, 61, 49, 8, 0},
    {DialogItemClass::Button, -1, "", kChild | BS_GROUPBOX, 7, 35, 165, 42, 0},
    {DialogItemClass::ComboBox, IDC_DEVICETYPE, nullptr,
     kChild | CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 83, 120, 153, 49, 0},
    {DialogItemClass::Button, -1, "", kChild | BS_GROUPBOX, 7, 80, 238, 60, 0},
    {DialogItemClass::Static, -1, "D3D Device Type", kChild | SS_RIGHT | WS_GROUP,
     18, 122, 57, 8, 0},
    {DialogItemClass::Static, -1, "Bit Depth", kChild | SS_RIGHT | WS_GROUP, 39, 107, 36, 8, 0},
    {DialogItemClass::Static, -1, "Sound Device", kChild | SS_RIGHT | WS_GROUP,
     28, 92, 48, 8, 0},
    {DialogItemClass::ComboBox, IDC_SOUNDDEVICE, nullptr,
     kChild | CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 83, 90, 153, 73, 0},
    {DialogItemClass::ComboBox, IDC_BITDEPTH, nullptr,
     kChild | CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 83, 105, 153, 49, 0},
    {DialogItemClass::Button, IDC_NOSOUND, "&No sound",
     kChild | BS_AUTOCHECKBOX | BS_LEFT | BS_VCENTER | WS_TABSTOP, 71, 46, 43, 8, 0},
    {DialogItemClass::Button, -1, "", kChild | BS_GROUPBOX, 180, 35, 65, 42, 0},
};

// These are the id-to-resource tables searched through the instance below.
const DialogResourceEntry kDialogs[] = {{IDD_SETUP, &SetupDialogTemplate}};
const BitmapResourceEntry kBitmaps[] = {{IDB_BANNER, &BannerBitmap}};

// The counts of 1 match the one-entry tables above; adding an entry means raising the matching
// count.
HINSTANCE__ showInstance{kDialogs, 1, kBitmaps, 1};

}  // namespace

// The dialog is placed at (100,100) and is 252 × 170 units. DS_SETFONT makes the font name and
// size 8 apply, and the item count follows kItems by sizeof.
const DialogTemplate SetupDialogTemplate = {
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER | DS_SETFONT,
    100, 100, 252, 170, "Kelvarin", "MS Sans Serif", 8,
    kItems, sizeof(kItems) / sizeof(kItems[0])};

// Callers reach IDD_SETUP and IDB_BANNER through this file-local instance.
HINSTANCE ShowInstance() { return &showInstance; }
