#pragma once
// The parts of the names of the files the programming takes.

namespace programming {

constexpr int LunghezzaEstensione = 4;   // the dot and three letters

} // namespace programming
