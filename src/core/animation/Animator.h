#pragma once

// Playing animations on entities: the operations of the Lua table `animator`, which native code
// (behaviour-tree leaves, terraforming, animated UI images) calls the same way. Names resolve
// through the entity's association first (animation::resolve). Operations that set the image
// write the entity's RenderComponent; a missing AnimationComponent or RenderComponent raises the
// entity's missing-component error, except where said.

#include "base/HashedString.h"

#include <cstdint>

namespace torvo {

class Entity;

namespace animator {

bool isAnimation(HashedString name);
// The region of that frame of the animation registered as `name`; 0xFFFF for an unknown name or
// a frame past its last.
uint16_t getFrameAtlas(HashedString name, uint32_t frameIndex);

// Makes the animation current (from frame 0 when `restart`, else it keeps running when it is the
// current one), sets the image, empties the queue. False, changing nothing, for an unknown name.
bool play(Entity& entity, HashedString name, bool loop = false, bool restart = true);
// Appends to the queue while something plays, else plays it without restart. False for an entity
// without an AnimationComponent or an unknown name.
bool queue(Entity& entity, HashedString name, bool loop = false);
// play with restart, or else show the atlas region of that name (false when there is none).
bool tryPlay(Entity& entity, HashedString name, bool loop);

bool isPlaying(Entity& entity, HashedString name);
bool wasPlaying(Entity& entity, HashedString name);
bool isCurrentlyPlaying(Entity& entity, HashedString name);

// Switches the entity to the association; what plays under a role of the old one switches to the
// new one's animation of that role, keeping its frame and times.
bool setAssociation(Entity& entity, HashedString association);
uint32_t getDuration(Entity& entity, HashedString name);
uint16_t getAssociation(HashedString name);

// Sets the entity's image to the frame `frameIndex` of the handle's animation, the last frame when
// the animation is shorter.
void showFrame(Entity& entity, uint32_t handle, uint8_t frameIndex);

}  // namespace animator
}  // namespace torvo
