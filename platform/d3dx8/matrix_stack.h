// ID3DXMatrixStack: a growable stack of matrices on which the scenes compose world
// transforms. Methods named without "Local" multiply the top on the right (top = top x M,
// M applied after what is already there); the "Local" ones on the left (top = M x top).
// Depends on platform/d3dx8/vector_math.h. Limits: no rotation methods (the show builds
// rotations with D3DXMatrixRotation* and MultMatrix).
#pragma once

#include "platform/d3dx8/vector_math.h"

struct ID3DXMatrixStack {
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;
  // Removes the top; with one entry left it does nothing (the stack is never empty).
  virtual HRESULT Pop() = 0;
  // Duplicates the top.
  virtual HRESULT Push() = 0;
  virtual HRESULT LoadIdentity() = 0;
  virtual HRESULT LoadMatrix(const D3DXMATRIX* m) = 0;
  virtual HRESULT MultMatrix(const D3DXMATRIX* m) = 0;       // top = top x m
  virtual HRESULT MultMatrixLocal(const D3DXMATRIX* m) = 0;  // top = m x top
  virtual HRESULT Scale(float x, float y, float z) = 0;       // top = top x S
  virtual HRESULT ScaleLocal(float x, float y, float z) = 0;  // top = S x top
  virtual HRESULT Translate(float x, float y, float z) = 0;       // top = top x T
  virtual HRESULT TranslateLocal(float x, float y, float z) = 0;  // top = T x top
  // Valid until the next call on the stack.
  virtual D3DXMATRIX* GetTop() = 0;

 protected:
  virtual ~ID3DXMatrixStack() = default;
};

// A stack holding one identity matrix. `flags` must be 0.
HRESULT D3DXCreateMatrixStack(DWORD flags, ID3DXMatrixStack** stack);
