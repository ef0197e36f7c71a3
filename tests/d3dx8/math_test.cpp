// D3DX math against matrices worked out by hand.
#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "platform/d3dx8/vector_math.h"

namespace {

// Checks each component with an absolute tolerance of 1e-5, enough for values built from sin and
// cos.
void ExpectVec(const D3DXVECTOR3& v, float x, float y, float z) {
  EXPECT_NEAR(v.x, x, 1e-5f);
  EXPECT_NEAR(v.y, y, 1e-5f);
  EXPECT_NEAR(v.z, z, 1e-5f);
}

// Transforms a point as a row vector, including the divide by w.
D3DXVECTOR3 Apply(const D3DXMATRIX& m, D3DXVECTOR3 v) {
  D3DXVec3TransformCoord(&v, &v, &m);
  return v;
}

TEST(D3DXMath, MultiplyIsRowTimesColumnAndMayAlias) {
  D3DXMATRIX a(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
  const D3DXMATRIX b(2, 0, 0, 1, 0, 3, 1, 0, 1, 0, 1, 0, 0, 1, 0, 2);
  // Each entry is row i of a times column j of b. The first is (1, 2, 3, 4) · (2, 0, 1, 0) = 2 + 3
  // = 5.
  const D3DXMATRIX expected(5, 10, 5, 9, 17, 26, 13, 21, 29, 42, 21, 33, 41, 58, 29, 45);
  D3DXMATRIX out;
  EXPECT_EQ(*D3DXMatrixMultiply(&out, &a, &b), expected);
  EXPECT_EQ(a * b, expected);
  D3DXMatrixMultiply(&a, &a, &b);  // the output aliasing the first input
  EXPECT_EQ(a, expected);
}

// Points are row vectors multiplied on the left, so in t * r the translation acts before the
// rotation. The origin goes to (10, 0, 0), then a quarter turn about z carries it to (0, 10, 0).
TEST(D3DXMath, ProductAppliesLeftFactorFirst) {
  D3DXMATRIX t, r, tr, rt;
  D3DXMatrixTranslation(&t, 10, 0, 0);
  D3DXMatrixRotationZ(&r, std::numbers::pi_v<float> / 2);
  D3DXMatrixMultiply(&tr, &t, &r);
  D3DXMatrixMultiply(&rt, &r, &t);
  ExpectVec(Apply(tr, {0, 0, 0}), 0, 10, 0);  // moved, then turned about the origin
  ExpectVec(Apply(rt, {0, 0, 0}), 10, 0, 0);  // turned in place, then moved
}

TEST(D3DXMath, RotationsTurnAsThePlatformDoes) {
  const float a = 0.7f, c = std::cos(a), s = std::sin(a);
  D3DXMATRIX m;
  D3DXMatrixRotationX(&m, a);
  EXPECT_EQ(m, D3DXMATRIX(1, 0, 0, 0, 0, c, s, 0, 0, -s, c, 0, 0, 0, 0, 1));
  // With row vectors, (0, 1, 0) picks out the matrix's second row, giving (0, c, s).
  ExpectVec(Apply(m, {0, 1, 0}), 0, c, s);
  D3DXMatrixRotationY(&m, a);
  EXPECT_EQ(m, D3DXMATRIX(c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1));
  ExpectVec(Apply(m, {1, 0, 0}), c, 0, -s);
  D3DXMatrixRotationZ(&m, a);
  EXPECT_EQ(m, D3DXMATRIX(c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1));
  // The point picks out 30 times the second row, (-s, c, 0).
  ExpectVec(Apply(m, {0, 30, 0}), -30 * s, 30 * c, 0);
}

TEST(D3DXMath, ScalingAndTranslation) {
  D3DXMATRIX m;
  EXPECT_EQ(*D3DXMatrixScaling(&m, 2, 3, 4),
            D3DXMATRIX(2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 0, 0, 0, 1));
  EXPECT_EQ(*D3DXMatrixTranslation(&m, 5, 6, 7),
            D3DXMATRIX(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1));
  EXPECT_EQ(*D3DXMatrixIdentity(&m), D3DXMATRIX(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1));
}

TEST(D3DXMath, LookAtOfTheLoadingScreen) {
  const D3DXVECTOR3 eye(10, 10, -25), at(10, 10, 0), up(0, 1, 0);
  D3DXMATRIX view;
  D3DXMatrixLookAtLH(&view, &eye, &at, &up);
  // The eye sits straight behind the target on -z, so the axes stay the world's, and the last row
  // is minus the eye, (-10, -10, 25).
  EXPECT_EQ(view, D3DXMATRIX(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -10, -10, 25, 1));
}

TEST(D3DXMath, LookAtSidewaysPutsTargetAheadAndUpAbove) {
  // Looking along +x from (1, 2, 3): view x is world -z, view y world +y, view z world +x.
  const D3DXVECTOR3 eye(1, 2, 3), at(5, 2, 3), up(0, 1, 0);
  D3DXMATRIX view;
  D3DXMatrixLookAtLH(&view, &eye, &at, &up);
  // The columns hold the view axes: x (0, 0, -1), y (0, 1, 0), z (1, 0, 0). The last row is minus
  // each axis dotted with the eye: -(0·1 + 0·2 - 1·3) = 3, then -2 and -1.
  EXPECT_EQ(view, D3DXMATRIX(0, 0, 1, 0, 0, 1, 0, 0, -1, 0, 0, 0, 3, -2, -1, 1));
  // The target is 4 units ahead of the eye, so it lands on the view z axis at depth 4.
  ExpectVec(Apply(view, at), 0, 0, 4);
  ExpectVec(Apply(view, {1, 3, 3}), 0, 1, 0);
  ExpectVec(Apply(view, {1, 2, 2}), 1, 0, 0);  // world -z is to the right
}

TEST(D3DXMath, LookAtWithEyeOnTargetIsDegenerateButFinite) {
  const D3DXVECTOR3 eye(0, 0, 5), up(0, 1, 0);
  D3DXMATRIX view;
  // With the eye on the target there is no forward direction. The result must be all zeros except
  // _44, with no NaN or infinity.
  D3DXMatrixLookAtLH(&view, &eye, &eye, &up);
  EXPECT_EQ(view, D3DXMATRIX(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1));
}

TEST(D3DXMath, PerspectiveFovMatchesPublishedValues) {
  D3DXMATRIX p;
  // The values work out as: _22 = 1 / tan(fov / 2) = 1 / tan(π/8) ≈ 2.4142 and _11 = _22 / aspect
  // ≈ 1.8107. Also _33 = far / (far - near) = 100 / 99.9 ≈ 1.001 and _43 = -near * _33 ≈ -0.1001.
  D3DXMatrixPerspectiveFovLH(&p, 0.7853982f, 1.3333334f, 0.1f, 100.0f);
  EXPECT_FLOAT_EQ(p._11, 1.8106602f);
  EXPECT_FLOAT_EQ(p._22, 2.4142136f);
  EXPECT_FLOAT_EQ(p._33, 1.0010010f);
  EXPECT_FLOAT_EQ(p._43, -0.10010010f);
  EXPECT_EQ(p._34, 1.0f);
  EXPECT_EQ(p._44, 0.0f);
  EXPECT_EQ(p._12, 0.0f);
  EXPECT_EQ(p._41, 0.0f);
  // Depth runs from 0 at the near plane to 1 at the far plane.
  EXPECT_NEAR(Apply(p, {0, 0, 0.1f}).z, 0.0f, 1e-6f);
  EXPECT_NEAR(Apply(p, {0, 0, 100.0f}).z, 1.0f, 1e-6f);

  // A quarter-turn field of view gives _22 = 1 / tan(π/4) = 1 and _11 = 1 / (4/3) = 0.75.
  D3DXMatrixPerspectiveFovLH(&p, std::numbers::pi_v<float> / 2, 4.0f / 3.0f, 0.1f, 100.0f);
  EXPECT_FLOAT_EQ(p._11, 0.75f);
  EXPECT_FLOAT_EQ(p._22, 1.0f);
}

TEST(D3DXMath, TransformCoordDividesByW) {
  D3DXMATRIX m;
  D3DXMatrixTranslation(&m, 1, 2, 3);
  m._44 = 2;
  m._14 = 1;  // w = x + 2
  D3DXVECTOR3 v(2, 4, 6);
  D3DXVec3TransformCoord(&v, &v, &m);
  // For (2, 4, 6), w = 2 + 2 = 4, and the translated point (3, 6, 9) is divided by it.
  ExpectVec(v, 3.0f / 4, 6.0f / 4, 9.0f / 4);

  D3DXVECTOR3 n(2, 4, 6);
  D3DXMatrixTranslation(&m, 1, 2, 3);
  D3DXVec3TransformNormal(&n, &n, &m);  // directions ignore the translation
  ExpectVec(n, 2, 4, 6);
}

TEST(D3DXMath, NormalizeAndZeroVector) {
  D3DXVECTOR3 v(3, 0, 4);
  // The length is 5, so (3, 0, 4) becomes (0.6, 0, 0.8).
  D3DXVec3Normalize(&v, &v);
  ExpectVec(v, 0.6f, 0, 0.8f);
  const D3DXVECTOR3 zero;
  // A zero-length input must give the zero vector rather than a NaN from dividing by zero.
  D3DXVec3Normalize(&v, &zero);
  EXPECT_EQ(v, D3DXVECTOR3(0, 0, 0));
  const D3DXVECTOR3 a(1, 0, 0), b(0, 1, 0);
  D3DXVec3Cross(&v, &a, &b);
  EXPECT_EQ(v, D3DXVECTOR3(0, 0, 1));
  EXPECT_EQ(D3DXVec3Dot(&a, &b), 0.0f);
}

}  // namespace
