#include "core/Component.h"

#include "base/Errors.h"

namespace torvo {

void throwWrongKind() {
  throw BadCast();
}

}  // namespace torvo
