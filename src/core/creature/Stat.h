#pragma once

// A named number of a creature (hit points, hunger, ...): a base value, flat and percent
// modifiers that give its maximum, and a current amount below that maximum.

#include "base/Event.h"
#include "base/HashedString.h"

#include <absl/container/flat_hash_map.h>

namespace torvo {

class ReadStream;
class WriteStream;
class Stat;

// (stat, old value, new value)
using EventStatChange = Event<Stat&, float, float>;

class Stat {
public:
  using Modifiers = absl::flat_hash_map<HashedString, float>;

  Stat() = default;
  // Base and maximum `base`, current -1 (reads as 0).
  Stat(float base, float limit) : base(base), maximum(base), limit(limit), current(-1.0f) {}
  Stat(float base, float limit, float current) : base(base), maximum(base), limit(limit), current(current) {}

  float get() const { return maximum; }
  float getBase() const { return base; }
  float getCurrent() const { return current > 0 ? current : 0; }
  float percentage() const { return getCurrent() / maximum; }
  bool isFull() const { return getCurrent() == maximum; }

  // Set or move the base, recompute and fire onChange; the change of the maximum.
  float set(float value);
  float adjust(float delta) { return set(base + delta); }
  // Set or move the current amount within [0, maximum] and fire onChangeCurrent (even when
  // nothing changed); the change of the current amount.
  float setCurrent(float value);
  float adjustCurrent(float delta) { return setCurrent(current + delta); }

  // A flat modifier, counted at the next recompute.
  HashedString mod(HashedString name, float value);
  // A percent modifier, counted at once (no event).
  HashedString modPercent(HashedString name, float value);
  bool unmod(HashedString name) { return modifiers.erase(name) > 0; }
  bool unmodPercent(HashedString name) { return percentModifiers.erase(name) > 0; }

  // base, maximum, limit, current as four floats.
  void serialize(WriteStream& out) const;
  void deserialize(ReadStream& in);

  // The values and modifiers (listeners do not count).
  friend bool operator==(const Stat& a, const Stat& b);

  EventStatChange onChange;
  EventStatChange onChangeCurrent;
  float base = 0;
  float maximum = 0;
  float limit = 0;
  float current = 0;
  Modifiers modifiers;
  Modifiers percentModifiers;

private:
  void recompute();
};

}  // namespace torvo
