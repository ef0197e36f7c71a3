// The texture bank: 28 entries of the archive in their fixed order, stage 0 bound after
// each, and the failure paths.
#include <string>

#include "tests/assets/bank_fixture.h"
#include "tests/assets/show_folder.h"

namespace {

const char* const kSlotEntries[TextureSlotCount] = {
    "speeder.jpg", "tex3.jpg",  "tex2.jpg", "tex4-1.jpg", "tex4-2.jpg", "tex5.jpg",
    "13.jpg",      "keu.jpg",   "01.jpg",   "02.jpg",     "circle.jpg", "psource.jpg",
    "circle.jpg",  "dmg.jpg",   "dmg2.jpg", "dmg3.jpg",   "dmg4.jpg",   "dmg5.jpg",
    "dmg6.jpg",    "cyborg.jpg", "white.jpg", "scan1.jpg", "scan2.jpg", "c1.jpg",
    "c2.jpg",      "c3.jpg",    "c4.jpg",   "c5.jpg"};

using TextureBankTest = BankTest;

TEST_F(TextureBankTest, LoadsEveryEntryIntoItsSlotAndLeavesC5OnStageZero) {
  ShowFolder folder;
  ShowLoadingScreen();
  ASSERT_TRUE(LoadTextureBank());
  for (int slot = 0; slot < TextureSlotCount; ++slot) {
    ASSERT_NE(TextureBank[slot], nullptr) << slot;
    EXPECT_TRUE(Near(Texel(TextureBank[slot]), ShowFolder::ColourOf(kSlotEntries[slot]), 3))
        << "slot " << slot << " should hold " << kSlotEntries[slot];
  }
  // circle.jpg twice: the same picture in two separate textures.
  EXPECT_NE(TextureBank[TexCircle], TextureBank[TexCircleSecond]);
  EXPECT_EQ(Texel(TextureBank[TexCircle]), Texel(TextureBank[TexCircleSecond]));

  IDirect3DTexture8* bound = nullptr;
  Device->GetTexture(0, &bound);
  EXPECT_EQ(bound, TextureBank[TexC5]);
  if (bound) bound->Release();
}

TEST_F(TextureBankTest, AMissingEntryStopsTheLoadAndReleaseEmptiesEverySlot) {
  // tex4-2.jpg is drawn by no scene, yet the show must not start without it.
  ShowFolder folder({"tex4-2.jpg"});
  ShowLoadingScreen();
  EXPECT_FALSE(LoadTextureBank());
  for (int slot = 0; slot < TextureSlotCount; ++slot) {
    EXPECT_EQ(TextureBank[slot] != nullptr, slot < TexTex4_2) << slot;
  }
  EXPECT_NE(LoadingTexture, nullptr);
  ReleaseTextureBank();
  ReleaseTextureBank();  // safe when repeated
  for (IDirect3DTexture8* slot : TextureBank) EXPECT_EQ(slot, nullptr);
  EXPECT_EQ(LoadingTexture, nullptr);
}

TEST_F(TextureBankTest, WithoutTheMatrixStackNothingLoads) {
  ShowFolder folder;
  ASSERT_EQ(MatrixStack, nullptr);  // the loading screen did not run
  EXPECT_FALSE(LoadTextureBank());
  for (IDirect3DTexture8* slot : TextureBank) EXPECT_EQ(slot, nullptr);
}

TEST_F(TextureBankTest, ArchiveTextureFailsCleanlyOnMissingOrBadData) {
  ShowFolder folder;
  IDirect3DTexture8* texture = nullptr;
  EXPECT_FALSE(LoadArchiveTexture(Device, "nothing.jpg", &texture));
  EXPECT_EQ(texture, nullptr);
  {
    // No archive at all.
    ShowFolder empty({"speeder.jpg"});
    std::filesystem::remove("data");
    EXPECT_FALSE(LoadArchiveTexture(Device, "tex3.jpg", &texture));
    EXPECT_EQ(texture, nullptr);
  }
  ASSERT_TRUE(LoadArchiveTexture(Device, "white.jpg", &texture));
  texture->Release();
}

}  // namespace
