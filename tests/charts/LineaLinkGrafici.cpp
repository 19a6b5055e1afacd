// The fake line of the ECU model tests, built into this executable too, so that the test
// message runs end to end over the real link.
#include "ecu/LineaLink.cpp"
