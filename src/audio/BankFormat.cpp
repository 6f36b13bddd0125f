// Banks are UTF-8 JSON objects:
//
//   {"bank": 1,
//    "buses": [{"id": "b0", "parent": 4}, ..., {"id": "b11", "parent": null}],
//    "events": [{"id": "e-ui-open", "sound": "audio/sounds/ui_open.wav", "bus": 2, "volume": 1.0,
//                "loop": false, "spatial": false, "minDistance": 1.0, "maxDistance": 20.0,
//                "fadeOut": 0.25,
//                "parameters": [{"name": "Intensity", "min": 0, "max": 3, "default": 0,
//                                "labels": ["Low", "Mid", "High", "Max"],
//                                "volume": [[0, 0.25], [3, 1.0]]}]}],
//    "parameters": [{"name": "TimeOfDay", "min": 0, "max": 24, "default": 12, "labels": []}],
//    "strings": {"event:/UI/UI_WINDOW_OPEN": "e-ui-open", "bus:/": "b11"}}
//
// `bank` is the format version. Every other member may be left out; unknown members are ignored,
// and a member of the wrong type fails the whole bank. Bus parents must name an earlier or later
// bus of the same bank without forming a loop; an event's bus must be one of its bank's buses.

#include "audio/BankFormat.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <stdexcept>

namespace torvo::audio {
namespace {

using Json = nlohmann::json;

constexpr int FormatVersion = 1;

// Thrown while reading; parseBank turns it into its error text.
struct FormatError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The pointer refers into the parsed document, so it is good only while the root lives. A key
// present with JSON null gives a non-null pointer, which is why the readers of `parent` and `bus`
// test is_null() as well.
const Json* member(const Json& object, const char* name) {
  auto it = object.find(name);
  return it == object.end() ? nullptr : &*it;
}

[[noreturn]] void wrongType(const std::string& where, const char* expected) {
  throw FormatError(where + " is not " + expected);
}

// The fallback stands in only for a missing key: a member present with null or a string fails the
// bank. Integers pass too, so "min": 0 reads as 0.0.
float number(const Json& object, const char* name, float fallback, const std::string& where) {
  const Json* value = member(object, name);
  if (!value) return fallback;
  if (!value->is_number()) wrongType(where + "." + name, "a number");
  return value->get<float>();
}

bool flag(const Json& object, const char* name, const std::string& where) {
  const Json* value = member(object, name);
  if (!value) return false;
  if (!value->is_boolean()) wrongType(where + "." + name, "true or false");
  return value->get<bool>();
}

// With `required` false a missing member reads as the empty string, which for an event's sound
// means silence.
std::string text(const Json& object, const char* name, const std::string& where, bool required) {
  const Json* value = member(object, name);
  if (!value) {
    if (required) throw FormatError(where + " has no " + name);
    return {};
  }
  if (!value->is_string()) wrongType(where + "." + name, "a string");
  return value->get<std::string>();
}

const Json& arrayOf(const Json& object, const char* name, const std::string& where) {
  static const Json empty = Json::array();
  const Json* value = member(object, name);
  if (!value) return empty;
  if (!value->is_array()) wrongType(where + "." + name, "a list");
  return *value;
}

// A number written with a fraction, such as 2.0, is refused even though its value is whole.
int index(const Json& value, const std::string& where) {
  if (!value.is_number_integer()) wrongType(where, "a whole number");
  return value.get<int>();
}

ParameterInfo readParameter(const Json& json, const std::string& where) {
  if (!json.is_object()) wrongType(where, "an object");
  ParameterInfo parameter;
  parameter.name = text(json, "name", where, true);
  parameter.id = parameterIdOf(parameter.name);
  // The order matters: max falls back to min and is raised to it, and the default is clamped only
  // once both are set. With min 2, no max and default 0, the range becomes 2 to 2 and the default
  // 2.
  parameter.min = number(json, "min", 0, where);
  parameter.max = std::max(parameter.min, number(json, "max", parameter.min, where));
  parameter.defaultValue = parameter.clamp(number(json, "default", parameter.min, where));
  for (const Json& label : arrayOf(json, "labels", where)) {
    if (!label.is_string()) wrongType(where + ".labels", "a list of strings");
    parameter.labels.push_back(label.get<std::string>());
  }
  for (const Json& point : arrayOf(json, "volume", where)) {
    if (!point.is_array() || point.size() != 2 || !point[0].is_number() || !point[1].is_number())
      wrongType(where + ".volume", "a list of [value, gain] pairs");
    parameter.volume.push_back({point[0].get<float>(), point[1].get<float>()});
  }
  // gainAt searches points in ascending order. Points with equal values keep their file order,
  // which makes a step: with (0, 0), (1, 0.4), (1, 0.9), (2, 1) the gain is 0.4 at exactly 1 and
  // starts from 0.9 just above it.
  std::stable_sort(parameter.volume.begin(), parameter.volume.end(),
                   [](const CurvePoint& a, const CurvePoint& b) { return a.value < b.value; });
  return parameter;
}

// Serves both an event's own parameters and the bank's global ones; `where` carries the owner's
// position into the error text, as in "events[3].parameters[0].min is not a number".
std::vector<ParameterInfo> readParameters(const Json& object, const std::string& where) {
  std::vector<ParameterInfo> parameters;
  const Json& list = arrayOf(object, "parameters", where);
  for (size_t i = 0; i < list.size(); ++i)
    parameters.push_back(readParameter(list[i], where + ".parameters[" + std::to_string(i) + "]"));
  return parameters;
}

void readBuses(const Json& root, BankData& bank) {
  const Json& list = arrayOf(root, "buses", "bank");
  for (size_t i = 0; i < list.size(); ++i) {
    const std::string where = "buses[" + std::to_string(i) + "]";
    if (!list[i].is_object()) wrongType(where, "an object");
    BusInfo bus;
    bus.id = text(list[i], "id", where, false);
    const Json* parent = member(list[i], "parent");
    if (parent && !parent->is_null()) {
      bus.parent = index(*parent, where + ".parent");
      // The bound is the whole JSON list, not the buses read so far, because a parent may come
      // later in the list.
      if (bus.parent < 0 || static_cast<size_t>(bus.parent) >= list.size())
        throw FormatError(where + ".parent is not a bus of the bank");
    }
    bank.buses.push_back(std::move(bus));
  }
  // A parent chain longer than the list has a loop.
  for (size_t i = 0; i < bank.buses.size(); ++i) {
    int bus = static_cast<int>(i);
    // Parents can only be followed once all buses are read. If buses 0 and 1 name each other, the
    // walk goes 0, 1, 0, 1 and throws when steps reaches 3, above the size of 2. SoundSystem's
    // busGain walks the same chain without a limit and relies on this check to end.
    for (size_t steps = 0; bus >= 0; ++steps) {
      if (steps > bank.buses.size()) throw FormatError("buses[" + std::to_string(i) + "] is its own parent");
      bus = bank.buses[static_cast<size_t>(bus)].parent;
    }
  }
}

// Runs after readBuses, since each event's bus index is checked against the finished bank.buses.
void readEvents(const Json& root, BankData& bank) {
  const Json& list = arrayOf(root, "events", "bank");
  for (size_t i = 0; i < list.size(); ++i) {
    const std::string where = "events[" + std::to_string(i) + "]";
    const Json& json = list[i];
    if (!json.is_object()) wrongType(where, "an object");
    EventInfo event;
    event.id = text(json, "id", where, true);
    event.sound = text(json, "sound", where, false);
    // A null bus counts as a missing one and leaves -1, so no bus volume scales the event.
    if (const Json* bus = member(json, "bus"); bus && !bus->is_null()) {
      event.bus = index(*bus, where + ".bus");
      if (event.bus < 0 || static_cast<size_t>(event.bus) >= bank.buses.size())
        throw FormatError(where + ".bus is not a bus of the bank");
    }
    event.volume = number(json, "volume", 1, where);
    event.loop = flag(json, "loop", where);
    event.spatial = flag(json, "spatial", where);
    event.minDistance = number(json, "minDistance", 1, where);
    // Keeps maxDistance at or above minDistance, which the distance falloff in the sound system
    // relies on. A minDistance of 30 with no maxDistance gives 30 for both, not 20.
    event.maxDistance = std::max(event.minDistance, number(json, "maxDistance", 20, where));
    // A negative fade becomes 0, which stop() treats as no fade at all.
    event.fadeOut = std::max(0.0f, number(json, "fadeOut", 0, where));
    event.parameters = readParameters(json, where);
    bank.events.push_back(std::move(event));
  }
}

// Ids are not matched against this bank's events: a path may name a bus, or an event held by
// another bank, and getEvent looks through every loaded bank.
void readStrings(const Json& root, BankData& bank) {
  const Json* strings = member(root, "strings");
  if (!strings) return;
  if (!strings->is_object()) wrongType("strings", "an object");
  for (const auto& [path, id] : strings->items()) {
    if (!id.is_string()) wrongType("strings[\"" + path + "\"]", "a string");
    bank.strings.emplace_back(path, id.get<std::string>());
  }
}

}  // namespace

// For the curve (0, 0.25), (3, 1.0) a value of 1 gives 0.25 + 0.75 * 1 / 3 = 0.5, while -2 gives
// 0.25 and 10 gives 1.0. An empty curve gives 1, so multiplying it in changes nothing.
float ParameterInfo::gainAt(float value) const {
  if (volume.empty()) return 1;
  if (value <= volume.front().value) return volume.front().gain;
  if (value >= volume.back().value) return volume.back().gain;
  for (size_t i = 1; i < volume.size(); ++i) {
    const CurvePoint& a = volume[i - 1];
    const CurvePoint& b = volume[i];
    if (value <= b.value) {
      const float span = b.value - a.value;
      return span <= 0 ? b.gain : a.gain + (b.gain - a.gain) * (value - a.value) / span;
    }
  }
  return volume.back().gain;
}

// The match is exact, including case, and the first of duplicate labels wins. Callers use the
// index as the parameter's value.
int ParameterInfo::labelIndex(std::string_view label) const {
  for (size_t i = 0; i < labels.size(); ++i) {
    if (labels[i] == label) return static_cast<int>(i);
  }
  return -1;
}

std::optional<BankData> parseBank(std::span<const std::byte> bytes, std::string* error, Result* result) {
  *result = Result::ErrFormat;
  const auto* begin = reinterpret_cast<const char*>(bytes.data());
  // With exceptions turned off, malformed text comes back as a discarded value instead of a throw.
  const Json root = Json::parse(begin, begin + bytes.size(), nullptr, false);
  if (root.is_discarded()) {
    *error = "not valid JSON";
    return std::nullopt;
  }
  if (!root.is_object()) {
    *error = "not a JSON object";
    return std::nullopt;
  }
  const Json* version = member(root, "bank");
  // The version is compared as 64 bits, so 4294967297 is not narrowed to 1 and accepted.
  if (!version || !version->is_number_integer() || version->get<int64_t>() != FormatVersion) {
    *error = "not a bank of version " + std::to_string(FormatVersion);
    *result = Result::ErrVersion;
    return std::nullopt;
  }
  try {
    // Everything is read into a local bank, so a failure halfway through hands the caller no
    // partial data.
    BankData bank;
    readBuses(root, bank);
    readEvents(root, bank);
    bank.parameters = readParameters(root, "bank");
    readStrings(root, bank);
    *result = Result::Ok;
    return bank;
  } catch (const FormatError& failure) {
    *error = failure.what();
  } catch (const Json::exception& failure) {  // numbers out of range for their type
    *error = failure.what();
  }
  return std::nullopt;
}

}  // namespace torvo::audio
