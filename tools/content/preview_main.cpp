// kelvarin-preview SHOWDIR FONTDIR OUTDIR: loads the show's banks from SHOWDIR exactly as
// the show starts up (timing each step), then writes OUTDIR/meshes.png (every mesh from
// its scene's camera) and OUTDIR/loading.png (the loading screen as presented).
#include <cstdio>
#include <ctime>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "archive/reader.h"
#include "assets/banks.h"
#include "assets/loading_screen.h"
#include "gfx/device.h"
#include "gfx/init_device.h"
#include "platform/d3dx8/d3dx8.h"
#include "tools/cli/standard_options.h"
#include "tools/content/contact_sheet.h"
#include "tools/content/lettering.h"
#include "tools/content/mesh_preview.h"

namespace {

constexpr ProgramText kProgram{
    "kelvarin-preview",
    "usage: kelvarin-preview SHOWDIR FONTDIR OUTDIR\n"
    "Loads the show's pictures and meshes from SHOWDIR as start-up does, printing how long\n"
    "each step takes, and writes OUTDIR/loading.png and OUTDIR/meshes.png (every mesh from\n"
    "its scene's camera, labelled in the DejaVu fonts of FONTDIR).\n"};

// Start-up runs on one thread; its CPU time is what an idle machine would wait, whatever
// else the build machine is busy with.
struct Clock {
  using time_point = double;
  // Returns the process's CPU time in milliseconds: 2 s plus 500000 ns gives 2000 + 0.5 = 2000.5.
  static double now() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
  }
};

// Both readings are already in milliseconds, so the span is just their difference.
double Ms(double a, double b) { return b - a; }

// Sets the globals Direct3D and Device: a windowed 640 x 480 back buffer with a 16-bit depth
// buffer and software vertex processing. It returns false if either creation fails, and Direct3D
// may already be set when the device fails.
bool CreateDevice() {
  Direct3D = Direct3DCreate8(D3D_SDK_VERSION);
  if (!Direct3D) return false;
  D3DPRESENT_PARAMETERS params{};
  params.Windowed = TRUE;
  params.BackBufferWidth = 640;
  params.BackBufferHeight = 480;
  params.BackBufferFormat = D3DFMT_X8R8G8B8;
  params.BackBufferCount = 1;
  params.SwapEffect = D3DSWAPEFFECT_DISCARD;
  params.EnableAutoDepthStencil = TRUE;
  params.AutoDepthStencilFormat = D3DFMT_D16;
  return SUCCEEDED(Direct3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr,
                                          D3DCREATE_SOFTWARE_VERTEXPROCESSING, &params, &Device));
}

// Unpacks each 32-bit pixel, row-major with a stride of 640, into red from bits 16 to 23, green
// from 8 to 15 and blue from 0 to 7, scaled to 0..1; 0x00FF8000 becomes (1, 0.502, 0).
content::Image BackBufferImage() {
  std::vector<std::uint32_t> pixels;
  D3DReadBackBuffer(Device, pixels);
  content::Image image(640, 480);
  image.Paint([&](int x, int y) {
    const std::uint32_t p = pixels[static_cast<std::size_t>(y * 640 + x)];
    return content::Rgb{static_cast<float>((p >> 16) & 255) / 255,
                        static_cast<float>((p >> 8) & 255) / 255, static_cast<float>(p & 255) / 255};
  });
  return image;
}

// The parts of start-up measured on their own: archive reads, JPEG decoding, .x parsing,
// normals.
void PrintBreakdown() {
  static const char* const entries[] = {
      "speeder.jpg", "tex3.jpg",  "tex2.jpg",  "tex4-1.jpg", "tex4-2.jpg", "tex5.jpg",
      "13.jpg",      "keu.jpg",   "01.jpg",    "02.jpg",     "circle.jpg", "psource.jpg",
      "circle.jpg",  "dmg.jpg",   "dmg2.jpg",  "dmg3.jpg",   "dmg4.jpg",   "dmg5.jpg",
      "dmg6.jpg",    "cyborg.jpg", "white.jpg", "scan1.jpg", "scan2.jpg",  "c1.jpg",
      "c2.jpg",      "c3.jpg",    "c4.jpg",    "c5.jpg",     "loading.jpg"};
  double archive = 0, decode = 0;
  for (const char* name : entries) {
    std::uint8_t* bytes = nullptr;
    std::uint32_t size = 0;
    const auto a = Clock::now();
    // An entry that cannot be read is skipped and adds no time; the buffer it returns is released
    // with std::free below.
    if (!ReadArchiveEntry(&bytes, &size, name, "data", "t51608kqw3zhrnv")) continue;
    const auto b = Clock::now();
    DecodedImage image;
    std::string error;
    // A decode error is ignored, because only the time it took is wanted.
    DecodeJpeg(bytes, size, image, error);
    const auto c = Clock::now();
    std::free(bytes);
    archive += Ms(a, b);
    decode += Ms(b, c);
  }
  double parse = 0, normals = 0;
  // The relative folder resolves against SHOWDIR, which main made the current directory. Each file
  // in it is timed, and one that fails to load is skipped.
  for (const auto& file : std::filesystem::directory_iterator("3d")) {
    ID3DXMesh* mesh = nullptr;
    const std::string path = file.path().string();
    const auto a = Clock::now();
    if (FAILED(D3DXLoadMeshFromX(path.c_str(), D3DXMESH_MANAGED, Device, nullptr, nullptr,
                                 nullptr, &mesh))) {
      continue;
    }
    const auto b = Clock::now();
    // Normals are computed in a separate step, so parsing and normals are timed apart.
    D3DXComputeNormals(mesh);
    const auto c = Clock::now();
    mesh->Release();
    parse += Ms(a, b);
    normals += Ms(b, c);
  }
  std::printf("  parts: archive reads %.1f ms, JPEG decoding %.1f ms, .x parsing %.1f ms, "
              "normals %.1f ms\n", archive, decode, parse, normals);
}

}  // namespace

int main(int argc, char** argv) {
  if (auto answered = AnswerHelpOrVersion(argc, argv, kProgram)) return *answered;
  const auto operands = OperandsOnly(argc, argv, kProgram);
  if (!operands) return kExitUsage;
  if (operands->size() != 3)
    return UsageError(kProgram, "needs a show folder, a font folder and an output folder");
  const std::string& showDir = (*operands)[0];
  const std::string& fontDir = (*operands)[1];
  // Made absolute before the current directory changes, so a relative OUTDIR still points where
  // the tool was started.
  const std::filesystem::path outDir = std::filesystem::absolute((*operands)[2]);
  // The font is opened before the directory changes, so a relative FONTDIR also resolves from the
  // starting directory.
  const content::Font font(fontDir + "/" + content::kRegularFontFile);
  std::error_code ec;
  // The banks and PrintBreakdown open files by relative names, as the show does, so they need
  // SHOWDIR as the current directory.
  std::filesystem::current_path(showDir, ec);
  if (ec || !font.ok()) {
    std::fprintf(stderr, "kelvarin-preview: cannot use %s or the fonts in %s\n", showDir.c_str(),
                 fontDir.c_str());
    return 1;
  }

  const auto t0 = Clock::now();
  if (!CreateDevice()) {
    std::fprintf(stderr, "kelvarin-preview: no device\n");
    return 1;
  }
  const auto t1 = Clock::now();
  ShowLoadingScreen();
  const auto t2 = Clock::now();
  // The read-back between t2 and t3 is not part of start-up, so the total below subtracts it.
  const content::Image loading = BackBufferImage();
  const auto t3 = Clock::now();
  const bool textures = LoadTextureBank();
  const auto t4 = Clock::now();
  // The mesh bank is tried only after the texture bank loads, so the message below names the first
  // bank that failed.
  const bool meshes = textures && LoadMeshBank();
  const auto t5 = Clock::now();
  std::printf("start-up (CPU time): device %.1f ms, loading screen %.1f ms, texture bank %.1f ms, "
              "mesh bank %.1f ms; device to banks loaded %.1f ms\n",
              Ms(t0, t1), Ms(t1, t2), Ms(t3, t4), Ms(t4, t5), Ms(t0, t5) - Ms(t2, t3));
  if (!textures || !meshes) {
    std::fprintf(stderr, "kelvarin-preview: the banks did not load (%s)\n",
                 textures ? "meshes" : "textures");
    return 1;
  }
  PrintBreakdown();

  bool ok = content::WritePng(loading, (outDir / "loading.png").string());
  const auto shots = content::RenderMeshPreviews();
  // Three columns of 320 x 180 cells, each with a 26-pixel label strip, and the row count rounded
  // up: 7 shots give (7 + 2) / 3 = 3 rows on a 960 x 618 sheet.
  constexpr int kColumns = 3, kW = 320, kH = 180, kLabel = 26;
  const int rows = (static_cast<int>(shots.size()) + kColumns - 1) / kColumns;
  content::Image sheet(kColumns * kW, rows * (kH + kLabel), {0.16f, 0.16f, 0.18f});
  content::Mask labels(sheet.width(), sheet.height());
  for (std::size_t i = 0; i < shots.size(); ++i) {
    const int x0 = static_cast<int>(i % kColumns) * kW;
    const int y0 = static_cast<int>(i / kColumns) * (kH + kLabel);
    const content::Image& p = shots[i].picture;
    for (int y = 0; y < kH; ++y) {
      for (int x = 0; x < kW; ++x) {
        // A 2 x 2 box average halves each shot, so every shot must be at least 640 x 360.
        sheet.at(x0 + x, y0 + y) = (p.at(2 * x, 2 * y) + p.at(2 * x + 1, 2 * y) +
                                    p.at(2 * x, 2 * y + 1) + p.at(2 * x + 1, 2 * y + 1)) * 0.25f;
      }
    }
    // Labels go into a separate mask, centred under each cell and 18 pixels below its picture, and
    // are painted in one pass after the loop.
    font.Draw(labels, shots[i].label, 14, static_cast<float>(x0 + kW / 2),
              static_cast<float>(y0 + kH + 18));
  }
  content::CoverMasked(sheet, labels, {0.95f, 0.95f, 0.95f});
  // WritePng runs before the && so that meshes.png is written even if loading.png failed; ok stays
  // false if either write failed.
  ok = content::WritePng(sheet, (outDir / "meshes.png").string()) && ok;

  // Released in the reverse order of loading.
  ReleaseMeshBank();
  ReleaseTextureBank();
  ReleaseLoadingScreen();
  ReleaseDevice();
  return ok ? 0 : 1;
}
