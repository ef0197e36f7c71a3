// The matrix stack: which side each method multiplies on, and push/pop behaviour.
#include <memory>

#include <gtest/gtest.h>

#include "platform/d3dx8/matrix_stack.h"

namespace {

// Lets unique_ptr drop the stack through its reference count instead of deleting it.
struct StackReleaser {
  void operator()(ID3DXMatrixStack* s) const { s->Release(); }
};
using StackPtr = std::unique_ptr<ID3DXMatrixStack, StackReleaser>;

// Uses EXPECT rather than ASSERT, because gtest's ASSERT macros only work in functions returning
// void.
StackPtr NewStack() {
  ID3DXMatrixStack* s = nullptr;
  EXPECT_EQ(D3DXCreateMatrixStack(0, &s), S_OK);
  return StackPtr(s);
}

D3DXMATRIX Identity() {
  D3DXMATRIX m;
  return *D3DXMatrixIdentity(&m);
}

D3DXVECTOR3 Apply(const D3DXMATRIX* m, D3DXVECTOR3 v) {
  D3DXVec3TransformCoord(&v, &v, m);
  return v;
}

TEST(MatrixStack, StartsWithIdentityAndRejectsFlags) {
  StackPtr s = NewStack();
  // A new stack holds one entry, the identity.
  EXPECT_EQ(*s->GetTop(), Identity());
  ID3DXMatrixStack* other = nullptr;
  // Only flags 0 are accepted, and the out pointer is left null on failure.
  EXPECT_TRUE(FAILED(D3DXCreateMatrixStack(1, &other)));
  EXPECT_EQ(other, nullptr);
}

// Each case's method acts on a top of S(2), then the point (1, 0, 0) is transformed as a row
// vector.
TEST(MatrixStack, EachMethodMultipliesOnItsSide) {
  // The top starts as a scaling by 2; the point (1, 0, 0) shows the order of the factors.
  struct Case {
    const char* name;
    void (*op)(ID3DXMatrixStack*);
    D3DXVECTOR3 expected;
  };
  // Translate gives top * T: (2, 0, 0) + (0, 5, 0). TranslateLocal gives T * top: (1, 5, 0) * 2 =
  // (2, 10, 0). MultMatrix gives (2, 0, 0) + (1, 0, 0) = (3, 0, 0), and MultMatrixLocal gives (1 +
  // 1, 0, 0) * 2 = (4, 0, 0).
  const Case cases[] = {
      {"Translate: scaled, then moved", [](ID3DXMatrixStack* s) { s->Translate(0, 5, 0); },
       {2, 5, 0}},
      {"TranslateLocal: moved, then scaled",
       [](ID3DXMatrixStack* s) { s->TranslateLocal(0, 5, 0); }, {2, 10, 0}},
      {"MultMatrix: scaled, then moved",
       [](ID3DXMatrixStack* s) {
         D3DXMATRIX t;
         s->MultMatrix(D3DXMatrixTranslation(&t, 1, 0, 0));
       },
       {3, 0, 0}},
      {"MultMatrixLocal: moved, then scaled",
       [](ID3DXMatrixStack* s) {
         D3DXMATRIX t;
         s->MultMatrixLocal(D3DXMatrixTranslation(&t, 1, 0, 0));
       },
       {4, 0, 0}},
      {"Scale on a translated top: moved, then scaled",
       [](ID3DXMatrixStack* s) {
         // LoadIdentity discards the Scale(2) applied before each case. Translate then Scale gives
         // T * S(3), so (1 + 1) * 3 = 6.
         s->LoadIdentity();
         s->Translate(1, 0, 0);
         s->Scale(3, 3, 3);
       },
       {6, 0, 0}},
      {"ScaleLocal on a translated top: scaled, then moved",
       [](ID3DXMatrixStack* s) {
         // ScaleLocal gives S(3) * T, so 3 + 1 = 4.
         s->LoadIdentity();
         s->Translate(1, 0, 0);
         s->ScaleLocal(3, 3, 3);
       },
       {4, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StackPtr s = NewStack();
    s->Scale(2, 2, 2);
    c.op(s.get());
    const D3DXVECTOR3 v = Apply(s->GetTop(), {1, 0, 0});
    EXPECT_EQ(v, c.expected);
  }
}

// From identity, MultMatrix(a) gives a, and Translate multiplies on the right to give a * t.
// MultMatrixLocal(b) then multiplies on the left to give b * a * t.
TEST(MatrixStack, MixedSequenceComposesAsProduct) {
  D3DXMATRIX a, b, t;
  D3DXMatrixRotationZ(&a, 0.3f);
  D3DXMatrixRotationX(&b, -1.1f);
  D3DXMatrixTranslation(&t, 4, 5, 6);
  StackPtr s = NewStack();
  s->LoadIdentity();
  s->MultMatrix(&a);
  s->Translate(4, 5, 6);
  s->MultMatrixLocal(&b);
  EXPECT_EQ(*s->GetTop(), b * a * t);
}

TEST(MatrixStack, PushDuplicatesPopRestoresAndNeverEmpties) {
  StackPtr s = NewStack();
  s->Translate(1, 2, 3);
  const D3DXMATRIX base = *s->GetTop();
  for (int i = 0; i < 100; ++i) {  // well past the initial room for 16
    const D3DXMATRIX below = *s->GetTop();
    // Push copies the top onto a new entry, so the top is unchanged until the Scale that follows.
    EXPECT_EQ(s->Push(), S_OK);
    EXPECT_EQ(*s->GetTop(), below);
    s->Scale(2, 2, 2);
  }
  // Each Pop undoes one Push, leaving the translation-only base.
  for (int i = 0; i < 100; ++i) s->Pop();
  EXPECT_EQ(*s->GetTop(), base);
  EXPECT_EQ(s->Pop(), S_OK);  // popping the last entry leaves it in place
  EXPECT_EQ(*s->GetTop(), base);
  s->LoadIdentity();
  EXPECT_EQ(*s->GetTop(), Identity());
  // LoadMatrix replaces the top without multiplying.
  s->LoadMatrix(&base);
  EXPECT_EQ(*s->GetTop(), base);
}

// A new stack starts with one reference, and AddRef and Release return the new count.
TEST(MatrixStack, ReferenceCounting) {
  ID3DXMatrixStack* s = nullptr;
  ASSERT_EQ(D3DXCreateMatrixStack(0, &s), S_OK);
  EXPECT_EQ(s->AddRef(), 2u);
  EXPECT_EQ(s->Release(), 1u);
  EXPECT_EQ(s->Release(), 0u);
}

}  // namespace
