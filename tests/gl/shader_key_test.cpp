// Shader keys: the text form names a key exactly, and text that no state can produce is
// refused (a list of keys to compile ahead is read from a file).
#include <gtest/gtest.h>

#include "platform/gl/shader_key.h"

TEST(ShaderKey, TextRoundTripsAndRefusesWhatNoStateMakes) {
  PipelineState s = DefaultPipelineState(true, 640, 480);
  s.lightEnabled[0] = s.lightEnabled[3] = true;
  s.lights[0].Type = D3DLIGHT_SPOT;
  s.lights[3].Type = D3DLIGHT_DIRECTIONAL;
  s.renderStates[D3DRS_FOGENABLE] = TRUE;
  s.renderStates[D3DRS_FOGTABLEMODE] = D3DFOG_LINEAR;
  s.stage0[D3DTSS_TEXCOORDINDEX] = D3DTSS_TCI_CAMERASPACENORMAL;
  const ShaderKey key = MakeShaderKey(s, true);
  const auto back = ShaderKey::FromText(key.ToText());
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(*back, key);
  EXPECT_NE(MakeShaderKey(s, false), key);

  std::string tooManyLights = key.ToText();
  tooManyLights[2 * ShaderKey::kLightCount + 1] = '9';
  for (const std::string& bad : {std::string(""), key.ToText() + "00", std::string(key.ToText().size(), 'g'),
                                 tooManyLights})
    EXPECT_FALSE(ShaderKey::FromText(bad).has_value()) << bad;
}
