// Small steps that the scenes repeat when they place their camera and compose world
// matrices on the shared matrix stack (right-multiplications, row vectors).
#pragma once

#include "platform/d3dx8/vector_math.h"

// Top = top x Rx(angle), Ry(angle) or Rz(angle).
void StackRotateX(float angle);
void StackRotateY(float angle);
void StackRotateZ(float angle);
// `point` transformed by Ry(angle) through D3DXVec3TransformCoord.
D3DXVECTOR3 TurnedAboutY(const D3DXVECTOR3& point, float angle);
// Top = Rx(sin(tx·0.2·layer/3)) · Ry(sin(ty·0.2·layer/3)) · Rz(sin(tz·0.2·layer/3)), from the
// identity: the slowly rocking copies of the sphere and model layers, each layer rocking
// further than the one before.
void StackRockingLayer(float tx, float ty, float tz, float layer);
// D3DTS_WORLD = the stack's top.
void SetWorldFromStack();
// D3DTS_VIEW = look from `eye` at `at`, up (0, 1, 0).
void SetLookAtView(const D3DXVECTOR3& eye, const D3DXVECTOR3& at);
// D3DTS_PROJECTION = perspective with aspect 4/3 and near plane 0.1.
void SetPerspective(float fieldOfView, float farPlane);
// D3DTS_TEXTURE0 = identity with `_31` = du and `_32` = dv: shifts (u, v) by (du, dv).
void SetTextureShift(float du, float dv);
