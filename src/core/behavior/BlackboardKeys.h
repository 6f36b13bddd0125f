#pragma once

#include "base/HashedString.h"

namespace torvo::blackboard {

// Blackboard entries that several behaviour nodes and systems read and write.
inline const HashedString TargetKey = HashString("target");
inline const HashedString DestinationKey = HashString("destination");
inline const HashedString DirectionKey = HashString("direction");
inline const HashedString CreateKey = HashString("createBlock");
inline const HashedString DestroyKey = HashString("destroyBlock");

}  // namespace torvo::blackboard
