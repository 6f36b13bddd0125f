/*
 * Runs Lua snippets through the shared LuaChunk fixture and compares the printed result of
 * collision.getVertices, or the message of a failing call, with exact text.
 */
#include "LuaChunk.h"

namespace torvo {
namespace {

// Corners are taken relative to the origin, scaled, turned, then moved by the rectangle's
// position. With origin (8, 4) and 90 degrees, the first corner (-8, -4) turns into (4, -8) and
// lands on (14, 12).
INSTANTIATE_TEST_SUITE_P(
    CollisionLua, LuaChunk,
    testing::Values(
        LuaCase{"Unrotated", "return list(collision.getVertices(Vector.new(0, 0), Vector.new(1, 1), 0, Rect.new(10, 20, 16, 8)))",
                "Vector<10, 20> Vector<26, 20> Vector<26, 28> Vector<10, 28>"},
        LuaCase{"TurnedAboutOrigin", "return list(collision.getVertices(Vector.new(8, 4), Vector.new(1, 1), 90, Rect.new(10, 20, 16, 8)))",
                "Vector<14, 12> Vector<14, 28> Vector<6, 28> Vector<6, 12>"},
        LuaCase{"ScaledAboutOrigin", "return list(collision.getVertices(Vector.new(5, 5), Vector.new(2, 0.5), 0, Rect.new(0, 0, 10, 10)))",
                "Vector<-10, -2.5> Vector<10, -2.5> Vector<10, 2.5> Vector<-10, 2.5>"},
        LuaCase{"ZeroSizeStillHasFourVertices", "return #collision.getVertices(Vector.new(), Vector.new(1, 1), 45, Rect.new(3, 4, 0, 0))",
                "4"},
        LuaCase{"AreaMustBeARect",
                "return select(2, pcall(collision.getVertices, Vector.new(), Vector.new(1, 1), 0, PixelRect.new()))",
                "bad argument #4 to '?' (Rect expected, got PixelRect)"}),
    luaCaseName);

}  // namespace
}  // namespace torvo
