#pragma once

// Typed-value handlers: how the generic WriteStream::write<T> and ReadStream::read<T> stream a T.
// A type without a handler is streamed as its raw bytes; a registered handler replaces that.
//
//   static WriteHandler<std::string> stringWriter(&writeStringHandler);
//   static ReadHandler<std::string> stringReader(&readStringHandler);
//
// Handlers are registered during static initialization, before any thread starts, and only looked
// up afterwards, so lookups take no lock.

#include <functional>
#include <optional>

namespace torvo {

class WriteStream;
class ReadStream;

template <class T>
using WriteFunction = std::function<void(WriteStream*, const T&)>;
template <class T>
using ReadFunction = std::function<T(ReadStream*)>;

namespace detail {

// One slot per value type; empty until a handler is registered.
template <class T>
WriteFunction<T>& writeHandlerSlot() {
  static WriteFunction<T> slot;
  return slot;
}

template <class T>
ReadFunction<T>& readHandlerSlot() {
  static ReadFunction<T> slot;
  return slot;
}

}  // namespace detail

// Constructing one registers its function as the writer of T, replacing any earlier one.
template <class T>
struct WriteHandler {
  explicit WriteHandler(WriteFunction<T> function) { detail::writeHandlerSlot<T>() = std::move(function); }
};

template <class T>
struct ReadHandler {
  explicit ReadHandler(ReadFunction<T> function) { detail::readHandlerSlot<T>() = std::move(function); }
};

template <class T>
std::optional<WriteFunction<T>> findWriteHandler() {
  const WriteFunction<T>& slot = detail::writeHandlerSlot<T>();
  if (!slot) return std::nullopt;
  return slot;
}

template <class T>
std::optional<ReadFunction<T>> findReadHandler() {
  const ReadFunction<T>& slot = detail::readHandlerSlot<T>();
  if (!slot) return std::nullopt;
  return slot;
}

}  // namespace torvo
