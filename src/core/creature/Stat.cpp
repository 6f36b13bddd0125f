/*
 * Derives a stat's maximum from its base and modifiers, and keeps the current amount in step with
 * it. Changes made through set and setCurrent are announced after the new value is stored, so
 * listeners see the updated stat.
 */
#include "core/creature/Stat.h"

#include "base/stream/DataStream.h"

#include <cmath>
#include <cstring>

namespace torvo {

// With base 10, a flat 5 and a percent modifier of 20, the maximum is 120 / 100 * 15 = 18, or 16
// if that is the limit.
void Stat::recompute() {
  maximum = base;
  for (const auto& entry : modifiers) maximum += entry.second;
  if (!percentModifiers.empty()) {
    float percent = 100.0f;
    for (const auto& entry : percentModifiers) percent += entry.second;
    const float scaled = percent / 100.0f * maximum;
    maximum = limit < scaled ? limit : scaled;
    if (!(maximum >= 1.0f)) maximum = 1.0f;  // also for NaN
  }
  // Lowers the current amount without firing onChangeCurrent.
  if (maximum < current) current = maximum;
}

float Stat::set(float value) {
  const float before = maximum;
  base = value;
  recompute();
  onChange.invoke(*this, before, maximum);
  return maximum - before;
}

float Stat::setCurrent(float value) {
  const float before = current;
  current = value > maximum ? maximum : value;
  // Written as a negated test so that NaN also becomes 0.
  if (!(current > 0)) current = 0;
  onChangeCurrent.invoke(*this, before, current);
  return current - before;
}

HashedString Stat::mod(HashedString name, float value) {
  modifiers[name] = value;
  return name;
}

HashedString Stat::modPercent(HashedString name, float value) {
  percentModifiers[name] = value;
  recompute();
  return name;
}

// Modifiers are not written.
void Stat::serialize(WriteStream& out) const {
  out.append(base);
  out.append(maximum);
  out.append(limit);
  out.append(current);
}

void Stat::deserialize(ReadStream& in) {
  base = in.read<float>();
  maximum = in.read<float>();
  limit = in.read<float>();
  current = in.read<float>();
}

namespace {
// Comparing bits makes a NaN equal to itself, while 0 and -0 differ.
bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }
}  // namespace

bool operator==(const Stat& a, const Stat& b) {
  return sameBits(a.base, b.base) && sameBits(a.maximum, b.maximum) && sameBits(a.limit, b.limit) &&
         sameBits(a.current, b.current) && a.modifiers == b.modifiers && a.percentModifiers == b.percentModifiers;
}

}  // namespace torvo
