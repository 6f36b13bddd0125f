// The animation and attachment systems stepping 10,000 animated entities, half of them carrying an
// attached child that follows their animation and joint, one 16 ms frame per iteration.

#include "core/EntityManager.h"
#include "core/Prefab.h"
#include "core/animation/Animations.h"
#include "core/animation/Animator.h"
#include "core/effect/AnimationComponent.h"
#include "core/effect/AttachmentComponent.h"
#include "core/image/Atlases.h"
#include "core/render/RenderComponent.h"
#include "core/render/TransformComponent.h"
#include "system/animation/AnimationSystem.h"
#include "system/animation/AttachmentSystem.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using namespace torvo;

constexpr int Count = 10000;

// An animation of `frames` regions, each with the joint "neck".
void registerSprite(const std::string& name, int frames, uint16_t duration) {
  // The region list and the total length grow together: 8 frames of 100 add up to a duration of
  // 800.
  Animation record;
  for (int i = 0; i < frames; ++i) {
    const uint16_t region = atlases::get(HashString(name + "." + std::to_string(i)));
    // The joint's first coordinate is the frame index, so it moves with each frame: 0 in region 0,
    // 7 in region 7. A joint that stayed put would give an attached child nothing to follow.
    atlases::getRegion(region).metas[HashString("neck")] = AtlasMeta{{float(i), 4, 1, 1}, {}, {}};
    record.frames.push_back({region, duration});
    record.duration += duration;
  }
  animation::add(HashString(name), std::move(record));
}

// Body and hat start from the same three components. The attachment component is left out, since
// only half of the bodies get one.
Entity& prototype(const char* name) {
  Entity& proto = *Prefab::get(HashString(name));
  proto.set(std::make_unique<TransformComponent>());
  proto.set(std::make_unique<RenderComponent>());
  proto.set(std::make_unique<AnimationComponent>());
  return proto;
}

void AnimationAndAttachmentStep(benchmark::State& state) {
  EntityManager& manager = EntityManager::instance();
  manager.registerComponents();
  registerSprite("bench.walk", 8, 100);
  registerSprite("hat.walk", 8, 100);
  Entity& body = prototype("bench");
  Entity& hat = prototype("benchHat");
  AnimationSystem animations;
  AttachmentSystem attachments;
  for (int i = 0; i < Count; ++i) {
    Entity* entity = manager.create(body, 0, {float(i), 0}, false);
    animator::play(*entity, HashString("bench.walk"), true);
    // The remainder runs from 0 to 99, within one frame of length 100, so frame changes spread
    // over the iterations instead of falling together on one.
    entity->get<AnimationComponent>().frameTime = float(i % 100);  // not all in step
    animations.add(*entity, entity->get<AnimationComponent>());
    // Even indices get a child, which makes 5,000 hats. The animation system therefore holds
    // 15,000 entities, the attachment system 5,000.
    if (i % 2 == 0) {
      Entity* child = manager.create(hat, 0, {}, false);
      animations.add(*child, child->get<AnimationComponent>());
      auto& points = entity->set(std::make_unique<AttachmentComponent>());
      points.attach(HashString("head"), child->id, "hat", HashString("neck"));
      attachments.add(*entity, points);
    }
  }
  const FrameTime frame = FrameTime::ms(16);
  // The animations step first, so the attachments follow the frame and joint of this step and not
  // those of the one before.
  for (auto _ : state) {
    animations.update(frame);
    attachments.update(frame);
  }
  state.counters["entities"] = Count;
  state.counters["attached"] = Count / 2;
}
BENCHMARK(AnimationAndAttachmentStep)->Unit(benchmark::kMicrosecond);

}  // namespace
