// The fake line of the ECU model tests, built into this executable too, so that the data sheet
// runs over the chart screen on the real link.
#include "ecu/LineaLink.cpp"
