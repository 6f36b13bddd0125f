#pragma once

// A bank file as the sound system reads it (BankFormat.cpp describes the JSON).

#include "audio/SoundSystem.h"

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace torvo::audio {

struct CurvePoint {
  float value = 0;
  float gain = 1;
};

struct ParameterInfo {
  std::string name;
  ParameterId id;
  float min = 0;
  float max = 0;
  float defaultValue = 0;
  std::vector<std::string> labels;
  std::vector<CurvePoint> volume;  // sorted by value; empty: the parameter leaves the gain alone

  float clamp(float value) const { return value < min ? min : (value > max ? max : value); }
  // The curve's gain at the value: linear between points, flat outside them.
  float gainAt(float value) const;
  // The label's index, or -1.
  int labelIndex(std::string_view label) const;
};

struct BusInfo {
  std::string id;
  int parent = -1;  // -1: the top
};

struct EventInfo {
  std::string id;
  std::string sound;  // a virtual path; empty: silent
  int bus = -1;       // -1: no bus of its bank
  float volume = 1;
  bool loop = false;
  bool spatial = false;
  float minDistance = 1;
  float maxDistance = 20;
  float fadeOut = 0;
  std::vector<ParameterInfo> parameters;
};

struct BankData {
  std::vector<BusInfo> buses;
  std::vector<EventInfo> events;
  std::vector<ParameterInfo> parameters;  // global
  std::vector<std::pair<std::string, std::string>> strings;  // path, id
};

// The bank, or nothing with the reason in `error` (and the result code it deserves in `result`).
std::optional<BankData> parseBank(std::span<const std::byte> bytes, std::string* error, Result* result);

}  // namespace torvo::audio
