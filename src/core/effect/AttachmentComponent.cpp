/*
 * Keeps a list of entities attached under names, and saves and loads it. Names may repeat: lookups
 * and detach take the first match in the order of attaching, while setSync changes all matches.
 * Loading fills a copy of the list and moves it in only when the whole record was read, so a
 * refused record changes nothing.
 */
#include "core/effect/AttachmentComponent.h"

#include "base/stream/DataStream.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace torvo {

namespace {
constexpr size_t MaxSaved = 255;
bool sameName(const AttachmentPoint& point, const HashedString& name) { return point.name == name; }
}  // namespace

void AttachmentComponent::serialize(WriteStream& out) {
  // The count is written as one byte, so of 300 points the first 255 are saved.
  const size_t count = std::min(attachments.size(), MaxSaved);
  out.append(static_cast<uint8_t>(count));
  for (size_t i = 0; i < count; ++i) {
    const AttachmentPoint& point = attachments[i];
    out.partition();
    out.hashedString(point.name);
    out.writeEntity(point.entityID);
    out.append(static_cast<uint8_t>(point.sync ? 1 : 0));
    out.writeUint16(point.atlas);
    out.string(point.stem);
    out.hashedString(point.joint);
    out.merge();
  }
}

void AttachmentComponent::deserialize(ReadStream& in) {
  // The stream may carry failures from earlier records; comparing against this starting count
  // blames this record only for its own.
  const uint32_t failures = in.failureCount();
  const uint8_t count = in.read<uint8_t>();
  // Points beyond those already there start from the defaults.
  std::vector<AttachmentPoint> points = attachments;
  points.resize(count);
  for (AttachmentPoint& point : points) {
    in.partition();
    point.name = in.hashedString();
    point.entityID = in.readEntity();
    point.sync = in.read<uint8_t>() != 0;
    point.atlas = in.readAtlas();
    point.stem = in.string();
    point.joint = in.hashedString();
    in.merge();
    // Checked after merge, so the section of the failed point is closed before the loop ends.
    if (in.failureCount() != failures) break;
  }
  if (in.failureCount() != failures) {
    throw std::runtime_error("attachment record does not hold its " + std::to_string(count) + " points");
  }
  attachments = std::move(points);
}

void AttachmentComponent::attach(HashedString name, uint32_t entityID, std::string stem, HashedString joint) {
  // A new point starts synced, with the same atlas value setSync resets to.
  attachments.push_back({name, entityID, true, 0xFFFF, std::move(stem), joint});
}

bool AttachmentComponent::detach(HashedString name) {
  auto it = std::find_if(attachments.begin(), attachments.end(), [&](const auto& p) { return sameName(p, name); });
  if (it == attachments.end()) return false;
  attachments.erase(it);
  return true;
}

// The pointer goes into the vector, so attach, detach or a load can leave it dangling.
const AttachmentPoint* AttachmentComponent::findPoint(HashedString name) const {
  for (const AttachmentPoint& point : attachments) {
    if (sameName(point, name)) return &point;
  }
  return nullptr;
}

uint32_t AttachmentComponent::get(HashedString name) const {
  const AttachmentPoint* point = findPoint(name);
  return point != nullptr ? point->entityID : 0;
}

// False means either no such point or one that is not synced. Among points of the same name the
// first decides.
bool AttachmentComponent::isSynced(HashedString name) const {
  const AttachmentPoint* point = findPoint(name);
  return point != nullptr && point->sync;
}

void AttachmentComponent::setSync(HashedString name, bool sync) {
  for (AttachmentPoint& point : attachments) {
    if (!sameName(point, name)) continue;
    point.sync = sync;
    point.atlas = 0xFFFF;
  }
}

}  // namespace torvo
