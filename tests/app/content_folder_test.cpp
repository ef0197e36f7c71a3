// Where the show finds its content: the current folder, then beside the executable, then
// ../share/kelvarin from it; a folder counts only when it holds all three names.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/content_folder.h"

namespace fs = std::filesystem;

namespace {

class ContentFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::path(::testing::TempDir()) /
            ("kelvarin-content-" + std::to_string(::getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    fs::create_directories(work());
    fs::create_directories(bin());
    fs::create_directories(share());
  }
  void TearDown() override { fs::remove_all(root_); }

  fs::path work() const { return root_ / "work"; }
  fs::path bin() const { return root_ / "usr" / "bin"; }
  fs::path share() const { return root_ / "usr" / "share" / "kelvarin"; }
  fs::path executable() const { return bin() / "kelvarin"; }

  static void Fill(const fs::path& folder, bool withMeshes = true) {
    std::ofstream(folder / "Kelvarin.mp3") << "x";
    std::ofstream(folder / "data") << "x";
    if (withMeshes) fs::create_directories(folder / "3d");
  }

  fs::path root_;
};

TEST_F(ContentFolder, TakesTheFirstFolderThatHoldsEverything) {
  struct Case {
    const char* what;
    bool inWork, besideExecutable, inShare;
    int expected;  // index into {work, bin, share}; -1: not found
  };
  const Case cases[] = {
      {"everywhere: the current folder wins", true, true, true, 0},
      {"beside the executable before share", false, true, true, 1},
      {"only the installed share folder", false, false, true, 2},
      {"nowhere", false, false, false, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const fs::path& folder : {work(), bin(), share()}) {
      fs::remove_all(folder);
      fs::create_directories(folder);
    }
    if (c.inWork) Fill(work());
    if (c.besideExecutable) Fill(bin());
    if (c.inShare) Fill(share());
    const ContentSearch search = FindShowContent(work(), executable());
    const std::vector<fs::path> order = {work(), bin(), share()};
    EXPECT_EQ(search.searched, order);
    if (c.expected < 0) {
      EXPECT_FALSE(search.found.has_value());
    } else {
      ASSERT_TRUE(search.found.has_value());
      EXPECT_EQ(*search.found, order[c.expected]);
    }
  }
}

TEST_F(ContentFolder, PartialFolderDoesNotCount) {
  Fill(work(), /*withMeshes=*/false);  // a stray Kelvarin.mp3 and data, no 3d/
  Fill(share());
  EXPECT_FALSE(HoldsShowContent(work()));
  const ContentSearch search = FindShowContent(work(), executable());
  ASSERT_TRUE(search.found.has_value());
  EXPECT_EQ(*search.found, share());
}

TEST_F(ContentFolder, BuildShowFolderIsSearchedOnce) {
  // Started from the folder that holds the executable, as a build's show folder is.
  const std::vector<fs::path> expected = {bin(), share()};
  EXPECT_EQ(ContentCandidates(bin(), executable()), expected);
  // Without a known executable only the current folder is left.
  EXPECT_EQ(ContentCandidates(work(), fs::path()), std::vector<fs::path>{work()});
}

TEST_F(ContentFolder, MissingContentNamesEveryFolderSearched) {
  const std::string text = DescribeMissingContent(ContentCandidates(work(), executable()));
  EXPECT_NE(text.find("content is missing"), std::string::npos) << text;
  for (const fs::path& folder : {work(), bin(), share()})
    EXPECT_NE(text.find(folder.string()), std::string::npos) << text;
}

}  // namespace
