// Names of render states, stage states and formats as a trace spells them.
// Depends on trace_names.h.
#include <utility>

#include "platform/d3d8/trace_names.h"

namespace {

using NameTable = std::pair<DWORD, const char*>;

// Table mapping render-state numbers to the names a trace writes. Both lookups scan it from the
// front, so entry order does not matter, but a number or name listed twice would always resolve to
// its first entry.
constexpr NameTable kRenderStates[] = {
    {7, "ZENABLE"}, {8, "FILLMODE"}, {9, "SHADEMODE"}, {10, "LINEPATTERN"},
    {14, "ZWRITEENABLE"}, {15, "ALPHATESTENABLE"}, {16, "LASTPIXEL"}, {19, "SRCBLEND"},
    {20, "DESTBLEND"}, {22, "CULLMODE"}, {23, "ZFUNC"}, {24, "ALPHAREF"}, {25, "ALPHAFUNC"},
    {26, "DITHERENABLE"}, {27, "ALPHABLENDENABLE"}, {28, "FOGENABLE"},
    {29, "SPECULARENABLE"}, {30, "ZVISIBLE"}, {34, "FOGCOLOR"}, {35, "FOGTABLEMODE"},
    {36, "FOGSTART"}, {37, "FOGEND"}, {38, "FOGDENSITY"}, {40, "EDGEANTIALIAS"},
    {47, "ZBIAS"}, {48, "RANGEFOGENABLE"}, {52, "STENCILENABLE"}, {53, "STENCILFAIL"},
    {54, "STENCILZFAIL"}, {55, "STENCILPASS"}, {56, "STENCILFUNC"}, {57, "STENCILREF"},
    {58, "STENCILMASK"}, {59, "STENCILWRITEMASK"}, {60, "TEXTUREFACTOR"}, {128, "WRAP0"},
    {129, "WRAP1"}, {130, "WRAP2"}, {131, "WRAP3"}, {132, "WRAP4"}, {133, "WRAP5"},
    {134, "WRAP6"}, {135, "WRAP7"}, {136, "CLIPPING"}, {137, "LIGHTING"}, {139, "AMBIENT"},
    {140, "FOGVERTEXMODE"}, {141, "COLORVERTEX"}, {142, "LOCALVIEWER"},
    {143, "NORMALIZENORMALS"}, {145, "DIFFUSEMATERIALSOURCE"},
    {146, "SPECULARMATERIALSOURCE"}, {147, "AMBIENTMATERIALSOURCE"},
    {148, "EMISSIVEMATERIALSOURCE"}, {151, "VERTEXBLEND"}, {152, "CLIPPLANEENABLE"},
    {153, "SOFTWAREVERTEXPROCESSING"}, {161, "MULTISAMPLEANTIALIAS"},
    {162, "MULTISAMPLEMASK"}, {168, "COLORWRITEENABLE"}, {171, "BLENDOP"},
};

// Stage-state names, searched the same way by StageStateName and StageStateFromName.
constexpr NameTable kStageStates[] = {
    {1, "COLOROP"}, {2, "COLORARG1"}, {3, "COLORARG2"}, {4, "ALPHAOP"}, {5, "ALPHAARG1"},
    {6, "ALPHAARG2"}, {7, "BUMPENVMAT00"}, {8, "BUMPENVMAT01"}, {9, "BUMPENVMAT10"},
    {10, "BUMPENVMAT11"}, {11, "TEXCOORDINDEX"}, {13, "ADDRESSU"}, {14, "ADDRESSV"},
    {15, "BORDERCOLOR"}, {16, "MAGFILTER"}, {17, "MINFILTER"}, {18, "MIPFILTER"},
    {19, "MIPMAPLODBIAS"}, {20, "MAXMIPLEVEL"}, {21, "MAXANISOTROPY"},
    {22, "BUMPENVLSCALE"}, {23, "BUMPENVLOFFSET"}, {24, "TEXTURETRANSFORMFLAGS"},
    {25, "ADDRESSW"}, {26, "COLORARG0"}, {27, "ALPHAARG0"}, {28, "RESULTARG"},
};

// Format names, searched the same way by FormatName and FormatFromName.
constexpr NameTable kFormats[] = {
    {0, "UNKNOWN"}, {20, "R8G8B8"}, {21, "A8R8G8B8"}, {22, "X8R8G8B8"}, {23, "R5G6B5"},
    {24, "X1R5G5B5"}, {25, "A1R5G5B5"}, {26, "A4R4G4B4"}, {70, "D16_LOCKABLE"}, {71, "D32"},
    {73, "D15S1"}, {75, "D24S8"}, {77, "D24X8"}, {79, "D24X4S4"}, {80, "D16"},
};

// A value missing from the table is written as its decimal digits, so it still reads back. For
// example, a render state of 200 is written "200", and ValueOf turns that back into 200 through
// ParseTraceUint.
template <std::size_t N>
std::string NameOf(const NameTable (&table)[N], DWORD value) {
  for (const auto& [v, name] : table)
    if (v == value) return name;
  return std::to_string(value);
}

// Reverse of NameOf: an exact, case-sensitive match against the table names comes first, and only
// then is the text read as a number.
template <std::size_t N>
long ValueOf(const NameTable (&table)[N], const std::string& name) {
  for (const auto& [v, n] : table)
    if (name == n) return static_cast<long>(v);
  // `number` is read only when ParseTraceUint returned true, and that is the only case in which it
  // sets it.
  DWORD number;
  // -1 covers text that is neither a table name nor a valid decimal or 0x number, for example
  // "zenable" or "-3".
  return ParseTraceUint(name, number) ? static_cast<long>(number) : -1;
}

}  // namespace

// Each public lookup picks its table and passes it to the shared templates, so all three kinds
// follow the same spelling rules.
std::string RenderStateName(DWORD s) { return NameOf(kRenderStates, s); }
std::string StageStateName(DWORD s) { return NameOf(kStageStates, s); }
std::string FormatName(D3DFORMAT f) { return NameOf(kFormats, f); }
long RenderStateFromName(const std::string& n) { return ValueOf(kRenderStates, n); }
long StageStateFromName(const std::string& n) { return ValueOf(kStageStates, n); }
long FormatFromName(const std::string& n) { return ValueOf(kFormats, n); }

// Accepts unsigned decimal or "0x"/"0X" hexadecimal, with no sign, spaces or suffix. `value` is
// left untouched whenever the result is false.
bool ParseTraceUint(const std::string& text, DWORD& value) {
  // The size check needs at least one character after the prefix. Plain "0x" is therefore not
  // treated as hex; it is read as decimal and fails at the 'x'.
  const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  const std::string digits = hex ? text.substr(2) : text;
  // The digit limits keep `v` well below the 64-bit limit during accumulation. Ten decimal digits
  // reach at most 9999999999, so no overflow happens before the range check.
  if (digits.empty() || digits.size() > (hex ? 8u : 10u)) return false;
  unsigned long long v = 0;
  for (char c : digits) {
    int d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (hex && c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (hex && c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else return false;
    // For example, "0x1F" gives 1 and then 1*16+15 = 31.
    v = v * (hex ? 16 : 10) + static_cast<unsigned>(d);
  }
  // Text that passes the length check can still exceed 32 bits, for example the ten digits
  // "4294967296". This rejects it.
  if (v > 0xFFFFFFFFull) return false;
  value = static_cast<DWORD>(v);
  return true;
}
