/*
 * Builds a throw-away show folder for the asset tests. It writes a solid, password-protected
 * archive "data" of 8x8 single-colour JPEGs, a 3d directory of small box meshes, and a separate
 * plane4x1 mesh, skipping any names the caller lists as missing. The folder is named by process id
 * and object address, and it becomes the current directory until the destructor restores the old
 * one and deletes it. ColourOf gives each archive entry its own colour from its index, so tests
 * can tell from a texel which entry a texture came from.
 */
#include "tests/assets/show_folder.h"

#include <unistd.h>

#include <vector>

#include "archive/writer.h"
#include "tools/content/file_output.h"
#include "tools/content/jpeg_writer.h"
#include "tools/content/mesh_shapes.h"
#include "tools/content/show_meshes.h"
#include "tools/content/xfile_writer.h"

namespace {

// The order matters: ColourOf derives each colour from the index here, so moving an entry changes
// its colour. With 28 entries the largest index is 27, so i*9 is at most 243 and every channel
// stays within one byte.
const char* const kEntries[] = {
    "speeder.jpg", "tex3.jpg",  "tex2.jpg",  "tex4-1.jpg", "tex4-2.jpg", "tex5.jpg",
    "13.jpg",      "keu.jpg",   "01.jpg",    "02.jpg",     "circle.jpg", "psource.jpg",
    "dmg.jpg",     "dmg2.jpg",  "dmg3.jpg",  "dmg4.jpg",   "dmg5.jpg",   "dmg6.jpg",
    "cyborg.jpg",  "white.jpg", "scan1.jpg", "scan2.jpg",  "c1.jpg",     "c2.jpg",
    "c3.jpg",      "c4.jpg",    "c5.jpg",    "loading.jpg"};

// Every name here gets the same small box mesh. plane4x1.x is not in this list; it is written
// separately from its own shape.
const char* const kMeshes[] = {"speeder.x", "tube.x",  "tube2.x", "01.x",  "plane.x",
                               "plane1x1.x", "psource.x", "pallo.x", "cyb.x", "a04.x",
                               "giga.x",    "031.x",   "032.x",   "a01.x", "021.x",
                               "022.x"};

// Builds one box mesh named "Box" inside the frame "BoxFrame" and writes it as an X file carrying
// the given name.
std::string SmallMesh(const std::string& name) {
  content::Mesh box;
  box.name = "Box";
  content::AddBox(box, {1, 2, 3}, {1, 2, 0.5f}, 0);
  return content::WriteXFile({name, {content::SingleMeshFrame("BoxFrame", box)}});
}

}  // namespace

// Returns 0 for a name not in kEntries. For example, "tex3.jpg" at index 1 gives red 9, green 246
// and blue 45, which is 0x0009F62D.
std::uint32_t ShowFolder::ColourOf(const std::string& entry) {
  for (std::uint32_t i = 0; i < std::size(kEntries); ++i) {
    if (entry == kEntries[i]) return ((i * 9) << 16) | ((255 - i * 9) << 8) | (40 + i * 5);
  }
  return 0;
}

ShowFolder::ShowFolder(const std::set<std::string>& missingEntries,
                       const std::set<std::string>& missingMeshes) {
  previous_ = std::filesystem::current_path();
  // The process id keeps parallel test processes apart: an object's address alone repeats
  // where addresses are not randomised (under an emulator, for one).
  folder_ = previous_ / ("show-folder-" + std::to_string(getpid()) + "-" +
                         std::to_string(reinterpret_cast<std::uintptr_t>(this)));
  // Clears any leftover folder of the same name so the files below start from nothing.
  std::filesystem::remove_all(folder_);
  std::filesystem::create_directories(folder_ / "3d");
  // The working-directory change applies to the whole process. Nested folders still unwind
  // correctly because each one keeps the directory it replaced.
  std::filesystem::current_path(folder_);

  std::vector<WriterEntry> entries;
  for (const char* name : kEntries) {
    if (missingEntries.count(name)) continue;
    const std::uint32_t c = ColourOf(name);
    // Each channel is scaled to 0..1, for example red 9 becomes 9/255.
    const content::Image picture(
        8, 8, {static_cast<float>(c >> 16) / 255, static_cast<float>((c >> 8) & 255) / 255,
               static_cast<float>(c & 255) / 255});
    // Quality 100 keeps the decoded colour close to ColourOf's value, which the texture tests
    // compare within a small tolerance.
    const std::string jpeg = content::EncodeJpeg(picture, 100);
    entries.push_back({name, std::vector<std::uint8_t>(jpeg.begin(), jpeg.end())});
  }
  WriterOptions options;
  options.solid = true;
  options.password = "t51608kqw3zhrnv";
  std::vector<std::uint8_t> archive;
  std::string error;
  // If writing the archive fails, no "data" file is written and the loaders find no archive at
  // all.
  if (WriteArchive(entries, options, archive, error)) {
    content::WriteFile("data", std::string(archive.begin(), archive.end()));
  }
  for (const char* name : kMeshes) {
    if (!missingMeshes.count(name)) content::WriteFile(std::string("3d/") + name, SmallMesh(name));
  }
  // The picture-card mesh is controlled only by missingMeshes and comes from MakePlane4x1 rather
  // than from the box shape.
  if (!missingMeshes.count("plane4x1.x")) {
    content::WriteFile("3d/plane4x1.x", content::WriteXFile(content::MakePlane4x1()));
  }
}

ShowFolder::~ShowFolder() {
  // The old directory is restored before the folder is removed. The error_code overload of
  // remove_all keeps a failed delete from throwing out of the destructor.
  std::filesystem::current_path(previous_);
  std::error_code ec;
  std::filesystem::remove_all(folder_, ec);
}
