// The screen in front belongs to the screen that registered last: a closing screen gives the
// place up only while it is still its own.
#include "ecu/Videata.h"

#include <gtest/gtest.h>

namespace videatainfrontetest {

TEST(VideataInFronte, AClosingScreenClearsThePlaceOnlyWhileItIsStillItsOwn)
{
    ecu::VideataParametri prima, seconda;
    ecu::ImpostoVideataInFronte(&prima);
    ecu::ImpostoVideataInFronte(&seconda);
    // The first one closes after the second registered: the second keeps the place.
    ecu::LiberoVideataInFronte(&prima);
    EXPECT_EQ(&ecu::videataInFronte(), &seconda);
    ecu::LiberoVideataInFronte(&seconda);
    EXPECT_NE(&ecu::videataInFronte(), &seconda);
    EXPECT_NE(&ecu::videataInFronte(), &prima);
    ecu::ImpostoVideataInFronte(nullptr);
}

} // namespace videatainfrontetest
