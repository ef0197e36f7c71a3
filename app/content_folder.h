// Where the show's content (Kelvarin.mp3, the archive data and the meshes in 3d/) is found.
// The show opens those names relative to the working directory, so a program finds the
// first folder that holds all three and makes it the working directory before start-up:
// the current folder (a build's show folder), the folder of the executable (an unpacked
// copy) and ../share/kelvarin from it (an installed copy).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// True when `folder` holds all three names, so that a stray Kelvarin.mp3 in a music folder
// does not pass for the show.
bool HoldsShowContent(const std::filesystem::path& folder);

// The folders searched, in order, without repeats: `workingDir`, the folder of
// `executable` and ../share/kelvarin from it. An empty `executable` (unknown) leaves
// only the working directory.
std::vector<std::filesystem::path> ContentCandidates(const std::filesystem::path& workingDir,
                                                     const std::filesystem::path& executable);

struct ContentSearch {
  std::optional<std::filesystem::path> found;   // the first candidate holding the content
  std::vector<std::filesystem::path> searched;  // every candidate, in order
};

ContentSearch FindShowContent(const std::filesystem::path& workingDir,
                              const std::filesystem::path& executable);

// "the show's content is missing (Kelvarin.mp3, data and 3d/); looked in: A, B, C"
std::string DescribeMissingContent(const std::vector<std::filesystem::path>& searched);

// The running program's own file, or an empty path where the system does not say.
std::filesystem::path RunningExecutable();

// Finds the content for the running program and enters its folder. False with `error`
// set (the folders searched) when none holds it or the folder cannot be entered.
bool EnterShowContentFolder(std::string* error);
