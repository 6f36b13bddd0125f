/*
 * Keeps a list of attackers with an amount for each, searched from the front by entity id. add
 * looks for an existing entry before appending, so repeated calls for one attacker build up a
 * single sum: 5 and then -2 leave 3.
 */
#include "core/creature/EnmityComponent.h"

#include "base/stream/DataStream.h"
#include "base/log/Log.h"

#include <algorithm>

namespace torvo {

void EnmityComponent::add(uint32_t entity, int32_t amount) {
  auto it = std::find_if(entries.begin(), entries.end(), [entity](const EnmityEntry& e) { return e.entity == entity; });
  if (it != entries.end()) {
    it->amount += amount;
  } else {
    entries.push_back({entity, amount});
  }
}

void EnmityComponent::clear(uint32_t entity) {
  auto it = std::find_if(entries.begin(), entries.end(), [entity](const EnmityEntry& e) { return e.entity == entity; });
  // Clearing an attacker without an entry does nothing.
  if (it != entries.end()) entries.erase(it);
}

void EnmityComponent::serialize(WriteStream& out) {
  out.partition();
  size_t count = entries.size();
  // The count is one byte, so it is capped before the cast: 300 would be written as 44 while 300
  // entries followed.
  if (count > 255) {
    LOG_WARN << "Saving " << count << " enmity entries of one entity: the first 255 are kept";
    count = 255;
  }
  out.append(static_cast<uint8_t>(count));
  for (size_t i = 0; i < count; ++i) {
    out.writeEntity(entries[i].entity);
    out.append(entries[i].amount);
  }
  out.merge();
}

void EnmityComponent::deserialize(ReadStream& in) {
  in.partition();
  const uint8_t count = in.read<uint8_t>();
  entries.assign(count, EnmityEntry{});
  for (EnmityEntry& entry : entries) {
    entry.entity = in.readEntity();
    entry.amount = in.read<int32_t>();
  }
  in.merge();
}

}  // namespace torvo
