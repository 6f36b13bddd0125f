/*
 * Builds the left-handed view and projection matrices and the vertex layouts used with the
 * graphics layer. The matrix functions fill all 16 floats of the caller's array and keep no state.
 * A layout grows through `add`, whose running stride packs attributes without gaps in the order
 * they are added.
 */
#include "gpu/Gpu.h"

#include <cmath>
#include <cstring>

namespace torvo::gpu {

// Column-major: element (row r, column c) is result[c * 4 + r].
void orthographic(float* result, float left, float right, float bottom, float top, float near, float far,
                  float offset, bool homogeneousDepth) {
  std::memset(result, 0, 16 * sizeof(float));
  const float width = right - left;
  const float height = top - bottom;
  const float depth = far - near;
  result[0] = 2.0f / width;
  result[5] = 2.0f / height;
  // Moves the middle of the range to 0: left 0 and right 1280 give -1 here, so x = 0 lands on -1
  // and x = 1280 on 1. Equal bounds would divide by zero.
  result[12] = -(right + left) / width + offset;
  result[13] = -(top + bottom) / height;
  if (homogeneousDepth) {
    result[10] = 2.0f / depth;
    result[14] = -(far + near) / depth;
  } else {
    result[10] = 1.0f / depth;
    result[14] = -near / depth;
  }
  result[15] = 1.0f;
}

void lookAt(float* result, const float* eye, const float* at, const float* up) {
  auto normalize = [](float* v) {
    const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    // A zero vector stays zero, so `up` parallel to the view direction yields zero right and
    // upward axes.
    if (length > 0.0f)
      for (int i = 0; i < 3; ++i) v[i] /= length;
  };
  auto cross = [](const float* a, const float* b, float* out) {
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
  };
  auto dot = [](const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; };

  // Left-handed: the view looks down +z.
  float forward[3] = {at[0] - eye[0], at[1] - eye[1], at[2] - eye[2]};
  normalize(forward);
  float right[3];
  cross(up, forward, right);
  normalize(right);
  float upward[3];
  cross(forward, right, upward);

  // The axes become the rows of the rotation, which is its inverse.
  for (int column = 0; column < 3; ++column) {
    result[column * 4 + 0] = right[column];
    result[column * 4 + 1] = upward[column];
    result[column * 4 + 2] = forward[column];
    result[column * 4 + 3] = 0.0f;
  }
  // Brings `eye` to the origin after the rotation.
  result[12] = -dot(right, eye);
  result[13] = -dot(upward, eye);
  result[14] = -dot(forward, eye);
  result[15] = 1.0f;
}

VertexLayout& VertexLayout::add(Attrib attrib, uint8_t count, AttribType type, bool normalized) {
  // A repeated attribute or a full layout leaves everything unchanged.
  if (elementCount >= MaxAttribs || has(attrib)) return *this;
  // Bytes per component, indexed by AttribType, so both must keep the same order.
  static constexpr uint8_t Sizes[] = {1, 2, 4};
  // The stride so far is the new element's offset: three floats, then four Uint8, give offsets 0
  // and 12 and stride 16.
  elements[elementCount++] = {attrib, count, type, normalized, stride};
  stride = static_cast<uint16_t>(stride + count * Sizes[static_cast<int>(type)]);
  return *this;
}

bool VertexLayout::has(Attrib attrib) const {
  for (uint8_t i = 0; i < elementCount; ++i)
    if (elements[i].attrib == attrib) return true;
  return false;
}

bool operator==(const VertexLayout& a, const VertexLayout& b) {
  if (a.elementCount != b.elementCount || a.stride != b.stride) return false;
  // Order matters: the same attributes added in another order compare unequal.
  for (uint8_t i = 0; i < a.elementCount; ++i) {
    const VertexLayout::Element& x = a.elements[i];
    const VertexLayout::Element& y = b.elements[i];
    if (x.attrib != y.attrib || x.count != y.count || x.type != y.type || x.normalized != y.normalized ||
        x.offset != y.offset)
      return false;
  }
  return true;
}

}  // namespace torvo::gpu
