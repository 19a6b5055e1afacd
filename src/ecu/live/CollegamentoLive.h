#pragma once
// The live data plugged into the program: the twelve live LIDs handed to the interpreter by
// the link's answer dispatcher, the sample period read from the link parameters, and the
// catalogue builder called by the start-up initialisation of the ECU model.
namespace ecu {

void CollegoDatiLive();

} // namespace ecu
