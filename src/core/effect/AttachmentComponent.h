#pragma once

// Other entities fastened to named points of this entity's image. The AttachmentSystem places
// them and keeps their animations in step with this entity's.

#include "base/HashedString.h"
#include "core/Component.h"

#include <string>
#include <vector>

namespace torvo {

struct AttachmentPoint {
  HashedString name;  // found by the hash of the name
  uint32_t entityID = 0;
  bool sync = true;  // keep the attached entity's image in step with this entity's
  uint16_t atlas = 0xFFFF;  // this entity's region the attached entity was last brought in step for
  std::string stem;  // name stem of the attached entity's animations ("hat" for "hat.walk")
  HashedString joint;  // the meta area, in both entities' regions, where the two meet

  friend bool operator==(const AttachmentPoint&, const AttachmentPoint&) = default;
};

struct AttachmentComponent : ComponentKind<AttachmentComponent, Saved::Yes> {
  static constexpr std::string_view TypeName = "attachment";
  static constexpr uint32_t Cid = hash_str32(TypeName);
  static constexpr auto fields() { return std::tuple{&AttachmentComponent::attachments}; }

  // A u8 count, then a section per point: name, entity, sync, atlas, stem, joint. A record that
  // does not hold its points is refused (std::runtime_error) and leaves the component as it was.
  void serialize(WriteStream& out) override;
  void deserialize(ReadStream& in) override;

  // Appends a point; one of the same name already there stays.
  void attach(HashedString name, uint32_t entityID, std::string stem, HashedString joint);
  // Removes the first point of the name.
  bool detach(HashedString name);
  // The entity of the first point of the name, 0 when there is none.
  uint32_t get(HashedString name) const;
  bool has(HashedString name) const { return findPoint(name) != nullptr; }
  bool isSynced(HashedString name) const;
  // Every point of the name; their atlases reset so the next step brings them in step.
  void setSync(HashedString name, bool sync);

  const AttachmentPoint* findPoint(HashedString name) const;

  std::vector<AttachmentPoint> attachments;
};

}  // namespace torvo
