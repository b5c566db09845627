// Zones shared by the calendar tests: the host's Europe/Berlin and UTC, each
// loaded once per test binary.
#pragma once

#include <gtest/gtest.h>

#include "calendar/zone.h"

namespace capacity::calendar {

inline const Zone& berlin() {
  static const Zone zone = loadBerlin();
  return zone;
}

inline const Zone& utc() {
  static const Zone zone = utcZone();
  return zone;
}

// Cases that depend on the real rules of Europe/Berlin; skipped, with a
// message, on a host without that zone file.
class BerlinTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (berlin().name != "Europe/Berlin") {
      GTEST_SKIP() << "Europe/Berlin could not be loaded from the host's zone database";
    }
  }
};

}  // namespace capacity::calendar
