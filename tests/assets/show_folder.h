// A throw-away show folder for the bank tests: an archive "data" of tiny one-colour JPEGs
// and a directory 3d of small meshes, made in a fresh folder that becomes the current
// directory (the loaders look there) until the object goes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>

class ShowFolder {
 public:
  // Every texture entry except those in `missingEntries`; every mesh except `missingMeshes`.
  explicit ShowFolder(const std::set<std::string>& missingEntries = {},
                      const std::set<std::string>& missingMeshes = {});
  ~ShowFolder();
  ShowFolder(const ShowFolder&) = delete;
  ShowFolder& operator=(const ShowFolder&) = delete;

  // The colour (0x00RRGGBB) the picture of an entry is filled with.
  static std::uint32_t ColourOf(const std::string& entry);

 private:
  std::filesystem::path previous_, folder_;
};
