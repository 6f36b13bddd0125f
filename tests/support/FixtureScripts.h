#pragma once

#include <functional>

namespace torvo::test {

// Runs `body` on a thread of its own, so it gets a fresh Lua state, with the fixture folder of
// compiled scripts (tests/fixtures/scripts, holding data/scripts) as the working folder.
void inFixtureScripts(const std::function<void()>& body);

}  // namespace torvo::test
