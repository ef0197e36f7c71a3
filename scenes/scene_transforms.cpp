/*
 * Small helpers that build a matrix and hand it to the matrix stack or to the device. Scenes
 * compose a world matrix on MatrixStack with the Stack helpers, and SetWorldFromStack then copies
 * the stack's top to the device. The view, projection and texture transforms go straight to the
 * device.
 */
#include "scenes/scene_transforms.h"

#include <cmath>

#include "assets/loading_screen.h"
#include "gfx/device.h"
#include "platform/d3dx8/matrix_stack.h"

void StackRotateX(float angle) {
  D3DXMATRIX rotation;
  D3DXMatrixRotationX(&rotation, angle);
  MatrixStack->MultMatrix(&rotation);
}

void StackRotateY(float angle) {
  D3DXMATRIX rotation;
  D3DXMatrixRotationY(&rotation, angle);
  MatrixStack->MultMatrix(&rotation);
}

void StackRotateZ(float angle) {
  D3DXMATRIX rotation;
  D3DXMatrixRotationZ(&rotation, angle);
  MatrixStack->MultMatrix(&rotation);
}

D3DXVECTOR3 TurnedAboutY(const D3DXVECTOR3& point, float angle) {
  D3DXMATRIX rotation;
  D3DXMatrixRotationY(&rotation, angle);
  D3DXVECTOR3 turned;
  D3DXVec3TransformCoord(&turned, &point, &rotation);
  return turned;
}

void StackRockingLayer(float tx, float ty, float tz, float layer) {
  MatrixStack->LoadIdentity();
  // LoadIdentity comes first, so each layer starts fresh; the angles scale by layer/15 (layer 3
  // gives tx/5), and the sine keeps each one within one radian.
  StackRotateX(std::sin(tx * 0.2f * layer * 0.33333334f));
  StackRotateY(std::sin(ty * 0.2f * layer * 0.33333334f));
  StackRotateZ(std::sin(tz * 0.2f * layer * 0.33333334f));
}

void SetWorldFromStack() { Device->SetTransform(D3DTS_WORLD, MatrixStack->GetTop()); }

void SetLookAtView(const D3DXVECTOR3& eye, const D3DXVECTOR3& at) {
  const D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
  D3DXMATRIX view;
  D3DXMatrixLookAtLH(&view, &eye, &at, &up);
  Device->SetTransform(D3DTS_VIEW, &view);
}

void SetPerspective(float fieldOfView, float farPlane) {
  D3DXMATRIX projection;
  D3DXMatrixPerspectiveFovLH(&projection, fieldOfView, 1.3333334f, 0.1f, farPlane);
  Device->SetTransform(D3DTS_PROJECTION, &projection);
}

void SetTextureShift(float du, float dv) {
  D3DXMATRIX shift;
  D3DXMatrixIdentity(&shift);
  // For two-component coordinates the third row is the translation; the shift stays set until a
  // caller restores identity.
  shift._31 = du;
  shift._32 = dv;
  Device->SetTransform(D3DTS_TEXTURE0, &shift);
}
