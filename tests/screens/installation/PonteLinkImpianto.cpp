// The link tests' bridge between a fake port and the simulated ECU, built into this
// executable too, so that the installation screen meets the simulator's fault rules.
#include "kline/Ambiente.cpp"
