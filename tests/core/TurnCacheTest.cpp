// The remembered cosine and sine of the last angle: always std::cos and
// std::sin's own values, bit for bit, whatever angle came before.
#include "core/TurnCache.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(TurnCache, GivesTheValuesOfEachAngleAsAskedInTurn) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Repeats, angles equal as numbers but not in bits, and angles that
  // alternate, as the branches of both sides of a map do.
  const double angles[] = {0.5,    0.5,          -0.0, 0.0,  -0.0, M_PI, 3.1415926535, M_PI, M_PI,
                           -M_PI,  nan,          nan,  -nan, 1e300, 4.9e-324, -4.9e-324, 0.0, 0.5};
  CTurnCache cache;
  for (const double angle : angles) {
    double cosine = 0.0;
    double sine = 0.0;
    cache.Get(angle, cosine, sine);
    const double expectedCos = std::cos(angle);
    const double expectedSin = std::sin(angle);
    EXPECT_TRUE(SameBits(cosine, expectedCos) || (std::isnan(cosine) && std::isnan(expectedCos))) << angle;
    EXPECT_TRUE(SameBits(sine, expectedSin) || (std::isnan(sine) && std::isnan(expectedSin))) << angle;
    if (angle == 0.0) EXPECT_EQ(std::signbit(angle), std::signbit(sine)) << "the sine of a signed zero keeps its sign";
  }
}

}  // namespace
