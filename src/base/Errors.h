#pragma once

#include <typeinfo>

namespace torvo {

// A typed value of the wrong kind (settings entries and items). Its text is "bad cast"; catching
// std::bad_cast catches it too.
class BadCast : public std::bad_cast {
public:
  const char* what() const noexcept override { return "bad cast"; }
};

}  // namespace torvo
