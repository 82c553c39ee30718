/*
 * Builds names from words drawn out of a fixed 64-entry list with the caller's SplitMix64, then
 * appends a number. With the apostrophe flag the first word is the fixed apostrophe word instead
 * of a draw, so each builder draws one fewer word (symbol names 1 instead of 2, member names 0
 * instead of 1), and later draws from the same generator shift.
 */
#include "generator/names.h"

#include <array>
#include <string_view>

namespace dataset::detail {

namespace {

// Words of plant floor tags; two of them carry an apostrophe.
constexpr std::array<std::string_view, 64> kWords = {
    "Motor",   "Pump",     "Valve",    "Tank",     "Level",    "Pressure", "Temp",    "Flow",    "Speed",  "Setpoint",
    "Alarm",   "Fault",    "Count",    "Delay",    "Conveyor", "Mixer",    "Heater",  "Fan",     "Door",   "Sensor",
    "Limit",   "Switch",   "Start",    "Stop",     "Run",      "Ready",    "Mode",    "Auto",    "Manual", "Reset",
    "Status",  "Command",  "Feedback", "Position", "Torque",   "Current",  "Voltage", "Power",   "Energy", "Batch",
    "Recipe",  "Step",     "Phase",    "Line",     "Station",  "Cell",     "Robot",   "Gripper", "Clamp",  "Cylinder",
    "Inlet",   "Outlet",   "Filter",   "Dosing",   "Weight",   "Scale",    "Label",   "Printer", "Shift",  "Operator",
    "O'Brien", "D'Angelo", "Cooler",   "Drive",
};

// Below(64) gives an index from 0 to 63, always inside kWords; each call advances the caller's
// generator, so call order decides the words.
std::string_view Word(SplitMix64& random) { return kWords[static_cast<std::size_t>(random.Below(kWords.size()))]; }

}  // namespace

std::string PlainSymbolName(SplitMix64& random, long index, bool apostrophe) {
  std::string name(apostrophe ? std::string_view(kApostropheWord) : Word(random));
  name += Word(random);
  name += '_';
  // The index suffix keeps plain names distinct even when both drawn words repeat.
  name += std::to_string(index);
  return name;
}

std::string BlockSymbolName(SplitMix64& random, long block_number, bool apostrophe) {
  std::string name(apostrophe ? std::string_view(kApostropheWord) : Word(random));
  name += Word(random);
  name += "_DB";
  name += std::to_string(block_number);
  return name;
}

std::string MemberName(SplitMix64& random, long place, bool apostrophe) {
  std::string name(apostrophe ? std::string_view(kApostropheWord) : Word(random));
  // No separator between word and place: word "Pump" at place 3 gives "Pump3".
  name += std::to_string(place);
  return name;
}

}  // namespace dataset::detail
