// The matrix stack: a vector of matrices whose last element is the top.
#include "platform/d3dx8/matrix_stack.h"

#include <new>
#include <vector>

namespace {

class MatrixStackImpl final : public ID3DXMatrixStack {
 public:
  // The stack starts with one identity entry. Reserving 16 slots lets the first pushes grow it
  // without reallocating.
  MatrixStackImpl() {
    stack_.reserve(16);
    stack_.emplace_back();
    D3DXMatrixIdentity(&stack_.back());
  }

  ULONG AddRef() override { return ++refs_; }
  // The destructor is private, so reaching zero here is the only way the object is destroyed.
  ULONG Release() override {
    const ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }

  // The last entry is never removed. Every other method can therefore use back() unchecked, and an
  // extra Pop still reports S_OK.
  HRESULT Pop() override {
    if (stack_.size() > 1) stack_.pop_back();
    return S_OK;
  }

  HRESULT Push() override {
    try {
      // If allocation fails, push_back leaves the stack unchanged, so the caller gets
      // E_OUTOFMEMORY with the old top intact.
      stack_.push_back(stack_.back());
    } catch (const std::bad_alloc&) {
      return E_OUTOFMEMORY;
    }
    return S_OK;
  }

  HRESULT LoadIdentity() override {
    D3DXMatrixIdentity(&stack_.back());
    return S_OK;
  }

  HRESULT LoadMatrix(const D3DXMATRIX* m) override {
    if (!m) return D3DERR_INVALIDCALL;
    stack_.back() = *m;
    return S_OK;
  }

  HRESULT MultMatrix(const D3DXMATRIX* m) override {
    if (!m) return D3DERR_INVALIDCALL;
    // The argument order gives top × m.
    D3DXMatrixMultiply(&stack_.back(), &stack_.back(), m);
    return S_OK;
  }

  HRESULT MultMatrixLocal(const D3DXMATRIX* m) override {
    if (!m) return D3DERR_INVALIDCALL;
    // Here the order is reversed to m × top.
    D3DXMatrixMultiply(&stack_.back(), m, &stack_.back());
    return S_OK;
  }

  HRESULT Scale(float x, float y, float z) override {
    D3DXMATRIX s;
    // Builds S in a local and applies it on the right. For example, Scale(2,2,2) followed by
    // Translate(1,0,0) leaves top × S × T.
    return MultMatrix(D3DXMatrixScaling(&s, x, y, z));
  }

  HRESULT ScaleLocal(float x, float y, float z) override {
    D3DXMATRIX s;
    return MultMatrixLocal(D3DXMatrixScaling(&s, x, y, z));
  }

  HRESULT Translate(float x, float y, float z) override {
    D3DXMATRIX t;
    return MultMatrix(D3DXMatrixTranslation(&t, x, y, z));
  }

  HRESULT TranslateLocal(float x, float y, float z) override {
    D3DXMATRIX t;
    return MultMatrixLocal(D3DXMatrixTranslation(&t, x, y, z));
  }

  D3DXMATRIX* GetTop() override { return &stack_.back(); }

 private:
  ~MatrixStackImpl() override = default;

  std::vector<D3DXMATRIX> stack_;
  ULONG refs_ = 1;
};

}  // namespace

HRESULT D3DXCreateMatrixStack(DWORD flags, ID3DXMatrixStack** stack) {
  if (!stack) return D3DERR_INVALIDCALL;
  *stack = nullptr;
  // `*stack` is already null, so the caller sees null on every failure, including a non-zero
  // `flags`.
  if (flags != 0) return D3DERR_INVALIDCALL;
  try {
    *stack = new MatrixStackImpl();
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  return S_OK;
}
