// Pictures shown on a window surface, in the caller's thread and on a thread of their own:
// where the picture lands, the black around it only when asked for, and a picture that
// the caller changes right after handing it over still shown as it was handed over.
#include "platform/win32/surface_presenter.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/win32/win32.h"

namespace {

constexpr std::uint32_t kMarker = 0x00123456u, kPicture = 0x00C0FFEEu, kLater = 0x00FF0000u;
constexpr SDL_Rect kTo{8, 6, 48, 36};

class SurfacePresenterTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    UseHeadlessVideo();
    ASSERT_NE(GetSystemMetrics(SM_CXSCREEN), 0) << "no video: " << SDL_GetError();
    window_ = SDL_CreateWindow("surface", 0, 0, 64, 48, SDL_WINDOW_HIDDEN);
    ASSERT_NE(window_, nullptr) << SDL_GetError();
    surface_ = SDL_GetWindowSurface(window_);
    ASSERT_NE(surface_, nullptr) << SDL_GetError();
    ASSERT_EQ(surface_->format->format, SDL_PIXELFORMAT_RGB888);
    SDL_FillRect(surface_, nullptr, kMarker);
  }
  void TearDown() override {
    if (window_) SDL_DestroyWindow(window_);
  }
  std::uint32_t At(int x, int y) const {
    return static_cast<const std::uint32_t*>(surface_->pixels)[y * surface_->pitch / 4 + x];
  }
  SDL_Window* window_ = nullptr;
  SDL_Surface* surface_ = nullptr;
};

TEST_P(SurfacePresenterTest, ScalesIntoItsRectangleWithTheSurroundOnlyWhenAsked) {
  SurfacePresenter presenter(GetParam(), 2);
  EXPECT_EQ(presenter.threaded(), GetParam());
  std::vector<std::uint32_t> picture(4 * 3, kPicture);
  for (bool withSurround : {false, true}) {
    presenter.Show({window_, surface_, {picture.data(), 4, 3, 4}, kTo, withSurround});
    presenter.Finish();
    const std::uint32_t around = withSurround ? 0u : kMarker;
    for (int y = 0; y < 48; ++y)
      for (int x = 0; x < 64; ++x) {
        const bool inside = x >= kTo.x && x < kTo.x + kTo.w && y >= kTo.y && y < kTo.y + kTo.h;
        ASSERT_EQ(At(x, y), inside ? kPicture : around)
            << x << "," << y << (withSurround ? " with" : " without") << " the surround";
      }
  }
}

TEST_P(SurfacePresenterTest, ShowsThePictureAsItWasHandedOver) {
  SurfacePresenter presenter(GetParam(), 2);
  std::vector<std::uint32_t> picture(640 * 480, kPicture);
  for (int round = 0; round < 20; ++round) {
    presenter.Show({window_, surface_, {picture.data(), 640, 480, 640}, kTo, false});
    std::fill(picture.begin(), picture.end(), kLater);  // the caller's next frame
    presenter.Finish();
    for (int y = kTo.y; y < kTo.y + kTo.h; ++y)
      for (int x = kTo.x; x < kTo.x + kTo.w; ++x)
        ASSERT_EQ(At(x, y), kPicture) << x << "," << y << " in round " << round;
    std::fill(picture.begin(), picture.end(), kPicture);
  }
}

INSTANTIATE_TEST_SUITE_P(InTheCallersThreadAndItsOwn, SurfacePresenterTest, ::testing::Bool());

}  // namespace
